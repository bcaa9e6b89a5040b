#include "SectionStore.h"

#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"
#include "schema/TableDefinitions.h"
#include "services/JetUtilities.h"

#include <limits>

using platform::Error;
using platform::db::Connection;
using platform::db::Field;
using platform::db::LockType;
using platform::db::Recordset;

namespace records::sections {

namespace {

QString companionCaption(const QString& caption) {
    QString c = caption;
    c.remove(QLatin1Char(' '));
    return c + QStringLiteral("Sort");
}

} // namespace

QVector<ListColumn> ListColumns(const SectionDescription& desc) {
    QVector<ListColumn> columns = desc.columns;
    for (const ListColumn& c : desc.columns) {
        if (c.format == CellFormat::Date)
            columns.append({companionCaption(c.caption), 0, QString(), CellFormat::Text});
    }
    return columns;
}

namespace {

// A stored value's text (as conv::toText writes it, "" for null) as the list shows it in a column of
// a format other than Date.
QString shownText(CellFormat format, QString text) {
    switch (format) {
    case CellFormat::Phone:
        return display::phone(text);
    case CellFormat::Zip:
        return display::zipCode(text);
    case CellFormat::Text:
    case CellFormat::GeneralDate:
    case CellFormat::Date:
        break;
    }
    return text;
}

QString dateCell(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// A stored value as the list shows it in a column of the format.
QString cellText(CellFormat format, const QVariant& value) {
    if (format == CellFormat::Date)
        return dateCell(conv::dateOf(value));
    return shownText(format, NullToString(value));
}

// The cells of one row: `fields` gives, for each shown column, the position of its value (-1 for
// none); `row` reads a position's value (`value`) and its text as conv::toText writes it, "" for
// null (`text`). Only a date column needs the value; every other cell is shown from its text.
template <typename Row>
RowCells cellsOf(const SectionDescription& desc, const QVector<int>& fields, int companionCount,
                 const Row& row) {
    const int shown = static_cast<int>(fields.size());
    RowCells cells;
    cells.reserve(shown + companionCount);
    QStringList companions;
    for (int i = 0; i < shown; ++i) {
        const int index = fields.at(i);
        if (index < 0) {
            cells.append(QString());
            continue;
        }
        const CellFormat format = desc.columns.at(i).format;
        if (format == CellFormat::Date) {
            const QDate d = conv::dateOf(row.value(index));
            cells.append(dateCell(d));
            companions.append(d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString());
        } else {
            cells.append(shownText(format, row.text(index)));
        }
    }
    cells.append(companions);
    return cells;
}

int companionCount(const SectionDescription& desc) {
    int count = 0;
    for (const ListColumn& c : desc.columns)
        count += c.format == CellFormat::Date ? 1 : 0;
    return count;
}

} // namespace

RowReader::RowReader(const SectionDescription& desc, Recordset& rows)
    : m_desc(desc), m_rows(rows), m_companions(companionCount(desc)) {
    m_fields.reserve(desc.columns.size());
    for (const ListColumn& c : desc.columns) {
        // Unknown sources raise here, once, as a look-up by name would on the first row.
        int index = -1;
        if (!c.source.isEmpty()) {
            rows.field(c.source);
            index = rows.fieldIndex(c.source);
        }
        m_fields.append(index);
    }
}

namespace {

// A recordset's current row as cellsOf reads it.
struct RecordsetRow {
    Recordset& rows;
    QVariant value(int index) const { return rows.field(index).value(); }
    QString text(int index) const { return NullToString(value(index)); }
};

} // namespace

RowCells RowReader::cells() const {
    return cellsOf(m_desc, m_fields, m_companions, RecordsetRow{m_rows});
}

RowCells CellsOfRow(const SectionDescription& desc, Recordset& row) {
    return RowReader(desc, row).cells();
}

QVector<RowCells> LoadRows(Connection& connection, const SectionDescription& desc, int ownerID,
                           const QString& extraCondition, const QVariantList& extraParams) {
    // Only the columns the list shows are read, each once, and straight from the statement: the
    // rows are wanted once, in order, so no recordset keeps them, and the stamps and the rest are
    // not converted for nothing on every row.
    QStringList sources;
    QVector<int> fields;
    for (const ListColumn& c : desc.columns) {
        int index = -1;
        if (!c.source.isEmpty()) {
            index = static_cast<int>(sources.indexOf(c.source));
            if (index < 0) {
                index = static_cast<int>(sources.size());
                sources.append(c.source);
            }
        }
        fields.append(index);
    }
    QStringList quoted;
    for (const QString& source : sources)
        quoted.append(platform::db::quoteIdentifier(source));
    QString sql = QStringLiteral("Select ") +
                  (quoted.isEmpty() ? QStringLiteral("ID") : quoted.join(QStringLiteral(", "))) +
                  QStringLiteral(" From ") + platform::db::quoteIdentifier(desc.table);
    QVariantList params;
    if (!desc.ownerColumn.isEmpty()) {
        sql += QStringLiteral(" Where ") + platform::db::quoteIdentifier(desc.ownerColumn) +
               QStringLiteral(" = ?");
        params.append(ownerID);
    }
    if (!extraCondition.isEmpty()) {
        sql += (desc.ownerColumn.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" And ")) +
               extraCondition;
        params += extraParams;
    }
    platform::db::Statement rows(connection, sql, params);
    const int companions = companionCount(desc);
    QVector<RowCells> result;
    while (rows.step())
        result.append(cellsOf(desc, fields, companions, rows));
    return result;
}

int RowIDOf(const QString& hiddenText) {
    const QString text = hiddenText.trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    if (!ok)
        throw Error(platform::dberr::TypeMismatch, QStringLiteral("Type mismatch"));
    if (id > std::numeric_limits<int>::max() || id < std::numeric_limits<int>::min())
        throw Error(6, QStringLiteral("Overflow"));
    return static_cast<int>(id);
}

int ColumnSize(const SectionDescription& desc, const QString& column) {
    return schema::columnSize(desc.table, column);
}

namespace {

const QVariant* valueOf(const QVector<FieldValue>& values, const QString& control) {
    for (const FieldValue& v : values) {
        if (v.control == control)
            return &v.value;
    }
    return nullptr;
}

bool blank(const QVariant* value) {
    return !value || value->toString().trimmed().isEmpty();
}

} // namespace

void CheckRequired(const SectionDescription& desc, const QVector<FieldValue>& values,
                   QString* failedControl) {
    for (const EntryField& f : desc.fields) {
        if (f.required.isEmpty())
            continue;
        if (!blank(valueOf(values, f.control)))
            continue;
        if (!f.eitherOf.isEmpty() && !blank(valueOf(values, f.eitherOf)))
            continue;
        if (failedControl)
            *failedControl = f.control;
        throw Error(platform::ValidationError, f.required);
    }
    if (desc.hooks.check)
        desc.hooks.check(desc, values, failedControl);
}

namespace {

// An entry's value as its column stores it (the texts before the column's size cuts them).
QVariant storedValue(const EntryField& f, const QVariant& value) {
    switch (f.kind) {
    case FieldKind::LongText:
    case FieldKind::Text:
    case FieldKind::CodeList:
    case FieldKind::Masked:
        return value.toString().trimmed();
    case FieldKind::RawText:
    case FieldKind::RawLongText:
        return value.toString();
    case FieldKind::OptionalDate:
    case FieldKind::DateTime:
        return value.isNull() ? QVariant() : QVariant(value.toDateTime());
    case FieldKind::YesCheck:
        return value.toBool() ? QVariant(QStringLiteral("Yes")) : QVariant();
    }
    return value;
}

// The list column an entry is read back from at Modify, or -1.
int columnOf(const SectionDescription& desc, const QString& caption) {
    for (int i = 0; i < desc.columns.size(); ++i) {
        if (desc.columns.at(i).caption == caption)
            return i;
    }
    return -1;
}

QVariant entryValue(const QVector<FieldValue>& values, const EntryField& f) {
    const QVariant* v = valueOf(values, f.control);
    return v ? *v : QVariant();
}

rowmerge::Stored storedAs(const EntryField& f) {
    switch (f.kind) {
    case FieldKind::LongText:
    case FieldKind::Text:
    case FieldKind::CodeList:
    case FieldKind::Masked:
        return rowmerge::Stored::Text;
    case FieldKind::RawText:
    case FieldKind::RawLongText:
        return rowmerge::Stored::AsTyped;
    default:
        return rowmerge::Stored::Value;
    }
}

// The entries as the save of a row takes them. A field the list shows is told in the list's form:
// its cell as read, the cell its entry would make, and the cell of the row as it stands. One the
// list does not show is told by its stored value (as Modify left it, and as it is now).
QVector<rowmerge::Field> mergeFields(const SectionDescription& desc, const CheckedEntry& entry,
                                     const RowAsRead& asRead) {
    QVector<rowmerge::Field> fields;
    for (int i = 0; i < desc.fields.size(); ++i) {
        const EntryField& f = desc.fields.at(i);
        // A control that edits no column of its own.
        if (f.column.isEmpty())
            continue;
        rowmerge::Field m;
        m.column = f.column;
        m.caption = f.caption;
        m.stored = storedAs(f);
        m.write = entry.stored(i);
        const int column = columnOf(desc, f.caption);
        if (column >= 0) {
            const CellFormat format = desc.columns.at(column).format;
            m.mine = cellText(format, entry.stored(i));
            m.read = asRead.isEmpty() ? m.mine : QVariant(asRead.cells.value(column));
            m.fromRow = [format](const QVariant& v) { return QVariant(cellText(format, v)); };
        } else {
            m.mine = entry.stored(i);
            m.read = asRead.isEmpty() ? m.mine : storedValue(f, entryValue(asRead.values, f));
        }
        fields.append(m);
    }
    return fields;
}

} // namespace

CheckedEntry CheckEntry(const SectionDescription& desc, const QVector<FieldValue>& values,
                        QString* failedControl) {
    CheckRequired(desc, values, failedControl);
    CheckedEntry entry;
    entry.m_values = values;
    entry.m_stored.reserve(desc.fields.size());
    for (const EntryField& f : desc.fields)
        entry.m_stored.append(storedValue(f, entryValue(values, f)));
    return entry;
}

SavedRow SaveRow(Connection& connection, const SectionDescription& desc, int ownerID, int rowID, int order,
                 const QVector<FieldValue>& values, const QDateTime& now, const RowAsRead& asRead,
                 const QString& userID, bool addAgain) {
    return SaveRow(connection, desc, ownerID, rowID, order, CheckEntry(desc, values), now, asRead, userID,
                   addAgain);
}

SavedRow SaveRow(Connection& connection, const SectionDescription& desc, int ownerID, int rowID, int order,
                 const CheckedEntry& entry, const QDateTime& now, const RowAsRead& asRead,
                 const QString& userID, bool addAgain) {
    rowmerge::RowWrite row;
    row.table = desc.table;
    if (rowID >= 0)
        row.key = {{QStringLiteral("ID"), rowID}};
    row.fields = mergeFields(desc, entry, asRead);
    // A row saved without being read first is written whole.
    row.everyField = asRead.isEmpty();
    if (desc.ordered) {
        rowmerge::Field o;
        o.column = QStringLiteral("Order");
        o.caption = QStringLiteral("Order");
        o.stored = rowmerge::Stored::Value;
        o.mine = order;
        const int column = columnOf(desc, QStringLiteral("Order"));
        o.read =
            asRead.isEmpty() || column < 0 ? QVariant(order) : QVariant(asRead.cells.value(column).toInt());
        row.fields.append(o);
    }
    if (desc.remove == RemovePolicy::SoftDelete) {
        row.liveColumn = QStringLiteral("Status");
        row.readLive = asRead.live;
    }
    row.addAgain = addAgain;
    if (!desc.ownerColumn.isEmpty())
        row.onAdd.append({desc.ownerColumn, ownerID});
    row.onAdd.append({QStringLiteral("DateEntered"), now});
    row.onChange.append({QStringLiteral("DateModified"), now});
    if (!desc.enteredByColumn.isEmpty())
        row.onAdd.append({desc.enteredByColumn, userID});
    if (!desc.modifiedByColumn.isEmpty())
        row.onChange.append({desc.modifiedByColumn, userID});
    if (desc.hooks.beforeUpdate)
        row.beforeWrite = [&](Recordset& rs, bool added) { desc.hooks.beforeUpdate(rs, added, userID); };
    if (desc.hooks.afterStore)
        row.afterWrite = [&](Connection& c, qint64 id, bool) { desc.hooks.afterStore(c, desc, int(id)); };

    SavedRow saved;
    const rowmerge::Saved stored = rowmerge::SaveRow(connection, row);
    saved.outcome = stored.outcome;
    saved.conflicts = stored.conflicts;
    saved.id = static_cast<int>(stored.id);
    saved.written = stored.outcome == rowmerge::Outcome::Written;
    if (!stored.stored())
        return saved; // nothing written: the user decides first
    const QString byID = QStringLiteral("Select * From ") + desc.table + QStringLiteral(" Where ID = ?");
    Recordset back(connection, byID, {saved.id}, LockType::ReadOnly);
    if (back.eof())
        throw Error(platform::dberr::NoCurrentRecord,
                    QStringLiteral("The saved row could not be read back."));
    saved.cells = CellsOfRow(desc, back);
    return saved;
}

std::optional<CurrentRow> ReadRow(Connection& connection, const SectionDescription& desc, int rowID) {
    Recordset row(connection, QStringLiteral("Select * From ") + desc.table + QStringLiteral(" Where ID = ?"),
                  {rowID}, LockType::ReadOnly);
    if (row.eof())
        return std::nullopt;
    CurrentRow current;
    current.cells = CellsOfRow(desc, row);
    if (desc.remove == RemovePolicy::SoftDelete) {
        const QVariant status = row.value(QStringLiteral("Status"));
        current.live = status.isNull() || status.toLongLong() != 0;
    }
    return current;
}

rowmerge::Outcome RemoveRow(Connection& connection, const SectionDescription& desc, int rowID) {
    rowmerge::RowRemoval row;
    row.table = desc.table;
    row.key = {{QStringLiteral("ID"), rowID}};
    switch (desc.remove) {
    case RemovePolicy::Delete:
        break;
    case RemovePolicy::DeleteWithMirror:
        // The mirror first: it may read the row it follows.
        if (desc.hooks.removeMirror)
            row.beforeRemove = [&](Connection& c) { desc.hooks.removeMirror(c, rowID); };
        break;
    case RemovePolicy::SoftDelete:
        row.liveColumn = QStringLiteral("Status");
        break;
    }
    return rowmerge::RemoveRow(connection, row);
}

} // namespace records::sections
