// The to-do list window: opening, the filters, the bold days and tooltips, the editor round trip,
// removal, moving a to-do by dropping it on a day, the report hand-over and the opener.
#include "TaskFixture.h"
#include "core/WindowFixture.h"

#include "RecordingWorkspace.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "tasks/ToDoCalendar.h"
#include "tasks/ToDoPrinting.h"
#include "tasks/forToDo.h"
#include "tasks/forToDoList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace taskfixture;
using testsupport::control;
namespace mb = platform::mb;

namespace {

// Owns one to-do list window for the length of a test. The destructor deletes `w`, so a copy of
// this struct would delete the same window twice; pass it by pointer or reference.
struct ListWindow {
    // By default this opens person 1 on January 15 with no workspace. The time of day is handed
    // over along with the date, which matters to tests that read the "from" picker before any
    // click.
    explicit ListWindow(int peopleID = 1, QDate day = jan(15), Workspace* workspace = nullptr,
                        Session& in = session()) {
        w = new forToDoList(in, peopleID, QDateTime(day, QTime(16, 45)), workspace);
        // The destructor deletes the window, so it must outlive a close; if closing deleted it,
        // `w` would dangle and be deleted a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // The bold days come a moment later: a test waits for them (QTRY_*), or reads the list
        // again by an action of its own first.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    ~ListWindow() { delete w; }
    // Looks the control up by object name and type on each call, so a renamed control shows up
    // when a test runs, not when it is compiled.
    template <typename T> T* c(const char* name) { return control<T>(w, QString::fromLatin1(name)); }
    platform::ListView* list() { return c<platform::ListView>("lvToDo"); }
    ToDoCalendar* calendar() { return c<ToDoCalendar>("mvToDo"); }
    // Reads the cells from top to bottom as the list shows them, so comparing the result checks
    // the sort order as well as which rows are there.
    QStringList column(const char* caption) {
        QStringList cells;
        for (int i = 0; i < list()->rowCount(); ++i)
            cells << list()->cellText(i, QString::fromLatin1(caption));
        return cells;
    }
    QStringList captions() {
        QStringList all;
        for (int i = 0; i < list()->columnCount(); ++i)
            all << list()->columnCaption(i);
        return all;
    }
    // Clicks the day as a user would. The cell's centre comes in the calendar's own coordinates
    // and is mapped to the viewport of the inner day view, which is the widget that receives the
    // mouse.
    void clickDay(const QDate& day, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* viewport = calendar()->dayView()->viewport();
        const QPoint at = viewport->mapFrom(calendar(), calendar()->cellCenter(day));
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, at);
    }
    // Makes the row both current and selected, since Qt keeps the two apart. The index must be
    // below `rowCount()`.
    void selectRow(int index) {
        list()->setCurrentItem(list()->row(index));
        list()->row(index)->setSelected(true);
    }
    forToDoList* w;
};

// Sends a drag of `data` over the day and drops it there; returns whether the drop was taken.
bool dropOn(ToDoCalendar* calendar, const QDate& day, QMimeData* data) {
    QWidget* viewport = calendar->dayView()->viewport();
    const QPoint at = viewport->mapFrom(calendar, calendar->cellCenter(day));
    // The events are sent straight to the viewport, with no `QDrag::exec` and so no nested drag
    // loop. They only point at `data`: the caller keeps ownership and may drop the same object
    // again.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // The move decides. If the calendar doesn't accept it, no drop follows, just as in a real
    // drag, so false can mean refusal at either stage.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace

// Each slot builds its `Tasks` fixture first and its windows afterwards. Locals are destroyed in
// reverse order, so the windows go before the data they read; keep that order in new tests. `fill`
// is not a slot, so Qt Test doesn't run it as a test.
class TstToDoList : public QObject {
    Q_OBJECT

private:
    // Person 1 gets B, C and D open and E completed; person 2 gets H and J. B goes in before C
    // although it is later in the day, so a list reading C, B can't simply be in insertion order.
    // Many expected lists and counts below depend on these rows.
    void fill(Tasks& t) {
        t.add({1, jan(15), QTime(14, 0), "B"});
        t.add({1, jan(15), QTime(8, 0), "C"});
        t.add({1, jan(16), QTime(9, 0), "D"});
        t.add({1, jan(20), QTime(9, 0), "E", QDateTime(jan(21), QTime())});
        t.add({2, jan(15), QTime(12, 0), "H"});
        t.add({2, jan(22), QTime(12, 0), "J"});
    }

private slots:
    void openingShowsTheDay() {
        Tasks t;
        fill(t);
        ListWindow l;
        QCOMPARE(l.w->windowTitle(), QStringLiteral("ToDo List For: Smith, Ann"));
        QCOMPARE(l.captions(),
                 (QStringList{"Date", "Time", "Type", "Duration", "Description", "Alert", "Date Completed",
                              "Entered By", "Date Entered", "ID", "PeopleID"}));
        // Only January 15 of person 1: C at 8:00, then B at 14:00. H is on the same day but
        // belongs to person 2.
        QCOMPARE(l.column("Description"), (QStringList{"C", "B"}));
        QCOMPARE(l.column("Time"), (QStringList{"08:00 am", "02:00 pm"}));
        QCOMPARE(l.column("Date"), (QStringList{"01/15/2026", "01/15/2026"}));
        QCOMPARE(l.list()->selectedRow(), l.list()->row(0));
        QCOMPARE(l.calendar()->selStart(), jan(15));
        QCOMPARE(l.c<platform::DatePicker>("dtpFrom")->dateTime(), t.pf.system.fixedNow);
        // Wait for a day that must turn bold before testing those that must not: before the bold
        // days arrive, the two negative checks below would pass without proving anything.
        QTRY_VERIFY(l.calendar()->isBold(jan(15)));
        QVERIFY(l.calendar()->isBold(jan(16)));
        QVERIFY(!l.calendar()->isBold(jan(20))); // completed
        QVERIFY(!l.calendar()->isBold(jan(22))); // Bob's
    }

    void filters() {
        Tasks t;
        fill(t);
        ListWindow l;
        l.c<QCheckBox>("cbShowForAll")->setChecked(true);
        QCOMPARE(l.w->windowTitle(), QStringLiteral("ToDo List For: All Records "));
        // The "For" column exists only while everybody's records show. It slips in after
        // "Description", at index 5, and moves "Alert" one place on.
        QCOMPARE(l.captions().mid(4, 3), (QStringList{"Description", "For", "Alert"}));
        // Rows of both people are merged by time: C at 8:00, H at 12:00, B at 14:00.
        QCOMPARE(l.column("Description"), (QStringList{"C", "H", "B"}));
        QCOMPARE(l.column("For"), (QStringList{"Ann Smith", "Bob Jones", "Ann Smith"}));
        QVERIFY(l.calendar()->isBold(jan(22)));

        // Index 1 reaches beyond the selected day, so D (16th) and J (22nd) join. E stays out
        // until completed to-dos are included below.
        l.c<QComboBox>("combShowWhich")->setCurrentIndex(1);
        QCOMPARE(l.column("Description"), (QStringList{"C", "H", "B", "D", "J"}));
        l.c<QCheckBox>("cbIncludeCompleted")->setChecked(true);
        QCOMPARE(l.column("Description"), (QStringList{"C", "H", "B", "D", "E", "J"}));
        // E is the only to-do on the 20th, so this day's bold depends entirely on the completed
        // ones being counted.
        QVERIFY(l.calendar()->isBold(jan(20)));

        // A click on a day while "All Dates" shows goes back to that day alone.
        l.c<QComboBox>("combShowWhich")->setCurrentIndex(2);
        QCOMPARE(l.list()->rowCount(), 6);
        l.clickDay(jan(16));
        QCOMPARE(l.c<QComboBox>("combShowWhich")->currentIndex(), 0);
        QCOMPARE(l.column("Description"), (QStringList{"D"}));
        // A clicked day arrives at midnight, while the day given on opening kept its time.
        QCOMPARE(l.c<platform::DatePicker>("dtpFrom")->dateTime(), QDateTime(jan(16), QTime(0, 0)));

        // Shift+click makes a run, listed as a run in either calendar mode.
        l.clickDay(jan(20), Qt::ShiftModifier);
        // The run starts at the 16th because the plain click above left it there. Without that
        // click the shift+click would extend from another day.
        QCOMPARE(l.calendar()->selStart(), jan(16));
        QCOMPARE(l.calendar()->selEnd(), jan(20));
        // E appears because completed to-dos are still included. H and B on the 15th and J on the
        // 22nd fall outside the run.
        QCOMPARE(l.column("Description"), (QStringList{"D", "E"}));
        QCOMPARE(l.c<platform::DatePicker>("dtpTo")->dateTime(), QDateTime(jan(20), QTime(0, 0)));
        l.c<QComboBox>("combShowWhich")->setCurrentIndex(1);
        // The run still limits the list in this mode. With no run, the same index gave all six
        // rows earlier.
        QCOMPARE(l.column("Description"), (QStringList{"D", "E"}));
    }

    void calendarCellsMatchTheShownDays() {
        Tasks t;
        ListWindow l;
        ToDoCalendar* cal = l.calendar();
        QAbstractItemModel* model = cal->dayView()->model();
        // Months that begin on the first day of the week and on other days, and a leap February.
        for (const QDate& month : {QDate(2026, 1, 1), QDate(2026, 2, 1), QDate(2026, 3, 1), QDate(2024, 2, 1),
                                   QDate(2026, 11, 1)}) {
            for (Qt::DayOfWeek first : {Qt::Sunday, Qt::Monday}) {
                cal->setFirstDayOfWeek(first);
                cal->setCurrentPage(month.year(), month.month());
                for (int cell = 0; cell < ToDoCalendar::CellCount; ++cell) {
                    // Row 0 of the model holds the weekday names, so the days start at row 1. Cell
                    // 10, for example, is row 2, column 3.
                    const QModelIndex index = model->index(cell / 7 + 1, cell % 7);
                    QCOMPARE(model->data(index, Qt::DisplayRole).toInt(), cal->cellDate(cell).day());
                }
                // The first cell belongs to the previous month even when the month begins on the
                // first day of the week. February 1, 2026 is a Sunday, so with Sunday first the
                // grid starts at January 25.
                QVERIFY(cal->cellDate(0) < month);
                const QDate mid(month.year(), month.month(), 14);
                QCOMPARE(cal->dateAt(cal->cellCenter(mid)), mid);
                // By default `dateAt` gives an invalid date for a day outside the shown month,
                // which also keeps drops off such days. Passing false as the second argument
                // returns the real date.
                QCOMPARE(cal->dateAt(cal->cellCenter(cal->cellDate(0))), QDate()); // neighbouring month
                QCOMPARE(cal->dateAt(cal->cellCenter(cal->cellDate(0)), false), cal->cellDate(0));
            }
        }
    }

    void toolTips() {
        Tasks t;
        fill(t);
        t.add({1, jan(15), QTime(18, 0), "X"});
        t.add({1, jan(16), QTime(18, 0), "Y", QDateTime(jan(16), QTime())});
        ListWindow l;
        // B, C and X make three; H on the same day is person 2's and isn't counted.
        QCOMPARE(l.w->DayToolTip(jan(15)), QStringLiteral("3  open ToDos"));
        // Y is completed, so only D counts, and the noun turns singular.
        QCOMPARE(l.w->DayToolTip(jan(16)), QStringLiteral("1  open ToDo"));
        QCOMPARE(l.w->DayToolTip(jan(17)), QString());
        l.c<QCheckBox>("cbIncludeCompleted")->setChecked(true);
        // With completed to-dos included, D and Y both count and the wording changes from "open"
        // to "total".
        QCOMPARE(l.w->DayToolTip(jan(16)), QStringLiteral("2  total ToDos"));
    }

    void dropMovesOnlyOwnToDosOntoShownDays() {
        Tasks t;
        fill(t);
        const int id = t.value("Select ID From ToDoList Where Description = 'C'").toInt();
        // The to-do is at 8:00, so thirty minutes' notice matches the 7:30 alert added next. Keep
        // the two in step, as the alert is checked again after the move.
        t.db().execute("Update ToDoList Set AlertMinutes = 30 Where ID = ?", {id});
        t.addAlert(id, QDateTime(jan(15), QTime(7, 30)));
        ListWindow l;
        const QDate feb2(2026, 2, 2);
        // Text dragged in from elsewhere, even the to-do's number, is refused.
        auto* plain = new QMimeData;
        plain->setText(QString::number(id));
        QVERIFY(!dropOn(l.calendar(), jan(27), plain));
        // One of ours on a day of the neighbouring month is refused too.
        std::unique_ptr<QMimeData> own(forToDoList::makeDragData(id));
        QVERIFY(!dropOn(l.calendar(), feb2, own.get()));
        QCOMPARE(t.value("Select ToDoDate From ToDoList Where ID = ?", {id}).toDateTime().date(), jan(15));
        delete plain;

        QVERIFY(dropOn(l.calendar(), jan(27), own.get()));
        QCOMPARE(t.value("Select ToDoDate From ToDoList Where ID = ?", {id}).toDateTime().date(), jan(27));
        // The alert moves with its to-do: twelve days on, still at 7:30.
        QCOMPARE(t.value("Select NextAlert From Alert Where ToDoListID = ?", {id}).toDateTime(),
                 QDateTime(jan(27), QTime(7, 30)));
        // The list stays on January 15 after the drop, so C leaves it and only B remains.
        QCOMPARE(l.column("Description"), (QStringList{"B"}));
        QVERIFY(l.calendar()->isBold(jan(27)));

        // A forged drag, or one of another process, is not one of ours.
        QMimeData forged;
        forged.setText(QString::number(id));
        forged.setData("application/x-kestrovahome-todo", "1:" + QByteArray::number(id));
        // 0 means that the drag holds no to-do of ours; the right format name and an existing
        // number are not enough.
        QCOMPARE(forToDoList::toDoInDragData(&forged), 0);
    }

    void removeAndPleaseSelect() {
        Tasks t;
        const int id = t.add({1, jan(15), QTime(8, 0), "C"});
        t.addAlert(id, QDateTime(jan(15), QTime(7, 30)));
        // Opens on a day without to-dos, so nothing can be selected and both buttons just show
        // their message.
        ListWindow l(1, jan(17));
        QCOMPARE(l.list()->rowCount(), 0);
        l.c<QPushButton>("comModifyToDo")->click();
        l.c<QPushButton>("comRemoveToDo")->click();
        QCOMPARE(t.pf.boxes.texts(),
                 (QStringList{"Please select a ToDo to edit", "Please select a ToDo to remove"}));

        l.clickDay(jan(15));
        QTRY_VERIFY(l.calendar()->isBold(jan(15)));
        QCOMPARE(l.list()->rowCount(), 1);
        // The answer must be queued before the click, because the box is asked and answered while
        // `click()` runs.
        t.pf.boxes.answers.enqueue(mb::IdNo);
        l.c<QPushButton>("comRemoveToDo")->click();
        QCOMPARE(t.pf.boxes.last().style, 292);
        QCOMPARE(l.list()->rowCount(), 1);
        t.pf.boxes.answers.enqueue(mb::IdYes);
        l.c<QPushButton>("comRemoveToDo")->click();
        QCOMPARE(l.list()->rowCount(), 0);
        QVERIFY(!l.calendar()->isBold(jan(15)));
        // Removing only clears `Active`: the row stays in the table, and so does its alert, as the
        // next check shows.
        QCOMPARE(t.value("Select Active From ToDoList").toInt(), 0);
        QCOMPARE(t.value("Select Count(*) From Alert").toInt(), 1);
    }

    void newToDoThroughTheEditor() {
        Tasks t;
        ListWindow l(1, jan(15));
        l.clickDay(jan(19));
        // Set up before the click that opens the editor: a modal editor holds `click()` until it
        // closes, so code after the click would come too late to work in it.
        testsupport::whenModal<forToDo>([](forToDo* editor) {
            QCOMPARE(editor->entry().date.date(), jan(19));
            control<platform::MaskedEdit>(editor, "mebStartTime")->setText(QStringLiteral("09:15 am"));
            control<QPushButton>(editor, "comExit")->click();
        });
        l.c<QPushButton>("comNewToDo")->click();
        QCOMPARE(t.value("Select Count(*) From ToDoList Where ToDoDate = ? And PeopleID = 1",
                         {QDateTime(jan(19), QTime(0, 0))})
                     .toInt(),
                 1);
        QCOMPARE(l.column("Time"), (QStringList{"09:15 am"}));
        QVERIFY(l.calendar()->isBold(jan(19)));

        // Opened again and moved to another day in the editor.
        testsupport::whenModal<forToDo>([](forToDo* editor) {
            editor->setDate(QDateTime(jan(23), QTime(9, 0)));
            control<QPushButton>(editor, "comExit")->click();
        });
        l.selectRow(0);
        l.c<QPushButton>("comModifyToDo")->click();
        // The list still shows the 19th, so the to-do moved to the 23rd drops out while both days'
        // bold is updated.
        QCOMPARE(l.list()->rowCount(), 0);
        QVERIFY(!l.calendar()->isBold(jan(19)));
        QVERIFY(l.calendar()->isBold(jan(23)));
    }

    // A to-do completed in the editor leaves the list and its day loses its bold at once, in this
    // list and in another list open on the same person.
    void aCompletedToDoLeavesItsDayPlainInEveryList() {
        Tasks t;
        t.add({1, jan(15), QTime(8, 0), "C"});
        t.add({1, jan(16), QTime(9, 0), "D"});
        ListWindow a(1, jan(15));
        ListWindow b(1, jan(15));
        // Both calendars must have their bold days first, or the later "not bold" checks could
        // pass on a calendar that had not loaded yet.
        QTRY_VERIFY(a.calendar()->isBold(jan(15)) && b.calendar()->isBold(jan(15)));
        testsupport::whenModal<forToDo>([](forToDo* editor) {
            control<platform::DatePicker>(editor, "dtpDateCompleted")
                ->setValue(QDateTime(jan(15), QTime(0, 0)));
            control<QPushButton>(editor, "comExit")->click();
        });
        a.selectRow(0);
        a.c<QPushButton>("comModifyToDo")->click();
        QCOMPARE(t.value("Select Count(*) From ToDoList Where DateClosed Is Not Null").toInt(), 1);
        // Nothing was clicked in `b`, so its changes can only come from the save made through `a`.
        for (ListWindow* l : {&a, &b}) {
            QCOMPARE(l->list()->rowCount(), 0);
            QVERIFY(!l->calendar()->isBold(jan(15)));
            QVERIFY(l->calendar()->isBold(jan(16)));
        }
        QVERIFY2(t.pf.boxes.shown.isEmpty(), qPrintable(t.pf.boxes.texts().join(QLatin1Char('|'))));
    }

    // A list made in a session of its own reads through that session's connection and hands the
    // session to its editor, which captions, lists the types and saves through it as that
    // session's user; their boxes carry its title. The session in use takes no part.
    void listAndEditorWorkInTheSessionTheyAreHanded() {
        Tasks t;
        t.add({1, jan(15), QTime(14, 0), "B"});
        Session other;
        other.connection().open(t.pf.databasePath(), DatabaseKey());
        other.CurrentUserID = QStringLiteral("BEA");
        other.AppTitle = QStringLiteral("Other Home");
        // Closed only after the row is added. From here on, a window or editor that read through
        // this connection instead of `other` would fail the checks below.
        t.db().close();
        ListWindow l(1, jan(15), nullptr, other);
        QCOMPARE(l.w->windowTitle(), QStringLiteral("ToDo List For: Smith, Ann"));
        QCOMPARE(l.column("Description"), QStringList{"B"});
        QString editorTitle;
        testsupport::whenModal<forToDo>([&](forToDo* editor) {
            editorTitle = editor->windowTitle();
            QCOMPARE(editor->entry().type, QStringLiteral("APPOINTMENT"));
            control<platform::MaskedEdit>(editor, "mebStartTime")->setText(QStringLiteral("09:15 am"));
            control<QPushButton>(editor, "comExit")->click();
        });
        l.c<QPushButton>("comNewToDo")->click();
        QCOMPARE(editorTitle, QStringLiteral("Creating New ToDo For : Smith, Ann"));
        QCOMPARE(t.pf.boxes.texts(), QStringList());
        // Sorted by time: the new to-do at 9:15 carries the other session's user, and B at 14:00
        // keeps the one it was added with.
        QCOMPARE(l.column("Entered By"), (QStringList{"BEA", "ALICE"}));
        // Counted through `other`, as the fixture's own connection is closed.
        QCOMPARE(other.connection()
                     .scalar(QStringLiteral("Select Count(*) From ToDoList Where UserID = 'BEA'"))
                     .toInt(),
                 1);

        l.c<QPushButton>("comView")->click(); // no workspace: no printing
        QCOMPARE(t.pf.boxes.texts(), QStringList{tasks::PrintingNotAvailable});
        QCOMPARE(t.pf.boxes.last().caption, std::optional<QString>(QStringLiteral("Other Home")));
    }

    void reportGoesToThePrintingSeam() {
        Tasks t;
        {
            ListWindow alone(2);
            alone.c<QPushButton>("comView")->click();
            QCOMPARE(t.pf.boxes.texts(), QStringList{tasks::PrintingNotAvailable});
        }
        testsupport::RecordingWorkspace workspace;
        // A workspace that is present but can't print must lead to the same message as having no
        // workspace.
        workspace.printing = false;
        ListWindow l(2, jan(15), &workspace);
        // Drops the box left by the first window, so the comparison below sees only the new one.
        t.pf.boxes.shown.clear();
        l.c<QPushButton>("comView")->click();
        QCOMPARE(t.pf.boxes.texts(), QStringList{tasks::PrintingNotAvailable});

        workspace.printing = true;
        l.clickDay(jan(16));
        l.c<QPushButton>("comPrint")->click();
        l.c<QPushButton>("comView")->click();
        const QString selection = QStringLiteral("{ToDoList.Active} = 1 And {ToDoList.PeopleID} = 2 And "
                                                 "DateValue({ToDoList.ToDODate}) = Date(2026,1,16) And "
                                                 "IsNull({ToDoList.DateClosed})");
        // Print sends 0 and View sends 2, in click order. The refused View above left no call
        // behind. The selection follows the filter: person 2, the clicked day, open to-dos only.
        QCOMPARE(workspace.calls, (QStringList{"report 0 ToDo.rpt 2 [" + selection + "] [] []",
                                               "report 2 ToDo.rpt 2 [" + selection + "] [] []"}));
    }

    void openerSetsUpTheList() {
        Tasks t;
        testsupport::RecordingWorkspace workspace;
        // The opener returns a plain `QWidget` that the test owns, so deletion on close is
        // switched off below, as in `ListWindow`.
        std::unique_ptr<QWidget> w(OpenToDoList(session(), workspace, 2, QDateTime(jan(22), QTime(8, 0))));
        auto* list = qobject_cast<forToDoList*>(w.get());
        QVERIFY(list);
        QCOMPARE(list->fPeopleID(), 2);
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("ToDo List For: Jones, Bob"));
        // The filter holds the bare day; the 8:00 passed to the opener is not part of it.
        QCOMPARE(list->filter().selStart, jan(22));
    }
};

// Creates the `QApplication` that the widgets need and runs the slots. The moc include after it is
// needed because the `Q_OBJECT` class is defined in a source file.
QTEST_MAIN(TstToDoList)
#include "tst_todolist.moc"
