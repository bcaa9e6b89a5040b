// What maintenance does when things go wrong around it: a second program opening the database
// while its file is swapped, a run killed half-way, a backup of a database that lost its records,
// damaged files, and files that must stay private.
#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "core/services/FileUtilities.h"
#include "core/maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <thread>

using namespace platform;
using testsupport::expectError;
using testsupport::TestKey;

using namespace maintenancefixtures;

namespace {

qint64 personCount(const QString& path) {
    db::Connection c;
    c.open(path, TestKey);
    return c.scalar(QStringLiteral("SELECT count(*) FROM People")).toLongLong();
}

bool hasPerson(const QString& path, const QString& lastName) {
    db::Connection c;
    c.open(path, TestKey);
    return c.scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = ?"), {lastName}).toInt() > 0;
}

// A file as a killed run leaves it: with content, and last changed an hour ago.
void leaveBehind(const QString& path, const QByteArray& bytes = QByteArray("half a copy")) {
    writeBytes(path, bytes);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

class TestMaintenanceReliability : public QObject {
    Q_OBJECT
private slots:
    void aBackupKeepsThePreviousOneAsAGeneration();
    void personCountsForTheBackupQuestion();
    void aLogInDuringACompactionNeverWritesToTheReplacedFile();
    void aProgramOpenDuringARestoreReadsTheRestoredFile();
    void leftoversOfAKilledRunAreRemovedAtTheNextStart();
    void messagesNameTheUsersFile_data();
    void messagesNameTheUsersFile();
    void theDesktopArchiveIsPrivate();
};

void TestMaintenanceReliability::aBackupKeepsThePreviousOneAsAGeneration() {
    Place place(templateDatabase());
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    const QByteArray first = bytesOf(place.backupFile);
    QCOMPARE(PreviousBackupPath(place.backupFile), place.backupFile + QStringLiteral(".bak"));
    QVERIFY(!QFile::exists(PreviousBackupPath(place.backupFile))); // nothing to keep the first time

    place.change();
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    QCOMPARE(rows(place.backupFile), rows(place.database));
    // The backup that was replaced stays whole, as a file of its own.
    QCOMPARE(bytesOf(PreviousBackupPath(place.backupFile)), first);
    QVERIFY(!files::sameFile(place.backupFile, PreviousBackupPath(place.backupFile)));
    QCOMPARE(QFile::permissions(PreviousBackupPath(place.backupFile)) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QCOMPARE(filesIn(place.backup),
             (QStringList{QStringLiteral("KVHomeA-backup.mdb"), QStringLiteral("KVHomeA-backup.mdb.bak")}));

    // A third backup keeps only one earlier generation: the second backup.
    const QByteArray second = bytesOf(place.backupFile);
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    QCOMPARE(bytesOf(PreviousBackupPath(place.backupFile)), second);
    QCOMPARE(filesIn(place.backup).size(), 2);
}

void TestMaintenanceReliability::personCountsForTheBackupQuestion() {
    Place place(templateDatabase());
    QCOMPARE(PersonCount(place.database, TestKey), 60);
    // The blank person of blank forms is no one's record.
    {
        db::Connection c;
        c.open(place.database, TestKey);
        c.execute(QStringLiteral("DELETE FROM People"));
        c.execute(QStringLiteral("INSERT INTO People (ID, UserID, LastName) VALUES (0, 'Admin', 'Blank')"));
    }
    QCOMPARE(PersonCount(place.database, TestKey), 0);
    const QString noTable = place.dir.filePath(QStringLiteral("new.mdb"));
    db::Connection::create(noTable, TestKey);
    QCOMPARE(PersonCount(noTable, TestKey), 0);
    QCOMPARE(PersonCount(place.dir.filePath(QStringLiteral("missing.mdb")), TestKey), -1);
    writeBytes(place.backupFile, {});
    QCOMPARE(PersonCount(place.backupFile, TestKey), -1);
}

void TestMaintenanceReliability::aLogInDuringACompactionNeverWritesToTheReplacedFile() {
    Place place(templateDatabase());
    const QString keptCopy = QDir(place.program).filePath(CompactionCopyName(DbName));
    const qint64 before = personCount(place.database);

    // The second program opens the database while the compaction runs, reads, and starts to
    // write: its write waits for the maintenance to finish.
    db::Connection second;
    std::thread writer;
    bool wrote = false;
    long failure = 0;
    qint64 readDuring = -1;
    CompactDatabaseFile(place.database, TestKey, [&](const QString&, qint64, qint64) {
        if (writer.joinable())
            return;
        second.open(place.database, TestKey);
        readDuring = second.scalar(QStringLiteral("SELECT count(*) FROM People")).toLongLong();
        writer = std::thread([&] {
            try {
                second.execute(
                    QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'Logged in')"));
                wrote = true;
            } catch (const Error& e) {
                failure = e.number();
            }
        });
        QTest::qSleep(200); // the write is waiting for the lock now
    });
    writer.join();
    QCOMPARE(readDuring, before);

    // Either it waited and wrote into the live file, or it was told the database was busy; it never
    // wrote into the file that was replaced (kept as the compaction copy).
    QVERIFY2(wrote || failure == dberr::FileInUse, qPrintable(QString::number(failure)));
    QCOMPARE(hasPerson(place.database, QStringLiteral("Logged in")), wrote);
    QVERIFY(!hasPerson(keptCopy, QStringLiteral("Logged in")));
    QCOMPARE(personCount(keptCopy), before);
    QVERIFY(!second.fileReplaced());
    db::verifyDatabaseFile(place.database, TestKey);
}

void TestMaintenanceReliability::aProgramOpenDuringARestoreReadsTheRestoredFile() {
    Place place(templateDatabase());
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    place.change();
    const QStringList backupRows = rows(place.backupFile);

    db::Connection second;
    RestoreDatabaseFile(place.database, place.backupFile, TestKey, [&](const QString&, qint64, qint64) {
        if (!second.isOpen())
            second.open(place.database, TestKey);
    });
    QVERIFY(second.isOpen());
    QCOMPARE(
        second.scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = 'Added later'")).toInt(),
        0);
    second.execute(QStringLiteral("UPDATE People SET FirstName = 'Changed' WHERE ID = 1"));
    second.close();
    const QStringList now = rows(place.database);
    QCOMPARE(now.size(), backupRows.size());
    QVERIFY(now.first().contains(QStringLiteral("Changed")));
    // The file that was replaced (kept as the safety copy) got nothing.
    QVERIFY(!rows(SafetyCopyName(place.database)).first().contains(QStringLiteral("Changed")));
}

void TestMaintenanceReliability::leftoversOfAKilledRunAreRemovedAtTheNextStart() {
    Place place(templateDatabase());
    // What runs killed at random moments leave: hidden full-size copies beside the database, in the
    // backup folder and on the desktop, with their journals.
    const QByteArray copy = bytesOf(place.database);
    const QStringList programLeft = {QStringLiteral(".KVHomeA.mdb.f06b0e6dc7c3.tmp"),
                                     QStringLiteral(".KVHomeA.mdb.f06b0e6dc7c3.tmp-journal"),
                                     QStringLiteral(".KVHOMEA-CPR.MDB.0123456789ab.tmp"),
                                     QStringLiteral(".KVHomeA.mdb.bak.aaaaaaaaaaaa.tmp"),
                                     QStringLiteral(".Guide.pdf.bbbbbbbbbbbb.tmp")};
    for (const QString& name : programLeft)
        leaveBehind(QDir(place.program).filePath(name), copy);
    leaveBehind(QDir(place.backup).filePath(QStringLiteral(".KVHomeA-backup.mdb.cccccccccccc.tmp")), copy);
    leaveBehind(QDir(place.desktop).filePath(QStringLiteral(".KVHOMEA-OUT.ZIP.dddddddddddd.tmp")), copy);
    // A kill between keeping the old file and the swap, in an older version: the kept name was a
    // second name of the live file.
    QVERIFY(files::linkFile(place.database, SafetyCopyName(place.database)));
    // Files that are no leftovers: the user's own, and a copy a run elsewhere is writing right now.
    const QStringList keep = {QStringLiteral("notes.tmp"), QStringLiteral(".hidden.tmp"),
                              QStringLiteral(".KVHomeA.mdb.eeeeeeeeeeee.tmp"),
                              QStringLiteral(".KVHomeA.mdb.NOTHEXDIGITS.tmp")};
    for (const QString& name : keep)
        writeBytes(QDir(place.program).filePath(name), "mine");
    leaveBehind(QDir(place.desktop).filePath(QStringLiteral(".other.zip.ffffffffffff.tmp")));

    RemoveMaintenanceLeftovers(place.database, {place.backup}, place.desktop);

    QStringList expected = keep;
    expected << QStringLiteral("KVHomeA.mdb");
    expected.sort();
    QCOMPARE(filesIn(place.program), expected);
    QCOMPARE(filesIn(place.backup), QStringList());
    QCOMPARE(filesIn(place.desktop), QStringList{QStringLiteral(".other.zip.ffffffffffff.tmp")});
    QCOMPARE(bytesOf(place.database), copy);
    db::verifyDatabaseFile(place.database, TestKey);
    // A separate kept copy is the user's safety copy and stays.
    writeBytes(SafetyCopyName(place.database), copy);
    RemoveMaintenanceLeftovers(place.database, {place.backup}, place.desktop);
    QVERIFY(QFile::exists(SafetyCopyName(place.database)));
}

void TestMaintenanceReliability::messagesNameTheUsersFile_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("names");   // the file the message must name
    QTest::addColumn<QString>("heading"); // how it starts
    QTest::newRow("damaged backup restored") << "restore"
                                             << "KVHomeA-backup.mdb"
                                             << "Restore Aborted";
    QTest::newRow("damaged database backed up") << "backup"
                                                << "KVHomeA.mdb"
                                                << "Backup Aborted";
    QTest::newRow("damaged database compacted") << "compact"
                                                << "KVHomeA.mdb"
                                                << "Compression Aborted";
    QTest::newRow("folder in the database's place") << "folder"
                                                    << "KVHomeA.mdb"
                                                    << "The database";
}

void TestMaintenanceReliability::messagesNameTheUsersFile() {
    QFETCH(QString, operation);
    QFETCH(QString, names);
    QFETCH(QString, heading);
    Place place(templateDatabase());
    BackupDatabaseFile(place.database, place.backupFile, TestKey);
    auto damage = [](const QString& path) {
        // A page in the middle: the file opens, its pages do not all read.
        QByteArray bytes = bytesOf(path);
        bytes.replace(bytes.size() / 2, 512, QByteArray(512, 'x'));
        writeBytes(path, bytes);
    };
    const Error e = expectError([&] {
        if (operation == QLatin1String("restore")) {
            damage(place.backupFile);
            RestoreDatabaseFile(place.database, place.backupFile, TestKey);
        } else if (operation == QLatin1String("backup")) {
            damage(place.database);
            BackupDatabaseFile(place.database, place.backupFile, TestKey);
        } else if (operation == QLatin1String("compact")) {
            damage(place.database);
            CompactDatabaseFile(place.database, TestKey);
        } else {
            QFile::remove(place.database);
            QDir().mkpath(place.database);
            RestoreDatabaseFile(place.database, place.backupFile, TestKey);
        }
    });
    // A refusal in words: no engine text, no temporary file, never "Backup File Not Found".
    const QString text = e.description();
    QVERIFY2(e.number() == ValidationError, qPrintable(text));
    QVERIFY2(text.startsWith(heading), qPrintable(text));
    QVERIFY2(text.contains(names), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral(".tmp")), qPrintable(text));
    if (operation == QLatin1String("compact"))
        QVERIFY2(!text.contains(QStringLiteral("malformed")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Not Found"), Qt::CaseInsensitive), qPrintable(text));
}

void TestMaintenanceReliability::theDesktopArchiveIsPrivate() {
    Place place(templateDatabase());
    const QString archive = QDir(place.desktop).filePath(DesktopArchiveName(DbName));
    // An older archive readable by all is replaced by a private one.
    writeBytes(archive, "old");
    QFile::setPermissions(archive,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    ZipDatabaseFile(archive, place.database, TestKey);
    QCOMPARE(QFile::permissions(archive) & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther),
             QFile::Permissions());
    // So is an archive made the plain way.
    const QString plain = QDir(place.desktop).filePath(QStringLiteral("plain.zip"));
    CompressFile(plain, place.database);
    QCOMPARE(QFile::permissions(plain) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestMaintenanceReliability)
#include "tst_maintenancereliability.moc"
