// What a person types into the record window, key by key and click by click, and what the database
// holds afterwards: dates as typed, code-list answers, paste, hidden characters, drop-down letters,
// access keys and the focus inside the main window's workspace.

#include "SectionFixture.h"

#include "codetables/CodeListBox.h"
#include "codetables/data/CodeTableService.h"
#include "platform/ui/BoxTip.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputGuards.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/ReadableBoxes.h"
#include "platform/ui/TabRows.h"
#include "records/RecordWindows.h"
#include "schema/TableDefinitions.h"
#include "shell/forMDIMain.h"
#include "support/EventsHandled.h"
#include "support/PointerClick.h"
#include "support/TitleBarButtons.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyleHints>
#include <QToolButton>

using namespace sectiontest;
using records::TabPhysicians;
namespace mb = platform::mb;

namespace {

// Each key goes where the focus is at the moment, as a person's keys do, with the window's own
// events handled between them.
void typeKeys(const QString& text) {
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, c.toLatin1());
        QCoreApplication::processEvents();
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// A click where the window gets it, so that it moves the focus as a real one does.
void realClick(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
    // Clicks further apart than a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 4);
}

void activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Puts the focus where a person starts typing a date: on the unticked box ("type"), over a date
// selected with Ctrl+A ("select"), or after a click into a date ("click", coming from `elsewhere`).
void startDate(platform::DatePicker* picker, QWidget* elsewhere, const QString& how) {
    if (how == QLatin1String("type")) {
        picker->setFocus();
        return;
    }
    picker->setValue(QDate(2000, 6, 15));
    if (how == QLatin1String("select")) {
        picker->setFocus();
        pressKey(Qt::Key_A, Qt::ControlModifier);
    } else {
        elsewhere->setFocus();
        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton, {},
                          QPoint(6, picker->lineEdit()->height() / 2));
        QTest::qWait(0);
    }
}

// The main window with a new record window in its workspace, as Access, Create opens it.
struct WorkspaceRecord {
    WindowOpeners openers = [] {
        WindowOpeners o;
        o.records = [](Session& session, Workspace& workspace, int peopleID) {
            return OpenRecordWindow(session, workspace, peopleID, testsupport::windowSections());
        };
        return o;
    }();
    forMDIMain main{session(), openers};
    QMdiSubWindow* child = nullptr;
    forRecords* record = nullptr;

    // A new person's window, or the window of `person`, opened as the previous case.
    explicit WorkspaceRecord(int person = 0) {
        main.resize(1200, 900);
        main.show();
        activate(&main);
        if (person > 0)
            session().CurrentPeopleID = person;
        main.tlbMain_ButtonMenuClick(QStringLiteral("Access"),
                                     person > 0 ? QStringLiteral("Previous") : QStringLiteral("Create"));
        child = main.mdiArea()->activeSubWindow();
        record = child ? qobject_cast<forRecords*>(child->widget()) : nullptr;
    }
};

// Where a workspace window's title bar shows its close box, in the main window.
QPoint closeBoxOf(QMdiSubWindow* child, QWidget* main) {
    return testsupport::titleBarButtonOf(child, main, QStyle::SC_TitleBarCloseButton);
}

// Where the tab `index` of a tab control shown in rows is, in its window.
QPoint tabOf(QWidget* window, const QString& tabControl, int index) {
    auto* rows = window->findChild<platform::TabRows*>(tabControl + QStringLiteral("Bar"));
    return rows ? rows->mapTo(window->window(), rows->tabRect(index).center()) : QPoint();
}

QString birthDateOf(int id) {
    return value(QStringLiteral("Select BirthDate From People Where ID = ?"), {id}).toString().left(10);
}

} // namespace

class TestRecordInput : public QObject {
    Q_OBJECT

private slots:
    // The boxes behave as in the program.
    void initTestCase() {
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    // Every way of typing a date, through the record window's Birth Date and its Save: what is
    // stored, or the refusal that names the field and keeps the focus, with nothing stored.
    void typedDates_data();
    void typedDates();
    // The same box in a section, through its Add.
    void sectionDates_data() { typedDates_data(); }
    void sectionDates();
    void datesStepAndDropDown();
    // A date with a tick box by the keys alone: ticked, Tab and typing go to the date; emptied, Tab
    // goes on to the next box.
    void aTickedBirthDateTakesTheNextTabAndTheTyping();
    void tickBoxDatesInASection_data();
    void tickBoxDatesInASection();

    void quickAddAnswersAndOneClickOnAdd();
    void codeNotInItsListIsNeverSaved();
    void pasteIntoNotesAndBoxes();
    void hiddenCharactersStayOutOfPersonFields();
    void dropDownListsChooseByTypedLetter();
    void workspaceWindowKeys();
    void quickAddYesLetsTheClickOnATabAndTheCloseBoxAct();
    void keysThroughTheTabsAndSubTabs();
    void boxesTakeWhatTheirColumnsHold();
    void theFullBoxTipTakesNoClick();
    void dropDownsHoldWhatTheRecordStores_data();
    void dropDownsHoldWhatTheRecordStores();
    void questionsGiveTheKeysBackAsTheyWere();
    void anUnfinishedEntryGivesTheKeysBack_data();
    void anUnfinishedEntryGivesTheKeysBack();
    void theQuickAddQuestionComesWheneverTheBoxIsLeft_data();
    void theQuickAddQuestionComesWheneverTheBoxIsLeft();
    void anUntouchedRemovedCodeIsNotAskedAbout();
    void typingOnIntoTheQuickAddQuestionAnswersNothing_data();
    void typingOnIntoTheQuickAddQuestionAnswersNothing();
    void theCloseBoxClickedRightAfterItsQuestionAsksAgain_data();
    void theCloseBoxClickedRightAfterItsQuestionAsksAgain();
};

void TestRecordInput::typedDates_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");    // "type" into an empty date, "select" all first, "click" in first
    QTest::addColumn<QString>("stored"); // "yyyy-MM-dd", or "" when refused
    QTest::addColumn<QString>("reason"); // what the refusal says, in part
    QTest::newRow("month first with slashes") << "02/03/1950"
                                              << "type"
                                              << "1950-02-03"
                                              << "";
    QTest::newRow("one-digit month and day") << "2/3/1950"
                                             << "type"
                                             << "1950-02-03"
                                             << "";
    QTest::newRow("two-digit year 50") << "12/25/50"
                                       << "type"
                                       << "1950-12-25"
                                       << "";
    QTest::newRow("two-digit year 29") << "1-5-29"
                                       << "type"
                                       << "2029-01-05"
                                       << "";
    QTest::newRow("two-digit year 30") << "1.5.30"
                                       << "type"
                                       << "1930-01-05"
                                       << "";
    QTest::newRow("eight digits") << "03221957"
                                  << "type"
                                  << "1957-03-22"
                                  << "";
    QTest::newRow("six digits") << "032257"
                                << "type"
                                << "1957-03-22"
                                << "";
    QTest::newRow("an old year kept") << "7/4/1776"
                                      << "type"
                                      << "1776-07-04"
                                      << "";
    QTest::newRow("eight digits, no such day") << "02312021"
                                               << "type"
                                               << ""
                                               << "February 2021 has 28 days";
    QTest::newRow("February 30") << "02/30/2024"
                                 << "type"
                                 << ""
                                 << "February 2024 has 29 days";
    QTest::newRow("February 31") << "02/31/2024"
                                 << "type"
                                 << ""
                                 << "February 2024 has 29 days";
    QTest::newRow("no month 13") << "13/45/2024"
                                 << "type"
                                 << ""
                                 << "there is no month 13";
    QTest::newRow("no leap day") << "2/29/2023"
                                 << "type"
                                 << ""
                                 << "February 2023 has 28 days";
    QTest::newRow("words over a date") << "yesterday"
                                       << "select"
                                       << ""
                                       << "is not a date";
    QTest::newRow("letters into an empty date") << "soon"
                                                << "type"
                                                << ""
                                                << "is not a date";
    QTest::newRow("seven digits") << "1221957"
                                  << "type"
                                  << ""
                                  << "is not a date";
    QTest::newRow("typed over a selected date") << "01/15/2010"
                                                << "select"
                                                << "2010-01-15"
                                                << "";
    QTest::newRow("clicked into a date, then typed") << "12/31/2009"
                                                     << "click"
                                                     << "2009-12-31"
                                                     << "";
}

