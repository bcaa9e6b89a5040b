// The alert rows as the polling claims, postpones, clears and releases them, on one database file
// shared by two connections that stand for two screens (two computers, or two programs of one
// user on one computer). How the log-in of a second screen meets them is in tests/core/tst_login.cpp.
#include "TaskFixture.h"

#include "services/Screen.h"
#include "tasks/data/AlertData.h"

#include <QtTest>

using namespace taskfixture;
using platform::db::Connection;

namespace {

// The tests hand this moment to each poll, so what counts as due does not depend on the computer's
// clock.
const QDateTime Now(jan(15), QTime(10, 30));
// The screens the two connections stand for.
const QString Here = QStringLiteral("{11111111-1111-4111-8111-111111111111}");
// Kept apart from Here because one user may poll from both screens: the user name alone then does
// not tell whose hold it is.
const QString There = QStringLiteral("{22222222-2222-4222-8222-222222222222}");

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Each test builds its own Tasks, so each row of a table starts with a newly
// installed database and a reopened shared connection.
class AlertDataTest : public QObject {
    Q_OBJECT

private slots:
    void claimTakesOnlyDueAlertsOfLiveToDos_data();
    void claimTakesOnlyDueAlertsOfLiveToDos();
    void claimReadsWhatTheWindowShows();
    void twoScreensNeverClaimTheSameAlert();
    void staleReadLosesTheClaim();
    void listedAlertChangesOnlyWhileItIsTheOneListed_data();
    void listedAlertChangesOnlyWhileItIsTheOneListed();
    void apostropheInUserName();
    void busyFileEndsThePollQuietly_data();
    void busyFileEndsThePollQuietly();
    void failureKeepsWhatWasClaimed();
    void releaseFreesOnlyThisScreensHolds();
    void abandonedHoldsAreReleased();
};

// Each row differs from the first in one condition, so a wrong result points to the rule that
// broke.
void AlertDataTest::claimTakesOnlyDueAlertsOfLiveToDos_data() {
    QTest::addColumn<int>("peopleID");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<QVariant>("pending");
    QTest::addColumn<QVariant>("addressee");
    QTest::addColumn<bool>("claimed");

    // An invalid variant goes into the database as Null: as the pending user it means the alert is
    // free, as the addressee that it is for everybody.
    const QVariant none;
    const QDateTime due = Now.addSecs(-60);
    QTest::newRow("due, for everybody") << 1 << 1 << false << due << none << none << true;
    // The due moment itself counts: an alert for 10:30:00 is taken at 10:30:00, while the row
    // below for 10:30:01 is not.
    QTest::newRow("due this very second") << 1 << 1 << false << Now << none << none << true;
    QTest::newRow("due, for this user") << 1 << 1 << false << due << none << QVariant("ALICE") << true;
    // The addressee is matched without regard to case.
    QTest::newRow("user name in other case") << 1 << 1 << false << due << none << QVariant("alice") << true;
    QTest::newRow("for another user") << 1 << 1 << false << due << none << QVariant("BOB") << false;
    QTest::newRow("not yet due") << 1 << 1 << false << Now.addSecs(1) << none << none << false;
    QTest::newRow("held by another user") << 1 << 1 << false << due << QVariant("BOB") << none << false;
    // A hold under the user's own name blocks the claim as well, since it may belong to another
    // screen of that user.
    QTest::newRow("held by this user") << 1 << 1 << false << due << QVariant("ALICE") << none << false;
    QTest::newRow("to-do removed") << 1 << 0 << false << due << none << none << false;
    QTest::newRow("to-do completed") << 1 << 1 << true << due << none << none << false;
    // A PeopleID of 0 means no person and must not cost the to-do its alert, although People has
    // no such row. An ID that is set but has no row, such as 99 below, does keep the alert back.
    QTest::newRow("to-do without a person") << 0 << 1 << false << due << none << none << true;
    QTest::newRow("person row missing") << 99 << 1 << false << due << none << none << false;
}

void AlertDataTest::claimTakesOnlyDueAlertsOfLiveToDos() {
    QFETCH(int, peopleID);
    QFETCH(int, active);
    QFETCH(bool, completed);
    QFETCH(QDateTime, next);
    QFETCH(QVariant, pending);
    QFETCH(QVariant, addressee);
    QFETCH(bool, claimed);

    Tasks t;
    ToDo todo;
    todo.peopleID = peopleID;
    todo.date = jan(15);
    todo.active = active;
    // A closing date is what makes the to-do completed; Null leaves it open.
    todo.dateClosed = completed ? QVariant(QDateTime(jan(14), QTime(0, 0))) : QVariant();
    const int alert = t.addAlert(t.add(todo), next, pending, addressee);

    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now);
    QVERIFY(!claim.busy);
    QVERIFY(!claim.error);
    // An alert that is not claimable gives an empty list, not an error or a busy file, as the two
    // checks above make sure.
    QCOMPARE(alertIDs(claim.rows), claimed ? QStringList{QString::number(alert)} : QStringList());
    const QVariant heldBy = t.value(QStringLiteral("Select PendingUserID From Alert Where ID = ?"), {alert});
    // A refused alert must keep the holder it had: Null stays Null and BOB stays BOB.
    QCOMPARE(heldBy, claimed ? QVariant(QStringLiteral("ALICE")) : pending);
}

