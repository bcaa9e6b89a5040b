/*
 * Checks how the conv functions read dates, times and numbers from loose input and write them back
 * as text. Each method ending in _data names columns and adds rows, and Qt Test runs the method of
 * the same name once per row, where QFETCH takes the columns by name and type, so both methods
 * must agree on them. Rows for unusable input expect an invalid date, a false flag or an empty
 * number text. The storage check keeps its few values in the method itself.
 */
#include "platform/system/Conversions.h"

#include <QtTest>

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    void readsDates_data();
    void readsDates();
    void generalDateForm_data();
    void generalDateForm();
    void patterns_data();
    void patterns();
    void numbers_data();
    void numbers();
    void storageRoundTrip();
    void dateAndTimeOf_data();
    void dateAndTimeOf();
    void leadingNumber_data();
    void leadingNumber();
    void textOfValues_data();
    void textOfValues();
};

void TestConversions::readsDates_data() {
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date

    const QDateTime none;
    QTest::newRow("month first") << QVariant("12/31/2020") << QDateTime(QDate(2020, 12, 31), QTime(0, 0));
    QTest::newRow("short parts") << QVariant("1/5/2021") << QDateTime(QDate(2021, 1, 5), QTime(0, 0));
    // Two-digit years get their century from their value: 21 becomes 2021 and 45 becomes 1945, so
    // the turning point lies between the two.
    QTest::newRow("two-digit year, 2000s") << QVariant("1/5/21") << QDateTime(QDate(2021, 1, 5), QTime(0, 0));
    QTest::newRow("two-digit year, 1900s") << QVariant("1/5/45") << QDateTime(QDate(1945, 1, 5), QTime(0, 0));
    QTest::newRow("iso") << QVariant("2020-02-29") << QDateTime(QDate(2020, 2, 29), QTime(0, 0));
    QTest::newRow("storage form") << QVariant("2020-02-29 13:45:10")
                                  << QDateTime(QDate(2020, 2, 29), QTime(13, 45, 10));
    // A time without a day lands on conv::zeroDate(), which keeps the result a valid QDateTime and
    // lets generalDate tell it from a real day.
    QTest::newRow("time am") << QVariant("10:30 AM") << QDateTime(conv::zeroDate(), QTime(10, 30));
    QTest::newRow("time pm lower") << QVariant("2:05 pm") << QDateTime(conv::zeroDate(), QTime(14, 5));
    QTest::newRow("24h time") << QVariant("17:20:05") << QDateTime(conv::zeroDate(), QTime(17, 20, 5));
    QTest::newRow("date and time") << QVariant("3/4/2022 10:30:00 AM")
                                   << QDateTime(QDate(2022, 3, 4), QTime(10, 30));
    QTest::newRow("month name") << QVariant("March 4, 2022") << QDateTime(QDate(2022, 3, 4), QTime(0, 0));
    QTest::newRow("QDate") << QVariant(QDate(2022, 3, 4)) << QDateTime(QDate(2022, 3, 4), QTime(0, 0));
    QTest::newRow("QTime") << QVariant(QTime(8, 0)) << QDateTime(conv::zeroDate(), QTime(8, 0));
    QTest::newRow("blanks around") << QVariant("  3/4/2022 ") << QDateTime(QDate(2022, 3, 4), QTime(0, 0));
    QTest::newRow("empty") << QVariant("") << none;
    QTest::newRow("null") << QVariant() << none;
    QTest::newRow("word") << QVariant("abc") << none;
    // A day the month lacks is refused, not carried over into March.
    QTest::newRow("no such day") << QVariant("2/30/2021") << none;
    QTest::newRow("month 13") << QVariant("13/1/2021") << none;
    QTest::newRow("number") << QVariant(42) << none;
    // A good date followed by other text fails as a whole; the date in front is not cut out.
    QTest::newRow("sql text") << QVariant("1/1/2020'; drop table x") << none;
}

void TestConversions::readsDates() {
    QFETCH(QVariant, input);
    QFETCH(QDateTime, expected);
    const auto result = conv::toDateTime(input);
    // For rows without a date, isDate is the check; the optional from toDateTime is read only
    // where a date is expected.
    QCOMPARE(conv::isDate(input), expected.isValid());
    if (expected.isValid())
        QCOMPARE(*result, expected);
}

