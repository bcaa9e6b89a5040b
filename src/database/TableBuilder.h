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

// The indexes a file has, as lower-case names.
QSet<QString> existingIndexes(platform::db::Connection& connection);

// The table-building method: when the table is missing, creates it with its columns and then its
// indexes; an existing table is left as it is, but for the widening of its narrower text columns
// and the lookup indexes it lacks (IndexDef::addedToExisting). `known` and `knownIndexes` are the
// existing tables and indexes read once for a whole build; without them the file is asked.
// Returns whether the table was created.
bool buildTable(platform::db::Connection& connection, const TableDef& table,
                const QSet<QString>* known = nullptr, const QSet<QString>* knownIndexes = nullptr);

// Adds to an existing table the indexes marked to be added to existing files that it lacks, when
// it has their columns. Returns how many it added.
int addMissingIndexes(platform::db::Connection& connection, const TableDef& table,
                      const QSet<QString>* knownIndexes = nullptr);

// Widens the text columns that older files hold narrower (ColumnDef::widenedFrom). SQLite cannot
// change a column's size or its check, so the table is made again from its definition and its rows
// are copied across, IDs and the auto-number's position kept. A table with a column its definition
// lacks is left alone. Returns whether the table was made again.
bool widenTextColumns(platform::db::Connection& connection, const TableDef& table);

} // namespace schema
