// The first log-in after an update that adds the person indexes to a file of 1,000,000 persons: the
// connect with its build (the indexes made on the filled table) against the same index statements
// run through the engine's C API, and the memory the process keeps afterwards against what it kept
// before the log-in. The build hands back what it took (the engine's cache, the allocator's free
// memory): afterwards the process holds at most 30 MB more than before (without handing it back,
// about 60 MB more after one log-in).
//
// The file is made once and kept in the temporary folder (kestrova-bench/); each round works on a
// copy of it.
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "shell/LoginRoutines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

using platform::db::Connection;

namespace {

constexpr int Persons = 1000000;
constexpr double MaxMemoryGrowthMb = 30;

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// A file of the former version: a million persons, without the indexes added to existing files.
QString formerFile() {
    const schema::TableDef* people = schema::findTable(QStringLiteral("People"));
    return bench::keptFile(
        QStringLiteral("people-former-%1-p%2.mdb").arg(Persons).arg(platform::db::PageSize), DatabaseKey(),
        [&](Connection& c) {
            return c.scalar(QStringLiteral("SELECT max(ID) FROM People")).toInt() == Persons &&
                   schema::rowsToIndexAnew(c) >= Persons;
        },
        [&](Connection& c) {
            UpdateDB(c, [](Connection&) {});
            for (const schema::IndexDef& ix : people->indexes) {
                if (ix.addedToExisting)
                    c.execute(QStringLiteral("DROP INDEX IF EXISTS ") +
                              platform::db::quoteIdentifier(schema::storedIndexName(ix.name)));
            }
            QRandomGenerator rng(2908);
            c.beginTransaction();
            platform::db::Statement insert(
                c, QStringLiteral("INSERT INTO People (UserID, FirstName, LastName, City, Active) VALUES "
                                  "('Admin', ?, ?, 'Springfield', ?)"));
            for (int i = c.scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(); i <= Persons; ++i) {
                insert.bind({QStringLiteral("F%1").arg(rng.bounded(5000)),
                             QStringLiteral("L%1").arg(rng.bounded(80000)), rng.bounded(10) == 0 ? 0 : 1});
                insert.step();
                insert.reset();
            }
            c.commit();
        });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString former = formerFile();
    QTemporaryDir dir;
    SetProgramFolderOverride(dir.path() + QLatin1Char('/'));
    const QString copy = dir.filePath(DatabaseFileName);
    const auto fresh = [&] {
        QFile::remove(copy);
        if (!QFile::copy(former, copy))
            qFatal("cannot copy the file");
    };

    // The statements the build runs for the missing indexes, run plainly.
    QStringList statements;
    {
        fresh();
        Connection c;
        c.open(copy, DatabaseKey());
        const schema::TableDef* people = schema::findTable(QStringLiteral("People"));
        const QStringList all = schema::tableStatements(*people);
        for (const QString& sql : all) {
            if (sql.startsWith(QLatin1String("CREATE INDEX")) ||
                sql.startsWith(QLatin1String("CREATE UNIQUE")))
                statements << sql;
        }
    }

    // What the process holds before the first log-in, and the most it holds after one.
    fresh();
    const double before = residentMb();
    double after = 0;
    int told = 0;
    const bench::Comparison times = bench::alternate(
        3,
        [&] {
            Connection c;
            if (!ConnectToDBADO(c, false, QString(),
                                [&](const QString& words) { told += words.isEmpty() ? 0 : 1; }))
                qFatal("the connect failed");
            after = std::max(after, residentMb());
            c.close();
        },
        [&] {
            sqlite3* db = bench::openRaw(copy, DatabaseKey());
            bench::rawExec(db, "BEGIN IMMEDIATE");
            for (const QString& sql : statements) {
                const QByteArray text = sql.toUtf8();
                sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr); // present ones refuse
            }
            bench::rawExec(db, "COMMIT");
            sqlite3_close(db);
        },
        fresh, fresh);
    bool ok = bench::report(QStringLiteral("index_upgrade_%1").arg(Persons), times, 1.5);
    QTextStream out(stdout);
    out << "bench index_upgrade_memory: before " << before << " MB, after " << after << " MB, growth "
        << after - before << " MB, target <= " << MaxMemoryGrowthMb << " MB; the words shown " << told
        << " times\n";
    ok = ok && after - before <= MaxMemoryGrowthMb && told == 3;
    return ok ? 0 : 1;
}
