// The widgets that stand in for the date picker, the masked edit box and the report list view.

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
        QVERIFY(!picker.dateEdit()->isEnabled());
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
        list.addColumn(QStringLiteral("ID"), 0);
        list.addColumn(QStringLiteral("Name"), 120);
        const int date = list.addColumn(QStringLiteral("Date"), 90);
        const int companion = list.addColumn(QStringLiteral("DateSort"), 0);
        list.setSortCompanion(date, companion);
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
        // By date through its companion: month-first text alone would put 01/15/2024 first.
        list.header()->sectionClicked(date);
        QCOMPARE(ids(), (QStringList{"3", "1", "2"}));
        QCOMPARE(list.sortedOrder(), Qt::AscendingOrder);
        list.header()->sectionClicked(date);
        QCOMPARE(ids(), (QStringList{"2", "1", "3"}));
        QCOMPARE(list.header()->sortIndicatorSection(), date);
        // The selection follows its row.
        QCOMPARE(list.selectedRow()->text(0), QStringLiteral("2"));
        // A row added to a sorted list takes its place.
        row("4", "Diaz", QDate(2023, 1, 1));
        QCOMPARE(ids(), (QStringList{"2", "1", "4", "3"}));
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
