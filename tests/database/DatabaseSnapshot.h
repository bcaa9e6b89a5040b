#pragma once

#include "platform/database/Connection.h"

#include <QStringList>

namespace testsupport {

// Everything a database file holds, as lines of text: its schema, then every row of every table
// (sqlite_sequence included), so that two snapshots compare equal exactly when nothing changed.
inline QStringList snapshot(platform::db::Connection& connection) {
    QStringList lines;
    QStringList tables;
    {
        platform::db::Statement schema(connection, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                                  "ORDER BY type, name"));
        while (schema.step()) {
            lines << schema.value(0).toString() + QLatin1Char(' ') + schema.value(1).toString() +
                         QLatin1Char(' ') + schema.value(2).toString();
            if (schema.value(0).toString() == QLatin1String("table"))
                tables << schema.value(1).toString();
        }
    }
    for (const QString& table : std::as_const(tables)) {
        platform::db::Statement rows(connection,
                                     QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (rows.step()) {
            QStringList cells;
            for (int i = 0; i < rows.columnCount(); ++i) {
                const QVariant v = rows.value(i);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            lines << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// The lines of `after` that `before` lacks, and the other way round, for a readable failure.
inline QStringList snapshotDifference(const QStringList& before, const QStringList& after) {
    QStringList difference;
    for (const QString& line : after)
        if (!before.contains(line))
            difference << QStringLiteral("+ ") + line;
    for (const QString& line : before)
        if (!after.contains(line))
            difference << QStringLiteral("- ") + line;
    return difference;
}

} // namespace testsupport
