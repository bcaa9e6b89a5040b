// The alert window and the polling: what a poll shows, the sound, postpone, postpone all, clear and
// go-to, the release of holds, and polls that must stay quiet.
#include "EventsHandled.h"
#include "RecordingWorkspace.h"
#include "TaskFixture.h"
#include "core/WindowFixture.h"

#include "platform/sound/SoundService.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ListView.h"
#include "shell/WindowOpeners.h"
#include "shell/forMDIMain.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDoList.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace taskfixture;
using testsupport::control;
namespace mb = platform::mb;

namespace {

const QDateTime Now(jan(15), QTime(10, 30));

// Plays nothing; records what it was asked to play, and fails as told.
class FakeSound : public platform::SoundService {
public:
    FakeSound() { platform::setSound(this); }
    ~FakeSound() override { platform::setSound(nullptr); }
    void play(const QString& file, Failed failed) override {
        played << file;
        if (!failReason.isEmpty() && failed)
            failed(failReason);
    }
    QStringList played;
    QString failReason;
};

// A logged-in screen with the sound on, and what the alert window shows of it.
struct Screen {
    Screen() {
        session().PrefAudioAlert = 1;
        session().PrefAudioFile = t.pf.path(QStringLiteral("AudioAlert.wav"));
        session().ErrorReportFlag = true;
    }
    // Where the alert window's Go To goes.
    Workspace* workspace = nullptr;
    // The alert window and its polling, as the program's openers keep them.
    AlertWatch alerts;
    ~Screen() {
        alerts.unloadPolling();
        if (forAlerts* w = alerts.window()) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->close();
            delete w;
        }
    }
    int due(int peopleID, QTime start, const QString& description = {}, const QVariant& user = {}) {
        const int id = t.add(toDo(peopleID, jan(15), start, description));
        return t.addAlert(id, QDateTime(jan(15), start).addSecs(-15 * 60), QVariant(), user);
    }
    void poll() { alerts.check(session(), workspace); }
    forAlerts* window() { return alerts.window(); }
    platform::ListView* list() { return window()->list(); }
    QStringList column(const char* caption) {
        QStringList cells;
        for (int i = 0; i < list()->rowCount(); ++i)
            cells << list()->cellText(i, QString::fromLatin1(caption));
        return cells;
    }
    void select(const QStringList& alertIDs) {
        list()->clearSelection();
        for (const QString& id : alertIDs) {
            QTreeWidgetItem* item = list()->row(list()->findRow(QStringLiteral("ID"), id));
            item->setSelected(true);
            list()->setCurrentItem(item, 0, QItemSelectionModel::Select);
        }
    }
    template <typename T> T* c(const char* name) { return control<T>(window(), QString::fromLatin1(name)); }
    QVariant heldBy(int alert) {
        return t.value(QStringLiteral("Select PendingUserID From Alert Where ID = ?"), {alert});
    }
    QVariant next(int alert) {
        return t.value(QStringLiteral("Select NextAlert From Alert Where ID = ?"), {alert});
    }
    // Lets a closed window go.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    Tasks t;
    FakeSound sound;
};

QString id(int alert) {
    return QString::number(alert);
}

// Openers whose to-do list writes down the person and the day it is opened for.
WindowOpeners recordingToDoLists(QStringList& opened) {
    WindowOpeners openers;
    openers.toDoList = [&opened](Session&, Workspace&, int peopleID, const QDateTime& date) -> QWidget* {
        opened << QStringLiteral("%1 %2").arg(peopleID).arg(date.date().toString(Qt::ISODate));
        return new QWidget;
    };
    return openers;
}

} // namespace

class AlertWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pollShowsDueAlertsOnTopWithSound();
    void laterPollsAddOnlyNewAlerts();
    void relistedAlertIsRefreshedNotDoubled();
    void pollFindingNothingShowsNothing();
    void pollStaysQuiet_data();
    void pollStaysQuiet();
    void otherPollFailureIsReportedOnce();
    void postponeSelected();
    void firstAlertIsChosenAtOnce();
    void postponeMinutesAsTyped_data();
    void postponeMinutesAsTyped();
    void postponeAllEmptiesAndClosesTheWindow();
    void clearRemovesSelectedAndClosesWhenEmpty();
    void rowsChangedUnderneathLeaveQuietly();
    void goToOpensTheToDoListOnItsDay();
    void goToWaitsForTheDialogOverTheMainWindow();
    void toDoListsShowTheAlertsAsTheyNowAre();
    void pollAndWindowWorkInTheSessionTheyAreHanded();
    void closingReleasesThisScreensHolds();
    void soundFileThatCannotPlayIsToldOnce();
    void theWindowAndItsMessageOpenInsideTheMainWindow();
    void noSoundWhenAudioIsOff();
    void pollingLoadsOnceAndStops();
    void releasedAndUnloadedAsTheMainWindowAsks();
};

void AlertWindowTest::pollShowsDueAlertsOnTopWithSound() {
    Screen s;
    const int bob = s.due(2, QTime(10, 0), QStringLiteral("Call Bob"));
    const int ann = s.due(1, QTime(9, 0), QStringLiteral("Ann's pills"));
    s.poll();

    forAlerts* w = s.window();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Alerts"));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(s.column("ID"), (QStringList{id(ann), id(bob)}));
    QCOMPARE(s.column("Date & Time"),
             (QStringList{QStringLiteral("01/15/2026 09:00 am"), QStringLiteral("01/15/2026 10:00 am")}));
    QCOMPARE(s.column("With"), (QStringList{QStringLiteral("Ann Smith"), QStringLiteral("Bob Jones")}));
    QCOMPARE(s.column("Description"),
             (QStringList{QStringLiteral("Ann's pills"), QStringLiteral("Call Bob")}));
    QCOMPARE(s.column("Type"), (QStringList{QStringLiteral("TODO"), QStringLiteral("TODO")}));
    QCOMPARE(s.column("Entered By"), (QStringList{QStringLiteral("ALICE"), QStringLiteral("ALICE")}));
    QVERIFY(s.list()->isColumnHidden(s.list()->columnIndex(QStringLiteral("ID"))) ||
            s.list()->columnWidth(s.list()->columnIndex(QStringLiteral("ID"))) == 0);
    QCOMPARE(s.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(s.c<QLineEdit>("tbMinutes")->text(), QStringLiteral("5"));
    QCOMPARE(s.heldBy(ann).toString(), QStringLiteral("ALICE"));
    QCOMPARE(s.heldBy(bob).toString(), QStringLiteral("ALICE"));
    QCOMPARE(s.sound.played, QStringList{session().PrefAudioFile});

    // The sound again each minute while the window is loaded.
    QCOMPARE(w->soundTimer().interval(), 60000);
    QVERIFY(w->soundTimer().isActive());
    w->Timer1_Timer();
    QCOMPARE(s.sound.played.size(), 2);
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
}

void AlertWindowTest::laterPollsAddOnlyNewAlerts() {
    Screen s;
    const int first = s.due(1, QTime(9, 0));
    s.poll();
    forAlerts* w = s.window();
    s.poll();
    QCOMPARE(s.window(), w);
    QCOMPARE(s.column("ID"), QStringList{id(first)});

    // Rows sort as text: 01:00 pm comes before 09:00 am and 11:00 am.
    const int afternoon = s.due(1, QTime(13, 0));
    const int morning = s.due(2, QTime(11, 0));
    s.t.pf.system.fixedNow = QDateTime(jan(15), QTime(13, 0));
    s.poll();
    QCOMPARE(s.window(), w);
    QCOMPARE(s.column("ID"), (QStringList{id(afternoon), id(first), id(morning)}));
    // The window was loaded once: one sound, from its loading.
    QCOMPARE(s.sound.played.size(), 1);
}

void AlertWindowTest::relistedAlertIsRefreshedNotDoubled() {
    // The same user starts the program on another computer: the holds are released there, and
    // this screen claims its listed alert again, now with the to-do as edited meanwhile.
    Screen s;
    const int alert = s.due(1, QTime(9, 0), QStringLiteral("Before"));
    s.poll();
    s.t.pf.db().execute(QStringLiteral("Update Alert Set PendingUserID = Null"));
    s.t.pf.db().execute(QStringLiteral("Update ToDoList Set Description = 'After'"));
    s.poll();
    QCOMPARE(s.column("ID"), QStringList{id(alert)});
    QCOMPARE(s.column("Description"), QStringList{QStringLiteral("After")});
    QCOMPARE(s.heldBy(alert).toString(), QStringLiteral("ALICE"));
}

void AlertWindowTest::pollFindingNothingShowsNothing() {
    Screen s;
    s.t.addAlert(s.t.add(toDo(1, jan(15), QTime(11, 0))), QDateTime(jan(15), QTime(10, 45)));
    s.poll();
    QVERIFY(!s.window());
    QVERIFY(s.sound.played.isEmpty());
}

void AlertWindowTest::pollStaysQuiet_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("connection closed") << QStringLiteral("closed");
    QTest::newRow("modal window open") << QStringLiteral("modal");
    QTest::newRow("file busy on another computer") << QStringLiteral("busy");
}