void TestRecordInput::typedDates() {
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    LoggedIn env;
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    platform::DatePicker* birth = w.picker(QStringLiteral("dtpBirthDate"));
    QVERIFY(birth->isNull());
    QCOMPARE(birth->text(), QString()); // no date shows no date
    // Onto the unticked box the first digit starts the date.
    startDate(birth, w.box(QStringLiteral("tbCity")), how);
    typeKeys(typed);
    QCOMPARE(birth->text(), typed);
    // Tab leaves the box in one stop, or stays with a refusal.
    pressKey(Qt::Key_Tab);
    QCOMPARE(birth->isAncestorOf(QApplication::focusWidget()), stored.isEmpty());
    realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
    if (stored.isEmpty()) {
        QCOMPARE(env.boxes().last().style, mb::Information);
        QCOMPARE(env.boxes().last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        const QStringList told = env.shown();
        QCOMPARE(told.size(), 2); // at Tab and at Save
        for (const QString& text : told) {
            QVERIFY2(text.startsWith(QStringLiteral("Birth Date: \"") + typed + QLatin1Char('"')),
                     qPrintable(text));
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
        QVERIFY(birth->lineEdit()->hasFocus());
        QCOMPARE(birth->text(), typed); // the year, the month, nothing moved
        QVERIFY_THROWS_EXCEPTION(platform::Error, birth->value());
        QCOMPARE(birthDateOf(id), QString());
    } else {
        QVERIFY(env.quiet());
        QCOMPARE(birth->text(),
                 QDate::fromString(stored, Qt::ISODate).toString(QStringLiteral("MM/dd/yyyy")));
        QCOMPARE(birthDateOf(id), stored);
    }
}

void TestRecordInput::sectionDates() {
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    LoggedIn env(Sections::named({QStringLiteral("Employer")}));
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabEmployers);
    activate(w.w);
    w.type(QStringLiteral("tbEmployerCompany"), QStringLiteral("Acme"));
    platform::DatePicker* started = w.picker(QStringLiteral("dtpEmployerStarted"));
    startDate(started, w.box(QStringLiteral("tbEmployerCompany")), how);
    typeKeys(typed);
    // Add straight away: the box is read as the click leaves it.
    realClick(w.c<QAbstractButton>(QStringLiteral("comlvEmployerAdd")));
    const QVariant saved =
        value(QStringLiteral("Select DateStarted From CaseEmployer Where PeopleID = ?"), {id});
    if (stored.isEmpty()) {
        const QStringList told = env.shown();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Date Started: \"") + typed),
                 qPrintable(told.first()));
        QVERIFY(told.first().contains(reason));
        QVERIFY(started->lineEdit()->hasFocus());
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseEmployer Where PeopleID = ?"), {id}), 0);
    } else {
        QVERIFY(env.quiet());
        QCOMPARE(saved.toString().left(10), stored);
    }
}

// Up and Down step the part under the caret; the calendar picks a day with the mouse.
void TestRecordInput::datesStepAndDropDown() {
    LoggedIn env(Sections::named({QStringLiteral("Employer")}));
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabEmployers);
    activate(w.w);
    platform::DatePicker* left = w.picker(QStringLiteral("dtpEmployerLeft"));
    left->setValue(QDate(2024, 1, 31));
    left->lineEdit()->setFocus();
    left->lineEdit()->setCursorPosition(1); // the month
    pressKey(Qt::Key_Up);
    QCOMPARE(left->text(), QStringLiteral("02/29/2024"));
    left->lineEdit()->setCursorPosition(4); // the day
    pressKey(Qt::Key_Down);
    QCOMPARE(left->text(), QStringLiteral("02/28/2024"));
    left->lineEdit()->setCursorPosition(8); // the year
    pressKey(Qt::Key_Up);
    QCOMPARE(left->text(), QStringLiteral("02/28/2025"));

    pressKey(Qt::Key_Down, Qt::AltModifier);
    auto* calendar = QApplication::activePopupWidget()
                         ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                         : nullptr;
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2025, 2, 28));
    emit calendar->clicked(QDate(2025, 3, 7)); // a day picked in the grid
    QCOMPARE(left->text(), QStringLiteral("03/07/2025"));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(env.quiet());
}

// A new person as a tester keys it in: the names, then from the SS # box Tab to the Birth Date's tick
// box, Space (today shows), Tab, the date typed over today, Alt+S. The date is stored and Birth Place
// stays empty. Shift+Tab from the date goes back to the tick box, and Space there unticks it.
void TestRecordInput::aTickedBirthDateTakesTheNextTabAndTheTyping() {
    LoggedIn env;
    WorkspaceRecord w;
    QVERIFY(w.record);
    forRecords* record = w.record;
    auto* birth = record->findChild<platform::DatePicker*>(QStringLiteral("dtpBirthDate"));
    QVERIFY(birth->isNull());
    typeKeys(QStringLiteral("Ada"));
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Tab);
    typeKeys(QStringLiteral("Moss"));
    record->findChild<QWidget*>(QStringLiteral("mebSS"))->setFocus(Qt::MouseFocusReason);
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), birth->checkBox());
    pressKey(Qt::Key_Space);
    QVERIFY(birth->checkBox()->isChecked());
    QCOMPARE(QApplication::focusWidget(), birth->checkBox());
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), birth->lineEdit());
    QCOMPARE(birth->lineEdit()->selectedText(), birth->text()); // today, chosen whole
    typeKeys(QStringLiteral("3/22/1957"));
    pressKey(Qt::Key_S, Qt::AltModifier);
    const int id = number(QStringLiteral("Select Max(ID) From People"));
    QCOMPARE(birthDateOf(id), QStringLiteral("1957-03-22"));
    QCOMPARE(
        value(QStringLiteral("Select Coalesce(BirthPlace, '') From People Where ID = ?"), {id}).toString(),
        QString());
    QCOMPARE(record->findChild<QLineEdit*>(QStringLiteral("tbBirthPlace"))->text(), QString());

    // Back from the date to its tick box, and unticked there.
    QCOMPARE(QApplication::focusWidget(), birth->lineEdit());
    pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), birth->checkBox());
    pressKey(Qt::Key_Space);
    QVERIFY(birth->isNull());
    pressKey(Qt::Key_S, Qt::AltModifier);
    QCOMPARE(birthDateOf(id), QString());
    QVERIFY(env.quiet());
    w.main.UnloadFromCode();
}

// Two dates with tick boxes side by side, and the box after them, by the keys: each tick box, Space,
// Tab, the date typed; the box after them typed. Back in the first date, emptied (Ctrl+A, BackSpace)
// and left by Tab: it is unticked, the keys reach the second date's tick box (not past it), and what
// is typed next goes into that date, never into the box after it.
void TestRecordInput::tickBoxDatesInASection_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("before"); // the box before the dates
    QTest::addColumn<QString>("first");  // the dates
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("after"); // the box after them
    QTest::newRow("hospital stays") << "Hospital" << int(records::TabHospitalizations) << "tbHospitalFax"
                                    << "dtpHospitalAdmitDate"
                                    << "dtpHospitalReleaseDate"
                                    << "tbHospitalPhysician";
    QTest::newRow("office visits") << "OV" << int(records::TabOfficeVisits) << "tbOVPhysician"
                                   << "dtpOVVisitDate"
                                   << "dtpOVFUDate"
                                   << "tbOVNote";
}

