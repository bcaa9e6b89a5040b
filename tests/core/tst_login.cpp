// Log-in routines: opening the connection, checking a user, the Login rows and the stored passwords.
#include "ProgramFolderFixture.h"
#include "TestSupport.h"
#include "tasks/TaskFixture.h"

#include "platform/system/SlotLock.h"
#include "services/JetUtilities.h"
#include "services/Screen.h"
#include "shell/LoginRoutines.h"
#include "shell/PasswordHash.h"
#include "tasks/data/AlertData.h"

using namespace testsupport;
using platform::CrLf;
namespace mb = platform::mb;

namespace {
// The alerts' clock, and the other screen of the user.
const QDateTime AlertNow(taskfixture::jan(15), QTime(10, 30));
// The shape is that of a screen's own ID: a UUID of 36 characters in braces, 38 in all. The test
// process has one screen of its own, ThisScreenID, so a second one has to be played by a
// written-out ID.
const QString OtherScreen = QStringLiteral("{22222222-2222-4222-8222-222222222222}");

// An empty userID counts the whole table. The ID goes in as a bound value, so a name such as
// O'brien needs no doubling of its apostrophe.
int loginRows(ProgramFolder& program, const QString& userID = {}) {
    if (userID.isEmpty())
        return program.db().scalar(QStringLiteral("Select Count(*) From Login")).toInt();
    return program.db()
        .scalar(QStringLiteral("Select Count(*) From Login Where UserID = ?"), {userID})
        .toInt();
}
} // namespace

// Qt Test runs the slots in the order declared here; a slot ending in _data fills the table for
// the test it is named after, which then runs once per row. The tests share the session,
// SharedConnection and this screen's ID and slot, so they stay independent through a ProgramFolder
// of their own and the cleanup after them.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test after every test function and every data row, failed ones too. Without it,
    // a user or a person's ID set by one test would still be in the session for the next.
    void cleanup() { resetLoggedInState(); }

    void properCase_data();
    void properCase();
    void hiddenCharactersInUserIDs_data();
    void hiddenCharactersInUserIDs();
    void passwordHashes();
    void connectReportsAMissingDatabase();
    void connectOpensAndBuilds();
    void aFailedBuildIsRolledBackAndLogged();
    void validateUser_data();
    void validateUser();
    void loginRowsOnePerUserAndComputer();
    void logInForgetsScreensThatAreGone();
    void updateUserPersonStoresThePreviousCase();
    void getUserPassword();
    void secondScreenOfOneUserLeavesTheFirstsHolds();
};

// The rows fix the rule for user IDs: outer blanks go, the first letter of a word becomes a
// capital and the rest become small. Two spellings that differ in case or outer blanks thus come
// out as the same ID.
void TestLogin::properCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("lower") << "mary"
                           << "Mary";
    QTest::newRow("upper") << "JOHN"
                           << "John";
    QTest::newRow("outer blanks") << "  ann  "
                                  << "Ann";
    QTest::newRow("two words") << "mary ann"
                               << "Mary Ann";
    // Capitals inside a word are not kept: mAcDonald becomes Macdonald, not MacDonald.
    QTest::newRow("mixed") << "mAcDonald"
                           << "Macdonald";
    // A blank starts a new word, an apostrophe does not, so the b stays small.
    QTest::newRow("apostrophe") << "o'brien"
                                << "O'brien";
    // Three blanks leave an empty string, which callers can treat like an entry left out.
    QTest::newRow("empty") << "   "
                           << "";
}

void TestLogin::properCase() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(ProperCase(typed), stored);
}

// True marks text with something in it that the eye can't see: direction marks, zero-width
// characters, control characters, separators, half a surrogate pair. Two IDs could look alike on
// the screen and still differ by one of these. The false rows guard letters of other scripts from
// being refused with them.
void TestLogin::hiddenCharactersInUserIDs_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("plain") << "Mary Ann" << false;
    QTest::newRow("accents and other scripts") << QStringLiteral("Zoë Ångström Μαρία 山田") << false;
    // U+1D49C lies above U+FFFF, so QString keeps it as two surrogates and the text has 6 units,
    // not 5. A check that refused surrogates one by one would wrongly refuse this row; a proper
    // pair has to pass.
    QTest::newRow("letter beyond the basic plane") << QStringLiteral("Ann \U0001D49C") << false;
    QTest::newRow("right-to-left override") << QStringLiteral("\u202Eabc") << true;
    QTest::newRow("left-to-right mark") << QStringLiteral("Ann\u200E") << true;
    QTest::newRow("first strong isolate") << QStringLiteral("Ann\u2068") << true;
    QTest::newRow("zero-width space") << QStringLiteral("An\u200Bn") << true;
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFFAnn") << true;
    QTest::newRow("tab") << QStringLiteral("An\tn") << true;
    QTest::newRow("new line") << QStringLiteral("Ann\n") << true;
    QTest::newRow("delete") << QStringLiteral("Ann\u007F") << true;
    QTest::newRow("paragraph separator") << QStringLiteral("Ann\u2029") << true;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("Ann") << true;
}

