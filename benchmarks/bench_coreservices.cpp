// The core services that run at every log-in, exit and reported error: reading the ten
// preferences, writing them back unchanged, and appending an ErrorLog row; each against raw SQLite
// doing the same statements on the same keyed file.

#include "common/BenchSupport.h"
#include "database/Database.h"
#include "platform/system/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "services/RegAPI.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");
// Repeats inside one timed turn, not the number of turns: a turn of the raw reading makes 50 times
// 10 look-ups.
constexpr int Rounds = 50;

// Takes the results of both prepare and step, which is why a row or a finished statement counts as
// success as well as a plain OK. Other results end the program with 2, apart from the 1 that a
// missed target gives.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        QTextStream(stderr) << "sqlite: " << sqlite3_errmsg(db) << "\n";
        std::exit(2);
    }
}

sqlite3* rawOpen(const QString& path) {
    return bench::openRaw(path, Key);
}

// A name without a row is passed over silently in rawReadPreferences, so these have to match the
// stored setting names or the raw side does less work.
const char* const Names[] = {"Open Previous Case", "Confirm Quick Add", "Prefill Lookup", "Enable Shading",
                             "Enable Alerts",      "Audio Alert",       "Audio File",     "Path",
                             "Previous Date",      "Warning Days"};

// The ten look-ups by key, each a prepared statement with its values bound, as ReadPreferences does.
void rawReadPreferences(sqlite3* db) {
    for (const char* name : Names) {
        // Prepared and finalized anew for each name, so the cost of preparing is part of the raw
        // time.
        sqlite3_stmt* st = nullptr;
        check(db, sqlite3_prepare_v2(db,
                                     "SELECT * FROM Preference WHERE Application = ? AND SettingName = ? AND "
                                     "UserID = ?",
                                     -1, &st, nullptr));
        // SQLITE_STATIC lets SQLite keep the pointer without copying; that holds here because
        // literals and the entries of Names outlive the statement.
        sqlite3_bind_text(st, 1, "KestrovaHome", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "", -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            // Bound values count from 1 but columns from 0: this is the fifth column of Preference
            // and depends on the table's column order.
            const auto* text = sqlite3_column_text(st, 4);
            // Volatile, so that the compiler cannot drop the read of a value nobody uses; a null
            // text gives 0.
            volatile char first = text ? char(text[0]) : 0;
            (void)first;
        }
        sqlite3_finalize(st);
    }
}

// One insert and one read of the new row, with the same routine name, error number and text that
// the WriteErrorLog side passes.
void rawLogRow(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO ErrorLog (UserID, ComputerName, KVPVersion, SubName, ErrorNumber, "
                             "ErrorDescription) VALUES (?, ?, ?, ?, ?, ?)",
                             -1, &st, nullptr));
    sqlite3_bind_text(st, 1, "Smith", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "BENCHPC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "1.0.0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, "butSave_Click", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 5, 3022);
    sqlite3_bind_text(st, 6, "Error In UpdateRecord\r\nThe changes were not successful.", -1, SQLITE_STATIC);
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
    // What the recordset reads back after its insert: the row's generated values.
    check(db, sqlite3_prepare_v2(db, "SELECT * FROM ErrorLog WHERE _rowid_ = ?", -1, &st, nullptr));
    // The last row number is kept per connection, so rows that the shared connection adds to the
    // same table do not disturb it.
    sqlite3_bind_int64(st, 1, sqlite3_last_insert_rowid(db));
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Puts both settings stores in the temporary folder, before the preferences are first read.
    CRegAPI::SetStoreFiles(dir.filePath(QStringLiteral("machine.ini")),
                           dir.filePath(QStringLiteral("user.ini")));
    const QString path = dir.filePath(QStringLiteral("KVHomeA.mdb"));
    Connection::create(path, Key);
    Connection& shared = SharedConnection();
    shared.open(path, Key);
    CreatePreference(shared);
    CreateErrorLog(shared);
    ReadPreferences(shared, session()); // writes the ten rows
    session().CurrentUserID = QStringLiteral("Smith");
    platform::ScopedScriptedDialogs dialogs; // the boxes are answered, not shown
    sqlite3* raw = rawOpen(path);

    bool ok = true;
    // Ours and raw take turns in each round; each side reports its median round.
    const auto rawRead = [&] {
        for (int i = 0; i < Rounds; ++i)
            rawReadPreferences(raw);
    };
    const bench::Comparison read = bench::alternate(
        9,
        [&] {
            for (int i = 0; i < Rounds; ++i)
                ReadPreferences(shared, session());
        },
        rawRead);
    ok &= bench::report(QStringLiteral("read_preferences"), read.ours, read.raw, 3.0);

    // The values are those just read, so the raw side is the ten look-ups and no update: finding
    // that nothing changed is measured against merely reading.
    const bench::Comparison write = bench::alternate(
        9,
        [&] {
            for (int i = 0; i < Rounds; ++i)
                WritePreferences(shared, session(), session().CurrentUserID);
        },
        rawRead);
    ok &= bench::report(QStringLiteral("write_unchanged_preferences"), write.ours, write.raw, 3.0);

    // Both sides append 50 rows a turn to the same ErrorLog, so the table grows for both alike.
    const bench::Comparison log = bench::alternate(
        9,
        [&] {
            for (int i = 0; i < Rounds; ++i)
                WriteErrorLog(QStringLiteral("butSave_Click"), 3022,
                              QStringLiteral("Error In UpdateRecord\r\nThe changes were not successful."));
        },
        [&] {
            for (int i = 0; i < Rounds; ++i)
                rawLogRow(raw);
        });
    ok &= bench::report(QStringLiteral("error_log_row"), log.ours, log.raw, 2.0);
    // A failed log row shows up as a message box and not as a return value, so the boxes collected
    // since the start are looked at here. One is enough to fail the run, whatever the times were.
    if (!dialogs.shown.isEmpty()) {
        QTextStream(stderr) << "a log row failed: " << dialogs.shown.first().text << "\n";
        ok = false;
    }

    sqlite3_close(raw);
    // The shared connection is not a local of main, so it is closed by hand before the temporary
    // folder with its file is removed.
    shared.close();
    return ok ? 0 : 1;
}
