/*
 * Runs backup, restore, compaction, desktop zip and fix loading against real database files, and
 * checks both the result and what is left behind. The file tests build their own Place, which
 * supplies program, backup and desktop folders, then record rows, raw bytes and folder listings,
 * run an operation and compare. Failure cases go through expectError, which hands back the thrown
 * Error so that its number and wording can be tested. The umask and the source of free-space
 * figures are shared by the whole process, so the tests that replace them put them back.
 */
#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "database/Database.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/ShellServices.h"
#include "platform/system/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace platform;
using testsupport::expectError;
using testsupport::TestKey;
using testsupport::writeZip;
using testsupport::ZipFixtureEntry;

using namespace maintenancefixtures;

// Qt Test runs the private slots as tests and calls a slot named like another plus _data first, to
// fill the table that QFETCH reads from. A renamed test therefore needs its _data partner renamed
// with it. The file tests share no members, so none relies on what another left on disk.
class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void fileNames();
    void backupThenRestoreGivesBackTheSameRows();
    void refusedBackupsLeaveTheDatabaseAlone_data();
    void refusedBackupsLeaveTheDatabaseAlone();
    void backupOfADamagedDatabaseKeepsThePreviousBackup();
    void anotherProgramWritingStopsEveryOperation_data();
    void anotherProgramWritingStopsEveryOperation();
    void notEnoughSpaceIsSaidInWordsBeforeAnyWrite_data();
    void notEnoughSpaceIsSaidInWordsBeforeAnyWrite();
    void compactionShrinksAndKeepsTheOldFile();
    void interruptedCompactionLeavesTheOriginalUsable_data();
    void interruptedCompactionLeavesTheOriginalUsable();
    void desktopZipHoldsTheDatabase();
    void everyFileTheOperationsWriteIsTheOwnersAlone();
    void reminderText_data();
    void reminderText();
};

// The expected names are written out in full because letter case differs between them: the
// compaction copy and desktop archive are upper case, the fix archive is lower case, and the
// backup keeps the case of the database name. The misc fix name is a constant and does not depend
// on the database.
void TestMaintenance::fileNames() {
    const QString db = DatabaseFileNameFor(QStringLiteral("Active"));
    QCOMPARE(db, QStringLiteral("KVHomeA.mdb"));
    QCOMPARE(BackupFileName(db), QStringLiteral("KVHomeA-backup.mdb"));
    QCOMPARE(SafetyCopyName(db), QStringLiteral("KVHomeA.mdb.bak"));
    QCOMPARE(CompactionCopyName(db), QStringLiteral("KVHOMEA-CPR.MDB"));
    QCOMPARE(DesktopArchiveName(db), QStringLiteral("KVHOMEA-OUT.ZIP"));
    QCOMPARE(DatabaseFixArchiveName(db), QStringLiteral("kvhomea.zip"));
    QCOMPARE(MiscFixArchiveName, QStringLiteral("KVPFix.zip"));
}

