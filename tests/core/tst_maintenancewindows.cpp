#include "EventsHandled.h"
#include "PrivateMounts.h"
#include "WindowFixture.h"
#include "ZipFixtures.h"
#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/ProgressRunner.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/ZipArchive.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/OpeningKeys.h"
#include "platform/ui/QuestionKeys.h"
#include "services/RegistryPreferences.h"
#include "shell/MainRoutines.h"
#include "shell/WindowOpeners.h"
#include "shell/forLogin.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

#include <atomic>

using namespace platform;
using namespace testsupport;

namespace {

const QString InUse =
    QStringLiteral("Database File In Use!\r\nPlease make sure there are no other copies of\r\nKestrova "
                   "Home running or restart computer and try again.");

// The answers to the next message boxes, in order.
void answer(ScriptedDialogs& boxes, const QVector<int>& answers) {
    boxes.answers.clear();
    for (int a : answers)
        boxes.answers.enqueue(a);
}

void click(QWidget* window, const QString& button) {
    QPushButton* b = control<QPushButton>(window, button);
    QVERIFY(b);
    b->click();
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with a complete database open as the shared connection, its Backup folder,
// and a desktop of the test's own.
struct Program : ProgramFolder {
    QString desktop = path(QStringLiteral("home/Desktop"));
    QString backupFolder = path(QStringLiteral("Backup/"));
    Program() {
        installCompleteDatabase();
        QDir().mkpath(backupFolder);
        QDir().mkpath(desktop);
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("home/.config")).toUtf8());
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().DatabaseSelector = QStringLiteral("Active");
        SharedConnection().open(databasePath(), DatabaseKey());
        ReadPreferences(SharedConnection(), session());
    }
    QString preference(const QString& name) {
        return db()
            .scalar(QStringLiteral("SELECT SettingValue FROM Preference WHERE SettingName = ?"), {name})
            .toString();
    }
    QString modifier(const QString& name) {
        return db()
            .scalar(QStringLiteral("SELECT UserIDModified FROM Preference WHERE SettingName = ?"), {name})
            .toString();
    }
    int people() { return db().scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(); }
    void addPerson() {
        db().execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'Later')"));
    }
};

// Opens the utilities window as the main window does and runs `body` on it before closing it.
void withUtilities(const std::function<void(forDatabaseUtilities&)>& body) {
    forDatabaseUtilities w(session());
    w.fDB = QStringLiteral("Active");
    w.Form_Load();
    w.show();
    body(w);
    click(&w, QStringLiteral("butClose"));
}

} // namespace

class TestMaintenanceWindows : public QObject {
    Q_OBJECT
private slots:
    void sharedConnectionClosedWhileOpen();
    void backupWritesTheCopyThenItsDate();
    void aBackupFromTheUtilitiesQuietsTheReminderAtExit();
    void aRestoreOnANewComputerKnowsTheBackupsDay();
    void backupOfAnEmptyDatabaseOverOneWithPersonsAsksFirst();
    void restoreAsksTwiceAndNeedsABackup();
    void restoreBringsBackTheBackupOrRefusesIt();
    void operationsStopWhileAnotherProgramIsWriting();
    void aBackupFolderThatCannotBeWrittenIsSaidSo_data();
    void aBackupFolderThatCannotBeWrittenIsSaidSo();
    void zipToADesktopThatCannotBeWritten();
    void zipToDesktop();
    void enterClosesTheUtilitiesAndStartsNothing();
    void databaseFix();
    void compressRepairKeepsTheCopyAndReopens();
    void theProgressWindowStaysUntilTheOperationEnds();
    void miscFixCancelLeavesNothingBehind();
    void restoreOfADamagedDatabaseFromTheLogInWindow_data();
    void restoreOfADamagedDatabaseFromTheLogInWindow();
    void reminderRules_data();
    void reminderRules();
    void reminderYesBacksUp();
    void reminderNoAndDoNotShowAgain();
    void reminderTakesNoBlankOrLetterAsItsAnswer();
    void theWindowsWorkInTheSessionTheyAreHanded();
};

void TestMaintenanceWindows::sharedConnectionClosedWhileOpen() {
    Program p;
    {
        forDatabaseUtilities w(session());
        w.Form_Load();
        QCOMPARE(w.databaseFileName(), QStringLiteral("KVHomeA.mdb"));
        QCOMPARE(w.databaseFolder(), p.folder);
        QVERIFY(!SharedConnection().isOpen());
        w.show();
        click(&w, QStringLiteral("butClose"));
        QVERIFY(SharedConnection().isOpen());
        QCOMPARE(SharedConnection().path(), p.databasePath());
        QVERIFY(SharedConnection().tableExists(QStringLiteral("People")));
    }
    // Opened while the connection is closed (from the log-in window), it leaves it closed.
    SharedConnection().close();
    withUtilities([](forDatabaseUtilities&) {});
    QVERIFY(!SharedConnection().isOpen());
    const QStringList captions = [] {
        forDatabaseUtilities w(session());
        QStringList list;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            list.append(b->objectName() + QLatin1Char('=') + b->text());
        return list;
    }();
    QCOMPARE(captions, (QStringList{"butZipToDesktop=&Zip To Desktop", "butLoadDBFix=Load DB Fix",
                                    "butLoadMiscFix=Load Misc Fix", "butCompressDB=Compress / Repair",
                                    "butRestore=Res&tore", "butBackup=&Backup", "butClose=&Close"}));
}

