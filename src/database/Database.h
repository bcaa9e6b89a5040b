#pragma once

#include "SeedData.h"
#include "platform/database/Connection.h"
#include "schema/TableBuilder.h"

#include <QString>

// The database build: at every log-in it makes the open database complete, in one transaction.
// Every routine here works on the connection it is handed, never opens or closes it, and passes a
// failure on with "Error In " + its name + CR LF before the description.

// The whole build: the transactional part, then the blank person when People has no row at all,
// saved by `saveBlankPerson` (the record window's save, records::SaveBlankPerson).
void UpdateDB(platform::db::Connection& connection, const SaveBlankPerson& saveBlankPerson);
// Creates the missing tables, adds the missing built-in rows and one version row, in one
// transaction begun IMMEDIATE (two computers may log in at once); a failure undoes all of it.
void UpdateVersion1(platform::db::Connection& connection);
// Runs the 28 table builders in the creation order; the first failure stops it.
void CreateTables(platform::db::Connection& connection);
// Appends one DBVersion row.
void UpdateDBVersion(platform::db::Connection& connection, short version);
