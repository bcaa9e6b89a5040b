// A cold full scan of 100,000 persons (a new connection, so every page is read and decrypted) in a
// file of the program's 4 KB pages against the same file with the engine's older 1 KB pages. Both
// sides run through the engine's C API, opened the same way but for the page size; the key
// derivation of each open is not timed. Every read, backup and compaction pays what a scan pays.
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "schema/TableBuilder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Persons = 100000;

// Reads every row and column of People; returns the rows read.
int scan(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM People", -1, &st, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sqlite3_column_text(st, i);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString current = dir.filePath(QStringLiteral("current.mdb"));
    const QString older = dir.filePath(QStringLiteral("older.mdb"));
    Connection::create(current, Key);
    {
        Connection c;
        c.open(current, Key);
        CreatePeople(c);
        c.beginTransaction();
        platform::db::Statement insert(
            c, QStringLiteral(
                   "INSERT INTO People (UserID, FirstName, LastName, Address, City, State, Zip, Phone, "
                   "BirthDate, SS) VALUES ('Admin', ?, ?, ?, 'Springfield', 'IL', '62701', ?, ?, ?)"));
        for (int i = 1; i <= Persons; ++i) {
            insert.bind({QStringLiteral("First%1").arg(i % 997), QStringLiteral("Last%1").arg(i),
                         QStringLiteral("%1 Main Street").arg(i), QString::number(5550000000LL + i),
                         QDateTime(QDate(1930, 1, 1).addDays(i % 30000), QTime(0, 0)),
                         QString::number(100000000 + i)});
            insert.step();
            insert.reset();
        }
        c.commit();
    }
    {
        // The same rows in a file of the older page size.
        QFile empty(older); // the handle may not create files: the export goes into an empty one
        if (!empty.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(older));
        empty.close();
        sqlite3* db = bench::openRaw(current, Key);
        const QByteArray attach =
            "ATTACH DATABASE '" + QFile::encodeName(older) + "' AS older KEY '" + Key.toUtf8() + "'";
        bench::rawExec(db, attach.constData());
        bench::rawExec(db, "PRAGMA older.cipher_page_size = 1024");
        bench::rawExec(db, "SELECT sqlcipher_export('older')");
        bench::rawExec(db, "DETACH DATABASE older");
        sqlite3_close(db);
    }

    sqlite3* newPages = nullptr;
    sqlite3* oldPages = nullptr;
    const auto openOld = [&] {
        sqlite3_open_v2(QFile::encodeName(older).constData(), &oldPages,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        const QByteArray k = Key.toUtf8();
        sqlite3_key(oldPages, k.constData(), int(k.size()));
        bench::rawExec(oldPages, "PRAGMA cipher_page_size = 1024");
        bench::rawExec(oldPages, "SELECT count(*) FROM sqlite_master");
    };
    int rowsNew = 0;
    int rowsOld = 0;
    const bench::Comparison times = bench::alternate(
        9, [&] { rowsNew = scan(newPages); }, [&] { rowsOld = scan(oldPages); },
        [&] {
            sqlite3_close(newPages);
            newPages = bench::openRaw(current, Key, true);
        },
        [&] {
            sqlite3_close(oldPages);
            openOld();
        });
    sqlite3_close(newPages);
    sqlite3_close(oldPages);
    if (rowsNew != Persons || rowsOld != Persons)
        qFatal("scanned %d and %d rows", rowsNew, rowsOld);
    QTextStream(stdout) << QStringLiteral("file sizes: %1 KiB with 4 KB pages, %2 KiB with 1 KB pages\n")
                               .arg(QFileInfo(current).size() / 1024)
                               .arg(QFileInfo(older).size() / 1024);
    // "ours" is the program's page size, "raw" the older one.
    const bool ok =
        bench::report(QStringLiteral("cold_scan_100000_4k_vs_1k_pages"), times.ours, times.raw, 1.0);
    QTextStream(stdout) << QStringLiteral("bench cold_scan_100000 gain: %1x faster with 4 KB pages\n")
                               .arg(times.raw / times.ours, 0, 'f', 2);
    return ok ? 0 : 1;
}
