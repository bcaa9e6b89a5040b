// The users window: new accounts, changes of names and passwords, and removal.
#include "TestSupport.h"
#include "WindowFixture.h"

#include "services/MachineSettings.h"
#include "shell/PasswordHash.h"
#include "shell/forSetupUser.h"

#include <QLineEdit>
#include <QPushButton>

using namespace testsupport;
using platform::CrLf;
namespace mb = platform::mb;

namespace {

// One text covers two refusals of a new account, a blank password and a differing Confirm. An
// existing account gets a separate message for each, so this constant is not used in
// existingAccountChecks_data.
const QString SamePasswordMessage = QStringLiteral("You must enter the same non-blank password ") +
                                    QStringLiteral("in the New and Confirm fields");

// Drives the real window through its widgets. An empty userID opens it for a new account, any
// other for the account of that name. Both fields are set before show(), so the window already
// knows its account when it appears.
struct UsersWindow {
    forSetupUser window{session()};
    explicit UsersWindow(const QString& userID, const QString& password = {}) {
        window.fUserID = userID;
        window.fPassword = password;
        window.show();
    }
    // Widgets are found by name at run time, so renaming one in the form breaks these tests when
    // they run, not when they compile.
    QLineEdit* box(const char* name) { return control<QLineEdit>(&window, QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return control<QPushButton>(&window, QString::fromLatin1(name)); }
    void fill(const char* name, const QString& text) { box(name)->setText(text); }
    // A simulated click, not a direct call of the handler: a disabled button ignores it, just as
    // it would ignore the user.
    void save() { QTest::mouseClick(button("comSave"), Qt::LeftButton); }
    void remove() { QTest::mouseClick(button("comDelete"), Qt::LeftButton); }
};

// A program folder with a complete database, the shared connection open on it, and two accounts.
struct Fixture {
    // The steps of the constructor depend on each other: the database must be installed before the
    // shared connection can open on its path. The last argument of addUser is the account's
    // PeopleID; Bob's 9 is read back after an edit to show that saving keeps it.
    ProgramFolder program;
    Fixture() {
        program.installCompleteDatabase();
        SharedConnection().open(program.databasePath(), DatabaseKey());
        program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")), 1, 4);
        program.addUser(QStringLiteral("Bob"), hashOf(QStringLiteral("Pass2")), 1, 9);
        // The message boxes are expected to carry this title as their caption.
        session().AppTitle = QStringLiteral("Kestrova Home");
    }
    // The column name is pasted into the SQL because a column cannot be a bound parameter, so pass
    // only fixed names here. The user ID is bound.
    QVariant column(const QString& userID, const QString& name) {
        return program.db().scalar(QStringLiteral("Select %1 From [User] Where UserID = ?").arg(name),
                                   {userID});
    }
    // Goes through VerifyPassword instead of comparing texts, because a salted hash of the same
    // password differs each time it is made.
    bool passwordIs(const QString& userID, const QString& password) {
        return VerifyPassword(column(userID, QStringLiteral("Password")).toString(), password);
    }
};

} // namespace

// Each test builds its own Fixture, hence a new database, then opens a UsersWindow on it and
// checks the boxes shown, the stored row and the session. The session is shared by all the tests,
// so it has to be put back between them.
class TestSetupUser : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row, also when one fails, so
    // a logged-in user set by one test cannot reach the next.
    void cleanup() { resetLoggedInState(); }

    void newAccountChecks_data();
    void newAccountChecks();
    void newAccountIsStored();
    void existingAccountChecks_data();
    void existingAccountChecks();
    void editingTheOwnAccountRefreshesTheLoggedInUser();
    void ownAccountCannotBeRemoved();
    void removingAUser();
    void removingAskedNoChangesNothing();
    void removingAUserLoggedInElsewhereWarns();
    void aTakenUserIDIsReported();
};

