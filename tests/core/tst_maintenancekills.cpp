// Maintenance runs stopped half-way, as a crash or a power cut stops them, and the start that
// follows at once: nothing half done stays in the database, and nothing of the run is left behind
// in the program folder, the backup folder or on the desktop. Each run is a child process of this
// test program that kills itself (SIGKILL: no clean-up of any kind) at a chosen moment of its
// progress. And two programs at once: another process writes all through a compaction or a
// restore, and loses nothing it was told was saved.
#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "database/Database.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/FileOperations.h"
#include "platform/system/FilePlacing.h"
#include "records/data/RecordSave.h"
#include "schema/TableDefinitions.h"
#include "services/Globals.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sqlite3.h>

using namespace platform;
using testsupport::TestKey;

using namespace maintenancefixtures;

namespace {

// The files of a run, under one root folder: what the child works on and the parent checks.
struct Root {
    QString path;
    QString program() const { return path + QStringLiteral("/program"); }
    QString backup() const { return path + QStringLiteral("/backup"); }
    QString desktop() const { return path + QStringLiteral("/desktop"); }
    QString database() const { return program() + QStringLiteral("/KVHomeA.mdb"); }
    QString shipped() const { return program() + QStringLiteral("/DBA.KVH"); }
    QString backupFile() const { return backup() + QStringLiteral("/KVHomeA-backup.mdb"); }
    QString fix() const { return desktop() + QStringLiteral("/kvhomea.zip"); }
    QString archive() const { return desktop() + QStringLiteral("/KVHOMEA-OUT.ZIP"); }
};

// --- The child's side ------------------------------------------------------------------------

// Runs `operation` and kills this process at the `nth` report of a step whose name starts with
// `step`. Returns only when the kill point was never reached (3) or the run failed (4).
int runKilledChild(const QString& operation, const Root& root, const QString& step, int nth) {
    int seen = 0;
    const MaintenanceProgress killer = [&](const QString& name, qint64, qint64) {
        if (name.startsWith(step) && ++seen >= nth)
            ::raise(SIGKILL);
    };
    try {
        if (operation == QLatin1String("backup")) {
            BackupDatabaseFile(root.database(), root.backupFile(), TestKey, killer);
        } else if (operation == QLatin1String("restore")) {
            RestoreDatabaseFile(root.database(), root.backupFile(), TestKey, killer);
        } else if (operation == QLatin1String("compact")) {
            CompactDatabaseFile(root.database(), TestKey, killer);
        } else if (operation == QLatin1String("zip")) {
            ZipDatabaseFile(root.archive(), root.database(), TestKey, killer);
        } else if (operation == QLatin1String("fix")) {
            LoadDatabaseFix(root.fix(), root.database(), TestKey, killer);
        } else if (operation == QLatin1String("misc fix")) {
            LoadMiscFix(root.desktop() + QStringLiteral("/KVPFix.zip"), root.program(), killer);
        } else if (operation == QLatin1String("misc fix start")) {
            // The start after a program fix was stopped: it finishes or undoes the fix.
            RecoverMiscFix(root.program(), killer);
        } else if (operation == QLatin1String("first copy")) {
            InstallEmptyDatabase(root.shipped(), root.database(), killer);
        } else if (operation == QLatin1String("first build")) {
            // Killed in the middle of the build's transaction, after `nth` times ten steps of the
            // engine.
            db::Connection c;
            c.open(root.database(), TestKey);
            sqlite3_progress_handler(
                c.handle(), 10,
                [](void* count) {
                    if (--*static_cast<int*>(count) <= 0)
                        ::raise(SIGKILL);
                    return 0;
                },
                &nth);
            UpdateDB(c, records::SaveBlankPerson);
        }
    } catch (const Error& e) {
        QTextStream(stderr) << operation << ": " << e.description() << "\n";
        return 4;
    }
    return 3;
}

// Writes `count` persons one after the other, each in its own transaction, and says of each
// whether it was saved ("ok 12") or refused ("refused 12 3050").
int runWriter(const QString& database, int count) {
    QTextStream out(stdout);
    try {
        db::Connection c;
        c.open(database, TestKey);
        c.setBusyTimeout(60000);
        for (int i = 1; i <= count; ++i) {
            try {
                c.execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Writer', ?)"),
                          {QStringLiteral("W%1").arg(i)});
                out << "ok " << i << Qt::endl;
            } catch (const Error& e) {
                out << "refused " << i << ' ' << e.number() << Qt::endl;
            }
            QThread::msleep(2);
        }
    } catch (const Error& e) {
        QTextStream(stderr) << e.description() << "\n";
        return 4;
    }
    return 0;
}