void TestConversions::generalDateForm_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    // Midnight drops the time part, so a plain day shows as 1/5/2021, with no zeros in front of
    // month and day.
    QTest::newRow("date alone") << QDateTime(QDate(2021, 1, 5), QTime(0, 0)) << "1/5/2021";
    QTest::newRow("date and time") << QDateTime(QDate(2021, 1, 5), QTime(14, 3, 9)) << "1/5/2021 2:03:09 PM";
    QTest::newRow("time alone") << QDateTime(conv::zeroDate(), QTime(10, 30)) << "10:30:00 AM";
    // Both parts could be dropped here, which would leave no text, so the time is written: hour 0
    // shows as 12 AM.
    QTest::newRow("midnight on zero date") << QDateTime(conv::zeroDate(), QTime(0, 0)) << "12:00:00 AM";
}

void TestConversions::generalDateForm() {
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(conv::generalDate(value), expected);
}

void TestConversions::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("month first") << "MM/dd/yyyy"
                                 << "01/05/2021";
    // Here mm means the month although it is lower case: 5 January 2021 at 14:03:09 must give
    // 20210105, while minutes would give 20210305.
    QTest::newRow("sort form") << "yyyymmdd"
                               << "20210105";
    // After hours, mm means minutes, and without AP in the pattern the hour stays on 24 hours:
    // 14:03.
    QTest::newRow("24h minutes") << "hh:mm"
                                 << "14:03";
    QTest::newRow("time") << "HH:mm:ss"
                          << "14:03:09";
    QTest::newRow("short time") << "h:mm AP"
                                << "2:03 PM";
}

void TestConversions::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Month 01 and minute 03 differ, so a mix-up of the two shows in the text.
    QCOMPARE(conv::formatDate(QDateTime(QDate(2021, 1, 5), QTime(14, 3, 9)), pattern), expected);
}

void TestConversions::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("currency") << "$1,234.50" << true << 1234.5;
    QTest::newRow("plain") << "12" << true << 12.0;
    QTest::newRow("negative") << "-12.25" << true << -12.25;
    QTest::newRow("accounting negative") << "($5.00)" << true << -5.0;
    QTest::newRow("blanks") << " $ 3 " << true << 3.0;
    // A comma must split off groups of three digits; 1,23 is refused rather than read as 123.
    QTest::newRow("bad grouping") << "1,23" << false << 0.0;
    QTest::newRow("word") << "ten" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // The whole text has to be a number, unlike leadingNumber below, which takes the digits in
    // front and stops.
    QTest::newRow("sql") << "1 or 1=1" << false << 0.0;
}

void TestConversions::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const auto n = conv::parseNumber(text);
    QCOMPARE(n.has_value(), valid);
    if (valid)
        QCOMPARE(*n, expected);
}

// The date and the time of day of a value as the lists and the to-dos read them.
void TestConversions::dateAndTimeOf_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    const QDate day(2011, 3, 8);
    QTest::newRow("date and time") << QVariant(QDateTime(day, QTime(14, 30))) << day << QTime(14, 30);
    QTest::newRow("date alone") << QVariant(day) << day << QTime(0, 0);
    QTest::newRow("time alone") << QVariant(QTime(9, 5)) << conv::zeroDate() << QTime(9, 5);
    QTest::newRow("stored text") << QVariant(QStringLiteral("2011-03-08 14:30:00")) << day << QTime(14, 30);
    QTest::newRow("month first") << QVariant(QStringLiteral("3/8/2011")) << day << QTime(0, 0);
    // No date gives a null QTime, which is not equal to midnight, so "no time" can be told from
    // the 0:00 of a plain day.
    QTest::newRow("null") << QVariant() << QDate() << QTime();
    QTest::newRow("no date") << QVariant(QStringLiteral("soon")) << QDate() << QTime();
    QTest::newRow("a number") << QVariant(40610) << QDate() << QTime();
}

