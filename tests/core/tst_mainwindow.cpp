// The main window: start-up, its caption, toolbar and menus, the windows it opens through the
// entry points of other subsystems, the pending-changes question and the shut-down.
#include "OtherScreen.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include "codetables/forLookup.h"
#include "codetables/forMaintainCodeTable.h"
#include "codetables/forSetup.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/ReadableBoxes.h"
#include "services/JetUtilities.h"
#include "services/RegistryPreferences.h"
#include "shell/LoginRoutines.h"
#include "shell/MainRoutines.h"
#include "shell/WebLinks.h"
#include "shell/forAbout.h"
#include "shell/forLogin.h"
#include "shell/forMDIMain.h"
#include "shell/forPreferences.h"
#include "shell/forSetupUser.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace testsupport;
using platform::CrLf;
namespace mb = platform::mb;

namespace {

// A child window standing in for the windows of other subsystems; it may refuse to close.
class FakeChild : public QWidget {
public:
    // The one name serves as object name and title. The tests recognise a child by its object
    // name, as in the check for "forPrint" on the active window, and the Window menu lists it by
    // its title, so a child called "forRecords" appears there as "&1 forRecords".
    FakeChild(const QString& name, bool refuse = false) : m_refuse(refuse) {
        setObjectName(name);
        setWindowTitle(name);
        resize(200, 150);
    }

protected:
    // Qt hands over a close event already accepted, so doing nothing lets the close go through.
    // Only a refusing child changes that by ignoring the event, which keeps it open and with it
    // the main window that asked it to close.
    void closeEvent(QCloseEvent* event) override {
        if (m_refuse)
            event->ignore();
    }

private:
    bool m_refuse;
};

// Openers that record their calls and hand out stand-in windows.
struct RecordedOpeners {
    QString reminderSays; // the backup reminder's message, as the session gives it when it shows
    // The functions filled in by the constructor capture this, so a RecordedOpeners must not be
    // copied or moved, and it has to outlive the windows that were given its table. The tests
    // therefore declare it before the main window, which C++ then destroys first.
    WindowOpeners table;
    // One string for each recorded call, the opener's name followed by its arguments, in the order
    // the calls came. Tests compare the whole list, so an additional call or a changed order fails
    // them as well. They clear it when a second phase begins.
    QStringList calls;
    // A QPointer turns null by itself when its window is deleted. The contacts opener then makes a
    // new window at the next request, and a test can wait for printChooser to become null as the
    // sign that the chooser is really gone.
    QPointer<FakeChild> contacts;
    QPointer<FakeChild> printChooser;
    // Read at the time documentsOpen is called, through the captured this, so a test can switch it
    // after the main window was made and the next click already sees the new answer.
    bool rtfOpen = false;

