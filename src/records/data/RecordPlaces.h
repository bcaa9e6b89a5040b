#pragma once

// Where things live in the record window: a tab of its tab strip sstRecords and, on the first tab,
// a sub-tab of the personal strip sstPersonal.
namespace records {

enum RecordsTab {
    TabPersonalInformation = 0,
    TabInsurance = 1,
    TabFamilyContacts = 2,
    TabPhysicians = 3,
    TabOfficeVisits = 4,
    TabHospitalizations = 5,
    TabMedications = 6,
    TabMedicalHistoryCheckList = 7,
    TabSpecialContacts = 8,
    TabNotes = 9,
};
inline constexpr int RecordsTabCount = 10;

enum PersonalTab {
    SubTabDemographic = 0,
    SubTabChildren = 1,
    SubTabEmployers = 2,
    SubTabAllergies = 3,
    SubTabFamilyMedicalHistory = 4,
    SubTabImmunizations = 5,
    SubTabConditions = 6,
};
inline constexpr int PersonalTabCount = 7;

// A records tab, and on tab 0 a personal sub-tab; subTab is -1 for every other records tab.
struct RecordPlace {
    int tab = TabPersonalInformation;
    int subTab = -1;

    static constexpr RecordPlace records(int tab) { return {tab, tab == TabPersonalInformation ? 0 : -1}; }
    static constexpr RecordPlace personal(int subTab) { return {TabPersonalInformation, subTab}; }
    constexpr bool isPersonal() const { return tab == TabPersonalInformation; }
    friend constexpr bool operator==(const RecordPlace&, const RecordPlace&) = default;
};

} // namespace records
