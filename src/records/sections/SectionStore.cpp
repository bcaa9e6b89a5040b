#include "SectionStore.h"

#include "core/services/JetUtilities.h"
#include "database/schema/TableDefinitions.h"
#include "platform/database/Recordset.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"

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

// A stored value as the list shows it in a column of the format.
QString cellText(CellFormat format, const QVariant& value) {
    switch (format) {
    case CellFormat::Text:
    case CellFormat::GeneralDate:
        break;
    case CellFormat::Date: {
        const QDate d = conv::dateOf(value);
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    }
    case CellFormat::Phone:
        return display::phone(NullToString(value));
    case CellFormat::Zip:
        return display::zipCode(NullToString(value));
    }
    return NullToString(value);
}

// The cells of one row: `fields` gives, for each shown column, the position of its value (-1 for
// none); `valueAt` reads the value at a position.
template <typename ValueAt>
RowCells cellsOf(const SectionDescription& desc, const QVector<int>& fields, int companionCount,
                 ValueAt valueAt) {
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
        const QVariant value = valueAt(index);
        const CellFormat format = desc.columns.at(i).format;
        cells.append(cellText(format, value));
        if (format == CellFormat::Date) {
            const QDate d = conv::dateOf(value);
            companions.append(d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString());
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

RowCells RowReader::cells() const {
    return cellsOf(m_desc, m_fields, m_companions, [this](int index) { return m_rows.field(index).value(); });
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
        result.append(cellsOf(desc, fields, companions, [&rows](int index) { return rows.value(index); }));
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
    const schema::TableDef* table = schema::findTable(desc.table);
    const schema::ColumnDef* def = table ? table->column(column) : nullptr;
    return def ? def->size : 0;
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

void writeEntry(const EntryField& f, const QVariant& value, Field& field) {
    switch (f.kind) {
    case FieldKind::LongText:
    case FieldKind::Text:
    case FieldKind::CodeList:
    case FieldKind::Masked:
        SetADOField(field, value.toString(), false);
        break;
    default:
        field = storedValue(f, value);
        break;
    }
}

// The list column an entry is read back from at Modify, or -1.
int columnOf(const SectionDescription& desc, const EntryField& f) {
    for (int i = 0; i < desc.columns.size(); ++i) {
        if (desc.columns.at(i).caption == f.caption)
            return i;
    }
    return -1;
}

QVariant entryValue(const QVector<FieldValue>& values, const EntryField& f) {
    const QVariant* v = valueOf(values, f.control);
    return v ? *v : QVariant();
}

// The entries of a modified row that the window changed since it read the row; the fields changed
// on another screen too, differently, are the conflicts. The changes are told on the entries'
// values, the other screen's on the list's cells (the row's current cells against those read).
QVector<bool> changedEntries(const SectionDescription& desc, const QVector<FieldValue>& values,
                             const RowAsRead& asRead, Recordset& row,
                             QVector<rowmerge::FieldConflict>& conflicts) {
    const RowCells now = CellsOfRow(desc, row);
    QVector<bool> changed;
    for (const EntryField& f : desc.fields) {
        const QVariant mine = entryValue(values, f);
        changed.append(mine != entryValue(asRead.values, f));
        const int column = columnOf(desc, f);
        if (!changed.back() || column < 0 || f.column.isEmpty())
            continue;
        const CellFormat format = desc.columns.at(column).format;
        const QString mineShown = cellText(format, storedValue(f, mine));
        if (rowmerge::Clashes(asRead.cells.value(column), now.value(column), mineShown))
            conflicts.append({f.column, f.caption, mineShown, now.value(column)});
    }
    return changed;
}

} // namespace

SavedRow SaveRow(Connection& connection, const SectionDescription& desc, int ownerID, int rowID, int order,
                 const QVector<FieldValue>& values, const QDateTime& now, const RowAsRead& asRead,
                 const QString& userID) {
    CheckRequired(desc, values, nullptr);
    const QString byID = QStringLiteral("Select * From ") + desc.table + QStringLiteral(" Where ID = ?");
    SavedRow saved;
    // The row and what goes with it are stored together or not at all: begun for writing, so that
    // nobody changes the row between its read and its write.
    platform::db::inTransaction(
        connection,
        [&] {
            Recordset rs(connection, byID, {rowID}, LockType::Pessimistic);
            const bool added = rs.eof();
            QVector<bool> write(desc.fields.size(), true);
            if (!added && !asRead.isEmpty()) {
                write = changedEntries(desc, values, asRead, rs, saved.conflicts);
                if (!saved.conflicts.isEmpty())
                    return; // nothing written: the user decides first
            }
            if (added) {
                rs.addNew();
                if (!desc.ownerColumn.isEmpty())
                    rs[desc.ownerColumn] = ownerID;
                rs[QStringLiteral("DateEntered")] = now;
            }
            if (desc.ordered)
                rs[QStringLiteral("Order")] = order;
            for (int i = 0; i < desc.fields.size(); ++i) {
                const EntryField& f = desc.fields.at(i);
                // A control that edits no column of its own, or an entry left as read.
                if (!f.column.isEmpty() && write.at(i))
                    writeEntry(f, entryValue(values, f), rs[f.column]);
            }
            if (desc.hooks.beforeUpdate)
                desc.hooks.beforeUpdate(rs, added, userID);
            // Who saved is no change of its own.
            saved.written =
                platform::db::UpdateIfChanged(rs, [&] { rs[QStringLiteral("DateModified")] = now; },
                                              {QStringLiteral("ModifiedUserID")});
            saved.id = rs.value(QStringLiteral("ID")).toInt();
            if (saved.written && desc.hooks.afterStore)
                desc.hooks.afterStore(connection, desc, saved.id);
        },
        Connection::Begin::Immediate);
    if (!saved.conflicts.isEmpty())
        return saved;
    Recordset back(connection, byID, {saved.id}, LockType::ReadOnly);
    if (back.eof())
        throw Error(platform::dberr::NoCurrentRecord,
                    QStringLiteral("The saved row could not be read back."));
    saved.cells = CellsOfRow(desc, back);
    return saved;
}

void RemoveRow(Connection& connection, const SectionDescription& desc, int rowID) {
    switch (desc.remove) {
    case RemovePolicy::Delete:
        connection.execute(QStringLiteral("Delete From ") + desc.table + QStringLiteral(" Where ID = ?"),
                           {rowID});
        break;
    case RemovePolicy::DeleteWithMirror:
        platform::db::inTransaction(connection, [&] {
            // The mirror first: it may read the row it follows.
            if (desc.hooks.removeMirror)
                desc.hooks.removeMirror(connection, rowID);
            connection.execute(QStringLiteral("Delete From ") + desc.table + QStringLiteral(" Where ID = ?"),
                               {rowID});
        });
        break;
    case RemovePolicy::SoftDelete:
        connection.execute(
            QStringLiteral("Update ") + desc.table + QStringLiteral(" Set Status = 0 Where ID = ?"), {rowID});
        break;
    }
}

} // namespace records::sections