// --- The parent's side -----------------------------------------------------------------------

// The same with one person more, the content a restore or a fix puts in.
const QByteArray& largeBackup() {
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.mdb"));
        writeBytes(path, largeTemplateDatabase());
        db::Connection c;
        c.open(path, TestKey);
        c.execute(
            QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'From the backup')"));
        c.close();
        return bytesOf(path);
    }();
    return bytes;
}

QStringList everyFile(const Root& root) {
    QStringList all;
    for (const QString& folder : {root.program(), root.backup(), root.desktop()})
        for (const QString& name : filesIn(folder))
            all.append(QDir(root.path).relativeFilePath(QDir(folder).filePath(name)));
    return all;
}

// Runs this program as a child with `arguments`.
QProcess* startChild(QObject* parent, const QStringList& arguments) {
    auto* child = new QProcess(parent);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

// Runs `operation` in a child that kills itself at the `nth` report of `step`; empty when it was
// killed there, else what went wrong.
QString runKilled(const QString& operation, const Root& root, const QString& step, int nth) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--killed-run"), operation, root.path, step, QString::number(nth)});
    if (!child.waitForFinished(120000))
        return QStringLiteral("the run did not end");
    if (child.exitStatus() == QProcess::CrashExit)
        return {};
    return QStringLiteral("the run was not killed (%1): %2")
        .arg(child.exitCode())
        .arg(QString::fromLocal8Bit(child.readAllStandardError()));
}

// A program folder with `replaced` reports of the program ("old N"), and a program fix on the
// desktop that replaces them and adds `added` new ones ("new N"): reports 1 to replaced + added.
struct MiscFixRun {
    Root root;
    int replaced = 0;
    int added = 0;
    QString report(int n) const { return root.program() + QStringLiteral("/Report%1.rpt").arg(n); }
    static QByteArray oldContent(int n) { return "old " + QByteArray::number(n); }
    // Of a size that varies, so that a file cut short or another's content shows.
    static QByteArray newContent(int n) { return "new " + QByteArray::number(n).repeated(1 + n % 7); }

    MiscFixRun(const QString& path, int replaced, int added, const QString& archive = {})
        : root{path}, replaced(replaced), added(added) {
        for (const QString& folder : {root.program(), root.desktop()})
            QDir().mkpath(folder);
        for (int n = 1; n <= replaced; ++n)
            writeBytes(report(n), oldContent(n));
        const QString fix = root.desktop() + QStringLiteral("/KVPFix.zip");
        if (!archive.isEmpty()) {
            QFile::copy(archive, fix);
            return;
        }
        QVector<testsupport::ZipFixtureEntry> entries;
        for (int n = 1; n <= replaced + added; ++n)
            entries.append({QStringLiteral("Reports/Report%1.rpt").arg(n), newContent(n)});
        testsupport::writeZip(fix, entries);
    }

    // "old" when the folder holds every old file and none of the added ones, "new" when it holds
    // every new file; otherwise what it holds, file by file. Nothing else may be there (no
    // temporary name, no journal).
    QString state() const {
        int olds = 0;
        int news = 0;
        QStringList wrong;
        for (int n = 1; n <= replaced + added; ++n) {
            const QByteArray there = QFile::exists(report(n)) ? bytesOf(report(n)) : QByteArray("missing");
            if (there == newContent(n))
                ++news;
            else if ((n <= replaced && there == oldContent(n)) || (n > replaced && there == "missing"))
                ++olds;
            else
                wrong << QStringLiteral("Report%1: %2").arg(n).arg(QString::fromLatin1(there.left(20)));
        }
        QStringList others = filesIn(root.program());
        others.removeIf([](const QString& name) {
            return name.startsWith(QLatin1String("Report")) && name.endsWith(QLatin1String(".rpt")) &&
                   !name.contains(QLatin1String(".tmp"));
        });
        if (!wrong.isEmpty() || !others.isEmpty())
            return QStringLiteral("wrong: %1; other files: %2").arg(wrong.join(", "), others.join(", "));
        if (news == replaced + added)
            return QStringLiteral("new");
        if (olds == replaced + added)
            return QStringLiteral("old");
        return QStringLiteral("mixed: %1 old, %2 new").arg(olds).arg(news);
    }