void TestMaintenanceWindows::backupWritesTheCopyThenItsDate() {
    Program p;
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("N/A"));
    withUtilities([&](forDatabaseUtilities& w) {
        QStringList labels;
        whenModal<forBackup>([&](forBackup* backup) {
            QCOMPARE(backup->windowTitle(), QStringLiteral("Backing Up Database File"));
            for (const char* name : {"labDBFileName", "labBackupFileName", "labBackupPath"})
                labels.append(control<QLabel>(backup, QString::fromLatin1(name))->text());
            click(backup, QStringLiteral("butBackup"));
        });
        click(&w, QStringLiteral("butBackup"));
        QCOMPARE(labels, (QStringList{"KVHomeA.mdb", "KVHomeA-backup.mdb",
                                      QDir::toNativeSeparators(p.backupFolder)}));
    });
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
    QCOMPARE(p.boxes.last().style, mb::Information);
    QCOMPARE(p.boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    const QString backup = p.backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    db::verifyDatabaseFile(backup, DatabaseKey());
    QCOMPARE(QDir(p.backupFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"KVHomeA-backup.mdb"});
    // The day goes into the database file, into the backup itself (a database restored from it
    // knows it), and into the value in memory, which the reminder at this run's exit reads.
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("01/15/2026"));
    QCOMPARE(p.modifier(QStringLiteral("Previous Date")), QStringLiteral("BKUP"));
    QCOMPARE(BackupFileDate(backup, DatabaseKey()), QDate(2026, 1, 15));
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("01/15/2026"));

    // Cancel copies nothing.
    QFile::remove(backup);
    withUtilities([&](forDatabaseUtilities& w) {
        whenModal<forBackup>([&](forBackup* b) { click(b, QStringLiteral("butCancel")); });
        click(&w, QStringLiteral("butBackup"));
    });
    QVERIFY(!QFile::exists(backup));
}

void TestMaintenanceWindows::aBackupFromTheUtilitiesQuietsTheReminderAtExit() {
    Program p;
    QCOMPARE(session().PrefWarningDays, 2);
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
    int reminders = 0;
    WindowOpeners openers;
    openers.backupWarning = [&](Session&, QWidget*) { ++reminders; };
    withUtilities([&](forDatabaseUtilities& w) {
        whenModal<forBackup>([&](forBackup* backup) { click(backup, QStringLiteral("butBackup")); });
        click(&w, QStringLiteral("butBackup"));
    });
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
    // Exit right after: no "This Database Has Never Been Backed Up".
    CleanUp(session(), openers, nullptr);
    QCOMPARE(reminders, 0);
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("01/15/2026"));

    // Two days later the reminder comes again, with the day the backup recorded.
    p.system.fixedNow = p.system.fixedNow.addDays(2);
    SharedConnection().open(p.databasePath(), DatabaseKey());
    ReadPreferences(SharedConnection(), session());
    CleanUp(session(), openers, nullptr);
    QCOMPARE(reminders, 1);
}

void TestMaintenanceWindows::aRestoreOnANewComputerKnowsTheBackupsDay() {
    Program p;
    // On the old computer: a backup, with a person of its own, made on 01/15/2026.
    p.addPerson();
    SharedConnection().close();
    const QString backup = p.backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    BackupDatabaseFile(p.databasePath(), backup, DatabaseKey());
    const int people = p.people();
    p.db().close();
    // On the new computer: the program's first start put a new, empty database in place, and
    // nothing of the database is known before the log-in.
    QVERIFY(QFile::remove(p.databasePath()));
    p.installEmptyDatabase();
    session().AppTitle.clear();
    session().PrefBackupPath.clear();
    session().PrefPreviousDate = QStringLiteral("N/A");
    p.system.fixedNow = p.system.fixedNow.addDays(30);

    forLogin login(session(), nullptr, ShowDatabaseUtilities);
    login.show();
    whenModal<forDatabaseUtilities>([](forDatabaseUtilities* w) {
        click(w, QStringLiteral("butRestore"));
        click(w, QStringLiteral("butClose"));
    });
    answer(p.boxes, {mb::IdYes, mb::IdYes});
    click(&login, QStringLiteral("butDBUtilities"));

    // A good new database is no unreadable one; the backup's own day, in words.
    QCOMPARE(
        p.boxes.texts(),
        (QStringList{"A backup has not yet been run on current database.\r\nWould you still like to continue "
                     "the Restore?",
                     "WARNING - This will replace your current database with \r\nthe backup created on "
                     "January 15, 2026. Continue?",
                     "Restore Completed"}));
    QCOMPARE(p.people(), people);
    // The restored database knows its backup: 30 days ago, so the reminder says so (not "never").
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("01/15/2026"));
    QCOMPARE(BackupWarningText(session().PrefPreviousDate, p.system.now().date()),
             QStringLiteral("Warning - It has been 30 days since your last backup"));
}

void TestMaintenanceWindows::backupOfAnEmptyDatabaseOverOneWithPersonsAsksFirst() {
    // The backup holds three persons; the database lost them all (the blank person stays).
    Program p;
    for (int i = 0; i < 3; ++i)
        p.addPerson();
    const QString backup = p.backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    QVERIFY(QFile::copy(p.databasePath(), backup));
    const QByteArray goodBackup = bytesOf(backup);
    p.db().execute(QStringLiteral("DELETE FROM People WHERE ID <> 0"));
    p.db().close();

    auto backUp = [&] {
        withUtilities([&](forDatabaseUtilities& w) {
            whenModal<forBackup>([&](forBackup* b) {
                click(b, QStringLiteral("butBackup"));
                if (b->isVisible())
                    click(b, QStringLiteral("butCancel"));
            });
            click(&w, QStringLiteral("butBackup"));
        });
    };
    answer(p.boxes, {mb::IdNo});
    backUp();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.last().text,
             QStringLiteral(
                 "The database KVHomeA.mdb holds no persons, but the backup it would replace holds 3.") +
                 CrLf + CrLf + QStringLiteral("Replace that backup with the empty database anyway?"));
    QCOMPARE(p.boxes.last().style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    QCOMPARE(bytesOf(backup), goodBackup);
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("N/A"));

    // Asked and answered Yes, the backup is made; the one with the persons stays one generation.
    p.db().close();
    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdYes});
    backUp();
    QCOMPARE(p.boxes.texts().last(), QStringLiteral("Backup Completed"));
    QCOMPARE(bytesOf(PreviousBackupPath(backup)), goodBackup);
    QCOMPARE(PersonCount(backup, DatabaseKey()), 0);
}

