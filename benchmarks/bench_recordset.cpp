// Reading and inserting rows through Recordset against the raw sqlite3 loop on the same file.
#include "common/BenchSupport.h"
#include "platform/database/Recordset.h"
#include "platform/system/SystemServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace platform::db;

namespace {
const QString Key = QStringLiteral("bench-key");
// Ten columns, of which the inserts below fill seven; ID, Active and DateEntered come from SQLite
// itself. The checks, collations and defaults belong to the table, so both sides pay for them on
// insert.
const char* const Ddl = R"(
CREATE TABLE "Wide" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "PeopleID" INTEGER NOT NULL,
  "LastName" VARCHAR(50) COLLATE NOCASE CHECK (length("LastName") <= 50),
  "FirstName" VARCHAR(50) COLLATE NOCASE CHECK (length("FirstName") <= 50),
  "City" VARCHAR(50) COLLATE NOCASE CHECK (length("City") <= 50),
  "Phone" VARCHAR(20) COLLATE NOCASE CHECK (length("Phone") <= 20),
  "Note" LONGTEXT COLLATE NOCASE,
  "Qty" INTEGER,
  "Active" INTEGER NOT NULL DEFAULT 1,
  "DateEntered" DATETIME NOT NULL DEFAULT (datetime('now','localtime'))
);
)";
constexpr int ReadRows = 100000;
constexpr int InsertRows = 10000;

sqlite3* openRaw(const QString& path) {
    return bench::openRaw(path, Key);
}

// The order of these seven values must match the column lists of both INSERT statements and the
// names array in oursInsert. For i = 1234 they start with 234 and Last1234 and end with 1234.
// Texts must stay within the lengths the table checks.
QVariantList rowValues(int i) {
    return {i % 1000,
            QStringLiteral("Last%1").arg(i),
            QStringLiteral("First%1").arg(i),
            QStringLiteral("Springfield"),
            QStringLiteral("5551234567"),
            QStringLiteral("A short note about row %1").arg(i),
            i};
}
} // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    Connection::create(path, Key);
    Connection c;
    c.open(path, Key);
    c.executeScript(QString::fromUtf8(Ddl));
    c.beginTransaction();
    {
        // Prepared once and reused for all rows; the block destroys the statement before the
        // commit.
        Statement insert(
            c, QStringLiteral("INSERT INTO Wide (PeopleID, LastName, FirstName, City, Phone, Note, Qty) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < ReadRows; ++i) {
            insert.bind(rowValues(i));
            insert.step();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this must come before the next bind.
            insert.reset();
        }
    }
    c.commit();

    bool ok = true;
    // Reading: every column of every row into a value, the way windows read them.
    qint64 checksum = 0;
    // The Recordset is made inside the lambda, so running the query counts as part of the reading.
    // The checksum uses each value and must be above zero at the end for main to return 0.
    const auto oursRead = [&] {
        Recordset rs(c, QStringLiteral("SELECT * FROM Wide"));
        const int n = rs.fieldCount();
        while (!rs.eof()) {
            for (int i = 0; i < n; ++i)
                checksum += rs.field(i).value().isNull() ? 0 : 1;
            rs.moveNext();
        }
    };
    // A second connection to the same file, kept open for the reading and the inserting. It sees
    // the rows because they were committed above.
    sqlite3* raw = openRaw(path);
    const auto rawReadRows = [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM Wide", -1, &stmt, nullptr);
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                QVariant v;
                // The stored type picks the conversion. The table holds integers and text; a null
                // falls to the default, leaves v invalid and adds nothing to the checksum.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    v = QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_TEXT:
                    v = QVariant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
                    break;
                default:
                    break;
                }
                checksum += v.isNull() ? 0 : 1;
            }
        }
        sqlite3_finalize(stmt);
    };
    // Ours and raw take turns in each round.
    // A number of rounds on the command line (one, to look at a profile), else 15.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    // rounds is at least 1: an argument that isn't a number converts to 0 and is raised to 1.
    const bench::Comparison read = bench::alternate(rounds, oursRead, rawReadRows);
    // The result is gathered with &= so that a false here doesn't stop the insert comparison, yet
    // still shows in the exit code.
    ok &= bench::report(QStringLiteral("read 100000 rows"), read, 1.5);

    // Inserting: AddNew/field writes/Update against a raw prepared insert, both in one transaction.
    int batch = 0;
    // The first fill took IDs 1 to 100000, so a greater ID marks a row added by an insert round.
    // AUTOINCREMENT doesn't reuse deleted IDs; later rounds get higher ones, which the condition
    // still covers.
    auto clean = [&] { c.execute(QStringLiteral("DELETE FROM Wide WHERE ID > ?"), {ReadRows}); };
    const auto oursInsert = [&] {
        c.beginTransaction();
        // No row has ID -1, so the set opens empty and serves only for adding.
        Recordset rs(c, QStringLiteral("SELECT * FROM Wide WHERE ID = -1"), {}, LockType::Pessimistic);
        static const char* names[] = {"PeopleID", "LastName", "FirstName", "City", "Phone", "Note", "Qty"};
        for (int i = 0; i < InsertRows; ++i) {
            const QVariantList values = rowValues(i + batch);
            rs.addNew();
            // Pairs values[k] with names[k], so k = 0 writes PeopleID. A value added to rowValues
            // needs a name here too, or the loop would read past the array.
            for (int k = 0; k < values.size(); ++k)
                rs.field(QString::fromLatin1(names[k])).setValue(values[k]);
            rs.update();
        }
        c.commit();
    };
    const auto rawInsert = [&] {
        // SQLite allows one writer at a time, so the other connection must have committed its own
        // transaction before this one writes.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO Wide (PeopleID, LastName, FirstName, City, Phone, Note, Qty) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr);
        for (int i = 0; i < InsertRows; ++i) {
            const QVariantList values = rowValues(i + batch);
            // SQLite numbers parameters from 1, hence k + 1.
            for (int k = 0; k < values.size(); ++k)
                bindValue(stmt, k + 1, values[k]);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    };
    // Each round inserts on both sides in turn, so that the disk's syncs fall on both alike.
    const bench::Comparison insert = bench::alternate(std::min(rounds, 9), oursInsert, rawInsert, clean, [&] {
        // The same cleaning through the raw connection; the literal 100000 must be changed
        // together with ReadRows, or rows of the first fill could be deleted or inserted ones
        // left.
        sqlite3_exec(raw, "DELETE FROM Wide WHERE ID > 100000", nullptr, nullptr, nullptr);
    });
    ok &= bench::report(QStringLiteral("insert 10000 rows"), insert, 2.0);
    sqlite3_close(raw);
    return ok && checksum > 0 ? 0 : 1;
}
