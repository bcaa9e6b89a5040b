// What maintenance does when things go wrong around it: a second program writing while it runs,
// leftovers of runs that were stopped, a backup of a database that lost its records, damaged
// files, and files that must stay private.
#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/FileOperations.h"
#include "platform/system/ZipArchive.h"
#include "records/data/RecordSave.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <QThread>

#include <atomic>
#include <thread>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A connection's wait for a lock another connection holds, as its busy timeout waits (a minute),
// that says when it has begun to wait.
int waitForTheLock(void* waiting, int tries) {
    *static_cast<std::atomic<bool>*>(waiting) = true;
    QThread::msleep(1);
    return tries < 60000 ? 1 : 0;
}

bool hasPerson(const QString& path, const QString& lastName) {
    db::Connection c;
    c.open(path, TestKey);
    return c.scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = ?"), {lastName}).toInt() > 0;
}

} // namespace

class TestMaintenanceReliability : public QObject {
    Q_OBJECT
private slots:
    void aBackupKeepsThePreviousOneAsAGeneration();
    void personCountsForTheBackupQuestion();
    void aWriteDuringEachPhaseIsKeptOrRefused_data();
    void aWriteDuringEachPhaseIsKeptOrRefused();
    void leftoversAreKnownByTheProcessThatMadeThem();
    void messagesNameTheUsersFile_data();
    void messagesNameTheUsersFile();
    void theDesktopArchiveIsPrivate();
    void leftoversOfARunEndedButNotCollectedAreRemoved();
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

void TestMaintenanceReliability::aWriteDuringEachPhaseIsKeptOrRefused_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("phase"); // the step, by the start of its name
    QTest::addColumn<bool>("waits");    // the writer waits for the lock, else it gives up at once
    QTest::addColumn<bool>("logIn");    // the write is a log-in's database build, else one row
    const QList<QPair<QString, QStringList>> phases = {
        {QStringLiteral("compact"), {"Compacting", "Checking", "Keeping", "Writing"}},
        {QStringLiteral("restore"), {"Copying", "Checking", "Keeping", "Writing"}},
        {QStringLiteral("fix"), {"Extracting", "Checking", "Keeping", "Writing"}},
    };
    for (const auto& [operation, steps] : phases) {
        for (const QString& step : steps) {
            for (const bool waits : {true, false})
                QTest::addRow("%s, while %s, the write %s", qPrintable(operation), qPrintable(step.toLower()),
                              waits ? "waits" : "gives up")
                    << operation << step << waits << false;
        }
    }
    // Another copy of the program logging in: its build creates tables and writes a version row.
    for (const QString& step : phases.first().second)
        QTest::addRow("compact, while %s, a log-in", qPrintable(step.toLower()))
            << QStringLiteral("compact") << step << true << true;
}

