#pragma once

#include "RecordPlaces.h"

#include "platform/system/Error.h"

#include <QString>
#include <QVector>
#include <functional>

// The record window refuses to save a saved person while one of its sections holds an entry that
// was started and neither added nor updated. Each section registers its test here; the walk runs
// them in a fixed order and stops at the first unfinished entry.
namespace records {

// Places in the walk. The name test comes first; the sections follow in this order, whatever
// order they were registered in.
namespace wip {
inline constexpr int Name = 1;
inline constexpr int FamilyMedicalHistory = 2;
inline constexpr int Insurance = 3;
inline constexpr int FamilyContacts = 4;
inline constexpr int Physicians = 5;
inline constexpr int OfficeVisits = 6;
inline constexpr int Hospitalizations = 7;
inline constexpr int Medications = 8;
inline constexpr int SpecialContacts = 9;
inline constexpr int Employers = 10;
inline constexpr int Children = 11;
inline constexpr int Allergies = 12;
inline constexpr int Immunizations = 13;
inline constexpr int Notes = 14;
inline constexpr int AssistiveItems = 15;
} // namespace wip

// One test of the walk: its place in the walk, the tab that shows the entry, the message, and
// whether the entry is unfinished now.
struct UnfinishedEntry {
    int order = 0;
    RecordPlace place;
    QString message;
    std::function<bool()> unfinished;
};

// The tab and message of each place in the walk (order 1 to 15), as the window shows them.
struct UnfinishedEntrySlot {
    int order;
    RecordPlace place;
    QString message;
};
const QVector<UnfinishedEntrySlot>& UnfinishedEntrySlots();
// The slot of one place in the walk; raises ProgramError for an order that has none.
const UnfinishedEntrySlot& UnfinishedEntrySlotFor(int order);

// The ValidationError (9998) for an unfinished entry: its message as description, its records tab
// as source and its personal sub-tab (-1 off the first tab) as help-file field.
platform::Error UnfinishedEntryError(const UnfinishedEntry& entry);

// How the record window shows an unfinished or invalid entry (a ValidationError): on the main tab
// in the error's source and, on the first tab, the personal sub-tab in its help-file field (-1 for
// none), with the message and the way out. A source or help-file field that is no number raises
// TypeMismatch.
struct UnfinishedEntryShowing {
    int mainTab = 0;
    int personalTab = -1;
    QString message;
};
UnfinishedEntryShowing ShowingOfUnfinishedEntry(const platform::Error& error);

class UnfinishedEntryRegistry {
public:
    // Registers a test. A second test at the same place in the walk replaces the first (a section
    // set up again). A test without a predicate or outside the walk raises ProgramError.
    void add(UnfinishedEntry entry);
    // Registers a test at one of the walk's places, with that place's tab and message.
    void add(int order, std::function<bool()> unfinished);
    void remove(int order);
    bool contains(int order) const;

    // The registered tests in walk order.
    const QVector<UnfinishedEntry>& entries() const { return m_entries; }
    // The first unfinished entry in walk order, or nullptr when every entry is finished.
    const UnfinishedEntry* firstUnfinished() const;
    // Raises UnfinishedEntryError for the first unfinished entry; returns when there is none.
    void check() const;

private:
    QVector<UnfinishedEntry> m_entries;
};

// The name test of the walk: a first and a last name are needed, and the placeholder names of a new
// person ("New" "Record", exactly so) do not count.
bool NameIsMissing(const QString& first, const QString& last);

} // namespace records