void TestLogin::hiddenCharactersInUserIDs() {
    QFETCH(QString, userID);
    QFETCH(bool, hidden);
    QCOMPARE(HasHiddenCharacters(userID), hidden);
}

void TestLogin::passwordHashes() {
    const QString hash = hashOf(QStringLiteral("Secret1"));
    // The encoded form starts with the name of the algorithm and carries its settings and the salt
    // as well. That is why VerifyPassword needs no more than this string and the text typed.
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(QStringLiteral("Secret1")));
    QVERIFY(VerifyPassword(hash, QStringLiteral("Secret1")));
    // One small letter and one trailing blank are each enough for a refusal: a password is taken
    // exactly as typed, unlike a user ID, which goes through ProperCase.
    QVERIFY(!VerifyPassword(hash, QStringLiteral("secret1")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("Secret1 ")));
    QVERIFY(!VerifyPassword(QStringLiteral("Secret1"), QStringLiteral("Secret1"))); // a clear text is no hash
    // Nothing stored and nothing typed must not count as a match, or an empty stored password
    // would be met by an empty box.
    QVERIFY(!VerifyPassword(QString(), QString()));
    QVERIFY(HashPassword(QStringLiteral("Secret1")) != hash); // a fresh salt each time
}

// ProgramFolder puts no database in place until one of its install methods is called, so here the
// file is missing from the start.
void TestLogin::connectReportsAMissingDatabase() {
    ProgramFolder program;
    Connection& connection = SharedConnection();
    // No box of its own: the problem is kept for the log-in window to tell in one message.
    QVERIFY(!ConnectToDBADO(connection, false, QString()));
    QVERIFY(!connection.isOpen());
    QVERIFY(program.boxes.shown.isEmpty());
    // The return value says merely that connecting failed. The reason is read from
    // LastDatabaseCheck, and the message below is made from that result and the path.
    QCOMPARE(LastDatabaseCheck().problem, DatabaseProblem::Missing);
    QVERIFY(!QFile::exists(program.databasePath())); // opening never creates the file
    const QString text = DatabaseProblemMessage(LastDatabaseCheck(), program.databasePath());
    // The folder is compared in its native form, since Qt writes paths with slashes while Windows
    // shows backslashes.
    QVERIFY2(text.startsWith(QStringLiteral("The database file KVHomeA.mdb was not found in the folder \"") +
                             QDir::toNativeSeparators(QFileInfo(program.databasePath()).absolutePath())),
             qPrintable(text));
    QVERIFY(DatabaseProblemOffersRestore(DatabaseProblem::Missing));
}

// Connects twice to one empty file. With true as second argument the tables are left unbuilt, with
// false they are built. The second call finds the connection already open, so ConnectToDBADO has
// to cope with that too.
void TestLogin::connectOpensAndBuilds() {
    ProgramFolder program;
    program.installEmptyDatabase();
    Connection& connection = SharedConnection();
    QVERIFY(ConnectToDBADO(connection, true, QString()));
    QVERIFY(connection.isOpen());
    QVERIFY(!DoesTableExist(QStringLiteral("User"), connection)); // the build was skipped
    QVERIFY(ConnectToDBADO(connection, false, QString()));
    QVERIFY(DoesTableExist(QStringLiteral("User"), connection));
    QVERIFY(DoesTableExist(QStringLiteral("Login"), connection));
    QCOMPARE(connection.path(), program.databasePath());
    QVERIFY(program.boxes.shown.isEmpty());
}

