#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The database's tables in their common form: columns with type, size, null rule and default, and
// indexes with their flags. The table builder makes the tables from these; entry boxes take their
// size limits from the same place.

namespace schema {

enum class ColumnType { Integer, Text, Memo, DateTime, Guid };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Integer;
    int size = 0;          // characters of a text; 0 for every other type
    bool required = false; // refuses nulls ("" is a value)
    QString defaultValue;  // "" none, "Now()" the insertion time, or a number ("0", "1", "-1")
    bool autoIncrement = false;
    bool autoGenerate = false; // a new GUID per row
    int widenedFrom = 0;       // a text that older files hold narrower (that size); the build widens it
    bool addedLater = false;   // older files lack it; the build adds it to their table (nullable only)

    // The field type code the data routines use (3 integer, 202 text, 203 memo, 7 date, 72 GUID).
    int typeCode() const;
};

struct IndexDef {
    QString name; // as the tables name it; the file stores it with the "ix_" prefix
    QStringList columns;
    bool primaryKey = false;
    bool unique = false;
    bool nullsDisallowed = false;
    // An index that a list searches, orders or pages by: the build also adds it to a table that
    // exists without it (files made before it), where the table has its columns.
    bool addedToExisting = false;
    // Key columns taken as their stored text (the key part is the column joined to ''): an order
    // that compares numbers and dates as text, as the lists compare what they show.
    QStringList textKeys;

    // Whether a row with a null in a key column is refused: a primary key always refuses one.
    bool refusesNulls() const { return primaryKey || nullsDisallowed; }
    // Whether two rows may not share a key.
    bool refusesDuplicates() const { return primaryKey || unique; }
};

struct TableDef {
    QString name;        // "User" is written [User] in the program's SQL
    QString builderName; // "Create" + name
    QVector<ColumnDef> columns;
    QVector<IndexDef> indexes;
    // Indexes that older files hold and the program no longer uses: the build drops them from an
    // existing table (names as the tables name them).
    QStringList retiredIndexes;

    const ColumnDef* column(const QString& columnName) const; // case-insensitive; nullptr if none
};

// The tables in the order the build creates them.
const QVector<TableDef>& tables();
// A table by name, case-insensitive; nullptr when there is none.
const TableDef* findTable(const QString& tableName);
// The characters a text column holds; 0 for a column of another type or one that does not exist.
int columnSize(const QString& tableName, const QString& columnName);

// The name under which an index is stored in the file.
QString storedIndexName(const QString& indexName);

} // namespace schema
