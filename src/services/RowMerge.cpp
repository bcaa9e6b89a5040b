/*
 * Merges a window's edits into a stored row by weighing three values of a field: as read, as the
 * window holds it, and as the row has it now. SaveRow reads, compares and writes in one immediate
 * transaction and answers with an Outcome; SaveAsking loops around it and carries the user's
 * answers back through Settle or the addAgain flag. RemoveRow works in the same manner, and both
 * call KeepOwnerLive before they open the row. Comparable first brings the values to one form.
 */
#include "RowMerge.h"

#include "JetUtilities.h"

#include "platform/database/Recordset.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"

#include <algorithm>

using platform::db::Connection;
using platform::db::LockType;
using platform::db::Recordset;

namespace rowmerge {

Field MakeField(const QString& column, const QString& caption, const QVariant& read, const QVariant& mine,
                Stored stored) {
    Field f;
    f.column = column;
    f.caption = caption;
    f.read = read;
    f.mine = mine;
    f.stored = stored;
    return f;
}

// Does not look at whether the window changed the field: read 5, now 7, mine 5 gives true too, so
// SaveRow tests for a change first. With mine 7 there is no clash.
bool Clashes(const QVariant& read, const QVariant& now, const QVariant& mine) {
    return now != read && now != mine;
}

namespace {

bool blank(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

QDateTime toTheSecond(const QDateTime& dt) {
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
}

// Folds the number types into one, so that true, 1 and 1.0 all end as the integer 1 and compare
// equal; 2.5 stays a double.
QVariant comparableValue(const QVariant& value) {
    if (blank(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        // A bare time is set on the zero date, so it equals a date-time that holds the same time
        // on that date.
        return QDateTime(conv::zeroDate(), QTime(t.hour(), t.minute(), t.second()));
    }
    case QMetaType::QDateTime:
        return toTheSecond(value.toDateTime());
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (d == double(qlonglong(d)))
            return qlonglong(d);
        return d;
    }
    default:
        return value;
    }
}

} // namespace

// The trim comes before the cut: with size 3, "  Smith" gives "Smi", and a size of 0 cuts nothing.
// All values of one comparison need the same size, or a text too long for its column would differ
// from its stored form.
QVariant Comparable(const QVariant& value, Stored stored, int size) {
    switch (stored) {
    case Stored::Text: {
        QString text = blank(value) ? QString() : conv::toText(value).trimmed();
        if (size > 0 && text.size() > size)
            text = text.left(size);
        return text.isNull() ? QStringLiteral("") : text;
    }
    case Stored::AsTyped:
        return blank(value) ? QStringLiteral("") : conv::toText(value);
    case Stored::Value:
        break;
    }
    return comparableValue(value);
}

bool KeepOwnerLive(Connection& connection, const Owner& owner, const QDateTime& now) {
    if (owner.peopleID <= 0)
        return true;
    // A person without a row, or with its Active null, reads null or 1 here.
    const QVariant active = connection.scalar(
        QStringLiteral("Select Coalesce(Active, 1) From People Where ID = ?"), {owner.peopleID});
    if (active.isNull())
        return false;
    if (active.toLongLong() != 0)
        return true;
    if (owner.readLive)
        return false; // removed since the window read it
    // Reached only for a person the window had read as removed; the change belongs to the caller's
    // transaction.
    connection.execute(
        QStringLiteral("Update People Set Active = 1, DateModified = ? Where ID = ? And Active = 0"),
        {now, owner.peopleID});
    return true;
}

namespace {

// "Select * From table Where key" for the key (no row at all for an empty key).
Recordset openRow(Connection& connection, const QString& table,
                  const QVector<QPair<QString, QVariant>>& key) {
    QString sql = QStringLiteral("Select * From ") + platform::db::quoteIdentifier(table);
    QVariantList params;
    if (key.isEmpty()) {
        sql += QStringLiteral(" Where 0 = 1");
    } else {
        QStringList conditions;
        // A null key value finds no row, since = never matches null in SQL.
        for (const auto& [column, value] : key) {
            conditions << platform::db::quoteIdentifier(column) + QStringLiteral(" = ?");
            params << value;
        }
        sql += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
    }
    return Recordset(connection, sql, params, LockType::Pessimistic);
}

// Null counts as live, as in KeepOwnerLive's query, so a column never filled does not pass for a
// removal.
bool isLive(const QVariant& value) {
    return value.isNull() || value.toLongLong() != 0;
}

QString shownValue(const Field& f, const QVariant& value) {
    if (f.shown)
        return f.shown(value);
    if (blank(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as a date without a time; 14:30 on March 5, 2024 shows as "03/05/2024
        // 02:30 pm".
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("MM/dd/yyyy"))
                                        : dt.toString(QStringLiteral("MM/dd/yyyy hh:mm ap"));
    }
    default:
        break;
    }
    const QString text = conv::toText(value);
    return f.stored == Stored::AsTyped ? text : text.trimmed();
}

void writeField(const Field& f, platform::db::Field& field) {
    // Only an invalid `write` falls back to `mine`. A typed null is valid in QVariant, so under
    // Stored::Value it stores null whatever `mine` holds.
    const QVariant value = f.write.isValid() ? f.write : f.mine;
    switch (f.stored) {
    case Stored::Text:
        SetADOField(field, value);
        break;
    case Stored::AsTyped:
        field = blank(value) ? QStringLiteral("") : conv::toText(value);
        break;
    case Stored::Value:
        field = blank(value) ? QVariant() : value;
        break;
    }
}

QStringList columnsOf(const QVector<QPair<QString, QVariant>>& columns) {
    QStringList names;
    for (const auto& [column, value] : columns)
        names << column;
    return names;
}

} // namespace

