// The log-in window: the first-account flow, failed attempts, the quick check of the password
// being typed, and the remembered user.
#include "EventsHandled.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "services/JetUtilities.h"
#include "shell/LoginRoutines.h"
#include "shell/PasswordHash.h"
#include "shell/WindowOpeners.h"
#include "shell/forLogin.h"
#include "shell/forSetupUser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThreadPool>

#include <optional>

using namespace testsupport;
using platform::CrLf;
namespace mb = platform::mb;

namespace {

// How long a test waits at most for a log-in to end: the check of the password and the key's
// derivation are slow on purpose, and far slower on a loaded machine.
constexpr int LogInEndsMs = 120000;

// One text serves a wrong password, an unknown user and an inactive one, so it does not give away
// which it was. The tests compare it whole, line breaks included.
const QString VerifyMessage = QStringLiteral("Please Verify Your User ID And Password.") + CrLf + CrLf +
                              QStringLiteral("Remember the Password is case sensitive");

// Reads through the fixture's connection, so it also works after a refused log-in, when
// SharedConnection is closed. An empty ID counts the whole table.
int loginRows(ProgramFolder& program, const QString& userID = {}) {
    if (userID.isEmpty())
        return program.db().scalar(QStringLiteral("Select Count(*) From Login")).toInt();
    return program.db()
        .scalar(QStringLiteral("Select Count(*) From Login Where UserID = ?"), {userID})
        .toInt();
}

// Waits until the window has done with what was typed: the work it handed to the thread pool (the
// key's derivation, the checks of the password typed) has ended, and what that work's end set
// going on the window's thread has run, without starting more.
bool waitForTheWindowsWork() {
    // An idle pool would not be enough by itself: the result of a finished worker still has to be
    // taken up on the window's thread, and that may start new work. The condition is therefore
    // checked together with the events. The pool is the global one, so other work in it counts
    // too.
    return waitUntilEventsHandled([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; },
                                  LogInEndsMs);
}

// Shows the real window without exec, so that the test keeps control and can read result()
// afterwards. It is declared after the ProgramFolder in the tests, and so is destroyed before the
// folder and database it works on.
struct LoginWindow {
    // Has to stay the first member: members are set up in the order of their declaration, and the
    // three pointers below are looked up inside this window. The constructor's own initialiser
    // takes the place of the one written here.
    forLogin window{session()};
    QLineEdit* name = control<QLineEdit>(&window, QStringLiteral("tbFirstName"));
    QLineEdit* password = control<QLineEdit>(&window, QStringLiteral("tbPassword"));
    QPushButton* continueButton = control<QPushButton>(&window, QStringLiteral("cmdContinue"));

    // The argument is what the window calls to open its database utilities. Tests pass a function
    // that notes the call, so that no second window has to be worked.
    explicit LoginWindow(forLogin::DatabaseUtilities databaseUtilities = {})
        : window(session(), nullptr, std::move(databaseUtilities)) {
        window.show();
        window.activateWindow();
        // Focus and keys depend on the window being active, and the window system may take a
        // moment to make it so.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Types the name, then moves on to the password box as a person would.
    void typeName(const QString& text) {
        // Leaving the box by Tab is what sets off the work on the name: its spelling is put right,
        // the database is tried quietly and the stored password is fetched. Tests that don't want
        // this yet put the name in with setText.
        name->setFocus();
        QTest::keyClicks(name, text);
        QTest::keyClick(name, Qt::Key_Tab);
        // A person is slower than this: the box entered has selected its text before typing starts.
        QVERIFY(waitUntilEventsHandled());
    }
    // Goes key by key, so the box changes with each letter and the quick check may run on
    // unfinished text. One setText makes a single change instead.
    void typePassword(const QString& text) { QTest::keyClicks(password, text); }
    void clickContinue() { QTest::mouseClick(continueButton, Qt::LeftButton); }
};

} // namespace

// Two ways in are tested: a click on Continue, which ends in a log-in or a message, and typing
// alone, where the window logs in by itself once the text matches the stored password.
class TestLoginWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs when the test's locals are gone, the window and the folder included, and takes the user
    // and the connection out of the state shared by the tests.
    void cleanup() { resetLoggedInState(); }