void AlertWindowTest::pollStaysQuiet() {
    QFETCH(QString, situation);
    Screen s;
    const int alert = s.due(1, QTime(9, 0));
    platform::db::Connection& there = s.t.pf.db();

    if (situation == QLatin1String("closed")) {
        SharedConnection().close();
        s.poll();
        SharedConnection().open(s.t.pf.databasePath(), DatabaseKey());
    } else if (situation == QLatin1String("modal")) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            s.poll();
            dialog.reject();
        });
        dialog.exec();
    } else {
        there.executeScript(QStringLiteral("Begin Exclusive"));
        s.poll();
        s.poll();
        there.executeScript(QStringLiteral("Commit"));
    }
    // Nothing listed, nothing held, no box: the next poll lists it.
    QVERIFY(!s.window());
    QVERIFY(s.heldBy(alert).isNull());
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
    s.poll();
    QVERIFY(s.window());
    QCOMPARE(s.column("ID"), QStringList{id(alert)});
}

void AlertWindowTest::otherPollFailureIsReportedOnce() {
    Screen s;
    s.due(1, QTime(9, 0));
    s.t.db().execute(QStringLiteral("Alter Table Alert Rename To AlertGone"));
    s.poll();
    s.poll();
    s.poll();
    QCOMPARE(s.t.pf.boxes.shown.size(), 1);
    QVERIFY(s.t.pf.boxes.last().text.contains(QStringLiteral("In CheckAlerts")));
    QCOMPARE(s.t.pf.boxes.last().style, mb::Critical);

    // A good poll in between: a new failure is told again.
    s.t.db().execute(QStringLiteral("Alter Table AlertGone Rename To Alert"));
    s.poll();
    QVERIFY(s.window());
    s.t.db().execute(QStringLiteral("Alter Table Alert Rename To AlertGone"));
    s.poll();
    QCOMPARE(s.t.pf.boxes.shown.size(), 2);
    s.t.db().execute(QStringLiteral("Alter Table AlertGone Rename To Alert"));
}

