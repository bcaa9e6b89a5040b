#pragma once

#include "SectionDescription.h"

#include "platform/database/Connection.h"
#include "services/RowMerge.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <optional>

namespace platform::db {
class Recordset;
}

// A section's rows in the database, without widgets: what the list shows of a row, the load, the
// save with its stamps, and the remove. Every outside value is bound.
namespace records::sections {

// The cells of one list row, in the list's column order (column 0 is the row's ID).
using RowCells = QStringList;

// Reads list rows from a recordset: the columns are looked up once, then each row's cells are read
// by position.
class RowReader {
public:
    RowReader(const SectionDescription& desc, platform::db::Recordset& rows);
    // The cells of the recordset's current row.
    RowCells cells() const;

private:
    const SectionDescription& m_desc;
    platform::db::Recordset& m_rows;
    QVector<int> m_fields; // recordset field of each shown column; -1 for none
    int m_companions = 0;
};

// The cells of the current row of a recordset: each shown column's value as text ("" for null),
// dates as "mm/dd/yyyy" with their companions as "yyyymmdd", phones and zips through their patterns.
RowCells CellsOfRow(const SectionDescription& desc, platform::db::Recordset& row);
// The list captions with the hidden date companions appended, as the set-up adds them.
QVector<ListColumn> ListColumns(const SectionDescription& desc);

// The owner's rows ("Select * From table Where owner = ?"), with an extra condition and its values.
QVector<RowCells> LoadRows(platform::db::Connection& connection, const SectionDescription& desc, int ownerID,
                           const QString& extraCondition = {}, const QVariantList& extraParams = {});

// The row ID of the hidden row-ID box: -1 for "", else the 32-bit number; anything else raises
// error 6 (overflow) for a number too big, 13 (type mismatch) for no number.
int RowIDOf(const QString& hiddenText);

// A row being modified as the window read it: the list's cells of the row, the entry values
// Modify put into the fields, and whether it was live (a note of the removed-notes view is not).
// Empty for a new row.
struct RowAsRead {
    RowCells cells;
    QVector<FieldValue> values;
    bool live = true;
    bool isEmpty() const { return cells.isEmpty(); }
};

// A row as Modify reads it afresh: its list cells, and whether it is live.
struct CurrentRow {
    RowCells cells;
    bool live = true;
};
// The row by its ID, or nothing when it is gone.
std::optional<CurrentRow> ReadRow(platform::db::Connection& connection, const SectionDescription& desc,
                                  int rowID);

struct SavedRow {
    int id = 0;
    RowCells cells; // read back from the database
    // What the save of the row did (see rowmerge::SaveRow): Written or Unchanged; Conflicts (fields
    // changed both in the window and on another screen since the window read the row, to different
    // values: nothing was written, and the user decides); RowRemoved (removed on another screen:
    // nothing written unless it is to be added again).
    rowmerge::Outcome outcome = rowmerge::Outcome::Unchanged;
    QVector<rowmerge::FieldConflict> conflicts;
    bool written = false; // false also when the save changed nothing
};

// An entry as the store writes it: checked once (the required entries and the section's own check)
// and each value converted once, by its field's kind, into what its column stores. Made by
// CheckEntry only.
class CheckedEntry {
public:
    // The entries as the window gave them (told against the row as read for what changed).
    const QVector<FieldValue>& values() const { return m_values; }
    // The value of the description's field at `index` as its column stores it (texts before the
    // column's size cuts them).
    const QVariant& stored(int index) const { return m_stored.at(index); }

private:
    friend CheckedEntry CheckEntry(const SectionDescription&, const QVector<FieldValue>&, QString*);
    CheckedEntry() = default;
    QVector<FieldValue> m_values;
    QVector<QVariant> m_stored;
};

// Checks the required entries (ValidationError 9998 with the field's message; `failedControl`
// names the field) and the section's own check.
void CheckRequired(const SectionDescription& desc, const QVector<FieldValue>& values, QString* failedControl);
// Checks the entry as CheckRequired does and converts each value by its field's kind.
CheckedEntry CheckEntry(const SectionDescription& desc, const QVector<FieldValue>& values,
                        QString* failedControl = nullptr);

// Stores a checked entry's row through the save of a row (services/RowMerge.h): a new one
// (owner, DateEntered, who entered it) when `rowID` is below 0, else the row with DateModified (and
// who changed it); ordered tables take `order`. Texts go through the data layer's field rules
// (trimmed, "" as the column allows, cut to the column's size). A row modified in the window
// (`asRead` given) has only the fields written that the window changed, so that another screen's
// change to other fields stays; a field changed there too, differently, is returned as a conflict
// and nothing is written. A row removed on another screen is written only with `addAgain`: a deleted
// one as a new row, a removed note made live again. A save that changes nothing writes nothing. The
// stored row is read back for the list. The beforeUpdate hook writes its columns into the row; the
// afterStore hook runs after the row is stored, before the read-back. `userID` names the user who
// saves the row. Run it inside the owner's write transaction (RecordWindowHost::WriteForPerson),
// which keeps the row and the hook's writes together.
SavedRow SaveRow(platform::db::Connection& connection, const SectionDescription& desc, int ownerID, int rowID,
                 int order, const CheckedEntry& entry, const QDateTime& now = QDateTime::currentDateTime(),
                 const RowAsRead& asRead = {}, const QString& userID = {}, bool addAgain = false);
// Checks the entries (CheckEntry) and stores them.
SavedRow SaveRow(platform::db::Connection& connection, const SectionDescription& desc, int ownerID, int rowID,
                 int order, const QVector<FieldValue>& values,
                 const QDateTime& now = QDateTime::currentDateTime(), const RowAsRead& asRead = {},
                 const QString& userID = {}, bool addAgain = false);

// Removes a row by its policy (delete; delete with the mirror in one transaction; Status 0). Written,
// or RowRemoved when it was gone (or removed) already and nothing was written.
rowmerge::Outcome RemoveRow(platform::db::Connection& connection, const SectionDescription& desc, int rowID);

// The column's size from the table definitions (0 for a long text or an unknown column).
int ColumnSize(const SectionDescription& desc, const QString& column);

} // namespace records::sections