    void firstAccountOnAnEmptyDatabase();
    void cancellingTheFirstAccountLogsNobodyIn();
    void failedLogIns_data();
    void failedLogIns();
    void afterTheRefusalTypingGoesOnInThePassword();
    void emptyEntriesAreAskedFor();
    void missingDatabaseCannotConnect();
    void aDatabaseFileWithoutADatabaseIsRefusedAndRestoreOffered_data();
    void aDatabaseFileWithoutADatabaseIsRefusedAndRestoreOffered();
    void aFileThatCannotBeUsedIsRefusedBeforeAnyWrite_data();
    void aFileThatCannotBeUsedIsRefusedBeforeAnyWrite();
    void typingTheStoredPasswordLogsIn();
    void typingAPasswordOfAnotherCaseDoesNot();
    void noLogInWhileTheDatabaseUtilitiesAreOpen();
    void typingAnInactiveUsersPasswordEndsInTheMessage();
    void rememberedUserIsFilledIn();
    void rememberUserIDOffLeavesTheNameAlone();
    void exitLeavesNobodyLoggedIn();
    void helpOpensTheHowToFolderThenTheSetUpGuide();
    void aLongIndexBuildIsSaidInWordsBeforeItStarts();
    void aLogInChecksThePasswordOnceOffTheWindowThread_data();
    void aLogInChecksThePasswordOnceOffTheWindowThread();
};

// With no user in the database, Continue leads on to forSetupUser for the first account; saving
// there finishes the log-in with the new user, without asking for the password again.
void TestLoginWindow::firstAccountOnAnEmptyDatabase() {
    ProgramFolder program;
    program.installEmptyDatabase();
    LoginWindow login;
    login.typeName(QStringLiteral(" mary "));
    // The blanks and the small m are put right when the box is left. The account made below gets
    // the corrected ID.
    QTRY_COMPARE(login.name->text(), QStringLiteral("Mary"));
    login.typePassword(QStringLiteral("Secret1"));

    // The finding is kept in a variable and checked after the click. A QVERIFY that failed inside
    // the handler would leave just the handler, with the set-up window still open.
    bool prefilled = false;
    // The handler has to be in place before the click, because the click does not return until the
    // modal window has closed.
    whenModal<forSetupUser>([&](forSetupUser* users) {
        // Name and password come over from the log-in window, so they need not be typed twice.
        // There is no former password to give, hence the disabled box.
        prefilled = control<QLineEdit>(users, QStringLiteral("tbUserID"))->text() == QLatin1String("Mary") &&
                    control<QLineEdit>(users, QStringLiteral("tbNew"))->text() == QLatin1String("Secret1") &&
                    !control<QLineEdit>(users, QStringLiteral("tbCurrent"))->isEnabled();
        control<QLineEdit>(users, QStringLiteral("tbFirstName"))->setText(QStringLiteral("Mary"));
        control<QLineEdit>(users, QStringLiteral("tbConfirm"))->setText(QStringLiteral("Secret1"));
        QTest::mouseClick(control<QPushButton>(users, QStringLiteral("comSave")), Qt::LeftButton);
    });
    login.clickContinue();

    QVERIFY(prefilled);
    QCOMPARE(login.window.result(), int(QDialog::Accepted));
    QCOMPARE(session().CurrentUserID, QStringLiteral("Mary"));
    QCOMPARE(session().CurrentPeopleID, NewPeopleID);
    QCOMPARE(session().CurrentUserFirstName, QStringLiteral("Mary"));
    QVERIFY(session().CurrentUserKey > 0);
    QCOMPARE(session().AppTitle, QStringLiteral("Kestrova Home"));
    QVERIFY(SharedConnection().isOpen());
    QCOMPARE(loginRows(program, QStringLiteral("Mary")), 1);
    QCOMPARE(program.db().scalar(QStringLiteral("Select ComputerName From Login")).toString(),
             QStringLiteral("TESTPC"));
    // The column holds a hash with a salt of its own, so it can't be compared with a known text;
    // it has to be verified.
    const QString stored = program.db().scalar(QStringLiteral("Select Password From [User]")).toString();
    QVERIFY(VerifyPassword(stored, QStringLiteral("Secret1")));
    QCOMPARE(program.db().scalar(QStringLiteral("Select PeopleID From [User]")).toInt(), NewPeopleID);
    // "Remember User ID" is 1 by default: the name is kept for the next log-in.
    session().RememberedUserID.clear();
    // The name in the session was emptied just before, so it can come back from the stored
    // preferences alone.
    ReadRegistryPreferences(session());
    QCOMPARE(session().RememberedUserID, QStringLiteral("Mary"));
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestLoginWindow::cancellingTheFirstAccountLogsNobodyIn() {
    ProgramFolder program;
    program.installEmptyDatabase();
    LoginWindow login;
    login.typeName(QStringLiteral("mary"));
    login.typePassword(QStringLiteral("Secret1"));
    whenModal<forSetupUser>([](forSetupUser* users) {
        QTest::mouseClick(control<QPushButton>(users, QStringLiteral("comCancel")), Qt::LeftButton);
    });
    login.clickContinue();
    // Giving up the first account ends in the same single message as a wrong password.
    QCOMPARE(program.boxes.texts(), QStringList{VerifyMessage});
    // The optional has to hold a text, and that text has to be empty: the box was given an empty
    // caption, which is not the same as none.
    QCOMPARE(program.boxes.last().caption, std::optional<QString>(QString()));
    QVERIFY(session().CurrentUserID.isEmpty());
    QVERIFY(!SharedConnection().isOpen());
    QVERIFY(login.window.isVisible()); // another try
    // The table can be counted, so the build has been done, but no half-made account was left in
    // it.
    QCOMPARE(program.db().scalar(QStringLiteral("Select Count(*) From [User]")).toInt(), 0);
}

void TestLoginWindow::failedLogIns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "ann"
                                    << "Wrong1";
    QTest::newRow("password of another case") << "ann"
                                              << "PASS1";
    // Name and password are right; the active flag of 0 alone makes this a refusal.
    QTest::newRow("inactive user") << "gone"
                                   << "Pass1";
    QTest::newRow("unknown user") << "nobody"
                                  << "Pass1";
}