void AlertWindowTest::postponeSelected() {
    Screen s;
    const int first = s.due(1, QTime(9, 0));
    const int second = s.due(2, QTime(10, 0));
    s.poll();
    s.t.pf.system.fixedNow = QDateTime(jan(15), QTime(10, 32, 30));

    // No selection: asked to pick one.
    s.list()->clearSelection();
    s.list()->setCurrentItem(nullptr);
    QTest::mouseClick(s.c<QPushButton>("butPostPone"), Qt::LeftButton);
    QCOMPARE(s.t.pf.boxes.texts(), QStringList{QStringLiteral("Please select an alert to postpone")});
    QCOMPARE(s.t.pf.boxes.last().style, mb::Information);

    s.select({id(second)});
    QTest::mouseClick(s.c<QPushButton>("butPostPone"), Qt::LeftButton);
    QCOMPARE(s.column("ID"), QStringList{id(first)});
    QCOMPARE(s.next(second).toDateTime(), QDateTime(jan(15), QTime(10, 37, 30)));
    QVERIFY(s.heldBy(second).isNull());
    QCOMPARE(s.heldBy(first).toString(), QStringLiteral("ALICE"));
    QVERIFY(s.window()->isVisible());
}

// With nothing chosen yet the first alert is, so Postpone works at once; a later poll keeps what
// the person chose.
void AlertWindowTest::firstAlertIsChosenAtOnce() {
    Screen s;
    const int first = s.due(1, QTime(9, 0));
    s.poll();
    QCOMPARE(s.list()->selectedItems().size(), 1);
    QCOMPARE(s.list()->currentItem(), s.list()->row(0));
    const int second = s.due(2, QTime(8, 0));
    s.poll();
    QCOMPARE(s.column("ID"), (QStringList{id(second), id(first)}));
    QCOMPARE(s.list()->selectedItems(), QList<QTreeWidgetItem*>{s.list()->row(1)});

    QTest::mouseClick(s.c<QPushButton>("butPostPone"), Qt::LeftButton);
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
    QCOMPARE(s.column("ID"), QStringList{id(second)});
    QCOMPARE(s.next(first).toDateTime(), Now.addSecs(5 * 60));
}

void AlertWindowTest::postponeMinutesAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("minutes"); // 0: refused
    QTest::newRow("plain") << QStringLiteral("15") << 15;
    QTest::newRow("hours") << QStringLiteral("2h") << 120;
    QTest::newRow("a day") << QStringLiteral("1d") << 1440;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("no number") << QStringLiteral("soon") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << 0;
}

void AlertWindowTest::postponeMinutesAsTyped() {
    QFETCH(QString, typed);
    QFETCH(int, minutes);
    Screen s;
    const int alert = s.due(1, QTime(9, 0));
    s.poll();
    const QVariant before = s.next(alert);
    s.window()->activateWindow();
    auto* box = s.c<QLineEdit>("tbMinutes");
    box->setFocus();
    box->setText(typed);
    s.select({id(alert)});
    // Pressing the button: the box's leave check comes first.
    QTest::mouseClick(s.c<QPushButton>("butPostPone"), Qt::LeftButton);
    if (minutes == 0) {
        QCOMPARE(s.t.pf.boxes.texts(), QStringList{QStringLiteral("Postpone minutes must be at least 1")});
        QCOMPARE(s.next(alert), before);
        QCOMPARE(s.heldBy(alert).toString(), QStringLiteral("ALICE"));
        QCOMPARE(s.list()->rowCount(), 1);
    } else {
        QVERIFY(s.t.pf.boxes.shown.isEmpty());
        QCOMPARE(box->text(), QString::number(minutes));
        QCOMPARE(s.next(alert).toDateTime(), Now.addSecs(60 * minutes));
        QVERIFY(s.heldBy(alert).isNull());
    }
}

void AlertWindowTest::postponeAllEmptiesAndClosesTheWindow() {
    Screen s;
    const int a = s.due(1, QTime(9, 0));
    const int b = s.due(2, QTime(9, 30));
    s.poll();
    s.list()->clearSelection();
    QTest::mouseClick(s.c<QPushButton>("butPostPoneAll"), Qt::LeftButton);
    Screen::settle();
    QVERIFY(!s.window());
    for (const int alert : {a, b}) {
        QCOMPARE(s.next(alert).toDateTime(), Now.addSecs(300));
        QVERIFY(s.heldBy(alert).isNull());
    }
    // Back at the first poll five minutes on, in a new window with the sound.
    s.t.pf.system.fixedNow = Now.addSecs(300);
    s.poll();
    QCOMPARE(s.column("ID"), (QStringList{id(a), id(b)}));
    QCOMPARE(s.sound.played.size(), 2);
}

