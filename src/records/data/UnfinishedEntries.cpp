/*
 * Keeps the tests that tell whether a section of the record window holds an unfinished entry, and
 * turns the first one that fails into an error the window can show. A fixed table gives each place
 * in the walk its tab and message; the registry holds the tests sorted by that place, so a check
 * runs them in table order. The error carries the tab numbers as text in its source and help-file
 * fields, and the showing function reads them back from there.
 */
#include "UnfinishedEntries.h"

#include "services/NumberConversions.h"

#include <algorithm>

using platform::Error;

namespace records {

const QVector<UnfinishedEntrySlot>& UnfinishedEntrySlots() {
    // Built on the first call and kept for the life of the program, so references to its slots
    // stay valid.
    static const QVector<UnfinishedEntrySlot> walk = {
        {wip::Name, RecordPlace::personal(SubTabDemographic), QStringLiteral("Please enter a valid Name")},
        {wip::FamilyMedicalHistory, RecordPlace::personal(SubTabFamilyMedicalHistory),
         QStringLiteral("Please Complete Family Medical History Record")},
        {wip::Insurance, RecordPlace::records(TabInsurance),
         QStringLiteral("Please Complete Insurance Record")},
        {wip::FamilyContacts, RecordPlace::records(TabFamilyContacts),
         QStringLiteral("Please Complete Family / Emergency Contacts Record")},
        {wip::Physicians, RecordPlace::records(TabPhysicians),
         QStringLiteral("Please Complete Physicians Record")},
        {wip::OfficeVisits, RecordPlace::records(TabOfficeVisits),
         QStringLiteral("Please Complete Office Visits Record")},
        {wip::Hospitalizations, RecordPlace::records(TabHospitalizations),
         QStringLiteral("Please Complete Hospitalization Record")},
        {wip::Medications, RecordPlace::records(TabMedications),
         QStringLiteral("Please Complete Medications Record")},
        {wip::SpecialContacts, RecordPlace::records(TabSpecialContacts),
         QStringLiteral("Please Complete Special Contacts Record")},
        {wip::Employers, RecordPlace::personal(SubTabEmployers),
         QStringLiteral("Please Complete Employers Record")},
        {wip::Children, RecordPlace::personal(SubTabChildren),
         QStringLiteral("Please Complete Children Record")},
        {wip::Allergies, RecordPlace::personal(SubTabAllergies),
         QStringLiteral("Please Complete Allergies Record")},
        {wip::Immunizations, RecordPlace::personal(SubTabImmunizations),
         QStringLiteral("Please Complete Immunizations Record")},
        {wip::Notes, RecordPlace::records(TabNotes), QStringLiteral("Please Complete Note Record")},
        {wip::AssistiveItems, RecordPlace::personal(SubTabConditions),
         QStringLiteral("Please Complete Assistive Item Record")},
    };
    return walk;
}

const UnfinishedEntrySlot& UnfinishedEntrySlotFor(int order) {
    for (const UnfinishedEntrySlot& slot : UnfinishedEntrySlots()) {
        if (slot.order == order)
            return slot;
    }
    throw Error(platform::ProgramError, QStringLiteral("No unfinished-entry test at place %1").arg(order));
}

// The sub-tab is written even where there is none, as "-1", so the help-file field always holds a
// number.
Error UnfinishedEntryError(const UnfinishedEntry& entry) {
    return Error(platform::ValidationError, entry.message, QString::number(entry.place.tab),
                 QString::number(entry.place.isPersonal() ? entry.place.subTab : -1));
}

UnfinishedEntryShowing ShowingOfUnfinishedEntry(const Error& error) {
    UnfinishedEntryShowing shown;
    shown.mainTab = ToShort(error.source());
    bool nameEntry = false;
    // Off the first tab the help-file field is not read at all, and personalTab keeps its -1.
    if (shown.mainTab == 0) {
        shown.personalTab = ToShort(error.helpFile());
        nameEntry = shown.personalTab == 0;
    }
    shown.message = error.description() + platform::CrLf +
                    (nameEntry ? QStringLiteral(" Or 'Cancel' changes.")
                               : QStringLiteral("Or select 'Clear Fields' to discard changes."));
    return shown;
}

void UnfinishedEntryRegistry::add(UnfinishedEntry entry) {
    if (!entry.unfinished)
        throw Error(platform::ProgramError, QStringLiteral("An unfinished-entry test needs its predicate"));
    // Both checks come before the removal, so a refused test leaves the one already registered at
    // its place untouched.
    UnfinishedEntrySlotFor(entry.order); // only the walk's own places
    remove(entry.order);
    // Searched only after the removal, which would invalidate the position. With places 1, 3 and
    // 14 registered, place 5 goes in before 14.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.order,
                                     [](int order, const UnfinishedEntry& e) { return order < e.order; });
    m_entries.insert(at, std::move(entry));
}

void UnfinishedEntryRegistry::add(int order, std::function<bool()> unfinished) {
    const UnfinishedEntrySlot& slot = UnfinishedEntrySlotFor(order);
    add(UnfinishedEntry{order, slot.place, slot.message, std::move(unfinished)});
}

void UnfinishedEntryRegistry::remove(int order) {
    m_entries.removeIf([order](const UnfinishedEntry& e) { return e.order == order; });
}

bool UnfinishedEntryRegistry::contains(int order) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [order](const UnfinishedEntry& e) { return e.order == order; });
}

// Tests after the first unfinished one are not run. The pointer leads into m_entries, so use it
// before the next add or remove.
const UnfinishedEntry* UnfinishedEntryRegistry::firstUnfinished() const {
    for (const UnfinishedEntry& entry : m_entries) {
        if (entry.unfinished())
            return &entry;
    }
    return nullptr;
}

void UnfinishedEntryRegistry::check() const {
    if (const UnfinishedEntry* entry = firstUnfinished())
        throw UnfinishedEntryError(*entry);
}

// Blank names are judged trimmed, the placeholder pair untrimmed and as a pair: "New" "Smith"
// passes, and so does "New" "Record" with a trailing blank in either name.
bool NameIsMissing(const QString& first, const QString& last) {
    return first.trimmed().isEmpty() || last.trimmed().isEmpty() ||
           (first == QLatin1String("New") && last == QLatin1String("Record"));
}

} // namespace records