    // How many files are kept (their old content under a temporary name), how many places hold
    // their new file, and whether the journal is there: "30 kept, 40 new, journal".
    QString keptAndNew() const {
        int kept = 0;
        for (const QString& name : filesIn(root.program())) {
            if (name.startsWith(QLatin1String(".KVPFix-old")) &&
                bytesOf(root.program() + QLatin1Char('/') + name).startsWith("old "))
                ++kept;
        }
        int news = 0;
        for (int n = 1; n <= replaced + added; ++n)
            news += bytesOf(report(n)) == newContent(n) ? 1 : 0;
        return QStringLiteral("%1 kept, %2 new").arg(kept).arg(news) +
               (QFile::exists(root.program() + QStringLiteral("/.KVPFix.journal"))
                    ? QStringLiteral(", journal")
                    : QString());
    }

    // The temporary name the journal gives the new file of `n` (it waits there until placed).
    QString waiting(int n) const {
        const QByteArray journal = bytesOf(root.program() + QStringLiteral("/.KVPFix.journal"));
        for (const QByteArray& line : journal.split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 5 && parts.at(0) == QStringLiteral("Report%1.rpt").arg(n).toUtf8())
                return root.program() + QLatin1Char('/') + QString::fromUtf8(parts.at(1));
        }
        return {};
    }

    // The next start of the program, at once: the fix is finished or undone before anything reads
    // the program's files, then what stopped runs left is cleared.
    MiscFixRecovery start() const {
        SetProgramFolderOverride(root.program() + QLatin1Char('/'));
        const MiscFixRecovery done = RecoverMiscFix(MiscFixFolder(QString()));
        RemoveLeftoversOfStoppedRuns(root.database(), QString(), root.desktop());
        return done;
    }
};

} // namespace

class TestMaintenanceKills : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
    void initTestCase();
    void cleanup();
    void aRunKilledHalfWayLeavesNothingAfterTheNextStart_data();
    void aRunKilledHalfWayLeavesNothingAfterTheNextStart();
    void aMiscFixKilledHalfWayLeavesNothingAtOnce_data();
    void aMiscFixKilledHalfWayLeavesNothingAtOnce();
    void anotherProcessWritingAllThroughLosesNothing_data();
    void anotherProcessWritingAllThroughLosesNothing();
    void aMiscFixKilledWhileItsFilesTakeTheirPlacesIsWholeAfterTheNextStart_data();
    void aMiscFixKilledWhileItsFilesTakeTheirPlacesIsWholeAfterTheNextStart();
    void aFixOfThreeThousandFilesKilledAfterItsFirstFileIsWholeAfterTheNextStart();
};

void TestMaintenanceKills::initTestCase() {
    CRegAPI::SetStoreFiles(m_settings.filePath(QStringLiteral("machine.ini")),
                           m_settings.filePath(QStringLiteral("user.ini")));
    largeBackup();
}

void TestMaintenanceKills::cleanup() {
    SetProgramFolderOverride(QString());
    session().PrefBackupPath.clear();
}