void TestRecordInput::tickBoxDatesInASection() {
    QFETCH(QString, section);
    QFETCH(int, tab);
    QFETCH(QString, before);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, after);
    LoggedIn env(Sections::named({section}));
    const int id = addPerson();
    RecordWindow w(id, tab);
    activate(w.w);
    platform::DatePicker* from = w.picker(first);
    platform::DatePicker* to = w.picker(second);
    QWidget* next = w.c(after);
    const auto textOf = [next] {
        auto* note = qobject_cast<QPlainTextEdit*>(next);
        return note ? note->toPlainText() : qobject_cast<QLineEdit*>(next)->text();
    };
    w.c(before)->setFocus();
    for (auto [picker, typed] :
         {std::pair(from, QStringLiteral("1/5/2024")), std::pair(to, QStringLiteral("1/9/2024"))}) {
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker->checkBox());
        pressKey(Qt::Key_Space);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker->lineEdit());
        typeKeys(typed);
    }
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    typeKeys(QStringLiteral("HospDoc"));
    QCOMPARE(from->date(), QDate(2024, 1, 5));
    QCOMPARE(to->date(), QDate(2024, 1, 9));

    // Back: the second date, its tick box, the first date.
    pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), to->lineEdit());
    pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), to->checkBox());
    pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), from->lineEdit());
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Tab);
    QVERIFY(from->isNull());
    QVERIFY(!from->checkBox()->isChecked());
    QCOMPARE(QApplication::focusWidget(), to->checkBox());
    typeKeys(QStringLiteral("QQ"));
    QCOMPARE(to->text(), QStringLiteral("QQ"));
    QCOMPARE(textOf(), QStringLiteral("HospDoc"));
    QVERIFY(env.quiet());
}

// Yes to the question lets the one click on Add add the row (and the code); No keeps the focus in
// the box and the row out, whichever way the person then tries.
void TestRecordInput::quickAddAnswersAndOneClickOnAdd() {
    LoggedIn env(Sections::named({QStringLiteral("Physician")}));
    const int id = addPerson();
    RecordWindow w(id, TabPhysicians);
    activate(w.w);
    auto rows = [id] {
        return number(QStringLiteral("Select Count(*) From CasePhysician Where PeopleID = ?"), {id});
    };
    auto* specialty = w.c<CodeListBox>(QStringLiteral("combPhysicianSpecialty"));
    auto* add = w.c<QAbstractButton>(QStringLiteral("comlvPhysicianAdd"));

    w.type(QStringLiteral("tbPhysicianPractice"), QStringLiteral("Harbour Clinic"));
    specialty->setFocus();
    typeKeys(QStringLiteral("chiropody"));
    env.boxes().answers.enqueue(mb::IdYes);
    realClick(add);
    QTRY_COMPARE(rows(), 1);
    QCOMPARE(env.shown(), QStringList{QStringLiteral("'CHIROPODY' was not found.  Quick Add")});
    QVERIFY(!add->isDown());
    QCOMPARE(
        value(QStringLiteral("Select SpecialtyType From CasePhysician Where PeopleID = ?"), {id}).toString(),
        QStringLiteral("CHIROPODY"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = 'SpecialtyType' And "
                                   "Code = 'Chiropody' And Active = 1")),
             1);

    // No: nothing is stored and the box keeps the focus, by a click, by Tab, and after the focus
    // went elsewhere without a check.
    w.type(QStringLiteral("tbPhysicianPractice"), QStringLiteral("Moon Base"));
    specialty->setFocus();
    typeKeys(QStringLiteral("martian"));
    env.boxes().answers.enqueue(mb::IdNo);
    realClick(add);
    QVERIFY(specialty->hasFocus());
    env.boxes().answers.enqueue(mb::IdNo);
    pressKey(Qt::Key_Tab);
    QVERIFY(specialty->hasFocus());
    w.box(QStringLiteral("tbPhysicianFax"))->setFocus();
    env.boxes().answers.enqueue(mb::IdNo);
    realClick(add);
    QVERIFY(testsupport::waitUntilEventsHandled());
    QCOMPARE(env.shown(), QStringList(3, QStringLiteral("'MARTIAN' was not found.  Quick Add")));
    QVERIFY(specialty->hasFocus());
    QCOMPARE(rows(), 1);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CodeTable Where Code = 'Martian'")), 0);
    // The click after the questions acts at once: the person clears the box and adds.
    specialty->setEditText(QString());
    realClick(add);
    QCOMPARE(rows(), 2);
    QVERIFY(env.quiet());
}

// The person's own Save: a religion answered No is never stored, however the box was left.
void TestRecordInput::codeNotInItsListIsNeverSaved() {
    LoggedIn env;
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    auto* religion = w.c<CodeListBox>(QStringLiteral("combReligion"));
    auto* save = w.c<QAbstractButton>(QStringLiteral("comSave"));
    religion->setFocus();
    typeKeys(QStringLiteral("zen"));
    env.boxes().answers.enqueue(mb::IdNo);
    pressKey(Qt::Key_Tab);
    QVERIFY(religion->hasFocus());
    w.box(QStringLiteral("tbCity"))->setFocus(); // left without a check
    env.boxes().answers.enqueue(mb::IdNo);
    realClick(save);
    QVERIFY(testsupport::waitUntilEventsHandled());
    QCOMPARE(env.shown(), QStringList(2, QStringLiteral("'ZEN' was not found.  Quick Add")));
    QVERIFY(religion->hasFocus());
    QVERIFY(value(QStringLiteral("Select Religion From People Where ID = ?"), {id}).isNull());
    // Closing the window saves, and the same check stops it.
    env.boxes().answers.enqueue(mb::IdNo);
    w->comExit_Click();
    QVERIFY(w.w);
    QCOMPARE(env.shown(), QStringList{QStringLiteral("'ZEN' was not found.  Quick Add")});
    QVERIFY(value(QStringLiteral("Select Religion From People Where ID = ?"), {id}).isNull());
    // Yes, then one click on Save.
    env.boxes().answers.enqueue(mb::IdYes);
    realClick(save);
    QTRY_COMPARE(value(QStringLiteral("Select Religion From People Where ID = ?"), {id}).toString(),
                 QStringLiteral("ZEN"));
}

void TestRecordInput::pasteIntoNotesAndBoxes() {
    LoggedIn env(Sections::named({QStringLiteral("Physician")}));
    const int id = addPerson();
    RecordWindow w(id, TabPhysicians);
    activate(w.w);
    QPlainTextEdit* note = w.note(QStringLiteral("tbPhysicianNote"));
    QLineEdit* name = w.box(QStringLiteral("tbPhysicianName"));
    QClipboard* clipboard = QGuiApplication::clipboard();

    // An empty clipboard (as after a restart) and one with a picture only: nothing happens.
    note->setPlainText(QStringLiteral("kept"));
    note->setFocus();
    note->selectAll();
    clipboard->setMimeData(new QMimeData);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(note->toPlainText(), QStringLiteral("kept"));
    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    clipboard->setMimeData(picture);
    pressKey(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(note->toPlainText(), QStringLiteral("kept"));
    name->setText(QStringLiteral("kept"));
    name->setFocus();
    name->selectAll();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("kept"));

    // Text: a note keeps its lines and tabs; a one-line box takes blanks for them; hidden
    // characters stay out of both.
    clipboard->setText(QStringLiteral("Dr\u202e Lee\tMD\r\nsecond\u200b line"));
    note->setFocus();
    note->selectAll();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(note->toPlainText(), QStringLiteral("Dr Lee\tMD\nsecond line"));
    name->setFocus();
    name->selectAll();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("Dr Lee MD second line"));

    w.type(QStringLiteral("tbPhysicianPractice"), QStringLiteral("Harbour Clinic"));
    realClick(w.c<QAbstractButton>(QStringLiteral("comlvPhysicianAdd")));
    QCOMPARE(value(QStringLiteral("Select Note From CasePhysician Where PeopleID = ?"), {id}).toString(),
             QStringLiteral("Dr Lee\tMD\nsecond line"));
    clipboard->clear();
}