    // Fills the table so that the main window finds its openers set, which is also what enables
    // its buttons and menu items. Openers that return a window record the call first and then hand
    // out a FakeChild; the others only record.
    RecordedOpeners() {
        WindowOpeners& o = table;
        // Makes a new window at each call and gives it no parent, so whoever asked for it has to
        // take it over. Two requests for the same person therefore give two windows, which the
        // test of the keys handed back uses to get two record windows.
        o.records = [this](Session&, Workspace&, int id) {
            calls << QStringLiteral("records %1").arg(id);
            return new FakeChild(QStringLiteral("forRecords"));
        };
        o.toDoList = [this](Session&, Workspace&, int id, const QDateTime& date) {
            calls << QStringLiteral("toDoList %1 %2").arg(id).arg(date.toString(Qt::ISODate));
            return new FakeChild(QStringLiteral("forToDoList"));
        };
        o.attachments = [this](Session&, Workspace&, int id) {
            calls << QStringLiteral("attachments %1").arg(id);
            return new FakeChild(QStringLiteral("forAttachments"));
        };
        o.documents = [this](Session&, const QString& type) {
            calls << QStringLiteral("documents ") + type;
            return new FakeChild(QStringLiteral("forDocumentsSimple"));
        };
        // A question rather than an opening, so it leaves no entry in calls. That matters to the
        // test which clicks Documents while rtfOpen is true and then expects calls to be empty.
        // Kinds other than "RTF" are answered with false.
        o.documentsOpen = [this](const QString& type) { return type == QLatin1String("RTF") && rtfOpen; };
        // A single window: as long as the earlier one lives, the same pointer is returned,
        // although the call is recorded again. The main window must cope with being handed a child
        // it already shows.
        o.contacts = [this](Session&, Workspace&) {
            calls << QStringLiteral("contacts");
            if (!contacts)
                contacts = new FakeChild(QStringLiteral("forContacts"));
            return contacts.data();
        };
        // Shares its window with printForms below, so there is one chooser whichever of the two
        // entry points is used. The recorded names differ, which is how a test tells a toolbar
        // request ("printChooser 7") from one made by another window ("printForms 3").
        o.printChooser = [this](Session&, int id) {
            calls << QStringLiteral("printChooser %1").arg(id);
            if (!printChooser)
                printChooser = new FakeChild(QStringLiteral("forPrint"));
            return printChooser.data();
        };
        o.printForms = [this](Session&, int id) {
            calls << QStringLiteral("printForms %1").arg(id);
            if (!printChooser)
                printChooser = new FakeChild(QStringLiteral("forPrint"));
            return printChooser.data();
        };
        // Categories are joined with commas, and the last two arguments are put in by a single arg
        // call, so a percent sign within the category list would not be taken for a place marker.
        // Person 3 with <ALL> and MEDICAL, MEDICAL chosen, reads "caseNotesPrint 3 <ALL>,MEDICAL
        // MEDICAL".
        o.caseNotesPrint = [this](Session&, int id, const QStringList& categories, const QString& category,
                                  QWidget*) {
            calls << QStringLiteral("caseNotesPrint %1 %2 %3").arg(id).arg(categories.join(','), category);
        };
        o.generalContactsPrint = [this](Session&, QWidget*, const QStringList& types) {
            calls << QStringLiteral("generalContactsPrint ") + types.join(',');
        };
        // Records the destination, report file, person and selection. The two trailing strings are
        // unnamed and left out of the record, so no test here says anything about their values.
        o.printReport = [this](Session&, int dest, const QString& file, int id, const QString& selection,
                               const QString&, const QString&) {
            calls << QStringLiteral("printReport %1 %2 %3 %4").arg(dest).arg(file).arg(id).arg(selection);
        };
        o.codeTables = [this](Session&, QWidget*) { calls << QStringLiteral("codeTables"); };
        o.errorLogPrint = [this](Session&, QWidget*) { calls << QStringLiteral("errorLogPrint"); };
        o.databaseUtilities = [this](Session&, QWidget*, const QString& fDB) {
            calls << QStringLiteral("databaseUtilities ") + fDB;
        };
        // Builds the message from the session's date at the moment of the call, and from the clock
        // the platform services supply. A test can thus see which date the shut-down had in the
        // session when it asked for the reminder, and not just that it asked.
        o.backupWarning = [this](Session& session, QWidget*) {
            calls << QStringLiteral("backupWarning");
            reminderSays =
                BackupWarningText(session.PrefPreviousDate, platform::systemServices().now().date());
        };
        o.clearAlertHolds = [this](Session&) { calls << QStringLiteral("clearAlertHolds"); };
        // The user's name is recorded to prove the order of the start-up:
        // "releaseAbandonedAlertHolds Mary" can come about only if the log-in had already set
        // CurrentUserID when this was called.
        o.releaseAbandonedAlertHolds = [this](Session& session) {
            calls << QStringLiteral("releaseAbandonedAlertHolds ") + session.CurrentUserID;
        };
        o.unloadAlerts = [this] { calls << QStringLiteral("unloadAlerts"); };
        // The recorded words are "loadAlertTimer" and, for the opener below, "unloadAlertTimer",
        // not the names of the table's members. Expected lists in the tests have to use the
        // recorded spelling.
        o.loadAlertPolling = [this](Session&, Workspace&) { calls << QStringLiteral("loadAlertTimer"); };
        o.unloadAlertPolling = [this] { calls << QStringLiteral("unloadAlertTimer"); };
    }
};

// Looks the action up by object name among the window's descendants. findChild gives null for an
// unknown name and the callers use the result at once, so renaming an action in the main window
// means renaming it in these tests too.
QAction* action(QWidget* window, const QString& name) {
    return window->findChild<QAction*>(name);
}

// Lists a menu from top to bottom with "-" for a separator, so that one list comparison covers
// texts, order and grouping. Texts come back raw, with the "&" that marks an access key still in
// them.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* item : menu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Logs in through the log-in window as soon as it shows.
void logInWhenAsked(const QString& name, const QString& password) {
    // The function is registered first and runs later, when the log-in window is up inside the
    // blocking start-up call. Name and password are therefore captured by value: the references
    // given to logInWhenAsked may be gone by then. It has to be called before MDIForm_Load.
    whenModal<forLogin>([name, password](forLogin* login) {
        control<QLineEdit>(login, QStringLiteral("tbFirstName"))->setText(name);
        control<QLineEdit>(login, QStringLiteral("tbPassword"))->setText(password);
        QTest::mouseClick(control<QPushButton>(login, QStringLiteral("cmdContinue")), Qt::LeftButton);
    });
}

// Answers the log-in window with its Exit button, so that MDIForm_Load comes back with false. The
// optional flag is set when the window really showed; it stays as the caller left it otherwise,
// and it must live until the start-up call has returned.
void exitWhenAsked(bool* shown = nullptr) {
    whenModal<forLogin>([shown](forLogin* login) {
        if (shown)
            *shown = true;
        QTest::mouseClick(control<QPushButton>(login, QStringLiteral("comExit")), Qt::LeftButton);
    });
}

// Reads one number through the fixture's connection rather than the program's SharedConnection, so
// it can look into the database after the shut-down has closed the latter. It serves for a stored
// value such as PeopleID as well as for a Count(*).
int count(ProgramFolder& program, const QString& sql) {
    return program.db().scalar(sql).toInt();
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. Each test sets up its own
// ProgramFolder and main window, while session() and SharedConnection() are shared by the whole
// process. Most tests drive the real window by its buttons, actions and keys, with modal dialogs
// answered by functions registered beforehand.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The rules for keys and input, as the program installs them.
    void initTestCase() {
        // Qt Test calls initTestCase once, before the first test. The rules have to be in place
        // before the first window is made, since several tests depend on what Escape, Enter and
        // the access keys do.
        platform::installInputRules();
        platform::installReadableBoxes();
    }
    // Called after each test and after each data row, also when the test failed. The tests write
    // freely into the shared session (user, person, title), and captionRules for one starts from
    // an empty AppTitle, so that state must not carry over to the next test.
    void cleanup() { resetLoggedInState(); }

    void startUpCopiesTheShippedDatabase();
    void startUpPaintsTheLogInWindowFirst();
    // Qt Test pairs a slot with the one of the same name plus "_data": the latter fills the table,
    // then the test runs once for each row. Renaming one of the pair without the other breaks the
    // connection, and QFETCH then finds no data.
    void aNewDatabaseIsToldWhereTheProgramWasUsedBefore_data();
    void aNewDatabaseIsToldWhereTheProgramWasUsedBefore();
    void startUpKeepsAnExistingDatabase();
    void startUpLeavesAFileThatHoldsNoDatabase();
    void startUpWithoutAnyDatabaseReportsAndEnds();
    void firstLogInOnAnEmptyDatabaseAndShutDown();
    void startUpOpensThePreviousCase_data();
    void startUpOpensThePreviousCase();
    void startUpFailingAfterLogInLogsTheUserOut();
    void captionRules();

    void backupReminderRule_data();
    void backupReminderRule();
    void theReminderKnowsAnotherScreensBackup_data();
    void theReminderKnowsAnotherScreensBackup();
    void cleanUpGoesOnAfterAFailingStep();

    void pendingChangesQuestion_data();
    void pendingChangesQuestion();
    void aChildThatRefusesKeepsTheProgramOpen();

    void menusAndToolbarCaptions();
    void itemsWithoutAWindowAreDisabled();
    void buttonsOpenTheirWindows();
    void workspaceRequestsGoToTheOpeners();
    void singleWindowsOpenOnce();
    void previousCaseMessages();
    void webLinksAndHelp();
    void unknownTags();
    void windowMenuListsAndArranges();
    void aClosingWindowHandsTheKeysBack_data();
    void aClosingWindowHandsTheKeysBack();
    void usersMenu();
    void selectUserToEditOpensTheChosenAccount();
    void theLookupForARecordsPersonStartsOnThatPerson_data();
    void theLookupForARecordsPersonStartsOnThatPerson();
    void dialogsOfTheMenusOpenReadyForTheKeys();
    void aboutBoxFromTheHelpMenu();
};

// The simplest start-up: an empty database is shipped, none is installed, and the user leaves at
// the log-in window. What must remain is the copied database and a backup folder, although nobody
// ever logged in.
void TestMainWindow::startUpCopiesTheShippedDatabase() {
    ProgramFolder program;
    program.shipEmptyDatabase();
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    // Registered before the start-up because MDIForm_Load does not return until the log-in window
    // has been answered.
    exitWhenAsked();
    QVERIFY(!main.MDIForm_Load());
    QCOMPARE(session().InstallFolder, program.folder);
    QVERIFY(QFile::exists(program.databasePath()));
    QVERIFY(QDir(program.path(QStringLiteral("Backup"))).exists());
    // Opened through a connection of its own, apart from SharedConnection, to show that the copied
    // file can be read with DatabaseKey and is not just a file of the right name.
    platform::db::Connection copy;
    copy.open(program.databasePath(), DatabaseKey()); // the copy opens with the key
    // A first start is quiet: nothing was ever kept here.
    QVERIFY2(program.boxes.shown.isEmpty(), qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    // The backup folder is the owner's alone.
    QCOMPARE(QFile::permissions(program.path(QStringLiteral("Backup"))) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    // Nobody logged in: the window unloaded, and the shut-down found no connection to work on.
    QVERIFY(!main.isVisible());
    // These two steps need no database. After a real log-in the same shut-down goes on with
    // clearAlertHolds and, when one is due, the backup reminder, as
    // firstLogInOnAnEmptyDatabaseAndShutDown expects.
    QCOMPARE(openers.calls,
             (QStringList{QStringLiteral("unloadAlertTimer"), QStringLiteral("unloadAlerts")}));
}

// The log-in window is the first thing painted: the main window's controls, the main window itself,
// its toolbar's pictures and the key of the database (a deliberately slow derivation) all come
// after it.
void TestMainWindow::startUpPaintsTheLogInWindowFirst() {
    // The order is proved by a snapshot taken at the first paint of the log-in window, and by
    // waiting, while that window is still open, for the work that was put off until later.
    ProgramFolder program;
    program.installCompleteDatabase();
    program.db().close();
    // Earlier tests in this process may have derived the key already. Forgetting it forces this
    // start-up to derive it again; otherwise the count would stay at 0 and the later wait for
    // exactly one derivation would fail.
    platform::db::forgetDerivedKeys();
    const int derivationsBefore = platform::db::keyDerivations();
    // With this setting the constructor leaves the controls to be made once the log-in window
    // shows. The other tests use the default and can look up buttons and actions right after
    // construction.
    forMDIMain main(session(), {}, nullptr, forMDIMain::Controls::AfterLogInShows);
    // An event filter that takes its snapshot once. It has no signals or slots and so needs no
    // Q_OBJECT, which a class local to a function could not have. The starting value -1 keeps a
    // filter that never fired from passing for "no derivation yet".
    struct AtFirstPaint : QObject {
        forMDIMain* main = nullptr;
        int derivationsBefore = 0;
        bool painted = false;
        bool mainShown = false;
        bool mainMade = false;
        int derivations = -1;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // A filter sees the event before the widget does, so the values describe the moment
            // just before the log-in window draws itself for the first time. The painted flag
            // keeps later paints, by which time the main window exists, from overwriting them.
            if (!painted && event->type() == QEvent::Paint && qobject_cast<forLogin*>(watched)) {
                painted = true;
                mainShown = main->isVisible();
                mainMade = main->findChild<QMdiArea*>() != nullptr;
                derivations = platform::db::keyDerivations() - derivationsBefore;
            }
            // False passes the event on. Returning true would swallow the paint, and the window
            // whose painting is being tested would stay undrawn.
            return false;
        }
    } firstPaint;
    firstPaint.main = &main;
    firstPaint.derivationsBefore = derivationsBefore;
    // Installed on the application, because the log-in window is created inside MDIForm_Load and
    // there is no object yet to put a filter on.
    qApp->installEventFilter(&firstPaint);
    bool iconsAfterPaint = false;
    whenModal<forLogin>([&](forLogin* login) {
        // The QTRY macros keep the event loop turning while they wait, which is what lets the
        // postponed work go ahead underneath the open log-in window.
        QTRY_VERIFY(firstPaint.painted);
        QTRY_VERIFY(main.isVisible());
        // Exactly one: the slow derivation has to happen while the user is still at the log-in
        // window, and its result must be reused instead of being worked out a second time.
        QTRY_COMPARE(platform::db::keyDerivations() - derivationsBefore, 1);
        // Until then the buttons hold a blank picture of the same size.
        const QImage picture = control<QToolButton>(&main, QStringLiteral("tlbMain_Access"))
                                   ->icon()
                                   .pixmap(24, 24)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
        // A blank picture has alpha 0 throughout, so a single pixel above 0 proves that the real
        // icon arrived. The conversion to ARGB32 beforehand fixes the pixel layout, whatever
        // format the pixmap came in.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                iconsAfterPaint = iconsAfterPaint || qAlpha(picture.pixel(x, y)) > 0;
        // The main window has appeared in the meantime, and must not have taken over from the
        // log-in window as the modal one.
        QCOMPARE(QApplication::activeModalWidget(), login);
        QTest::mouseClick(control<QPushButton>(login, QStringLiteral("comExit")), Qt::LeftButton);
    });
    QVERIFY(!main.MDIForm_Load());
    qApp->removeEventFilter(&firstPaint);
    QVERIFY(firstPaint.painted);
    QVERIFY(!firstPaint.mainShown);
    QVERIFY(!firstPaint.mainMade);
    QCOMPARE(firstPaint.derivations, 0);
    QVERIFY(iconsAfterPaint);
}

void TestMainWindow::aNewDatabaseIsToldWhereTheProgramWasUsedBefore_data() {
    // The "sign" is a key word that picks the branch which prepares the machine in the test;
    // "told" says whether the notice about a new, empty database must come. Rows with false guard
    // against alarming someone who starts the program for the first time.
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("told");
    QTest::newRow("a first start") << "none" << false;
    QTest::newRow("a backup in the program's backup folder") << "backup" << true;
    QTest::newRow("a backup in the folder the settings name") << "backup elsewhere" << true;
    QTest::newRow("another database file in the backup folder") << "other file" << false;
    QTest::newRow("the last user stored at a log-in") << "user" << true;
    QTest::newRow("the backup location stored at a log-in") << "location" << true;
}

void TestMainWindow::aNewDatabaseIsToldWhereTheProgramWasUsedBefore() {
    QFETCH(QString, sign);
    QFETCH(bool, told);
    ProgramFolder program;
    program.shipEmptyDatabase();
    QTemporaryDir elsewhere;
    // The backup folder is made for each row, including those which expect no notice. An existing
    // but empty folder must therefore not count as a sign of earlier use.
    QVERIFY(QDir().mkpath(program.path(QStringLiteral("Backup"))));
    // Writes a single byte, so the file is no real database. The rows that expect the notice thus
    // show that the file's name and place are enough, without its content being readable. The
    // QVERIFY inside leaves only the lambda, though it still marks the test as failed.
    const auto touch = [](const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    if (sign == QLatin1String("backup")) {
        touch(program.path(QStringLiteral("Backup/KVHomeA-backup.mdb")));
    } else if (sign == QLatin1String("backup elsewhere")) {
        touch(elsewhere.filePath(QStringLiteral("KVHomeA-backup.mdb")));
        // The machine's settings name the folder (no log-in of this user stored anything).
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        registry.Root = HKEY_LOCAL_MACHINE;
        registry.SaveSetting(RegistryAppName, RegistrySection, BackupLocationValue, elsewhere.path(), REG_SZ);
        // Guards the meaning of this row: the registry must not already look like an earlier
        // log-in, or the notice could come for that reason instead of for the backup in the named
        // folder.
        QVERIFY(!RegistryHoldsEarlierLogIn());
    } else if (sign == QLatin1String("other file")) {
        touch(program.path(QStringLiteral("Backup/notes.txt")));
    } else if (sign == QLatin1String("user")) {
        // The name goes through the session into the registry and is then cleared from the
        // session, so that at start-up the registry is the one place that still knows of Ann.
        session().RememberedUserID = QStringLiteral("Ann");
        WriteRegistryPreferences(session());
        session().RememberedUserID.clear();
    } else if (sign == QLatin1String("location")) {
        WriteRegistryBackupFolder(program.path(QStringLiteral("Backup")));
    }
    forMDIMain main{session()};
    exitWhenAsked();
    QVERIFY(!main.MDIForm_Load());
    QVERIFY(QFile::exists(program.databasePath()));
    if (!told) {
        // Joining the box texts into the failure message shows what popped up unexpectedly, which
        // a bare check for an empty list would not. Several tests use the same form.
        QVERIFY2(program.boxes.shown.isEmpty(), qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
        return;
    }
    // The user is told that the database is a new one, and where to find the restore.
    QCOMPARE(program.boxes.shown.size(), 1);
    QVERIFY2(program.boxes.last().text.startsWith(
                 QStringLiteral("No database was found, so a new, empty database was created:")),
             qPrintable(program.boxes.last().text));
    QVERIFY(program.boxes.last().text.contains(QDir::toNativeSeparators(program.databasePath())));
    QVERIFY(program.boxes.last().text.contains(QStringLiteral("Restore")));
    QCOMPARE(program.boxes.last().style, int(mb::Information));
}

// Both a shipped and an installed database are present, so a start-up that copied regardless would
// have something to copy. The installed one holds a single user, Ann, whose row is the evidence
// that it survived.
void TestMainWindow::startUpKeepsAnExistingDatabase() {
    ProgramFolder program;
    program.shipEmptyDatabase();
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    // A maintenance run killed just before left its hidden copy of the database and its journal, in
    // the program folder and in the backup folder this computer knows from the last log-in.
    const QString backupFolder = program.path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(backupFolder));
    WriteRegistryBackupFolder(backupFolder);
    // Three leftovers: the copy beside the database, that copy's journal, and the copy beside the
    // backup. The last lies in a folder known only through the registry, so the clean-up has to
    // read that setting to find it.
    const QStringList leftovers = {
        testsupport::leftoverName(program.databasePath()),
        testsupport::leftoverName(program.databasePath(), QStringLiteral("-journal")),
        testsupport::leftoverName(QDir(backupFolder).filePath(QStringLiteral("KVHomeA-backup.mdb")))};
    for (const QString& path : leftovers)
        QVERIFY(QFile::copy(program.databasePath(), path));
    forMDIMain main{session()};
    exitWhenAsked();
    QVERIFY(!main.MDIForm_Load());
    // Still one user: an empty database copied over the installed one would have lost her. The
    // clean-up of the leftovers must likewise have spared the database itself.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From [User]")), 1);
    QVERIFY(program.boxes.shown.isEmpty());
    for (const QString& path : leftovers)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
}

void TestMainWindow::startUpLeavesAFileThatHoldsNoDatabase() {
    // A database file that lost its content is not replaced by the empty database: only the
    // restore can bring its records back.
    ProgramFolder program;
    program.shipEmptyDatabase();
    {
        // Opening for writing alone creates or truncates the file, which leaves it at 0 bytes. The
        // inner braces close it again before the start-up looks at it.
        QFile file(program.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    forMDIMain main{session()};
    exitWhenAsked();
    QVERIFY(!main.MDIForm_Load());
    // Still 0 bytes, although an empty database was shipped and could have been copied. Existence
    // of the file decides here, not its size.
    QCOMPARE(QFileInfo(program.databasePath()).size(), 0);
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestMainWindow::startUpWithoutAnyDatabaseReportsAndEnds() {
    // Nothing is shipped and nothing installed, so the start-up has no database to open and
    // nothing to copy. It must fail before the log-in window, which is why the exit function is
    // registered with a flag that has to remain false.
    ProgramFolder program;
    forMDIMain main{session()};
    bool loginShown = false;
    exitWhenAsked(&loginShown);
    QVERIFY(!main.MDIForm_Load());
    QVERIFY(!loginShown);
    QCOMPARE(program.boxes.shown.size(), 1);
    QVERIFY(program.boxes.last().text.startsWith(QStringLiteral("Unexpected Error 53 In MDIForm_Load") +
                                                 CrLf + CrLf));
    QCOMPARE(program.boxes.last().style, int(mb::Critical));
    // The optional holds an empty string: a caption was passed to the box, and it was empty. That
    // differs from std::nullopt, which unknownTags expects for a box that got no caption at all.
    QCOMPARE(program.boxes.last().caption, std::optional<QString>(QString()));
    QVERIFY(!QFile::exists(program.databasePath()));
    QVERIFY(!main.isVisible());
    QVERIFY(!SharedConnection().isOpen());
}

// Follows one user from the first log-in on an empty database to the end of the program. The name
// is typed as "mary", and from there on appears as "Mary" in the set-up window, the caption, the
// session and the tables.
void TestMainWindow::firstLogInOnAnEmptyDatabaseAndShutDown() {
    ProgramFolder program;
    program.shipEmptyDatabase();
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    bool prefilled = false;
    whenModal<forLogin>([&](forLogin* login) {
        // Registered inside the log-in function and before its click on Continue, since the click
        // itself brings up the user set-up window and does not return until that one is closed.
        whenModal<forSetupUser>([&](forSetupUser* users) {
            // The result goes into a flag that is checked after the start-up. The name and
            // password typed at the log-in must have been carried over, so that the new user has
            // only the confirmation left to type before saving.
            prefilled =
                control<QLineEdit>(users, QStringLiteral("tbUserID"))->text() == QLatin1String("Mary") &&
                control<QLineEdit>(users, QStringLiteral("tbNew"))->text() == QLatin1String("Secret1");
            control<QLineEdit>(users, QStringLiteral("tbConfirm"))->setText(QStringLiteral("Secret1"));
            QTest::mouseClick(control<QPushButton>(users, QStringLiteral("comSave")), Qt::LeftButton);
        });
        control<QLineEdit>(login, QStringLiteral("tbFirstName"))->setText(QStringLiteral("mary"));
        control<QLineEdit>(login, QStringLiteral("tbPassword"))->setText(QStringLiteral("Secret1"));
        QTest::mouseClick(control<QPushButton>(login, QStringLiteral("cmdContinue")), Qt::LeftButton);
    });
    const bool loggedIn = main.MDIForm_Load();
    QVERIFY2(loggedIn, qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    // A first start on a new database: no box at all.
    QVERIFY2(program.boxes.shown.isEmpty(), qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(prefilled);
    QCOMPARE(main.windowTitle(), QStringLiteral("Kestrova Home - Mary Currently Logged On"));
    QCOMPARE(session().CurrentUserID, QStringLiteral("Mary"));
    QCOMPARE(session().CurrentPeopleID, NewPeopleID);
    QVERIFY(SharedConnection().isOpen());
    // While a user is logged in, a row in the Login table stands for that session. The shut-down
    // below has to remove it again, which is why the table is counted a second time there.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Login Where UserID = 'Mary'")), 1);
    // The preferences were read (and written with their defaults on the way).
    QCOMPARE(session().PrefWarningDays, short(2));
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
    // Ten rows in a table that was empty at first: reading the preferences writes the defaults for
    // settings not found. A new preference that is stored in the same way changes this number.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Preference")), 10);
    QCOMPARE(openers.calls, (QStringList{QStringLiteral("releaseAbandonedAlertHolds Mary"),
                                         QStringLiteral("loadAlertTimer")}));
    QVERIFY(program.boxes.shown.isEmpty());

    openers.calls.clear();
    // Set by hand to a value the log-in did not give (that was NewPeopleID), so that finding 3 in
    // the User table afterwards proves the shut-down saved the current person.
    session().CurrentPeopleID = 3;
    QTest::mouseClick(main.toolbarButton(QStringLiteral("Exit")), Qt::LeftButton);
    QVERIFY(!main.isVisible());
    QVERIFY(program.boxes.shown.isEmpty()); // Exit asks nothing
    // These checks run after SharedConnection was closed by the shut-down, so they read through
    // the fixture's own connection what was really written to the file.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Login")), 0);
    QCOMPARE(count(program, QStringLiteral("Select PeopleID From [User] Where UserID = 'Mary'")), 3);
    QVERIFY(!SharedConnection().isOpen());
    // Never backed up, and two warning days: the reminder shows.
    QCOMPARE(openers.calls,
             (QStringList{QStringLiteral("unloadAlertTimer"), QStringLiteral("unloadAlerts"),
                          QStringLiteral("clearAlertHolds"), QStringLiteral("backupWarning")}));
}

void TestMainWindow::startUpOpensThePreviousCase_data() {
    QTest::addColumn<int>("previousCase");
    QTest::addColumn<QString>("openPreviousCase");
    QTest::addColumn<bool>("opens");
    // Two conditions must hold together: the stored person is a real one and the preference is
    // "1". Person 5 opens; 0 is the blank person and -1 the new one, and neither stands for a
    // case; and 5 with the preference at "0" opens nothing.
    QTest::newRow("a case") << 5 << "1" << true;
    QTest::newRow("blank person") << 0 << "1" << false;
    QTest::newRow("no case") << -1 << "1" << false;
    QTest::newRow("preference off") << 5 << "0" << false;
}

void TestMainWindow::startUpOpensThePreviousCase() {
    QFETCH(int, previousCase);
    QFETCH(QString, openPreviousCase);
    QFETCH(bool, opens);
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")), 1, previousCase);
    // Written before the start-up under an empty user name, so it applies to the program as a
    // whole and Ann's log-in picks it up.
    WritePreference(program.db(), PreferenceApplication, QString(), QStringLiteral("Open Previous Case"),
                    openPreviousCase, QStringLiteral("SYSTEM"));
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    logInWhenAsked(QStringLiteral("ann"), QStringLiteral("Pass1"));
    QVERIFY(main.MDIForm_Load());
    QCOMPARE(openers.calls.contains(QStringLiteral("records %1").arg(previousCase)), opens);
    // Supplements the check of the calls: that one looks for the row's own number, while this one
    // would also notice a window opened for some other person.
    QCOMPARE(main.CountMDIChildren(), short(opens ? 1 : 0));
    // Closes as the program's own act, so the question about pending changes does not come up and
    // needs no queued answer.
    main.UnloadFromCode();
}

// The log-in succeeds and the failure comes after it, so the start-up has to undo what it has
// done: remove this computer's row, clear the user and close the connection, and that without the
// ordinary shut-down.
void TestMainWindow::startUpFailingAfterLogInLogsTheUserOut() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    // Another computer's row stays.
    program.db().execute(
        QStringLiteral("Insert Into Login (UserID, ComputerName) Values ('Ann', 'OTHERPC')"));
    // A setting that cannot be read ends the start-up after the log-in.
    program.db().execute(
        QStringLiteral("Insert Into Preference (Application, UserID, SettingName, SettingValue) "
                       "Values ('KestrovaHome', '', 'Warning Days', 'soon')"));
    // Closes the fixture's connection so that the start-up opens the prepared database by itself.
    program.db().close();
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    logInWhenAsked(QStringLiteral("ann"), QStringLiteral("Pass1"));
    QVERIFY(!main.MDIForm_Load());

    // One box for the one failure. The error number is 13 because the value "soon" cannot be
    // turned into a number of days.
    QCOMPARE(program.boxes.shown.size(), 1);
    QVERIFY2(program.boxes.last().text.startsWith(QStringLiteral("Unexpected Error 13 In MDIForm_Load")),
             qPrintable(program.boxes.last().text));
    // TESTPC is the name this computer goes by in the tests. Removing the row by user alone would
    // also have logged Ann out on OTHERPC, which the next check rules out.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Login Where ComputerName = 'TESTPC'")), 0);
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Login Where ComputerName = 'OTHERPC'")), 1);
    QVERIFY(session().CurrentUserID.isEmpty());
    QVERIFY(!main.isVisible());
    QVERIFY(!SharedConnection().isOpen());
    // The failure was logged while the user was still logged in.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From ErrorLog Where SubName = 'MDIForm_Load' "
                                           "And UserID = 'Ann' And ErrorNumber = 13")),
             1);
    // No shut-down ran on top of it.
    QVERIFY(!openers.calls.contains(QStringLiteral("unloadAlerts")));
}

void TestMainWindow::captionRules() {
    ProgramFolder program;
    forMDIMain main{session()};
    QCOMPARE(main.windowTitle(), QStringLiteral("Kestrova Home"));
    QCOMPARE(session().AppTitle, QString()); // empty until the first log-in
    // Sets two things at once: the session's AppTitle, which message boxes take as their caption,
    // and the window's title. AppTitle stays the bare program name even when the window's title
    // goes on to name the user.
    SetMainCaption(session(), &main);
    QCOMPARE(session().AppTitle, QStringLiteral("Kestrova Home"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Kestrova Home"));
    session().CurrentUserID = QStringLiteral("Ann");
    SetMainCaption(session(), &main);
    QCOMPARE(main.windowTitle(), QStringLiteral("Kestrova Home - Ann Currently Logged On"));
}

void TestMainWindow::backupReminderRule_data() {
    // The fixed clock says 01/15/2026.
    QTest::addColumn<int>("warningDays");
    QTest::addColumn<QString>("previousDate");
    QTest::addColumn<bool>("reminds");
    // The reminder is due when the days since the backup reach the warning days. From 01/13 to
    // 01/15 are 2 days, so 2 warning days remind, while 01/14 with its 1 day does not. With 1
    // warning day, 01/14 is enough. Zero or fewer warning days switch the reminder off, even for
    // "N/A".
    QTest::newRow("reminder off") << 0 << "N/A" << false;
    QTest::newRow("reminder off, old backup") << 0 << "01/01/2020" << false;
    QTest::newRow("never backed up") << 2 << "N/A" << true;
    QTest::newRow("one day ago") << 2 << "01/14/2026" << false;
    QTest::newRow("two days ago") << 2 << "01/13/2026" << true;
    QTest::newRow("long ago") << 2 << "12/01/2025" << true;
    QTest::newRow("today") << 2 << "01/15/2026" << false;
    QTest::newRow("one day, one warning day") << 1 << "01/14/2026" << true;
    // A backup dated tomorrow lies -1 days back, which is less than the 1 warning day, so a clock
    // that was set back brings up no reminder.
    QTest::newRow("in the future") << 1 << "01/16/2026" << false;
    // Only the exact text "N/A" means never backed up. Other text that is no date, and an empty
    // value, give no reminder rather than an error.
    QTest::newRow("neither N/A nor a date") << 2 << "never" << false;
    QTest::newRow("empty") << 2 << "" << false;
    QTest::newRow("negative warning days") << -1 << "N/A" << false;
}

void TestMainWindow::backupReminderRule() {
    QFETCH(int, warningDays);
    QFETCH(QString, previousDate);
    QFETCH(bool, reminds);
    const QDate today(2026, 1, 15);
    QCOMPARE(BackupReminderDue(warningDays, previousDate, today), reminds);

    // CleanUp calls the reminder window through its entry point by the same rule, over what the
    // database holds as it asks: here written after the log-in read "N/A" and 2 days.
    ProgramFolder program;
    program.installCompleteDatabase();
    RecordedOpeners openers;
    // CleanUp works on the shared connection, and a log-in would have opened it. Here it is opened
    // by hand, so that the shut-down can be tested without a main window.
    SharedConnection().open(program.databasePath(), DatabaseKey());
    // Leaves "N/A" and 2 days in the session, values that would bring the reminder up. In the row
    // "today" the database then says 01/15/2026, so a CleanUp that trusted the session instead of
    // reading again would remind wrongly and fail the row.
    ReadPreferences(SharedConnection(), session());
    WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Warning Days"),
                    QString::number(warningDays), QStringLiteral("Bob"));
    WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Previous Date"),
                    previousDate, QStringLiteral("BKUP"));
    CleanUp(session(), openers.table, nullptr);
    QCOMPARE(openers.calls.contains(QStringLiteral("backupWarning")), reminds);
    QVERIFY(!SharedConnection().isOpen());
    QVERIFY(program.boxes.shown.isEmpty());
}

// Two screens on one database, both logged in: a backup made on the first counts at the exit of the
// second, whose reminder says when it was made (or none comes when it is recent).
void TestMainWindow::theReminderKnowsAnotherScreensBackup_data() {
    QTest::addColumn<QString>("backedUpOn"); // by the first screen, after the second logged in
    QTest::addColumn<bool>("reminds");
    QTest::addColumn<QString>("says");
    QTest::newRow("today: no reminder") << "01/15/2026" << false << "";
    QTest::newRow("two days ago") << "01/13/2026" << true
                                  << "Warning - It has been 2 days since your last backup";
}

void TestMainWindow::theReminderKnowsAnotherScreensBackup() {
    QFETCH(QString, backedUpOn);
    QFETCH(bool, reminds);
    QFETCH(QString, says);
    ProgramFolder program;
    program.installCompleteDatabase();
    RecordedOpeners openers;
    SharedConnection().open(program.databasePath(), DatabaseKey());
    ReadPreferences(SharedConnection(), session());
    QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
    {
        // Writes through the other screen's own connection, so the session of this test learns
        // nothing of it. The braces end that screen before the shut-down of this one begins.
        testsupport::OtherScreen first(program, QStringLiteral("Bob"));
        WritePreference(first.s.connection(), PreferenceApplication, QString(),
                        QStringLiteral("Previous Date"), backedUpOn, QStringLiteral("BKUP"));
    }
    CleanUp(session(), openers.table, nullptr);
    QCOMPARE(openers.calls.contains(QStringLiteral("backupWarning")), reminds);
    // With the clock at 01/15/2026 and a backup on 01/13 the text says 2 days. In the row without
    // a reminder the opener is not called, so the text remains empty, as the row expects.
    QCOMPARE(openers.reminderSays, says);
    // The date in the session must have been replaced too, since the reminder's text is made from
    // it and not from the database.
    QCOMPARE(session().PrefPreviousDate, backedUpOn);
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestMainWindow::cleanUpGoesOnAfterAFailingStep() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    RecordedOpeners openers;
    // Replaces one opener by one that throws, in the middle of the shut-down: saving the person
    // and ending the log-in have to work in spite of it, and so does the reminder.
    openers.table.clearAlertHolds = [](Session&) {
        throw platform::Error(platform::dberr::Generic, QStringLiteral("Alerts unavailable"));
    };
    SharedConnection().open(program.databasePath(), DatabaseKey());
    ReadPreferences(SharedConnection(), session());
    session().CurrentUserID = QStringLiteral("Ann");
    session().CurrentPeopleID = 8;
    // Makes the log-in row that a real log-in would have left, so that the count of 0 further down
    // shows a row removed and not one that never existed.
    LogInUser(SharedConnection(), session().CurrentUserID, QStringLiteral("TESTPC"));
    CleanUp(session(), openers.table, nullptr);
    // The failing step is reported once, with the error number that the thrown Generic error
    // carries, and the shut-down then continues by itself.
    QCOMPARE(program.boxes.shown.size(), 1);
    QVERIFY(program.boxes.last().text.startsWith(QStringLiteral("Unexpected Error -2147467259 In CleanUp") +
                                                 CrLf));
    QCOMPARE(program.boxes.last().caption, std::optional<QString>(QString()));
    // The steps around the failing one ran.
    QCOMPARE(count(program, QStringLiteral("Select PeopleID From [User] Where UserID = 'Ann'")), 8);
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From Login")), 0);
    QVERIFY(openers.calls.contains(QStringLiteral("backupWarning")));
    QVERIFY(!SharedConnection().isOpen());
    // The failure was logged while the connection was still open.
    QCOMPARE(count(program, QStringLiteral("Select Count(*) From ErrorLog Where SubName = 'CleanUp'")), 1);
}

// Crosses the way of closing with the open child and the answer. The question belongs to the close
// box alone and needs a child that counts; the print chooser does not. Where "asked" is false, the
// answer in the row plays no part.
void TestMainWindow::pendingChangesQuestion_data() {
    QTest::addColumn<QString>("how");   // "close box" or the object name of the Exit control
    QTest::addColumn<QString>("child"); // object name of the open child, "" for none
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("skipsSaves");
    QTest::newRow("close box, record open, Yes") << "close box"
                                                 << "forRecords" << int(mb::IdYes) << true << true << false;
    // No is the one answer that sets SkipPendingSaves: the program closes and the windows are told
    // not to save. Yes closes and leaves saving to them; Cancel keeps everything open and sets
    // nothing.
    QTest::newRow("close box, record open, No") << "close box"
                                                << "forRecords" << int(mb::IdNo) << true << true << true;
    QTest::newRow("close box, record open, Cancel")
        << "close box"
        << "forRecords" << int(mb::IdCancel) << true << false << false;
    QTest::newRow("close box, nothing open") << "close box"
                                             << "" << int(mb::IdYes) << false << true << false;
    QTest::newRow("close box, only the print chooser")
        << "close box"
        << "forPrint" << int(mb::IdYes) << false << true << false;
    QTest::newRow("Exit button, record open") << "tlbMain_Exit"
                                              << "forRecords" << int(mb::IdYes) << false << true << false;
    QTest::newRow("File Exit, record open") << "mnuFileSub_9"
                                            << "forRecords" << int(mb::IdYes) << false << true << false;
}

void TestMainWindow::pendingChangesQuestion() {
    QFETCH(QString, how);
    QFETCH(QString, child);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, skipsSaves);
    ProgramFolder program;
    // Nobody logs in here, so the title is set by hand. The question has to carry it as its
    // caption, which is checked below.
    session().AppTitle = QStringLiteral("Kestrova Home");
    forMDIMain main{session()};
    main.show();
    // Closing the main window may delete the child. The QPointer turns null in that case, so the
    // last check can safely ask whether the window is still there.
    QPointer<FakeChild> window;
    if (!child.isEmpty()) {
        window = new FakeChild(child);
        main.ShowChild(window);
    }
    // Watches the signal in addition to visibility: a cancelled close must leave the window
    // visible and must not announce an unload either.
    bool unloaded = false;
    connect(&main, &forMDIMain::unloaded, this, [&] { unloaded = true; });
    // Queued before the close, because the box is answered from this queue at the moment it is
    // shown.
    program.boxes.answers.enqueue(answer);

    if (how == QLatin1String("close box"))
        main.close();
    else if (how == QLatin1String("tlbMain_Exit"))
        QTest::mouseClick(main.toolbarButton(QStringLiteral("Exit")), Qt::LeftButton);
    else
        action(&main, how)->trigger();

    if (asked) {
        QCOMPARE(program.boxes.texts(),
                 QStringList{QStringLiteral("Save Any Pending Changes On Any Open Window?")});
        QCOMPARE(program.boxes.last().style, int(mb::YesNoCancel | mb::Question));
        QCOMPARE(program.boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    } else {
        QVERIFY(program.boxes.shown.isEmpty());
    }
    QCOMPARE(!main.isVisible(), closes);
    QCOMPARE(unloaded, closes);
    // Checked for the rows that ask nothing as well, where it has to stay false: Exit must not
    // quietly drop unsaved changes.
    QCOMPARE(session().SkipPendingSaves, skipsSaves);
    if (!child.isEmpty() && !closes)
        QVERIFY(window && window->isVisible());
}

void TestMainWindow::aChildThatRefusesKeepsTheProgramOpen() {
    ProgramFolder program;
    forMDIMain main{session()};
    main.show();
    // The first child agrees to close and the second refuses. One refusal is enough to keep the
    // main window open, even if another child has already gone.
    main.ShowChild(new FakeChild(QStringLiteral("forContacts")));
    main.ShowChild(new FakeChild(QStringLiteral("forRecords"), true));
    bool unloaded = false;
    connect(&main, &forMDIMain::unloaded, this, [&] { unloaded = true; });
    main.UnloadFromCode();
    QVERIFY(main.isVisible());
    QVERIFY(!unloaded);
    // Asked again later from the close box, the question comes (the close was not the program's own).
    QApplication::processEvents();
    program.boxes.answers.enqueue(mb::IdCancel);
    main.close();
    // The earlier attempt was marked as the program's own and asked nothing. That mark has to be
    // dropped once the attempt fails; if it stayed, this close would go through without the
    // question and without a chance to save.
    QCOMPARE(program.boxes.texts(),
             QStringList{QStringLiteral("Save Any Pending Changes On Any Open Window?")});
}

void TestMainWindow::menusAndToolbarCaptions() {
    ProgramFolder program;
    forMDIMain main{session()};
    // Read from the menu bar's own actions, so an added, removed or moved menu fails the
    // comparison.
    QStringList titles;
    for (QAction* menu : main.menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles,
             (QStringList{QStringLiteral("&File"), QStringLiteral("&Setup"), QStringLiteral("&Error Log"),
                          QStringLiteral("&Window"), QStringLiteral("&Help")}));

    const QStringList fileItems = {"Access Record", "ToDo List",          "Attachments",
                                   "Print Forms",   "Documents",          "Web Links",
                                   "Contacts",      "Database Utilities", "Exit"};
    // The number in the action's name is also its place in the menu and its function key:
    // mnuFileSub_6 is "Web Links" with Ctrl+F6. The list above counts from 0, hence the k - 1.
    for (int k = 1; k <= 9; ++k) {
        QAction* item = action(&main, QStringLiteral("mnuFileSub_%1").arg(k));
        QCOMPARE(item->text(), fileItems.at(k - 1));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+F%1").arg(k)));
    }
    QCOMPARE(
        menuTexts(main.findChild<QMenu*>(QStringLiteral("mnuSetup"))),
        (QStringList{QStringLiteral("Code Tables"), QStringLiteral("Preferences"), QStringLiteral("Users")}));
    QCOMPARE(menuTexts(main.findChild<QMenu*>(QStringLiteral("mnuSetupUser"))),
             (QStringList{QStringLiteral("Create User"), QStringLiteral("Edit Current User"),
                          QStringLiteral("Select User To Edit")}));
    QCOMPARE(menuTexts(main.findChild<QMenu*>(QStringLiteral("mnuErrorLog"))),
             QStringList{QStringLiteral("Print")});
    QCOMPARE(menuTexts(main.findChild<QMenu*>(QStringLiteral("mnuWindow"))),
             (QStringList{QStringLiteral("Tile &Horizontally"), QStringLiteral("Tile &Vertically"),
                          QStringLiteral("&Cascade"), QStringLiteral("&Arrange Icons")}));
    QCOMPARE(menuTexts(main.findChild<QMenu*>(QStringLiteral("mnuHelp"))),
             (QStringList{QStringLiteral("How To Documents"), QStringLiteral("Download Adobe PDF Reader"),
                          QStringLiteral("-"), QStringLiteral("&About Kestrova Home"), QStringLiteral("-"),
                          QStringLiteral("&Visit ") + weblinks::SiteName}));

    QStringList captions;
    for (QToolButton* button :
         main.findChild<QToolBar*>(QStringLiteral("tlbMain"))->findChildren<QToolButton*>()) {
        // A QToolBar has tool buttons of its own, such as the one for items that do not fit. The
        // name prefix leaves those out and keeps the program's buttons.
        if (button->objectName().startsWith(QStringLiteral("tlbMain_")))
            captions << button->text();
    }
    QCOMPARE(captions, (QStringList{"Records", "ToDo List", "Attachments", "Print Forms", "Documents",
                                    "Web Links", "Contacts", "DB Utils", "Exit"}));
    QCOMPARE(menuTexts(main.toolbarButton(QStringLiteral("Access"))->menu()),
             (QStringList{"Access Most Recent Record", "New Record", "Select Record"}));
    QCOMPARE(menuTexts(main.toolbarButton(QStringLiteral("Attachments"))->menu()),
             (QStringList{"Access Attachments For Most  Recent Record",
                          "Select Record To Access Attachments For"}));
    QCOMPARE(menuTexts(main.toolbarButton(QStringLiteral("Print"))->menu()),
             (QStringList{"Print Forms For Most Recent Record", "Select Record To Print Forms For",
                          "Print Blank Record Forms"}));
    const QStringList links = menuTexts(main.toolbarButton(QStringLiteral("On-Line"))->menu());
    // Separators are counted too. The four entries from place 14 on, two of them separators,
    // complete the 18.
    QCOMPARE(links.size(), 18);
    QCOMPARE(links.at(6), QStringLiteral("Illness && Symptoms Index")); // "&" shown as a character
    QCOMPARE(links.mid(14),
             (QStringList{"-", "Medical Fields Definitions", "-", "Print Free Documents Locator"}));
    // The button has no drop-down, so a click acts directly and opens the RTF documents, as
    // buttonsOpenTheirWindows shows.
    QVERIFY(!main.toolbarButton(QStringLiteral("Documents"))->menu());
    QCOMPARE(main.findChild<QLabel*>(QStringLiteral("labBrand"))->text(),
             QStringLiteral("Health and Medical Information Organizer"));
}

void TestMainWindow::itemsWithoutAWindowAreDisabled() {
    ProgramFolder program;
    {
        // A main window without openers. Buttons and items that depend on one are disabled, while
        // web links, preferences and Exit work without the table and stay enabled. The braces end
        // this window before the second one is made.
        forMDIMain main{session()};
        for (const char* tag :
             {"Access", "ToDo", "Attachments", "Print", "Documents", "Contacts", "Database"})
            QVERIFY2(!main.toolbarButton(QString::fromLatin1(tag))->isEnabled(), tag);
        QVERIFY(main.toolbarButton(QStringLiteral("On-Line"))->isEnabled());
        QVERIFY(main.toolbarButton(QStringLiteral("Exit"))->isEnabled());
        // File items 6 (Web Links) and 9 (Exit) are left out of the list, matching the On-Line and
        // Exit buttons of the toolbar. The menu and the toolbar have to agree on what can be used.
        for (int k : {1, 2, 3, 4, 5, 7, 8})
            QVERIFY(!action(&main, QStringLiteral("mnuFileSub_%1").arg(k))->isEnabled());
        QVERIFY(action(&main, QStringLiteral("mnuFileSub_6"))->isEnabled());
        QVERIFY(action(&main, QStringLiteral("mnuFileSub_9"))->isEnabled());
        QVERIFY(!action(&main, QStringLiteral("mnuSetupCodeTables"))->isEnabled());
        QVERIFY(!action(&main, QStringLiteral("mnuErrorLogPrint"))->isEnabled());
        QVERIFY(action(&main, QStringLiteral("mnuSetupPreferences"))->isEnabled());

        forLogin login{session()};
        QVERIFY(!control<QPushButton>(&login, QStringLiteral("butDBUtilities"))->isEnabled());
    }
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    for (const char* tag : {"Access", "ToDo", "Attachments", "Print", "Documents", "Contacts", "Database"})
        QVERIFY2(main.toolbarButton(QString::fromLatin1(tag))->isEnabled(), tag);
    for (int k = 1; k <= 9; ++k)
        QVERIFY(action(&main, QStringLiteral("mnuFileSub_%1").arg(k))->isEnabled());
    QVERIFY(action(&main, QStringLiteral("mnuSetupCodeTables"))->isEnabled());
    QVERIFY(action(&main, QStringLiteral("mnuErrorLogPrint"))->isEnabled());
    // The log-in window gets the database utilities handed over separately, as its third argument,
    // because it is in use before the main window's controls are.
    forLogin login(session(), nullptr, openers.table.databaseUtilities);
    QVERIFY(control<QPushButton>(&login, QStringLiteral("butDBUtilities"))->isEnabled());
}

// What the subsystems' windows ask of the main window goes to its openers; without them each
// request says it was not served, so that the asking window can say printing is not there.
void TestMainWindow::workspaceRequestsGoToTheOpeners() {
    ProgramFolder program;
    {
        forMDIMain bare{session()};
        // Called through the Workspace interface, the way the other subsystems see the main
        // window.
        Workspace& workspace = bare;
        QVERIFY(!workspace.printForms(3));
        QVERIFY(!workspace.printCaseNotes(3, {}, {}, nullptr));
        QVERIFY(!workspace.printGeneralContacts(nullptr, {}));
        QVERIFY(!workspace.printReport(0, QStringLiteral("ToDo.rpt"), 3, {}, {}, {}));
        QVERIFY(bare.mdiArea()->subWindowList().isEmpty());
    }
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    main.show();
    Workspace& workspace = main;
    // The result is true as soon as an opener exists to serve the request; whether anything gets
    // printed is not reported back.
    QVERIFY(workspace.printForms(3));
    // The chooser shows as a child window, and is not one of those the close asks about.
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("forPrint"));
    QCOMPARE(main.CountMDIChildren(), short(0));
    QVERIFY(workspace.printCaseNotes(3, {QStringLiteral("<ALL>"), QStringLiteral("MEDICAL")},
                                     QStringLiteral("MEDICAL"), &main));
    QVERIFY(workspace.printGeneralContacts(&main, {QStringLiteral("DOCTOR")}));
    QVERIFY(workspace.printReport(2, QStringLiteral("ToDo.rpt"), 3, QStringLiteral("{x} = 1"), {}, {}));
    // The alert window's Go To: the person's to-do list on the day, whoever is the current person.
    session().CurrentPeopleID = 5;
    workspace.showToDoList(3, QDateTime(QDate(2026, 1, 20), QTime(0, 0)));
    QCOMPARE(openers.calls, (QStringList{QStringLiteral("printForms 3"),
                                         QStringLiteral("caseNotesPrint 3 <ALL>,MEDICAL MEDICAL"),
                                         QStringLiteral("generalContactsPrint DOCTOR"),
                                         QStringLiteral("printReport 2 ToDo.rpt 3 {x} = 1"),
                                         QStringLiteral("toDoList 3 2026-01-20T00:00:00")}));
    // Two children are open by now, the print chooser and the to-do list, and only the list
    // counts.
    QCOMPARE(main.CountMDIChildren(), short(1));
    main.UnloadFromCode();
}

void TestMainWindow::buttonsOpenTheirWindows() {
    ProgramFolder program;
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    main.show();
    // The "Previous" entries work on the session's current person, so the first four calls below
    // all carry a 7. The order matters, since "Create" and "Blank" change that person.
    session().CurrentPeopleID = 7;
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("ToDo"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Attachments"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Previous"));
    // Creating a record makes NewPeopleID the current person before the opener is called, which is
    // why the recorded call reads "records -1". The blank forms do the same with BlankPeopleID,
    // giving "printChooser 0".
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Create"));
    QCOMPARE(session().CurrentPeopleID, NewPeopleID);
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Blank"));
    QCOMPARE(session().CurrentPeopleID, BlankPeopleID);
    QTest::mouseClick(main.toolbarButton(QStringLiteral("Documents")), Qt::LeftButton);
    main.tlbMain_ButtonMenuClick(QStringLiteral("Documents"), QStringLiteral("Word"));
    QTest::mouseClick(main.toolbarButton(QStringLiteral("Contacts")), Qt::LeftButton);
    action(&main, QStringLiteral("mnuFileSub_8"))->trigger();
    action(&main, QStringLiteral("mnuSetupCodeTables"))->trigger();
    action(&main, QStringLiteral("mnuErrorLogPrint"))->trigger();
    // Taken from the fixture's fixed clock. The to-do list opened for the current person starts at
    // the present moment, so the expected text can be worked out exactly.
    const QString now = program.system.fixedNow.toString(Qt::ISODate);
    QCOMPARE(openers.calls,
             (QStringList{QStringLiteral("records 7"), QStringLiteral("toDoList 7 ") + now,
                          QStringLiteral("attachments 7"), QStringLiteral("printChooser 7"),
                          QStringLiteral("records -1"), QStringLiteral("printChooser 0"),
                          QStringLiteral("documents RTF"), QStringLiteral("documents Word"),
                          QStringLiteral("contacts"), QStringLiteral("databaseUtilities Active"),
                          QStringLiteral("codeTables"), QStringLiteral("errorLogPrint")}));
    QVERIFY(program.boxes.shown.isEmpty());
    // Seven child windows, the print chooser among them, which is not counted.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 8);
    // Two record windows, two documents windows, the to-do list, the attachments and the contacts
    // make seven. The chooser is the eighth in the area, a single window although it was asked for
    // twice.
    QCOMPARE(main.CountMDIChildren(), short(7));

    // A documents window of the kind already open: nothing happens.
    openers.calls.clear();
    // documentsOpen now answers true for RTF, so the click must end at that question, before the
    // documents opener is reached.
    openers.rtfOpen = true;
    QTest::mouseClick(main.toolbarButton(QStringLiteral("Documents")), Qt::LeftButton);
    QVERIFY(openers.calls.isEmpty());
    main.UnloadFromCode();
}

void TestMainWindow::singleWindowsOpenOnce() {
    ProgramFolder program;
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    main.show();
    main.ButtonContacts();
    main.ButtonContacts();
    session().CurrentPeopleID = 4;
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Previous"));
    // The chooser's parent is the sub-window that frames it in the area, and that is the one to
    // minimize. Asking for the chooser again must bring it back to the front rather than leave it
    // as an icon.
    openers.printChooser->parentWidget()->showMinimized();
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Previous"));
    // Four requests and two windows: contacts and chooser were each handed out twice by their
    // openers, and the main window must not wrap the same widget in a second frame.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    QVERIFY(!openers.printChooser->parentWidget()->isMinimized()); // restored
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), openers.printChooser.data());
    main.UnloadFromCode();
}