void AlertDataTest::claimReadsWhatTheWindowShows() {
    Tasks t;
    // The later to-do is stored first and so gets the lower alert ID; a list ordered by ID would
    // fail the order check below.
    const ToDo later = toDo(2, jan(15), QTime(9, 15), QStringLiteral("Call the pharmacy"));
    const ToDo earlier = toDo(1, jan(14), QTime(16, 5), QStringLiteral("Pick up forms"));
    const int laterAlert = t.addAlert(t.add(later), QDateTime(jan(15), QTime(9, 0)));
    const int earlierAlert = t.addAlert(t.add(earlier), QDateTime(jan(14), QTime(15, 50)));

    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now);
    // In the to-do's date and start order.
    QCOMPARE(alertIDs(claim.rows), (QStringList{QString::number(earlierAlert), QString::number(laterAlert)}));
    // Row 1 is the later to-do, the pharmacy call for Bob Jones.
    const tasks::AlertRow& r = claim.rows.at(1);
    // The alert was free when the poll began, so the returned row must already carry the new
    // holder. Postponing and clearing work from this row.
    QCOMPARE(r.heldBy, QStringLiteral("ALICE"));
    QCOMPARE(r.nextAlert, QDateTime(jan(15), QTime(9, 0)));
    QCOMPARE(r.peopleID, 2);
    QCOMPARE(r.toDoDate, jan(15));
    QCOMPARE(r.withName, QStringLiteral("Bob Jones"));
    QCOMPARE(r.description, QStringLiteral("Call the pharmacy"));
    QCOMPARE(r.enteredBy, QStringLiteral("ALICE"));
    // The 30 is the fixed duration that Tasks::add stores.
    QCOMPARE(r.duration.toInt(), 30);
    QCOMPARE(tasks::AlertDateTimeText(r.toDoDate, r.start), QStringLiteral("01/15/2026 09:15 am"));
    // Seconds are cut off, not rounded: 16:05:42 shows as 04:05 pm.
    QCOMPARE(tasks::AlertDateTimeText(jan(14), QTime(16, 5, 42)), QStringLiteral("01/14/2026 04:05 pm"));
}

void AlertDataTest::twoScreensNeverClaimTheSameAlert() {
    Tasks t;
    Connection& here = t.db();
    Connection& there = t.pf.db(); // another screen on the same file
    const int forAll = t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-300));
    const int forBob =
        t.addAlert(t.add(toDo(2, jan(15))), Now.addSecs(-300), QVariant(), QStringLiteral("BOB"));

    // ALICE polls first and takes the alert for everybody, but not the one addressed to BOB. BOB
    // could have had both, and gets just his own because the other is held by then.
    const tasks::AlertClaim first = tasks::ClaimDueAlerts(here, QStringLiteral("ALICE"), Here, Now);
    const tasks::AlertClaim second = tasks::ClaimDueAlerts(there, QStringLiteral("BOB"), There, Now);
    QCOMPARE(alertIDs(first.rows), QStringList{QString::number(forAll)});
    QCOMPARE(alertIDs(second.rows), QStringList{QString::number(forBob)});
    // The same user on a second screen does not see it either while it is held.
    QVERIFY(tasks::ClaimDueAlerts(there, QStringLiteral("ALICE"), There, Now).rows.isEmpty());
    // The hold records the screen besides the user, which is what lets a screen give back its own
    // holds later.
    QCOMPARE(t.value(QStringLiteral("Select PendingScreenID From Alert Where ID = ?"), {forAll}).toString(),
             Here);
}

