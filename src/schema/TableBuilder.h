#pragma once

#include "TableDefinitions.h"
#include "platform/database/Connection.h"

#include <QSet>
#include <functional>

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
// indexes; an existing table is left as it is, but for the columns added since (ColumnDef::addedLater),
// the widening of its narrower text columns, the indexes it no longer uses (TableDef::retiredIndexes)
// and the indexes marked to be added that it lacks (IndexDef::addedToExisting).
// `known` and `knownIndexes` are the existing tables and indexes read once for a whole build; without them
// the file is asked. Returns whether the table was created.
bool buildTable(platform::db::Connection& connection, const TableDef& table,
                const QSet<QString>* known = nullptr, const QSet<QString>* knownIndexes = nullptr);

// Adds to an existing table the columns marked to be added to older files (ColumnDef::addedLater)
// that it lacks, each holding a null in the rows there. Returns how many it added.
int addMissingColumns(platform::db::Connection& connection, const TableDef& table);

// Adds to an existing table the indexes marked to be added to existing files that it lacks, when
// it has their columns. Returns how many it added.
int addMissingIndexes(platform::db::Connection& connection, const TableDef& table,
                      const QSet<QString>* knownIndexes = nullptr);

// The rows of the file's tables that the build indexes anew: tables that lack indexes it adds to
// existing files, or whose text columns it widens (which makes the table and its indexes again).
// Tells, before the build, whether it will take long: a million persons take many seconds. Reads
// only the schema and each such table's highest row ID.
qint64 rowsToIndexAnew(platform::db::Connection& connection);

// Drops from an existing table the indexes older files hold that the program no longer uses
// (TableDef::retiredIndexes). Returns how many it dropped.
int dropRetiredIndexes(platform::db::Connection& connection, const TableDef& table,
                       const QSet<QString>* knownIndexes = nullptr);

// Widens the text columns that older files hold narrower (ColumnDef::widenedFrom). SQLite cannot
// change a column's size or its check, so the table is made again from its definition and its rows
// are copied across, IDs and the auto-number's position kept. A table with a column its definition
// lacks is left alone. Returns whether the table was made again.
bool widenTextColumns(platform::db::Connection& connection, const TableDef& table);
// buildTable as a step of the build: under the builder's name (CreatePeople, ...), which the step
// hook sees and which a failure passes on.
void runBuilder(platform::db::Connection& connection, const TableDef& table, const QSet<QString>* known,
                const QSet<QString>* knownIndexes = nullptr);

} // namespace schema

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
// Tells the hook that a step starts.
void BuildStepStarts(const QString& step);