void TestMainWindow::previousCaseMessages() {
    ProgramFolder program;
    program.installCompleteDatabase();
    // The person lookup that follows the Attachments message reads from the shared connection, so
    // this test needs an open database although no window is to be opened.
    SharedConnection().open(program.databasePath(), DatabaseKey());
    RecordedOpeners openers;
    session().AppTitle = QStringLiteral("Kestrova Home");
    forMDIMain main(session(), openers.table);
    main.show();
    session().CurrentPeopleID = 0; // the blank person is no previous case
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("ToDo"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Previous"));
    // Attachments falls back to the person lookup after its message; cancelling it opens nothing.
    bool lookedUp = false;
    // Registered before the click, and after the three entries that only give a message. Rejecting
    // the lookup must leave both the openers and the current windows untouched.
    whenModal<forLookup>([&](forLookup* lookup) {
        lookedUp = true;
        lookup->reject();
    });
    main.tlbMain_ButtonMenuClick(QStringLiteral("Attachments"), QStringLiteral("Previous"));
    QVERIFY(lookedUp);
    // Each button has its own wording, and two of the texts end in a line break. They are compared
    // in full, so even that trailing CrLf is part of what is expected.
    QCOMPARE(
        program.boxes.texts(),
        (QStringList{
            QStringLiteral("No previous case found. Please select case to access") + CrLf +
                QStringLiteral("or create a new case."),
            QStringLiteral("No previous record found. Please select record for use with ToDo List.") + CrLf,
            QStringLiteral("No previous case found. Please select case to print.") + CrLf,
            QStringLiteral("No previous case found")}));
    for (const auto& box : program.boxes.shown) {
        QCOMPARE(box.style, int(mb::Information));
        QCOMPARE(box.caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    }
    QVERIFY(openers.calls.isEmpty());
    QCOMPARE(main.CountMDIChildren(), short(0));
}

void TestMainWindow::webLinksAndHelp() {
    ProgramFolder program;
    forMDIMain main{session()};
    // The plain button and the Allergies entry lead to the same page, while Locator has one of its
    // own. Nothing is really opened: the fixture's shell records the action and its target.
    QTest::mouseClick(main.toolbarButton(QStringLiteral("On-Line")), Qt::LeftButton);
    main.tlbMain_ButtonMenuClick(QStringLiteral("On-Line"), QStringLiteral("Allergies"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("On-Line"), QStringLiteral("Locator"));
    action(&main, QStringLiteral("mnuFileSub_6"))->trigger();
    action(&main, QStringLiteral("mnuHelpDownloadAdobe"))->trigger();
    action(&main, QStringLiteral("mnuHelpVisitUs"))->trigger();
    action(&main, QStringLiteral("mnuHelpHowTo"))->trigger();
    QStringList calls;
    for (const auto& call : program.shell.calls)
        calls << call.action + QLatin1Char(' ') + call.target;
    // The folder name is joined to program.folder without a separator between them, so
    // program.folder has to end in one. Web pages are recorded as "url" and the folder of
    // documents as "open".
    QCOMPARE(calls, (QStringList{QStringLiteral("url ") + weblinks::SpecialLinksPage,
                                 QStringLiteral("url ") + weblinks::SpecialLinksPage,
                                 QStringLiteral("url ") + weblinks::DocumentsLocatorPage,
                                 QStringLiteral("url ") + weblinks::SpecialLinksPage,
                                 QStringLiteral("url ") + weblinks::PdfReaderDownloadPage,
                                 QStringLiteral("url ") + weblinks::HomePage,
                                 QStringLiteral("open ") + program.folder + QStringLiteral("How-To PDFs")}));
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestMainWindow::unknownTags() {
    ProgramFolder program;
    session().AppTitle = QStringLiteral("Kestrova Home");
    forMDIMain main{session()};
    // An unknown button is named in the box; an unknown button for a menu click gives a fixed text
    // without the name. A known button with an unknown entry stays silent, so two boxes come from
    // these three calls.
    main.tlbMain_ButtonClick(QStringLiteral("Bogus"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Bogus"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Bogus")); // does nothing
    QCOMPARE(program.boxes.texts(),
             (QStringList{QStringLiteral("New Load Bogus"), QStringLiteral("New Button Menu")}));
    QCOMPARE(program.boxes.shown.at(0).style, int(mb::Information));
    QCOMPARE(program.boxes.shown.at(1).style, int(mb::OkOnly));
    QCOMPARE(program.boxes.shown.at(1).caption, std::nullopt);
}

void TestMainWindow::windowMenuListsAndArranges() {
    ProgramFolder program;
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    // A fixed size with room for two windows next to or above each other, as the tiling checks
    // divide the area in half.
    main.resize(900, 700);
    main.show();
    session().CurrentPeopleID = 2;
    main.ButtonAccessRecord(true, false, false);
    main.ButtonContacts();
    QMenu* windowMenu = main.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    // The list of windows is refreshed when the menu is about to show. Emitting the signal by hand
    // triggers that without a menu popping up, which would wait for input.
    emit windowMenu->aboutToShow();
    const QStringList texts = menuTexts(windowMenu);
    // The first four entries are the fixed commands for arranging. After them come a separator and
    // the windows, numbered in the order they were opened.
    QCOMPARE(texts.mid(4), (QStringList{QStringLiteral("-"), QStringLiteral("&1 forRecords"),
                                        QStringLiteral("&2 forContacts")}));
    emit windowMenu->aboutToShow(); // rebuilt, not appended
    // Four commands, one separator and two windows make 7. If the old entries were kept at a
    // second opening, the menu would grow to 10.
    QCOMPARE(menuTexts(windowMenu).size(), 7);

    const QList<QMdiSubWindow*> children = main.mdiArea()->subWindowList();
    // Measured at the viewport, the surface the sub-windows lie on, and not at the whole area.
    // Half of it is taken by integer division, as the expected positions are whole pixels.
    const int areaWidth = main.mdiArea()->viewport()->width();
    const int areaHeight = main.mdiArea()->viewport()->height();
    action(&main, QStringLiteral("mnuWindowTileVertical"))->trigger(); // side by side
    QCOMPARE(children.at(0)->width(), areaWidth / 2);
    QCOMPARE(children.at(0)->height(), areaHeight);
    QCOMPARE(children.at(1)->x(), areaWidth / 2);
    action(&main, QStringLiteral("mnuWindowTileHorizontal"))->trigger(); // one above the other
    QCOMPARE(children.at(0)->width(), areaWidth);
    QCOMPARE(children.at(1)->y(), areaHeight / 2);
    action(&main, QStringLiteral("mnuWindowCascade"))->trigger();
    QVERIFY(children.at(1)->y() > children.at(0)->y());
    main.UnloadFromCode();
}

void TestMainWindow::aClosingWindowHandsTheKeysBack_data() {
    // Both ways of closing the chooser have to give the same result, so they share one test and
    // differ in a single step.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("its own close") << false;
}

// Three windows, the person working in the second, which opens the print chooser: the chooser,
// closed, hands the keys back to the second window, not to the first one made. The Window menu and
// its Cascade keep the order the windows were made in.
void TestMainWindow::aClosingWindowHandsTheKeysBack() {
    QFETCH(bool, escape);
    ProgramFolder program;
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    main.resize(1000, 800);
    main.show();
    // Keyboard focus exists only in an active window, so the checks on focusWidget would fail
    // without waiting here.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    session().CurrentPeopleID = 3;
    // The records opener makes a new window each time, so these calls give two record windows and
    // one for the contacts, three in all.
    main.ButtonAccessRecord(true, false, false);
    main.ButtonAccessRecord(true, false, false);
    main.ButtonContacts();
    // Kept as the order the windows were made in. At the end the same list must come back, which
    // shows that activating and closing windows did not reorder it.
    const QList<QMdiSubWindow*> made = main.mdiArea()->subWindowList();
    QCOMPARE(made.size(), 3);
    QMdiSubWindow* working = made.at(1);
    main.mdiArea()->setActiveSubWindow(working);

    QVERIFY(main.printForms(3));
    QMdiSubWindow* chooser = main.mdiArea()->activeSubWindow();
    QCOMPARE(chooser->widget(), openers.printChooser.data());
    if (escape) {
        // Makes sure that the key pressed next reaches the chooser. Were the focus still in the
        // window below, Escape would act there and the test would prove nothing.
        QVERIFY(chooser->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        chooser->close();
    }
    // The window may be deleted only on a later turn of the event loop, so the test waits for the
    // QPointer to turn null before it looks at who has the keys.
    QTRY_VERIFY(!openers.printChooser);
    // Two things are checked: the sub-window is the active one, and the keyboard focus lies inside
    // it. The first without the second would leave the user typing into nothing.
    QCOMPARE(main.mdiArea()->activeSubWindow(), working);
    QVERIFY(working->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(main.mdiArea()->subWindowList(), made);
    action(&main, QStringLiteral("mnuWindowCascade"))->trigger();
    // The window made first sits at the top left corner and the others step down from it in the
    // order they were made, although the second was the last in use.
    QCOMPARE(made.at(0)->pos(), QPoint(0, 0));
    QVERIFY(made.at(0)->y() < made.at(1)->y() && made.at(1)->y() < made.at(2)->y());
    main.UnloadFromCode();
}

void TestMainWindow::usersMenu() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    SharedConnection().open(program.databasePath(), DatabaseKey());
    session().CurrentUserID = QStringLiteral("Ann");
    forMDIMain main{session()};
    QStringList seen;
    // Sums up the window as "user|current password|new or existing" and closes it. It is used for
    // both openings and registered again before each, and it writes into seen by reference.
    auto look = [&](forSetupUser* users) {
        seen << control<QLineEdit>(users, QStringLiteral("tbUserID"))->text() + QLatin1Char('|') +
                    control<QLineEdit>(users, QStringLiteral("tbCurrent"))->text() + QLatin1Char('|') +
                    (users->IsNewUser() ? QStringLiteral("new") : QStringLiteral("existing"));
        users->reject();
    };
    whenModal<forSetupUser>(look);
    action(&main, QStringLiteral("mnuSetupUserCreate"))->trigger();
    whenModal<forSetupUser>(look);
    action(&main, QStringLiteral("mnuSetupUserEditCurrent"))->trigger();
    // Creating starts with empty fields, editing with the logged-in user. In both cases the field
    // for the current password is empty and has to be typed.
    QCOMPARE(seen, (QStringList{QStringLiteral("||new"), QStringLiteral("Ann||existing")}));
}

void TestMainWindow::selectUserToEditOpensTheChosenAccount() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.addUser(QStringLiteral("Bob"), hashOf(QStringLiteral("Pass2")));
    SharedConnection().open(program.databasePath(), DatabaseKey());
    session().CurrentUserID = QStringLiteral("Ann");
    forMDIMain main{session()};
    QString chosen;
    whenModal<forLookup>([&](forLookup* lookup) {
        // The list is filled on request, so the button has to be pressed before the rows can be
        // searched.
        QTest::mouseClick(control<QPushButton>(lookup, QStringLiteral("comListAll")), Qt::LeftButton);
        auto* list = control<QTreeWidget>(lookup, QStringLiteral("lisLookup"));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            // Searches the columns for the name instead of relying on a fixed one, so a change in
            // the order of the columns does not disturb the test.
            for (int column = 0; column < list->columnCount(); ++column) {
                if (list->topLevelItem(row)->text(column) == QLatin1String("Bob"))
                    list->setCurrentItem(list->topLevelItem(row));
            }
        }
        // Registered before the click on OK, since that click leads on to the set-up window for
        // the chosen user while the lookup's function is still running.
        whenModal<forSetupUser>([&](forSetupUser* users) {
            chosen = users->fUserID + QLatin1Char('|') +
                     control<QLineEdit>(users, QStringLiteral("tbCurrent"))->text() + QLatin1Char('|') +
                     control<QLineEdit>(users, QStringLiteral("tbFirstName"))->text();
            users->reject();
        });
        QTest::mouseClick(control<QPushButton>(lookup, QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    action(&main, QStringLiteral("mnuSetupUserSelect"))->trigger();
    QCOMPARE(chosen, QStringLiteral("Bob||First")); // "Current" starts empty: no password is handed over
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestMainWindow::theLookupForARecordsPersonStartsOnThatPerson_data() {
    // "tag" names the toolbar button to click and "opened" the call expected from it, with %1
    // standing for the person's number, which is not known until the people have been inserted.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("opened");
    QTest::newRow("attachments") << QStringLiteral("Attachments") << QStringLiteral("attachments %1");
    QTest::newRow("print forms") << QStringLiteral("Print") << QStringLiteral("printChooser %1");
    QTest::newRow("to-do list") << QStringLiteral("ToDo") << QStringLiteral("toDoList %1");
    QTest::newRow("select record") << QStringLiteral("Access") << QStringLiteral("records %1");
}

// With a person's record in front (the current person), the lookup a toolbar button opens starts on
// that person, current and chosen, also far past the first page of the list; Enter opens that
// person's window.
void TestMainWindow::theLookupForARecordsPersonStartsOnThatPerson() {
    QFETCH(QString, tag);
    QFETCH(QString, opened);
    ProgramFolder program;
    program.installCompleteDatabase();
    {
        platform::db::Connection& db = program.db();
        // A single transaction for all the inserts, which spares the database a commit for each
        // row.
        db.beginTransaction();
        // Makes 30 people more than the first page holds, named with three digits as in Person007,
        // so that order by name and order by number agree. Person120 exists as long as
        // FirstPageRows + 30 is at least 120.
        for (int i = 1; i <= forLookup::FirstPageRows + 30; ++i)
            db.execute(QStringLiteral("Insert Into People (UserID, FirstName, LastName, Active) "
                                      "Values ('Ann', 'Pat', ?, 1)"),
                       {QStringLiteral("Person%1").arg(i, 3, 10, QLatin1Char('0'))});
        db.commit();
    }
    // The number is read back by name instead of being assumed equal to 120, as the database
    // assigns it.
    const int person =
        program.db().scalar(QStringLiteral("Select ID From People Where LastName = 'Person120'")).toInt();
    SharedConnection().open(program.databasePath(), DatabaseKey());
    RecordedOpeners openers;
    forMDIMain main(session(), openers.table);
    main.show();
    session().CurrentPeopleID = person;
    QString current;
    bool chosen = false;
    whenModal<forLookup>([&](forLookup* lookup) {
        auto* list = control<QTreeWidget>(lookup, QStringLiteral("lisLookup"));
        // If the lookup opened without a current row, the text would stay empty and the comparison
        // after the click would fail, so nothing needs to be checked in here.
        if (QTreeWidgetItem* item = list->currentItem()) {
            current = item->text(0);
            chosen = item->isSelected();
        }
        // The application has no focus widget while none of its windows is active. The lookup's
        // own idea of where its focus lies then serves instead, so Enter reaches the same control.
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys ? keys : lookup->focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(main.toolbarButton(tag), Qt::LeftButton);
    QCOMPARE(current, QString::number(person));
    QVERIFY(chosen);
    QCOMPARE(openers.calls.value(0).section(QLatin1Char(' '), 0, 1), opened.arg(person));
    QCOMPARE(session().CurrentPeopleID, person);
    QVERIFY2(program.boxes.shown.isEmpty(), qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    main.UnloadFromCode();
}

// Opened from its menu, a dialog takes the keys where they act at once: Code Tables on its first
// list, whose first row is current and chosen, so that Alt+M maintains it; Preferences on its first
// check box, which Space sets.
void TestMainWindow::dialogsOfTheMenusOpenReadyForTheKeys() {
    ProgramFolder program;
    program.installCompleteDatabase();
    SharedConnection().open(program.databasePath(), DatabaseKey());
    session().CurrentUserID = QStringLiteral("Ann");
    RecordedOpeners openers;
    // Puts the real chooser for the code tables in place of the recorder, as this test is about
    // the dialog itself. The other openers remain the recording ones.
    openers.table.codeTables = ShowCodeTables;
    forMDIMain main(session(), openers.table);
    main.show();

    QString current;
    bool chosen = false;
    QString maintained;
    QStringList keysChose;
    bool escapeClosed = false;
    whenModal<forSetup>([&](forSetup* chooser) {
        // A failing check returns from this function early. Without the guard the dialog would
        // stay open and the trigger that opened it would never return, hanging the whole test run.
        const auto closeAnyway = qScopeGuard([chooser] { chooser->reject(); });
        QApplication::setActiveWindow(chooser);
        QVERIFY(waitForKeysOn(chooser));
        auto* list = control<QTreeWidget>(chooser, QStringLiteral("lvCodeTables"));
        QCOMPARE(QApplication::focusWidget(), list);
        if (QTreeWidgetItem* item = list->currentItem()) {
            // Column 1 holds the table's name. The values are stored here and compared after the
            // dialog has closed.
            current = item->text(1);
            chosen = item->isSelected();
        }
        // A list for choosing: End, Home, the arrows and a letter choose the row the keys reach.
        const auto chosenRow = [list] {
            const QList<QTreeWidgetItem*> rows = list->selectedItems();
            return rows.size() == 1 && rows.first() == list->currentItem() ? rows.first()->text(1)
                                                                           : QString();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        keysChose << chosenRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        keysChose << chosenRow();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
        keysChose << chosenRow();
        // Back to the first row, Allergy, since Alt+M maintains the chosen table and the title is
        // later checked for that name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        // Registered before the access key is pressed. Rejecting the window at once returns
        // control to the chooser, where the check of Escape continues.
        whenModal<forMaintainCodeTable>([&](forMaintainCodeTable* maintenance) {
            maintained = maintenance->windowTitle();
            maintenance->reject();
        });
        // The access key presses the button, which acts as it comes up; access keys act on the
        // window in front only.
        QVERIFY(waitForKeysOn(chooser));
        QTest::keyClick(chooser, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(!maintained.isEmpty());
        // Escape closes the chooser, from its list: at once, or, typed right after the maintenance
        // window went, on the turn of the event loop after it, as a key waits then.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!chooser->isVisible());
        // Reached only if nothing above failed and returned early, so the flag vouches for the
        // whole sequence and not just for the last step.
        escapeClosed = true;
    });
    action(&main, QStringLiteral("mnuSetupCodeTables"))->trigger();
    QCOMPARE(current, QStringLiteral("Allergy"));
    QVERIFY(chosen);
    QCOMPARE(keysChose, (QStringList{"ToDo Types", "Allergy Type", "Special Contacts"}));
    QVERIFY(escapeClosed);
    QVERIFY2(maintained.endsWith(QStringLiteral(" - Allergy")), qPrintable(maintained));

    bool ticked = false;
    whenModal<forPreferences>([&](forPreferences* preferences) {
        QApplication::setActiveWindow(preferences);
        QVERIFY(QTest::qWaitForWindowActive(preferences));
        auto* first = control<QCheckBox>(preferences, QStringLiteral("cbEnableShading"));
        // The state before is remembered because the stored preference decides whether the box
        // starts ticked. What counts is that Space changed it.
        const bool before = first->isChecked();
        // Sent to the widget with the focus. The check box can change only if the dialog opened
        // with the focus on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ticked = first->isChecked() != before;
        // Left as rejected, so the changed tick is not confirmed by the test.
        preferences->done(QDialog::Rejected);
    });
    action(&main, QStringLiteral("mnuSetupPreferences"))->trigger();
    QVERIFY(ticked);
    QVERIFY2(program.boxes.shown.isEmpty(), qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    main.UnloadFromCode();
}

void TestMainWindow::aboutBoxFromTheHelpMenu() {
    ProgramFolder program;
    forMDIMain main{session()};
    QString caption;
    // The title is copied while the box is open, as the pointer is good only inside this function,
    // and the comparison waits until the menu action has returned.
    whenModal<forAbout>([&](forAbout* about) {
        caption = about->windowTitle();
        about->accept();
    });
    action(&main, QStringLiteral("mnuHelpAbout"))->trigger();
    QCOMPARE(caption, QStringLiteral("About Kestrova Home"));
}

// Supplies main with a QApplication and runs the class above. The moc include that follows is
// needed because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