void TestMaintenanceKills::aRunKilledHalfWayLeavesNothingAfterTheNextStart_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("step"); // killed at this step's report number `nth`
    QTest::addColumn<int>("nth");
    QTest::addColumn<QStringList>("after"); // the files after the next start
    QTest::addColumn<QString>("content");   // the database's records then: "before" or "empty"
    const QString db = QStringLiteral("program/KVHomeA.mdb");
    const QString shipped = QStringLiteral("program/DBA.KVH");
    const QString backup = QStringLiteral("backup/KVHomeA-backup.mdb");
    const QString fix = QStringLiteral("desktop/kvhomea.zip");
    QTest::newRow("backup, while copying") << "backup"
                                           << "Copying" << 2 << QStringList{backup, db} << "before";
    QTest::newRow("backup, while checking the copy")
        << "backup"
        << "Checking" << 1 << QStringList{backup, db} << "before";
    QTest::newRow("restore, while keeping the safety copy")
        << "restore"
        << "Keeping" << 1 << QStringList{backup, db} << "before";
    QTest::newRow("restore, while writing the backup into the database")
        << "restore"
        << "Writing" << 1 << QStringList{backup, db, db + ".bak"} << "before";
    QTest::newRow("compaction, while compacting") << "compact"
                                                  << "Compacting" << 1 << QStringList{db} << "before";
    QTest::newRow("compaction, while writing the compacted content")
        << "compact"
        << "Writing" << 1 << QStringList{"program/KVHOMEA-CPR.MDB", db} << "before";
    QTest::newRow("zip, while zipping") << "zip"
                                        << "Zipping" << 1 << QStringList{db} << "before";
    QTest::newRow("fix, while extracting") << "fix"
                                           << "Extracting" << 1 << QStringList{fix, db} << "before";
    QTest::newRow("fix, while writing the fix into the database")
        << "fix"
        << "Writing" << 1 << QStringList{fix, db, db + ".bak"} << "before";
    QTest::newRow("first start, while copying the empty database")
        << "first copy"
        << "Copying" << 2 << QStringList{shipped, db} << "empty";
    QTest::newRow("first log-in, in the middle of the build")
        << "first build"
        << "" << 40 << QStringList{shipped, db} << "empty";
}

void TestMaintenanceKills::aRunKilledHalfWayLeavesNothingAfterTheNextStart() {
    QFETCH(QString, operation);
    QFETCH(QString, step);
    QFETCH(int, nth);
    QFETCH(QStringList, after);
    QFETCH(QString, content);
    QTemporaryDir dir;
    const Root root{dir.path()};
    for (const QString& folder : {root.program(), root.backup(), root.desktop()})
        QVERIFY(QDir().mkpath(folder));
    db::Connection::create(root.shipped(), TestKey);
    if (operation.startsWith(QLatin1String("first"))) {
        if (operation == QLatin1String("first build"))
            QVERIFY(QFile::copy(root.shipped(), root.database()));
    } else {
        writeBytes(root.database(), largeTemplateDatabase());
    }
    if (operation == QLatin1String("backup") || operation == QLatin1String("restore"))
        writeBytes(root.backupFile(), largeBackup());
    if (operation == QLatin1String("fix")) {
        writeBytes(root.backupFile(), largeBackup());
        testsupport::writeZipFromFile(root.fix(), DbName, root.backupFile());
        QFile::remove(root.backupFile());
    }
    const QStringList before = everyFile(root);
    const QStringList records = QFile::exists(root.database()) && content == QLatin1String("before")
                                    ? rows(root.database())
                                    : QStringList();

    QProcess* child =
        startChild(this, {QStringLiteral("--killed-run"), operation, root.path, step, QString::number(nth)});
    QVERIFY(child->waitForFinished(120000));
    QVERIFY2(child->exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("the run was not killed (%1): %2")
                            .arg(child->exitCode())
                            .arg(QString::fromLocal8Bit(child->readAllStandardError()))));
    // The run left something behind: a copy of its own, or the engine's journal.
    QVERIFY2(everyFile(root) != before, qPrintable(everyFile(root).join(QLatin1Char(' '))));

    // The next start, at once: the backup folder comes from the setting this computer keeps, read
    // before the log-in; start-up puts the empty database in place where none is; the log-in builds.
    SetProgramFolderOverride(root.program() + QLatin1Char('/'));
    WriteRegistryBackupFolder(root.backup());
    RemoveLeftoversOfStoppedRuns(root.database(), QString(), root.desktop());
    if (!QFile::exists(root.database()))
        InstallEmptyDatabase(root.shipped(), root.database());
    {
        db::Connection c;
        c.open(root.database(), TestKey);
        UpdateDB(c, records::SaveBlankPerson);
        QCOMPARE(db::integrityCheck(c), QStringLiteral("ok"));
        QCOMPARE(c.tableNames().size(), schema::tables().size());
    }

    QStringList expected = after;
    expected << QStringLiteral("program/DBA.KVH");
    expected.removeDuplicates();
    expected.sort();
    QStringList found = everyFile(root);
    found.sort();
    QCOMPARE(found, expected);
    if (content == QLatin1String("before")) {
        QCOMPARE(rows(root.database()), records);
    } else {
        db::Connection c;
        c.open(root.database(), TestKey);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 1); // the blank person
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM DBVersion")).toInt(), 1);
    }
    // A kept backup stays whole.
    if (QFile::exists(root.backupFile()))
        QCOMPARE(bytesOf(root.backupFile()), largeBackup());
}