void TestMaintenanceWindows::restoreAsksTwiceAndNeedsABackup() {
    Program p;
    const QByteArray before = bytesOf(p.databasePath());
    // Without a backup nothing is asked: the message says what was looked for, and where.
    answer(p.boxes, {mb::IdYes, mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butRestore")); });
    QCOMPARE(
        p.boxes.texts(),
        QStringList{"Backup File Not Found - Restore Aborted\r\n\r\nNo backup file KVHomeA-backup.mdb was "
                    "found in the folder \"" +
                    QDir::toNativeSeparators(p.backupFolder) +
                    "\". Your database was not changed.\r\n\r\nTo restore a backup kept elsewhere, copy it "
                    "into that folder under the name KVHomeA-backup.mdb, or choose its folder as the Backup "
                    "Location in Preferences; then try again."});
    QCOMPARE(p.boxes.shown[0].style, mb::Critical);
    QCOMPARE(bytesOf(p.databasePath()), before);
    QVERIFY(!QFile::exists(p.databasePath() + QStringLiteral(".bak")));

    // A backup that records no day of its own (made by hand): its file's day, in words, never "N/A".
    const QString backup = p.backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    QVERIFY(QFile::copy(p.databasePath(), backup));
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(
            f.setFileTime(QDateTime(QDate(2025, 12, 24), QTime(18, 0)), QFileDevice::FileModificationTime));
    }
    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdYes, mb::IdNo});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butRestore")); });
    QCOMPARE(p.boxes.texts(),
             (QStringList{
                 "A backup has not yet been run on current database.\r\nWould you still like to continue the "
                 "Restore?",
                 "WARNING - This will replace your current database with \r\nthe backup created on December "
                 "24, 2025. Continue?"}));
    QCOMPARE(p.boxes.shown[0].style, 324);
    QCOMPARE(p.boxes.shown[1].style, 292);
    QCOMPARE(bytesOf(p.databasePath()), before);

    // No to the first question ends it.
    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdNo});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butRestore")); });
    QCOMPARE(p.boxes.shown.size(), 1);
    QVERIFY(!QFile::exists(p.databasePath() + QStringLiteral(".bak")));
}