void TestConversions::dateAndTimeOf() {
    QFETCH(QVariant, value);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QCOMPARE(conv::dateOf(value), date);
    QCOMPARE(conv::timeOf(value), time);
}

// The one reading of a typed number that the lookup, the minutes boxes, the report parameters, the
// report functions and the record window share.
void TestConversions::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "45"
                           << "45" << 45.0;
    // Blanks are dropped before reading, so 1 2 becomes 12 and not 1.
    QTest::newRow("inner blank") << "1 2"
                                 << "12" << 12.0;
    QTest::newRow("exponent") << "1e3"
                              << "1e3" << 1000.0;
    QTest::newRow("signed exponent") << "2.5E-1x"
                                     << "2.5E-1" << 0.25;
    QTest::newRow("blank after the sign") << "+ 4"
                                          << "+4" << 4.0;
    QTest::newRow("tabs and line breaks") << "\t-1\r\n5"
                                          << "-15" << -15.0;
    QTest::newRow("letters end it") << "12abc3"
                                    << "12" << 12.0;
    QTest::newRow("unit letter") << "2h"
                                 << "2" << 2.0;
    // An e belongs to the number only when digits follow it, with or without a sign between;
    // otherwise the reading ends before the e.
    QTest::newRow("no digits after e") << "2e"
                                       << "2" << 2.0;
    QTest::newRow("no digits after e and sign") << "2e+h"
                                                << "2" << 2.0;
    QTest::newRow("point first") << ".5"
                                 << ".5" << 0.5;
    QTest::newRow("point last") << "5."
                                << "5." << 5.0;
    QTest::newRow("second point ends it") << "1.2.3"
                                          << "1.2" << 1.2;
    // A sign or a point without any digit is no number: the text is empty and the value 0.
    QTest::newRow("sign alone") << "-"
                                << "" << 0.0;
    QTest::newRow("point alone") << "."
                                 << "" << 0.0;
    QTest::newRow("words") << "about 85"
                           << "" << 0.0;
    QTest::newRow("empty") << ""
                           << "" << 0.0;
    // Too large for a double: the text is kept as typed, but the value is 0 instead of infinity.
    QTest::newRow("beyond a double") << "1e999"
                                     << "1e999" << 0.0;
    // U+0663 is the Arabic digit three; it ends the reading as a letter would.
    QTest::newRow("other digits are no digits") << QString::fromUtf8("\u0663") << "" << 0.0;
}

void TestConversions::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(double, value);
    QCOMPARE(conv::leadingNumberText(text), number);
    // QCOMPARE allows doubles a tiny relative difference, but a row that expects 0.0 matches
    // nothing except zero.
    QCOMPARE(conv::leadingNumber(text), value);
}

void TestConversions::storageRoundTrip() {
    const QDateTime values[] = {QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59)),
                                QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                                QDateTime(conv::zeroDate(), QTime(10, 30))};
    for (const QDateTime& v : values)
        QCOMPARE(*conv::fromStorage(conv::toStorage(v)), v);
    // Storage text spells out midnight, where generalDate would leave the time away.
    QCOMPARE(conv::toStorage(QDateTime(QDate(2020, 2, 29), QTime(0, 0))),
             QStringLiteral("2020-02-29 00:00:00"));
    QVERIFY(!conv::fromStorage(QStringLiteral("2020-13-01 00:00:00")));
}

void TestConversions::textOfValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(qlonglong(5)) << "5";
    QTest::newRow("whole double") << QVariant(1234.0) << "1234";
    QTest::newRow("fraction") << QVariant(1234.5) << "1234.5";
    // 1234.5 is exact in a float, so no stray digits come from widening it to a double.
    QTest::newRow("single") << QVariant(float(1234.5f)) << "1234.5";
    QTest::newRow("date") << QVariant(QDateTime(QDate(2021, 1, 5), QTime(0, 0))) << "1/5/2021";
    QTest::newRow("text") << QVariant(" a ") << " a ";
}

void TestConversions::textOfValues() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(conv::toText(value), expected);
}

// Runs on a QCoreApplication, so no display is needed. The .moc include that follows is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