void AlertDataTest::staleReadLosesTheClaim() {
    // Both computers read the alert as free; only the first UPDATE takes it.
    Tasks t;
    Connection& here = t.db();
    Connection& there = t.pf.db();
    t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-60));
    // Reading alone holds nothing, so both connections see the same free alert.
    QVector<tasks::AlertRow> seenHere = tasks::ReadDueAlerts(here, QStringLiteral("ALICE"), Now);
    QVector<tasks::AlertRow> seenThere = tasks::ReadDueAlerts(there, QStringLiteral("BOB"), Now);
    QCOMPARE(seenHere.size(), 1);
    QCOMPARE(seenThere.size(), 1);

    QVERIFY(tasks::ClaimAlert(there, seenThere[0], QStringLiteral("BOB"), There, Now));
    // The row read here still says that nobody holds the alert. The database now says BOB, so the
    // claim must fail and leave his hold in place.
    QVERIFY(!tasks::ClaimAlert(here, seenHere[0], QStringLiteral("ALICE"), Here, Now));
    QCOMPARE(t.value(QStringLiteral("Select PendingUserID From Alert")).toString(), QStringLiteral("BOB"));

    // Moved by the editor between the read and the claim: not taken on the old reading.
    t.db().execute(QStringLiteral("Update Alert Set PendingUserID = Null"));
    QVector<tasks::AlertRow> stale = tasks::ReadDueAlerts(here, QStringLiteral("ALICE"), Now);
    // The alert moves from 10:29 to 10:28 and is still due and free. The claim can therefore fail
    // only because the time differs from the one read.
    there.execute(QStringLiteral("Update Alert Set NextAlert = ?"), {Now.addSecs(-120)});
    QVERIFY(!tasks::ClaimAlert(here, stale[0], QStringLiteral("ALICE"), Here, Now));
    // Removed meanwhile: not taken either.
    stale = tasks::ReadDueAlerts(here, QStringLiteral("ALICE"), Now);
    // This changes the to-do and leaves the alert row as it was read, so comparing the alert's own
    // columns is not enough: the claim must look at the to-do again.
    there.execute(QStringLiteral("Update ToDoList Set Active = 0"));
    QVERIFY(!tasks::ClaimAlert(here, stale[0], QStringLiteral("ALICE"), Here, Now));
    // Neither of the two failed claims may leave a hold behind.
    QVERIFY(t.value(QStringLiteral("Select PendingUserID From Alert")).isNull());
}

void AlertDataTest::listedAlertChangesOnlyWhileItIsTheOneListed_data() {
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("underneath"); // what another screen did after the listing
    QTest::addColumn<bool>("changed");

    // The same six situations run for both actions, twelve rows in all, because postponing and
    // clearing must refuse in the same cases.
    for (const bool clear : {false, true}) {
        const char* action = clear ? "clear" : "postpone";
        // An empty statement means that nothing happened between the listing and the action.
        QTest::addRow("%s, as listed", action) << clear << QString() << true;
        QTest::addRow("%s, cleared elsewhere", action)
            << clear << QStringLiteral("Delete From Alert") << false;
        // The hold is untouched here and just the alert's time changes, so checking the holder
        // alone would wrongly let the action through.
        QTest::addRow("%s, saved anew in the editor", action)
            << clear << QStringLiteral("Update Alert Set NextAlert = '2026-01-16 08:00:00'") << false;
        QTest::addRow("%s, released and taken by another user", action)
            << clear << QStringLiteral("Update Alert Set PendingUserID = 'BOB', PendingScreenID = 'B'")
            << false;
        // The user stays ALICE, so only a comparison of the screen can notice the change.
        QTest::addRow("%s, released and taken by the user's other screen", action)
            << clear << QStringLiteral("Update Alert Set PendingScreenID = 'OTHER'") << false;
        // The screen's ID stays in the row, so a match on the screen alone would take the alert
        // for one still held.
        QTest::addRow("%s, released", action)
            << clear << QStringLiteral("Update Alert Set PendingUserID = Null") << false;
    }
}