void AlertWindowTest::clearRemovesSelectedAndClosesWhenEmpty() {
    Screen s;
    const int a = s.due(1, QTime(9, 0));
    const int b = s.due(2, QTime(9, 30));
    const int c = s.due(1, QTime(9, 45));
    s.poll();

    // Nothing selected: nothing happens.
    s.list()->clearSelection();
    QTest::mouseClick(s.c<QPushButton>("butClear"), Qt::LeftButton);
    QCOMPARE(s.list()->rowCount(), 3);

    s.select({id(a), id(c)});
    QTest::mouseClick(s.c<QPushButton>("butClear"), Qt::LeftButton);
    QCOMPARE(s.column("ID"), QStringList{id(b)});
    QCOMPARE(s.t.value(QStringLiteral("Select Count(*) From Alert")).toInt(), 1);

    s.select({id(b)});
    QTest::mouseClick(s.c<QPushButton>("butClear"), Qt::LeftButton);
    Screen::settle();
    QVERIFY(!s.window());
    QCOMPARE(s.t.value(QStringLiteral("Select Count(*) From Alert")).toInt(), 0);
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
}

void AlertWindowTest::rowsChangedUnderneathLeaveQuietly() {
    Screen s;
    const int cleared = s.due(1, QTime(9, 0));
    const int edited = s.due(2, QTime(9, 30));
    const int kept = s.due(1, QTime(9, 45));
    s.poll();
    // On another computer: one alert is gone, one saved anew in the editor (its hold kept).
    s.t.pf.db().execute(QStringLiteral("Delete From Alert Where ID = ?"), {cleared});
    s.t.pf.db().execute(QStringLiteral("Update Alert Set NextAlert = ? Where ID = ?"),
                        {QDateTime(jan(16), QTime(8, 0)), edited});

    QTest::mouseClick(s.c<QPushButton>("butPostPoneAll"), Qt::LeftButton);
    Screen::settle();
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
    QVERIFY(!s.window());
    QCOMPARE(s.next(edited).toDateTime(), QDateTime(jan(16), QTime(8, 0)));
    QCOMPARE(s.next(kept).toDateTime(), Now.addSecs(300));
    // Closing the window released the hold the editor kept.
    QVERIFY(s.heldBy(edited).isNull());
}

void AlertWindowTest::goToOpensTheToDoListOnItsDay() {
    Screen s;
    QStringList opened;
    forMDIMain main(session(), recordingToDoLists(opened));
    s.workspace = &main;
    const int bob = s.t.addAlert(s.t.add(toDo(2, jan(20), QTime(9, 0))), QDateTime(jan(15), QTime(9, 0)));
    const int blank = s.t.addAlert(s.t.add(toDo(0, jan(16), QTime(9, 0))), QDateTime(jan(15), QTime(9, 5)));
    const int gone = s.t.addAlert(s.t.add(toDo(1, jan(17), QTime(9, 0))), QDateTime(jan(15), QTime(9, 10)));
    s.poll();
    QCOMPARE(s.list()->rowCount(), 3);

    s.list()->setCurrentItem(nullptr);
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(s.t.pf.boxes.texts(), QStringList{QStringLiteral("Please select a ToDo in the list to go to")});

    s.select({id(bob)});
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(opened, QStringList{QStringLiteral("2 2026-01-20")});
    QCOMPARE(session().CurrentPeopleID, 2);
    // The alert stays listed and held.
    QCOMPARE(s.list()->rowCount(), 3);
    QCOMPARE(s.heldBy(bob).toString(), QStringLiteral("ALICE"));

    // A to-do without a person: the main window says there is no previous record.
    s.select({id(blank)});
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QVERIFY(s.t.pf.boxes.last().text.startsWith(QStringLiteral("No previous record found.")));

    // Its alert cleared elsewhere: the row leaves, nothing opens.
    s.t.pf.db().execute(QStringLiteral("Delete From Alert Where ID = ?"), {gone});
    const int boxes = s.t.pf.boxes.shown.size();
    s.select({id(gone)});
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(s.t.pf.boxes.shown.size(), boxes);
    QCOMPARE(s.column("ID"), (QStringList{id(blank), id(bob)}));
}