void TestMaintenance::backupThenRestoreGivesBackTheSameRows() {
    Place place(templateDatabase());
    const QStringList original = rows(place.database);
    // Fixing the count keeps the later comparisons meaningful: two empty lists would also compare
    // equal.
    QCOMPARE(original.size(), 60 + 300);

    QStringList steps;
    BackupDatabaseFile(place.database, place.backupFile, TestKey,
                       [&](const QString& step, qint64, qint64) { steps.append(step); });
    // The callback receives a step text with two numbers; here it is enough that progress was
    // reported more than once.
    QVERIFY(steps.size() >= 2);
    QCOMPARE(rows(place.backupFile), original);
    QCOMPARE(filesIn(place.backup), QStringList{QStringLiteral("KVHomeA-backup.mdb")}); // no temporary left
    // Masking with ReadOther leaves an empty set when other users have no read permission.
    QCOMPARE(QFile::permissions(place.backupFile) & QFile::ReadOther, QFile::Permissions());

    place.change();
    const QStringList changed = rows(place.database);
    // The change has to show in the rows, or a restore that did nothing would pass the comparison
    // below.
    QVERIFY(changed != original);

    RestoreDatabaseFile(place.database, place.backupFile, TestKey);
    QCOMPARE(rows(place.database), original);
    // The file that was replaced stays as the safety copy.
    QCOMPARE(rows(place.database + QStringLiteral(".bak")), changed);
    // Comparing the whole listing also catches a temporary or journal file left in the program
    // folder.
    QCOMPARE(filesIn(place.program),
             (QStringList{QStringLiteral("KVHomeA.mdb"), QStringLiteral("KVHomeA.mdb.bak")}));
    db::verifyDatabaseFile(place.database, TestKey);

    // A second backup replaces the first.
    place.change();
    // The backup still holds the original rows while the database has been changed again, so the
    // two can match only if this call really replaced the file.
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    QCOMPARE(rows(place.backupFile), rows(place.database));
}

void TestMaintenance::refusedBackupsLeaveTheDatabaseAlone_data() {
    QTest::addColumn<QString>("backup");
    // QTest checks the type of a streamed value against its column, so the error constants in the
    // rows have to be of type long.
    QTest::addColumn<long>("number");
    QTest::newRow("truncated") << "truncated" << ValidationError;
    QTest::newRow("keyed differently") << "other key" << ValidationError;
    QTest::newRow("empty") << "empty" << ValidationError;
    QTest::newRow("not a database") << "text" << ValidationError;
    // A missing file has its own error number, apart from the validation error for a file that
    // exists but cannot be used.
    QTest::newRow("missing") << "missing" << fileerr::FileNotFound;
}

void TestMaintenance::refusedBackupsLeaveTheDatabaseAlone() {
    QFETCH(QString, backup);
    QFETCH(long, number);
    Place place(templateDatabase());
    // The "missing" row has no branch here: no backup is ever made for it, so the path leads
    // nowhere.
    if (backup == QLatin1String("truncated")) {
        BackupDatabaseFile(place.database, place.backupFile, TestKey);
        const QByteArray good = bytesOf(place.backupFile);
        // Keeps the first two thirds, so 90,000 bytes would become 60,000. The start of the file
        // stays genuine, and a check that looked at the beginning alone would let it through.
        writeBytes(place.backupFile, good.left(good.size() * 2 / 3));
    } else if (backup == QLatin1String("other key")) {
        // This is a sound database that was made with another key, so the key is all that is wrong
        // with it.
        makeDatabase(place.backupFile, QStringLiteral("another-installation"));
    } else if (backup == QLatin1String("empty")) {
        writeBytes(place.backupFile, {});
    } else if (backup == QLatin1String("text")) {
        // The text is 17 bytes long, which gives 8,500 bytes: well past the 100-byte header of an
        // SQLite file, so the refusal cannot rest on the file being too short.
        writeBytes(place.backupFile, QByteArray("no database here\n").repeated(500));
    }
    // Makes the database differ from the backup taken above, so that a restore which went ahead
    // after all would show in the bytes and rows.
    place.change();
    const QByteArray before = bytesOf(place.database);
    const QStringList beforeRows = rows(place.database);
    // The safety copy of an earlier restore: a restore that does not happen keeps it.
    writeBytes(place.database + QStringLiteral(".bak"), "the database before an earlier restore");

    const Error e = expectError([&] { RestoreDatabaseFile(place.database, place.backupFile, TestKey); });
    QCOMPARE(e.number(), number);
    // The wording is checked for validation errors; the missing file is held to its number alone.
    if (number == ValidationError) {
        QVERIFY2(e.description().startsWith(QStringLiteral("Restore Aborted")), qPrintable(e.description()));
        QVERIFY(e.description().endsWith(QStringLiteral("Your database was not changed.")));
        // The description is text for people to read, so the database key must not turn up in it.
        QVERIFY(!e.description().contains(TestKey));
    }
    QCOMPARE(bytesOf(place.database), before);
    QCOMPARE(rows(place.database), beforeRows);
    // The backup is checked before anything is written: nothing else is left behind.
    QCOMPARE(bytesOf(place.database + QStringLiteral(".bak")),
             QByteArray("the database before an earlier restore"));
    QCOMPARE(filesIn(place.program),
             (QStringList{QStringLiteral("KVHomeA.mdb"), QStringLiteral("KVHomeA.mdb.bak")}));
}

