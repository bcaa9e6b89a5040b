// A window or a drop-down closed while a date is being typed on its calendar: the to-do list closed
// by Escape or by its Close, the record window's date drop-down left by a click outside. Nothing
// typed is taken, and the calendar gives the typing up before it goes, so that the sanitizer build
// finds nothing lost when the program ends.

#include "../core/WindowFixture.h"

#include "CalendarTyping.h"
#include "app/ProgramWindows.h"
#include "platform/ui/DatePicker.h"
#include "services/Globals.h"
#include "shell/forMDIMain.h"
#include "tasks/ToDoCalendar.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace testsupport;

namespace {

// The logged-in main window that both tests run in, with one person stored for the cases to open.
// The window is a raw pointer owned here: the destructor body unloads and deletes it first, and
// only then is the folder member destroyed, so the folder outlives the window that works on it.
struct Program {
    ProgramFolder folder;
    forMDIMain* main = nullptr;
    Program() {
        folder.logInForMainWindow();
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Ann', 'Ada', 'Moss')"));
        // Max(ID) picks the person just inserted, and it is set before any window is opened for
        // the previous case.
        session().CurrentPeopleID =
            SharedConnection().scalar(QStringLiteral("Select Max(ID) From People")).toInt();
        main = new forMDIMain(session(), ProgramWindows());
        main->resize(1200, 900);
        main->show();
        main->activateWindow();
        // Keyboard focus takes effect only in an active window, and the tests type and press keys.
        QVERIFY(QTest::qWaitForWindowActive(main));
    }
    ~Program() {
        main->UnloadFromCode();
        delete main;
    }
    // Opens the window of a toolbar button for the previous case.
    QWidget* open(const QString& button) {
        // The new window is taken to be the active sub-window; with none active the result is
        // null, which the callers check before they look for controls.
        main->tlbMain_ButtonMenuClick(button, QStringLiteral("Previous"));
        QMdiSubWindow* window = main->mdiArea()->activeSubWindow();
        return window ? window->widget() : nullptr;
    }
    QString boxes() const { return folder.boxes.texts().join(QLatin1Char('|')); }
};

} // namespace

class TestTypedDatesClosed : public QObject {
    Q_OBJECT

private slots:
    void theToDoListClosedWhileADateIsTyped_data();
    void theToDoListClosedWhileADateIsTyped();
    void aDropDownLeftWhileADateIsTyped();
};

void TestTypedDatesClosed::theToDoListClosedWhileADateIsTyped_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Close") << false;
}

void TestTypedDatesClosed::theToDoListClosedWhileADateIsTyped() {
    QFETCH(bool, escape);
    Program program;
    QWidget* list = program.open(QStringLiteral("ToDo"));
    QVERIFY(list);
    // The guarded pointer turns null when the calendar is destroyed, which is how the end of the
    // test sees that it is gone.
    const QPointer<ToDoCalendar> calendar = control<ToDoCalendar>(list, QStringLiteral("mvToDo"));
    QWidget* viewport = calendar->dayView()->viewport();
    const QDate day = calendar->cellDate(10);
    // The cell's centre is in the calendar's coordinates, but the click goes to the day view's
    // viewport, so the point is mapped first.
    const QPoint at = viewport->mapFrom(calendar, calendar->cellCenter(day));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // Proves that the click reached the intended cell before anything is typed.
    QCOMPARE(calendar->selectedDate(), day);
    typeOnCalendar(calendar, QStringLiteral("12"));
    if (escape)
        QTest::keyClick(calendar->dayView(), Qt::Key_Escape);
    else
        control<QPushButton>(list, QStringLiteral("comExit"))->click();
    // Runs the event loop until the calendar is destroyed, since that need not happen within the
    // key press or click itself.
    QTRY_VERIFY(!calendar);
    QVERIFY(program.main->mdiArea()->subWindowList().isEmpty());
    QVERIFY2(program.folder.boxes.shown.isEmpty(), qPrintable(program.boxes()));
}

void TestTypedDatesClosed::aDropDownLeftWhileADateIsTyped() {
    Program program;
    QWidget* record = program.open(QStringLiteral("Access"));
    QVERIFY(record);
    auto* birth = control<platform::DatePicker>(record, QStringLiteral("dtpBirthDate"));
    birth->setValue(QDate(1950, 2, 3));
    birth->lineEdit()->setFocus();
    // Alt+Down opens the drop-down, which is then the application's active popup.
    QTest::keyClick(birth->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    const QPointer<QWidget> popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    const QPointer<QCalendarWidget> calendar = popup->findChild<QCalendarWidget*>();
    QVERIFY(calendar);
    typeOnCalendar(calendar, QStringLiteral("12"));
    // The point lies 40 pixels beyond the popup's right edge, halfway down, so the popup receives
    // a click outside itself.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() + 40, popup->height() / 2));
    QTRY_VERIFY(!calendar);
    QVERIFY(!popup);
    // Month first: still 3 February 1950 as set above, so the typed 12 changed nothing.
    QCOMPARE(birth->text(), QStringLiteral("02/03/1950"));
    QVERIFY2(program.folder.boxes.shown.isEmpty(), qPrintable(program.boxes()));
}

QTEST_MAIN(TestTypedDatesClosed)
#include "tst_typeddatesclosed.moc"