// Lets the build fail after it has made a change that can be looked for: Login is dropped, so the
// build has to make it anew, and a trigger then refuses the new row in DBVersion. A Login table
// found afterwards would mean that half a build was kept.
void TestLogin::aFailedBuildIsRolledBackAndLogged() {
    ProgramFolder program;
    program.installCompleteDatabase();
    // The build would make the table again; the last step of the build is refused.
    program.db().execute(QStringLiteral("Drop Table Login"));
    // In SQLite, Raise(Abort) takes back the statement that fired the trigger but leaves the
    // transaction and its earlier changes standing. Login can therefore be gone at the end just
    // because the build itself rolls back.
    program.db().execute(QStringLiteral("Create Trigger NoNewVersion Before Insert On DBVersion "
                                        "Begin Select Raise(Abort, 'no new version today'); End"));
    // Counted before the attempt, so the comparison later does not depend on how many rows a
    // complete database starts with.
    const int versions = program.db().scalar(QStringLiteral("Select Count(*) From DBVersion")).toInt();
    // Lets go of the file, so that the build does not meet a second open connection. Later calls
    // of program.db() look at the result.
    program.db().close();

    Connection& connection = SharedConnection();
    QVERIFY(!ConnectToDBADO(connection, false, QString()));
    QVERIFY(!connection.isOpen());
    QCOMPARE(program.boxes.shown.size(), 1);
    const QString shown = program.boxes.last().text;
    // The names of the routines are nested: ConnectToDBADO, an empty line made by two CrLf, then
    // the error passed up from UpdateDB.
    QVERIFY2(shown.contains(QStringLiteral(" In ConnectToDBADO") + CrLf + CrLf +
                            QStringLiteral("Error In UpdateDB")),
             qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("no new version today")));
    // Rolled back...
    QVERIFY(!program.db().tableExists(QStringLiteral("Login")));
    QCOMPARE(program.db().scalar(QStringLiteral("Select Count(*) From DBVersion")).toInt(), versions);
    // ...and logged: the row was written before the connection closed.
    platform::db::Statement log(
        program.db(), QStringLiteral("Select SubName, ErrorDescription, ComputerName From ErrorLog"));
    // The row is there although the build was rolled back, so it can't have been part of the
    // build's transaction. The second step at the end finds nothing more: the failure was logged
    // once.
    QVERIFY(log.step());
    QCOMPARE(log.value(0).toString(), QStringLiteral("ConnectToDBADO"));
    QVERIFY(log.value(1).toString().contains(QStringLiteral("no new version today")));
    QCOMPARE(log.value(2).toString(), QStringLiteral("TESTPC"));
    QVERIFY(!log.step());
}

void TestLogin::validateUser_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");
    QTest::newRow("right password") << "Ann"
                                    << "Pass1" << true;
    QTest::newRow("wrong password") << "Ann"
                                    << "Pass2" << false;
    QTest::newRow("password of another case") << "Ann"
                                              << "pass1" << false;
    QTest::newRow("trailing blank") << "Ann"
                                    << "Pass1 " << false;
    // The password is right here, so the refusal can come from nothing but the active flag of 0
    // that the test gives this user.
    QTest::newRow("inactive user") << "Gone"
                                   << "Pass1" << false;
    QTest::newRow("no such user") << "Nobody"
                                  << "Pass1" << false;
    QTest::newRow("apostrophe in the name") << "O'brien"
                                            << "Pass1" << true;
    // Pasted into a statement, the first quote would end the text and the rest would add a
    // condition true for every row. Taken as a value, it is simply an ID that no row has.
    QTest::newRow("quote tricks stay text") << "x' Or '1'='1"
                                            << "Pass1" << false;
}