void TestMaintenance::backupOfADamagedDatabaseKeepsThePreviousBackup() {
    Place place(templateDatabase());
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    const QByteArray goodBackup = bytesOf(place.backupFile);
    // Damage a page in the middle of the database: it still opens, but the check fails.
    QByteArray bytes = bytesOf(place.database);
    // Overwrites 512 bytes without changing the length: in a file of 100,000 bytes, those from
    // 50,000 to 50,511. The header at the start is untouched, which is why opening the file does
    // not reveal the damage.
    bytes.replace(bytes.size() / 2, 512, QByteArray(512, 'x'));
    writeBytes(place.database, bytes);

    const Error e = expectError([&] { BackupDatabaseFile(place.database, place.backupFile, TestKey); });
    QCOMPARE(e.number(), ValidationError);
    QVERIFY(e.description().contains(QStringLiteral("previous backup was kept")));
    // The earlier backup must be the same byte for byte, so the new copy may not take its place
    // before it has passed the check.
    QCOMPARE(bytesOf(place.backupFile), goodBackup);
    QCOMPARE(filesIn(place.backup), QStringList{QStringLiteral("KVHomeA-backup.mdb")});

    // And a backup folder that is gone is named plainly.
    const Error gone = expectError([&] {
        // The database is still damaged at this point, yet the message has to be about the folder:
        // that problem must be reported ahead of the damage.
        BackupDatabaseFile(place.database, place.dir.filePath(QStringLiteral("nowhere/x.mdb")), TestKey);
    });
    QCOMPARE(gone.number(), ValidationError);
    QVERIFY(gone.description().contains(QStringLiteral("does not exist")));
    QVERIFY2(!gone.description().contains(QStringLiteral("previous backup")), qPrintable(gone.description()));

    // A first backup that fails claims no previous one: there is none to keep.
    QVERIFY(QFile::remove(place.backupFile));
    // Same damaged database and same target as the first failure, but with the old backup removed,
    // so the wording has to follow what is actually on disk.
    const Error first = expectError([&] { BackupDatabaseFile(place.database, place.backupFile, TestKey); });
    QCOMPARE(first.number(), ValidationError);
    QVERIFY2(!first.description().contains(QStringLiteral("previous backup")),
             qPrintable(first.description()));
    QVERIFY2(first.description().contains(QStringLiteral("may be damaged")), qPrintable(first.description()));
    QCOMPARE(filesIn(place.backup), QStringList());
}

void TestMaintenance::anotherProgramWritingStopsEveryOperation_data() {
    QTest::addColumn<QString>("operation");
    // The same lock serves every operation; each waits a second for the writer.
    for (const char* op : {"backup", "restore", "compact", "zip", "fix"})
        QTest::addRow("%s", op) << QString::fromLatin1(op);
}