// City, Spouse and Birth Place take no text-direction override, zero-width or control character,
// typed or pasted; what was left out is said at the box.
void TestRecordInput::hiddenCharactersStayOutOfPersonFields() {
    LoggedIn env;
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    for (const char* name : {"tbCity", "tbSpouseName", "tbBirthPlace"}) {
        QLineEdit* box = w.box(QLatin1String(name));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("Ab"));
        // A character composed or typed from a character map comes as a key with its text.
        for (const QString& hidden :
             {QStringLiteral("\u202e"), QStringLiteral("\u200b"), QStringLiteral("\x07")}) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, hidden);
            QApplication::sendEvent(box, &key);
        }
        QTest::keyClicks(box, QStringLiteral("cd"));
        QCOMPARE(box->text(), QStringLiteral("Abcd"));
        QCOMPARE(platform::ShownBoxTipText(), platform::HiddenCharactersLeftOut);
        // An edit the keys never saw (a drop, the context menu's paste) is mended all the same.
        box->setText(QStringLiteral("Ab\u2067cd"));
        emit box->textEdited(box->text());
        QCOMPARE(box->text(), QStringLiteral("Abcd"));
    }
    realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
    QCOMPARE(value(QStringLiteral(
                       "Select City || '|' || SpouseName || '|' || BirthPlace From People Where ID = ?"),
                   {id})
                 .toString(),
             QStringLiteral("Abcd|Abcd|Abcd"));
    QVERIFY(env.quiet());
}

void TestRecordInput::dropDownListsChooseByTypedLetter() {
    LoggedIn env;
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    QComboBox* blood = w.combo(QStringLiteral("combBloodType"));
    QComboBox* gender = w.combo(QStringLiteral("combGender"));
    blood->setFocus();
    QTest::keyClicks(blood, QStringLiteral("ab+"));
    QCOMPARE(blood->currentText(), QStringLiteral(" AB+"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(blood, QStringLiteral("o"));
    QCOMPARE(blood->currentText(), QStringLiteral(" O"));
    QTest::keyClicks(blood, QStringLiteral("o"));
    QCOMPARE(blood->currentText(), QStringLiteral(" O-")); // the same letter again: the next one
    gender->setFocus();
    QTest::keyClicks(gender, QStringLiteral("m"));
    QCOMPARE(gender->currentText(), QStringLiteral(" M"));
    realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
    QCOMPARE(value(QStringLiteral("Select BloodType || Gender From People Where ID = ?"), {id}).toString(),
             QStringLiteral("O-M"));
    QVERIFY(env.quiet());
}

// Inside the main window's workspace: a new record window takes the keys at once, its underlined
// letters act on it, Escape closes it as its close box does, and the menus keep their letters
// elsewhere.
void TestRecordInput::workspaceWindowKeys() {
    LoggedIn env;
    WorkspaceRecord w;
    QVERIFY(w.record);
    forMDIMain& main = w.main;
    QMdiSubWindow* child = w.child;
    forRecords* record = w.record;
    QCOMPARE(QApplication::focusWidget(), record->findChild<QLineEdit*>(QStringLiteral("tbFirst")));
    typeKeys(QStringLiteral("Ada"));
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Tab);
    typeKeys(QStringLiteral("Moss"));

    // Alt+S is the window's Save, not the Setup menu.
    pressKey(Qt::Key_S, Qt::AltModifier);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(
        number(QStringLiteral("Select Count(*) From People Where FirstName = 'Ada' And LastName = 'Moss'")),
        1);
    QCOMPARE(record->windowTitle(),
             QStringLiteral("Moss, Ada (ID# %1)").arg(number(QStringLiteral("Select Max(ID) From People"))));

    // Alt+F is Clear Fields here.
    record->findChild<QLineEdit*>(QStringLiteral("tbCity"))->setText(QStringLiteral("Oslo"));
    pressKey(Qt::Key_F, Qt::AltModifier);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(record->findChild<QLineEdit*>(QStringLiteral("tbCity"))->text(), QString());

    // Escape in a date's calendar closes the calendar only.
    auto* birth = record->findChild<platform::DatePicker*>(QStringLiteral("dtpBirthDate"));
    birth->setValue(QDate(1950, 2, 3));
    birth->setFocus();
    pressKey(Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(testsupport::waitUntilEventsHandled());
    QVERIFY(env.quiet());
    QVERIFY(main.mdiArea()->subWindowList().contains(child));
    activate(&main);
    record->findChild<QLineEdit*>(QStringLiteral("tbLast"))->setFocus();

    // Escape closes it as its close box would: the question, and Cancel keeps it.
    env.boxes().answers.enqueue(mb::IdCancel);
    pressKey(Qt::Key_Escape);
    QTRY_COMPARE(env.boxes().shown.size(), 1);
    QCOMPARE(env.shown(), QStringList{QStringLiteral("Save Any Pending Changes?")});
    QVERIFY(main.mdiArea()->subWindowList().contains(child));

    // Alt+E is its Close, which saves first.
    record->findChild<QLineEdit*>(QStringLiteral("tbFirst"))->setText(QStringLiteral("Ada"));
    record->findChild<QLineEdit*>(QStringLiteral("tbLast"))->setText(QStringLiteral("Moss"));
    pressKey(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
    QVERIFY(!QApplication::activePopupWidget());

    // With no child window the letters are the menus'.
    main.activateWindow();
    main.setFocus();
    QTest::keyClick(&main, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnuSetup"));
    QApplication::activePopupWidget()->close();
    main.UnloadFromCode();
}

// Yes to the quick-add question lets the click that raised it act once, whatever it was on: a tab
// of the record window's rows (after a No at Tab first) turns the page; the workspace window's
// close box closes it, with the window's own save question.
void TestRecordInput::quickAddYesLetsTheClickOnATabAndTheCloseBoxAct() {
    LoggedIn env;
    WorkspaceRecord w;
    QVERIFY(w.record);
    forMDIMain& main = w.main;
    QMdiSubWindow* child = w.child;
    forRecords* record = w.record;
    record->findChild<QLineEdit*>(QStringLiteral("tbFirst"))->setText(QStringLiteral("Ada"));
    record->findChild<QLineEdit*>(QStringLiteral("tbLast"))->setText(QStringLiteral("Moss"));
    auto* tabs = record->findChild<QTabWidget*>(QStringLiteral("sstRecords"));
    auto* religion = record->findChild<CodeListBox*>(QStringLiteral("combReligion"));
    const QString quickAdd = QStringLiteral("'%1' was not found.  Quick Add");

    religion->setFocus();
    typeKeys(QStringLiteral("druid"));
    env.boxes().answers.enqueue(mb::IdNo);
    pressKey(Qt::Key_Tab);
    QVERIFY(religion->hasFocus());
    env.boxes().answers.enqueue(mb::IdYes);
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                      tabOf(record, QStringLiteral("sstRecords"), 1));
    QTRY_COMPARE(tabs->currentIndex(), int(records::TabInsurance));
    QCOMPARE(env.shown(), QStringList(2, quickAdd.arg(QStringLiteral("DRUID"))));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = 'Religion' And "
                                   "Upper(Code) = 'DRUID'")),
             1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The next click on a tab is a click like any other.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                      tabOf(record, QStringLiteral("sstRecords"), 0));
    QTRY_COMPARE(tabs->currentIndex(), int(records::TabPersonalInformation));
    QVERIFY(env.quiet());

    religion->setFocus();
    religion->lineEdit()->selectAll();
    typeKeys(QStringLiteral("stoic"));
    env.boxes().answers.enqueue(mb::IdYes); // the code
    env.boxes().answers.enqueue(mb::IdYes); // the save question
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, closeBoxOf(child, &main));
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(env.shown(), (QStringList{quickAdd.arg(QStringLiteral("STOIC")),
                                       QStringLiteral("Save Any Pending Changes?")}));
    QCOMPARE(
        value(QStringLiteral("Select Religion From People Where FirstName = 'Ada' And LastName = 'Moss'"))
            .toString(),
        QStringLiteral("STOIC"));
    main.UnloadFromCode();
}