// Each refused row breaks one rule and is valid otherwise, so its message can come from that rule
// alone. Keep this when adding rows.
void TestSetupUser::newAccountChecks_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message"); // "" when the account is saved
    // Two blanks, not an empty text: a user ID made of blanks counts as missing.
    QTest::newRow("no user ID") << "  "
                                << "Pw1"
                                << "Pw1"
                                << "Please enter a UserID";
    // New and Confirm are equal here, so it is the blankness that is refused, not a difference.
    QTest::newRow("blank password") << "carl"
                                    << "  "
                                    << "  " << SamePasswordMessage;
    QTest::newRow("confirm differs") << "carl"
                                     << "Pw1"
                                     << "Pw2" << SamePasswordMessage;
    // Passwords are compared with regard to letter case, so "Pw1" and "pw1" differ.
    QTest::newRow("confirm differs in case") << "carl"
                                             << "Pw1"
                                             << "pw1" << SamePasswordMessage;
    // Characters not shown as themselves would let one user be listed under another's name.
    const QString hidden =
        QStringLiteral("The UserID may hold only characters that are shown as typed: no tabs, line ") +
        QStringLiteral("breaks or invisible marks that change how text is shown. Please type it again.");
    for (const auto& [name, id] : {std::pair{"right-to-left override", QStringLiteral("\u202Eabc")},
                                   std::pair{"isolate", QStringLiteral("carl\u2067x")},
                                   std::pair{"zero-width joiner", QStringLiteral("car\u200Dl")},
                                   std::pair{"tab", QStringLiteral("car\tl")},
                                   std::pair{"line separator", QStringLiteral("car\u2028l")}})
        QTest::newRow(name) << id << "Pw1"
                            << "Pw1" << hidden;
    QTest::newRow("saved") << "carl"
                           << "Pw1"
                           << "Pw1"
                           << "";
}

// Fills in a new account as user Ann and saves. An empty message means the window closes without a
// box and the account exists; otherwise one box appears, the window stays open for another try and
// no row is added.
void TestSetupUser::newAccountChecks() {
    QFETCH(QString, userID);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    // The braces matter: with round brackets this line would declare a function taking a function,
    // not a window.
    UsersWindow users{QString()};
    // A new account has no current password to confirm and no row to remove, so only the user ID
    // can be typed.
    QVERIFY(users.window.IsNewUser());
    QVERIFY(users.box("tbUserID")->isEnabled());
    QVERIFY(!users.box("tbCurrent")->isEnabled());
    QVERIFY(!users.button("comDelete")->isEnabled());
    users.fill("tbUserID", userID);
    users.fill("tbNew", newPassword);
    users.fill("tbConfirm", confirm);
    users.save();
    if (message.isEmpty()) {
        QVERIFY(f.program.boxes.shown.isEmpty());
        QVERIFY(!users.window.isVisible());
        // The row typed as "carl" is looked up as "Carl", since saving capitalises the user ID.
        QVERIFY(f.passwordIs(QStringLiteral("Carl"), newPassword));
    } else {
        QCOMPARE(f.program.boxes.texts(), QStringList{message});
        QCOMPARE(f.program.boxes.last().style, int(mb::Information));
        QCOMPARE(f.program.boxes.last().caption, std::optional<QString>(session().AppTitle));
        QVERIFY(users.window.isVisible());
        // Two is the count of accounts the fixture added, so the refused one left no row.
        QCOMPARE(f.program.db().scalar(QStringLiteral("Select Count(*) From [User]")).toInt(), 2);
    }
    QCOMPARE(session().CurrentUserID,
             QStringLiteral("Ann")); // another account leaves the logged-in user alone
}