void TestMaintenanceWindows::restoreBringsBackTheBackupOrRefusesIt() {
    Program p;
    const QString backup = p.backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    SharedConnection().close();
    BackupDatabaseFile(p.databasePath(), backup, DatabaseKey());
    const int people = p.people();
    p.addPerson();
    p.db().close();

    answer(p.boxes, {mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butRestore")); });
    QCOMPARE(p.boxes.texts(),
             (QStringList{"WARNING - This will replace your current database with \r\nthe backup "
                          "created on January 15, 2026. Continue?",
                          "Restore Completed"}));
    QCOMPARE(p.people(), people);
    p.db().close();

    // A backup cut short is refused, and says so; the database stays as it is.
    QByteArray half = bytesOf(backup);
    half.truncate(half.size() / 2);
    QFile f(backup);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(half);
    f.close();
    const QByteArray before = bytesOf(p.databasePath());
    p.boxes.shown.clear();
    // The restored file knows its backup's day: no question about a database never backed up.
    answer(p.boxes, {mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butRestore")); });
    QCOMPARE(p.boxes.shown.size(), 2);
    QVERIFY2(p.boxes.last().text.startsWith(
                 QStringLiteral("Restore Aborted - the backup file KVHomeA-backup.mdb")),
             qPrintable(p.boxes.last().text));
    QVERIFY(p.boxes.last().text.endsWith(QStringLiteral("Your database was not changed.")));
    QCOMPARE(p.boxes.last().style, mb::Information);
    QCOMPARE(bytesOf(p.databasePath()), before);
}

void TestMaintenanceWindows::operationsStopWhileAnotherProgramIsWriting() {
    Program p;
    SharedConnection().close();
    BackupDatabaseFile(p.databasePath(), p.backupFolder + QStringLiteral("KVHomeA-backup.mdb"),
                       DatabaseKey());
    testsupport::writeZipFromFile(QDir(p.desktop).filePath(QStringLiteral("kvhomea.zip")),
                                  QStringLiteral("KVHomeA.mdb"),
                                  p.backupFolder + QStringLiteral("KVHomeA-backup.mdb"));
    // Another program in the middle of writing: each operation waits a moment for it, then says so.
    db::Connection writer;
    writer.open(p.databasePath(), DatabaseKey());
    writer.beginTransaction(db::Connection::Begin::Immediate);
    writer.execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'Pending')"));
    const QByteArray before = bytesOf(p.databasePath());

    struct Case {
        const char* button;
        QVector<int> answers;
        QString message;
        int style;
    };
    const QVector<Case> cases = {
        {"butCompressDB", {mb::IdYes}, InUse, mb::Information},
        {"butRestore", {mb::IdYes}, InUse, mb::Information},
    };
    for (const Case& c : cases) {
        p.boxes.shown.clear();
        p.boxes.answers.clear();
        for (int a : c.answers)
            p.boxes.answers.enqueue(a);
        withUtilities([&](forDatabaseUtilities& w) { click(&w, QString::fromLatin1(c.button)); });
        QVERIFY2(!p.boxes.shown.isEmpty(), c.button);
        QCOMPARE(p.boxes.last().text, c.message);
        QCOMPARE(p.boxes.last().style, c.style);
        QCOMPARE(bytesOf(p.databasePath()), before);
    }
    // The backup window names it its own way.
    p.boxes.shown.clear();
    withUtilities([&](forDatabaseUtilities& w) {
        whenModal<forBackup>([&](forBackup* b) {
            click(b, QStringLiteral("butBackup"));
            b->reject();
        });
        click(&w, QStringLiteral("butBackup"));
    });
    QCOMPARE(
        p.boxes.last().text,
        QStringLiteral("File In Use Error!!\r\nPlease make sure everyone is logged out of Kestrova Home."));
    QCOMPARE(p.boxes.last().style, mb::Exclamation);
    // The other program's work goes through untouched.
    writer.commit();
    QCOMPARE(writer.scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = 'Pending'")).toInt(),
             1);
}

void TestMaintenanceWindows::aBackupFolderThatCannotBeWrittenIsSaidSo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>(
        "cause"); // the words of the cause ("" for either of the two of a system folder)
    QTest::newRow("a folder mounted read-only") << "read-only"
                                                << "it is read-only";
    QTest::newRow("a folder of the system's") << "system"
                                              << "";
    QTest::newRow("a full disk") << "full"
                                 << "the disk that holds it is full";
    QTest::newRow("a disk that fills during the copy") << "fills"
                                                       << "the disk that holds it is full";
}

// A backup into a folder that cannot be written says that the folder cannot be written and why,
// naming it; never that the file is in use by others. Nothing is written there, the previous backup
// stays, and the database does not record a backup.
void TestMaintenanceWindows::aBackupFolderThatCannotBeWrittenIsSaidSo() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    Program p;
    QTemporaryDir plain;
    std::unique_ptr<SmallFileSystem> disk;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    QString folder;
    const QByteArray previous = bytesOf(p.databasePath());
    const auto keepPrevious = [&] {
        QFile old(QDir(folder).filePath(QStringLiteral("KVHomeA-backup.mdb")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(previous);
    };
    if (kind == QLatin1String("read-only")) {
        folder = plain.path();
        keepPrevious();
        readOnly = std::make_unique<ReadOnlyFolder>(folder);
        if (!readOnly->failure().isEmpty())
            QSKIP(qPrintable(readOnly->failure()));
    } else if (kind == QLatin1String("system")) {
        folder = SystemFolderRefusingFiles();
        if (folder.isEmpty())
            QSKIP("this system has no folder of the kernel's that refuses files");
    } else {
        // Room for the check of the folder, not for the copy of the database.
        disk = std::make_unique<SmallFileSystem>(
            kind == QLatin1String("full") ? qint64(4) << 20 : QFileInfo(p.databasePath()).size() / 2);
        if (!disk->failure().isEmpty())
            QSKIP(qPrintable(disk->failure()));
        folder = disk->path();
        if (kind == QLatin1String("full")) {
            keepPrevious();
            disk->fill();
        } else {
            // The room was there when the backup looked; another program took it meanwhile.
            files::setFreeSpaceSource([](const QString&) { return qint64(1) << 40; });
        }
    }
    const auto freeSpace = qScopeGuard([] { files::setFreeSpaceSource(nullptr); });
    WritePreference(p.db(), PreferenceApplication, QString(), QStringLiteral("Path"), folder,
                    QStringLiteral("Ann"));
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QByteArray backupBefore = bytesOf(QDir(folder).filePath(QStringLiteral("KVHomeA-backup.mdb")));
    const bool hadBackup = QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KVHomeA-backup.mdb")));

    withUtilities([&](forDatabaseUtilities& w) {
        whenModal<forBackup>([&](forBackup* b) {
            click(b, QStringLiteral("butBackup"));
            b->reject();
        });
        click(&w, QStringLiteral("butBackup"));
    });
    QCOMPARE(p.boxes.shown.size(), 1);
    const QString text = p.boxes.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Backup Aborted - the backup cannot be written:\r\nThe folder ") +
                             QDir::toNativeSeparators(QDir(folder).absolutePath()) +
                             QStringLiteral(" cannot be written: ")),
             qPrintable(text));
    if (cause.isEmpty())
        QVERIFY2(text.contains(QStringLiteral("it is read-only")) ||
                     text.contains(QStringLiteral("you are not allowed to write there")),
                 qPrintable(text));
    else
        QVERIFY2(text.contains(cause), qPrintable(text));
    // A previous backup is said to be kept only where there was one.
    QVERIFY2(text.contains(QStringLiteral("previous backup was kept"), Qt::CaseInsensitive) == hadBackup,
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("In Use"), Qt::CaseInsensitive), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("logged out")), qPrintable(text));
    QCOMPARE(p.boxes.last().style, mb::Information);
    // Nothing written: the folder as it was, the previous backup whole, no backup day recorded.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), filesBefore);
    QCOMPARE(bytesOf(QDir(folder).filePath(QStringLiteral("KVHomeA-backup.mdb"))), backupBefore);
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("N/A"));
}