// Ctrl+Tab and Ctrl+Page Down go through the record window's pages, the personal sub-tabs among
// them, round to the first; Ctrl+Shift+Tab and Ctrl+Page Up go back. Typing goes on on the page.
void TestRecordInput::keysThroughTheTabsAndSubTabs() {
    LoggedIn env(Sections::every());
    const int id = addPerson();
    RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    auto* tabs = w.c<QTabWidget>(QStringLiteral("sstRecords"));
    auto* personal = w.c<QTabWidget>(QStringLiteral("sstPersonal"));
    const auto place = [&] {
        return qMakePair(tabs->currentIndex(), tabs->currentIndex() == 0 ? personal->currentIndex() : -1);
    };
    // The keys are on an entry of the page shown (a box, a list), never on a command's button.
    const auto onPage = [&] {
        QWidget* page = tabs->currentIndex() == 0 ? personal->currentWidget() : tabs->currentWidget();
        QWidget* keys = QApplication::focusWidget();
        return page->isAncestorOf(keys) && !qobject_cast<QAbstractButton*>(keys);
    };
    w.box(QStringLiteral("tbFirst"))->setFocus();
    QList<QPair<int, int>> walked;
    for (int i = 0; i < records::PersonalTabCount + records::RecordsTabCount - 1; ++i) {
        pressKey(i % 2 ? Qt::Key_PageDown : Qt::Key_Tab, Qt::ControlModifier);
        walked << place();
        QVERIFY2(onPage(), qPrintable(QStringLiteral("step %1").arg(i)));
    }
    QList<QPair<int, int>> expected;
    for (int sub = 1; sub < records::PersonalTabCount; ++sub)
        expected << qMakePair(0, sub);
    for (int tab = 1; tab < records::RecordsTabCount; ++tab)
        expected << qMakePair(tab, -1);
    expected << qMakePair(0, 0); // round to the first
    QCOMPARE(walked, expected);

    pressKey(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(place(), qMakePair(int(records::TabNotes), -1));
    pressKey(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(place(), qMakePair(int(records::TabSpecialContacts), -1));
    for (int tab = records::TabSpecialContacts; tab > 0; --tab)
        pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(place(), qMakePair(0, records::PersonalTabCount - 1));
    QVERIFY(onPage());

    // A page left from one of its buttons (Employers' Remove) gives the keys to its first box when
    // it comes forward again, by Ctrl+Tab or by a click on its tab: what is typed goes there.
    const auto cameBackToItsBox = [&](const char* how, const std::function<void()>& back) {
        personal->setCurrentIndex(records::SubTabEmployers);
        realClick(w.c<QAbstractButton>(QStringLiteral("comlvEmployerRemove")));
        env.boxes().shown.clear();
        QVERIFY(w.c<QAbstractButton>(QStringLiteral("comlvEmployerRemove"))->hasFocus());
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(place(), qMakePair(0, int(records::SubTabAllergies)));
        QVERIFY(onPage());
        back();
        QCOMPARE(place(), qMakePair(0, int(records::SubTabEmployers)));
        QVERIFY2(QApplication::focusWidget() == w.box(QStringLiteral("tbEmployerCompany")), how);
        typeKeys(QStringLiteral("Acme"));
        QCOMPARE(w.box(QStringLiteral("tbEmployerCompany"))->text(), QStringLiteral("Acme"));
        w.box(QStringLiteral("tbEmployerCompany"))->clear();
    };
    cameBackToItsBox("by Ctrl+Shift+Tab",
                     [] { pressKey(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier); });
    cameBackToItsBox("by a click on its tab", [&] {
        QTest::mouseClick(w.w->window()->windowHandle(), Qt::LeftButton, {},
                          tabOf(w.w, QStringLiteral("sstPersonal"), records::SubTabEmployers));
    });
    QVERIFY(env.quiet());
}

// A box takes what its column holds and says so when it is full: typed keys beyond are refused
// with a tip, a pasted text is cut where the box ends with a tip, and the row stores what showed.
void TestRecordInput::boxesTakeWhatTheirColumnsHold() {
    LoggedIn env(Sections::named({QStringLiteral("Medication")}));
    const int id = addPerson();
    RecordWindow w(id, records::TabMedications);
    activate(w.w);
    w.type(QStringLiteral("tbMedicationName"), QStringLiteral("Ibuprofen"));
    QLineEdit* schedule = w.box(QStringLiteral("tbMedicationSchedule"));
    QCOMPARE(schedule->maxLength(), 20);
    schedule->setFocus();
    typeKeys(QStringLiteral("as needed, max 4x/day"));
    QCOMPARE(schedule->text(), QStringLiteral("as needed, max 4x/da"));
    QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(20));
    platform::HideBoxTip();

    QGuiApplication::clipboard()->setText(QStringLiteral("one tablet every morning with food"));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(schedule->text(), QStringLiteral("one tablet every mor"));
    QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(20) + platform::BoxHoldsAtMostPasted);
    platform::HideBoxTip();
    // A paste that fits says nothing.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("twice a day"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(schedule->text(), QStringLiteral("twice a day"));
    QVERIFY(!platform::ShownBoxTip());
    typeKeys(QStringLiteral(" at 8 and 20"));
    QCOMPARE(schedule->text(), QStringLiteral("twice a day at 8 and"));

    realClick(w.c<QAbstractButton>(QStringLiteral("comlvMedicationAdd")));
    QCOMPARE(value(QStringLiteral("Select Schedule From CaseMedication Where PeopleID = ?"), {id}).toString(),
             QStringLiteral("twice a day at 8 and"));
    QVERIFY(env.quiet());
}