// With a dialog over the main window waiting for an answer (a print window), Go To opens nothing
// underneath it: the dialog comes forward, and the list opens once it is answered.
void AlertWindowTest::goToWaitsForTheDialogOverTheMainWindow() {
    Screen s;
    QStringList opened;
    forMDIMain main(session(), recordingToDoLists(opened));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    s.workspace = &main;
    const int bob = s.t.addAlert(s.t.add(toDo(2, jan(20), QTime(9, 0))), QDateTime(jan(15), QTime(9, 0)));
    s.poll();
    QVERIFY(s.window());

    auto* dialog = new QDialog(&main);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    s.window()->activateWindow();
    s.select({id(bob)});
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    QCOMPARE(session().CurrentPeopleID, 2);
    QTRY_COMPARE(QApplication::activeWindow(), dialog);

    // Another Go To meanwhile waits as well; both open once the dialog is answered.
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QVERIFY(opened.isEmpty());
    dialog->accept();
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.first(), QStringLiteral("2 2026-01-20"));
    delete dialog;

    // With nothing in the way it opens at once.
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(opened.size(), 3);
}

// A to-do list open shows an alert as it now is: once the alert window clears it, the list reads
// its rows again and shows no alert for the to-do; a postponed one still shows.
void AlertWindowTest::toDoListsShowTheAlertsAsTheyNowAre() {
    Screen s;
    const int cleared = s.due(1, QTime(10, 0), QStringLiteral("Clear me"));
    const int postponed = s.due(1, QTime(10, 40), QStringLiteral("Later"));
    s.t.db().execute(QStringLiteral("Update ToDoList Set AlertMinutes = 15"));
    forToDoList toDos(session(), 1, QDateTime(jan(15), QTime(8, 0)));
    toDos.setAttribute(Qt::WA_DeleteOnClose, false);
    toDos.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toDos));
    auto* listed = control<platform::ListView>(&toDos, QStringLiteral("lvToDo"));
    const auto alertOf = [&](const QString& description) {
        const int row = listed->findRow(QStringLiteral("Description"), description);
        return row < 0 ? QStringLiteral("not listed") : listed->cellText(row, QStringLiteral("Alert"));
    };
    QCOMPARE(alertOf(QStringLiteral("Clear me")), QStringLiteral("15"));
    s.poll();
    s.select({id(postponed)});
    QTest::mouseClick(s.c<QPushButton>("butPostPone"), Qt::LeftButton);
    s.select({id(cleared)});
    QTest::mouseClick(s.c<QPushButton>("butClear"), Qt::LeftButton);
    QCOMPARE(alertOf(QStringLiteral("Clear me")), QString());
    QCOMPARE(alertOf(QStringLiteral("Later")), QStringLiteral("15"));
    toDos.close();
}