void TestMaintenanceKills::aMiscFixKilledHalfWayLeavesNothingAtOnce_data() {
    QTest::addColumn<int>("nth"); // killed at this report of the extraction (one per megabyte written)
    QTest::newRow("in the middle of the first file") << 2;
    QTest::newRow("in the middle of the third file, two extracted") << 8;
}

// A program fix killed while it extracts (no clean-up of any kind) leaves no file behind in the
// program folder, not even until the next start: the files being written have no name yet.
void TestMaintenanceKills::aMiscFixKilledHalfWayLeavesNothingAtOnce() {
    QFETCH(int, nth);
    QTemporaryDir dir;
    const Root root{dir.path()};
    for (const QString& folder : {root.program(), root.desktop()})
        QVERIFY(QDir().mkpath(folder));
    if (!files::PendingFile(files::freshTemporaryName(root.program(), QStringLiteral(".probe"))).nameless())
        QSKIP("this file system has no files without a name: a killed run leaves its temporary file for "
              "the next start to clear");
    writeBytes(root.program() + QStringLiteral("/ToDo.rpt"), "old report");
    QVector<testsupport::ZipFixtureEntry> entries;
    for (int i = 1; i <= 3; ++i)
        entries.append({QStringLiteral("Docs/Guide%1.pdf").arg(i), QByteArray(3 << 20, char('a' + i))});
    entries.append({QStringLiteral("Reports/ToDo.rpt"), "new report"});
    testsupport::writeZip(root.desktop() + QStringLiteral("/KVPFix.zip"), entries);
    const QStringList before = everyFile(root);

    QProcess* child = startChild(this, {QStringLiteral("--killed-run"), QStringLiteral("misc fix"), root.path,
                                        QStringLiteral("Extracting"), QString::number(nth)});
    QVERIFY(child->waitForFinished(120000));
    QVERIFY2(child->exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("the run was not killed (%1): %2")
                            .arg(child->exitCode())
                            .arg(QString::fromLocal8Bit(child->readAllStandardError()))));
    QCOMPARE(everyFile(root), before);
    QCOMPARE(bytesOf(root.program() + QStringLiteral("/ToDo.rpt")), QByteArray("old report"));
}

void TestMaintenanceKills::anotherProcessWritingAllThroughLosesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("compaction") << "compact";
    QTest::newRow("restore") << "restore";
}

void TestMaintenanceKills::anotherProcessWritingAllThroughLosesNothing() {
    QFETCH(QString, operation);
    QTemporaryDir dir;
    const Root root{dir.path()};
    for (const QString& folder : {root.program(), root.backup()})
        QVERIFY(QDir().mkpath(folder));
    writeBytes(root.database(), largeTemplateDatabase());
    writeBytes(root.backupFile(), largeBackup());

    // The other program writes one person after the other, all through the run.
    QProcess* writer = startChild(this, {QStringLiteral("--writer"), root.database(), QStringLiteral("300")});
    QVERIFY(writer->waitForStarted());
    QByteArray said;
    while (!said.contains("ok 1\n")) {
        QVERIFY2(writer->waitForReadyRead(60000), "the writer never wrote");
        said += writer->readAllStandardOutput();
    }
    try {
        if (operation == QLatin1String("compact"))
            CompactDatabaseFile(root.database(), TestKey);
        else
            RestoreDatabaseFile(root.database(), root.backupFile(), TestKey);
    } catch (const Error& e) {
        QFAIL(qPrintable(e.description()));
    }
    QVERIFY(writer->waitForFinished(120000));
    QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer->exitCode(), 0);
    said += writer->readAllStandardOutput();

    // Every write it was told was saved is in the database, or (written before the restore took
    // the file) in the safety copy the restore kept; every other one was refused as busy.
    db::Connection live;
    live.open(root.database(), TestKey);
    QCOMPARE(db::integrityCheck(live), QStringLiteral("ok"));
    db::Connection kept;
    if (operation == QLatin1String("restore")) {
        kept.open(SafetyCopyName(root.database()), TestKey);
        QCOMPARE(live.scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = 'From the backup'"))
                     .toInt(),
                 1);
    }
    int saved = 0;
    const QList<QByteArray> lines = said.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.first() == "ok") {
            ++saved;
            const QVariantList name{QStringLiteral("W") + QString::fromLatin1(words.at(1))};
            const QString sql = QStringLiteral("SELECT count(*) FROM People WHERE LastName = ?");
            const int inLive = live.scalar(sql, name).toInt();
            const int inKept = kept.isOpen() ? kept.scalar(sql, name).toInt() : 0;
            QVERIFY2(inLive + inKept >= 1, line.constData());
        } else if (words.first() == "refused") {
            QCOMPARE(words.at(2).toLong(), dberr::FileInUse);
        }
    }
    QVERIFY(saved > 0);
}

