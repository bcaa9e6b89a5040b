/*
 * Supplies the entries of the blank-documents library as fixed data, without reading a file or a
 * database. BlankDocuments() builds the list on its first call and returns the same list after
 * that. The entries are tied to CodeTableSeeds.cpp through their category: "INFORMATIONAL" and
 * "RESOURCE DIRECTORY" are codes of DocumentCategoryWord, the other five are codes of
 * DocumentCategoryRTF. A category spelled differently here would match no code of either table,
 * and nothing in the compiler would notice.
 */
#include "SeedLists.h"

// The blank-documents library: category, title (which also names the document's file),
// description and the rest of a description too long for one column.

namespace seeds {

// clang-format off
const std::vector<Document>& BlankDocuments() {
    // Commas separate the texts of an entry, while literals without a comma between them join into
    // one with nothing added. "Living Will Declaration" thus has three texts, its description
    // being two joined literals, and "Durable Power Of Attorney For Health Care" has four. A comma
    // lost or added at a line end still compiles in many places but moves text into another
    // column. Where a description is split, the space at the seam belongs to the data:
    // "auto-scroll " ends with it, and " have personally examined" begins with it. The two parts
    // can therefore be put together again without a separator.
    static const std::vector<Document> documents = {
        {"RESOURCE DIRECTORY", "Resource Directory",
         "Comprehensive Resource Directory of health and medical related organizations "
         "and agencies listed by category.  Using MS Word Document Map on left side of"
         "Directory, scroll and click on Category and Listing and it will auto-scroll ",
         "the Resource Directly to your selection.  Use HTML hyperlinks to go directly "
         "to their web sites for more information and assistance.  NOTE: To enable Document "
         "Map in Word, goto View and select Document Map."},
        {"ADVANCED DIRECTIVES", "Advanced Health Care Directive",
         "This document instructs a doctor to withhold medical treatment if it "
         "would not aid in recovery, only prolong death."},
        {"ADVANCED DIRECTIVES", "Living Will Declaration",
         "This document states the medical situations under which patients would "
         "not want to be kept alive."},
        {"ADVANCED DIRECTIVES", "Last Will And Testament",
         "This document sets down the disposition of property upon death."},
        {"ADVANCED DIRECTIVES", "Designation Of Health Care Surrogate",
         "This is a legal document transferring the power of decision making to "
         "a designated person and continues to give power of attorney in the event "
         "of incapacity."},
        {"ADVANCED DIRECTIVES", "Consent To Withhold Cardiopulmonary Resuscitation",
         "This document states your request to invoke a pre-hospital "
         "do-not-resuscitate request."},
        {"ADVANCED DIRECTIVES", "Do Not Hospitalize Order",
         "This document states ones wishes to be treated in ones home or "
         "care facility and eliminates unnecessary hospitalization."},
        {"ORGAN DONATIONS", "Organ Donation Form",
         "Use this form to state your intent to donate organs and tissues. "
         "You may also instruct that your donation be used for such purposes "
         "as transplantation, education or research."},
        {"ORGAN DONATIONS", "Refusal To Donate Form",
         "Use this form to document your wishes that you do not want to donate "
         "organs or tissues."},
        {"POWERS OF ATTORNEY", "Durable Power Of Attorney For Health Care",
         "This document authorizes another person or organization to act on your "
         "behalf in case of illness or incapacitation.  This power and authority "
         "becomes effective only after two licensed medical physicians (more if "
         "required by law)",
         " have personally examined and certified that you do not have the mental "
         "capacity to make informed decisions and give informed consent on certain "
         "medical care and procedures."},
        {"POWERS OF ATTORNEY", "General Power Of Attorney",
         "This document authorizes another person or organization to act on your "
         "behalf in a variety of financial and legal situations, temporarily."},
        {"POWERS OF ATTORNEY", "Special Power Of Attorney",
         "This document authorizes another person or organization to act on your "
         "behalf in a variety of financial and legal situations."},
        {"POWERS OF ATTORNEY", "Revocation Of Power Of Attorney",
         "This document allows you to revoke one or more power of attorney documents."},
        {"MEDICAL RECORDS", "Request Copy Of Medical Records",
         "Use this document to produce a letter and an authorization form to request "
         "a copy of your medical records from a health care provider."},
        {"MEDICAL RECORDS", "Authorization For Transfer Of Medical Records",
         "This document provides a form for your to authorize the transfer of medical "
         "records from one health care provider to another."},
        {"SPECIAL REQUESTS", "Affidavit",
         "This document is to attest to a simple statement of fact."},
        {"SPECIAL REQUESTS", "Death With Dignity Request",
         "This document is to advise that a Living Will has been executed to express "
         "ones wishes to die with dignity should you become terminally ill or incapable"
         "of providing instructions to discontinue medical care."},
        {"SPECIAL REQUESTS", "Funeral Requests",
         "This is a simple document stating an individuals funeral requests, final "
         "disposition, burial or cremation."},
        {"SPECIAL REQUESTS", "Revocation Of Document",
         "This document allows you to revoke a specially identified document."},
        {"SPECIAL REQUESTS", "Special Wishes Request",
         "This document is to set forth certain wishes and requests."},
        {"INFORMATIONAL", "Advanced Directives Information",
         "Information and explanation of the Advanced Directive RTF Document(s)."
         "Using MS Word Document Map on left side of Document, scroll and click "
         "on Category and Listing and it will auto-scroll to your selection."},
        {"INFORMATIONAL", "Medical Records Release Information",
         "Information and explanation of the Medical Records Release RTF Document(s)."
         "Using MS Word Document Map on left side of Document, scroll and click "
         "on Category and Listing and it will auto-scroll to your selection."},
        {"INFORMATIONAL", "Organ Donation Information",
         "Information and explanation of the Organ Donation RTF Document(s)."
         "Using MS Word Document Map on left side of Document, scroll and click "
         "on Category and Listing and it will auto-scroll to your selection."},
        {"RESOURCE DIRECTORY", "Resource Directory",
         "Comprehensive Resource Directory of health and medical related organizations "
         "and agencies listed by category.  Using MS Word Document Map on left side of "
         "Directory, scroll and click on Category and Listing and it will auto-scroll ",
         "the Resource Directly to your selection.  Use HTML hyperlinks to go directly "
         "to their web sites for more information and assistance. "},
    };
    // Twenty-four entries, of which three use the fourth text. Titles are not a unique key within
    // this list: "Resource Directory" is both the first and the last entry, under the same
    // category but with different descriptions, so a search by title has to reckon with two hits.
    // The order is that of the source and is not sorted by category, as "INFORMATIONAL" comes near
    // the end. The list is const and lives until the program ends; callers may keep the reference
    // but cannot add to it. As a title also names a file, changing one here means renaming that
    // file too.
    return documents;
}
// clang-format on

} // namespace seeds