void TestMaintenance::anotherProgramWritingStopsEveryOperation() {
    QFETCH(QString, operation);
    Place place(templateDatabase());
    // Backup and fix archive are made before the writer starts, so that restore and fix have valid
    // input and the lock is the one reason left to refuse.
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    const QString fix = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    testsupport::writeZipFromFile(fix, DbName, place.backupFile);

    // Another connection in the middle of writing (another copy of the program, here or elsewhere).
    db::Connection writer;
    writer.open(place.database, TestKey);
    // An immediate transaction takes SQLite's write lock at once instead of at the first change,
    // so the lock is held before any operation runs.
    writer.beginTransaction(db::Connection::Begin::Immediate);
    writer.execute(QStringLiteral("DELETE FROM CaseMedication WHERE ID = 1"));
    // The snapshots are taken inside the open transaction, so a journal file that SQLite keeps
    // beside the database meanwhile appears in both listings and does not count as a change.
    const QByteArray before = bytesOf(place.database);
    const QStringList programFiles = filesIn(place.program);
    const QStringList backupFiles = filesIn(place.backup);
    const QByteArray backupBefore = bytesOf(place.backupFile);

    const Error e = expectError([&] { runOperation(operation, place); });
    // In use, never damaged: and nothing anywhere was changed.
    QCOMPARE(e.number(), dberr::FileInUse);
    QVERIFY2(e.description().contains(QStringLiteral("in use")), qPrintable(e.description()));
    QVERIFY(!e.description().contains(QStringLiteral("damaged")));
    QCOMPARE(bytesOf(place.database), before);
    QCOMPARE(filesIn(place.program), programFiles);
    QCOMPARE(filesIn(place.backup), backupFiles);
    QCOMPARE(bytesOf(place.backupFile), backupBefore);
    QVERIFY(!QFile::exists(QDir(place.desktop).filePath(QStringLiteral("KVHOMEA-OUT.ZIP"))));
    writer.commit(); // the other program's work goes through untouched
    writer.close();
    // 360 rows less the one deleted makes 359: the commit reached the file, and the refused
    // operation neither replaced the file nor undid the deletion.
    QCOMPARE(rows(place.database).size(), 60 + 300 - 1);
}

// The folder is the one the operation writes to, not the one it reads from: restore and fix take
// their input from the backup and desktop folders but need the space in the program folder.
void TestMaintenance::notEnoughSpaceIsSaidInWordsBeforeAnyWrite_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("folder"); // where the space is wanted
    QTest::newRow("backup") << "backup"
                            << "Backup Aborted - the backup cannot be written:"
                            << "backup";
    QTest::newRow("compaction") << "compact"
                                << "Compression Aborted - the database cannot be compacted now:"
                                << "program";
    QTest::newRow("restore") << "restore"
                             << "Restore Aborted - the backup file KVHomeA-backup.mdb"
                             << "program";
    QTest::newRow("zip") << "zip"
                         << "Zip Aborted - the zip file KVHOMEA-OUT.ZIP cannot be written:"
                         << "desktop";
    QTest::newRow("fix") << "fix"
                         << "Load Aborted - the Database Fix file kvhomea.zip"
                         << "program";
}

void TestMaintenance::notEnoughSpaceIsSaidInWordsBeforeAnyWrite() {
    QFETCH(QString, operation);
    QFETCH(QString, heading);
    QFETCH(QString, folder);
    Place place(templateDatabase());
    // The preparations must come before the free-space figure is replaced below, since this backup
    // would otherwise be refused as well.
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    const QString fix = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    testsupport::writeZipFromFile(fix, DbName, place.backupFile);
    place.change();
    const QByteArray before = bytesOf(place.database);
    const QByteArray backupBefore = bytesOf(place.backupFile);
    const QStringList program = filesIn(place.program), backup = filesIn(place.backup),
                      desktop = filesIn(place.desktop);
    // A disk all but full: 3 MB free.
    files::setFreeSpaceSource([](const QString&) { return qint64(3) << 20; });
    // A failing QCOMPARE or QVERIFY2 returns from the function at once; the guard withdraws the
    // substitute on that path too, so later tests do not see a full disk.
    const auto restore = qScopeGuard([] { files::setFreeSpaceSource({}); });

    const Error e = expectError([&] { runOperation(operation, place); });
    const QString text = e.description();
    QCOMPARE(e.number(), ValidationError);
    QVERIFY2(text.startsWith(heading), qPrintable(text));
    // Turns the folder word of the data row into this Place's real path; "program" is the
    // fallback.
    const QString where = folder == QLatin1String("backup")    ? place.backup
                          : folder == QLatin1String("desktop") ? place.desktop
                                                               : place.program;
    // The amount needed is left out of the comparison because it depends on the size of the files.
    QVERIFY2(text.contains(QStringLiteral("There is not enough free disk space: it needs about ")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("in the folder \"") + QDir::toNativeSeparators(where) +
                           QStringLiteral("\", and 3 MB are free.")),
             qPrintable(text));
    // A temporary file's name or the system's "disk is full" would mean that the write had been
    // tried and had failed, instead of being refused beforehand.
    QVERIFY2(!text.contains(QStringLiteral(".tmp")) && !text.contains(QStringLiteral("disk is full")),
             qPrintable(text));
    // Nothing was written anywhere.
    QCOMPARE(bytesOf(place.database), before);
    QCOMPARE(bytesOf(place.backupFile), backupBefore);
    QCOMPARE(filesIn(place.program), program);
    QCOMPARE(filesIn(place.backup), backup);
    QCOMPARE(filesIn(place.desktop), desktop);
}