// Checks what a save makes of untidy input: blanks around the texts are dropped, and the user ID's
// words are capitalised, so " mary ann " is stored as "Mary Ann".
void TestSetupUser::newAccountIsStored() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    UsersWindow users{QString()};
    users.fill("tbUserID", QStringLiteral(" mary ann "));
    users.fill("tbFirstName", QStringLiteral("  Mary "));
    // The apostrophe would end an SQL text early if the name were pasted into the statement
    // unescaped.
    users.fill("tbLastName", QStringLiteral("O'Neil"));
    users.fill("tbNew", QStringLiteral(" Pw1 "));
    users.fill("tbConfirm", QStringLiteral(" Pw1 "));
    users.save();
    QVERIFY(f.program.boxes.shown.isEmpty());
    const QString id = QStringLiteral("Mary Ann");
    QCOMPARE(f.column(id, QStringLiteral("UserID")).toString(), id);
    QCOMPARE(f.column(id, QStringLiteral("FirstName")).toString(), QStringLiteral("Mary"));
    QCOMPARE(f.column(id, QStringLiteral("LastName")).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(f.column(id, QStringLiteral("Active")).toInt(), 1);
    // An account made in this window is not yet tied to a person; it gets the NewPeopleID
    // constant.
    QCOMPARE(f.column(id, QStringLiteral("PeopleID")).toInt(), NewPeopleID);
    // The password is kept as a hash of the trimmed text, never in clear.
    const QString stored = f.column(id, QStringLiteral("Password")).toString();
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(VerifyPassword(stored, QStringLiteral("Pw1")));
    // VerifyPassword does not trim what it is given, so the blanks make this a different password.
    QVERIFY(!VerifyPassword(stored, QStringLiteral(" Pw1 ")));
}

// All rows edit Bob, whose password is "Pass2". The last column is the password that must work
// afterwards: it stays "Pass2" in every row but the last, where the change goes through.
void TestSetupUser::existingAccountChecks_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");       // "" when saved
    QTest::addColumn<QString>("passwordAfter"); // what logs in afterwards
    // With Current left empty the password is not being changed: New and Confirm are ignored, even
    // though they differ here, and the names are still saved.
    QTest::newRow("names only") << ""
                                << "New1"
                                << "Other"
                                << ""
                                << "Pass2";
    // "Pass1" is Ann's password. Being valid for the logged-in user does not help; it must be that
    // of the account being edited.
    QTest::newRow("wrong current") << "Pass1"
                                   << "New1"
                                   << "New1"
                                   << "Invalid Current Password - Please Re-Enter"
                                   << "Pass2";
    // Current is checked as typed, while a new password is trimmed before it is stored, as the
    // "changed" row shows.
    QTest::newRow("current with a trailing blank") << "Pass2 "
                                                   << "New1"
                                                   << "New1"
                                                   << "Invalid Current Password - Please Re-Enter"
                                                   << "Pass2";
    QTest::newRow("current of another case") << "PASS2"
                                             << "New1"
                                             << "New1"
                                             << "Invalid Current Password - Please Re-Enter"
                                             << "Pass2";
    QTest::newRow("new and confirm differ") << "Pass2"
                                            << "New1"
                                            << "New2"
                                            << "The New And Confirm Passwords Do Not Match - Please Verify"
                                            << "Pass2";
    // Both blanks match, so the mismatch check lets them pass and the check for a blank password
    // has to refuse them.
    QTest::newRow("blank new") << "Pass2"
                               << " "
                               << " "
                               << "You may not enter a new blank password"
                               << "Pass2";
    QTest::newRow("changed") << "Pass2"
                             << " New1 "
                             << " New1 "
                             << ""
                             << "New1";
}