void TestLoginWindow::failedLogIns() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.addUser(QStringLiteral("Gone"), hashOf(QStringLiteral("Pass1")), 0);
    LoginWindow login;
    // The boxes are filled without a Tab, so the name has not been left when Continue is clicked
    // and the click has to do without that earlier work.
    login.name->setText(name);
    login.password->setText(password);
    login.clickContinue();
    // The whole list is compared, so a second box or another text would fail as well.
    QCOMPARE(program.boxes.texts(), QStringList{VerifyMessage});
    QCOMPARE(program.boxes.last().style, int(mb::Information));
    QVERIFY(session().CurrentUserID.isEmpty());
    QVERIFY(!SharedConnection().isOpen());
    QVERIFY(login.window.isVisible());
    // A refusal leaves nothing behind: no user in the session, no open connection and no Login
    // row.
    QCOMPARE(loginRows(program), 0);
}

// Continue clicked with the mouse has the focus when the refusal comes: afterwards the password is
// selected in its box, so that what is typed next is the password again, and Enter logs in.
void TestLoginWindow::afterTheRefusalTypingGoesOnInThePassword() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    LoginWindow login;
    login.typeName(QStringLiteral("ann"));
    login.typePassword(QStringLiteral("pass1"));
    // Sent to the window at the button's place rather than to the button, so it takes the way of a
    // real click, by finding what lies under the point. mapTo turns the middle of the button into
    // the window's coordinates.
    QTest::mouseClick(login.window.windowHandle(), Qt::LeftButton, {},
                      login.continueButton->mapTo(&login.window, login.continueButton->rect().center()));
    QCOMPARE(program.boxes.texts(), QStringList{VerifyMessage});
    QVERIFY(login.password->hasFocus());
    QCOMPARE(login.password->selectedText(), QStringLiteral("pass1"));
    // The keys go to whatever has the focus; sent to the password box directly, they would arrive
    // there even if the focus were elsewhere. The first key replaces the selected text, so the box
    // ends with Pass1 and not pass1Pass1.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pass1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(login.window.result(), int(QDialog::Accepted), LogInEndsMs);
    QCOMPARE(session().CurrentUserID, QStringLiteral("Ann"));
}

void TestLoginWindow::emptyEntriesAreAskedFor() {
    ProgramFolder program;
    program.installCompleteDatabase();
    LoginWindow login;
    // Blanks alone count as nothing entered. The password is empty here too, yet the first click
    // asks for the name alone: the name comes first, and one message is shown at a time.
    login.name->setText(QStringLiteral("   "));
    login.clickContinue();
    login.name->setText(QStringLiteral("Ann"));
    login.password->setText(QStringLiteral("  "));
    login.clickContinue();
    QCOMPARE(program.boxes.texts(), (QStringList{QStringLiteral("Please enter your User Name"),
                                                 QStringLiteral("Please enter your Password")}));
    QVERIFY(!SharedConnection().isOpen());
}

void TestLoginWindow::missingDatabaseCannotConnect() {
    ProgramFolder program;
    LoginWindow login;
    login.name->setText(QStringLiteral("Ann"));
    login.password->setText(QStringLiteral("Pass1"));
    // Put in the queue before the click, since the box is shown and answered while the click is
    // still running.
    program.boxes.answers.enqueue(mb::IdNo);
    login.clickContinue();
    // One message, naming the file and the folder, with the restore offered.
    QCOMPARE(program.boxes.shown.size(), 1);
    QVERIFY2(
        program.boxes.last().text.startsWith(QStringLiteral("The database file KVHomeA.mdb was not found")),
        qPrintable(program.boxes.last().text));
    // The low four bits of the style name the set of buttons. Icon and default button lie in
    // higher bits and would spoil a plain comparison.
    QCOMPARE(program.boxes.last().style & 0xf, int(mb::YesNo));
    QVERIFY(!QFile::exists(program.databasePath()));
    QVERIFY(login.window.isVisible());
}

