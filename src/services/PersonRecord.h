#pragma once

#include "platform/database/Recordset.h"

#include <QString>
#include <QVariant>

// The person-record and check-list routines that the record window, its sections and the
// database build share.

// A person's answer to one medical-history check-list code.
enum MedicalHistoryResponse { MHResponseNo = 0, MHResponseYes = 1, MHResponseUnknown = 2 };

// Opens `recordset` (editable) on the person's People row; no row gives an empty recordset.
void RetrievePeopleRecord(platform::db::Connection& connection, int peopleID,
                          platform::db::Recordset& recordset);

// The CodeTable ID of `code` in the check-list `systemType`. A code the list lacks is added with
// the given description and System flag, and every person (removed ones and the blank person
// included) gets a "No" answer for it. A code found in the list adds nothing.
int AddMHCode(platform::db::Connection& connection, const QString& systemType, const QString& code,
              const QString& description, const QString& system);

// Sets the person's answer for one check-list code; a person without an answer row for the code
// is left alone. `codeTableID` may come as a number or as its text (a list cell).
void UpdateMHRecord(platform::db::Connection& connection, const QVariant& codeTableID, int peopleID,
                    int response);

// Text-conversion codes for the quick add of codes.
enum TextCase { UpperCase = 1, LowerCase = 2, ProperCase = 3 };

// The conversion code of a case name: "upper", "lower" or "proper" in any letter case; any other
// text, the empty text included, is proper case.
int GetNewCase(const QString& caseName);
