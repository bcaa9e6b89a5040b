// The widgets that stand in for the date picker, the masked edit box and the report list view.

#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/Calendar.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/TabRows.h"
#include "platform/ui/Twips.h"
#include "support/CalendarTyping.h"
#include "support/TextRoom.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using platform::DatePicker;
using platform::ListView;
using platform::MaskedEdit;

namespace {
const QDateTime Moment(QDate(2024, 2, 29), QTime(13, 45, 10));

} // namespace

class TestSharedWidgets : public QObject {
    Q_OBJECT

private slots:
    void aDatePickerShowsMonthFirstAndKeepsTheTime() {
        DatePicker picker;
        picker.setDateTime(Moment);
        QCOMPARE(picker.text(), QStringLiteral("02/29/2024"));
        QCOMPARE(picker.dateTime(), Moment);
        QCOMPARE(picker.value(), QVariant(Moment));
        // Without a check box a picker always holds a date: a null is ignored.
        picker.setValue(QVariant());
        QVERIFY(!picker.isNull());
        QCOMPARE(picker.value(), QVariant(Moment));
    }

    void aDatePickerWithACheckBoxHoldsNoDateWhenUnchecked() {
        DatePicker picker;
        picker.setCheckBoxShown(true);
        picker.setDateTime(Moment);
        QSignalSpy changed(&picker, &DatePicker::changed);
        picker.setValue(QVariant());
        QVERIFY(picker.isNull());
        QVERIFY(!picker.checkBox()->isChecked());
        QVERIFY(!picker.lineEdit()->isEnabled());
        QVERIFY(picker.value().isNull());
        QCOMPARE(picker.text(), QString());
        QCOMPARE(changed.count(), 1);
        // The user ticks the box: the date comes back.
        picker.checkBox()->setChecked(true);
        QCOMPARE(picker.value(), QVariant(Moment));
        // Setting a date ticks the box, with one notice for the change.
        picker.setValue(QVariant());
        changed.clear();
        picker.setValue(QDate(2020, 1, 2));
        QCOMPARE(picker.value(), QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0))));
        QCOMPARE(changed.count(), 1);
    }

    // The rule a typed date is read by: what each text gives, and why a text gives none.
    void typedDateRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");     // invalid: no date
        QTest::addColumn<QString>("reason"); // why not
        QTest::newRow("slashes") << "03/22/1957" << QDate(1957, 3, 22) << "";
        QTest::newRow("blanks around") << "  3 / 22 / 1957 " << QDate(1957, 3, 22) << "";
        QTest::newRow("dashes, one digit") << "3-2-2001" << QDate(2001, 3, 2) << "";
        QTest::newRow("eight digits") << "12311999" << QDate(1999, 12, 31) << "";
        QTest::newRow("six digits") << "123199" << QDate(1999, 12, 31) << "";
        QTest::newRow("window start") << "1/1/30" << QDate(1930, 1, 1) << "";
        QTest::newRow("window end") << "12/31/29" << QDate(2029, 12, 31) << "";
        QTest::newRow("leap day") << "2/29/2000" << QDate(2000, 2, 29) << "";
        QTest::newRow("April 31") << "4/31/2020" << QDate() << "April 2020 has 30 days";
        QTest::newRow("day 0") << "5/0/2020" << QDate() << "there is no day 0";
        QTest::newRow("month 0") << "0/5/2020" << QDate() << "there is no month 0";
        QTest::newRow("three-digit year") << "1/2/195" << QDate() << "";
        QTest::newRow("year 0999") << "1/2/0999" << QDate() << "the year must have four digits, from 1000 on";
        QTest::newRow("mixed up") << "2024-02-03" << QDate() << "";
        QTest::newRow("empty") << "" << QDate() << "";
    }
    void typedDateRule() {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, reason);
        const platform::TypedDate read = platform::ReadTypedDate(typed);
        QCOMPARE(read.date.value_or(QDate()), date);
        QCOMPARE(read.reason, reason);
    }

    // A date offered as today follows the clock until the person or the program sets one: a box
    // built before midnight and shown after offers the new day.
    void todayIsOfferedWhenShown() {
        platform::FakeSystemServices clock;
        platform::setSystemServices(&clock);
        clock.fixedNow = QDateTime(QDate(2026, 3, 1), QTime(23, 58));
        QWidget window;
        auto* picker = new DatePicker(&window);
        auto* optional = new DatePicker(&window);
        optional->setCheckBoxShown(true);
        picker->offerToday();
        optional->offerToday();
        optional->setValue(QVariant());
        QCOMPARE(picker->text(), QStringLiteral("03/01/2026"));
        clock.fixedNow = QDateTime(QDate(2026, 3, 2), QTime(0, 5));
        window.show();
        QCOMPARE(picker->text(), QStringLiteral("03/02/2026"));
        QCOMPARE(picker->value(), QVariant(clock.fixedNow));
        // The unticked one offers today when ticked.
        optional->checkBox()->setChecked(true);
        QCOMPARE(optional->text(), QStringLiteral("03/02/2026"));
        // A date set stays what it is.
        picker->setValue(QDate(2026, 3, 2));
        clock.fixedNow = QDateTime(QDate(2026, 3, 3), QTime(9, 0));
        QVERIFY(picker->commit());
        QCOMPARE(picker->text(), QStringLiteral("03/02/2026"));
        platform::setSystemServices(nullptr);
    }

    // A date being typed on a calendar is given up as Escape gives it up: nothing is taken, and no
    // key reaches anything else (the dialog around it stays). With none typed nothing happens.
    void aCalendarGivesUpTheDateBeingTyped() {
        QDialog window;
        auto* calendar = new platform::Calendar(&window);
        calendar->setSelectedDate(Moment.date());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        testsupport::typeOnCalendar(calendar, QStringLiteral("12"));
        calendar->closeTypedDate();
        QCOMPARE(testsupport::typedDate(calendar), QString());
        QCOMPARE(calendar->selectedDate(), Moment.date());
        calendar->closeTypedDate();
        QVERIFY(window.isVisible()); // Escape did not reach the dialog
        // The calendar goes on taking typed dates.
        testsupport::typeOnCalendar(calendar, QStringLiteral("12"));
        QTest::keyClick(testsupport::dayGrid(calendar), Qt::Key_Return);
        QCOMPARE(calendar->selectedDate().day(), 12);
    }

    // Tab and Shift+Tab leave a calendar also while a date is being typed on it (the toolkit's frame
    // of the typed date takes every other key until its pause), and give the typed date up.
    void tabLeavesACalendarWhileADateIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("back");
        QTest::newRow("nothing typed, Tab") << QString() << false;
        QTest::newRow("digits, Tab") << QStringLiteral("12") << false;
        QTest::newRow("digits, Shift+Tab") << QStringLiteral("12") << true;
    }
    void tabLeavesACalendarWhileADateIsTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, back);
        QDialog window;
        auto* before = new QLineEdit(&window);
        auto* calendar = new platform::Calendar(&window);
        auto* after = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(calendar);
        layout->addWidget(after);
        calendar->setSelectedDate(Moment.date());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        testsupport::dayGrid(calendar)->setFocus();
        if (!typed.isEmpty()) {
            testsupport::typeOnCalendar(calendar, typed);
            QCOMPARE(testsupport::typedDate(calendar).isEmpty(), false);
        }
        QTest::keyClick(testsupport::dayGrid(calendar), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), back ? before : after);
        QCOMPARE(testsupport::typedDate(calendar), QString());
        QCOMPARE(calendar->selectedDate(), Moment.date());
    }

    // A calendar that goes while a date is typed on it gives the date up first (what Qt keeps for
    // the typing is freed only then): the date picker's drop-down left by a click outside, and a
    // window closed with its calendar. Nothing typed is taken.
    void aCalendarThatGoesWhileADateIsTypedGivesItUp() {
        QWidget window;
        window.resize(600, 400);
        auto* picker = new DatePicker(&window);
        picker->setDateTime(Moment);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->lineEdit()->setFocus();
        QTest::keyClick(picker->lineEdit(), Qt::Key_Down, Qt::AltModifier);
        const QPointer<QWidget> popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        auto* dropDown = popup->findChild<platform::Calendar*>();
        QVERIFY(dropDown);
        testsupport::typeOnCalendar(dropDown, QStringLiteral("12"));
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() + 20, -20));
        QTRY_VERIFY(!popup);
        QCOMPARE(picker->dateTime(), Moment);

        auto* calendar = new platform::Calendar(&window);
        calendar->setSelectedDate(Moment.date());
        calendar->show();
        testsupport::typeOnCalendar(calendar, QStringLiteral("3"));
        delete calendar;
        QCOMPARE(picker->dateTime(), Moment);
    }

    // Emptying a box with a check box leaves no date; one without refuses an empty box.
    void emptiedBoxes() {
        platform::ScopedScriptedDialogs boxes;
        DatePicker optional;
        optional.setFieldName(QStringLiteral("Date Left:"));
        optional.setCheckBoxShown(true);
        optional.setValue(QDate(2020, 5, 6));
        optional.lineEdit()->clear();
        QVERIFY(optional.isNull());
        QVERIFY(optional.value().isNull());
        QVERIFY(optional.commit());
        QVERIFY(!optional.checkBox()->isChecked());
        QVERIFY(!optional.lineEdit()->isEnabled());

        DatePicker required;
        required.setObjectName(QStringLiteral("dtpVisitDate"));
        required.lineEdit()->clear();
        QVERIFY(!required.hasAcceptableInput());
        QVERIFY(!required.commit());
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Visit Date: please type a date.\r\nPlease type the "
                                            "month, day and year, such as 03/22/1957, 3/22/57 or "
                                            "03221957.")});
        QVERIFY_THROWS_EXCEPTION(platform::Error, required.value());
    }

    // By the keys alone, a date with a tick box is two stops in a row, the tick box and then the date,
    // whether Tab comes to it from before or Shift+Tab from after; unticked, the tick box alone. A
    // tick leaves the keys on the box, and the next Tab, or what is typed, goes to the date chosen
    // whole. A date emptied and left unticks its box, and the keys go on from the picker: Tab to the
    // next control, not past it, Shift+Tab to its own tick box. A date without a tick box stays one
    // stop.
    void aDateWithATickBoxIsTwoStopsForTheKeys() {
        platform::ScopedScriptedDialogs boxes;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* first = new DatePicker(&window);
        auto* second = new DatePicker(&window);
        auto* plain = new DatePicker(&window);
        auto* after = new QLineEdit(&window);
        for (QWidget* w :
             {static_cast<QWidget*>(before), static_cast<QWidget*>(first), static_cast<QWidget*>(second),
              static_cast<QWidget*>(plain), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        first->setCheckBoxShown(true);
        first->setValue(QVariant());
        second->setCheckBoxShown(true);
        second->setValue(QDate(2001, 2, 3));
        plain->setValue(QDate(2002, 3, 4));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        };
        const auto at = [](QWidget* expected) { return QApplication::focusWidget() == expected; };
        const auto chosenWhole = [](DatePicker* picker) {
            return QApplication::focusWidget() == picker->lineEdit() &&
                   picker->lineEdit()->selectedText() == picker->lineEdit()->text() &&
                   !picker->lineEdit()->text().isEmpty();
        };

        // Unticked: the tick box alone, both ways.
        before->setFocus();
        key(Qt::Key_Tab);
        QVERIFY(at(first->checkBox()));
        key(Qt::Key_Tab);
        QVERIFY(at(second->checkBox())); // a ticked picker is entered at its tick box too
        key(Qt::Key_Backtab);
        QVERIFY(at(first->checkBox()));
        // Space ticks and leaves the keys there; Tab goes to the date, chosen whole.
        key(Qt::Key_Space);
        QVERIFY(first->checkBox()->isChecked());
        QVERIFY(at(first->checkBox()));
        key(Qt::Key_Tab);
        QVERIFY(chosenWhole(first));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3/22/1957"));
        QCOMPARE(first->text(), QStringLiteral("3/22/1957"));
        // Shift+Tab goes back to the tick box (the date is read), Space there unticks it.
        key(Qt::Key_Backtab);
        QVERIFY(at(first->checkBox()));
        QCOMPARE(first->value(), QVariant(QDateTime(QDate(1957, 3, 22), QTime(0, 0))));
        key(Qt::Key_Space);
        QVERIFY(first->isNull());
        key(Qt::Key_Space);
        // Typing on the ticked box replaces the date.
        key(Qt::Key_4);
        QVERIFY(at(first->lineEdit()));
        QCOMPARE(first->text(), QStringLiteral("4"));
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);

        // Emptied and left by Tab: unticked, and the keys reach the next picker's tick box.
        key(Qt::Key_Tab);
        QVERIFY(first->isNull());
        QVERIFY(!first->checkBox()->isChecked());
        QVERIFY(at(second->checkBox()));
        key(Qt::Key_Tab);
        QVERIFY(chosenWhole(second));
        // A date without a tick box: one stop, the date chosen whole.
        key(Qt::Key_Tab);
        QVERIFY(chosenWhole(plain));
        key(Qt::Key_Tab);
        QVERIFY(at(after));
        // Back again: each date, then its tick box.
        key(Qt::Key_Backtab);
        QVERIFY(chosenWhole(plain));
        key(Qt::Key_Backtab);
        QVERIFY(at(second->lineEdit()));
        // Emptied and left by Shift+Tab: its own tick box, unticked.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backtab);
        QVERIFY(second->isNull());
        QVERIFY(at(second->checkBox()));
        key(Qt::Key_Backtab);
        QVERIFY(at(first->checkBox()));
        key(Qt::Key_Backtab);
        QVERIFY(at(before));
        QVERIFY(boxes.shown.isEmpty());
    }

    void aMaskedBoxKeepsTheDigitsTyped() {
        MaskedEdit phone;
        phone.setMask(QStringLiteral("(999) 999-9999;_"));
        QCOMPARE(phone.value(), QString());
        phone.setValue(QStringLiteral("5551234567"));
        QCOMPARE(phone.displayText(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(phone.value(), QStringLiteral("5551234567"));
        QCOMPARE(phone.digits(), QStringLiteral("5551234567"));
        // Typed by keys, partly.
        phone.clear();
        phone.setFocus();
        phone.setCursorPosition(0);
        QTest::keyClicks(&phone, QStringLiteral("55a5"));
        QCOMPARE(phone.value(), QStringLiteral("555"));

        // The program's own masks, in the boxes' notation: part of a number is a number too.
        MaskedEdit cell;
        cell.setMask(display::inputMask(display::PhoneMask));
        cell.setValue(QStringLiteral("5551234"));
        QCOMPARE(cell.value(), QStringLiteral("5551234"));
        QVERIFY(cell.hasAcceptableInput());

        MaskedEdit zip;
        zip.setMask(QStringLiteral("99999-9999"));
        zip.setValue(QStringLiteral("12345"));
        QCOMPARE(zip.value(), QStringLiteral("12345"));
        // A literal digit of the mask is no part of the value.
        MaskedEdit withLiteral;
        withLiteral.setMask(QStringLiteral("+\\1 999;_"));
        withLiteral.setValue(QStringLiteral("42"));
        QCOMPARE(withLiteral.value(), QStringLiteral("42"));
    }

    void aListFindsCellsByCaption() {
        ListView list;
        list.addColumn(QStringLiteral("ID"), 0);
        list.addColumn(QStringLiteral("Name"), 120);
        list.addColumn(QStringLiteral("Date Entered"), 90);
        list.addColumn(QStringLiteral("DateSort"), 0);
        QVERIFY(list.isColumnHidden(0));
        QVERIFY(list.isColumnHidden(3));
        QVERIFY(!list.isColumnHidden(1));
        QCOMPARE(list.columnIndex(QStringLiteral("date entered")), 2);
        QCOMPARE(list.columnIndex(QStringLiteral("Nothing")), -1);
        list.addRow({QStringLiteral("7"), QStringLiteral("Smith"), QStringLiteral("02/29/2024"),
                     ListView::sortKey(QDate(2024, 2, 29))});
        QCOMPARE(list.cellText(0, QStringLiteral("ID")), QStringLiteral("7"));
        QCOMPARE(list.cellText(0, QStringLiteral("DATESORT")), QStringLiteral("20240229"));
        QCOMPARE(list.cellText(0, QStringLiteral("Missing")), QString());
        QCOMPARE(list.cellText(5, QStringLiteral("Name")), QString());
        QCOMPARE(list.findRow(QStringLiteral("ID"), QStringLiteral("7")), 0);
        QCOMPARE(ListView::sortKey(QDate()), QString());
    }

    void headerClicksSortAndASecondClickReverses() {
        ListView list;
        list.setHeaderRule(ListView::HeaderRule::DateCompanions);
        list.addColumn(QStringLiteral("ID"), 0);
        list.addColumn(QStringLiteral("Name"), 1800);
        const int date = list.addColumn(QStringLiteral("Date"), 1350);
        const int companion = list.addColumn(QStringLiteral("DateSort"), 0);
        const auto row = [&](const char* id, const char* name, QDate d) {
            list.addRow({QString::fromLatin1(id), QString::fromLatin1(name),
                         d.toString(QStringLiteral("MM/dd/yyyy")), ListView::sortKey(d)});
        };
        row("1", "brown", QDate(2023, 12, 1));
        row("2", "Adams", QDate(2024, 1, 15));
        row("3", "carter", QDate(2022, 6, 30));
        const auto ids = [&] {
            QStringList out;
            for (int i = 0; i < list.rowCount(); ++i)
                out << list.cellText(i, QStringLiteral("ID"));
            return out;
        };
        list.row(1)->setSelected(true);

        // By name, without regard to case.
        list.header()->sectionClicked(1);
        QCOMPARE(ids(), (QStringList{"2", "1", "3"}));
        list.header()->sectionClicked(1);
        QCOMPARE(ids(), (QStringList{"3", "1", "2"}));
        // By date through its companion, keeping the direction: month-first text alone would put
        // 12/01/2023 first.
        list.header()->sectionClicked(date);
        QCOMPARE(ids(), (QStringList{"2", "1", "3"}));
        QCOMPARE(list.sortedColumn(), companion);
        QCOMPARE(list.sortedOrder(), Qt::DescendingOrder);
        list.header()->sectionClicked(date);
        QCOMPARE(ids(), (QStringList{"3", "1", "2"}));
        // The hidden companion shows its order on the date column.
        QVERIFY(list.header()->isSortIndicatorShown());
        QCOMPARE(list.header()->sortIndicatorSection(), date);
        QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The selection follows its row.
        QCOMPARE(list.selectedRow()->text(0), QStringLiteral("2"));
        // A row added to a sorted list takes its place.
        row("4", "Diaz", QDate(2023, 1, 1));
        QCOMPARE(ids(), (QStringList{"3", "4", "1", "2"}));
    }

    // Rows: 1 "brown" 12/31/2009 "b"; 2 "Adams" 01/15/2010 "c"; 3 "carter", no date, "a".
    void headerRules_data() {
        QTest::addColumn<ListView::HeaderRule>("rule");
        QTest::addColumn<QString>("sortedBy"); // the sort column's caption before the click; "" none
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("sortsBy");
        QTest::addColumn<Qt::SortOrder>("orderAfter");
        QTest::addColumn<QStringList>("ids");
        using Rule = ListView::HeaderRule;
        const auto up = Qt::AscendingOrder;
        const auto down = Qt::DescendingOrder;
        QTest::newRow("keep: first click") << Rule::KeepDirection << "" << up << "Name"
                                           << "Name" << up << QStringList{"2", "1", "3"};
        QTest::newRow("keep: same column reverses") << Rule::KeepDirection << "Name" << up << "Name"
                                                    << "Name" << down << QStringList{"3", "1", "2"};
        QTest::newRow("keep: other column keeps descending")
            << Rule::KeepDirection << "Name" << down << "Note"
            << "Note" << down << QStringList{"2", "1", "3"};
        QTest::newRow("keep: other column keeps ascending") << Rule::KeepDirection << "Note" << up << "Name"
                                                            << "Name" << up << QStringList{"2", "1", "3"};
        QTest::newRow("keep: a date sorts by its text") << Rule::KeepDirection << "Name" << up << "Visit Date"
                                                        << "Visit Date" << up << QStringList{"3", "2", "1"};
        QTest::newRow("dates: a date sorts by its companion, keeping the direction")
            << Rule::DateCompanions << "Name" << down << "Visit Date"
            << "VisitDateSort" << down << QStringList{"2", "1", "3"};
        QTest::newRow("dates: the date again reverses its companion")
            << Rule::DateCompanions << "VisitDateSort" << down << "Visit Date"
            << "VisitDateSort" << up << QStringList{"3", "1", "2"};
        QTest::newRow("dates: another date keeps the direction")
            << Rule::DateCompanions << "VisitDateSort" << down << "Follow-up Date"
            << "Follow-upDateSort" << down << QStringList{"1", "3", "2"};
        QTest::newRow("dates: other columns keep the direction")
            << Rule::DateCompanions << "VisitDateSort" << down << "Note"
            << "Note" << down << QStringList{"2", "1", "3"};
        QTest::newRow("dates: other columns reverse on a second click")
            << Rule::DateCompanions << "Note" << down << "Note"
            << "Note" << up << QStringList{"3", "1", "2"};
        QTest::newRow("ascending: other column starts ascending")
            << Rule::NewColumnAscending << "Name" << down << "Note"
            << "Note" << up << QStringList{"3", "1", "2"};
        QTest::newRow("ascending: same column reverses")
            << Rule::NewColumnAscending << "Note" << down << "Note"
            << "Note" << up << QStringList{"3", "1", "2"};
        QTest::newRow("ascending: same column reverses to descending")
            << Rule::NewColumnAscending << "Note" << up << "Note"
            << "Note" << down << QStringList{"2", "1", "3"};
        QTest::newRow("ascending: a date sorts by its text")
            << Rule::NewColumnAscending << "Name" << down << "Visit Date"
            << "Visit Date" << up << QStringList{"3", "2", "1"};
    }

    void headerRules() {
        QFETCH(ListView::HeaderRule, rule);
        QFETCH(QString, sortedBy);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, clicked);
        QFETCH(QString, sortsBy);
        QFETCH(Qt::SortOrder, orderAfter);
        QFETCH(QStringList, ids);
        ListView list;
        list.setHeaderRule(rule);
        for (const char* caption : {"ID", "Name", "Visit Date", "Follow-up Date", "Note"})
            list.addColumn(QString::fromLatin1(caption));
        list.addColumn(QStringLiteral("VisitDateSort"), 0);
        list.addColumn(QStringLiteral("Follow-upDateSort"), 0);
        list.addRow({"1", "brown", "12/31/2009", "01/05/2010", "b", "20091231", "20100105"});
        list.addRow({"2", "Adams", "01/15/2010", "", "c", "20100115", ""});
        list.addRow({"3", "carter", "", "02/01/2009", "a", "", "20090201"});
        list.sortRows(list.columnIndex(sortedBy), order);
        QSignalSpy changed(&list, &ListView::sortChanged);

        list.header()->sectionClicked(list.columnIndex(clicked));
        QCOMPARE(list.columnCaption(list.sortedColumn()), sortsBy);
        QCOMPARE(list.sortedOrder(), orderAfter);
        QStringList shown;
        for (int i = 0; i < list.rowCount(); ++i)
            shown << list.cellText(i, QStringLiteral("ID"));
        QCOMPARE(shown, ids);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), list.sortedColumn());
        QCOMPARE(changed.first().at(1).value<Qt::SortOrder>(), orderAfter);
    }

    void theSortOutlivesAClear() {
        ListView list;
        const auto setUp = [&] {
            list.clearAll();
            list.addColumn(QStringLiteral("ID"), 0);
            list.addColumn(QStringLiteral("Name"), 1500);
        };
        const auto names = [&] {
            QStringList out;
            for (int i = 0; i < list.rowCount(); ++i)
                out << list.cellText(i, QStringLiteral("Name"));
            return out;
        };
        setUp();
        list.sortRows(1, Qt::DescendingOrder);
        list.addRow({"1", "Adams"});
        list.addRow({"2", "Brown"});
        QCOMPARE(names(), (QStringList{"Brown", "Adams"}));
        // Reloading the rows keeps the order.
        list.clear();
        list.addRow({"1", "Adams"});
        list.addRow({"3", "Cole"});
        QCOMPARE(names(), (QStringList{"Cole", "Adams"}));
        // So does a set-up that runs again, its columns included.
        setUp();
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.sortedColumn(), 1);
        QCOMPARE(list.sortedOrder(), Qt::DescendingOrder);
        QVERIFY(list.header()->isSortIndicatorShown());
        list.addRow({"1", "Adams"});
        list.addRow({"2", "Brown"});
        QCOMPARE(names(), (QStringList{"Brown", "Adams"}));
    }

    // A load of many rows at once, behind rows already listed, lands them where one addRow per row
    // would: letters without regard to case, equals in the order they came, the rows already there
    // first among their equals. A new sort keeps equals in their order and the chosen row chosen.
    void manyRowsAtOnceTakeTheirPlacesAsOneByOne_data() {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("ascending") << Qt::AscendingOrder;
        QTest::newRow("descending") << Qt::DescendingOrder;
    }

    void manyRowsAtOnceTakeTheirPlacesAsOneByOne() {
        QFETCH(Qt::SortOrder, order);
        const QStringList names{"smith", "Adams", "SMITH", "", "brown", "Smith", "adams", "10", "9", "Brown"};
        const auto idsOf = [](const ListView& list) {
            QStringList ids;
            for (int i = 0; i < list.rowCount(); ++i)
                ids << list.cellText(i, QStringLiteral("ID"));
            return ids;
        };
        const auto setUp = [&](ListView& list) {
            list.addColumn(QStringLiteral("ID"), 0);
            list.addColumn(QStringLiteral("Name"));
            list.sortRows(1, order);
        };
        ListView oneByOne;
        setUp(oneByOne);
        ListView atOnce;
        setUp(atOnce);
        QVector<QStringList> later;
        for (int i = 0; i < names.size(); ++i) {
            const QStringList row{QString::number(i), names.at(i)};
            oneByOne.addRow(row);
            if (i < 3)
                atOnce.addRow(row);
            else
                later << row;
        }
        atOnce.addRows(later);
        QCOMPARE(idsOf(atOnce), idsOf(oneByOne));
        const QStringList ascending{"3", "7", "8", "1", "6", "4", "9", "0", "2", "5"};
        QStringList expected = ascending;
        if (order == Qt::DescendingOrder) // equals stay in the order they came
            expected = QStringList{"0", "2", "5", "4", "9", "1", "6", "8", "7", "3"};
        QCOMPARE(idsOf(atOnce), expected);

        // Sorted again the other way, then back: equals keep their order, the chosen row stays.
        atOnce.setCurrentItem(atOnce.row(4));
        QTreeWidgetItem* chosen = atOnce.currentItem();
        chosen->setSelected(true);
        atOnce.sortRows(1, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        atOnce.sortRows(1, order);
        QCOMPARE(idsOf(atOnce), expected);
        QCOMPARE(atOnce.currentItem(), chosen);
        QCOMPARE(atOnce.selectedRow(), chosen);
    }

    void aListOrderedByItsOwnerOnlyReportsTheClick() {
        ListView list;
        list.setOrderedByOwner(true);
        list.addColumn(QStringLiteral("Name"));
        list.sortRows(0, Qt::AscendingOrder);
        list.addRow({"Brown"});
        list.addRow({"Adams"});
        QSignalSpy changed(&list, &ListView::sortChanged);
        list.header()->sectionClicked(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.sortedOrder(), Qt::DescendingOrder);
        QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // The rows stay as the owner put them.
        QCOMPARE(list.cellText(0, QStringLiteral("Name")), QStringLiteral("Brown"));
        QCOMPARE(list.cellText(1, QStringLiteral("Name")), QStringLiteral("Adams"));
    }

    void twipsFollowTheFontAndKeepTheProportions() {
        QWidget normal;
        QWidget large;
        QFont font = normal.font();
        font.setPointSizeF(font.pointSizeF() * 2);
        large.setFont(font);
        // An average letter of the font takes 90 twips, whatever the screen.
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QVERIFY(qAbs(platform::twipsToPixels(&normal, 52 * 90) -
                     normal.fontMetrics().horizontalAdvance(letters)) <= 1);
        QCOMPARE(platform::twipsToPixels(&normal, 0), 0);
        // A window keeps the shape the twips give it, and grows with the font.
        const QSize window = platform::twipsToPixels(&normal, 11295, 6360);
        const QSize bigger = platform::twipsToPixels(&large, 11295, 6360);
        QVERIFY(qAbs(window.width() * 6360.0 / window.height() - 11295) < 11295 * 0.005);
        QVERIFY2(qAbs(bigger.width() - 2 * window.width()) <= window.width() / 10,
                 qPrintable(QStringLiteral("%1 %2").arg(window.width()).arg(bigger.width())));
    }

    void aColumnHoldsItsCaptionWithTheSortMarkAndItsPattern() {
        ListView list;
        list.resize(900, 200);
        // The widths in twips would cut the caption and the phone.
        const int date = list.addColumn(QStringLiteral("Release Date"), 300);
        const int phone = list.addColumn(QStringLiteral("Phone"), 300, QStringLiteral("(000) 000-0000"));
        const int note = list.addColumn(QStringLiteral("Note"), 4000);
        const int hidden = list.addColumn(QStringLiteral("ID"), 0);
        list.sortRows(date, Qt::DescendingOrder);
        list.addRow({QStringLiteral("12/14/2026"), QStringLiteral("(555) 123-4567"), QStringLiteral("x"),
                     QStringLiteral("7")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (const int column : {date, phone, note}) {
            const QString caption = list.columnCaption(column);
            QVERIFY2(testsupport::textWidth(list.header(), caption) <=
                         testsupport::headerTextRoom(list.header(), column),
                     qPrintable(caption));
        }
        QVERIFY(testsupport::textWidth(&list, QStringLiteral("(555) 123-4567")) <=
                testsupport::cellTextRoom(&list, list.columnWidth(phone)));
        // A column wide enough keeps the width its twips give.
        QCOMPARE(list.columnWidth(note), platform::twipsToPixels(&list, 4000));
        QVERIFY(list.isColumnHidden(hidden));
        list.setColumnTwips(hidden, 3000);
        QVERIFY(!list.isColumnHidden(hidden));
        QCOMPARE(list.columnWidth(hidden), platform::twipsToPixels(&list, 3000));
        // A cell's text found wider later widens its column; a narrower one changes nothing.
        const QString longCode = QStringLiteral("SPEECH / LANGUAGE THERAPIST SPEECH / LANGUAGE THERAPIST");
        list.widenToShow(note, longCode);
        QVERIFY(testsupport::textWidth(&list, longCode) <=
                testsupport::cellTextRoom(&list, list.columnWidth(note)));
        const int widened = list.columnWidth(note);
        list.widenToShow(note, QStringLiteral("x"));
        QCOMPARE(list.columnWidth(note), widened);
    }

    void aColumnGrowsToTheFirstLinesOfItsRowsUpToWhatIsCommonlyTyped() {
        ListView list;
        list.resize(900, 200);
        const int name = list.addColumn(QStringLiteral("Name"), 600);
        const int note = list.addColumn(QStringLiteral("Note"), 600);
        const int code = list.addColumn(QStringLiteral("Code"), 600);
        const int hidden = list.addColumn(QStringLiteral("ID"), 0);
        const QString company = QStringLiteral("Inland Empire Regional Medical Supplies Corp");
        const QString firstLine = QStringLiteral("Call after six on weekdays");
        const QString endless = QString(3 * platform::CommonlyTypedChars, QLatin1Char('m'));
        list.addRows(
            {{QStringLiteral("Ann"), QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("1")},
             {company, firstLine + QStringLiteral("\nand ask for the nurse on duty, who keeps the keys"),
              endless, QStringLiteral("2")}});
        const auto shown = [&](int column, const QString& text) {
            return testsupport::textWidth(&list, text) <=
                   testsupport::cellTextRoom(&list, list.columnWidth(column));
        };
        QVERIFY(shown(name, company));
        QVERIFY(shown(note, firstLine));
        QVERIFY(!shown(note, firstLine + QStringLiteral(" and ask for the nurse"))); // its first line only
        QVERIFY(list.isColumnHidden(hidden));
        // A text longer than a person commonly types is shown as far as that.
        const int longest =
            platform::twipsToPixels(&list, platform::TwipsPerLetter * platform::CommonlyTypedChars);
        QVERIFY(list.columnWidth(code) >= longest && list.columnWidth(code) <= longest + 20);
        // Rows put in by the list's own items grow it too; a shorter row changes nothing.
        const int before = list.columnWidth(name);
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{company + QStringLiteral(" of Ontario")}));
        QVERIFY(list.columnWidth(name) > before);
        const int grown = list.columnWidth(name);
        list.addRow({QStringLiteral("Bo")});
        QCOMPARE(list.columnWidth(name), grown);
    }

    void aBoxIsAsWideAsItsCharacters() {
        QLineEdit box;
        // Text by the average letter, a code by the widest; a long column as far as commonly typed.
        const QString name = QStringLiteral("Abercrombie-Fitzgerald-Whitley");
        QVERIFY(testsupport::textWidth(&box, name) <
                platform::entryWidthFor(&box, 30) - platform::entryWidthFor(&box, 0));
        QCOMPARE(platform::entryWidthFor(&box, 2, platform::Characters::Code),
                 platform::entryWidthFor(&box, QStringLiteral("WW")));
        QVERIFY(platform::entryWidthFor(&box, 2, platform::Characters::Code) <
                platform::entryWidthFor(&box, 30));
        QCOMPARE(platform::entryChars(2), 2);
        QCOMPARE(platform::entryChars(100), platform::CommonlyTypedChars);
        QCOMPARE(platform::entryChars(0), platform::CommonlyTypedChars);
    }

    void rowsAreOneLineHighWithRoomForUnderscores() {
        ListView list;
        list.addColumn(QStringLiteral("Note"), 3000);
        list.addRow({QStringLiteral("____")});
        list.addRow({QStringLiteral("first line\nsecond line")});
        list.addRow({QStringLiteral("first line")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect underscores = list.visualItemRect(list.row(0));
        const QRect twoLines = list.visualItemRect(list.row(1));
        const QRect oneLine = list.visualItemRect(list.row(2));
        QCOMPARE(twoLines.height(), oneLine.height());
        QCOMPARE(underscores.height(), oneLine.height());
        QVERIFY(oneLine.height() >= list.fontMetrics().height() + 4);
        // A cell of two lines is drawn as its first line alone.
        QCOMPARE(list.viewport()->grab(twoLines).toImage(), list.viewport()->grab(oneLine).toImage());
        // The underscores are drawn, and above the grid line at the foot of the row.
        const QImage row = list.viewport()->grab(underscores).toImage();
        const QColor text = list.palette().color(QPalette::Text);
        int lowestInk = -1;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                if (qGray(row.pixel(x, y)) < (qGray(text.rgb()) + 255) / 2)
                    lowestInk = y;
        QVERIFY(lowestInk >= 0);
        QVERIFY2(lowestInk < row.height() - 2, qPrintable(QString::number(lowestInk)));
    }

    void aMaskedBoxIsWideEnoughForItsWholeMask_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::newRow("phone") << QStringLiteral("(000) 000-0000;_") << QStringLiteral("5551234567");
        QTest::newRow("zip") << QStringLiteral("00000-0000;_") << QStringLiteral("123456789");
        QTest::newRow("time of day") << QStringLiteral("99:99 aa;_") << QStringLiteral("1245PM");
        QTest::newRow("social security") << QStringLiteral("000-00-0000;_") << QStringLiteral("888888888");
    }
    void aMaskedBoxIsWideEnoughForItsWholeMask() {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QWidget window;
        auto* box = new MaskedEdit(&window);
        box->setMask(mask);
        box->setValue(value);
        // A layout gives the box no less than its minimum.
        auto* row = new QHBoxLayout(&window);
        row->addWidget(box);
        row->addStretch(100);
        window.resize(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(testsupport::textWidth(box, box->displayText()) <= testsupport::lineEditTextRoom(box),
                 qPrintable(box->displayText()));
        QVERIFY(testsupport::textWidth(box, box->widestText()) <= testsupport::lineEditTextRoom(box));
    }

    // Clicked anywhere, an empty box takes what is typed from its first place; a box holding a value
    // keeps the place clicked, so that a correction goes where the user pointed.
    void aClickedMaskedBoxTakesTheTypingFromItsStart_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty phone") << QStringLiteral("(999) 999-9999;_") << QString()
                                     << QStringLiteral("5551234567") << QStringLiteral("5551234567");
        QTest::newRow("empty time") << QStringLiteral("99:99 >aa;_") << QString() << QStringLiteral("0930am")
                                    << QStringLiteral("0930AM");
        QTest::newRow("empty social security") << QStringLiteral("999-99-9999;_") << QString()
                                               << QStringLiteral("123456789") << QStringLiteral("123456789");
        QTest::newRow("held zip, completed") << QStringLiteral("99999-9999;_") << QStringLiteral("62701")
                                             << QStringLiteral("1234") << QStringLiteral("627011234");
    }
    void aClickedMaskedBoxTakesTheTypingFromItsStart() {
        QFETCH(QString, mask);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QWidget window;
        auto* box = new MaskedEdit(&window);
        box->setMask(mask);
        box->setValue(before);
        box->setMinimumWidth(300);
        auto* other = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(box);
        column->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        // Near the right end: past the mask's last place; a held zip is clicked at its "-" instead.
        const int x =
            before.isEmpty() ? box->width() - 6 : 4 + testsupport::textWidth(box, box->displayText().left(6));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
        if (!before.isEmpty())
            QVERIFY2(box->cursorPosition() >= 5, qPrintable(QString::number(box->cursorPosition())));
        QTest::keyClicks(box, typed);
        QCOMPARE(box->value(), value);
    }

    void tabsTakeAsManyRowsAsTheirCaptionsNeed() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        const QStringList captions = {QStringLiteral("Personal Information"),
                                      QStringLiteral("Insurance"),
                                      QStringLiteral("Family / Emer. Contacts"),
                                      QStringLiteral("Physicians"),
                                      QStringLiteral("Office Visits"),
                                      QStringLiteral("Hospitalizations"),
                                      QStringLiteral("Medications"),
                                      QStringLiteral("Medical History Check List"),
                                      QStringLiteral("Special Contacts"),
                                      QStringLiteral("Notes")};
        for (const QString& caption : captions)
            tabs->addTab(new QWidget, caption);
        platform::TabRows* rows = platform::TabRows::install(tabs);
        QCOMPARE(rows->tabWidget(), tabs);
        const int oneRow = [&] {
            int width = 0;
            for (const QString& caption : captions)
                width += rows->fontMetrics().horizontalAdvance(caption) + 20;
            return width;
        }();
        for (const int width : {oneRow * 2, oneRow * 2 / 3, oneRow / 3}) {
            window.resize(width, 300);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
            // Every caption whole, every tab inside the bar, none over another; the rows fill
            // the width.
            QRect all;
            for (int i = 0; i < captions.size(); ++i) {
                const QRect tab = rows->tabRect(i);
                QVERIFY2(rows->fontMetrics().horizontalAdvance(captions.at(i)) < tab.width(),
                         qPrintable(captions.at(i)));
                QVERIFY(rows->rect().contains(tab));
                for (int j = 0; j < i; ++j)
                    QVERIFY(!tab.intersects(rows->tabRect(j)));
                all |= tab;
            }
            QCOMPARE(all, rows->rect());
            QCOMPARE(rows->height(), rows->rowCount() * rows->tabRect(0).height());
        }
        QVERIFY(rows->rowCount() > 1);
        QVERIFY(!tabs->tabBar()->isVisible());
        // A click on a tab shows its page; the arrow keys step through the tabs.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->tabRect(7).center());
        QCOMPARE(tabs->currentIndex(), 7);
        tabs->setTabEnabled(8, false);
        QTest::keyClick(rows, Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), 9);
        QTest::keyClick(rows, Qt::Key_Left);
        QCOMPARE(tabs->currentIndex(), 7);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->tabRect(8).center());
        QCOMPARE(tabs->currentIndex(), 7);
        // The control's own changes show in the rows.
        tabs->setCurrentIndex(2);
        QCOMPARE(rows->tabAt(rows->tabRect(2).center()), 2);
    }

    // A page that asks for another size (a list filled, a box grown) has the tab control pass the
    // request on without laying out and repainting itself whole, every page's control with it; a
    // page that asks for more room than the control has still gets it.
    void aPageAskingForAnotherSizeRepaintsOnlyWhatChanges() {
        // Counts the events of one type a widget receives.
        struct Counter : QObject {
            QEvent::Type type;
            int count = 0;
            explicit Counter(QEvent::Type t) : type(t) {}
            bool eventFilter(QObject*, QEvent* event) override {
                count += event->type() == type ? 1 : 0;
                return false;
            }
        };
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        auto* grower = new QWidget(page);
        // Labels: no blinking cursor repaints them on its own.
        auto* neighbour = new QLabel(QStringLiteral("Company"), page);
        auto* other = new QLabel(QStringLiteral("Agent"), page);
        pageLayout->addWidget(grower);
        pageLayout->addWidget(neighbour);
        pageLayout->addWidget(other);
        tabs->addTab(page, QStringLiteral("Insurance"));
        tabs->addTab(new QWidget, QStringLiteral("Notes"));
        platform::TabRows::install(tabs);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // Installed after the rows, so that it sees the requests before the rows take them.
        Counter requests(QEvent::LayoutRequest);
        Counter neighbourPaints(QEvent::Paint);
        Counter otherPaints(QEvent::Paint);
        tabs->installEventFilter(&requests);
        neighbour->installEventFilter(&neighbourPaints);
        other->installEventFilter(&otherPaints);

        grower->setMinimumSize(20, 20);
        QTRY_VERIFY(requests.count > 0);
        // A repaint asked for now is flushed with whatever the request had marked to repaint.
        neighbour->update();
        QTRY_VERIFY(neighbourPaints.count > 0);
        QCOMPARE(otherPaints.count, 0);

        // More than the window has: the window's layout makes the control, and the page, larger.
        const QSize larger(window.width() + 200, window.height() + 200);
        grower->setMinimumSize(larger);
        QTRY_VERIFY(tabs->width() > larger.width() && tabs->height() > larger.height());
        QVERIFY(page->width() >= larger.width() && page->height() >= larger.height());
        QTRY_VERIFY(otherPaints.count > 0);
    }

    void activatingARowOpensIt() {
        ListView list;
        list.addColumn(QStringLiteral("Name"));
        QTreeWidgetItem* item = list.addRow({QStringLiteral("Smith")});
        QSignalSpy activated(&list, &ListView::rowActivated);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect cell = list.visualItemRect(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().value<QTreeWidgetItem*>(), item);
        // Enter on the current row does the same.
        list.setCurrentItem(item);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(activated.count(), 2);
    }
};

QTEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