void TestMaintenanceReliability::aWriteDuringEachPhaseIsKeptOrRefused() {
    QFETCH(QString, operation);
    QFETCH(QString, phase);
    QFETCH(bool, waits);
    QFETCH(bool, logIn);
    Place place(largeTemplateDatabase());
    const QString fix = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    if (operation != QLatin1String("compact")) {
        // The content put in holds a person of its own.
        BackupDatabaseFile(place.database, place.backupFile, TestKey);
        {
            db::Connection c;
            c.open(place.backupFile, TestKey);
            c.execute(
                QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'From the backup')"));
        }
        testsupport::writeZipFromFile(fix, DbName, place.backupFile);
    }
    const qint64 before = personCount(place.database);

    // The other program has the database open already, as a copy on another computer would.
    const QString marker = QStringLiteral("Written while ") + phase;
    db::Connection second;
    second.open(place.database, TestKey);
    std::thread writer;
    std::atomic<bool> waiting{false}; // the write waits for the lock
    std::atomic<bool> ended{false};   // the write is done, or was refused
    bool wrote = false;
    long failure = 0;
    QString failureText;
    const MaintenanceProgress progress = [&](const QString& step, qint64, qint64) {
        if (writer.joinable() || !step.startsWith(phase))
            return;
        writer = std::thread([&] {
            try {
                second.setBusyTimeout(waits ? 60000 : 0);
                if (waits) // the same wait, told
                    sqlite3_busy_handler(second.handle(), &waitForTheLock, &waiting);
                if (logIn)
                    UpdateDB(second, records::SaveBlankPerson);
                else
                    second.execute(
                        QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', ?)"),
                        {marker});
                wrote = true;
            } catch (const Error& e) {
                failure = e.number();
                failureText = e.description();
            }
            ended = true;
        });
        // The phase goes on once the write has come up against it.
        while (!waiting && !ended)
            QThread::yieldCurrentThread();
    };
    runOperation(operation, place, progress);
    QVERIFY2(writer.joinable(), "the phase was never reached");
    writer.join();
    second.close();

    // The write came while the phase had the file: it waited for it, or gave up at once.
    QCOMPARE(waiting.load(), waits);
    // Reported done and in the result, or refused plainly as busy: never done and lost.
    QCOMPARE(wrote, waits);
    if (!wrote) {
        QCOMPARE(failure, dberr::FileInUse);
        QVERIFY2(!failureText.contains(QStringLiteral("damaged")), qPrintable(failureText));
    }
    db::verifyDatabaseFile(place.database, TestKey);
    if (logIn) {
        db::Connection c;
        c.open(place.database, TestKey);
        QVERIFY(c.tableExists(QStringLiteral("DBVersion")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM DBVersion")).toInt(), 1);
    } else {
        QCOMPARE(hasPerson(place.database, marker), wrote);
    }
    // The operation did its own work all the same.
    const bool replaced = operation != QLatin1String("compact");
    QCOMPARE(hasPerson(place.database, QStringLiteral("From the backup")), replaced);
    QCOMPARE(personCount(place.database), before + (replaced ? 1 : 0) + (wrote && !logIn ? 1 : 0));
}

void TestMaintenanceReliability::leftoversAreKnownByTheProcessThatMadeThem() {
    Place place(templateDatabase());
    // Before the log-in the backup folder is known from the copy of the setting this computer keeps.
    SetProgramFolderOverride(place.program + QLatin1Char('/'));
    CRegAPI::SetStoreFiles(place.dir.filePath(QStringLiteral("machine.ini")),
                           place.dir.filePath(QStringLiteral("user.ini")));
    const auto reset = qScopeGuard([] {
        SetProgramFolderOverride(QString());
        CRegAPI::SetStoreFiles(QString(), QString());
    });
    WriteRegistryBackupFolder(place.backup);

    // What a run killed a moment ago left (no waiting for it to age): copies with their journals
    // beside the database, in the backup folder, and a zip file half written on the desktop.
    const QByteArray copy = bytesOf(place.database);
    const QStringList left = {
        testsupport::leftoverName(place.database),
        testsupport::leftoverName(place.database, "-journal"),
        testsupport::leftoverName(QDir(place.program).filePath(QStringLiteral("KVHOMEA-CPR.MDB"))),
        testsupport::leftoverName(QDir(place.program).filePath(QStringLiteral("Guide.pdf"))),
        testsupport::leftoverName(place.backupFile),
        testsupport::leftoverName(PreviousBackupPath(place.backupFile)),
        testsupport::leftoverName(QDir(place.desktop).filePath(QStringLiteral("KVHOMEA-OUT.ZIP")),
                                  ".Ab12Cd")};
    for (const QString& path : left)
        writeBytes(path, copy);
    // A kill in an older version between keeping the old file and the swap: the kept name was a
    // second name of the live file.
    QVERIFY(files::linkFile(place.database, SafetyCopyName(place.database)));
    // Not leftovers: the user's own files, the files of runs at work (this one, and one on another
    // computer), and a leftover of another program on the desktop.
    const QString mark = files::processMark();
    const QStringList keep = {QStringLiteral("notes.tmp"), QStringLiteral(".hidden.tmp"),
                              QStringLiteral(".KVHomeA.mdb.") + mark + QStringLiteral(".0a1b2c.tmp"),
                              QStringLiteral(".KVHomeA.mdb.OTHERPC-4242-0badc0de.0a1b2c.tmp")};
    for (const QString& name : keep)
        writeBytes(QDir(place.program).filePath(name), "mine");
    const QString otherProgram =
        QStringLiteral(".other.zip.") + testsupport::markOfEndedProcess() + QStringLiteral(".0a1b2c.tmp");
    writeBytes(QDir(place.desktop).filePath(otherProgram), "theirs");

    RemoveLeftoversOfStoppedRuns(place.database, QString(), place.desktop);

    QStringList expected = keep;
    expected << QStringLiteral("KVHomeA.mdb");
    expected.sort();
    QCOMPARE(filesIn(place.program), expected);
    QCOMPARE(filesIn(place.backup), QStringList());
    QCOMPARE(filesIn(place.desktop), QStringList{otherProgram});
    QCOMPARE(bytesOf(place.database), copy);
    db::verifyDatabaseFile(place.database, TestKey);
    // A separate kept copy is the user's safety copy and stays.
    writeBytes(SafetyCopyName(place.database), copy);
    RemoveLeftoversOfStoppedRuns(place.database, QString(), place.desktop);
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
    // The files inside are stored as the owner's alone: unzipped, the copy is private too, whatever
    // the permissions of the file that went in.
    QVERIFY(QFile::setPermissions(place.database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::WriteGroup | QFile::ReadOther |
                                                      QFile::WriteOther));
    const QString again = QDir(place.desktop).filePath(QStringLiteral("again.zip"));
    CompressFile(again, place.database);
    for (const QString& path : {archive, plain, again}) {
        const QVector<zip::Entry> list = zip::entries(path);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().permissions, 0600);
    }
}

// A run that has ended is over even while its parent has not collected it yet (a zombie): the
// start-up removes what it left at once, not only at the start after it.
void TestMaintenanceReliability::leftoversOfARunEndedButNotCollectedAreRemoved() {
    Place place(templateDatabase());
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child only waits for its word to end: nothing else is safe after a fork.
        char c = 0;
        ::close(pipeEnds[1]);
        const ssize_t n = ::read(pipeEnds[0], &c, 1);
        ::_exit(n == 1 ? 0 : 1);
    }
    ::close(pipeEnds[0]);
    const auto collect = qScopeGuard([&] {
        ::close(pipeEnds[1]);
        ::waitpid(child, nullptr, 0);
    });
    const QString mark = files::processMarkOf(child);
    QVERIFY(!mark.isEmpty());
    const QStringList left = {QStringLiteral(".KVHomeA.mdb.") + mark + QStringLiteral(".0a1b2c.tmp"),
                              QStringLiteral(".KVHomeA.mdb.") + mark + QStringLiteral(".0a1b2c.tmp-journal")};
    for (const QString& name : left)
        writeBytes(QDir(place.program).filePath(name), "copy");

    // At work: its files stay.
    QVERIFY(!files::processMarkEnded(mark));
    RemoveLeftoversOfStoppedRuns(place.database, QString(), place.desktop);
    QCOMPARE(filesIn(place.program), (QStringList{left.at(0), left.at(1), DbName}));

    // Ended, and not collected: the system still lists it, as a zombie.
    QCOMPARE(::write(pipeEnds[1], "x", 1), ssize_t(1));
    const auto state = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1);
    };
    QTRY_COMPARE(state(), QByteArray("Z"));
    siginfo_t info{};
    QCOMPARE(::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT), 0);
    QCOMPARE(info.si_pid, child); // ended, and still there to be collected
    QVERIFY(files::processMarkEnded(mark));
    QCOMPARE(files::processMarkOf(child), QString());
    RemoveLeftoversOfStoppedRuns(place.database, QString(), place.desktop);
    QCOMPARE(filesIn(place.program), QStringList{DbName});
}

QTEST_GUILESS_MAIN(TestMaintenanceReliability)
#include "tst_maintenancereliability.moc"
