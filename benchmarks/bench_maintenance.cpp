// Backup and compaction of a large database (10,000 persons, 200,000 medication rows) against the
// raw work they stand on, done with the engine's C API: for a backup, a copy of the file proven by
// opening it with the key and a quick check; for a compaction, an export into a new keyed file
// proven by a full check, a copy of the file as it was, and the new content put into the live file
// by the engine in one transaction (so that another program's write is never lost under a file
// swapped beneath it). What the comparison shows is our own overhead: the lock, the messages, the
// row counts and the checks around each step.
#include "common/BenchSupport.h"
#include "database/Database.h"
#include "maintenance/DatabaseMaintenance.h"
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
using platform::db::PageSize;

namespace {
const QString Key = QStringLiteral("bench-key");
constexpr int People = 10000;
constexpr int DetailRows = 200000;

void plainCopy(const QString& from, const QString& to) {
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
}
sqlite3* openRaw(const QString& path) {
    return bench::openRaw(path, Key);
}

using bench::rawExec;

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
    QFile empty(to); // the handle may not create files, as the program's may not
    if (!empty.open(QIODevice::WriteOnly))
        qFatal("cannot make %s", qPrintable(to));
    empty.close();
    sqlite3* db = openRaw(from);
    const QByteArray attach =
        "ATTACH DATABASE '" + QFile::encodeName(to) + "' AS c KEY '" + Key.toUtf8() + "'";
    rawExec(db, attach.constData());
    rawExec(db, QByteArray("PRAGMA c.cipher_page_size = " + QByteArray::number(PageSize)).constData());
    rawExec(db, "SELECT sqlcipher_export('c')");
    rawExec(db, "DETACH DATABASE c");
    sqlite3_close(db);
    db = openRaw(to);
    rawExec(db, "PRAGMA cache_size = -65536");
    rawExec(db, "PRAGMA integrity_check");
    sqlite3_close(db);
}

// The least the engine must do for a compaction that keeps another program's writes: the proven
// export, the file as it was copied aside, and the export's pages copied into the live file in one
// transaction.
void rawVerifiedCompactionInPlace(const QString& live, const QString& compacted, const QString& kept) {
    rawVerifiedExport(live, compacted);
    plainCopy(live, kept);
    sqlite3* target = openRaw(live);
    rawExec(target, "PRAGMA locking_mode = EXCLUSIVE");
    sqlite3* source = openRaw(compacted);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE ||
        sqlite3_backup_finish(backup) != SQLITE_OK)
        qFatal("cannot copy the compacted pages: %s", sqlite3_errmsg(target));
    sqlite3_close(source);
    sqlite3_close(target);
    QFile::remove(compacted);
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
    constexpr int Rounds = 7;
    // Ours and raw take turns in each round, each on a fresh copy of the original.
    const bench::Comparison backupTimes = bench::alternate(
        Rounds, [&] { BackupDatabaseFile(database, backup, Key); }, [&] { rawVerifiedCopy(database, copy); },
        fresh, fresh);
    ok &=
        bench::report(QStringLiteral("backup vs raw verified copy"), backupTimes.ours, backupTimes.raw, 1.5);

    const bench::Comparison compaction = bench::alternate(
        Rounds, [&] { CompactDatabaseFile(database, Key); },
        [&] { rawVerifiedCompactionInPlace(database, copy, dir.filePath(QStringLiteral("plain-kept.mdb"))); },
        fresh, fresh);
    ok &= bench::report(QStringLiteral("compaction vs raw verified export put into the live file"),
                        compaction.ours, compaction.raw, 1.5);
    return ok ? 0 : 1;
}