void TestLoginWindow::aDatabaseFileWithoutADatabaseIsRefusedAndRestoreOffered_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("answer");
    // The empty file comes twice, to follow both answers: Yes has to open the utilities, No has to
    // open nothing.
    QTest::newRow("empty file, restore now") << QByteArray() << int(mb::IdYes);
    QTest::newRow("empty file, not now") << QByteArray() << int(mb::IdNo);
    // 15 bytes taken 300 times give 4500 bytes of plain text: a file with content, but none that a
    // database would have.
    QTest::newRow("not a database") << QByteArray("lost and found\n").repeated(300) << int(mb::IdNo);
}

void TestLoginWindow::aDatabaseFileWithoutADatabaseIsRefusedAndRestoreOffered() {
    QFETCH(QByteArray, content);
    QFETCH(int, answer);
    ProgramFolder program;
    {
        // The block around this closes the file, and so writes out the content, before the window
        // gets to it.
        QFile file(program.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList opened;
    const auto utilities = [&](Session&, QWidget*, const QString& fDB) { opened.append(fDB); };
    bool setupShown = false;
    // If the set-up window did appear, this would note it and close it at once; without the reject
    // the test would hang in a modal window.
    whenModal<forSetupUser>([&](forSetupUser* users) {
        setupShown = true;
        users->reject();
    });
    LoginWindow login(utilities);
    login.name->setText(QStringLiteral("Ann"));
    login.password->setText(QStringLiteral("Pass1"));
    program.boxes.answers.enqueue(answer);
    login.clickContinue();

    // Never a first log-in on a new database: the file stays as it was, and the restore is offered.
    QVERIFY(!setupShown);
    QVERIFY(session().CurrentUserID.isEmpty());
    QFile file(program.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte by byte: the refused attempt must not have turned the file into a new
    // database, which matters most for the empty one.
    QCOMPARE(file.readAll(), content);
    QVERIFY(!SharedConnection().isOpen());
    QCOMPARE(program.boxes.shown.size(), 1);
    const auto& offer = program.boxes.last();
    QVERIFY2(offer.text.contains(QStringLiteral("KVHomeA.mdb cannot be used")), qPrintable(offer.text));
    QVERIFY(offer.text.contains(QStringLiteral("restore")));
    QCOMPARE(offer.style & 0xf, int(mb::YesNo));
    // Yes calls the utilities once, for the file named Active; No leaves the list empty.
    QCOMPARE(opened, answer == mb::IdYes ? QStringList{QStringLiteral("Active")} : QStringList());
    QVERIFY(login.window.isVisible());
    // An empty file is also put down as NotOurs and not as Missing. The file is there, so it is
    // not taken for the place of a first database.
    QCOMPARE(CheckDatabaseFile(program.databasePath(), DatabaseKey()).problem, DatabaseProblem::NotOurs);
}

// The first column picks how the test prepares the file, the second is a part of the expected
// message and the third says whether a restore is offered. For busy it is not: the file itself is
// in order, and a backup would not help.
void TestLoginWindow::aFileThatCannotBeUsedIsRefusedBeforeAnyWrite_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("restoreOffered");
    QTest::newRow("a damaged page")
        << "damaged"
        << "The database file KVHomeA.mdb cannot be used: it is damaged; part of it "
           "cannot be read. It was not changed."
        << true;
    QTest::newRow("another program's tables")
        << "foreign"
        << "cannot be used: it holds tables that Kestrova Home does not "
           "know (Accounts, Entries)."
        << true;
    QTest::newRow("a folder in its place")
        << "folder"
        << "is a folder, not a database file. Nothing was changed." << true;
    QTest::newRow("busy: another program is writing")
        << "busy"
        << "The database file KVHomeA.mdb is in use: another copy of Kestrova Home is writing to it" << false;
}

void TestLoginWindow::aFileThatCannotBeUsedIsRefusedBeforeAnyWrite() {
    QFETCH(QString, file);
    QFETCH(QString, says);
    QFETCH(bool, restoreOffered);
    ProgramFolder program;
    const QString path = program.databasePath();
    // Declared out here so that the lock taken in the busy case lasts until the end of the test.
    platform::db::Connection holder;
    if (file == QLatin1String("damaged") || file == QLatin1String("busy")) {
        program.installCompleteDatabase();
        if (file == QLatin1String("damaged")) {
            // A page in the middle: the file opens with the key, but not all of it reads.
            QFile f(path);
            // ReadWrite keeps what is in the file; opened with WriteOnly it would be cut to
            // nothing first.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            f.write(QByteArray(512, 'x'));
        } else {
            holder.open(path, DatabaseKey());
            // Immediate takes the write lock at once instead of at the first change. The delete is
            // never committed, so the log-in meets a writer who has not finished, and the rollback
            // at the end puts the rows back.
            holder.beginTransaction(platform::db::Connection::Begin::Immediate);
            holder.execute(QStringLiteral("DELETE FROM DBVersion"));
        }
    } else if (file == QLatin1String("foreign")) {
        // Made with the right key, so that the file opens and reads well and its unknown tables
        // are what remains to refuse it for.
        platform::db::Connection::create(path, DatabaseKey());
        platform::db::Connection c;
        c.open(path, DatabaseKey());
        c.executeScript(QStringLiteral("CREATE TABLE Accounts (ID INTEGER PRIMARY KEY, Name TEXT); "
                                       "CREATE TABLE Entries (ID INTEGER PRIMARY KEY, Amount REAL);"));
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    // Taken after the file was prepared and before the window exists. A folder has no content to
    // read, so before stays empty there and is not compared later.
    const QByteArray before = QFileInfo(path).isFile() ? [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();
    // Hidden entries are listed too, so a side file left by the attempt would show as an extra
    // name. What the holder made in the busy case is in this list already.
    const QStringList filesBefore = QDir(program.folder).entryList(QDir::AllEntries | QDir::Hidden);
    QStringList opened;
    const auto utilities = [&](Session&, QWidget*, const QString& fDB) { opened.append(fDB); };

    LoginWindow login(utilities);
    if (file == QLatin1String("busy")) {
        login.name->setText(QStringLiteral("Ann")); // one attempt only: each waits for the lock
    } else {
        // Three of the four cases go through this quiet attempt first. It has to fail without a
        // box, so the one message counted below comes from Continue.
        login.typeName(QStringLiteral("Ann")); // leaving the box tries the database quietly
        QVERIFY(program.boxes.shown.isEmpty());
    }
    login.typePassword(QStringLiteral("Pass1"));
    program.boxes.answers.enqueue(mb::IdYes);
    login.clickContinue();

    // One message in words: what is wrong, that nothing changed, and the restore where it helps.
    QCOMPARE(program.boxes.shown.size(), 1);
    const QString text = program.boxes.last().text;
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Unexpected")), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("Would you like to restore your backup")), restoreOffered);
    // The Yes in the queue takes effect just where the restore was offered; in the busy case the
    // utilities stay closed.
    QCOMPARE(opened, restoreOffered ? QStringList{QStringLiteral("Active")} : QStringList());
    QVERIFY(session().CurrentUserID.isEmpty());
    QVERIFY(login.window.isVisible());
    // Nothing was written: the file as it was, no journal, no folder emptied.
    if (file == QLatin1String("folder")) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    QCOMPARE(QDir(program.folder).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
    // The holder is open in the busy case alone. It rolls back after the comparisons, because a
    // rollback may itself change the files in the folder.
    if (holder.isOpen())
        holder.rollback();
}

void TestLoginWindow::typingTheStoredPasswordLogsIn() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")), 1, 5);
    LoginWindow login;
    login.typeName(QStringLiteral("ann"));
    // The count runs on through the whole process, so a test has to compare it with its value from
    // before.
    const int checksBefore = PasswordChecksMade().ended;
    login.typePassword(QStringLiteral("Pass"));
    QVERIFY(waitForTheWindowsWork());
    QVERIFY(PasswordChecksMade().ended > checksBefore);      // what was typed has been checked
    // A QDialog starts with the result Rejected, so this says that no log-in has happened yet, not
    // that the window was closed.
    QCOMPARE(login.window.result(), int(QDialog::Rejected)); // not yet
    // Pass becomes Pass1, the stored password, and the log-in follows without a click on Continue.
    QTest::keyClicks(login.password, QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(login.window.result(), int(QDialog::Accepted), LogInEndsMs);
    QCOMPARE(session().CurrentUserID, QStringLiteral("Ann"));
    QCOMPARE(session().CurrentPeopleID, 5);
    QCOMPARE(loginRows(program, QStringLiteral("Ann")), 1);
    QVERIFY(program.boxes.shown.isEmpty());
}

// The first log-in after an update that adds the person indexes to a large file: before the build
// starts on them, the window says in words what is happening and that it takes a while, and has
// painted those words; once it is done the words go. A log-in without such work says nothing.
void TestLoginWindow::aLongIndexBuildIsSaidInWordsBeforeItStarts() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    // A file of the former version: many persons, without the indexes added since.
    constexpr int Persons = int(LongBuildRows) + 1000;
    {
        platform::db::Connection& c = program.db();
        // Drops just the indexes marked as added to existing tables, which leaves the file as one
        // made before they came. The name stored in the database is got from storedIndexName, as
        // it need not be the name in the definition.
        for (const schema::IndexDef& ix : schema::findTable(QStringLiteral("People"))->indexes) {
            if (ix.addedToExisting)
                c.execute(QStringLiteral("DROP INDEX ") +
                          platform::db::quoteIdentifier(schema::storedIndexName(ix.name)));
        }
        // One transaction around the inserts: committed one by one, this many rows would take far
        // longer.
        c.beginTransaction();
        platform::db::Statement insert(
            c, QStringLiteral("INSERT INTO People (UserID, FirstName, LastName) VALUES ('Ann', 'F', ?)"));
        for (int i = 1; i <= Persons; ++i) {
            // The statement is prepared once and used for each row; without the reset it could not
            // be bound and run again.
            insert.bind({QStringLiteral("L%1").arg(i)});
            insert.step();
            insert.reset();
        }
        c.commit();
        c.close();
    }

    // What the label looked like when the build came to the step. Visible and filled with text
    // does not yet mean drawn, so the paint events up to that moment are kept as well.
    struct Seen {
        bool visible = false;
        QString words;
        int paintsBefore = 0;
    };
    std::optional<Seen> atIndexes;
    int paints = 0;
    LoginWindow login;
    auto* work = control<QLabel>(&login.window, QStringLiteral("lblWork"));
    QVERIFY(!work->isVisible());
    // Counts the paint events of a label that belongs to the window and can't be replaced by a
    // class of its own. It returns false so that the event goes on to the label, which would
    // otherwise stay unpainted.
    struct PaintCount : QObject {
        int* count;
        explicit PaintCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    work->installEventFilter(&counter);
    // Called from inside the build, the one moment at which the label can be seen as it stood
    // before the work. The test of atIndexes keeps the first look, so a later call does not write
    // over it.
    SetBuildStepHook([&](const QString& step) {
        if (step == QLatin1String("CreatePeople") && !atIndexes)
            atIndexes = Seen{work->isVisible(), work->text(), paints};
    });
    // Takes the hook away however the test ends. A failed check returns early, and the hook refers
    // to local variables that would then be gone.
    const auto unhook = qScopeGuard([] { SetBuildStepHook({}); });
    login.typeName(QStringLiteral("Ann"));
    login.typePassword(QStringLiteral("Pass1"));
    QTRY_COMPARE_WITH_TIMEOUT(login.window.result(), int(QDialog::Accepted), LogInEndsMs);

    QVERIFY(atIndexes);
    QVERIFY(atIndexes->visible);
    QCOMPARE(atIndexes->words, LongBuildWords(Persons));
    QVERIFY2(atIndexes->paintsBefore > 0, "the words were not painted before the work");
    // The number is expected the English way, with its thousands set apart, whatever the language
    // of the machine.
    QVERIFY(atIndexes->words.contains(
        QStringLiteral("indexes of its %1 records").arg(QLocale(QLocale::English).toString(Persons))));
    QVERIFY(atIndexes->words.contains(QStringLiteral("may take a while")));
    QVERIFY(!work->isVisible());
    // No rows are left to be indexed, so the build was carried through and the second log-in has
    // no such work.
    QCOMPARE(schema::rowsToIndexAnew(SharedConnection()), 0);
    QVERIFY(program.boxes.shown.isEmpty());

    // The next log-in finds the indexes there: nothing to say.
    resetLoggedInState();
    // Emptied so that the second hook takes a look of its own. The hook is set anew because the
    // first one reads the label of the first window.
    atIndexes.reset();
    LoginWindow again;
    auto* quiet = control<QLabel>(&again.window, QStringLiteral("lblWork"));
    SetBuildStepHook([&](const QString& step) {
        if (step == QLatin1String("CreatePeople") && !atIndexes)
            atIndexes = Seen{quiet->isVisible(), quiet->text(), 0};
    });
    again.typeName(QStringLiteral("Ann"));
    again.typePassword(QStringLiteral("Pass1"));
    QTRY_COMPARE_WITH_TIMEOUT(again.window.result(), int(QDialog::Accepted), LogInEndsMs);
    // The step was reached this time too, so the hidden label is not due to the step having been
    // left out.
    QVERIFY(atIndexes);
    QVERIFY(!atIndexes->visible);
}

void TestLoginWindow::typingAPasswordOfAnotherCaseDoesNot() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    LoginWindow login;
    login.typeName(QStringLiteral("Ann"));
    // Without this count the test would also pass if nothing had been checked, since no log-in and
    // no message is just what it expects.
    const int checksBefore = PasswordChecksMade().ended;
    login.typePassword(QStringLiteral("PASS1"));
    QVERIFY(waitForTheWindowsWork());
    QVERIFY(PasswordChecksMade().ended > checksBefore); // what was typed has been checked
    QVERIFY(login.window.isVisible());
    QVERIFY(session().CurrentUserID.isEmpty());
    // A text that does not match is passed over in silence while it is being typed, as the person
    // may not have finished. The message is left to Continue.
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestLoginWindow::noLogInWhileTheDatabaseUtilitiesAreOpen() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.db().close();
    // The utilities have the file: the check of the password typed just before ends meanwhile.
    bool connectedMeanwhile = false;
    bool checkedMeanwhile = false;
    QString userMeanwhile;
    // Runs inside the click on the button, in place of the utilities. It enters the right password
    // and waits for the check to end, so a window that did not hold back would log in now, while
    // the utilities have the file.
    const auto utilities = [&](Session&, QWidget* owner, const QString&) {
        const int checksBefore = PasswordChecksMade().ended;
        control<QLineEdit>(owner, QStringLiteral("tbPassword"))->setText(QStringLiteral("Pass1"));
        QVERIFY(waitForTheWindowsWork());
        checkedMeanwhile = PasswordChecksMade().ended > checksBefore;
        connectedMeanwhile = SharedConnection().isOpen();
        userMeanwhile = session().CurrentUserID;
    };
    LoginWindow login(utilities);
    login.typeName(QStringLiteral("ann"));
    // The name's stored password has been fetched: what is typed is checked at once.
    QVERIFY(waitForTheWindowsWork());
    QTest::mouseClick(control<QPushButton>(&login.window, QStringLiteral("butDBUtilities")), Qt::LeftButton);
    // The check did end, so it is the window that held back and not a check still under way.
    QVERIFY(checkedMeanwhile);
    QVERIFY(!connectedMeanwhile);
    QVERIFY(userMeanwhile.isEmpty());
    QVERIFY(login.window.isVisible());
    // Back where a log-in starts.
    QTRY_VERIFY(login.name->hasFocus());
    // Once they are closed, Continue logs in as ever.
    login.clickContinue();
    // The password entered meanwhile is still in its box; the test does not type it again.
    QCOMPARE(login.window.result(), int(QDialog::Accepted));
    QCOMPARE(session().CurrentUserID, QStringLiteral("Ann"));
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestLoginWindow::typingAnInactiveUsersPasswordEndsInTheMessage() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.addUser(QStringLiteral("Gone"), hashOf(QStringLiteral("Pass1")), 0);
    LoginWindow login;
    login.typeName(QStringLiteral("gone"));
    login.typePassword(QStringLiteral("Pass1"));
    // The typed text matches the stored password, so the window goes on to log in and is refused
    // for the inactive user. That is why typing alone brings the message here, while a wrong
    // password brings none.
    QTRY_COMPARE_WITH_TIMEOUT(program.boxes.texts(), QStringList{VerifyMessage}, LogInEndsMs);
    QVERIFY(login.window.isVisible());
    QVERIFY(session().CurrentUserID.isEmpty());
}

void TestLoginWindow::rememberedUserIsFilledIn() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    // Set before the window is made, since the window fills in the name when it starts.
    session().RememberUserID = 1;
    session().RememberedUserID = QStringLiteral("Ann");
    LoginWindow login;
    // The name comes shortly after the window is shown, so it is waited for, as is the move of the
    // focus to the password.
    QTRY_COMPARE(login.name->text(), QStringLiteral("Ann"));
    QTRY_VERIFY(login.password->hasFocus());
    // The stored password was fetched on the way: typing it logs in.
    login.typePassword(QStringLiteral("Pass1"));
    QTRY_COMPARE_WITH_TIMEOUT(login.window.result(), int(QDialog::Accepted), LogInEndsMs);
}

void TestLoginWindow::rememberUserIDOffLeavesTheNameAlone() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.addUser(QStringLiteral("Bob"), hashOf(QStringLiteral("Pass2")));
    session().RememberUserID = 0;
    session().RememberedUserID = QStringLiteral("Ann");
    // Writes Ann to the stored preferences. The read at the end then shows whether Bob's log-in
    // has changed them.
    WriteRegistryPreferences(session());
    LoginWindow login;
    QVERIFY(waitUntilEventsHandled()); // the window's start, which fills in a remembered name
    QCOMPARE(login.name->text(), QString());
    login.name->setText(QStringLiteral("Bob"));
    login.password->setText(QStringLiteral("Pass2"));
    login.clickContinue();
    QCOMPARE(session().CurrentUserID, QStringLiteral("Bob"));
    ReadRegistryPreferences(session());
    QCOMPARE(session().RememberedUserID, QStringLiteral("Ann")); // never rewritten by log-in
}

void TestLoginWindow::exitLeavesNobodyLoggedIn() {
    ProgramFolder program;
    program.installCompleteDatabase();
    LoginWindow login;
    // Put in after the window was made, so the exit button has to be what takes it away.
    session().CurrentUserID = QStringLiteral("Stale");
    QTest::mouseClick(control<QPushButton>(&login.window, QStringLiteral("comExit")), Qt::LeftButton);
    QVERIFY(session().CurrentUserID.isEmpty());
    QVERIFY(!login.window.isVisible());
    QCOMPARE(login.window.result(), int(QDialog::Rejected));
}

void TestLoginWindow::helpOpensTheHowToFolderThenTheSetUpGuide() {
    ProgramFolder program;
    // The delay is shared by all windows of this class. It is cut to 50 ms for the test and put
    // back once the second call has come.
    const int delay = forLogin::HelpDelayMs;
    forLogin::HelpDelayMs = 50;
    forLogin login{session()};
    QTest::mouseClick(control<QPushButton>(&login, QStringLiteral("butHelp")), Qt::LeftButton);
    QCOMPARE(program.shell.calls.size(), 1); // the guide waits for the folder to open
    QTRY_COMPARE(program.shell.calls.size(), 2);
    forLogin::HelpDelayMs = delay;
    QCOMPARE(program.shell.calls.at(0).action, QStringLiteral("open"));
    // The folder's path ends with a separator, so names are simply added to it.
    QCOMPARE(program.shell.calls.at(0).target, program.folder + QStringLiteral("How-To PDFs"));
    QCOMPARE(program.shell.calls.at(1).target,
             program.folder + QStringLiteral("How-To PDFs/Initial Setup.PDF"));
    QVERIFY(program.boxes.shown.isEmpty());
    // The tip writes the extension in small letters and the file opened has it in capitals; each
    // is compared as it stands.
    QCOMPARE(control<QPushButton>(&login, QStringLiteral("butHelp"))->toolTip(),
             QStringLiteral("See \"Initial Setup.pdf\""));
}

// Two combinations are left out because they would have nothing to show: a wrong password without
// Continue ends without a message to wait for, and a right one has logged in before Continue could
// come after the check.
void TestLoginWindow::aLogInChecksThePasswordOnceOffTheWindowThread_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("continueWhen"); // "never", "at once" or "after the check"
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("right, the quick check logs in") << QStringLiteral("Pass1") << "never" << true;
    QTest::newRow("right, Continue at once") << QStringLiteral("Pass1") << "at once" << true;
    QTest::newRow("wrong, Continue at once") << QStringLiteral("Wrong1") << "at once" << false;
    QTest::newRow("wrong, Continue after the check")
        << QStringLiteral("Wrong1") << "after the check" << false;
}

// However Continue comes, the password entered is checked once, on a worker, and the key of the
// database is derived once, although the log-in connects twice.
void TestLoginWindow::aLogInChecksThePasswordOnceOffTheWindowThread() {
    QFETCH(QString, password);
    QFETCH(QString, continueWhen);
    QFETCH(bool, loggedIn);
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    program.db().close();
    // A key once derived is kept for later connections. Setting up the database has derived it
    // already, so it is forgotten here; otherwise the log-in would derive none and the count at
    // the end would be 0.
    platform::db::forgetDerivedKeys();
    const int derivationsBefore = platform::db::keyDerivations();
    const PasswordCheckCount checksBefore = PasswordChecksMade();

    LoginWindow login;
    login.typeName(QStringLiteral("ann"));
    login.password->setText(password); // as pasted: one text to check
    if (continueWhen == QLatin1String("after the check")) {
        QVERIFY(waitForTheWindowsWork());
        // The check of the pasted text has ended by now, and the wrong password has been turned
        // down without a message. Continue has to use that result instead of checking again.
        QCOMPARE(PasswordChecksMade().ended - checksBefore.ended, 1);
    }
    if (continueWhen != QLatin1String("never"))
        login.clickContinue();
    if (loggedIn) {
        QTRY_COMPARE_WITH_TIMEOUT(login.window.result(), int(QDialog::Accepted), LogInEndsMs);
        QCOMPARE(session().CurrentUserID, QStringLiteral("Ann"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(program.boxes.texts(), QStringList{VerifyMessage}, LogInEndsMs);
        QVERIFY(session().CurrentUserID.isEmpty());
    }
    const PasswordCheckCount checks = PasswordChecksMade();
    // One check in total: a Continue clicked at once has to join the check already under way, and
    // a later one has to take over its result.
    QCOMPARE(checks.total - checksBefore.total, 1);
    // None of it ran on the window's thread, which would have stood still during the slow check.
    QCOMPARE(checks.onWindowThread - checksBefore.onWindowThread, 0);
    QCOMPARE(platform::db::keyDerivations() - derivationsBefore, 1);
}

// Makes the application object that widgets need before the tests run. Constants at file level,
// such as VerifyMessage, are set up earlier than that and so must do without it.
QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
