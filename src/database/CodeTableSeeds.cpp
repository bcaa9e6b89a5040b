/*
 * Supplies built-in code lists as plain data; nothing here touches a database.
 * CodeTableDataSteps() returns an ordered list of steps, and EthnicReligion() returns a single
 * procedure kept apart from it. A Procedure carries its name, a Rule and one or more tables, each
 * with its rows. Both functions build their data on the first call and hand out the same object
 * afterwards.
 */
#include "SeedLists.h"

// The code lists of the record window, contacts, to-dos, attachments and documents.

namespace seeds {

// clang-format off
const std::vector<Step>& CodeTableDataSteps() {
    // Fourteen steps in the order they are listed: twelve procedures written out here, and between
    // the to-do types and the attachment categories the results of MedicalHistoryLists() and
    // MedicalHistoryCategories(). Those two are called once, while this list is being built, and
    // their results are copied into it. They must not call CodeTableDataSteps() themselves,
    // because entering the initialisation of a static again from within it is undefined. A row
    // with one text gives the code alone, as {"FATHER"}; a row with two gives a second text as
    // well, as {"PERSONAL", "Personal"}. AddCodeTableDocumentCategory fills two tables, so a
    // procedure is not the same as a table.
    static const std::vector<Step> steps = {
        Procedure{"AddCodeTableFamilyRelation", Rule::Stop, {
            {"FamilyRelation", {
                {"FATHER"}, {"MOTHER"}, {"SISTER"}, {"BROTHER"}, {"GRANDFATHER"}, {"GRANDMOTHER"}, {"SON"},
                {"DAUGHTER"}, {"SPOUSE"},
            }},
        }},
        Procedure{"AddCodeTableHealthStatus", Rule::Stop, {
            {"HealthStatus", {
                {"DECEASED"}, {"GOOD"}, {"POOR"}, {"TERMINAL"}, {"UNDER DOCTORS CARE"},
                {"RESIDING IN NURSING HOME"},
            }},
        }},
        Procedure{"AddCodeTableContactRelationship", Rule::Stop, {
            {"ContactRelationship", {
                {"FATHER"}, {"MOTHER"}, {"SISTER"}, {"BROTHER"}, {"GRANDFATHER"}, {"GRANDMOTHER"}, {"SON"},
                {"DAUGHTER"}, {"SPOUSE"}, {"FRIEND"},
            }},
        }},
        Procedure{"AddCodeTableSpecialty", Rule::Stop, {
            {"SpecialtyType", {
                {"MEDICAL DOCTOR"}, {"BOARD CERTIFIED SPECIALIST"}, {"INTERNIST"}, {"DOCTOR OF OSTEOPATHY"},
                {"CARDIOLOGIST"}, {"DERMATOLOGIST"}, {"ENDOCRINOLOGIST"}, {"GASTROENTEROLOGIST"},
                {"GYNECOLOGIST"}, {"HEMATOLOGIST"}, {"NEPHROLOGIST"}, {"NEUROLOGIST"}, {"ONCOLOGIST"},
                {"OPHTHALMOLOGIST"}, {"ORTHOPEDIST"}, {"OTOLARYNGOLOGIST"}, {"PROCTOLOGIST"}, {"RADIOLOGIST"},
                {"PULMONARY SPECIALIST"}, {"REHABILITATION SPECIALIST"}, {"RHEUMATOLOGIST"}, {"SURGEON"},
                {"UROLOGIST"}, {"CLINICAL PSYCHOLOGIST"}, {"PSYCHIATRIST"}, {"PSYCHOANALYST"},
                {"MARRIAGE, FAMILY, COUNSELOR"}, {"LIC CLINICAL SOCIAL WORKER"}, {"OPTICIAN"},
                {"OPTOMETRIST"}, {"AUDIOLOGIST"}, {"DENTIST"}, {"ENDODONTIST"}, {"PERIODONTIST"},
                {"ORTHODONTIST"}, {"DENTAL HYGIENIST"}, {"PODIATRIST"}, {"ACUPUNCTURIST"}, {"CHIROPRACTOR"},
                {"NATUROPATH"}, {"NURSE PRACTITIONER"}, {"LICENSED PRACTICAL NURSE"},
                {"OCCUPATIONAL THERAPIST"}, {"PHYSICAL THERAPIST"}, {"PHYSICIANS ASSISTANT"},
                {"REGISTERED DIETITIAN"}, {"REGISTERED NURSE"}, {"SPEECH / LANGUAGE THERAPIST"},
            }},
        }},
        Procedure{"AddCodeTableSpecialContact", Rule::Stop, {
            {"SpecialContact", {
                {"FIRE"}, {"NURSE AGENCY"}, {"POLICE"}, {"NURSE"}, {"HOSPITAL"}, {"CLINIC"}, {"PHARMACY"},
                {"ANIMAL HOSPITAL"}, {"VETERINARIAN"}, {"AUTO REPAIR"}, {"AIRLINE"}, {"TRAIN"}, {"BUS"},
                {"TAXI"}, {"HOME MORTGAGE"}, {"SENIOR CENTER"}, {"CLERGY"}, {"ELECTRICIAN"}, {"ELECTRIC CO"},
                {"GAS CO"}, {"WATER CO"}, {"CABLE CO"}, {"LOCKSMITH"}, {"PLUMBER"}, {"HOUSE ALARM"},
                {"GUARDIAN"}, {"SOCIAL WORKER"}, {"NEIGHBOR"}, {"FRIEND"}, {"HOUSE SITTER"}, {"PET SITTER"},
                {"HOME CARE SERVICES"}, {"LAWYER"}, {"ACCOUNTANT"}, {"INSURANCE AGENT"}, {"BANKER"},
                {"CO-WORKER"}, {"EMPLOYER"}, {"LANDLORD"},
            }},
        }},
        Procedure{"AddCodeTableGeneralContactType", Rule::Skip, {
            {"GeneralContactType", {
                {"PERSONAL", "Personal"},
                {"BUSINESS", "Business"},
                {"SUPPLIER", "Supplier"},
                {"PHYSICIAN", "Physician"},
            }},
        }},
        Procedure{"AddCodeTableCaseNoteCategory", Rule::Skip, {
            {"CaseNoteCategory", {
                {"GENERAL"},
            }},
        }},
        Procedure{"AddCodeTableToDoType", Rule::Stop, {
            {"ToDoType", {
                {"APPOINTMENT"}, {"PHONE CALL"}, {"TODO"},
            }},
        }},
        MedicalHistoryLists(),
        MedicalHistoryCategories(),
        Procedure{"AddCodeTableAttachmentCategory", Rule::Stop, {
            {"AttachmentCategory", {
                {"DOCUMENT", "Document"},
                {"SCANNED", "Scanned"},
                {"IMAGE", "Image"},
            }},
        }},
        Procedure{"AddCodeTableDocumentCategory", Rule::Skip, {
            {"DocumentCategoryWord", {
                {"INFORMATIONAL", "Informational"},
                {"RESOURCE DIRECTORY", "Resource Directory"},
            }},
            {"DocumentCategoryRTF", {
                {"ADVANCED DIRECTIVES", "Advanced Directives"},
                {"ORGAN DONATIONS", "Organ Donations"},
                {"POWERS OF ATTORNEY", "Powers Of Attorney"},
                {"MEDICAL RECORDS", "Medical Records"},
                {"SPECIAL REQUESTS", "Special Requests"},
            }},
        }},
        Procedure{"AddCodeTableAllergyType", Rule::Skip, {
            {"AllergyType", {
                {"FOOD"}, {"DRUG"}, {"ENVIRONMENTAL"},
            }},
        }},
        Procedure{"AddCodeTableAssistiveItem", Rule::Skip, {
            {"AssistiveItem", {
                {"WHEELCHAIR"}, {"WALKER"}, {"OXYGEN"},
            }},
        }},
    };
    // The reference stays valid for the rest of the run, so callers need no copy. FamilyRelation
    // and ContactRelationship are separate lists although the second holds the nine entries of the
    // first plus "FRIEND": a relation wanted in both has to be added twice.
    return steps;
}

// Kept out of CodeTableDataSteps() and named like the step that UpdateVersion1() runs by itself,
// after the code tables and the first pass over the documents. Moving it into the list above would
// change that order, and the build would meet it twice if the separate step stayed.
const Procedure& EthnicReligion() {
    // One procedure with two tables, so the one Rule covers both Ethnic and Religion. A table that
    // needs another Rule needs a procedure of its own.
    static const Procedure procedure{"LoadCodeTableEthnicReligion", Rule::Skip, {
        {"Ethnic", {
            {"WHITE", "White"},
            {"BLACK", "Black"},
            {"ASIAN", "Asian"},
            {"AMERICAN INDIAN", "American Indian"},
            {"PACIFIC ISLANDER", "Pacific Islander"},
        }},
        {"Religion", {
            {"CHRISTIAN", "Christian"},
            {"JEWISH", "Jewish"},
            {"MUSLIM", "MUSLIM"},
            {"BUDDHIST", "Buddhist"},
            {"HINDU", "Hindu"},
        }},
    }};
    return procedure;
}
// clang-format on

} // namespace seeds
