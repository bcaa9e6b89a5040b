#pragma once

#include "platform/database/Connection.h"
#include "services/Globals.h"
#include "services/RowMerge.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

// The record window's save, apart from the window: it works on the person's field values, so the
// window and the database build (for the blank person) save a person the same way.
//
// Several screens may show one person. A window remembers the row as it read it, and its save
// writes only the fields the window changed since; a field changed both here and on another screen
// is not overwritten unasked, and a person removed on another screen is never made live again.
namespace records {

// The person was removed (Active 0), or the row deleted, since the window read it: nothing was
// written. The window says so and offers to close.
inline constexpr long PersonRemovedError = 9997;
// The person was changed on another screen in a field this window changed too, and there was
// nobody to ask: nothing was written.
inline constexpr long PersonChangedError = 9996;

// The person's own fields as the demographic sub-tab holds them. Masked entries hold their digits
// only; a null date is an unchecked date picker; BloodType and Gender hold the stored value,
// without the leading blank of the drop-down items.
struct PersonalInfo {
    QString First;
    QString Middle;
    QString Last;
    QString Address;
    QString City;
    QString State;
    QString Zip;
    QString Phone;
    QString Cell;
    QString SpouseName;
    QString SS;
    QDate BirthDate;
    QString BirthPlace;
    bool Veteran = false;
    QString BranchOfService;
    QDate DischargeDate;
    QString BloodType;
    QString Gender;
    QString Ethnic;
    QString Religion;
    QString Height;
    QString Weight;

    bool operator==(const PersonalInfo&) const = default;
};

// What a record window saves: the person (NewPeopleID, BlankPeopleID or a saved People.ID), whether
// the personal fields were loaded (only loaded fields are written back), the fields as the window
// holds them, and the row as it was read or last saved, which the window's changes are told from.
struct PersonRecordData {
    int PeopleID = NewPeopleID;
    bool PersonalInfoLoaded = false;
    PersonalInfo Personal;
    PersonalInfo Loaded;
    // The row was live when read: a removal since then is found. A person opened while removed
    // (the lookup lists removed persons on request) is made live again by its save.
    bool WasLive = true;
    // Who saves the person: a new person's row names this user (the window's logged-in user).
    QString UserID;
};

// A field changed both in the window and on another screen, and what the user wants done with it:
// the same for every row a window edits.
using rowmerge::ConflictAnswer;
using rowmerge::ConflictQuestion;
using rowmerge::FieldConflict;

// What a save found instead of writing: the fields in conflict, each with the row's value.
struct SaveConflict {
    QVector<FieldConflict> fields;
    bool isEmpty() const { return fields.isEmpty(); }
};

// The unfinished-entry check of the window's sections; raises ValidationError (9998) with the
// entry's tab in its source and its personal sub-tab in its help-file field.
using UnfinishedEntryCheck = std::function<void()>;

// Reads the person's People row into the personal fields, remembers them as read and marks them
// loaded. A new person (no row, NewPeopleID) gets the placeholder names "New" and "Record". Returns
// whether a row was found.
bool ReadPersonalInfo(platform::db::Connection& connection, PersonRecordData& person);

// Raises PersonRemovedError when the saved person's row is gone, or was live when the window read
// it and is removed now. Nothing for a person not saved yet.
void CheckPersonKept(platform::db::Connection& connection, const PersonRecordData& person);

// Runs `write` for a saved person in one write transaction that first makes sure the person may
// have rows written: CheckPersonKept raises PersonRemovedError for a person removed since the window
// read it, and nothing is written. A person read while removed (the lookup lists removed persons on
// request, or it was removed just before it was opened) is made live again with the write, so ask
// the user before. The person counts as live afterwards. A person not saved yet writes straight.
void WriteForPerson(platform::db::Connection& connection, PersonRecordData& person,
                    const std::function<void()>& write);

// Writes the loaded personal fields to the person's row, inside the caller's transaction. A new
// person gets a row with every field (and takes its ID); the blank person has every field written.
// A saved person goes through the save of a row (services/RowMerge.h): a removal since the
// window read it raises PersonRemovedError; fields that the window and another screen both changed,
// differently, are returned and nothing is written; else only the fields the window changed are
// written, and the others take the row's values, so that the window shows what another screen
// changed. A save that changes nothing writes nothing, DateModified included. What is stored then
// becomes the row as read.
SaveConflict SaveTabPersonalInfo(platform::db::Connection& connection, PersonRecordData& person);

// Gives a person without any check-list answer a "No" answer for every medical-history code
// (removed codes included). A person with answers is left alone.
void LoadMHForNewCase(platform::db::Connection& connection, int peopleID);

// Saves the person in one transaction: the unfinished-entry check for a saved person, the personal
// fields, and a new person's check-list answers; person.PeopleID is then the saved person's ID. On
// failure everything is rolled back, the person keeps the ID it had before (a new person stays
// NewPeopleID, so that nothing is written for a person that does not exist), and the error is
// raised again (9998 unchanged, others passed on with "Error In UpdateDB"). The session is left
// alone: the window that saved names its person as the previous case.
// When fields clash with another screen's change, the transaction ends without a write and `ask`
// is asked, outside it (no lock is held while the user reads); the save then runs again, and asks
// again only for a field changed once more meanwhile. Without `ask` the clash raises
// PersonChangedError. Returns true when saved, false when the user chose to save nothing.
bool UpdateDB(platform::db::Connection& connection, PersonRecordData& person,
              const UnfinishedEntryCheck& resolveWIP = {}, const ConflictQuestion& ask = {});

// The save the database build is handed for the blank person 0: its fields as loaded from row 0,
// then written back with its check-list answers, as for a new person.
void SaveBlankPerson(platform::db::Connection& connection);

// Removes a person the way the record window's Delete does: only People.Active becomes 0; the
// person's detail rows, answers and notes stay. A person without a row raises NoCurrentRecord.
void DeletePerson(platform::db::Connection& connection, int peopleID);

} // namespace records
