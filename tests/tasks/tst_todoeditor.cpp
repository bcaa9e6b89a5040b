// The to-do editor: its field checks, its save checks, the save of the to-do with its alert row,
// opening a stored to-do, a failed load and a failed save.
#include "TaskFixture.h"
#include "core/OtherScreen.h"
#include "core/WindowFixture.h"

#include "codetables/CodeListBox.h"
#include "platform/database/DatabaseFile.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/InputGuards.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/MaskedEdit.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "tasks/forToDo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace taskfixture;
using testsupport::control;
namespace mb = platform::mb;

namespace {

// Drives the real editor window the way a person would: fields are filled, buttons clicked or keys
// sent, and then the message boxes, the window's state and the stored rows are compared. Editor
// opens a window on a session, and TwoEditors puts one to-do into two windows on two sessions.
// Message boxes are answered from a queue in the fixture, so an answer has to be queued before the
// click that raises the question. The fixture has to exist before a window is opened, because the
// window loads from its database.
struct Editor {
    // An editor on `screen`'s session (the test's own, or another screen's).
    explicit Editor(int toDoID = 0, int peopleID = 1, Session& screen = session()) : w(screen) {
        // Both IDs have to be set before Form_Load, which reads them to choose between a new and a
        // stored to-do and to build the window title.
        w.fToDoID = toDoID;
        w.fPeopleID = peopleID;
        w.Form_Load();
        w.show();
        // Key and focus tests need a window that is really on the screen, so the constructor waits
        // until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // Finds a control by its object name, so the names in the tests must match those in the
    // editor. T is the type in which the control is returned.
    template <typename T> T* c(const char* name) { return control<T>(&w, QString::fromLatin1(name)); }
    // Active, with what a save needs (a day ahead, a start time), as a person leaves it.
    void readyToSave() {
        w.activateWindow();
        // Qt gives keyboard focus to a widget only in the active window, so tests on hasFocus or
        // focusWidget would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.setDate(QDateTime(jan(16), QTime(9, 0)));
        c<platform::MaskedEdit>("mebStartTime")->setText(QStringLiteral("10:00 am"));
    }
    // Held by value, so the window is destroyed with the Editor. Where a test puts an Editor in
    // its own block, the window is gone before the next step.
    forToDo w;
};

// One to-do ("Old text", 30 minutes) in an editor here (a) and in one on another screen (b).
struct TwoEditors {
    // The order of these members matters. Each one is built from those above it, and they are
    // destroyed in reverse, so both windows go before the second session and the database. The
    // tests also unpack the members by position.
    Tasks t;
    testsupport::OtherScreen other{t.pf, QStringLiteral("BEA")};
    int id = t.add(toDo(1, jan(16), QTime(9, 0), QStringLiteral("Old text")));
    // Both editors load before either one saves, so both start from "Old text" and 30 minutes. The
    // tests on concurrent changes depend on that common starting point.
    Editor a{id};
    Editor b{id, 1, other.s};
    // Saves an editor as the person does, with its description and, when given, its minutes.
    static void save(Editor& e, const QString& description, const QString& minutes = {}) {
        // A null string leaves the field alone, while an empty one that is not null would clear
        // it. That is why a test passes QString() to change the minutes only.
        if (!description.isNull())
            e.c<QPlainTextEdit>("tbDescription")->setPlainText(description);
        if (!minutes.isNull())
            e.c<QLineEdit>("tbDuration")->setText(minutes);
        e.c<QPushButton>("comExit")->click();
    }
};

// Type, description and minutes of a to-do.
QString stored(Tasks& t, int id) {
    // One string lets a single compare show which editor's values won. In SQL a NULL in any of the
    // three columns makes the whole result NULL, which would read here as an empty string.
    return t.value("Select Type || '|' || Description || '|' || Duration From ToDoList Where ID = ?", {id})
        .toString();
}

} // namespace

// A test creates Tasks first and its editors afterwards, so that the windows are destroyed before
// the database they use. The list of boxes shown grows through a test; where a later step compares
// the whole list again, it is cleared in between or the count is compared.
class TstToDoEditor : public QObject {
    Q_OBJECT

private slots:
    void newToDoStartsEmpty() {
        Tasks t;
        Editor e;
        QCOMPARE(e.w.windowTitle(), QStringLiteral("Creating New ToDo For : Smith, Ann"));
        QCOMPARE(e.c<CodeListBox>("combType")->currentText(), QStringLiteral("APPOINTMENT"));
        QCOMPARE(e.c<QLineEdit>("tbDuration")->text(), QStringLiteral("0"));
        QCOMPARE(e.c<QLineEdit>("tbAlertMinutes")->text(), QStringLiteral("5"));
        QVERIFY(!e.c<QLineEdit>("tbAlertMinutes")->isEnabled());
        // isHidden tells whether the box itself was hidden, whatever the state of its parent, so
        // it shows that the editor hides it for as long as no alert is set.
        QVERIFY(e.c<QCheckBox>("cbJustForMe")->isHidden());
        QVERIFY(e.c<platform::DatePicker>("dtpDateCompleted")->isNull());
        // Person 0 stands for no person. The window still opens, and the title keeps the comma
        // between two empty names.
        Editor none(0, 0);
        QCOMPARE(none.w.windowTitle(), QStringLiteral("Creating New ToDo For : , "));
        // The database holds no to-do 5. The editor opens all the same, and the title falls back
        // to the user instead of a person's name.
        Editor missing(5, 42);
        QCOMPARE(missing.w.windowTitle(), QStringLiteral("Modifiying ToDo For User: ALICE"));
    }