// Decides first between adding, reviving and changing. An empty key adds; a key that finds nothing
// adds if no row was read or addAgain is set; a removed row is revived if it was read as removed,
// was not read, or addAgain is set. Otherwise a missing or removed row ends as RowRemoved.
Saved SaveRow(Connection& connection, const RowWrite& w) {
    // A failure leaves as raised: the caller's step names it.
    Saved saved;
    // Begun for writing: nobody changes the row, or removes its person, between the read and
    // the write.
    platform::db::inTransaction(
        connection,
        [&] {
            if (!KeepOwnerLive(connection, w.owner, platform::systemServices().now())) {
                saved.outcome = Outcome::PersonRemoved;
                return;
            }
            Recordset rs = openRow(connection, w.table, w.key);
            const bool present = !rs.eof();
            const bool live = present && (w.liveColumn.isEmpty() || isLive(rs.value(w.liveColumn)));
            bool add = w.key.isEmpty();
            bool revive = false;
            if (!add && !present) {
                // Gone: a row the window read was deleted meanwhile.
                if (w.rowWasRead && !w.addAgain) {
                    saved.outcome = Outcome::RowRemoved;
                    return;
                }
                add = true;
            } else if (!add && !live) {
                if (w.rowWasRead && w.readLive && !w.addAgain) {
                    saved.outcome = Outcome::RowRemoved;
                    return;
                }
                revive = true;
            }

            const int count = static_cast<int>(w.fields.size());
            QVector<bool> write(count, add || w.everyField);
            if (!add) {
                for (int i = 0; i < count; ++i) {
                    const Field& f = w.fields.at(i);
                    platform::db::Field& field = rs[f.column];
                    const int size = f.stored == Stored::Text ? field.definedSize() : 0;
                    const QVariant nowValue = f.fromRow ? f.fromRow(field.value()) : field.value();
                    const QVariant read = Comparable(f.read, f.stored, size);
                    const QVariant mine = Comparable(f.mine, f.stored, size);
                    const QVariant now = Comparable(nowValue, f.stored, size);
                    // A field the window left alone keeps the other screen's change unless
                    // everyField is set: read A, mine A, now B leaves B. Read A, mine B, now B is
                    // flagged but does not clash.
                    const bool changed = mine != read;
                    write[i] = write[i] || changed;
                    if (changed && Clashes(read, now, mine))
                        saved.conflicts.append(
                            {f.column, f.caption, shownValue(f, f.mine), shownValue(f, nowValue), nowValue});
                }
                // Tested after the loop, so that one question covers all clashing fields.
                if (!saved.conflicts.isEmpty()) {
                    saved.outcome = Outcome::Conflicts;
                    return; // nothing written: the user decides first
                }
                // A revived row goes on even with no field changed, as its live column still has
                // to be set.
                if (!revive && !std::count(write.begin(), write.end(), true)) {
                    saved.outcome = Outcome::Unchanged;
                    saved.id = rs.fieldIndex(QStringLiteral("ID")) >= 0
                                   ? rs.value(QStringLiteral("ID")).toLongLong()
                                   : 0;
                    return;
                }
            }
            if (add) {
                rs.addNew();
                // A row found by a key of its own is added under it; a new ID is the table's.
                for (const auto& [column, value] : w.key) {
                    if (column.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                        rs[column] = value;
                }
                // Written before the live column, the fields and beforeWrite, so any of these wins
                // over it in a shared column.
                for (const auto& [column, value] : w.onAdd)
                    rs[column] = value;
            }
            if (!w.liveColumn.isEmpty() && (add || revive))
                rs[w.liveColumn] = 1;
            for (int i = 0; i < count; ++i) {
                if (write.at(i))
                    writeField(w.fields.at(i), rs[w.fields.at(i).column]);
            }
            // What the hook sets is stored with the fields; a save that ended above as Unchanged
            // does not reach it.
            if (w.beforeWrite)
                w.beforeWrite(rs, add);
            // Who changed it and when is no change of its own: a row saved as it was keeps them.
            const bool written = platform::db::UpdateIfChanged(
                rs,
                [&] {
                    for (const auto& [column, value] : w.onChange)
                        rs[column] = value;
                },
                columnsOf(w.onChange));
            // Flagged fields may still store nothing: if another screen already made the same
            // change, the row holds the value.
            saved.outcome = written ? Outcome::Written : Outcome::Unchanged;
            saved.added = add;
            if (rs.fieldIndex(QStringLiteral("ID")) >= 0)
                saved.id = rs.value(QStringLiteral("ID")).toLongLong();
            if (written && w.afterWrite)
                w.afterWrite(connection, saved.id, add);
        },
        Connection::Begin::Immediate);
    return saved;
}

// Works by moving `read`, so that the next attempt is a plain case. From read A, mine B, theirs C,
// KeepMine leaves read C and mine B, a change that no longer clashes unless the row moves again;
// TakeTheirs leaves C in both, which is no change.
void Settle(QVector<Field>& fields, const QVector<FieldConflict>& conflicts, ConflictAnswer answer) {
    for (Field& f : fields) {
        const auto c = std::find_if(conflicts.begin(), conflicts.end(),
                                    [&](const FieldConflict& c) { return c.column == f.column; });
        if (c == conflicts.end())
            continue;
        f.read = c->theirsValue;
        if (answer == ConflictAnswer::TakeTheirs) {
            f.mine = c->theirsValue;
            // The separate stored form belonged to the value just given up; left in place,
            // writeField would prefer it to `mine`.
            f.write = QVariant();
        }
    }
}

Saved SaveAsking(const std::function<Saved(bool addAgain)>& attempt, const Questions& ask,
                 const Settled& settle) {
    bool addAgain = false;
    for (;;) {
        Saved saved = attempt(addAgain);
        switch (saved.outcome) {
        case Outcome::Conflicts: {
            const ConflictAnswer answer =
                ask.conflicts ? ask.conflicts(saved.conflicts) : ConflictAnswer::Cancel;
            if (answer == ConflictAnswer::Cancel) {
                saved.outcome = Outcome::Cancelled;
                return saved;
            }
            // `settle` has to change what the next attempt compares; otherwise the same conflicts
            // come back and are asked again.
            if (settle)
                settle(saved.conflicts, answer);
            continue;
        }
        case Outcome::RowRemoved:
            // A row still reported removed after the user agreed to add it ends the save, which
            // keeps the loop from asking without end.
            if (addAgain || !ask.addAgain || !ask.addAgain())
                return saved; // nothing written; the window reads its list again
            addAgain = true;
            continue;
        default:
            return saved;
        }
    }
}

Saved SaveAsking(Connection& connection, RowWrite& row, const Questions& ask, const Settled& settled) {
    return SaveAsking(
        [&](bool addAgain) {
            // Overwritten at each attempt, so a flag the caller set beforehand has no effect;
            // afterwards `row` keeps the last one and the settled fields.
            row.addAgain = addAgain;
            return SaveRow(connection, row);
        },
        ask,
        [&](const QVector<FieldConflict>& conflicts, ConflictAnswer answer) {
            Settle(row.fields, conflicts, answer);
            if (settled)
                settled(conflicts, answer);
        });
}

bool Names(const QVector<FieldConflict>& conflicts, const QString& column) {
    return std::any_of(conflicts.begin(), conflicts.end(),
                       [&](const FieldConflict& c) { return c.column == column; });
}

// Unlike SaveRow it compares no fields: what another screen changed since the window read the row
// does not hold up the removal.
Outcome RemoveRow(Connection& connection, const RowRemoval& row) {
    Outcome outcome = Outcome::Written;
    platform::db::inTransaction(
        connection,
        [&] {
            if (!KeepOwnerLive(connection, row.owner, platform::systemServices().now())) {
                outcome = Outcome::PersonRemoved;
                return;
            }
            Recordset rs = openRow(connection, row.table, row.key);
            // The order matters: the live column can be read only once a row is known to be there.
            if (row.key.isEmpty() || rs.eof() ||
                (!row.liveColumn.isEmpty() && !isLive(rs.value(row.liveColumn)))) {
                outcome = Outcome::RowRemoved;
                return;
            }
            if (row.beforeRemove)
                row.beforeRemove(connection);
            if (row.liveColumn.isEmpty()) {
                rs.deleteCurrent();
                return;
            }
            rs[row.liveColumn] = 0;
            for (const auto& [column, value] : row.onRemove)
                rs[column] = value;
            // A plain update is enough here, unlike in SaveRow: the row was live, so the 0 is a
            // change in any case.
            rs.update();
        },
        Connection::Begin::Immediate);
    return outcome;
}

} // namespace rowmerge