void AlertDataTest::listedAlertChangesOnlyWhileItIsTheOneListed() {
    QFETCH(bool, clear);
    QFETCH(QString, underneath);
    QFETCH(bool, changed);

    Tasks t;
    const int alert = t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-60));
    // The claimed row is the listing that the action is later checked against.
    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now);
    QCOMPARE(claim.rows.size(), 1);
    if (!underneath.isEmpty())
        t.pf.db().execute(underneath);
    // The holder columns are coalesced because joining a Null with || makes the whole text Null.
    // If the alert was deleted, there is no row and the value is null both before and after.
    const QString state = QStringLiteral("Select NextAlert || '|' || Coalesce(PendingUserID, '') || '|' || "
                                         "Coalesce(PendingScreenID, '') From Alert");
    // Read after the other screen's change and before the action, so that it shows what a refused
    // action must leave alone.
    const auto before = t.pf.db().scalar(state);

    // The odd 30 seconds show that the new moment is kept to the second.
    const QDateTime later(jan(15), QTime(10, 35, 30));
    const bool done = clear ? tasks::ClearListedAlert(t.db(), claim.rows[0])
                            : tasks::PostponeListedAlert(t.db(), claim.rows[0], later);
    QCOMPARE(done, changed);

    const int count = t.value(QStringLiteral("Select Count(*) From Alert Where ID = ?"), {alert}).toInt();
    if (!changed) {
        // Left exactly as the other screen left it.
        QCOMPARE(t.pf.db().scalar(state), before);
    } else if (clear) {
        // Clearing deletes the alert's row rather than marking it.
        QCOMPARE(count, 0);
    } else {
        // Postponing sets the new time and gives up the hold, user and screen both; otherwise no
        // later poll could take the alert again.
        QCOMPARE(t.value(QStringLiteral("Select NextAlert From Alert")).toDateTime(), later);
        QVERIFY(t.value(QStringLiteral("Select PendingUserID From Alert")).isNull());
        QVERIFY(t.value(QStringLiteral("Select PendingScreenID From Alert")).isNull());
        // Postponed, it comes back at the first poll at or after the new moment.
        QVERIFY(
            tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, later.addSecs(-1)).rows.isEmpty());
        // At 10:35:29 the poll above finds nothing; at 10:35:30 the alert is due.
        QCOMPARE(tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, later).rows.size(), 1);
    }
}

// Takes a name with a quote in it through claiming, releasing, postponing and clearing, since each
// of them puts a name or a listed row into its SQL.
void AlertDataTest::apostropheInUserName() {
    Tasks t;
    const QString user = QStringLiteral("O'Brien");
    const int mine = t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-60), QVariant(), user);
    // A name cut off at its apostrophe would be "O", so this alert shows whether the wrong
    // addressee is matched.
    t.addAlert(t.add(toDo(2, jan(15))), Now.addSecs(-60), QVariant(), QStringLiteral("O"));

    tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), user, Here, Now);
    QCOMPARE(alertIDs(claim.rows), QStringList{QString::number(mine)});
    QCOMPARE(t.value(QStringLiteral("Select PendingUserID From Alert Where ID = ?"), {mine}).toString(),
             user);
    // The release is given the screen alone, yet it must free the user's name from the row, or the
    // next claim would find nothing.
    tasks::ClearAlertHolds(t.db(), Here);
    QVERIFY(t.value(QStringLiteral("Select PendingUserID From Alert Where ID = ?"), {mine}).isNull());

    claim = tasks::ClaimDueAlerts(t.db(), user, Here, Now);
    QVERIFY(tasks::PostponeListedAlert(t.db(), claim.rows[0], Now.addSecs(300)));
    // The alert was postponed to 10:35:00, so a poll at just that moment gets it back, with a
    // fresh row for the clearing.
    claim = tasks::ClaimDueAlerts(t.db(), user, Here, Now.addSecs(300));
    QVERIFY(tasks::ClearListedAlert(t.db(), claim.rows[0]));
    QCOMPARE(t.value(QStringLiteral("Select Count(*) From Alert Where ID = ?"), {mine}).toInt(), 0);
}

void AlertDataTest::busyFileEndsThePollQuietly_data() {
    QTest::addColumn<QString>("lock");
    // Another computer writing: the claim cannot write; or committing: nothing can be read.
    QTest::newRow("writing") << QStringLiteral("Begin Immediate");
    QTest::newRow("committing") << QStringLiteral("Begin Exclusive");
}

void AlertDataTest::busyFileEndsThePollQuietly() {
    QFETCH(QString, lock);
    Tasks t;
    t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-60));
    Connection& there = t.pf.db();
    there.executeScript(lock);
    // The change stays uncommitted, so the other connection keeps its lock until the Commit below.
    there.execute(QStringLiteral("Update ToDoList Set Description = 'being edited'"));

    QElapsedTimer clock;
    clock.start();
    // Both connections work in this one thread, so the lock cannot go away during the call: the
    // poll has to give up by itself.
    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now);
    // A busy file is reported apart from an error, so that a caller can simply wait for the next
    // poll.
    QVERIFY(claim.busy);
    QVERIFY(!claim.error);
    QVERIFY(claim.rows.isEmpty());
    // It gave up after a short wait, and the connection waits as long as before for other work.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // In milliseconds. Had the poll waited this long, the limit of 2000 above would have failed;
    // had it left its shorter wait in place, other work would give up too early.
    QCOMPARE(t.db().busyTimeout(), 5000);

    there.executeScript(QStringLiteral("Commit"));
    // The poll that gave up left no hold behind, so the next one gets the alert.
    QCOMPARE(tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now).rows.size(), 1);
}