// Edits Bob while Ann is logged in, changing the first name along with the password fields, so
// that each row also shows whether the names were saved.
void TestSetupUser::existingAccountChecks() {
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, passwordAfter);
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    UsersWindow users(QStringLiteral("Bob"), QStringLiteral("ignored"));
    QVERIFY(!users.window.IsNewUser());
    QVERIFY(!users.box("tbUserID")->isEnabled());
    QVERIFY(users.box("tbCurrent")->isEnabled());
    QCOMPARE(users.box("tbCurrent")->text(), QString()); // the window is never handed a password
    QCOMPARE(users.box("tbNew")->text(), QString());
    QCOMPARE(users.box("tbFirstName")->text(), QStringLiteral("First"));
    QVERIFY(users.button("comDelete")->isEnabled());
    users.fill("tbFirstName", QStringLiteral("Robert"));
    users.fill("tbCurrent", current);
    users.fill("tbNew", newPassword);
    users.fill("tbConfirm", confirm);
    users.save();
    QCOMPARE(f.program.boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(users.window.isVisible(), !message.isEmpty());
    // A refused password holds back the whole save: the first name stays "First" and no half-made
    // change is left.
    QCOMPARE(f.column(QStringLiteral("Bob"), QStringLiteral("FirstName")).toString(),
             message.isEmpty() ? QStringLiteral("Robert") : QStringLiteral("First"));
    QVERIFY(f.passwordIs(QStringLiteral("Bob"), passwordAfter));
    // Editing keeps the account's link to its person; only a new account gets NewPeopleID.
    QCOMPARE(f.column(QStringLiteral("Bob"), QStringLiteral("PeopleID")).toInt(), 9);
}

// Saving the logged-in user's own account must also update the copy of the names kept in the
// session, or the program would go on using the old ones until the next login.
void TestSetupUser::editingTheOwnAccountRefreshesTheLoggedInUser() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    session().CurrentUserFirstName = QStringLiteral("First");
    UsersWindow users(QStringLiteral("Ann"));
    QVERIFY(!users.button("comDelete")->isEnabled());
    users.fill("tbFirstName", QStringLiteral("Annie"));
    users.fill("tbLastName", QStringLiteral("Smith"));
    users.save();
    QCOMPARE(session().CurrentUserFirstName, QStringLiteral("Annie"));
    QCOMPARE(session().CurrentUserLastName, QStringLiteral("Smith"));
    QCOMPARE(session().CurrentUserID, QStringLiteral("Ann"));
    QCOMPARE(session().CurrentUserKey, f.column(QStringLiteral("Ann"), QStringLiteral("ID")).toInt());
    // The password boxes were left empty, so the old password still works.
    QVERIFY(f.passwordIs(QStringLiteral("Ann"), QStringLiteral("Pass1")));
}

// The disabled button is the first barrier against removing the own account, the check in the
// handler the second. The test forces the button on to reach the latter.
void TestSetupUser::ownAccountCannotBeRemoved() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    UsersWindow users(QStringLiteral("Ann"));
    QVERIFY(!users.button("comDelete")->isEnabled());
    // The removal checks it again, whatever the button's state.
    users.button("comDelete")->setEnabled(true);
    // Answers the question only. The refusal comes after it, since the own account is checked once
    // the user has said Yes.
    f.program.boxes.answers.enqueue(mb::IdYes);
    users.remove();
    QCOMPARE(f.program.boxes.texts(),
             (QStringList{QStringLiteral("Delete This User?"),
                          QStringLiteral("You are not allowed to delete the user you are logged in as.")}));
    // The second button, No, is the default, so pressing Enter by habit removes nothing.
    QCOMPARE(f.program.boxes.shown.first().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
    QCOMPARE(f.column(QStringLiteral("Ann"), QStringLiteral("Active")).toInt(), 1);
}

// Runs once without and once with an InUse table, because a database may lack it and removal has
// to work both ways. Ann's rows in Login and InUse are there to show that only Bob's are deleted.
void TestSetupUser::removingAUser() {
    for (const bool withInUse : {false, true}) {
        Fixture f;
        session().CurrentUserID = QStringLiteral("Ann");
        f.program.db().execute(
            QStringLiteral("Insert Into Login (UserID, ComputerName) Values ('Bob', 'TESTPC')"));
        f.program.db().execute(
            QStringLiteral("Insert Into Login (UserID, ComputerName) Values ('Ann', 'TESTPC')"));
        if (withInUse) {
            f.program.db().execute(
                QStringLiteral("Create Table InUse (UserID VARCHAR(30), PeopleID INTEGER)"));
            f.program.db().execute(QStringLiteral("Insert Into InUse Values ('Bob', 1), ('Ann', 2)"));
        }
        UsersWindow users(QStringLiteral("Bob"));
        // The first Yes answers the removal question, the second the warning that Bob is still
        // logged in.
        f.program.boxes.answers << mb::IdYes << mb::IdYes;
        users.remove();
        QCOMPARE(f.program.boxes.shown.size(), 2); // the question and the logged-in warning
        QVERIFY(!users.window.isVisible());
        QCOMPARE(f.column(QStringLiteral("Bob"), QStringLiteral("Active")).toInt(), 0); // the row stays
        QCOMPARE(f.program.db().scalar(QStringLiteral("Select UserID From Login")).toString(),
                 QStringLiteral("Ann"));
        if (withInUse)
            QCOMPARE(f.program.db().scalar(QStringLiteral("Select UserID From InUse")).toString(),
                     QStringLiteral("Ann"));
        // cleanup() runs only after the whole function, so the loop resets the session itself
        // before its next pass.
        resetLoggedInState();
    }
}