namespace {

// Whether the tip on screen stands out of the way of `box`: part of the window, letting every click
// through to what lies under it, its text whole, and over neither the box nor the label before it.
bool tipStandsOutOfTheWay(QWidget* box) {
    auto* tip = qobject_cast<QLabel*>(platform::ShownBoxTip());
    if (!tip || tip->isWindow() || !tip->testAttribute(Qt::WA_TransparentForMouseEvents))
        return false;
    const QRect place(tip->mapToGlobal(QPoint(0, 0)), tip->size());
    const QRect boxPlace(box->mapToGlobal(QPoint(0, 0)), box->size());
    const bool whole = tip->wordWrap() ? tip->height() >= tip->heightForWidth(tip->width())
                                       : tip->width() >= tip->sizeHint().width();
    bool overLabel = false;
    for (QLabel* label : box->window()->findChildren<QLabel*>()) {
        if (label != tip && label->isVisible() && label->buddy() == box)
            overLabel = place.intersects(QRect(label->mapToGlobal(QPoint(0, 0)), label->size()));
    }
    if (!whole || overLabel || place.intersects(boxPlace)) {
        qWarning() << "the tip" << place << "whole" << whole << "over its label" << overLabel << "box"
                   << boxPlace;
        return false;
    }
    return true;
}

// The real message boxes on screen for a while, answered as a person would; the scripted ones come
// back afterwards.
struct RealBoxes {
    platform::ScriptedDialogs& scripted;
    QStringList shown;
    explicit RealBoxes(platform::ScriptedDialogs& boxes) : scripted(boxes) {
        platform::setDialogs(nullptr);
        platform::installWidgetDialogs();
    }
    ~RealBoxes() { platform::setDialogs(&scripted); }
    // The next box is answered by a click on its button.
    void answer(QMessageBox::StandardButton button) {
        testsupport::whenModal<QMessageBox>([this, button](QMessageBox* box) {
            shown << box->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    }
    // The boxes that come next, each answered in turn: a click on its button, or Escape
    // (QMessageBox::Escape) pressed once it is in front with the keys. A box beyond them is noted
    // and answered with Escape.
    void answerInTurn(QList<QMessageBox::StandardButton> answers) {
        const bool beyond = answers.isEmpty();
        const QMessageBox::StandardButton next = beyond ? QMessageBox::Escape : answers.takeFirst();
        testsupport::whenModal<QMessageBox>([this, next, beyond, answers](QMessageBox* box) {
            shown << box->text();
            if (next == QMessageBox::Escape) {
                QVERIFY(testsupport::waitForKeysOn(box));
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            } else {
                QTest::mouseClick(box->button(next), Qt::LeftButton);
            }
            if (!beyond)
                answerInTurn(answers);
        });
    }
};

} // namespace

// The tip at a full box takes nothing from the person. Medications as a person fills it: 22
// characters in Schedule, a click into Refills where the pointer makes it, under the tip where the
// tip lies over it (the tip lets it through), "2", Add: Refills holds "2" and Schedule its first 20
// characters. The same after the tip of a paste cut where the box ends.
void TestRecordInput::theFullBoxTipTakesNoClick() {
    LoggedIn env(Sections::named({QStringLiteral("Medication")}));
    const int id = addPerson();
    RecordWindow w(id, records::TabMedications);
    activate(w.w);
    QLineEdit* schedule = w.box(QStringLiteral("tbMedicationSchedule"));
    QLineEdit* refills = w.box(QStringLiteral("tbMedicationRefills"));
    const auto stored = [id](const char* column) {
        return value(QStringLiteral("Select %1 From CaseMedication Where PeopleID = ? Order By ID Desc")
                         .arg(QLatin1String(column)),
                     {id})
            .toString();
    };
    w.type(QStringLiteral("tbMedicationName"), QStringLiteral("Ibuprofen"));
    schedule->setFocus();
    typeKeys(QStringLiteral("as needed, max 4x/day!")); // 22 characters
    QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(20));
    QVERIFY(tipStandsOutOfTheWay(schedule));
    {
        QWidget* tip = platform::ShownBoxTip();
        const QRect refillsPlace(refills->mapToGlobal(QPoint(0, 0)), refills->size());
        const QRect under = QRect(tip->mapToGlobal(QPoint(0, 0)), tip->size()).intersected(refillsPlace);
        QVERIFY(testsupport::clickOnScreen(under.isEmpty() ? refillsPlace.center() : under.center()));
    }
    QTRY_VERIFY(refills->hasFocus());
    typeKeys(QStringLiteral("2"));
    realClick(w.c<QAbstractButton>(QStringLiteral("comlvMedicationAdd")));
    QCOMPARE(stored("Refills"), QStringLiteral("2"));
    QCOMPARE(stored("Schedule"), QStringLiteral("as needed, max 4x/da"));

    w.type(QStringLiteral("tbMedicationName"), QStringLiteral("Aspirin"));
    QGuiApplication::clipboard()->setText(QStringLiteral("one tablet every morning with food"));
    schedule->setFocus();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(20) + platform::BoxHoldsAtMostPasted);
    QVERIFY(tipStandsOutOfTheWay(schedule));
    // Even a click on the tip itself goes through to the window under it.
    QWidget* tip = platform::ShownBoxTip();
    QCOMPARE(testsupport::windowUnderPointer(tip->mapToGlobal(tip->rect().center())), w.w->windowHandle());
    QVERIFY(testsupport::clickOnScreen(refills));
    QTRY_VERIFY(refills->hasFocus());
    QVERIFY(!platform::ShownBoxTip()); // the word about Schedule went with the focus
    typeKeys(QStringLiteral("3"));
    realClick(w.c<QAbstractButton>(QStringLiteral("comlvMedicationAdd")));
    QCOMPARE(stored("Refills"), QStringLiteral("3"));
    QCOMPARE(stored("Schedule"), QStringLiteral("one tablet every mor"));
    QVERIFY(env.quiet());
    QGuiApplication::clipboard()->clear();
}

void TestRecordInput::dropDownsHoldWhatTheRecordStores_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("subTab");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::newRow("family contact's relationship")
        << int(records::TabFamilyContacts) << 0 << "combFamilyRelationship"
        << "tbFamilyName"
        << "comlvFamilyAdd"
        << "FamilyContact"
        << "Relationship"
        << "ContactRelationship"
        << "Great-Grandstepdaughter";
    QTest::newRow("special contact's type") << int(records::TabSpecialContacts) << 0 << "combSpecialCategory"
                                            << "tbSpecialName"
                                            << "comlvSpecialAdd"
                                            << "SpecialContact"
                                            << "Category"
                                            << "SpecialContact"
                                            << "emergency veterinary hospital";
    QTest::newRow("family history's relationship")
        << int(records::TabPersonalInformation) << int(records::SubTabFamilyMedicalHistory)
        << "combFamilyMedicalFamilyRelation"
        << "tbFamilyMedicalName"
        << "comlvFamilyMedicalAdd"
        << "FamilyMedical"
        << "FamilyRelation"
        << "FamilyRelation"
        << "step-grandmother-in-law";
}

// A drop-down typed past its column holds what the column holds and says so; Add with Yes to the
// question: the row and the code list hold the same text, nothing is cut silently.
void TestRecordInput::dropDownsHoldWhatTheRecordStores() {
    QFETCH(int, tab);
    QFETCH(int, subTab);
    QFETCH(QString, box);
    QFETCH(QString, nameBox);
    QFETCH(QString, add);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, list);
    QFETCH(QString, typed);
    LoggedIn env(Sections::every());
    const int id = addPerson();
    RecordWindow w(id, tab, subTab);
    activate(w.w);
    auto* combo = w.c<CodeListBox>(box);
    const int size = schema::columnSize(table, column);
    QVERIFY(size < typed.size());
    QCOMPARE(combo->holds(), size);
    combo->setFocus();
    typeKeys(typed);
    QCOMPARE(combo->currentText(), typed.left(size));
    QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(size));
    w.type(nameBox, QStringLiteral("Eve"));
    env.boxes().answers.enqueue(mb::IdYes);
    realClick(w.c<QAbstractButton>(add));
    const QString held = typed.left(size).toUpper();
    QCOMPARE(env.shown(), QStringList{"'" + held + "' was not found.  Quick Add"});
    QCOMPARE(
        value(QStringLiteral("Select %1 From %2 Where PeopleID = ?").arg(column, table), {id}).toString(),
        held);
    QCOMPARE(value(QStringLiteral("Select Code From CodeTable Where SystemType = ? And Active = 1 And "
                                  "Upper(Code) = ?"),
                   {list, held})
                 .toString(),
             ToProperCase(held));
}

void TestRecordInput::typingOnIntoTheQuickAddQuestionAnswersNothing_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes: the name goes where the person clicked") << true;
    QTest::newRow("No: the focus stays, and the name is not typed into the relationship") << false;
}

