#pragma once

#include "platform/database/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The data-access routines every window uses to talk to the database.

using platform::db::Connection;
using platform::db::Field;
using platform::db::Recordset;

// One column of the lookup dialog.
struct LookupField {
    QString FieldName; // table, a point and the column: "People.LastName"
    QString Caption;
    int DataType = platform::db::adtype::VarWChar;
};

// Search types of the lookup, in the order the dialog lists them.
enum SearchType { StartsWith = 0, Contains = 1, IsEqualTo = 2 };

// A condition with its values kept apart from its text, ready to run.
struct BoundCondition {
    QString sql;
    QVariantList params;
};

bool DoesTableExist(const QString& tableName, Connection& connection);
int GetRecordCount(Connection& connection, const QString& tableName, bool activeOnly);
// Whether the table holds any row at all: reads one row, whatever the table's size. Raises as
// GetRecordCount does for a table the file does not have.
bool HasAnyRow(Connection& connection, const QString& tableName);

QString CreateJETSelectFields(const QStringList& fieldNames);
// The condition as text, with the value written in as a literal: what the lookup shows and logs.
QString CreateJetSearchString(const LookupField& field, const QString& searchText, int searchType);
// The same condition with its value bound, which is what runs. A date compared "Is Equal To"
// finds the rows of that day; an empty text to start with or to contain matches every value but a
// missing one, and is written so ("Is Not Null").
BoundCondition CreateJetSearchCondition(const LookupField& field, const QString& searchText, int searchType);
QString FormatADOSearchCriteria(int dataType, const QString& value);

void SetADOField(Field& field, const QVariant& newValue, bool keepEmpty = false);
void SetADOString(Field& field, const QString& newText, bool keepEmpty);
void SetADONumber(Field& field, const QVariant& newValue);
void SetADODate(Field& field, const QString& newText);
void SetADOTime(Field& field, const QString& newText);

QString NullToString(const QVariant& value, bool zeroForNull = false);
QString NullToTrimmedString(const QVariant& value, bool zeroForNull = false);
void CloseRecordset(Recordset& recordset);
QString EscapeQuotes(const QString& text);