void TestMaintenanceKills::aMiscFixKilledWhileItsFilesTakeTheirPlacesIsWholeAfterTheNextStart_data() {
    // A fix of 40 reports, the first 30 replacing reports of the program, the last 10 new to it:
    // "Installing" is reported as the step begins (1), once its journal is written (2), then after
    // each file placed (3 to 42).
    QTest::addColumn<int>("killedAt");      // the report of "Installing" at which the fix is killed
    QTest::addColumn<QString>("damage");    // done to the files before the start: "", "waiting", "placed"
    QTest::addColumn<QString>("startStep"); // the step of the first start killed, "" for none
    QTest::addColumn<int>("startKilledAt"); // at this report of its step
    QTest::addColumn<QString>("after");     // "old" or "new"
    QTest::newRow("before the journal") << 1 << ""
                                        << "" << 0 << "old";
    QTest::newRow("journal written, no file placed yet") << 2 << ""
                                                         << "" << 0 << "new";
    QTest::newRow("after the first file was replaced") << 3 << ""
                                                       << "" << 0 << "new";
    QTest::newRow("half way") << 22 << ""
                              << "" << 0 << "new";
    QTest::newRow("among the files new to the folder") << 37 << ""
                                                       << "" << 0 << "new";
    QTest::newRow("before the last file") << 41 << ""
                                          << "" << 0 << "new";
    QTest::newRow("after the last file, before the kept files go") << 42 << ""
                                                                   << "" << 0 << "new";
    QTest::newRow("half way, the start killed while it finishes") << 22 << ""
                                                                  << "Finishing" << 10 << "new";
    QTest::newRow("half way, the start killed before it finishes anything") << 22 << ""
                                                                            << "Finishing" << 1 << "new";
    // A new file that did not reach the disk whole (the computer was turned off): undone.
    QTest::newRow("half way, a waiting file cut short") << 22 << "waiting"
                                                        << "" << 0 << "old";
    QTest::newRow("half way, a placed file cut short") << 22 << "placed"
                                                       << "" << 0 << "old";
    QTest::newRow("half way, a waiting file cut short, the start killed while it undoes")
        << 22 << "waiting"
        << "Undoing" << 15 << "old";
    QTest::newRow("among the new files, a placed one cut short, the start killed while it undoes")
        << 37 << "placed"
        << "Undoing" << 35 << "old";
}