void AlertDataTest::failureKeepsWhatWasClaimed() {
    // A failure after some alerts were taken hands those over with it: none stays held unseen.
    Tasks t;
    // Dated a day earlier, this to-do comes first in the claiming order, so its alert is taken
    // before the refusal.
    const int first = t.addAlert(t.add(toDo(1, jan(14))), Now.addSecs(-60));
    t.addAlert(t.add(toDo(1, jan(15))), Now.addSecs(-60));
    // The trigger refuses a change of holder for any alert but the first. Being temporary, it
    // belongs to this connection alone, and Abort undoes just the refused statement, so the first
    // claim stays. The ID is written into the text because a trigger cannot hold bound parameters.
    t.db().executeScript(
        QStringLiteral("Create Temp Trigger refuseSecond Before Update Of PendingUserID On Alert "
                       "When New.ID <> %1 Begin Select Raise(Abort, 'refused'); End")
            .arg(first));
    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(t.db(), QStringLiteral("ALICE"), Here, Now);
    QCOMPARE(alertIDs(claim.rows), QStringList{QString::number(first)});
    // The failure must be reported along with the rows, and not pass for a busy file.
    QVERIFY(claim.error);
    QVERIFY(!claim.busy);
}

namespace {

// An alert held for `user` on `screen` (none: as an older version held it, by user alone).
int heldAlert(Tasks& t, const QString& user, const QVariant& screen) {
    const int alert = t.addAlert(t.add(toDo(1, jan(15))), Now, user);
    // Set in a second step because addAlert stores a pending user but no screen; a null screen
    // leaves the hold by user alone.
    t.db().execute(QStringLiteral("Update Alert Set PendingScreenID = ? Where ID = ?"), {screen, alert});
    return alert;
}

} // namespace

void AlertDataTest::releaseFreesOnlyThisScreensHolds() {
    Tasks t;
    const int mine = heldAlert(t, QStringLiteral("ALICE"), Here);
    // Same user, other screen: a release that went by user name would wrongly free this one.
    const int myOtherScreens = heldAlert(t, QStringLiteral("ALICE"), There);
    const int bobs = heldAlert(t, QStringLiteral("BOB"), QStringLiteral("{B}"));
    tasks::ClearAlertHolds(t.db(), Here);
    // Both columns must be emptied, not just the user.
    QCOMPARE(t.holder(mine), QStringLiteral("- -"));
    QCOMPARE(t.holder(myOtherScreens), QStringLiteral("ALICE ") + There);
    QCOMPARE(t.holder(bobs), QStringLiteral("BOB {B}"));
}

// A start-up frees what screens that are gone held (no Login row names them any more) and what an
// older version held for the user; a running screen's holds, and another user's of an older
// version, stay.
void AlertDataTest::abandonedHoldsAreReleased() {
    Tasks t;
    // This Login row is what makes There a running screen; Here and {GONE} have none.
    t.db().execute(QStringLiteral("Insert Into Login (UserID, ComputerName, ScreenID, ScreenSlot) "
                                  "Values ('ALICE', 'TESTPC', ?, 1)"),
                   {There});
    const int running = heldAlert(t, QStringLiteral("ALICE"), There);
    const int gone = heldAlert(t, QStringLiteral("BOB"), QStringLiteral("{GONE}"));
    // Stored in lower case while the release is asked for ALICE, so the match must ignore case
    // here too.
    const int older = heldAlert(t, QStringLiteral("alice"), QVariant());
    // Without a screen there is nothing to look up in Login, and the user is not the one starting
    // up, so this hold has to stay.
    const int othersOlder = heldAlert(t, QStringLiteral("BOB"), QVariant());
    const int free = t.addAlert(t.add(toDo(1, jan(15))), Now);

    // The two are the hold of the screen that is gone and ALICE's older one; the alert that was
    // free from the start is not counted.
    QCOMPARE(tasks::ReleaseAbandonedAlertHolds(t.db(), QStringLiteral("ALICE")), 2);
    QCOMPARE(t.holder(running), QStringLiteral("ALICE ") + There);
    QCOMPARE(t.holder(gone), QStringLiteral("- -"));
    QCOMPARE(t.holder(older), QStringLiteral("- -"));
    QCOMPARE(t.holder(othersOlder), QStringLiteral("BOB -"));
    QCOMPARE(t.holder(free), QStringLiteral("- -"));
}

// Runs the tests with a core application, without a display, which is enough because no window is
// opened.
QTEST_GUILESS_MAIN(AlertDataTest)
#include "tst_alertdata.moc"