void TestMaintenance::compactionShrinksAndKeepsTheOldFile() {
    Place place(templateDatabase());
    {
        // The inner block ends this connection's life before the file is read and compacted below.
        db::Connection c;
        c.open(place.database, TestKey);
        // SQLite normally keeps the pages of deleted rows in the file for reuse, so this gives the
        // compaction something to remove; without it the size check could fail.
        c.execute(QStringLiteral("DELETE FROM CaseMedication WHERE PeopleID > 5"));
    }
    const QStringList before = rows(place.database);
    // Read after the deletion, because the kept copy has to match the file as it stood just before
    // compacting.
    const QByteArray original = bytesOf(place.database);
    const QString copy = QDir(place.program).filePath(QStringLiteral("KVHOMEA-CPR.MDB"));

    CompactDatabaseFile(place.database, TestKey);
    QCOMPARE(rows(place.database), before);
    QVERIFY(QFileInfo(place.database).size() < original.size());
    QCOMPARE(bytesOf(copy), original); // the file as it was
    // The upper-case name comes first because the order is by character code: "KVHO" sorts before
    // "KVHo".
    QCOMPARE(filesIn(place.program),
             (QStringList{QStringLiteral("KVHOMEA-CPR.MDB"), QStringLiteral("KVHomeA.mdb")}));

    // Twice in a row: the older compaction copy is replaced; auto-numbers go on.
    const QByteArray compacted = bytesOf(place.database);
    CompactDatabaseFile(place.database, TestKey);
    // Just one earlier state is kept: the copy now holds the result of the first compaction, and
    // the bytes from before it are gone.
    QCOMPARE(bytesOf(copy), compacted);
    QCOMPARE(rows(place.database), before);
    db::Connection c;
    c.open(place.database, TestKey);
    c.execute(QStringLiteral("INSERT INTO CaseMedication (PeopleID, Medication) VALUES (1, 'New')"));
    // The 300 numbers already given out must stay used after two compactions. If the counter were
    // lost, SQLite would go on from the highest ID still in the table, which can be lower after
    // the deletion above.
    QCOMPARE(c.lastInsertRowId(), 301);
}

void TestMaintenance::interruptedCompactionLeavesTheOriginalUsable_data() {
    // The text is matched against the start of the step names that compaction reports, so changing
    // those names means changing these rows.
    QTest::addColumn<QString>("failAt");
    QTest::newRow("while compacting") << "Compacting";
    QTest::newRow("while checking the copy") << "Checking";
}

