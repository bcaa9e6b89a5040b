#pragma once

#include "platform/database/Connection.h"

#include <functional>

// The build's built-in rows: the code lists, the blank-documents list and the blank person 0.
// Each works on the connection it is handed, never opens or closes it, and passes its failures on
// with "Error In " + its name + CR LF before the description.
//
// A built-in row counts as already there only when the database refuses it as a duplicate key;
// any other failure stops the step, so that the build rolls back.

// Every built-in code list and medical-history check-list but Ethnic and Religion. Each list
// either stops at its first row already there, or skips such rows and writes the missing ones.
void AddCodeTableData(platform::db::Connection& connection);
// The twenty medical-history check-lists (a step of AddCodeTableData).
void AddCodeTableMedicalHistory(platform::db::Connection& connection);
// The blank-documents list: adds each built-in row whose category and title are not there yet.
void LoadDocumentsAvailable(platform::db::Connection& connection);
// The code lists Ethnic and Religion; missing rows are added.
void LoadCodeTableEthnicReligion(platform::db::Connection& connection);

// Saves the blank person 0, whose People row has just been added, as the record window saves a new
// person (with its check-list answers). The record window's save builds on the build, so the build
// is handed it rather than calling up to it.
using SaveBlankPerson = std::function<void(platform::db::Connection&)>;

// The blank person 0 used to print blank forms, saved by `save`, and its special contacts. Runs
// after the build's commit, in a transaction of its own: a failure leaves no People row 0, so the
// next log-in tries again.
void AddBlankPeopleRecord(platform::db::Connection& connection, const SaveBlankPerson& save);
// One special contact of person 0 per code of the list SpecialContact, numbered from 1; nothing
// when person 0 has special contacts already.
void AddBlankPeopleSpecialContact(platform::db::Connection& connection);