    void fieldChecks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("setAlert");
        QTest::addColumn<QString>("message"); // "" when the field may be left
        QTest::addColumn<QString>("after");   // the box's text afterwards; "" to skip
        const QString minutes = tasks::DurationRefused;
        const QString alert = tasks::AlertMinutesTooFew;
        QTest::newRow("time empty") << "mebStartTime"
                                    << "" << false << ""
                                    << "";
        // Only digits and letters are typed; the mask puts in the colon and the blank, so "1030am"
        // ends up as "10:30 am".
        QTest::newRow("time ok") << "mebStartTime"
                                 << "1030am" << false << ""
                                 << "10:30 am";
        QTest::newRow("time invalid") << "mebStartTime"
                                      << "1360pm" << false << "Please enter a valid time (i.e 10:30 am)"
                                      << "";
        // "1430" would be a valid 24-hour time, but the editor insists on am or pm and so gives
        // another message than for "1360pm".
        QTest::newRow("time without am or pm") << "mebStartTime"
                                               << "1430" << false << "Please specify 'am' or 'pm'"
                                               << "";
        // A unit is turned into minutes when the field is left: 1.5 hours times 60 is 90. Text
        // without a number becomes 0, which is a permitted duration.
        QTest::newRow("duration hours") << "tbDuration"
                                        << "1.5h" << false << ""
                                        << "90";
        QTest::newRow("duration letters") << "tbDuration"
                                          << "abc" << false << ""
                                          << "0";
        // The text is converted before the range is checked: 2 days become 2880 minutes, which is
        // refused, and the box keeps the converted number.
        QTest::newRow("duration days") << "tbDuration"
                                       << "2d" << false << minutes << "2880";
        QTest::newRow("duration a day") << "tbDuration"
                                        << "1440" << false << minutes << "1440";
        QTest::newRow("duration negative") << "tbDuration"
                                           << "-5" << false << minutes << "-5";
        QTest::newRow("duration fraction") << "tbDuration"
                                           << "2.5" << false << minutes << "2.5";
        QTest::newRow("duration too big") << "tbDuration"
                                          << "1e400" << false << minutes << "1e400";
        // The same 2880 minutes are accepted here, since an alert may come more than a day ahead
        // while a duration has to stay below one day.
        QTest::newRow("alert days") << "tbAlertMinutes"
                                    << "2d" << true << ""
                                    << "2880";
        QTest::newRow("alert zero") << "tbAlertMinutes"
                                    << "abc" << true << alert << "0";
        QTest::newRow("alert past 32 bits") << "tbAlertMinutes"
                                            << "9e99" << true << tasks::AlertMinutesTooMany << "9e99";
        // With the alert off the minutes are not used, so a 0 that would be refused with the alert
        // on lets the person leave the field.
        QTest::newRow("alert zero unchecked") << "tbAlertMinutes"
                                              << "0" << false << ""
                                              << "0";
    }
    void fieldChecks() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, setAlert);
        QFETCH(QString, message);
        QFETCH(QString, after);
        Tasks t;
        Editor e;
        // Set before the typing, because the check of the alert minutes depends on whether the
        // alert is on when the field is left.
        e.c<QCheckBox>("cbSetAlert")->setChecked(setAlert);
        auto* box = e.c<QLineEdit>(field.toLatin1().constData());
        // Typing only reaches an enabled box; the check runs on what it holds.
        box->setEnabled(true);
        box->setFocus();
        // The box may already hold a default such as "0" or "5"; selecting it all makes the typed
        // text replace it instead of being added to it.
        box->selectAll();
        if (!typed.isEmpty())
            QTest::keyClicks(box, typed);
        else
            box->clear();
        // Runs the check directly and returns whether the field may be left, so the result does
        // not depend on which control would take the focus next.
        const bool left = platform::LeaveCheck::run(box);
        QCOMPARE(left, message.isEmpty());
        // Compares the whole list, so a second message or an unexpected one fails as well as a
        // missing one.
        QCOMPARE(t.pf.boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(t.pf.boxes.last().style, mb::Information);
        if (!after.isEmpty())
            QCOMPARE(box->text(), after);
    }

    void saveStoresToDoWithAlert() {
        Tasks t;
        Editor e(0, 2);
        // The type is left as the editor set it, so the APPOINTMENT read back further down is the
        // default of a new to-do.
        e.w.setDate(QDateTime(jan(16), QTime(10, 30, 41)));
        e.c<platform::MaskedEdit>("mebStartTime")->setText(QStringLiteral("02:30 pm"));
        e.c<QLineEdit>("tbDuration")->setText(QStringLiteral("45"));
        e.c<QPlainTextEdit>("tbDescription")->setPlainText(QStringLiteral("Dentist"));
        e.c<QCheckBox>("cbSetAlert")->setChecked(true);
        e.c<QLineEdit>("tbAlertMinutes")->setText(QStringLiteral("45"));
        e.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(), QStringList());
        QCOMPARE(e.w.result(), int(QDialog::Accepted));
        const int id = t.value("Select ID From ToDoList").toInt();
        QCOMPARE(t.value("Select PeopleID From ToDoList").toInt(), 2);
        QCOMPARE(t.value("Select Type From ToDoList").toString(), QStringLiteral("APPOINTMENT"));
        QCOMPARE(t.value("Select ToDoStart From ToDoList").toDateTime().time(), QTime(14, 30));
        QCOMPARE(t.value("Select Duration From ToDoList").toInt(), 45);
        QCOMPARE(t.value("Select Description From ToDoList").toString(), QStringLiteral("Dentist"));
        QCOMPARE(t.value("Select PrivateAlert From ToDoList").toInt(), 0);
        // 14:30 less 45 minutes is 13:45 on the day of the to-do.
        QCOMPARE(t.value("Select NextAlert From Alert Where ToDoListID = ?", {id}).toDateTime(),
                 QDateTime(jan(16), QTime(13, 45)));
        // "Just for me" was not ticked, so the alert names no user, and a fresh alert is not held
        // on any screen.
        QVERIFY(t.value("Select UserID From Alert").isNull());
        QVERIFY(t.value("Select PendingUserID From Alert").isNull());
    }

    void saveChecks_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("setAlert");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        // The first two rows are plain refusals with nothing to answer, marked by answer 0. The
        // others are questions, run once with No and once with Yes to show that the answer alone
        // decides whether the to-do is saved.
        QTest::newRow("type of blanks")
            << "   "
            << "10:00 am" << jan(16) << false << false << 0 << "Please enter a Type" << false;
        QTest::newRow("no time") << "TODO"
                                 << "" << jan(16) << false << false << 0 << "Please enter a start time"
                                 << false;
        // The test clock stands at 01/15/2026, so 01/14 is the past and 01/16 in the other rows
        // raises no question.
        QTest::newRow("past, no") << "TODO"
                                  << "10:00 am" << jan(14) << false << false << mb::IdNo
                                  << "Warning - The ToDo Date Is In The Past. Continue?" << false;
        QTest::newRow("past, yes") << "TODO"
                                   << "10:00 am" << jan(14) << false << false << mb::IdYes
                                   << "Warning - The ToDo Date Is In The Past. Continue?" << true;
        QTest::newRow("completed with alert, no")
            << "TODO"
            << "10:00 am" << jan(16) << true << true << mb::IdNo
            << "Warning - You Have Marked The ToDo As Completed And To Also Set Alert, Continue?" << false;
        QTest::newRow("completed with alert, yes")
            << "TODO"
            << "10:00 am" << jan(16) << true << true << mb::IdYes
            << "Warning - You Have Marked The ToDo As Completed And To Also Set Alert, Continue?" << true;
    }
    void saveChecks() {
        QFETCH(QString, type);
        QFETCH(QString, time);
        QFETCH(QDate, date);
        QFETCH(bool, completed);
        QFETCH(bool, setAlert);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        Tasks t;
        Editor e;
        e.c<CodeListBox>("combType")->setCurrentText(type);
        e.w.setDate(QDateTime(date, QTime(9, 0)));
        e.c<platform::MaskedEdit>("mebStartTime")->setText(time);
        if (completed)
            e.c<platform::DatePicker>("dtpDateCompleted")->setValue(QDateTime(jan(15), QTime(9, 0)));
        // Completing unticks the alert; ticking it again is allowed and asked about at the save.
        e.c<QCheckBox>("cbSetAlert")->setChecked(setAlert);
        // The Id constants are not 0, so 0 can stand for a row without a question and nothing is
        // queued for it.
        if (answer)
            t.pf.boxes.answers.enqueue(answer);
        e.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(), QStringList{message});
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), saved ? 1 : 0);
        // An alert row is expected only if the save went through with the alert ticked: 1 for the
        // last row of the table and 0 for the others.
        QCOMPARE(t.value("Select Count(*) From Alert").toInt(), saved && setAlert ? 1 : 0);
        // A refused save must leave the window open so that the entries are not lost.
        QCOMPARE(e.w.isVisible(), !saved);
    }

    // A type the list lacks: Yes to the question and the one click on Save saves the to-do.
    void newTypeAnsweredYesThenOneClickOnSave() {
        Tasks t;
        Editor e;
        e.readyToSave();
        auto* type = e.c<CodeListBox>("combType");
        type->setFocus();
        type->lineEdit()->selectAll();
        // Typed in small letters, yet the question and the stored type both show ERRAND, so the
        // code is put into capitals on the way.
        QTest::keyClicks(type->lineEdit(), QStringLiteral("errand"));
        t.pf.boxes.answers.enqueue(mb::IdYes);
        auto* save = e.c<QPushButton>("comExit");
        // The click is sent to the window at the button's position and not to the button itself.
        // It then takes the usual way through Qt, where the press moves the focus off the type
        // field, and the question about the new type comes up in the middle of this one click.
        QTest::mouseClick(e.w.windowHandle(), Qt::LeftButton, {}, save->mapTo(&e.w, save->rect().center()));
        // Keeps the event loop running until the row appears, as the save may complete after
        // mouseClick has returned. The boxes and the window are looked at only after that.
        QTRY_COMPARE(t.value("Select Count(*) From ToDoList Where Type = 'ERRAND'").toInt(), 1);
        QCOMPARE(t.pf.boxes.texts(), QStringList{QStringLiteral("'ERRAND' was not found.  Quick Add")});
        QVERIFY(!e.w.isVisible());
    }

    // The description is a note: Tab goes on to the next control and Shift+Tab comes back, as in
    // every other box; Ctrl+Tab types a tab into it. The type takes what its column holds.
    void keyboardThroughTheDescription() {
        platform::installInputGuards();
        Tasks t;
        Editor e;
        e.readyToSave();
        auto* description = e.c<QPlainTextEdit>("tbDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("Dentist"));
        QTest::keyClick(description, Qt::Key_Tab);
        QVERIFY(!description->hasFocus());
        // Tab has to land on another control of this editor; losing the focus altogether would
        // also satisfy the line above.
        QVERIFY(e.w.isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(description->hasFocus());
        QTest::keyClick(description, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(description, QStringLiteral("9 am"));
        QVERIFY(description->hasFocus());
        // Coming back with Shift+Tab must not select the note or move the cursor to its start, or
        // the tab and "9 am" would replace "Dentist" or stand before it.
        QCOMPARE(description->toPlainText(), QStringLiteral("Dentist\t9 am"));

        auto* type = e.c<CodeListBox>("combType");
        QCOMPARE(type->lineEdit()->maxLength(), 20); // ToDoList.Type
        type->setFocus();
        type->lineEdit()->selectAll();
        // "appointment with the" is exactly 20 characters long, so the keys after it are dropped
        // while typing and nothing has to be cut at the save.
        QTest::keyClicks(type->lineEdit(), QStringLiteral("appointment with the dentist"));
        QCOMPARE(type->currentText(), QStringLiteral("appointment with the"));
    }

    // Alert minutes typed while the alert was off are refused once it is on, at Save: the message
    // says what is wanted, the focus goes to the box and nothing is stored.
    void alertMinutesRefusedAtSaveTakeTheFocus() {
        Tasks t;
        Editor e;
        e.readyToSave();
        auto* minutes = e.c<QLineEdit>("tbAlertMinutes");
        // Setting the text in code does not run the leave check, so the unusable number gets as
        // far as the save.
        minutes->setText(QStringLiteral("9e99"));
        e.c<QCheckBox>("cbSetAlert")->setChecked(true);
        // The focus is put elsewhere first. If the minutes have it after the click, the refused
        // save must have moved it there.
        e.c<QPlainTextEdit>("tbDescription")->setFocus();
        e.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(), QStringList{tasks::AlertMinutesTooMany});
        QVERIFY(minutes->hasFocus());
        // The refused text stays as it was typed, so the person can correct it rather than start
        // again.
        QCOMPARE(minutes->text(), QStringLiteral("9e99"));
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 0);
        QVERIFY(e.w.isVisible());
    }

    // The date completed by the keys alone: after Set Alert its tick box, Space, Tab to the date
    // chosen whole, the date typed over it, Tab on to Close; Shift+Tab comes back through the date
    // to the tick box.
    void theDateCompletedByTheKeys() {
        Tasks t;
        Editor e;
        e.readyToSave();
        auto* completed = e.c<platform::DatePicker>("dtpDateCompleted");
        QVERIFY(completed->isNull());
        // The widget with the focus is looked up anew for each key, so a key goes where the one
        // before it led, as on a real keyboard.
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        e.c<QCheckBox>("cbSetAlert")->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), completed->checkBox());
        // Space ticks the box and must leave the focus on it; the date is reached with the next
        // Tab.
        key(Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), completed->checkBox());
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), completed->lineEdit());
        // The whole date is selected on arrival, so the typed "1/14/2026" replaces it without
        // deleting anything first.
        QCOMPARE(completed->lineEdit()->selectedText(), completed->text());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1/14/2026"));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e.c<QWidget>("comExit"));
        // Read after the Tab, when the typed text has been left and the picker holds it as a date.
        QCOMPARE(completed->date(), jan(14));
        key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), completed->lineEdit());
        key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), completed->checkBox());
        // Going through the fields and entering a completion date must not raise a question; those
        // belong to the save.
        QVERIFY(t.pf.boxes.shown.isEmpty());
    }

    void completingUnticksTheAlert() {
        Tasks t;
        Editor e;
        auto* setAlert = e.c<QCheckBox>("cbSetAlert");
        setAlert->setChecked(true);
        QVERIFY(e.c<QLineEdit>("tbAlertMinutes")->isEnabled());
        e.c<platform::DatePicker>("dtpDateCompleted")->setValue(QDateTime(jan(15), QTime(9, 0)));
        QVERIFY(!setAlert->isChecked());
        QVERIFY(!e.c<QLineEdit>("tbAlertMinutes")->isEnabled());
        // The minutes are disabled but not reset, so the 5 is still there if the alert is ticked
        // again.
        QCOMPARE(e.c<QLineEdit>("tbAlertMinutes")->text(), QStringLiteral("5"));
    }

    void openingStoredToDos() {
        Tasks t;
        const int withAlert = t.add({1, jan(20), QTime(14, 30), "Call", QVariant(), 1, 45});
        // Marks the alert as private directly in the table, so that the editor has to show "Just
        // for me" from the stored row.
        t.db().execute("Update ToDoList Set PrivateAlert = 1 Where ID = ?", {withAlert});
        // This to-do is completed and still has 30 alert minutes stored. The second block shows
        // that completion wins: the box is unticked and the minutes read 0.
        const int completed = t.add({1, jan(12), QTime(9, 0), "Done", QDateTime(jan(13), QTime()), 1, 30});
        {
            Editor e(withAlert);
            QCOMPARE(e.w.windowTitle(), QStringLiteral("Modifiying ToDo For : Smith, Ann"));
            QCOMPARE(e.c<platform::MaskedEdit>("mebStartTime")->text(), QStringLiteral("02:30 pm"));
            QCOMPARE(e.c<QLineEdit>("tbDuration")->text(), QStringLiteral("30"));
            QCOMPARE(e.c<QPlainTextEdit>("tbDescription")->toPlainText(), QStringLiteral("Call"));
            QVERIFY(e.c<QCheckBox>("cbSetAlert")->isChecked());
            QCOMPARE(e.c<QLineEdit>("tbAlertMinutes")->text(), QStringLiteral("45"));
            QVERIFY(e.c<QCheckBox>("cbJustForMe")->isChecked());
            QCOMPARE(e.c<platform::DatePicker>("dtpDate")->date(), jan(20));
            // Saved with its alert changed, the alert goes to the user who saved it.
            e.c<QLineEdit>("tbAlertMinutes")->setText(QStringLiteral("30"));
            e.c<QPushButton>("comExit")->click();
            // The stored private mark is still ticked in the editor, and so the alert written by
            // this save carries the current user.
            QCOMPARE(t.value("Select UserID From Alert Where ToDoListID = ?", {withAlert}).toString(),
                     QStringLiteral("ALICE"));
        }
        {
            Editor e(completed);
            QVERIFY(!e.c<QCheckBox>("cbSetAlert")->isChecked());
            QCOMPARE(e.c<QLineEdit>("tbAlertMinutes")->text(), QStringLiteral("0"));
            QCOMPARE(e.c<platform::DatePicker>("dtpDateCompleted")->date(), jan(13));
            // An old date does not ask for a stored to-do.
            e.c<QPushButton>("comExit")->click();
            QCOMPARE(t.pf.boxes.texts(), QStringList());
            // The stored 30 is replaced by the 0 the editor showed, so a plain open and save of a
            // completed to-do drops its alert minutes.
            QCOMPARE(t.value("Select AlertMinutes From ToDoList Where ID = ?", {completed}).toInt(), 0);
        }
    }

    void clearAndCancel() {
        Tasks t;
        const int id = t.add({1, jan(20), QTime(14, 30), "Call", QVariant(), 1, 45});
        Editor e(id);
        e.c<QPushButton>("comClearFields")->click();
        QCOMPARE(e.c<CodeListBox>("combType")->currentText(), QString());
        QCOMPARE(e.c<platform::MaskedEdit>("mebStartTime")->value(), QString());
        QCOMPARE(e.c<QPlainTextEdit>("tbDescription")->toPlainText(), QString());
        QVERIFY(!e.c<QCheckBox>("cbSetAlert")->isChecked());
        // Clear sets the date to the current time of the test clock, while the completion date and
        // the texts have their own empty state.
        QCOMPARE(e.c<platform::DatePicker>("dtpDate")->dateTime(), t.pf.system.fixedNow);
        // Clear empties the entries but not the identity: the window still belongs to the same
        // stored to-do, so a later save would update that row and not add another.
        QCOMPARE(e.w.fToDoID, id);

        t.pf.boxes.answers.enqueue(mb::IdNo);
        e.c<QPushButton>("comCancel")->click();
        QCOMPARE(t.pf.boxes.last().text, QStringLiteral("Cancel All Changes?"));
        // The second button of a Yes/No box is No, so pressing Enter by reflex keeps the window
        // and its changes.
        QCOMPARE(t.pf.boxes.last().style, mb::YesNo | mb::Question | mb::DefaultButton2);
        QVERIFY(e.w.isVisible());
        // Escape is Cancel, with its question.
        t.pf.boxes.answers.enqueue(mb::IdNo);
        QTest::keyClick(e.c<QPlainTextEdit>("tbDescription"), Qt::Key_Escape);
        // One box came from the Cancel button and one from Escape. Counting them proves that
        // Escape asked again, as both show the same text.
        QCOMPARE(t.pf.boxes.shown.size(), 2);
        QCOMPARE(t.pf.boxes.last().text, QStringLiteral("Cancel All Changes?"));
        QVERIFY(e.w.isVisible());
        t.pf.boxes.answers.enqueue(mb::IdYes);
        e.c<QPushButton>("comCancel")->click();
        QVERIFY(!e.w.isVisible());
        QCOMPARE(e.w.result(), int(QDialog::Rejected));
        // The fields were cleared on the screen before the cancel, so the stored description shows
        // that nothing of it was written.
        QCOMPARE(t.value("Select Description From ToDoList").toString(), QStringLiteral("Call"));
    }

    void failedLoadNeverSaves() {
        Tasks t;
        const int id = t.add({1, jan(20), QTime(14, 30), "Call"});
        // The caption's look-up fails on a broken People table.
        t.db().execute("Alter Table People Rename To PeopleGone");
        Editor e(id);
        QVERIFY(e.w.loadFailed());
        QVERIFY(t.pf.boxes.last().text.startsWith(QStringLiteral("Unexpected Error")));
        QVERIFY(!e.c<QPushButton>("comExit")->isEnabled());
        // The handler is called directly to get past the disabled button. It must refuse by
        // itself, or the fields of an unfinished load would overwrite the stored to-do.
        e.w.comExit_Click();
        QCOMPARE(t.value("Select Type From ToDoList").toString(), QStringLiteral("TODO"));
        QCOMPARE(t.value("Select Description From ToDoList").toString(), QStringLiteral("Call"));
    }

    void failedSaveRollsBackBeforeReporting() {
        Tasks t;
        Editor e;
        e.c<platform::MaskedEdit>("mebStartTime")->setText(QStringLiteral("10:00 am"));
        // A day ahead, so the question about a date in the past does not come between the click
        // and the error.
        e.w.setDate(QDateTime(jan(16), QTime(9, 0)));
        e.c<QCheckBox>("cbSetAlert")->setChecked(true);
        // The alert row cannot be written, after the to-do row has been.
        t.db().execute("Alter Table Alert Rename To AlertGone");
        // The number is taken beforehand, so the check below measures the one row added by the
        // failed save whatever the log held already.
        const int logged = t.value("Select Count(*) From ErrorLog").toInt();
        e.c<QPushButton>("comExit")->click();
        QVERIFY(t.pf.boxes.last().text.startsWith(QStringLiteral("Unexpected Error")));
        // Both routine names must appear, which shows that the error passed from UpdateAlert up
        // through SaveToDo and picked up the name of each.
        QVERIFY(t.pf.boxes.last().text.contains(QStringLiteral("Error In SaveToDo")));
        QVERIFY(t.pf.boxes.last().text.contains(QStringLiteral("Error In UpdateAlert")));
        QCOMPARE(t.db().transactionLevel(), 0);
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 0);
        // The log row was written after the rollback, so it stays.
        QCOMPARE(t.value("Select Count(*) From ErrorLog").toInt(), logged + 1);
        QVERIFY(e.w.isVisible());
    }

    // Another program holds the database for writing (maintenance, or another screen's long
    // write): the save is refused in words as information, nothing is written or logged, and the
    // editor stays with its entry; once the database is free, the same entry saves.
    void saveWhileTheDatabaseIsBusyKeepsTheEntry() {
        Tasks t;
        // Kept short so that the blocked save gives up quickly and the test does not wait for the
        // normal timeout.
        t.db().setBusyTimeout(20);
        Editor e;
        e.readyToSave();
        e.c<QPlainTextEdit>("tbDescription")->setPlainText(QStringLiteral("Dentist"));
        {
            // The lock lasts until the end of this block, so the first click meets a busy database
            // and the second one, after the block, a free one.
            platform::db::WriteLock lock(t.pf.databasePath(), DatabaseKey());
            e.c<QPushButton>("comExit")->click();
            QCOMPARE(t.pf.boxes.texts(), QStringList{DatabaseBusyMessage()});
            QCOMPARE(t.pf.boxes.last().style, int(mb::Information));
            QVERIFY(e.w.isVisible());
            QCOMPARE(e.c<QPlainTextEdit>("tbDescription")->toPlainText(), QStringLiteral("Dentist"));
        }
        QCOMPARE(t.db().transactionLevel(), 0);
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 0);
        // A busy database is an expected state and not an error, so there is no log row, in
        // contrast to the failed save above.
        QCOMPARE(t.value("Select Count(*) From ErrorLog").toInt(), 0);
        // Emptied so that the next check sees only the boxes of the second save.
        t.pf.boxes.shown.clear();
        e.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(), QStringList());
        QCOMPARE(t.value("Select Description From ToDoList").toString(), QStringLiteral("Dentist"));
    }

    // The same to-do in two editors on two screens, each changing another field: both changes stay,
    // nobody is asked. Saved again unchanged, nothing is written.
    void twoEditorsKeepEachOthersChanges() {
        TwoEditors e;
        // Gives the members short names by reference. The names are matched by position, so they
        // have to follow the order in which TwoEditors declares them.
        auto& [t, other, id, a, b] = e;
        e.save(a, QStringLiteral("New text"));
        // Editor b still shows "Old text" in the description, but the person changed just the
        // minutes there. Only the changed field is written, so "New text" from editor a survives
        // beside the 45.
        e.save(b, QString(), QStringLiteral("45"));
        QCOMPARE(t.pf.boxes.texts(), QStringList());
        QVERIFY(!a.w.isVisible() && !b.w.isVisible());
        QCOMPARE(stored(t, id), QStringLiteral("TODO|New text|45"));

        // A save that writes to a stored to-do sets DateModified. Emptying it first makes any
        // write by editor c visible, even one that stores the same values again.
        t.db().execute("Update ToDoList Set DateModified = Null");
        Editor c(id);
        c.c<QPushButton>("comExit")->click();
        QVERIFY(!c.w.isVisible());
        QVERIFY(t.value("Select DateModified From ToDoList Where ID = ?", {id}).isNull());
        QCOMPARE(stored(t, id), QStringLiteral("TODO|New text|45"));
    }

    // Both editors change the description: the second save asks, naming the field and both
    // values, and does as answered; its change of the minutes is saved unless it saves nothing.
    void sameFieldInTwoEditorsAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("open");
        // Editor b changes the description, which is in conflict, and the minutes, which are not.
        // Yes and No decide the description only, and the 45 is saved in both cases; Cancel leaves
        // the original 30 and the open window.
        QTest::newRow("yes: this editor's") << int(mb::IdYes) << "TODO|From B|45" << false;
        QTest::newRow("no: the other screen's") << int(mb::IdNo) << "TODO|From A|45" << false;
        QTest::newRow("cancel: nothing") << int(mb::IdCancel) << "TODO|From A|30" << true;
    }
    void sameFieldInTwoEditorsAsks() {
        QFETCH(int, answer);
        QFETCH(QString, after);
        QFETCH(bool, open);
        TwoEditors e;
        auto& [t, other, id, a, b] = e;
        e.save(a, QStringLiteral("From A"));
        // Queued between the two saves: the first one finds nothing changed by others and asks
        // nothing, so the answer goes to the second.
        t.pf.boxes.answers.enqueue(answer);
        e.save(b, QStringLiteral("From B"), QStringLiteral("45"));
        QCOMPARE(t.pf.boxes.shown.size(), 1);
        const QString question = t.pf.boxes.last().text;
        QVERIFY2(
            question.startsWith(QStringLiteral("This to-do was changed on another screen after this window "
                                               "read it:\r\n\r\nDescription: other screen \"From A\", "
                                               "this window \"From B\"\r\n\r\n")),
            qPrintable(question));
        // The minutes were changed in this window alone, so there is nothing to choose and the
        // question must not name them.
        QVERIFY(!question.contains(QStringLiteral("# Of Mins")));
        QCOMPARE(t.pf.boxes.last().style, int(mb::YesNoCancel | mb::Question));
        QCOMPARE(stored(t, id), after);
        QCOMPARE(b.w.isVisible(), open);
        if (open)
            QCOMPARE(b.c<QPlainTextEdit>("tbDescription")->toPlainText(), QStringLiteral("From B"));
        // Whichever answer was given, the to-do must remain one row; a conflict is never solved by
        // adding a copy.
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 1);
    }

    // A to-do removed on another screen while an editor shows it: the save writes nothing unasked,
    // neither into the removed to-do nor as a new one. The editor says so and asks whether to add it
    // again: No writes nothing and keeps the editor open with its entries; Yes makes the same to-do
    // live again with the editor's change.
    void toDoRemovedOnAnotherScreenIsNotWritten() {
        Tasks t;
        testsupport::OtherScreen other(t.pf, QStringLiteral("BEA"));
        const int id = t.add(toDo(1, jan(16), QTime(9, 0), QStringLiteral("Old text")));
        // Opened before the removal, so the editor holds a to-do that was active when it was read
        // and learns of the change at the save.
        Editor b(id);
        // Goes through the other session's connection, so the editor's own session has no direct
        // part in the removal.
        tasks::DeleteToDo(other.s.connection(), id, t.pf.system.fixedNow);
        b.c<QPlainTextEdit>("tbDescription")->setPlainText(QStringLiteral("Too late"));
        t.pf.boxes.answers.enqueue(mb::IdNo);
        b.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(),
                 QStringList{
                     QStringLiteral("This to-do was removed on another screen, so nothing was saved.\r\n\r\n"
                                    "Add it again with the entries of this window?")});
        // No is the default button, so a quick Enter does not bring back a to-do that someone else
        // has removed.
        QCOMPARE(t.pf.boxes.last().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
        QVERIFY(b.w.isVisible());
        QCOMPARE(b.c<QPlainTextEdit>("tbDescription")->toPlainText(), QStringLiteral("Too late"));
        QCOMPARE(stored(t, id), QStringLiteral("TODO|Old text|30"));
        QCOMPARE(t.value("Select Active From ToDoList Where ID = ?", {id}).toInt(), 0);
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 1);
        QCOMPARE(t.value("Select Count(*) From ErrorLog").toInt(), 0);
        t.pf.boxes.answers.enqueue(mb::IdYes);
        b.c<QPushButton>("comExit")->click();
        QVERIFY(!b.w.isVisible());
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 1);
        // The new description is stored, while the type and the minutes, which were not touched in
        // this window, keep their values. The count of 1 above shows that the same row was used.
        QCOMPARE(stored(t, id), QStringLiteral("TODO|Too late|30"));
        QCOMPARE(t.value("Select Active From ToDoList Where ID = ?", {id}).toInt(), 1);
    }

    // A to-do's person removed on another screen while the editor shows the to-do: nothing is
    // written, the editor says so with the record window's words and offers to close.
    void personRemovedOnAnotherScreenIsNotWrittenFor() {
        Tasks t;
        testsupport::OtherScreen other(t.pf, QStringLiteral("BEA"));
        const int id = t.add(toDo(1, jan(16), QTime(9, 0), QStringLiteral("Old text")));
        Editor b(id);
        // A person is removed by setting Active to 0, so the row still exists. The save has to
        // look at the flag, because a search for the row alone would still succeed.
        other.s.connection().execute(QStringLiteral("Update People Set Active = 0 Where ID = 1"));
        b.c<QPlainTextEdit>("tbDescription")->setPlainText(QStringLiteral("Too late"));
        // Unlike a removed to-do, a removed person cannot be added again from here. The only
        // choice is whether to close, and No keeps the window open with its entries.
        t.pf.boxes.answers.enqueue(mb::IdNo);
        b.c<QPushButton>("comExit")->click();
        QCOMPARE(t.pf.boxes.texts(),
                 QStringList{QStringLiteral("This person was removed on another screen, so nothing was saved."
                                            "\r\n\r\nClose this window?")});
        QVERIFY(b.w.isVisible());
        QCOMPARE(stored(t, id), QStringLiteral("TODO|Old text|30"));
        // The refused save must not make the person active again as a side effect.
        QCOMPARE(t.value("Select Active From People Where ID = 1").toInt(), 0);
    }
};

// Creates a full QApplication, which the widgets of the editor need. The .moc file included below
// holds the generated code for the test class declared in this source file.
QTEST_MAIN(TstToDoEditor)
#include "tst_todoeditor.moc"