void TestMaintenance::interruptedCompactionLeavesTheOriginalUsable() {
    QFETCH(QString, failAt);
    Place place(false);
    makeDatabase(place.database, TestKey, 300, 10);
    const QString copy = QDir(place.program).filePath(QStringLiteral("KVHOMEA-CPR.MDB"));
    // Stands in for the copy kept by an earlier compaction, which a failed run must not replace.
    writeBytes(copy, "an older compaction copy");
    const QByteArray before = bytesOf(place.database);
    const QStringList beforeRows = rows(place.database);

    int calls = 0;
    const Error e = expectError([&] {
        CompactDatabaseFile(place.database, TestKey, [&](const QString& step, qint64, qint64) {
            // For "Compacting" the first report raises calls to 1 and passes, and the second makes
            // it 2 and throws, so the work is already under way. For "Checking" the || stops at
            // its left side, calls stays 0 and the first report throws. A "Compacting" step
            // reported just once would never trigger the failure.
            if (step.startsWith(failAt) && (failAt == QLatin1String("Checking") || ++calls == 2))
                throw Error(dberr::Generic, QStringLiteral("Disk I/O error (simulated)"));
        });
    });
    // An exception from the callback has to come out with its text unchanged, with no heading put
    // in front.
    QCOMPARE(e.description(), QStringLiteral("Disk I/O error (simulated)"));
    QCOMPARE(bytesOf(place.database), before);
    QCOMPARE(rows(place.database), beforeRows);
    db::verifyDatabaseFile(place.database, TestKey);
    // The older copy may be replaced only after the new file has been built and checked, so a
    // failure in either phase leaves it alone.
    QCOMPARE(bytesOf(copy), QByteArray("an older compaction copy"));
    QCOMPARE(filesIn(place.program),
             (QStringList{QStringLiteral("KVHOMEA-CPR.MDB"), QStringLiteral("KVHomeA.mdb")}));
    // The database still takes writes.
    db::Connection c;
    c.open(place.database, TestKey);
    c.execute(QStringLiteral("DELETE FROM People WHERE ID = 1"));
}

void TestMaintenance::desktopZipHoldsTheDatabase() {
    Place place(templateDatabase());
    const QString archive = QDir(place.desktop).filePath(DesktopArchiveName(DbName));
    // A file already sits at the target path and is not even a zip, so the operation has to
    // replace it rather than add to it.
    writeBytes(archive, "an older archive");
    ZipDatabaseFile(archive, place.database, TestKey);
    QCOMPARE(QFileInfo(archive).fileName(), QStringLiteral("KVHOMEA-OUT.ZIP"));
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 1);
    // The entry carries the bare file name without folders, so unzipping puts the database
    // directly into the chosen folder.
    QCOMPARE(list.first().name, QStringLiteral("KVHomeA.mdb"));
    const QString out = place.dir.filePath(QStringLiteral("unzipped.mdb"));
    zip::extractEntry(archive, list.first(), out);
    QCOMPARE(bytesOf(out), bytesOf(place.database));
    // Equal bytes prove the archiving; reading the rows also proves that the extracted file opens
    // as a database.
    QCOMPARE(rows(out), rows(place.database));
    QCOMPARE(filesIn(place.desktop), QStringList{QStringLiteral("KVHOMEA-OUT.ZIP")});
}