// A program fix killed at any moment while its files take their places (no clean-up of any kind),
// and the next start, itself killed on the way, and the start after it: the folder holds all the
// old files or all the new ones, and no temporary name, no journal. A start that finishes the fix
// syncs the file system once, with every new file in place, before the first kept file or the
// journal goes: the new files may not have reached the disk when the fix was stopped.
void TestMaintenanceKills::aMiscFixKilledWhileItsFilesTakeTheirPlacesIsWholeAfterTheNextStart() {
    QFETCH(int, killedAt);
    QFETCH(QString, damage);
    QFETCH(QString, startStep);
    QFETCH(int, startKilledAt);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const MiscFixRun run(dir.path(), 30, 10);
    QCOMPARE(run.state(), QStringLiteral("old"));

    QString failed = runKilled(QStringLiteral("misc fix"), run.root, QStringLiteral("Installing"), killedAt);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const int placed = killedAt - 2;
    QCOMPARE(QFile::exists(run.root.program() + QStringLiteral("/.KVPFix.journal")), placed >= 0);
    if (placed > 0) {
        // A mix, for now, and the fix's files under temporary names.
        QCOMPARE(bytesOf(run.report(placed)), MiscFixRun::newContent(placed));
        if (placed < 40)
            QCOMPARE(QFile::exists(run.report(placed + 1)) ? bytesOf(run.report(placed + 1)) : QByteArray(),
                     placed + 1 <= 30 ? MiscFixRun::oldContent(placed + 1) : QByteArray());
    }
    if (damage == QLatin1String("waiting"))
        writeBytes(run.waiting(39), "cut");
    else if (damage == QLatin1String("placed"))
        writeBytes(run.report(placed), "cut");

    if (!startStep.isEmpty()) {
        failed = runKilled(QStringLiteral("misc fix start"), run.root, startStep, startKilledAt);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    QStringList atSync; // at each sync of the file system: what was there
    files::setPlacingSync([&](files::Sync what, int fd) {
        if (what == files::Sync::FileSystem)
            atSync << run.keptAndNew();
        return files::systemSync(what, fd);
    });
    const auto restore = qScopeGuard([] { files::setPlacingSync({}); });
    const MiscFixRecovery done = run.start();
    QCOMPARE(run.state(), after);
    QCOMPARE(done, placed < 0                      ? MiscFixRecovery::Nothing
                   : after == QLatin1String("new") ? MiscFixRecovery::Finished
                                                   : MiscFixRecovery::Undone);
    if (done == MiscFixRecovery::Finished)
        QCOMPARE(atSync, QStringList{QStringLiteral("30 kept, 40 new, journal")});
    // Nothing left for a later start.
    QCOMPARE(run.start(), MiscFixRecovery::Nothing);
    QCOMPARE(run.state(), after);
}

// A fix of 3,000 files killed right after its first file was replaced, ten times, each followed by
// a start of the program: all 3,000 old files or all 3,000 new ones, never a temporary name. In
// memory where the system offers a file system there: files that replaced others are written out
// at once, and a disk that is told of every freed block (mounted with "discard") takes seconds to
// remove 3,000 of them; the table above runs the same steps on the disk.
void TestMaintenanceKills::aFixOfThreeThousandFilesKilledAfterItsFirstFileIsWholeAfterTheNextStart() {
    const QString inMemory = QStringLiteral("/dev/shm");
    const QString base =
        QFileInfo(inMemory).isDir() && QFileInfo(inMemory).isWritable() ? inMemory : QDir::tempPath();
    QTemporaryDir archives(base + QStringLiteral("/tst_maintenancekills-XXXXXX"));
    const QString archive = archives.filePath(QStringLiteral("KVPFix.zip"));
    {
        const MiscFixRun made(archives.filePath(QStringLiteral("made")), 0, 3000);
        QVERIFY(QFile::rename(made.root.desktop() + QStringLiteral("/KVPFix.zip"), archive));
    }
    for (int kill = 1; kill <= 10; ++kill) {
        QTemporaryDir dir(base + QStringLiteral("/tst_maintenancekills-XXXXXX"));
        const MiscFixRun run(dir.path(), 3000, 0, archive);
        // Its first report of "Installing" as the step begins, its second once the journal is
        // written, its third after the first file was placed.
        const QString failed =
            runKilled(QStringLiteral("misc fix"), run.root, QStringLiteral("Installing"), 3);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(bytesOf(run.report(1)), MiscFixRun::newContent(1));
        QCOMPARE(bytesOf(run.report(2)), MiscFixRun::oldContent(2));
        QCOMPARE(run.start(), MiscFixRecovery::Finished);
        QCOMPARE(run.state(), QStringLiteral("new"));
    }
}

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--killed-run") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList a = QCoreApplication::arguments();
        return runKilledChild(a.at(2), Root{a.at(3)}, a.at(4), a.at(5).toInt());
    }
    if (argc > 1 && std::strcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList a = QCoreApplication::arguments();
        return runWriter(a.at(2), a.at(3).toInt());
    }
    QCoreApplication app(argc, argv);
    TestMaintenanceKills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_maintenancekills.moc"
