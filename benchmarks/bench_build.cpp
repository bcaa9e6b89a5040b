// The build at log-in, on an empty database and on a complete one, against raw SQLite doing the
// same work: the same key, the same DDL, the same existence look-ups and the same version row.

#include "common/BenchSupport.h"
#include "database/Database.h"
#include "database/TableBuilder.h"
#include "database/TableDefinitions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");

// The DDL of every table, made once: the raw side runs it as ready text.
struct RawTable {
    std::string lowerName;
    std::vector<std::string> statements;
};

std::vector<RawTable> rawTables() {
    std::vector<RawTable> all;
    for (const schema::TableDef& t : schema::tables()) {
        RawTable r{t.name.toLower().toStdString(), {}};
        for (const QString& sql : schema::tableStatements(t))
            r.statements.push_back(sql.toStdString());
        all.push_back(std::move(r));
    }
    return all;
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        QTextStream(stderr) << "sqlite: " << sqlite3_errmsg(db) << "\n";
        std::exit(2);
    }
}

void exec(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

sqlite3* rawOpen(const QString& path) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
    const QByteArray key = Key.toUtf8();
    check(db, sqlite3_key(db, key.constData(), int(key.size())));
    sqlite3_busy_timeout(db, 5000);
    exec(db, "SELECT count(*) FROM sqlite_master");
    return db;
}

// What the build does, written straight against SQLite.
void rawBuild(sqlite3* db, const std::vector<RawTable>& tables) {
    exec(db, "BEGIN IMMEDIATE");
    std::set<std::string> existing;
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                 -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        existing.insert(std::move(name));
    }
    sqlite3_finalize(st);
    for (const RawTable& t : tables) {
        if (existing.count(t.lowerName))
            continue;
        for (const std::string& sql : t.statements)
            exec(db, sql.c_str());
    }
    check(db, sqlite3_prepare_v2(db, "Insert Into DBVersion (Version) Values(?)", -1, &st, nullptr));
    sqlite3_bind_int(st, 1, 1);
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    // The person count that decides on the blank person.
    check(db, sqlite3_prepare_v2(
                  db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                  &st, nullptr));
    sqlite3_bind_text(st, 1, "People", -1, SQLITE_STATIC);
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
    check(db, sqlite3_prepare_v2(db, "Select Count(*) From \"People\"", -1, &st, nullptr));
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
}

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

    // An empty database: every table is made. Each run gets a new file, opened beforehand.
    {
        std::unique_ptr<Connection> con;
        const double ours = bench::bestOf(
            5, [&] { UpdateDB(*con); },
            [&] {
                con = std::make_unique<Connection>();
                con->open(newFile(), Key);
            });
        sqlite3* db = nullptr;
        const double raw = bench::bestOf(
            5, [&] { rawBuild(db, tables); },
            [&] {
                sqlite3_close(db);
                db = rawOpen(newFile());
            });
        sqlite3_close(db);
        ok &= bench::report(QStringLiteral("build_empty"), ours, raw, 2.0);
    }

    // A complete database: one existence look-up for all tables and one version row.
    {
        Connection con;
        con.open(newFile(), Key);
        UpdateDB(con);
        sqlite3* db = rawOpen(newFile());
        rawBuild(db, tables);
        double ours = 1e9, raw = 1e9;
        // Interleaved runs, so both sides meet the same state of the machine.
        for (int run = 0; run < 60; ++run) {
            ours = std::min(ours, bench::bestOf(1, [&] { UpdateDB(con); }));
            raw = std::min(raw, bench::bestOf(1, [&] { rawBuild(db, tables); }));
        }
        sqlite3_close(db);
        ok &= bench::report(QStringLiteral("build_complete"), ours, raw, 2.0);
        const bool fast = ours < 5.0;
        QTextStream(stdout) << QStringLiteral("bench build_complete_own: ours %1 ms, target < 5.00 ms%2\n")
                                   .arg(ours, 0, 'f', 2)
                                   .arg(fast ? QString() : QStringLiteral(" (missed)"));
        ok &= fast;
    }
    return ok ? 0 : 1;
}
