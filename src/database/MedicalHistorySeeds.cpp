/*
 * Holds the built-in medical-history rows as constant data and writes nothing to the database
 * itself. One function returns a group of twenty procedures, each with a single list of codes; the
 * other returns one procedure whose twenty rows name the sections. SeedData.cpp walks these
 * structures in order and turns each entry into a CodeTable row, with the list's name as
 * SystemType and System set to 'Y'. Both functions build their data on the first call and hand out
 * the same object afterwards. A section needs an entry in both functions, because its questions
 * and its name are stored under different SystemTypes.
 */
#include "SeedLists.h"

// The medical-history check-lists: one list of conditions per section of the check-list, and
// the list of the sections. Every list asks "OTHER" too, which points at the section's note.

namespace seeds {

// clang-format off
const Group& MedicalHistoryLists() {
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe.
    // The braces nest as group, procedure, list, code. A procedure's name is only the text that
    // goes into the error chain, so a failure in the skin list passes through "AddCodeTableMHSkin"
    // and then "AddCodeTableMedicalHistory". The second string of a procedure's list is what lands
    // in SystemType, and it keeps equal codes apart: "HIGH BLOOD PRESSURE" stands in MHGeneral,
    // MHFamily and MHCardio, and "OTHER" in all twenty lists. Codes that give no third value are
    // written by the plain insert, the default of Code::write.
    static const Group group{"AddCodeTableMedicalHistory", {
        {"AddCodeTableMHGeneral", Rule::Stop, {
            {"MHGeneral", {
                {"SCARLET FEVER", "Scarlet Fever"},
                {"MENINGITIS", "Meningitis"},
                {"INFECTIOUS MONONUCLEOSIS", "Infectious Mononucleosis"},
                {"TUBERCULOSIS", "Tuberculosis"},
                {"EXPOSURE TO TB", "Exposure To TB"},
                {"MALARIA", "Malaria"},
                {"BRONCHITIS", "Bronchitis"},
                {"PNEUMONIA", "Pneumonia"},
                {"PLEURISY", "Pleurisy"},
                {"HEPATITIS", "Hepatitis (Yellow Jaundice)"},
                {"BLADDER INFECTIONS", "Bladder Infections"},
                {"KIDNEY DISEASE", "Kidney Disease"},
                {"HIVES", "Hives"},
                {"HAY FEVER", "Hay Fever / Sinusitis"},
                {"ASTHMA", "Asthma"},
                {"ARTHRITIS", "Arthritis"},
                {"BACK TROUBLE", "Back Trouble"},
                {"HIGH BLOOD PRESSURE", "High Blood Pressure"},
                {"ANEMIA", "Anemia"},
                {"BLEEDING TENDENCY", "Bleeding Tendency"},
                {"NOSE BLEEDS", "Nose Bleeds"},
                {"ULCER", "Ulcer"},
                {"CANCER", "Cancer"},
                {"HEMORRHOIDS", "Hemorrhoids"},
                {"BLOOD TRANSFUSION", "Blood Transfusion"},
                {"DIABETES", "Diabetes"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHFamily", Rule::Stop, {
            {"MHFamily", {
                {"OTHER", "Other (See Category Note)"},
                {"CONGESTIVE HEART FAILURE", "Congestive Heart Failure"},
                {"ENLARGED HEART", "Enlarged Heart"},
                {"ANEMIA", "Anemia"},
                {"LEUKEMIA", "Leukemia"},
                {"REPEATED INFECTIONS", "Repeated Infections"},
                {"CRIPPLING ARTHRITIS", "Crippling Arthritis"},
                {"CHRONIC LUNG DISEASE", "Chronic Lung Disease"},
                {"HIGH BLOOD PRESSURE", "High Blood Pressure"},
                {"KIDNEY DISEASE", "Kidney Disease"},
                {"ASTHMA", "Asthma"},
                {"SEVERE ALLERGIES", "Severe Allergies"},
                {"MENTAL ILLNESS", "Mental Illness"},
                {"CONVULSIONS OR SEIZURES", "Convulsions or Seizures"},
                {"MIGRAINE HEADACHES", "Migraine Headaches"},
                {"DIABETES", "Diabetes"},
                {"GOUT", "Gout"},
                {"OBESITY", "Obesity"},
                {"THYROID TROUBLE", "Thyroid Trouble"},
                {"PEPTIC ULCER", "Peptic Ulcer"},
                {"CHRONIC DIARRHEA", "Chronic Diarrhea"},
                {"CANCER", "Cancer"},
                {"SUICIDE", "Suicide"},
                {"GALLBALDER DISEASE", "Gallbladder Disease"},
                {"ALCOHOLISM", "Alcoholism"},
                {"EMPHYSEMA", "Emphysema"},
                {"ALZHEIMERS", "Alzheimers", Write::AddMHCode},
            }},
        }},
        {"AddCodeTableMHSurgery", Rule::Stop, {
            {"MHSurgery", {
                {"C SECTION", "C Section"},
                {"TONSILS", "Tonsils"},
                {"GALL BLADDER", "Gall Baldder"},
                {"BREAST", "Breast"},
                {"UTERUS / OVARY", "Uterus / Ovary"},
                {"PROSTATE", "Prostate"},
                {"HERNIA", "Hernia"},
                {"THYROID", "Thyroid"},
                {"VARICOSE VEINS", "Varicose Veins"},
                {"HEMMORRHOIDS", "Hemorrhoids"},
                {"HEART", "Heart"},
                {"KIDNEY STONES", "Kidney Stones"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHInjury", Rule::Stop, {
            {"MHInjury", {
                {"HEAD", "Head"},
                {"CHEST", "Chest"},
                {"ABDOMEN", "Abdomen"},
                {"BROKEN BONES", "Broken Bones"},
                {"BACK", "Back"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHAllergy", Rule::Stop, {
            {"MHAllergy", {
                {"FOODS", "Foods"},
                {"COSMETICS", "Cosmetics"},
                {"TETANUS ANTITOXIN", "Tetanus Antitoxin"},
                {"PENICILLIN", "Penicillin"},
                {"SULFA", "Sulfa"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHImmunization", Rule::Stop, {
            {"MHImmunization", {
                {"TETANUS", "Tetanus Shot"},
                {"POLIO ORAL", "Polio Oral"},
                {"FLU", "Flu"},
                {"OTHER", "Other (See Category Note)"},
                {"CHOLERA", "Cholera", Write::AddMHCode},
                {"PNEUMOXAS", "Pneumoxas", Write::AddMHCode},
                {"SMALL POX", "Small Pox", Write::AddMHCode},
                {"TYPHOID", "Typhoid", Write::AddMHCode},
                {"TYPHUS", "Typhus", Write::AddMHCode},
                {"YELLOW FEVER", "Yellow Fever", Write::AddMHCode},
                {"WEST NILE", "West Nile", Write::AddMHCode},
            }},
        }},
        {"AddCodeTableMHGeneral6", Rule::Stop, {
            {"MHGeneral6", {
                {"TIRE EASILY", "Tire Easily"},
                {"WEAKNESS", "Weakness"},
                {"MARKED WEIGTH CHANGE", "Marked Weight Change"},
                {"NIGHT SWEATS", "Night Sweats"},
                {"PERSISTENT FEVER", "Persistent Fever"},
                {"SENSITIVITY TO HEAT", "Sensitivity To Heat"},
                {"SENSITIVITY TO COLD", "Sensitivity To Cold"},
                {"HERNIA", "Hernia"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHSkin", Rule::Stop, {
            {"MHSkin", {
                {"ERUPTIONS (RASH)", "Eruptions (Rash)"},
                {"CHANGE IN COLOR", "Change In Color"},
                {"CHANGES IN HAIR", "Changes In Hair"},
                {"CHANGES IN NAILS", "Changes In Nails"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHEye", Rule::Stop, {
            {"MHEye", {
                {"DIFFICULTY SEEING", "Difficulty Seeing"},
                {"EYE PAIN", "Eye Pain"},
                {"DOUBLE VISION", "Double Vision"},
                {"CORRECTIVE LENSES", "Corrective Lenses"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHEar", Rule::Stop, {
            {"MHEar", {
                {"HEARING LOSS", "Hearing Loss"},
                {"RINGING IN EARS", "Ringing In Ears"},
                {"DISCHARGE", "Discharge"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHNose", Rule::Stop, {
            {"MHNose", {
                {"LOSS OF SMELL", "Loss Of Smell"},
                {"FREQUENT COLDS", "Frequent Colds"},
                {"OBSTRUCTION", "Obstruction"},
                {"EXCESS DISCHARGE", "Excess Discharge"},
                {"NOSEBLEEDS", "Nosebleeds"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHMouth", Rule::Stop, {
            {"MHMouth", {
                {"SORE GUMS", "Sore Gums"},
                {"SORE TONGUE", "Sore Tongue"},
                {"DENTAL PROBLEMS", "Dental Problems"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHThroat", Rule::Stop, {
            {"MHThroat", {
                {"POST NASAL DRAINAGE", "Post Nasal Drainage"},
                {"SORENESS", "Soreness"},
                {"HOARSENESS", "Hoarseness"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHBreast", Rule::Stop, {
            {"MHBreast", {
                {"LUMPS", "Lumps"},
                {"DISCHARGE", "Discharge"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHCardio", Rule::Stop, {
            {"MHCardio", {
                {"PERSISTENT COUGH", "Persistent Cough"},
                {"SPUTUM (PHLEGM)", "Sputum (Phlegm)"},
                {"BLOODY SPUTUM", "Bloody Sputum"},
                {"WHEEZING", "Wheezing"},
                {"CHEST PAIN OR DISCOMFORT", "Chest Pain Or Discomfort"},
                {"PAIN ON BREATHING", "Pain On Breathing"},
                {"SHORTNESS OF BREATH", "Shortness Of Breath"},
                {"TROUBLE BREATHING WHILE PRONE", "Trouble Breathing While Prone"},
                {"SWELLING OF ANKLES", "Swelling Of Ankles"},
                {"BLUISH FINGERS OR LIPS", "Bluish Fingers Or Lips"},
                {"HIGH BLOOD PRESSURE", "High Blood Pressure"},
                {"PALPITATIONS", "Palpitations"},
                {"VEIN PROBLEMS", "Vein Problems"},
                {"OTHER", "Other (See Category Note)"},
                {"RHEUMATIC FEVER", "Rheumatic Fever"},
                {"HEART DISEASE", "Heart Disease"},
            }},
        }},
        {"AddCodeTableMHGastro", Rule::Stop, {
            {"MHGastro", {
                {"CHANGE IN APPETITE", "Change In Appetite"},
                {"DIFFICULTY SWALLOWING", "Difficulty Swallowing"},
                {"HEARTBURN", "Heartburn"},
                {"ABDOMINAL DISTRESS", "Abdominal Distress"},
                {"BELCHING OR EXCESS GASS", "Belching Or Excess Gas"},
                {"ABDOMINAL ENLARGEMENT", "Abdominal Enlargement"},
                {"NAUSEA", "Nausea"},
                {"VOMITING", "Vomiting"},
                {"VOMITING BLOOD", "Vomiting Blood"},
                {"RECTAL BLEEDING", "Rectal Bleeding"},
                {"TARRY STOOLS", "Tarry Stools"},
                {"JAUNDICE", "Jaundice"},
                {"CONSTIPATION", "Constipation"},
                {"HEMORRHOIDS", "Hemorrhoids"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHGeni", Rule::Stop, {
            {"MHGeni", {
                {"INCREASE IN DAILY URINATION", "Increase In Daily Urination"},
                {"INCREASE IN NIGHTLY URINATION", "Increase In Nightly Urination"},
                {"URINATION WITHOUT MUCH URINE", "Urination Without Much Urine"},
                {"UNABLE TO HOLD URINE", "Unable To Hold Urine"},
                {"PAIN DURING URINATION", "Pain During Urination"},
                {"BURNING DURING URINATION", "Burning During Urination"},
                {"BLOOD IN URINE", "Blood In Urine"},
                {"LACK OF SEX DRIVE", "Lack Of Sex Drive"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHEndocrine", Rule::Stop, {
            {"MHEndocrine", {
                {"THYROID PROBLEMS", "Thyroid Problems"},
                {"ADRENAL PROBLEMS", "Adrenal Problems"},
                {"CORTISONE TREATMENT", "Cortisone Treatment"},
                {"DIABETES", "Diabetes"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHLocomotor", Rule::Stop, {
            {"MHLocomotor", {
                {"MUSCLE CRAMPS", "Muscle Cramps"},
                {"MUSCLE WEAKNESS", "Muscle Weakness"},
                {"JOIN PAIN", "Joint Pain"},
                {"SWOLLEN JOINTS", "Swollen Joints"},
                {"STIFFNESS", "Stiffness"},
                {"DEFORMITY OF JOINTS", "Deformity Of Joints"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
        {"AddCodeTableMHNervous", Rule::Stop, {
            {"MHNervous", {
                {"HEADACHE", "Headache"},
                {"DIZZINESS", "Dizziness"},
                {"FAINTING", "Fainting"},
                {"CONVULSIONS OR SEIZURES", "Convulsions Or Seizures"},
                {"NERVOUSNESS", "Nervousness"},
                {"SLEEPLESSNESS", "Sleeplessness"},
                {"DEPRESSION", "Depression"},
                {"CHANGE IN SENSATION", "Change In Sensation"},
                {"MEMORY LOSS", "Memory Loss"},
                {"POOR COORDINATION", "Poor Coordination"},
                {"WEAKNESS OF MUSCLES", "Weakness Of Muscles"},
                {"PARALYSIS OF MUSCLES", "Paralysis Of Muscles"},
                {"OTHER", "Other (See Category Note)"},
            }},
        }},
    }};
    // Under Rule::Stop the row order decides what a run writes. With no MHImmunization rows yet,
    // its four plain rows go in first, then seven through AddMHCode, which also gives existing
    // people a "No" answer. When "TETANUS" is there already, the first insert is refused and
    // runProcedure returns, so the other ten rows are not tried, those for AddMHCode included. A
    // code appended to a list therefore does not reach a database that already holds the list's
    // first row. The stop ends one procedure only: runGroup goes on with the next section, so a
    // section that is wholly absent is still filled.
    return group;
}

// In the order of the sections above; the check-list turns a section's description into its list.
const Procedure& MedicalHistoryCategories() {
    // A single Procedure and not part of the group above, so AddCodeTableMedicalHistory, which
    // runs only that group, does not write these rows. They pair with the lists by position: the
    // seventh row, "GENERAL6", belongs to MHGeneral6, and the fifteenth, "CARDIO-RESPIRATORY
    // SYSTEM", to MHCardio. No row carries its list's SystemType, and the description is what
    // leads to the list, so rewording one here can break that link. All rows take the plain
    // insert, as they name sections and are not questions to answer. With Rule::Stop, a database
    // that has "GENERAL" already gets none of the other nineteen in that run.
    static const Procedure procedure{"AddCodeTableMedicalHistoryCategory", Rule::Stop, {
        {"MedicalHistoryCategory", {
            {"GENERAL", "General"},
            {"FAMILY HISTORY", "Family History"},
            {"SURGERIES", "Surgeries"},
            {"INJURIES", "Injuries"},
            {"ALLERGIES", "Allergies"},
            {"IMMUNIZATIONS", "Immunizations"},
            {"GENERAL6", "General (6 months)"},
            {"SKIN", "Skin"},
            {"EYES", "Eyes"},
            {"EARS", "Ears"},
            {"NOSE", "Nose"},
            {"MOUTH", "Mouth"},
            {"THROAT", "Throat"},
            {"BREASTS", "Breasts"},
            {"CARDIO-RESPIRATORY SYSTEM", "Cardio-Respiratory System"},
            {"GASTRO-INTESTINAL", "Gastro-Intestinal"},
            {"GENITOURINARY SYSTEM", "Genitourinary System"},
            {"ENDOCRINE", "Endocrine"},
            {"LOCOMOTOR", "Locomotor"},
            {"NERVOUS SYSTEM", "Nervous System"},
        }},
    }};
    // The reference stays valid until the static is destroyed at program exit, so a caller may
    // keep it without copying. The object is const and shared by all callers. The strings are
    // pointers to literals, which live as long as the program, so even a copied Procedure or Code
    // keeps valid text. An entry built from a temporary string would not have that guarantee and
    // would leave a dangling pointer in the list.
    return procedure;
}
// clang-format on

} // namespace seeds
