// The widgets that stand in for the date picker, the masked edit box and the report list view.

#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

using platform::DatePicker;
using platform::ListView;
using platform::MaskedEdit;

namespace {
const QDateTime Moment(QDate(2024, 2, 29), QTime(13, 45, 10));
}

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

    void widthsAreGivenInTwips() {
        ListView list;
        const int name = list.addColumn(QStringLiteral("Name"), 1500);
        const int hidden = list.addColumn(QStringLiteral("ID"), 0);
        const int plain = list.addColumn(QStringLiteral("Note"));
        QCOMPARE(list.twipsToPixels(1500), conv::twipsToPixels(1500, list.logicalDpiX()));
        QCOMPARE(list.columnWidth(name), list.twipsToPixels(1500));
        QCOMPARE(list.columnWidth(plain), list.twipsToPixels(ListView::DefaultColumnTwips));
        QVERIFY(list.isColumnHidden(hidden));
        list.setColumnTwips(hidden, 3000);
        QVERIFY(!list.isColumnHidden(hidden));
        QCOMPARE(list.columnWidth(hidden), list.twipsToPixels(3000));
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