// A person types a relationship the list does not have, clicks into Name and types the name at
// once, without looking: the quick-add question that comes up takes none of it as its answer (the
// space of the name would be Yes). Once the person has looked and clicked Yes, the name is in Name
// whole and the row stores both; with No the focus stays in the relationship as it was.
void TestRecordInput::typingOnIntoTheQuickAddQuestionAnswersNothing() {
    QFETCH(bool, yes);
    LoggedIn env(Sections::every());
    const int id = addPerson();
    RecordWindow w(id, records::TabFamilyContacts);
    activate(w.w);
    auto* relationship = w.c<CodeListBox>(QStringLiteral("combFamilyRelationship"));
    QLineEdit* name = w.box(QStringLiteral("tbFamilyName"));
    relationship->setFocus();
    typeKeys(QStringLiteral("Godmother"));
    {
        RealBoxes boxes(env.boxes());
        QString asked;
        QString showed;
        bool stillAsking = false;
        testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            QTest::keyClicks(box->focusWidget() ? box->focusWidget() : box, QStringLiteral("Lucia O'Neil"));
            stillAsking = box->isVisible();
            showed = box->informativeText();
            // The person looks up and answers with Alt and the button's letter, at once: once the
            // box is in front with the keys.
            QVERIFY(testsupport::waitForKeysOn(box));
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, yes ? Qt::Key_Y : Qt::Key_N,
                            Qt::AltModifier);
        });
        QVERIFY(testsupport::clickOnScreen(name));
        QTRY_COMPARE(asked, QStringLiteral("'GODMOTHER' was not found.  Quick Add"));
        QVERIFY(stillAsking);
        QCOMPARE(showed, platform::TypedWhileAskedLine(QStringLiteral("Lucia O'Neil")));
        if (!yes) {
            QTRY_VERIFY(relationship->hasFocus());
            QVERIFY(testsupport::waitUntilEventsHandled());
            QCOMPARE(relationship->currentText(), QStringLiteral("GODMOTHER"));
            QCOMPARE(name->text(), QString());
            return;
        }
        QTRY_COMPARE(name->text(), QStringLiteral("Lucia O'Neil"));
        QVERIFY(name->hasFocus());
        // The box left reads from its start, as any box left for another.
        QCOMPARE(relationship->lineEdit()->cursorPosition(), 0);
    }
    realClick(w.c<QAbstractButton>(QStringLiteral("comlvFamilyAdd")));
    QCOMPARE(value(QStringLiteral("Select Relationship || '|' || Name From FamilyContact Where PeopleID = ?"),
                   {id})
                 .toString(),
             QStringLiteral("GODMOTHER|Lucia O'Neil"));
}

// After a question or a message, the keys are back in the box the person was in with the caret
// and the selection as they were: what is typed next lands there. The quick-add question answered
// No (a part of the text selected), and the save question's Cancel (the caret inside a name).
void TestRecordInput::questionsGiveTheKeysBackAsTheyWere() {
    LoggedIn env;
    {
        WorkspaceRecord w;
        QVERIFY(w.record);
        RealBoxes boxes(env.boxes());
        auto* religion = w.record->findChild<CodeListBox*>(QStringLiteral("combReligion"));
        religion->setFocus();
        typeKeys(QStringLiteral("sports medicine"));
        religion->lineEdit()->setSelection(7, 8); // "medicine"
        boxes.answer(QMessageBox::No);
        pressKey(Qt::Key_Tab);
        QTRY_COMPARE(boxes.shown, QStringList{QStringLiteral("'SPORTS MEDICINE' was not found.  Quick Add")});
        QTRY_VERIFY(religion->hasFocus());
        typeKeys(QStringLiteral("x"));
        QCOMPARE(religion->currentText(), QStringLiteral("SPORTS x"));

        // The caret inside a name; the window's close box asks, Cancel keeps it open.
        religion->setEditText(QString());
        QLineEdit* city = w.record->findChild<QLineEdit*>(QStringLiteral("tbCity"));
        city->setFocus();
        typeKeys(QStringLiteral("Portland"));
        city->setCursorPosition(4);
        boxes.answer(QMessageBox::Cancel);
        QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, closeBoxOf(w.child, &w.main));
        QTRY_COMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown.last(), QStringLiteral("Save Any Pending Changes?"));
        QTRY_VERIFY(city->hasFocus());
        typeKeys(QStringLiteral("x"));
        QCOMPARE(city->text(), QStringLiteral("Portxland"));
        QCOMPARE(city->cursorPosition(), 5);

        session().SkipPendingSaves = true;
        w.main.UnloadFromCode();
        session().SkipPendingSaves = false;
    }
}

void TestRecordInput::anUnfinishedEntryGivesTheKeysBack_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("a one-line box") << "tbInsuranceCompany";
    QTest::newRow("a note") << "tbInsuranceNote";
}

// An unfinished entry: Close tells about it, Enter at once closes the message, and the keys are back
// in the box the person was typing in, where they left off, the caret inside the text where they had
// moved it (not with the window itself, where typing goes nowhere, nor at the text's end).
void TestRecordInput::anUnfinishedEntryGivesTheKeysBack() {
    QFETCH(QString, box);
    LoggedIn env(Sections::named({QStringLiteral("Insurance")}));
    const int id = addPerson();
    WorkspaceRecord w(id);
    QVERIFY(w.record);
    RealBoxes boxes(env.boxes());
    QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {},
                      tabOf(w.record, QStringLiteral("sstRecords"), records::TabInsurance));
    QWidget* typedIn = w.record->findChild<QWidget*>(box);
    QVERIFY(typedIn);
    const auto text = [typedIn] {
        if (auto* line = qobject_cast<QLineEdit*>(typedIn))
            return line->text();
        auto* note = qobject_cast<QPlainTextEdit*>(typedIn);
        return note ? note->toPlainText() : QString();
    };
    QTRY_VERIFY(typedIn->isVisible());
    QCoreApplication::sendPostedEvents();
    // A note alone leaves no entry unfinished: the insurance company is named first.
    if (auto* company = w.record->findChild<QLineEdit*>(QStringLiteral("tbInsuranceCompany"));
        company != typedIn) {
        realClick(company);
        QTRY_VERIFY(company->hasFocus());
        typeKeys(QStringLiteral("Acme"));
    }
    realClick(typedIn);
    QTRY_VERIFY(typedIn->hasFocus());
    typeKeys(QStringLiteral("Blue Cross"));
    for (int i = 0; i < 6; ++i)
        pressKey(Qt::Key_Left);
    QCOMPARE(text(), QStringLiteral("Blue Cross"));
    testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
        boxes.shown << box->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    // The press and the release as the window system sends them: apart, with the window's own
    // events between them.
    QWidget* close = w.record->findChild<QAbstractButton*>(QStringLiteral("comExit"));
    const QPoint at = close->mapTo(&w.main, close->rect().center());
    QTest::mousePress(w.main.windowHandle(), Qt::LeftButton, {}, at);
    QTest::qWait(20);
    QTest::mouseRelease(w.main.windowHandle(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown.last().startsWith(QStringLiteral("Please Complete Insurance Record")),
             qPrintable(boxes.shown.last()));
    QVERIFY(w.record->isVisible());
    QTRY_VERIFY(typedIn->hasFocus());
    typeKeys(QStringLiteral("x"));
    QCOMPARE(text(), QStringLiteral("Bluex Cross"));
    session().SkipPendingSaves = true;
    w.main.UnloadFromCode();
    session().SkipPendingSaves = false;
}

void TestRecordInput::theQuickAddQuestionComesWheneverTheBoxIsLeft_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("a toolbar button") << "toolbar";
    QTest::newRow("a menu command's shortcut") << "shortcut";
    QTest::newRow("the window's background") << "background";
    QTest::newRow("another window") << "other window";
    QTest::newRow("a box of the same window") << "box";
}