// The desktop archive into a desktop that cannot be written: said in words, nothing written.
void TestMaintenanceWindows::zipToADesktopThatCannotBeWritten() {
    Program p;
    ReadOnlyFolder readOnly(p.desktop);
    if (!readOnly.failure().isEmpty())
        QSKIP(qPrintable(readOnly.failure()));
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butZipToDesktop")); });
    QCOMPARE(p.boxes.texts(),
             QStringList{QStringLiteral("Zip Aborted - the zip file KVHOMEA-OUT.ZIP cannot be written:\r\n"
                                        "The folder ") +
                         QDir::toNativeSeparators(p.desktop) +
                         QStringLiteral(" cannot be written: it is read-only.\r\n\r\nNothing was written.")});
    QCOMPARE(QDir(p.desktop).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestMaintenanceWindows::zipToDesktop() {
    Program p;
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butZipToDesktop")); });
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Zip To Desktop Completed")});
    const QString archive = QDir(p.desktop).filePath(QStringLiteral("KVHOMEA-OUT.ZIP"));
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().name, QStringLiteral("KVHomeA.mdb"));
    QCOMPARE(list.first().size, QFileInfo(p.databasePath()).size());

    QDir(p.desktop).removeRecursively();
    p.boxes.shown.clear();
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butZipToDesktop")); });
    QCOMPARE(
        p.boxes.texts(),
        QStringList{QStringLiteral("Unable to determine Desktop Path - Zip Aborted\r\n\r\nNo desktop folder "
                                   "was found at \"") +
                    p.desktop + QStringLiteral("\".")});
}

// After a message box the focus is back on a button that starts an operation; Enter closes the
// window all the same, and only a deliberate press starts one.
void TestMaintenanceWindows::enterClosesTheUtilitiesAndStartsNothing() {
    Program p;
    forDatabaseUtilities w(session());
    w.fDB = QStringLiteral("Active");
    w.Form_Load();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* zip = control<QPushButton>(&w, QStringLiteral("butZipToDesktop"));
    auto* fix = control<QPushButton>(&w, QStringLiteral("butLoadDBFix"));
    fix->setFocus();
    answer(p.boxes, {mb::IdNo});
    QTest::keyClick(fix, Qt::Key_Space);
    QCOMPARE(p.boxes.texts(),
             QStringList{QStringLiteral(
                 "WARNING: This will overwrite your existing Database!\r\nDo you want to continue?")});
    zip->setFocus();
    QTest::keyClick(zip, Qt::Key_Return);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(p.boxes.shown.size(), 1);
    QVERIFY(!QFile::exists(QDir(p.desktop).filePath(QStringLiteral("KVHOMEA-OUT.ZIP"))));
    QVERIFY(SharedConnection().isOpen()); // closing gave the file back
}

void TestMaintenanceWindows::databaseFix() {
    Program p;
    const QString archive = QDir(p.desktop).filePath(QStringLiteral("kvhomea.zip"));
    const QByteArray before = bytesOf(p.databasePath());
    // No fix on the desktop: the database is untouched.
    answer(p.boxes, {mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butLoadDBFix")); });
    QCOMPARE(p.boxes.texts(),
             (QStringList{"WARNING: This will overwrite your existing Database!\r\nDo you want to continue?",
                          "The Databse does not appear have a Fix available"}));
    // Overwriting the database is never what Enter chooses: No is the default button.
    QCOMPARE(p.boxes.shown[0].style, mb::YesNo | mb::Information | mb::DefaultButton2);
    QCOMPARE(bytesOf(p.databasePath()), before);

    // A fix whose names climb out of the folder is refused whole.
    testsupport::writeZip(archive, {{QStringLiteral("../KVHomeA.mdb"), before}});
    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butLoadDBFix")); });
    QVERIFY(
        p.boxes.last().text.startsWith(QStringLiteral("Load Aborted - the Database Fix file kvhomea.zip")));
    QVERIFY(p.boxes.last().text.contains(QStringLiteral("\"../KVHomeA.mdb\" leads out of its folder")));
    QCOMPARE(bytesOf(p.databasePath()), before);
    QVERIFY(!QFile::exists(p.path(QStringLiteral("KVHomeA.mdb.bak"))));

    // A good fix: installed, the old file kept, the archive removed when asked.
    SharedConnection().close();
    const QString fixed = p.path(QStringLiteral("fixed.mdb"));
    QVERIFY(QFile::copy(p.databasePath(), fixed));
    {
        db::Connection c;
        c.open(fixed, DatabaseKey());
        c.execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'From the fix')"));
    }
    testsupport::writeZipFromFile(archive, QStringLiteral("KVHomeA.mdb"), fixed);
    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdYes, mb::IdOk, mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butLoadDBFix")); });
    QCOMPARE(p.boxes.texts().mid(1),
             (QStringList{"Load Completed", "Would you like to remove the\r\nDesktop DB Fix File?"}));
    QCOMPARE(p.boxes.last().style, 36);
    QVERIFY(!QFile::exists(archive));
    QCOMPARE(bytesOf(p.path(QStringLiteral("KVHomeA.mdb.bak"))), before);
    QCOMPARE(
        p.db().scalar(QStringLiteral("SELECT count(*) FROM People WHERE LastName = 'From the fix'")).toInt(),
        1);
}

void TestMaintenanceWindows::compressRepairKeepsTheCopyAndReopens() {
    Program p;
    const int people = p.people();
    p.db().close();
    const QByteArray before = bytesOf(p.databasePath());
    answer(p.boxes, {mb::IdNo});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butCompressDB")); });
    QCOMPARE(
        p.boxes.texts(),
        QStringList{"It is recommended you run a backup\r\nprior to Compacting your Database. Continue?"});
    QCOMPARE(bytesOf(p.databasePath()), before);

    p.boxes.shown.clear();
    answer(p.boxes, {mb::IdYes});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butCompressDB")); });
    QCOMPARE(p.boxes.last().text, QStringLiteral("Database Compression Complete"));
    QCOMPARE(bytesOf(p.path(QStringLiteral("KVHOMEA-CPR.MDB"))), before);
    // The shared connection is back on the new file and works.
    QVERIFY(SharedConnection().isOpen());
    QCOMPARE(SharedConnection().scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), people);
    SharedConnection().execute(
        QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'After')"));
}

void TestMaintenanceWindows::theProgressWindowStaysUntilTheOperationEnds() {
    Program p;
    const int people = p.people();
    p.db().close();
    // A slow compaction: held at its first report of progress until the dismiss attempts are made.
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
    SetOperationProgressHook([&](const QString& step, qint64, qint64) {
        if (!step.startsWith(QStringLiteral("Compacting")))
            return;
        reached = true;
        while (!release)
            QThread::msleep(5);
    });
    const auto unhook = qScopeGuard([&] {
        release = true;
        SetOperationProgressHook({});
    });

    forDatabaseUtilities w(session());
    w.Form_Load();
    w.show();
    struct Seen {
        bool progressShown = false, handled = false, progressStayed = false, utilitiesStayed = false,
             connectionClosed = false;
    } seen;
    whenModal<QProgressDialog>([&](QProgressDialog* progress) {
        seen.progressShown = true;
        // However long the work takes to get there on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(reached, 120000);
        // The ways a user dismisses a window: Escape and the close box, on both windows.
        QTest::keyClick(progress, Qt::Key_Escape);
        progress->close();
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        click(&w, QStringLiteral("butClose"));
        seen.handled = testsupport::waitUntilEventsHandled();
        seen.progressStayed = progress->isVisible();
        seen.utilitiesStayed = w.isVisible();
        seen.connectionClosed = !SharedConnection().isOpen();
        release = true;
    });
    answer(p.boxes, {mb::IdYes});
    click(&w, QStringLiteral("butCompressDB"));
    QVERIFY(seen.progressShown);
    QVERIFY(seen.handled);
    QVERIFY(seen.progressStayed);
    QVERIFY(seen.utilitiesStayed);
    QVERIFY(seen.connectionClosed);
    QCOMPARE(p.boxes.last().text, QStringLiteral("Database Compression Complete"));
    QVERIFY(w.isVisible());
    QVERIFY(!SharedConnection().isOpen());

    // Closed once the work is done, the window hands back a connection on the live file: what it
    // writes is in the file under the database's name.
    click(&w, QStringLiteral("butClose"));
    QVERIFY(!w.isVisible());
    QVERIFY(SharedConnection().isOpen());
    SharedConnection().execute(
        QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'After')"));
    QCOMPARE(p.people(), people + 1);
}

void TestMaintenanceWindows::miscFixCancelLeavesNothingBehind() {
    Program p;
    const QString archive = QDir(p.desktop).filePath(QStringLiteral("KVPFix.zip"));
    QVector<ZipFixtureEntry> entries;
    for (int i = 1; i <= 20; ++i)
        entries.append({QStringLiteral("Report%1.rpt").arg(i), QByteArray(500, 'r')});
    entries.append({QStringLiteral("ToDo.rpt"), "new report"});
    testsupport::writeZip(archive, entries);
    QFile old(p.path(QStringLiteral("ToDo.rpt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();
    const QStringList before = QDir(p.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // Held at the fifth file extracted until the user has pressed Cancel.
    std::atomic<int> reports{0};
    std::atomic<bool> release{false};
    SetOperationProgressHook([&](const QString&, qint64, qint64) {
        if (++reports != 5)
            return;
        while (!release)
            QThread::msleep(5);
    });
    const auto unhook = qScopeGuard([&] {
        release = true;
        SetOperationProgressHook({});
    });
    struct Seen {
        bool cancelShown = false, polled = false, stopping = false, stayedUntilStopped = false;
    } seen;
    whenModal<QProgressDialog>([&](QProgressDialog* progress) {
        QTRY_VERIFY_WITH_TIMEOUT(reports >= 5, 120000); // however long a loaded machine takes
        QPushButton* cancel = control<QPushButton>(progress, QStringLiteral("butCancel"));
        auto* poll = control<QTimer>(progress, QStringLiteral("timProgress"));
        if (!cancel || !poll)
            return;
        seen.cancelShown = cancel->isVisible() && cancel->isEnabled();
        cancel->click();
        // The window has read the progress since: what it shows stays.
        QSignalSpy polls(poll, &QTimer::timeout);
        seen.polled = polls.wait(10000);
        seen.stopping = !cancel->isEnabled() && progress->labelText() == QStringLiteral("Stopping...");
        seen.stayedUntilStopped = progress->isVisible();
        release = true;
    });
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butLoadMiscFix")); });
    QVERIFY(seen.cancelShown);
    QVERIFY(seen.polled);
    QVERIFY(seen.stopping);
    QVERIFY(seen.stayedUntilStopped);
    QCOMPARE(reports.load(), 5); // no file extracted after the stop
    // Stopped at the user's word: no message, no new or temporary file, the old report as it was.
    QCOMPARE(p.boxes.texts(), QStringList{});
    QCOMPARE(QDir(p.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    QCOMPARE(bytesOf(p.path(QStringLiteral("ToDo.rpt"))), QByteArray("old report"));
    QVERIFY(QFile::exists(archive));

    // Not stopped: installed, and the archive kept when the user says No.
    SetOperationProgressHook({});
    answer(p.boxes, {mb::IdOk, mb::IdNo});
    withUtilities([](forDatabaseUtilities& w) { click(&w, QStringLiteral("butLoadMiscFix")); });
    QCOMPARE(p.boxes.texts(),
             (QStringList{"Load Completed", "Would you like to remove the\r\nDesktop Misc Fix File?"}));
    QCOMPARE(bytesOf(p.path(QStringLiteral("ToDo.rpt"))), QByteArray("new report"));
    QCOMPARE(bytesOf(p.path(QStringLiteral("Report20.rpt"))), QByteArray(500, 'r'));
    QVERIFY(QFile::exists(archive));
}

void TestMaintenanceWindows::restoreOfADamagedDatabaseFromTheLogInWindow_data() {
    QTest::addColumn<bool>("folderInSettings");
    QTest::newRow("the program's Backup folder") << false;
    QTest::newRow("the folder the user's settings name") << true;
}

void TestMaintenanceWindows::restoreOfADamagedDatabaseFromTheLogInWindow() {
    QFETCH(bool, folderInSettings);
    Program p;
    const QString backupFolder = folderInSettings ? p.path(QStringLiteral("elsewhere/")) : p.backupFolder;
    QDir().mkpath(backupFolder);
    if (folderInSettings)
        WriteRegistryBackupFolder(backupFolder);
    const QString backup = backupFolder + QStringLiteral("KVHomeA-backup.mdb");
    SharedConnection().close();
    BackupDatabaseFile(p.databasePath(), backup, DatabaseKey());
    const int people = p.people();
    p.db().close();

    // The working folder holds a backup of its own, which must not be taken.
    QTemporaryDir working;
    QVERIFY(QFile::copy(backup, working.filePath(QStringLiteral("KVHomeA-backup.mdb"))));
    {
        db::Connection other;
        other.open(working.filePath(QStringLiteral("KVHomeA-backup.mdb")), DatabaseKey());
        other.execute(QStringLiteral("DELETE FROM People"));
    }
    const QString previousWorkingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previousWorkingFolder); });

    // The database is damaged: its first page is overwritten.
    QByteArray damaged = bytesOf(p.databasePath());
    damaged.replace(0, 4096, QByteArray(4096, '\x5a'));
    {
        QFile f(p.databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    // Before log-in nothing of the database is known.
    session().AppTitle.clear();
    session().PrefBackupPath.clear();
    session().PrefPreviousDate = QStringLiteral("N/A");

    forLogin login(session(), nullptr, ShowDatabaseUtilities);
    login.show();
    whenModal<forDatabaseUtilities>([](forDatabaseUtilities* w) {
        click(w, QStringLiteral("butRestore"));
        click(w, QStringLiteral("butClose"));
    });
    answer(p.boxes, {mb::IdOk, mb::IdYes, mb::IdYes});
    click(&login, QStringLiteral("butDBUtilities"));

    // The backup is the database again; the damaged file is kept as the safety copy.
    QCOMPARE(p.people(), people);
    QCOMPARE(bytesOf(p.databasePath() + QStringLiteral(".bak")), damaged);
    QCOMPARE(
        p.boxes.texts(),
        (QStringList{"The database file KVHomeA.mdb cannot be read (it is missing, damaged, or no database "
                     "of this installation), so its settings are not known.\r\n"
                     "The backup is looked for in the folder \"" +
                         QDir::toNativeSeparators(backupFolder) + "\".",
                     "A backup has not yet been run on current database.\r\nWould you still like to "
                     "continue the Restore?",
                     "WARNING - This will replace your current database with \r\nthe backup created on "
                     "January 15, 2026. Continue?",
                     "Restore Completed"}));
    QCOMPARE(p.boxes.shown[2].style, 292);
    QVERIFY(!SharedConnection().isOpen());
}

void TestMaintenanceWindows::reminderRules_data() {
    QTest::addColumn<int>("warningDays");
    QTest::addColumn<QString>("previousDate");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("message");
    // Today is 01/15/2026.
    QTest::newRow("never backed up") << 2 << "N/A" << true
                                     << "Warning - This Database Has Never Been Backed Up";
    QTest::newRow("reminder off, never backed up") << 0 << "N/A" << false << "";
    QTest::newRow("reminder off, long ago") << 0 << "01/01/2020" << false << "";
    QTest::newRow("today") << 2 << "01/15/2026" << false << "";
    QTest::newRow("one day ago") << 2 << "01/14/2026" << false << "";
    QTest::newRow("two days ago") << 2 << "01/13/2026" << true
                                  << "Warning - It has been 2 days since your last backup";
    QTest::newRow("one day, reminder at one")
        << 1 << "01/14/2026" << true << "Warning - It has been 1 day since your last backup";
    QTest::newRow("today, reminder at one") << 1 << "01/15/2026" << false << "";
    QTest::newRow("a year ago") << 30 << "01/15/2025" << true
                                << "Warning - It has been 365 days since your last backup";
    QTest::newRow("in the future") << 2 << "01/20/2026" << false << "";
    QTest::newRow("neither a date nor N/A") << 2 << "someday" << false << "";
}

void TestMaintenanceWindows::reminderRules() {
    QFETCH(int, warningDays);
    QFETCH(QString, previousDate);
    QFETCH(bool, shown);
    QFETCH(QString, message);
    const QDate today(2026, 1, 15);
    FakeSystemServices clock; // today, as the fake clock has it
    setSystemServices(&clock);
    const auto restoreClock = qScopeGuard([] { setSystemServices(nullptr); });
    QCOMPARE(clock.now().date(), today);
    QCOMPARE(BackupReminderDue(warningDays, previousDate, today), shown);
    if (shown) {
        session().PrefPreviousDate = previousDate;
        forBackupWarning w(session());
        w.SetLabel();
        QCOMPARE(control<QLabel>(&w, QStringLiteral("labMessage"))->text(), message);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kestrova Pro"));
    }
}

void TestMaintenanceWindows::reminderYesBacksUp() {
    Program p;
    whenModal<forBackupWarning>([&](forBackupWarning* w) {
        QCOMPARE(control<QLabel>(w, QStringLiteral("labMessage"))->text(),
                 QStringLiteral("Warning - This Database Has Never Been Backed Up"));
        whenModal<forBackup>([&](forBackup* b) { click(b, QStringLiteral("butBackup")); });
        click(w, QStringLiteral("butYes"));
    });
    ShowBackupWarning(session(), nullptr);
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
    QVERIFY(!SharedConnection().isOpen()); // the backup closed it; shut-down does not close it again
    db::verifyDatabaseFile(p.backupFolder + QStringLiteral("KVHomeA-backup.mdb"), DatabaseKey());
    QCOMPARE(p.preference(QStringLiteral("Previous Date")), QStringLiteral("01/15/2026"));
    QCOMPARE(p.preference(QStringLiteral("Warning Days")), QStringLiteral("2"));
}

void TestMaintenanceWindows::reminderNoAndDoNotShowAgain() {
    Program p;
    whenModal<forBackupWarning>([&](forBackupWarning* w) {
        control<QCheckBox>(w, QStringLiteral("cbDoNotShow"))->setChecked(true);
        click(w, QStringLiteral("butNo"));
    });
    ShowBackupWarning(session(), nullptr);
    QVERIFY(p.boxes.shown.isEmpty());
    QCOMPARE(p.preference(QStringLiteral("Warning Days")), QStringLiteral("0"));
    QCOMPARE(p.modifier(QStringLiteral("Warning Days")), QStringLiteral("BKUP"));
    QVERIFY(!QFile::exists(p.backupFolder + QStringLiteral("KVHomeA-backup.mdb")));
}

// The reminder opens with the keys on Yes: a blank or a letter typed on presses nothing and sets no
// check box (it would turn the reminder off), and shows what was typed as a message box does; Alt
// and No's letter answers it. The backup it leads to takes no blank either.
void TestMaintenanceWindows::reminderTakesNoBlankOrLetterAsItsAnswer() {
    Program p;
    platform::installKeysInOrder();
    platform::installQuestionKeys();
    platform::installOpeningKeys();
    bool stillAsking = false;
    bool keysOnYes = false;
    QString showed;
    bool showedWhole = false;
    whenModal<forBackupWarning>([&](forBackupWarning* w) {
        // Alt and a letter reach the window's buttons once it is the active window, which comes
        // after it shows: by then a loaded machine has not always made it so.
        if (!QTest::qWaitForWindowActive(w)) {
            w->reject();
            return;
        }
        QWidget* keys = w->focusWidget();
        keysOnYes = keys == w->findChild<QPushButton*>(QStringLiteral("butYes"));
        QTest::keyClick(keys, Qt::Key_Space);
        QTest::keyClicks(keys, QStringLiteral("y nx"));
        QTest::keyClick(keys, Qt::Key_Backspace);
        stillAsking = w->isVisible();
        if (const auto* line = w->findChild<QLabel*>(QLatin1String(platform::TypedWhileAskedLabelName));
            line && line->isVisible()) {
            showed = line->text();
            // Above the buttons, inside the window.
            showedWhole =
                w->rect().contains(line->geometry()) &&
                line->geometry().bottom() < w->findChild<QPushButton*>(QStringLiteral("butYes"))->y();
        }
        QTest::keyClick(w->focusWidget(), Qt::Key_N, Qt::AltModifier);
    });
    ShowBackupWarning(session(), nullptr);
    QVERIFY(keysOnYes);
    QVERIFY(stillAsking);
    QCOMPARE(showed, platform::TypedWhileAskedLine(QStringLiteral(" y n")));
    QVERIFY(showedWhole);
    QVERIFY(p.boxes.shown.isEmpty());
    QVERIFY(!QFile::exists(p.backupFolder + QStringLiteral("KVHomeA-backup.mdb")));
    QCOMPARE(p.preference(QStringLiteral("Warning Days")), QStringLiteral("2")); // still on

    // Enter on Yes goes on to the backup's own question, the same: a blank on Backup starts nothing;
    // Enter does.
    bool backupAsking = false;
    whenModal<forBackupWarning>([&](forBackupWarning* w) {
        whenModal<forBackup>([&](forBackup* b) {
            if (!QTest::qWaitForWindowActive(b)) {
                b->reject();
                return;
            }
            QWidget* keys = b->focusWidget();
            QVERIFY(qobject_cast<QPushButton*>(keys));
            QTest::keyClick(keys, Qt::Key_Space);
            QTest::keyClicks(keys, QStringLiteral("b"));
            backupAsking =
                b->isVisible() && !QFile::exists(p.backupFolder + QStringLiteral("KVHomeA-backup.mdb"));
            QTest::keyClick(b->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    ShowBackupWarning(session(), nullptr);
    QVERIFY(backupAsking);
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
}

// Opened for a session that is not the one in use, the windows close and reopen that session's
// connection, read the database's settings into it, caption their messages with its title and
// record the backup's day in it; the session in use is left as it was.
void TestMaintenanceWindows::theWindowsWorkInTheSessionTheyAreHanded() {
    Program p;
    // The database names a backup folder of its own, which only a session that reads it knows.
    const QString elsewhere = p.path(QStringLiteral("elsewhere/"));
    QDir().mkpath(elsewhere);
    WritePreference(p.db(), PreferenceApplication, QString(), QStringLiteral("Path"), elsewhere,
                    QStringLiteral("Admin"));
    p.db().close();
    SharedConnection().close();
    session().DatabaseSelector = QStringLiteral("B"); // a database that does not exist
    const QString backupPathInUse = session().PrefBackupPath;

    Session handed;
    handed.AppTitle = QStringLiteral("Kestrova Home (second)");
    handed.DatabaseSelector = QStringLiteral("Active");
    handed.connection().open(p.databasePath(), DatabaseKey());
    const QString backup = elsewhere + QStringLiteral("KVHomeA-backup.mdb");
    {
        forDatabaseUtilities w(handed);
        w.Form_Load();
        QVERIFY(!handed.connection().isOpen());
        w.show();
        whenModal<forBackup>([](forBackup* b) { click(b, QStringLiteral("butBackup")); });
        click(&w, QStringLiteral("butBackup"));
        click(&w, QStringLiteral("butClose"));
    }
    QVERIFY(handed.connection().isOpen());
    QCOMPARE(handed.connection().path(), p.databasePath());
    QVERIFY(!SharedConnection().isOpen());
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
    QCOMPARE(p.boxes.last().caption, std::optional<QString>(handed.AppTitle));
    db::verifyDatabaseFile(backup, DatabaseKey());
    QCOMPARE(handed.PrefPreviousDate, QStringLiteral("01/15/2026"));
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
    QCOMPARE(session().PrefBackupPath, backupPathInUse);

    // The reminder: the handed session's day, its database, its connection closed for the backup.
    QVERIFY(QFile::remove(backup));
    handed.PrefPreviousDate = QStringLiteral("01/10/2026");
    p.boxes.shown.clear();
    QString message;
    whenModal<forBackupWarning>([&](forBackupWarning* w) {
        message = control<QLabel>(w, QStringLiteral("labMessage"))->text();
        whenModal<forBackup>([](forBackup* b) { click(b, QStringLiteral("butBackup")); });
        click(w, QStringLiteral("butYes"));
    });
    ShowBackupWarning(handed, nullptr);
    QCOMPARE(message, QStringLiteral("Warning - It has been 5 days since your last backup"));
    QCOMPARE(p.boxes.texts(), QStringList{QStringLiteral("Backup Completed")});
    QCOMPARE(p.boxes.last().caption, std::optional<QString>(handed.AppTitle));
    QVERIFY(!handed.connection().isOpen());
    db::verifyDatabaseFile(backup, DatabaseKey());
    QCOMPARE(handed.PrefPreviousDate, QStringLiteral("01/15/2026"));
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
}

KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestMaintenanceWindows)
#include "tst_maintenancewindows.moc"