// Whatever the umask, each operation's files (the backup, the kept copies, the compacted database,
// the desktop zip and the database inside it, a fix's extracted database) are the owner's alone, and
// so is the copy unzipped from the desktop zip.
void TestMaintenance::everyFileTheOperationsWriteIsTheOwnersAlone() {
    // With umask 022 a file created with the usual 0666 ends up as 0644, readable by others. An
    // operation that leaves permissions to the default therefore fails the 0600 check. The call
    // returns the previous mask, which is set again at the end.
    const mode_t before = ::umask(022);
    const auto permissions = [](const QString& path) {
        struct stat info {};
        // The mask 07777 drops the file type and keeps the permission bits. A failed stat gives
        // -1, which can never equal 0600.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    Place place(templateDatabase());
    // As the program installs it.
    QVERIFY(QFile::setPermissions(place.database, QFile::ReadOwner | QFile::WriteOwner));
    const QString fix = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    // The backup has to come first: restore reads it, and the fix archive below is packed from it.
    for (const char* operation : {"backup", "zip", "compact", "restore"})
        runOperation(QString::fromLatin1(operation), place);
    testsupport::writeZipFromFile(fix, DbName, place.backupFile);
    runOperation(QStringLiteral("fix"), place);
    QVERIFY(QFile::remove(fix)); // the test's own

    // Collects the names seen by the loop, so that an empty or incomplete listing cannot pass as
    // correct permissions.
    QStringList checked;
    for (const QString& folder : {place.program, place.backup, place.desktop}) {
        for (const QString& name : filesIn(folder)) {
            const QString path = QDir(folder).filePath(name);
            QVERIFY2(permissions(path) == 0600,
                     qPrintable(QStringLiteral("%1: %2").arg(path).arg(permissions(path), 0, 8)));
            checked << name;
        }
    }
    // The names were gathered folder by folder, so they are sorted to match the expected order, in
    // which '-' comes before '.' and puts the backup ahead of the database.
    checked.sort();
    QCOMPARE(checked, (QStringList{QStringLiteral("KVHOMEA-CPR.MDB"), QStringLiteral("KVHOMEA-OUT.ZIP"),
                                   QStringLiteral("KVHomeA-backup.mdb"), QStringLiteral("KVHomeA.mdb"),
                                   QStringLiteral("KVHomeA.mdb.bak")}));

    const QString archive = QDir(place.desktop).filePath(QStringLiteral("KVHOMEA-OUT.ZIP"));
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().permissions, 0600);
    // The archive tool of the system gives the copy the stored permissions.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Without an unzip program on the machine this part is skipped, and the stored permissions
    // checked above are the remaining evidence.
    if (!unzip.isEmpty()) {
        const QString out = place.dir.filePath(QStringLiteral("unzipped"));
        // The result is the tool's exit code; failing to start or crashing gives a negative
        // number, so comparing with 0 covers those cases too.
        QCOMPARE(QProcess::execute(unzip, {QStringLiteral("-q"), archive, QStringLiteral("-d"), out}), 0);
        QCOMPARE(permissions(QDir(out).filePath(DbName)), 0600);
    }
    ::umask(before);
}

void TestMaintenance::reminderText_data() {
    QTest::addColumn<QString>("previousDate");
    QTest::addColumn<QString>("text");
    QTest::newRow("never") << "N/A"
                           << "Warning - This Database Has Never Been Backed Up";
    // Zero takes the plural "days"; of these rows only the one with exactly 1 takes "day".
    QTest::newRow("today") << "01/15/2026"
                           << "Warning - It has been 0 days since your last backup";
    QTest::newRow("yesterday") << "01/14/2026"
                               << "Warning - It has been 1 day since your last backup";
    QTest::newRow("two days") << "01/13/2026"
                              << "Warning - It has been 2 days since your last backup";
    // From December 15 there are 16 days to the end of the month and 15 more to January 15, which
    // makes 31. Subtracting day numbers without month and year would give 0.
    QTest::newRow("across a year") << "12/15/2025"
                                   << "Warning - It has been 31 days since your last backup";
    // An empty text marks a row where an error is expected instead of a warning.
    QTest::newRow("no date") << "someday"
                             << "";
}

void TestMaintenance::reminderText() {
    QFETCH(QString, previousDate);
    QFETCH(QString, text);
    // A fixed day is passed in, so the expected counts do not depend on the clock.
    const QDate today(2026, 1, 15);
    if (text.isEmpty()) {
        // Text that is neither "N/A" nor a date must raise a type mismatch, not produce a warning
        // with a meaningless number.
        QCOMPARE(expectError([&] { BackupWarningText(previousDate, today); }).number(), dberr::TypeMismatch);
        return;
    }
    QCOMPARE(BackupWarningText(previousDate, today), text);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included afterwards because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
