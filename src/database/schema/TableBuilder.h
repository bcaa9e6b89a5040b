#pragma once

#include "TableDefinitions.h"
#include "platform/database/Connection.h"

#include <QSet>

// Turns a table of the common form into the file's tables and indexes.

namespace schema {

// A column's definition inside CREATE TABLE.
QString columnSql(const ColumnDef& column);
// The statements that make a table: CREATE TABLE, then one CREATE INDEX per index, in order.
QStringList tableStatements(const TableDef& table);

// The tables a file has, as lower-case names (table names compare without regard to case).
QSet<QString> existingTables(platform::db::Connection& connection);

// The table-building method: when the table is missing, creates it with its columns and then its
// indexes; an existing table is left exactly as it is. `known` is the set of existing tables read
// once for a whole build; without it the file is asked. Returns whether the table was created.
bool buildTable(platform::db::Connection& connection, const TableDef& table,
                const QSet<QString>* known = nullptr);

} // namespace schema