// A poll in a session of its own claims that session's user's alerts through its connection; the
// window it makes plays that session's sound (off here), names the person gone to as the previous
// case to its workspace, and clears and frees the holds through it. The session in use, whose
// connection is closed, takes no part.
void AlertWindowTest::pollAndWindowWorkInTheSessionTheyAreHanded() {
    Screen s;
    const int call = s.due(2, QTime(10, 0), QStringLiteral("Call Bob"), QStringLiteral("BEA"));
    const int visit = s.due(2, QTime(10, 15), QStringLiteral("Visit Bob"), QStringLiteral("BEA"));
    const int forAlice = s.due(1, QTime(9, 0), QStringLiteral("Ann's pills"), QStringLiteral("ALICE"));
    Session other;
    platform::db::Connection& c = other.connection();
    c.open(s.t.pf.databasePath(), DatabaseKey());
    other.CurrentUserID = QStringLiteral("BEA");
    other.PrefAudioAlert = 0;
    s.t.db().close();
    const auto holder = [&](int alert) {
        return c.scalar(QStringLiteral("Select PendingUserID From Alert Where ID = ?"), {alert});
    };

    testsupport::RecordingWorkspace workspace;
    s.alerts.check(other, &workspace);
    QVERIFY(s.window());
    QCOMPARE(s.column("ID"), (QStringList{id(call), id(visit)}));
    QCOMPARE(holder(call).toString(), QStringLiteral("BEA"));
    QVERIFY(holder(forAlice).isNull());
    QVERIFY(s.sound.played.isEmpty());

    s.select({id(call)});
    QTest::mouseClick(s.c<QPushButton>("butGoTo"), Qt::LeftButton);
    QCOMPARE(workspace.current, QList<int>{2});
    QCOMPARE(workspace.calls, QStringList{QStringLiteral("to-do list 2 2026-01-15T00:00:00")});
    QCOMPARE(other.CurrentPeopleID, NewPeopleID);
    QCOMPARE(session().CurrentPeopleID, NewPeopleID);

    QTest::mouseClick(s.c<QPushButton>("butClear"), Qt::LeftButton);
    QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Alert Where ID = ?"), {call}).toInt(), 0);
    QCOMPARE(holder(visit).toString(), QStringLiteral("BEA"));
    s.alerts.unloadWindow();
    Screen::settle();
    QVERIFY(!s.window());
    QVERIFY(holder(visit).isNull());
    QVERIFY(s.t.pf.boxes.shown.isEmpty());
}

void AlertWindowTest::closingReleasesThisScreensHolds() {
    Screen s;
    const int mine = s.due(1, QTime(9, 0));
    const int bobs = s.t.addAlert(s.t.add(toDo(1, jan(15))), Now.addSecs(-60), QStringLiteral("BOB"));
    // ALICE's other screen lists one of its own.
    const int otherScreens =
        s.t.addAlert(s.t.add(toDo(2, jan(15))), Now.addSecs(-60), QStringLiteral("ALICE"));
    s.t.db().execute(QStringLiteral("Update Alert Set PendingScreenID = '{OTHER}' Where ID = ?"),
                     {otherScreens});
    s.poll();
    QCOMPARE(s.heldBy(mine).toString(), QStringLiteral("ALICE"));
    QCOMPARE(s.column("ID"), QStringList{id(mine)});
    s.alerts.unloadWindow();
    Screen::settle();
    QVERIFY(!s.window());
    QVERIFY(s.heldBy(mine).isNull());
    QCOMPARE(s.heldBy(bobs).toString(), QStringLiteral("BOB"));
    QCOMPARE(s.heldBy(otherScreens).toString(), QStringLiteral("ALICE"));
    // Still due: listed again at the next poll, with the sound.
    s.poll();
    QCOMPARE(s.column("ID"), QStringList{id(mine)});
    QCOMPARE(s.sound.played.size(), 2);
}

