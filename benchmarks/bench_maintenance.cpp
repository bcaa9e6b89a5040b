// Backup and compaction of a large database (10,000 persons, 200,000 medication rows) against a
// plain copy of the same file. Both maintenance operations copy the file and then prove the copy:
// open it with the key (one key derivation) and read every page for the integrity check;
// compaction also rewrites every row. A plain copy does none of that, so the ratios say what the
// safety costs, not how fast copying is.
#include "common/BenchSupport.h"
#include "core/maintenance/DatabaseMaintenance.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/SystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <filesystem>
#include <sqlite3.h>

using namespace platform::db;

namespace {
const QString Key = QStringLiteral("bench-key");
constexpr int People = 10000;
constexpr int DetailRows = 200000;

void plainCopy(const QString& from, const QString& to) {
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
}
sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    const QByteArray k = Key.toUtf8();
    sqlite3_key(db, k.constData(), int(k.size()));
    return db;
}

void rawExec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// The least the engine must do for a proven copy: copy, open with the key, quick check.
void rawVerifiedCopy(const QString& from, const QString& to) {
    plainCopy(from, to);
    sqlite3* db = openRaw(to);
    rawExec(db, "PRAGMA quick_check");
    sqlite3_close(db);
}

// The least the engine must do for a proven compaction: export into a new keyed file, open it
// with the key, full check.
void rawVerifiedExport(const QString& from, const QString& to) {
    QFile::remove(to);
    sqlite3* db = openRaw(from);
    const QByteArray attach =
        "ATTACH DATABASE '" + QFile::encodeName(to) + "' AS c KEY '" + Key.toUtf8() + "'";
    rawExec(db, attach.constData());
    rawExec(db, "SELECT sqlcipher_export('c')");
    rawExec(db, "DETACH DATABASE c");
    sqlite3_close(db);
    db = openRaw(to);
    rawExec(db, "PRAGMA cache_size = -65536");
    rawExec(db, "PRAGMA integrity_check");
    sqlite3_close(db);
}
} // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.mdb"));
    const QString database = dir.filePath(QStringLiteral("KVHomeA.mdb"));
    const QString backup = dir.filePath(QStringLiteral("KVHomeA-backup.mdb"));
    const QString copy = dir.filePath(QStringLiteral("plain-copy.mdb"));

    Connection::create(original, Key);
    {
        Connection c;
        c.open(original, Key);
        CreatePeople(c);
        CreateCaseMedication(c);
        c.beginTransaction();
        {
            Statement person(
                c, QStringLiteral("INSERT INTO People (UserID, FirstName, LastName, Address, City, "
                                  "State, Zip, Phone) VALUES ('Admin', ?, ?, ?, 'Springfield', 'IL', "
                                  "'62701', '5551234567')"));
            for (int i = 1; i <= People; ++i) {
                person.bind({QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                             QStringLiteral("%1 Main Street").arg(i)});
                person.step();
                person.reset();
            }
            Statement detail(
                c, QStringLiteral("INSERT INTO CaseMedication (PeopleID, Medication, Generic, Dosage, "
                                  "Schedule, Pharmacy, Note) VALUES (?, ?, ?, '10 mg', 'Twice a day', "
                                  "'Corner Pharmacy', ?)"));
            for (int i = 0; i < DetailRows; ++i) {
                detail.bind({i % People + 1, QStringLiteral("Medication %1").arg(i % 500),
                             QStringLiteral("Generic %1").arg(i % 300),
                             QStringLiteral("Take with food; note %1").arg(i)});
                detail.step();
                detail.reset();
            }
        }
        c.commit();
        // Some rows removed, as in a file that has been in use: compaction has space to give back.
        c.execute(QStringLiteral("DELETE FROM CaseMedication WHERE ID % 10 = 0"));
    }
    QTextStream(stdout) << "database: " << QFileInfo(original).size() / 1024 << " KiB\n";

    auto fresh = [&] {
        QFile::remove(database);
        QFile::remove(backup);
        QFile::remove(copy);
        QFile::remove(dir.filePath(QStringLiteral("KVHOMEA-CPR.MDB")));
        plainCopy(original, database);
    };
    bool ok = true;
    constexpr int Runs = 5;
    double raw = 0, ours = 0, engine = 0;
    // Each side runs twice, alternating, so that neither profits from a warmer cache.
    for (int round = 0; round < 2; ++round) {
        raw = bench::bestOf(
            Runs, [&] { plainCopy(database, copy); }, fresh);
        engine = bench::bestOf(
            Runs, [&] { rawVerifiedCopy(database, copy); }, fresh);
        ours = bench::bestOf(
            Runs, [&] { BackupDatabaseFile(database, backup, Key); }, fresh);
    }
    // Against a plain copy: the copy itself costs about what a plain copy costs; proving it costs
    // one key derivation for the lock and one for the check (30-50 ms each) and a read of every
    // page that decrypts it and checks its authentication code: together 40-55 times the in-kernel
    // copy of a file in the page cache (0.3-0.45 s for this 35 MB file). 80 leaves room for a
    // loaded machine; the comparison below is the one that shows our own overhead.
    ok &= bench::report(QStringLiteral("backup vs plain copy"), ours, raw, 80.0);
    // Against the same proof done with bare engine calls: what our lock, copy and messages add.
    ok &= bench::report(QStringLiteral("backup vs raw verified copy"), ours, engine, 1.5);

    for (int round = 0; round < 2; ++round) {
        raw = bench::bestOf(
            Runs, [&] { plainCopy(database, copy); }, fresh);
        engine = bench::bestOf(
            Runs, [&] { rawVerifiedExport(database, copy); }, fresh);
        ours = bench::bestOf(
            Runs, [&] { CompactDatabaseFile(database, Key); }, fresh);
    }
    // Against a plain copy: compaction decrypts, rewrites and encrypts every row and index entry,
    // then runs the full check (every index entry against its row) on the new file: several
    // passes over the data that a copy never looks into.
    ok &= bench::report(QStringLiteral("compaction vs plain copy"), ours, raw, 250.0);
    // Against the bare engine doing the same export and check: our extra is the lock, counting the
    // rows of both files and the swap that keeps the old file.
    ok &= bench::report(QStringLiteral("compaction vs raw verified export"), ours, engine, 1.5);
    return ok ? 0 : 1;
}