void TestLogin::validateUser() {
    QFETCH(QString, userID);
    QFETCH(QString, password);
    QFETCH(bool, valid);
    ProgramFolder program;
    program.installCompleteDatabase();
    // The last two arguments are the active flag and the person's ID: Ann is active with person
    // 42, Gone is inactive, O'brien is active with person 7.
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")), 1, 42);
    program.addUser(QStringLiteral("Gone"), hashOf(QStringLiteral("Pass1")), 0);
    program.addUser(QStringLiteral("O'brien"), hashOf(QStringLiteral("Pass1")), 1, 7);

    QCOMPARE(ValidateUser(session(), program.db(), userID, password), valid);
    // A refusal has to leave the session without a user, so that a check that failed half way is
    // not taken for a log-in.
    QCOMPARE(session().CurrentUserID, valid ? userID : QString());
    if (valid) {
        // The key is read from the user's row rather than written as a number, so the test does
        // not depend on the order in which the users were added.
        const QVariant key =
            program.db().scalar(QStringLiteral("Select ID From [User] Where UserID = ?"), {userID});
        QCOMPARE(session().CurrentUserKey, key.toInt());
        QCOMPARE(session().CurrentUserFirstName, QStringLiteral("First"));
        QCOMPARE(session().CurrentUserLastName, QStringLiteral("Last"));
        // Ann and O'brien are the two users with a valid row, so whoever is not Ann must have
        // person 7.
        QCOMPARE(session().CurrentPeopleID, userID == QLatin1String("Ann") ? 42 : 7);
    }
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestLogin::loginRowsOnePerUserAndComputer() {
    ProgramFolder program;
    program.installCompleteDatabase();
    Connection& db = program.db();
    QVERIFY(LogInUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC")));
    // The fixture's clock stands still until it is moved. Without this hour both log-ins would
    // carry the same time, and a row left as it was would look like one brought up to date.
    program.system.fixedNow = program.system.fixedNow.addSecs(3600);
    QVERIFY(LogInUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC")));
    QCOMPARE(loginRows(program, QStringLiteral("Ann")), 1);
    const QVariant stamp = db.scalar(QStringLiteral("Select DateEntered From Login Where UserID = 'Ann'"));
    QCOMPARE(stamp.toDateTime(), program.system.fixedNow); // the latest log-in

    QVERIFY(LogInUser(db, QStringLiteral("Ann"), QStringLiteral("OTHERPC")));
    QVERIFY(LogInUser(db, QStringLiteral("O'brien"), QStringLiteral("TESTPC")));
    // Ann on TESTPC, Ann on OTHERPC and O'brien on TESTPC: a row belongs to the pair of user and
    // computer, so neither part alone is enough to replace one.
    QCOMPARE(loginRows(program), 3);

    LogOutUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC"));
    QCOMPARE(loginRows(program, QStringLiteral("Ann")), 1);
    QCOMPARE(db.scalar(QStringLiteral("Select ComputerName From Login Where UserID = 'Ann'")).toString(),
             QStringLiteral("OTHERPC"));
    LogOutUser(db, QStringLiteral("O'brien"), QStringLiteral("TESTPC"));
    QCOMPARE(loginRows(program), 1);

    // An ID of 40 characters makes LogInUser throw, and the description begins with the routine's
    // name, followed by a line break and the cause.
    const auto error =
        expectError([&] { LogInUser(db, QString(40, QLatin1Char('x')), QStringLiteral("TESTPC")); });
    QVERIFY(error.description().startsWith(QStringLiteral("Error In LogInUser") + CrLf));
}

// Each screen has a Login row of its own, naming its ID and its slot of the lock file. A log-in
// forgets the screens that are gone (their slot free, or taken by this one) and the row an older
// version left for the user on this computer; running screens, the user's own included, and rows
// that tell nothing (an older version's on another computer) stay. The log-out removes this screen's
// row alone.
void TestLogin::logInForgetsScreensThatAreGone() {
    ProgramFolder program;
    program.installCompleteDatabase();
    Connection& db = program.db();
    // The path of the lock file follows from that of the database, so the log-in looks at the same
    // slots as the two locks taken here.
    const QString lockPath = ScreenLockPath(program.databasePath());
    // These two locks play running screens. A lock takes the first free slot, hence 1 and 2;
    // releasing them further down plays the end of those screens.
    platform::SlotLock running;
    platform::SlotLock annElsewhere;
    QCOMPARE(running.acquire(lockPath), 1);
    QCOMPARE(annElsewhere.acquire(lockPath), 2);
    // One row per case. Bob's slot 1 and Ann's slot 2 are held, so they stay. Cy's slot 77 is free
    // and Eve's slot 3 is taken by this very log-in, so both go. Dee and Ann also have a row
    // without ID and slot: Ann's goes, as it is for the user and computer logging in, and Dee's
    // stays.
    const QString rows =
        QStringLiteral("Insert Into Login (UserID, ComputerName, ScreenID, ScreenSlot) Values "
                       "('Bob', 'OTHERPC', '{RUNNING}', 1), ('Ann', 'TESTPC', '{ANN2}', 2), "
                       "('Cy', 'OTHERPC', '{GONE}', 77), ('Eve', 'OTHERPC', '{SLOT3}', 3), "
                       "('Dee', 'OTHERPC', Null, Null), ('Ann', 'TESTPC', Null, Null)");
    db.execute(rows);

    QVERIFY(LogInUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC")));
    QCOMPARE(ThisScreenSlot(), 3); // the first free slot: whoever held it before has ended
    // Puts the whole table into one text, so that a row too many shows as well as a missing one.
    // Coalesce is needed because joining with Null gives Null, which Group_Concat leaves out. The
    // slots run downwards, which puts Ann's slot 3 before her slot 2.
    const auto screens = [&] {
        return db
            .scalar(QStringLiteral("Select Group_Concat(Who) From (Select UserID || ':' || "
                                   "Coalesce(ScreenID, '-') || ':' || Coalesce(ScreenSlot, '-') As Who "
                                   "From Login Order By UserID, ScreenSlot Desc)"))
            .toString();
    };
    // Six rows and the new one, less those of Cy, Eve and Ann's row without a slot, leave four.
    QCOMPARE(screens(), QStringLiteral("Ann:") + ThisScreenID() +
                            QStringLiteral(":3,Ann:{ANN2}:2,"
                                           "Bob:{RUNNING}:1,Dee:-:-"));
    QCOMPARE(ThisScreenID().size(), 38);

    // The log-out: this screen's row only.
    LogOutUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC"));
    QCOMPARE(screens(), QStringLiteral("Ann:{ANN2}:2,Bob:{RUNNING}:1,Dee:-:-"));

    // The other screens end; the next log-in forgets them.
    running.release();
    annElsewhere.release();
    QVERIFY(LogInUser(db, QStringLiteral("Ann"), QStringLiteral("TESTPC")));
    // Slots 1 and 2 are free by now, yet this screen still has 3: it kept its slot through the
    // log-out instead of looking for the first free one again.
    QCOMPARE(screens(), QStringLiteral("Ann:") + ThisScreenID() + QStringLiteral(":3,Dee:-:-"));
    // A new session is a new screen, and lets its slot go.
    const QString before = ThisScreenID();
    ReleaseThisScreen();
    QCOMPARE(ThisScreenSlot(), 0);
    QVERIFY(ThisScreenID() != before);
    // The answer is an optional, so the comparison asks for a definite no; an answer that could
    // not be given would fail here too.
    QCOMPARE(platform::SlotLock::isHeld(lockPath, 3), std::optional<bool>(false));
}

void TestLogin::updateUserPersonStoresThePreviousCase() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")), 1, 3);
    Connection& db = program.db();
    auto storedCase = [&] {
        return db.scalar(QStringLiteral("Select PeopleID From [User] Where UserID = 'Ann'")).toInt();
    };
    session().CurrentPeopleID = 12;
    UpdateUserPerson(db, session()); // nobody logged in: nothing stored
    QCOMPARE(storedCase(), 3);
    session().CurrentUserID = QStringLiteral("Ann");
    UpdateUserPerson(db, session());
    QCOMPARE(storedCase(), 12);
    // Storing the person last worked on does not count as an edit of the user: DateModified stays
    // Null.
    QVERIFY(db.scalar(QStringLiteral("Select DateModified From [User] Where UserID = 'Ann'")).isNull());
    QVERIFY(program.boxes.shown.isEmpty());
}

void TestLogin::getUserPassword() {
    ProgramFolder program;
    program.installCompleteDatabase();
    program.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
    // Both sides agree because hashOf gives the same string for the same text each time, unlike
    // HashPassword, which uses a new salt.
    QCOMPARE(GetUserPassword(program.db(), QStringLiteral("Ann")), hashOf(QStringLiteral("Pass1")));
    QVERIFY(UserPasswordMatches(program.db(), QStringLiteral("Ann"), QStringLiteral("Pass1")));
    QVERIFY(!UserPasswordMatches(program.db(), QStringLiteral("Ann"), QStringLiteral("pass1")));
    QVERIFY(!UserPasswordMatches(program.db(), QStringLiteral("Nobody"), QStringLiteral("Pass1")));
    // For an unknown user UserPasswordMatches simply says no, while GetUserPassword has nothing to
    // return and throws NoCurrentRecord.
    const auto error = expectError([&] { GetUserPassword(program.db(), QStringLiteral("Nobody")); });
    QCOMPARE(error.number(), platform::dberr::NoCurrentRecord);
    QVERIFY(error.description().startsWith(QStringLiteral("Error In GetUserPassword") + CrLf));
}

// One user on two screens of one computer: the first lists an alert; the second's log-in and
// start-up leave it held, so the second never lists it. When the first ends without its shut-down
// (its slot goes free, as when it crashed), the next log-in forgets it and its alert is listed again.
void TestLogin::secondScreenOfOneUserLeavesTheFirstsHolds() {
    taskfixture::Tasks t;
    const QString computer = QStringLiteral("TESTPC");
    // Due at 10:29, one minute before AlertNow, so a claim made at AlertNow finds it due.
    const int alert = t.addAlert(t.add(taskfixture::toDo(1, taskfixture::jan(15))), AlertNow.addSecs(-60));

    // The first screen: a program of its own, with its slot and its Login row.
    platform::db::Connection& first = t.pf.db();
    // Slot and row are made by hand, since LogInUser would use this process's own ID and slot,
    // which the second screen needs.
    platform::SlotLock firstSlot;
    const int slot = firstSlot.acquire(ScreenLockPath(first.path()));
    QVERIFY(slot > 0);
    first.execute(QStringLiteral("Insert Into Login (UserID, ComputerName, ScreenID, ScreenSlot) "
                                 "Values ('ALICE', ?, ?, ?)"),
                  {computer, OtherScreen, slot});
    // Claiming does two things: it lists the due alert and marks it as held by the screen that
    // asked. The checks of the holder below rest on that mark.
    QCOMPARE(taskfixture::alertIDs(
                 tasks::ClaimDueAlerts(first, QStringLiteral("ALICE"), OtherScreen, AlertNow).rows),
             QStringList{QString::number(alert)});

    // The second screen logs in and starts up as the program does.
    platform::db::Connection& second = t.db();
    QVERIFY(LogInUser(second, QStringLiteral("ALICE"), computer));
    QVERIFY(ThisScreenSlot() > 0);
    QVERIFY(ThisScreenSlot() != slot);
    QCOMPARE(t.value(QStringLiteral("Select Count(*) From Login Where UserID = 'ALICE'")).toInt(), 2);
    // Nothing is released, because the log-in has kept the row of the first screen, whose slot is
    // still held. The claim after it then comes back empty, as the alert belongs to that screen.
    QCOMPARE(tasks::ReleaseAbandonedAlertHolds(second, QStringLiteral("ALICE")), 0);
    QVERIFY(tasks::ClaimDueAlerts(second, QStringLiteral("ALICE"), ThisScreenID(), AlertNow).rows.isEmpty());
    QCOMPARE(t.holder(alert), QStringLiteral("ALICE ") + OtherScreen);
    // Its shut-down frees only its own: nothing of the first screen's.
    tasks::ClearAlertHolds(second, ThisScreenID());
    LogOutUser(second, QStringLiteral("ALICE"), computer);
    // User and computer are the same for both screens, so the hold and the row can have been
    // spared just by going by the screen's ID.
    QCOMPARE(t.holder(alert), QStringLiteral("ALICE ") + OtherScreen);
    QCOMPARE(t.value(QStringLiteral("Select ScreenID From Login Where UserID = 'ALICE'")).toString(),
             OtherScreen);

    // The first screen ends without a word.
    firstSlot.release();
    QVERIFY(LogInUser(second, QStringLiteral("ALICE"), computer));
    QCOMPARE(t.value(QStringLiteral("Select Count(*) From Login Where ScreenID = ?"), {OtherScreen}).toInt(),
             0);
    // The order matters: the log-in drops the row of the ended screen, then its hold counts as
    // abandoned, 1 now against 0 before, and then the claim can list the alert. A claim made
    // before the release would still find it held.
    QCOMPARE(tasks::ReleaseAbandonedAlertHolds(second, QStringLiteral("ALICE")), 1);
    QCOMPARE(taskfixture::alertIDs(
                 tasks::ClaimDueAlerts(second, QStringLiteral("ALICE"), ThisScreenID(), AlertNow).rows),
             QStringList{QString::number(alert)});
}

// Makes the main function with its application object. The moc file included after it is needed
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