// No to the question ends the removal at once: no second box, the window stays open and Bob stays
// active.
void TestSetupUser::removingAskedNoChangesNothing() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    UsersWindow users(QStringLiteral("Bob"));
    f.program.boxes.answers.enqueue(mb::IdNo);
    users.remove();
    QCOMPARE(f.program.boxes.texts(), QStringList{QStringLiteral("Delete This User?")});
    QVERIFY(users.window.isVisible());
    QCOMPARE(f.column(QStringLiteral("Bob"), QStringLiteral("Active")).toInt(), 1);
}

// Here the user agrees to the removal but draws back at the warning. Nothing may have been written
// by then, so both the account and its Login row must be as before.
void TestSetupUser::removingAUserLoggedInElsewhereWarns() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    f.program.db().execute(QStringLiteral("Insert Into Login (UserID, ComputerName, DateEntered) "
                                          "Values ('Bob', 'OTHERPC', '2026-01-14 09:05:00')"));
    UsersWindow users(QStringLiteral("Bob"));
    f.program.boxes.answers << mb::IdYes << mb::IdNo;
    users.remove();
    // value(1) gives an empty text when there is no second box, so the test then fails on the
    // comparison instead of stopping on a bad index. The stored '2026-01-14 09:05:00' is shown as
    // month/day/year on a 12-hour clock, without leading zeros.
    QCOMPARE(
        f.program.boxes.texts().value(1),
        QStringLiteral(
            "Warning - This user is currently logged in on OTHERPC since 1/14/2026 9:05:00 AM.  Continue?"));
    QCOMPARE(f.program.boxes.last().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
    QCOMPARE(f.column(QStringLiteral("Bob"), QStringLiteral("Active")).toInt(), 1);
    QCOMPARE(f.program.db().scalar(QStringLiteral("Select Count(*) From Login")).toInt(), 1);
}

// "bob" clashes with the fixture's Bob. The input passes the window's own checks, so the clash
// surfaces as an error of the save, reported with its number and the handler's name.
void TestSetupUser::aTakenUserIDIsReported() {
    Fixture f;
    session().CurrentUserID = QStringLiteral("Ann");
    UsersWindow users{QString()};
    users.fill("tbUserID", QStringLiteral("bob"));
    users.fill("tbNew", QStringLiteral("Pw1"));
    users.fill("tbConfirm", QStringLiteral("Pw1"));
    users.save();
    QCOMPARE(f.program.boxes.shown.size(), 1);
    // Only the first line is compared; the text after the line break is left open.
    QVERIFY(f.program.boxes.last().text.startsWith(QStringLiteral("Unexpected Error 3022 In comSave_Click") +
                                                   CrLf));
    QCOMPARE(f.program.boxes.last().style, int(mb::Critical));
    QVERIFY(users.window.isVisible());
    // The failed save must not have replaced the existing account's password with "Pw1".
    QVERIFY(f.passwordIs(QStringLiteral("Bob"), QStringLiteral("Pass2")));
}

// Windows need a full application object, which this macro creates. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestSetupUser)
#include "tst_setupuser.moc"
