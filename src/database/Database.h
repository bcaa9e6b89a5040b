#pragma once

#include "platform/database/Connection.h"

#include <QString>
#include <functional>

// The database build: at every log-in it makes the open database complete, in one transaction.
// Every routine here works on the connection it is handed, never opens or closes it, and passes a
// failure on with "Error In " + its name + CR LF before the description.

// The whole build: the transactional part, then the blank person when People has no row at all.
void UpdateDB(platform::db::Connection& connection);
// Creates the missing tables, adds the missing built-in rows and one version row, in one
// transaction begun IMMEDIATE (two computers may log in at once); a failure undoes all of it.
void UpdateVersion1(platform::db::Connection& connection);
// Runs the 28 table builders in the creation order; the first failure stops it.
void CreateTables(platform::db::Connection& connection);
// Appends one DBVersion row.
void UpdateDBVersion(platform::db::Connection& connection, short version);

// The table builders, in the creation order. Each creates its table with its indexes when it is
// missing and leaves an existing one untouched; each may run on its own.
void CreateDBVersion(platform::db::Connection& connection);
void CreateUser(platform::db::Connection& connection);
void CreatePeople(platform::db::Connection& connection);
void CreateCodeTable(platform::db::Connection& connection);
void CreateChild(platform::db::Connection& connection);
void CreateCaseAllergy(platform::db::Connection& connection);
void CreateCaseImmunization(platform::db::Connection& connection);
void CreateFamilyMedical(platform::db::Connection& connection);
void CreateCaseInsurance(platform::db::Connection& connection);
void CreateFamilyContact(platform::db::Connection& connection);
void CreateCasePhysician(platform::db::Connection& connection);
void CreateCaseOfficeVisit(platform::db::Connection& connection);
void CreateCaseHospital(platform::db::Connection& connection);
void CreateCaseMedication(platform::db::Connection& connection);
void CreateSpecialContact(platform::db::Connection& connection);
void CreateMedicalHistory(platform::db::Connection& connection);
void CreateCaseEmployer(platform::db::Connection& connection);
void CreateNote(platform::db::Connection& connection);
void CreateDocumentsAvailable(platform::db::Connection& connection);
void CreateLogin(platform::db::Connection& connection);
void CreatePreference(platform::db::Connection& connection);
void CreateCaseAssistiveItem(platform::db::Connection& connection);
void CreateCaseNote(platform::db::Connection& connection);
void CreateGeneralContact(platform::db::Connection& connection);
void CreateAlert(platform::db::Connection& connection);
void CreateToDoList(platform::db::Connection& connection);
void CreateAttachment(platform::db::Connection& connection);
void CreateErrorLog(platform::db::Connection& connection);

// For tests: called with the name of each build step as it starts (a builder's name such as
// "CreateCaseNote", a seed step such as "AddCodeTableData", "UpdateDBVersion" or
// "AddBlankPeopleRecord"). An error it raises is that step's failure. None by default.
using BuildStepHook = std::function<void(const QString& step)>;
void SetBuildStepHook(BuildStepHook hook);