// One rule for the question: whatever the person presses outside the box (another box, a toolbar
// button, the window's background, another window), it comes; No keeps the keys in the box and
// the press does nothing, Yes lets the press act once.
void TestRecordInput::theQuickAddQuestionComesWheneverTheBoxIsLeft() {
    QFETCH(QString, where);
    LoggedIn env;
    int contactsOpened = 0;
    WindowOpeners openers;
    openers.records = [](Session& session, Workspace& workspace, int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, testsupport::windowSections());
    };
    QPointer<QWidget> contacts;
    openers.contacts = [&](Session&, Workspace&) {
        ++contactsOpened;
        contacts = new QLineEdit;
        contacts->setObjectName(QStringLiteral("tbContactsBox"));
        return contacts.data();
    };
    forMDIMain main(session(), openers);
    main.resize(1200, 900);
    main.show();
    activate(&main);
    if (where == QLatin1String("other window")) {
        main.tlbMain_ButtonClick(QStringLiteral("Contacts"));
        QVERIFY(contacts);
        contactsOpened = 0;
    }
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Create"));
    QMdiSubWindow* recordChild = main.mdiArea()->activeSubWindow();
    auto* record = qobject_cast<forRecords*>(recordChild->widget());
    QVERIFY(record);
    if (contacts) {
        // Side by side, both in sight.
        main.resize(recordChild->width() + 400, 900);
        auto* contactsChild = qobject_cast<QMdiSubWindow*>(contacts->parentWidget());
        QVERIFY(contactsChild);
        contactsChild->setGeometry(recordChild->geometry().right() + 10, 0, 300, 200);
        main.mdiArea()->setActiveSubWindow(recordChild);
    }
    auto* religion = record->findChild<CodeListBox*>(QStringLiteral("combReligion"));
    QWidget* target = nullptr;
    if (where == QLatin1String("toolbar") || where == QLatin1String("shortcut"))
        target = main.findChild<QToolButton*>(QStringLiteral("tlbMain_Contacts"));
    else if (where == QLatin1String("background"))
        target = record->findChild<QLabel*>(QStringLiteral("labReligion"));
    else if (where == QLatin1String("other window"))
        target = contacts;
    else
        target = record->findChild<QLineEdit*>(QStringLiteral("tbCity"));
    QVERIFY(target && target->isVisible());
    const QPoint aimed = target->mapTo(&main, target->rect().center());
    QVERIFY(target->isAncestorOf(main.childAt(aimed)) || main.childAt(aimed) == target);
    const auto press = [&] {
        if (where == QLatin1String("shortcut"))
            pressKey(Qt::Key_F7, Qt::ControlModifier); // File, Contacts
        else
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, aimed);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
        QVERIFY(testsupport::waitUntilEventsHandled());
    };
    religion->setFocus();
    typeKeys(QStringLiteral("druid"));
    env.boxes().answers.enqueue(mb::IdNo);
    press();
    QCOMPARE(env.shown(), QStringList{QStringLiteral("'DRUID' was not found.  Quick Add")});
    QVERIFY(religion->hasFocus());
    QCOMPARE(contactsOpened, 0);
    env.boxes().answers.enqueue(mb::IdYes);
    press();
    QCOMPARE(env.shown(), QStringList{QStringLiteral("'DRUID' was not found.  Quick Add")});
    if (where == QLatin1String("toolbar") || where == QLatin1String("shortcut"))
        QTRY_COMPARE(contactsOpened, 1);
    else if (where != QLatin1String("background"))
        QTRY_VERIFY(target->hasFocus());
    QCOMPARE(number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = 'Religion' And "
                                   "Code = 'Druid' And Active = 1")),
             1);
    // Left again, the code is known: nothing more is asked.
    religion->setFocus();
    press();
    QVERIFY(env.quiet());
    session().SkipPendingSaves = true;
    main.UnloadFromCode();
    session().SkipPendingSaves = false;
}

// A code removed from its list that a person still holds: saving an unrelated change asks nothing
// and leaves the code removed; typed on another record, it is named as removed, and only Yes makes
// it live again.
void TestRecordInput::anUntouchedRemovedCodeIsNotAskedAbout() {
    LoggedIn env;
    const int id = addPerson();
    db().execute(QStringLiteral("Update People Set Religion = 'METHODIST' Where ID = ?"), {id});
    // Added once and removed in Code Tables since.
    db().execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System, Active) "
                                "Values ('Religion', 'Methodist', 'Methodist', 'N', 0)"));
    const QString active = QStringLiteral("Select Active From CodeTable Where SystemType = 'Religion' And "
                                          "Code = 'METHODIST'");
    QCOMPARE(number(active), 0);
    {
        RecordWindow w(id, records::TabPersonalInformation, records::SubTabDemographic);
        activate(w.w);
        QCOMPARE(w.combo(QStringLiteral("combReligion"))->currentText(), QStringLiteral("METHODIST"));
        w.box(QStringLiteral("tbCity"))->setFocus();
        typeKeys(QStringLiteral("Bend"));
        // Through the box and out of it again, unchanged.
        realClick(w.combo(QStringLiteral("combReligion")));
        realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
        QVERIFY(env.quiet());
        QCOMPARE(
            value(QStringLiteral("Select City || '/' || Religion From People Where ID = ?"), {id}).toString(),
            QStringLiteral("Bend/METHODIST"));
        QCOMPARE(number(active), 0);
    }
    const int other = addPerson(QStringLiteral("Bo"), QStringLiteral("Lind"));
    RecordWindow w(other, records::TabPersonalInformation, records::SubTabDemographic);
    activate(w.w);
    auto* religion = w.c<CodeListBox>(QStringLiteral("combReligion"));
    religion->setFocus();
    typeKeys(QStringLiteral("methodist"));
    const QStringList named{QStringLiteral("'METHODIST' ") + RemovedCodeQuestion};
    env.boxes().answers.enqueue(mb::IdNo);
    realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
    QCOMPARE(env.shown(), named);
    QVERIFY(religion->hasFocus());
    QCOMPARE(number(active), 0);
    QVERIFY(value(QStringLiteral("Select Religion From People Where ID = ?"), {other}).isNull());
    env.boxes().answers.enqueue(mb::IdYes);
    realClick(w.c<QAbstractButton>(QStringLiteral("comSave")));
    QCOMPARE(env.shown(), named);
    QCOMPARE(number(active), 1);
    QTRY_COMPARE(value(QStringLiteral("Select Religion From People Where ID = ?"), {other}).toString(),
                 QStringLiteral("METHODIST"));
}

void TestRecordInput::theCloseBoxClickedRightAfterItsQuestionAsksAgain_data() {
    QTest::addColumn<bool>("unknownCode");
    QTest::newRow("a name typed: the save question") << false;
    QTest::newRow("a code the list lacks: the quick-add question's Yes makes the click again") << true;
}

// The record window with a change not saved; its close box clicked, Escape at "Save Any Pending
// Changes?", and the close box clicked again where the pointer still is, not moved: the question
// comes again, once, and No closes the window. Where the box left holds a code its list lacks, the
// leave check asks first and its Yes makes the first click again: it still asks once.
void TestRecordInput::theCloseBoxClickedRightAfterItsQuestionAsksAgain() {
    QFETCH(bool, unknownCode);
    LoggedIn env;
    WorkspaceRecord w;
    QVERIFY(w.record);
    QMdiSubWindow* child = w.child;
    RealBoxes boxes(env.boxes());
    QStringList asked;
    QList<QMessageBox::StandardButton> answers;
    if (unknownCode) {
        w.record->findChild<CodeListBox*>(QStringLiteral("combReligion"))->setFocus();
        typeKeys(QStringLiteral("druid"));
        asked << QStringLiteral("'DRUID' was not found.  Quick Add");
        answers << QMessageBox::Yes;
    } else {
        w.record->findChild<QLineEdit*>(QStringLiteral("tbMiddle"))->setFocus();
        typeKeys(QStringLiteral("Jo"));
    }
    const QString save = QStringLiteral("Save Any Pending Changes?");
    asked << save << save;
    answers << QMessageBox::Escape << QMessageBox::No;
    boxes.answerInTurn(answers);

    // The pointer comes over the close box and clicks there.
    const QPoint closeBox = closeBoxOf(child, &w.main);
    testsupport::pointerComesTo(&w.main, closeBox);
    QTRY_VERIFY(child->underMouse());
    QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, closeBox);
    QTRY_COMPARE(boxes.shown.size(), asked.size() - 1);
    QCOMPARE(w.main.mdiArea()->subWindowList().size(), 1);
    // Again, at the same place.
    QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, closeBox);
    QTRY_VERIFY(w.main.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(boxes.shown, asked);
    QCOMPARE(number(QStringLiteral("Select Count(*) From People Where MiddleName = 'Jo'")), 0);
    w.main.UnloadFromCode();
}

QTEST_MAIN(TestRecordInput)
#include "tst_recordinput.moc"
