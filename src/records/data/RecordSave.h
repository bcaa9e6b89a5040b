#pragma once

#include "core/services/Globals.h"
#include "platform/database/Connection.h"

#include <QDate>
#include <QString>
#include <functional>

// The record window's save, apart from the window: it works on the person's field values, so the
// window and the database build (for the blank person) save a person the same way.
namespace records {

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
};

// What a record window saves: the person (NewPeopleID, BlankPeopleID or a saved People.ID), whether
// the personal fields were loaded (only loaded fields are written back) and the fields.
struct PersonRecordData {
    int PeopleID = NewPeopleID;
    bool PersonalInfoLoaded = false;
    PersonalInfo Personal;
};

// The unfinished-entry check of the window's sections; raises ValidationError (9998) with the
// entry's tab in its source and its personal sub-tab in its help-file field.
using UnfinishedEntryCheck = std::function<void()>;

// Reads the person's People row into the personal fields and marks them loaded. A new person
// (no row, NewPeopleID) gets the placeholder names "New" and "Record". Returns whether a row was found.
bool ReadPersonalInfo(platform::db::Connection& connection, PersonRecordData& person);

// Writes the loaded personal fields to the person's row (adding it for a new person, who then takes
// the row's ID). Runs inside the caller's transaction.
void SaveTabPersonalInfo(platform::db::Connection& connection, PersonRecordData& person);

// Gives a person without any check-list answer a "No" answer for every medical-history code
// (removed codes included). A person with answers is left alone.
void LoadMHForNewCase(platform::db::Connection& connection, int peopleID);

// Saves the person in one transaction: the unfinished-entry check for a saved person, the personal
// fields, and a new person's check-list answers; then CurrentPeopleID names the person. On failure
// everything is rolled back, the person keeps the ID it had before, and the error is raised again
// (9998 unchanged, others passed on with "Error In UpdateDB"); a new person's failed save also puts
// CurrentPeopleID back to NewPeopleID, so that nothing is written for a person that does not exist.
// Returns true.
bool UpdateDB(platform::db::Connection& connection, PersonRecordData& person,
              const UnfinishedEntryCheck& resolveWIP = {});

// The save the database build is handed for the blank person 0: its fields as loaded from row 0,
// then written back with its check-list answers, as for a new person.
void SaveBlankPerson(platform::db::Connection& connection);

// Removes a person the way the record window's Delete does: only People.Active becomes 0; the
// person's detail rows, answers and notes stay. A person without a row raises NoCurrentRecord.
void DeletePerson(platform::db::Connection& connection, int peopleID);

} // namespace records
