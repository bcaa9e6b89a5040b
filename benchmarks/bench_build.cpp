// The build at log-in, on an empty database and on a complete one, against raw SQLite doing the
// same work: the same key, the same DDL, the same existence look-ups, the same built-in rows (with
// the same refusals of rows already there), the same version row and the same blank person. The raw
// side does it all in one transaction with statements prepared once.

#include "common/BenchSupport.h"
#include "common/RawBuild.h"
#include "database/Database.h"
#include "database/SeedLists.h"
#include "records/data/RecordSave.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace bench;
using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<RawTable> tables = rawTables();
    bool ok = true;
    int fileNo = 0;
    auto newFile = [&] {
        const QString path = dir.filePath(QStringLiteral("db%1.mdb").arg(++fileNo));
        Connection::create(path, Key);
        return path;
    };

    // An empty database: every table is made. Each run gets a new file, opened beforehand; the
    // runs of both sides alternate, so that both meet the same state of the disk.
    {
        std::unique_ptr<Connection> con;
        sqlite3* db = nullptr;
        const Comparison times = alternate(
            11, [&] { UpdateDB(*con, records::SaveBlankPerson); }, [&] { rawBuild(db, tables); },
            [&] {
                con = std::make_unique<Connection>();
                con->open(newFile(), Key);
            },
            [&] {
                sqlite3_close(db);
                db = openRaw(newFile(), Key);
            });
        // Both sides must have done the same work for the comparison to mean anything.
        for (const char* table :
             {"CodeTable", "DocumentsAvailable", "People", "MedicalHistory", "SpecialContact"}) {
            const QString sql = QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table));
            sqlite3_stmt* st = nullptr;
            check(db, sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr));
            check(db, sqlite3_step(st));
            const int rawRows = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            if (con->scalar(sql).toInt() != rawRows) {
                QTextStream(stderr) << "bench build_empty: the raw build left other rows in " << table
                                    << "\n";
                ok = false;
            }
        }
        sqlite3_close(db);
        ok &= bench::report(QStringLiteral("build_empty"), times.ours, times.raw, 2.0);
    }

    // A complete database: one existence look-up for all tables, the built-in rows found there and
    // one version row.
    {
        Connection con;
        con.open(newFile(), Key);
        UpdateDB(con, records::SaveBlankPerson);
        sqlite3* db = openRaw(newFile(), Key);
        rawBuild(db, tables);
        const Comparison times = alternate(
            61, [&] { UpdateDB(con, records::SaveBlankPerson); }, [&] { rawBuild(db, tables); });
        sqlite3_close(db);
        ok &= bench::report(QStringLiteral("build_complete"), times.ours, times.raw, 2.0);
        const bool fast = times.ours < 5.0;
        QTextStream(stdout) << QStringLiteral("bench build_complete_own: ours %1 ms, target < 5.00 ms%2\n")
                                   .arg(times.ours, 0, 'f', 2)
                                   .arg(fast ? QString() : QStringLiteral(" (missed)"));
        ok &= fast;
    }
    return ok ? 0 : 1;
}