void AlertWindowTest::soundFileThatCannotPlayIsToldOnce() {
    Screen s;
    session().PrefAudioFile = s.t.pf.path(QStringLiteral("missing.wav"));
    s.sound.failReason = QStringLiteral("The file does not exist.");
    s.due(1, QTime(9, 0));
    s.poll();
    // The poll lists its alerts first; the notice follows.
    QVERIFY(s.window());
    QCOMPARE(s.list()->rowCount(), 1);
    QTRY_COMPARE(s.t.pf.boxes.shown.size(), 1);
    QVERIFY(s.t.pf.boxes.last().text.contains(session().PrefAudioFile));
    QVERIFY(s.t.pf.boxes.last().text.contains(QStringLiteral("The file does not exist.")));
    QCOMPARE(s.t.pf.boxes.last().style, mb::Exclamation);

    // Not again at every minute, nor when the window comes back.
    s.window()->Timer1_Timer();
    s.alerts.unloadWindow();
    Screen::settle();
    s.poll();
    QVERIFY(testsupport::waitUntilEventsHandled()); // the notice comes after the poll, if at all
    QCOMPARE(s.sound.played.size(), 3);
    QCOMPARE(s.t.pf.boxes.shown.size(), 1);
}

// The alert window opens inside the main window at its first size, over the workspace and clear of
// the menu and the toolbar; the message about its sound shows over it, not at the screen's edge; and
// Escape closes it, which frees its holds.
void AlertWindowTest::theWindowAndItsMessageOpenInsideTheMainWindow() {
    Screen s;
    forMDIMain main(session(), WindowOpeners{});
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.size(), QSize(1000, 700));
    s.workspace = &main;
    session().PrefAudioFile = s.t.pf.path(QStringLiteral("missing.wav"));
    s.sound.failReason = QStringLiteral("The file does not exist.");
    platform::WidgetDialogs onScreen;
    platform::setDialogs(&onScreen);
    QRect message;
    testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
        message = box->frameGeometry();
        box->accept();
    });
    const int alert = s.due(1, QTime(9, 0));
    s.poll();
    QTRY_VERIFY(message.isValid());
    platform::setDialogs(&s.t.pf.boxes);

    QWidget* window = s.window();
    QWidget* workspace = main.mdiArea()->viewport();
    const QRect room(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
    QVERIFY2(room.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(window->frameGeometry().x())
                                                                    .arg(window->frameGeometry().y())
                                                                    .arg(window->width())
                                                                    .arg(window->height())));
    QVERIFY(window->frameGeometry().contains(message.center()));

    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    Screen::settle();
    QVERIFY(!s.window());
    QVERIFY(s.heldBy(alert).isNull());
}

void AlertWindowTest::noSoundWhenAudioIsOff() {
    Screen s;
    session().PrefAudioAlert = 0;
    s.due(1, QTime(9, 0));
    s.poll();
    QVERIFY(s.window());
    s.window()->Timer1_Timer();
    QVERIFY(s.sound.played.isEmpty());
}

void AlertWindowTest::pollingLoadsOnceAndStops() {
    Screen s;
    QVERIFY(!s.alerts.pollingTimer());
    s.alerts.loadPolling(session());
    QTimer* timer = s.alerts.pollingTimer();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 60000);
    s.alerts.loadPolling(session());
    QCOMPARE(s.alerts.pollingTimer(), timer);

    // A tick is one poll.
    const int alert = s.due(1, QTime(9, 0));
    timer->setInterval(1);
    QTRY_VERIFY(s.window());
    QCOMPARE(s.heldBy(alert).toString(), QStringLiteral("ALICE"));

    s.alerts.unloadPolling();
    QVERIFY(!s.alerts.pollingTimer());
    s.alerts.unloadPolling();
}

void AlertWindowTest::releasedAndUnloadedAsTheMainWindowAsks() {
    Screen s;
    const int alert = s.due(1, QTime(9, 0));
    s.alerts.loadPolling(session());
    QVERIFY(s.alerts.pollingTimer());
    s.poll();
    ReleaseAlertHolds(SharedConnection());
    QVERIFY(s.heldBy(alert).isNull());
    s.poll(); // listed already: refreshed, held again
    s.alerts.unloadWindow();
    Screen::settle();
    QVERIFY(!s.window());
    QVERIFY(s.heldBy(alert).isNull());
    s.alerts.unloadPolling();
    QVERIFY(!s.alerts.pollingTimer());
}

QTEST_MAIN(AlertWindowTest)
#include "tst_alertwindow.moc"
