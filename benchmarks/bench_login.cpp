// Log-in on a complete database: the program's connect (open with the key from the settings, then
// the build, which finds nothing missing) and check of the user, against the raw work it stands on
// with the SQLite C API and libsodium: open the same file with the same key, read the user's row and
// verify the password hash. A second comparison leaves the password out: connect and build against
// opening the file with the key. In both the key derivations dominate.

#include "common/BenchSupport.h"
#include "core/LoginRoutines.h"
#include "core/PasswordHash.h"
#include "core/services/Globals.h"
#include "core/services/MachineSettings.h"
#include "core/services/RegAPI.h"
#include "database/Database.h"
#include "records/data/RecordSave.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sodium.h>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString UserID = QStringLiteral("Ann");
const QString Password = QStringLiteral("Pass1word");

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        QTextStream(stderr) << "sqlite: " << sqlite3_errmsg(db) << "\n";
        std::exit(2);
    }
}

// Opens the file with its key; reading the schema makes SQLCipher derive the key.
sqlite3* rawOpen(const QString& path, const QByteArray& key) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr));
    check(db, sqlite3_key(db, key.constData(), int(key.size())));
    check(db, sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
    return db;
}

bool rawValidate(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT Password FROM \"User\" WHERE UserID = ? AND Active = 1", -1, &st,
                                 nullptr));
    const QByteArray id = UserID.toUtf8();
    sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const char* hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QByteArray clear = Password.toUtf8();
        ok = hash && crypto_pwhash_str_verify(hash, clear.constData(), clear.size()) == 0;
    }
    sqlite3_finalize(st);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return 2;
    QTemporaryDir dir;
    SetProgramFolderOverride(dir.path());
    CRegAPI::SetStoreFiles(dir.filePath(QStringLiteral("machine.ini")),
                           dir.filePath(QStringLiteral("user.ini")));
    const QString key = DatabaseKey();
    const QByteArray keyBytes = key.toUtf8();
    const QString path = DatabaseFilePath();

    // A complete database with one user.
    Connection::create(path, key);
    {
        Connection setup;
        setup.open(path, key);
        UpdateDB(setup, records::SaveBlankPerson);
        setup.execute(QStringLiteral("Insert Into [User] (UserID, Password) Values (?, ?)"),
                      {UserID, HashPassword(Password)});
    }

    const int runs = 7;
    bool ok = true;
    bool valid = true;
    // Alternating runs, so that a busy moment of the machine does not fall on one side only.
    double ours = 1e9, raw = 1e9, oursOpen = 1e9, rawOpenOnly = 1e9;
    for (int i = 0; i < runs; ++i) {
        ours = std::min(ours, bench::bestOf(1, [&] {
                            Connection& connection = SharedConnection();
                            valid &= ConnectToDBADO(connection, false, QString());
                            valid &= ValidateUser(connection, UserID, Password);
                            connection.close();
                        }));
        raw = std::min(raw, bench::bestOf(1, [&] {
                           sqlite3* db = rawOpen(path, keyBytes);
                           valid &= rawValidate(db);
                           sqlite3_close(db);
                       }));
        oursOpen = std::min(oursOpen, bench::bestOf(1, [&] {
                                valid &= ConnectToDBADO(SharedConnection(), false, QString());
                                SharedConnection().close();
                            }));
        rawOpenOnly =
            std::min(rawOpenOnly, bench::bestOf(1, [&] { sqlite3_close(rawOpen(path, keyBytes)); }));
    }
    if (!valid) {
        QTextStream(stderr) << "bench_login: the log-in failed\n";
        return 2;
    }
    ok &= bench::report(QStringLiteral("login"), ours, raw, 1.5);
    ok &= bench::report(QStringLiteral("login-connect"), oursOpen, rawOpenOnly, 1.5);
    return ok ? 0 : 1;
}
