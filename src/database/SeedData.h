#pragma once

#include "platform/database/Connection.h"

// The build's built-in rows: the code lists, the blank-documents list and the blank person 0.
// Each works on the connection it is handed and passes its failures on.

// Every built-in code list and medical-history check-list.
void AddCodeTableData(platform::db::Connection& connection);
// The blank-documents list: adds each built-in row that is not there yet.
void LoadDocumentsAvailable(platform::db::Connection& connection);
// The code lists Ethnic and Religion.
void LoadCodeTableEthnicReligion(platform::db::Connection& connection);
// The blank person 0 used to print blank forms; run after the build's commit.
void AddBlankPeopleRecord(platform::db::Connection& connection);
