// The database look-ups of the report-function library, called through its C surface against a
// billing database made by the test; every case runs with a month-first and a day-first locale.

#include "BillingFixture.h"
#include "FunctionLibraryFixture.h"

#include <QLocale>
#include <QtTest>
#include <memory>
#include <thread>

using testsupport::Box;
using testsupport::LibraryInstance;
using testsupport::LoadedLibrary;
using testsupport::Value;

// Lets an argument list be a column of the test table and be fetched back by QFETCH in lookups().
Q_DECLARE_METATYPE(QVector<testsupport::Value>)

namespace {

// Stands for the fixture database's path in the argument lists of the table.
const QString DatabaseMark = QStringLiteral("<database>");

// Works on its own copy of the list, so the row stays as it was. Only a text equal to the whole
// mark is replaced; the empty paths of the "empty path" rows therefore stay empty.
QVector<Value> withDatabase(QVector<Value> args, const QString& path) {
    for (Value& arg : args) {
        if (arg.type == KVFN_TEXT && arg.text == DatabaseMark)
            arg.text = path;
    }
    return args;
}

// Without an hour and minute this is midnight, which the date-range rows use for whole days; the
// row with hour 12 tests a start inside a day.
QDateTime day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute));
}

} // namespace

// The tests make their own LibraryInstance, since the flags that hold back a second error box
// belong to the instance. The flag for a failed connection belongs to the thread instead, which is
// why the password test runs its look-ups on a new one.
class tst_ReportLookups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lookups_data();
    void lookups();
    void getDateFormatFollowsTheSystemDayOrder_data();
    void getDateFormatFollowsTheSystemDayOrder();
    void missingTablesShowOneBoxPerInstanceAndFunction();
    void aBadDateTextIsTheBadDateError();
    void theLibraryPasswordComesFromTheMachineSettings();

private:
    std::unique_ptr<LoadedLibrary> m_library;
    // The billing database made once in initTestCase. The look-up and bad-date tests share it; the
    // other two database tests make files of their own.
    QString m_database;
};

void tst_ReportLookups::initTestCase() {
    m_library = std::make_unique<LoadedLibrary>();
    m_database = m_library->filePath(QStringLiteral("Billing.mdb"));
    testsupport::makeBillingDatabase(m_database, testsupport::LibraryDefaultKey);
}

// Runs after each test function and each table row, also after a failed one, so a locale set by
// one row cannot reach the next.
void tst_ReportLookups::cleanup() {
    QLocale::setDefault(QLocale::system());
}

void tst_ReportLookups::lookups_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVector<Value>>("args");
    // The type held here matters as well as the value, because lookups() derives the expected
    // result type from it: 20.0 asks for currency, 1 for a 32-bit count and a text for text.
    // Writing 20 for an amount would make the row fail.
    QTest::addColumn<QVariant>("expected");

    // The two expected values differ only where the result is a date text or date pattern;
    // amounts, counts and yes/no answers must not change with the locale.
    struct Case {
        const char* name;
        const char* method;
        QVector<Value> args;
        QVariant monthFirst; // en_US
        QVariant dayFirst;   // de_DE: day first, and a comma as decimal sign
    };
    // The mark goes into the rows in place of a path, and lookups() exchanges it just before the
    // call.
    const Value db(DatabaseMark);
    auto id = [](qint64 n) { return Value::int32(n); };
    auto days = [](qint64 n) { return Value::int16(n); };
    auto date = [](const QDateTime& when) { return Value::date(when); };
    auto same = [](const QVariant& v) { return v; };
    // For the two LastModified functions a failed statement shows as this text inside an OK
    // result. No box comes with it, which lookups() checks for these rows too.
    const QString error = QStringLiteral("Error in CRUFLKV.DLL");

    // Some rows explain each other. The unpaid invoices aged 10, 30, 59 and 60 days fall into
    // bands of 100.0 (10), 65.5 (30 and 59) and 1000.0 (60). March fees for person 7 are 210.0, of
    // which 150.0 belong to DRX, and everybody's are 230.0, so 20.0 are other people's. The row
    // with statement text as a table name must fail without touching the Credit table, which the
    // CreditAmount rows after it still read.
    const QVector<Case> cases = {
        // When a person's rows last changed: the later of the latest entry and modification.
        {"LastModified: modified after entered",
         "LastModified",
         {db, "Medication", id(7)},
         "01/05/2011",
         "05/01/2011"},
        {"LastModified: only entries, name in other case",
         "LastModified",
         {db, "medication", id(8)},
         "10/10/2010",
         "10/10/2010"},
        {"LastModified: no rows", "LastModified", {db, "Medication", id(9)}, "", ""},
        {"LastModified: a missing table", "LastModified", {db, "NoSuchTable", id(7)}, error, error},
        {"LastModified: a table without the columns", "LastModified", {db, "Credit", id(7)}, error, error},
        {"LastModified: statement text as table name",
         "LastModified",
         {db, "Medication]; DROP TABLE Credit; --", id(7)},
         error,
         error},
        {"LastModifiedCaseClient: by category",
         "LastModifiedCaseClient",
         {db, "Legal", id(7)},
         "02/03/2011",
         "03/02/2011"},
        {"LastModifiedCaseClient: apostrophes in the category",
         "LastModifiedCaseClient",
         {db, "O'Brien's", id(7)},
         "06/01/2011",
         "01/06/2011"},
        {"LastModifiedCaseClient: a condition as category",
         "LastModifiedCaseClient",
         {db, "x' OR '1'='1", id(7)},
         "",
         ""},
        // Payments: live payments above zero of live activities.
        {"LastPaymentDate", "LastPaymentDate", {db, id(7)}, "03/16/2011", "16/03/2011"},
        {"LastPaymentDate: none", "LastPaymentDate", {db, id(9)}, "", ""},
        {"LastPaymentAmt", "LastPaymentAmt", {db, id(7)}, 20.0, 20.0},
        {"LastPaymentAmt: none", "LastPaymentAmt", {db, id(9)}, 0.0, 0.0},
        {"CreditAmount", "CreditAmount", {db, id(7)}, 100.5, 100.5},
        {"CreditAmount: no credits is 0", "CreditAmount", {db, id(9)}, 0.0, 0.0},
        {"CreditAmountRetainer", "CreditAmountRetainer", {db, id(7)}, 70.5, 70.5},
        {"PrevBalDue: earlier live invoices", "PrevBalDue", {db, id(7), id(1003)}, 140.0, 140.0},
        {"PrevBalDue: no earlier invoice", "PrevBalDue", {db, id(7), id(1001)}, 0.0, 0.0},
        {"PrevInvDateEntered: a date alone",
         "PrevInvDateEntered",
         {db, id(7), id(1003)},
         "1/5/2011",
         "05.01.2011"},
        {"PrevInvDateEntered: with its time",
         "PrevInvDateEntered",
         {db, id(7), id(1002)},
         "12/20/2010 3:04:05 PM",
         "20.12.2010 15:04:05"},
        {"PrevInvDateEntered: none", "PrevInvDateEntered", {db, id(7), id(1001)}, "", ""},
        // Ages 10, 30, 59 and 60 days: a band takes its start and leaves its end to the next one.
        {"AgedInvBalances 30 to 60", "AgedInvBalances", {db, id(7), days(30), days(60)}, 65.5, 65.5},
        {"AgedInvBalances 0 to 30", "AgedInvBalances", {db, id(7), days(0), days(30)}, 100.0, 100.0},
        {"AgedInvBalances 60 and over", "AgedInvBalances", {db, id(7), days(60), days(999)}, 1000.0, 1000.0},
        // The range leaves out its start and takes its end.
        {"PymtCountByDateRange: month-first texts",
         "PymtCountByDateRange",
         {db, id(7), "3/2/2011 9:00:00 AM", "03/16/2011 10:30 AM"},
         1,
         1},
        {"PymtCountByDateRange: ISO dates",
         "PymtCountByDateRange",
         {db, id(7), "2011-03-01", "2011-12-31"},
         4,
         4},
        {"PymtCountByDateRange: entered exactly at the start",
         "PymtCountByDateRange",
         {db, id(8), "2011-03-11T12:00:00", "2011-03-11 12:00:01"},
         0,
         0},
        {"InvoiceBalance", "InvoiceBalance", {db, id(1002)}, 40.0, 40.0},
        {"InvoiceBalance: no such invoice", "InvoiceBalance", {db, id(9999)}, 0.0, 0.0},
        {"InvoiceFee", "InvoiceFee", {db, id(1002)}, 60.0, 60.0},
        {"LTCBenefitTypeEnabledYN: enabled",
         "LTCBenefitTypeEnabledYN",
         {db, id(7), "Home Care"},
         "Yes",
         "Yes"},
        {"LTCBenefitTypeEnabledYN: other case",
         "LTCBenefitTypeEnabledYN",
         {db, id(7), "home care"},
         "Yes",
         "Yes"},
        {"LTCBenefitTypeEnabledYN: disabled", "LTCBenefitTypeEnabledYN", {db, id(7), "Nursing"}, "No", "No"},
        {"LTCBenefitTypeEnabledYN: null", "LTCBenefitTypeEnabledYN", {db, id(7), "Respite"}, "No", "No"},
        {"LTCBenefitTypeEnabledYN: no row", "LTCBenefitTypeEnabledYN", {db, id(7), "Adult Day"}, "No", "No"},
        // Sums by date range: by the day of the payment, the person and the provider.
        {"PymtsByDateRange: a person's month",
         "PymtsByDateRange",
         {db, id(7), date(day(2011, 3, 1)), date(day(2011, 3, 31)), ""},
         70.0,
         70.0},
        {"PymtsByDateRange: everybody's month",
         "PymtsByDateRange",
         {db, id(0), date(day(2011, 3, 1)), date(day(2011, 3, 31)), ""},
         82.0,
         82.0},
        {"PymtsByDateRange: a start in 2000 means all dates",
         "PymtsByDateRange",
         {db, id(0), date(day(2000, 6, 1)), date(day(2000, 6, 2)), ""},
         159.0,
         159.0},
        {"PymtsByDateRange: 1 January 2001 is no start either",
         "PymtsByDateRange",
         {db, id(0), date(day(2001, 1, 1)), date(day(2001, 1, 2)), ""},
         159.0,
         159.0},
        {"PymtsByDateRange: no dates, one provider",
         "PymtsByDateRange",
         {db, id(0), Value::date({}), Value::date({}), "DRY"},
         20.0,
         20.0},
        {"PymtsByDateRange: a start with a time leaves out its day",
         "PymtsByDateRange",
         {db, id(7), date(day(2011, 3, 2, 12)), date(day(2011, 3, 16)), ""},
         20.0,
         20.0},
        {"WOffsByDateRange",
         "WOffsByDateRange",
         {db, id(7), date(day(2011, 3, 1)), date(day(2011, 3, 31)), ""},
         7.0,
         7.0},
        {"FeesByDateRange: a person's month",
         "FeesByDateRange",
         {db, id(7), date(day(2011, 3, 1)), date(day(2011, 3, 31)), ""},
         210.0,
         210.0},
        {"FeesByDateRange: one provider",
         "FeesByDateRange",
         {db, id(7), date(day(2011, 3, 1)), date(day(2011, 3, 31)), "DRX"},
         150.0,
         150.0},
        {"FeesByDateRange: everybody",
         "FeesByDateRange",
         {db, id(0), date(day(2011, 3, 1)), date(day(2011, 3, 31)), ""},
         230.0,
         230.0},
        {"GetDateFormat", "GetDateFormat", {}, "MM/dd/yyyy", "dd/MM/yyyy"},
        // An empty path answers at once, whatever else is wrong.
        {"empty path: text", "LastModified", {"", "NoSuchTable", id(7)}, "", ""},
        {"empty path: amount", "CreditAmount", {"", id(7)}, 0.0, 0.0},
        {"empty path: count", "PymtCountByDateRange", {"", id(7), "not a date", ""}, 0, 0},
        {"empty path: benefit", "LTCBenefitTypeEnabledYN", {"", id(7), "Home Care"}, "", ""},
    };
    // Every case is added twice, once for each locale, with the locale in front of the row name so
    // that the two can be told apart in a failure.
    for (const char* locale : {"en_US", "de_DE"}) {
        // Chooses which of the two expected values goes into the row.
        const bool usFirst = QLatin1String(locale) == QLatin1String("en_US");
        for (const Case& c : cases)
            QTest::addRow("%s: %s", locale, c.name)
                << QString::fromLatin1(locale) << QString::fromLatin1(c.method) << c.args
                << same(usFirst ? c.monthFirst : c.dayFirst);
    }
}

// Makes one call on a new instance and checks status, result type, value and the absence of boxes.
// A new instance for each row means that no earlier row can have used up the box a failure would
// show.
void tst_ReportLookups::lookups() {
    QFETCH(QString, locale);
    QFETCH(QString, method);
    QFETCH(QVector<Value>, args);
    QFETCH(QVariant, expected);
    // Must come before the call: the library runs in this process, and its date texts follow Qt's
    // default locale.
    QLocale::setDefault(QLocale(locale));

    LibraryInstance ufx(*m_library);
    // The call needs a list it can write to, because by-reference arguments may be handed back in
    // it.
    QVector<Value> given = withDatabase(args, m_database);
    Value result;
    // The rows that expect an error also want KVFN_OK here; a failed look-up is told by its value,
    // not by its status.
    QCOMPARE(ufx.invoke(method, given, result), int(KVFN_OK));
    switch (expected.typeId()) {
    case QMetaType::Double:
        QCOMPARE(result.type, int(KVFN_CURRENCY));
        // QCOMPARE allows doubles a tiny relative difference; an expected 0.0 still needs a result
        // of zero.
        QCOMPARE(result.currency(), expected.toDouble());
        break;
    case QMetaType::Int:
        QCOMPARE(result.type, int(KVFN_INT32));
        QCOMPARE(result.integer, expected.toLongLong());
        break;
    default:
        QCOMPARE(result.type, int(KVFN_TEXT));
        QCOMPARE(result.text, expected.toString());
    }
    // value(0) gives an empty box when the list is empty, where at(0) would be out of range.
    QVERIFY2(ufx.boxes.isEmpty(), qPrintable(ufx.boxes.value(0).text));
}

// The function knows two answers, both with slashes and a four-digit year. What decides is whether
// the locale writes the day before the month; its separators do not count.
void tst_ReportLookups::getDateFormatFollowsTheSystemDayOrder_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("month first") << "en_US"
                                 << "MM/dd/yyyy";
    QTest::newRow("day first") << "en_GB"
                               << "dd/MM/yyyy";
    // The locale itself writes dots, as in 05.01.2011, but the pattern still has slashes.
    QTest::newRow("day first with dots") << "de_DE"
                                         << "dd/MM/yyyy";
    // With the year in front the month still comes before the day, so the month-first pattern is
    // expected.
    QTest::newRow("year first") << "ja_JP"
                                << "MM/dd/yyyy";
}

void tst_ReportLookups::getDateFormatFollowsTheSystemDayOrder() {
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    LibraryInstance ufx(*m_library);
    QCOMPARE(ufx.text("GetDateFormat"), expected);
    QVERIFY(ufx.boxes.isEmpty());
}

// Each function must report its failed statement once for an instance while still giving its error
// value every time. The connection itself opens, so the box for a failed connection plays no part.
void tst_ReportLookups::missingTablesShowOneBoxPerInstanceAndFunction() {
    // The program's own database: a per-person table, none of the billing tables.
    const QString path = m_library->filePath(QStringLiteral("KVHomeA.mdb"));
    testsupport::makeProgramLikeDatabase(path, testsupport::LibraryDefaultKey);
    const Value db(path);
    const auto id = [](qint64 n) { return Value::int32(n); };
    const QDateTime march(QDate(2011, 3, 1), QTime(0, 0));

    // errorValue does the same double duty as the expected column of the look-up table: its type
    // names the result type to check.
    struct Failing {
        QString method;
        QVector<Value> args;
        QVariant errorValue;
    };
    // The error values are not uniform: -0.01 for the single amounts, -1.0 for the three sums by
    // date range, a whole -1 for the count, and three different texts, one of them empty. The
    // order counts too, because box i is later compared with row i.
    const QVector<Failing> failing = {
        {"LastPaymentDate", {db, id(7)}, QStringLiteral("Error in CRUFLKV.DLL")},
        {"LastPaymentAmt", {db, id(7)}, -0.01},
        {"CreditAmount", {db, id(7)}, -0.01},
        {"CreditAmountRetainer", {db, id(7)}, -0.01},
        {"PrevBalDue", {db, id(7), id(1003)}, -0.01},
        {"PrevInvDateEntered", {db, id(7), id(1003)}, QString()},
        {"AgedInvBalances", {db, id(7), Value::int16(0), Value::int16(30)}, -0.01},
        {"PymtCountByDateRange", {db, id(7), "2011-03-01", "2011-03-31"}, -1},
        {"InvoiceBalance", {db, id(1002)}, -0.01},
        {"InvoiceFee", {db, id(1002)}, -0.01},
        {"LTCBenefitTypeEnabledYN", {db, id(7), "Home Care"}, QStringLiteral("Error")},
        {"PymtsByDateRange", {db, id(7), Value::date(march), Value::date(march), ""}, -1.0},
        {"WOffsByDateRange", {db, id(7), Value::date(march), Value::date(march), ""}, -1.0},
        {"FeesByDateRange", {db, id(7), Value::date(march), Value::date(march), ""}, -1.0},
    };
    // False also for a right value in a wrong type, so a count of -1 cannot pass for an amount of
    // -1.0.
    auto check = [](const Value& result, const QVariant& expected) {
        if (expected.typeId() == QMetaType::Double)
            return result.type == KVFN_CURRENCY && result.currency() == expected.toDouble();
        if (expected.typeId() == QMetaType::Int)
            return result.type == KVFN_INT32 && result.integer == expected.toLongLong();
        return result.type == KVFN_TEXT && result.text == expected.toString();
    };

    LibraryInstance ufx(*m_library);
    // 14 functions called in two rounds make 28 failures but 14 boxes; the second round must still
    // give the error values.
    for (int round = 0; round < 2; ++round) {
        for (const Failing& f : failing) {
            const Value result = ufx.call(f.method, f.args);
            // The message shows both the text and the number of the result, since which of them is
            // filled depends on its type.
            QVERIFY2(check(result, f.errorValue), qPrintable(f.method + QStringLiteral(" returned ") +
                                                             result.text + QString::number(result.integer)));
        }
    }
    // One box for each function, from the first round only, naming the function and the error.
    QCOMPARE(ufx.boxes.size(), failing.size());
    // Relies on the size check above it, so that at(i) stays inside the list.
    for (int i = 0; i < failing.size(); ++i) {
        const Box& box = ufx.boxes.at(i);
        QCOMPARE(box.caption, QStringLiteral("CRUFLKV"));
        // A failed statement uses the plain style, while a failed connection uses the information
        // style.
        QCOMPARE(box.style, int(KVFN_MESSAGE_PLAIN));
        const QStringList lines = box.text.split(QStringLiteral("\r\n"));
        // Function name, error number and error text, one to a line; the size is checked before
        // the lines are read.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), failing.at(i).method);
        bool numeric = false;
        // Only whether the line is a number is tested, through the flag; its value is left open.
        lines.at(1).toLong(&numeric);
        QVERIFY2(numeric, qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).contains(QLatin1String("no such table")), qPrintable(lines.at(2)));
    }

    // The two date-of-change look-ups fail quietly; the per-person table still answers.
    QCOMPARE(ufx.text("LastModifiedCaseClient", {db, "Legal", id(7)}),
             QStringLiteral("Error in CRUFLKV.DLL"));
    // Still the same number of boxes, so the failed LastModifiedCaseClient call above added none.
    QCOMPARE(ufx.boxes.size(), failing.size());
    // The date below is written month first, so the locale is fixed here; cleanup() sets it back.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QCOMPARE(ufx.text("LastModified", {db, "Medication", id(7)}), QStringLiteral("01/05/2011"));

    // Another instance has flags of its own.
    LibraryInstance other(*m_library);
    // The same call twice on the second instance gives one box, although the first instance has
    // already shown its own for this function on the same thread.
    QCOMPARE(other.currency("CreditAmount", {db, id(7)}), -0.01);
    QCOMPARE(other.currency("CreditAmount", {db, id(7)}), -0.01);
    QCOMPARE(other.boxes.size(), 1);
    // A different function has a different flag, so the second instance shows a second box.
    QCOMPARE(other.currency("InvoiceFee", {db, id(1)}), -0.01);
    QCOMPARE(other.boxes.size(), 2);
    QVERIFY(other.boxes.at(1).text.startsWith(QLatin1String("InvoiceFee\r\n")));
}

// Five bad texts, each tried as start and as end of the range, give ten errors of -1 and a single
// box. The text 2011-02-30 has the right form but names a day that does not exist.
void tst_ReportLookups::aBadDateTextIsTheBadDateError() {
    const Value db(m_database);
    LibraryInstance ufx(*m_library);
    // Day first, a day-first date that cannot be month first, words, nothing: all refused the same way.
    for (const char* bad : {"31/03/2011", "16.03.2011", "yesterday", "", "2011-02-30"}) {
        QCOMPARE(ufx.integer("PymtCountByDateRange", {db, Value::int32(7), bad, "2011-12-31"}), -1);
        // The start is good here, so the -1 shows that the end of the range is checked as well.
        QCOMPARE(ufx.integer("PymtCountByDateRange", {db, Value::int32(7), "2011-01-01", bad}), -1);
    }
    QCOMPARE(ufx.boxes.size(), 1);
    // The function name and the number 3075 must open the box, each on its own line.
    QVERIFY2(ufx.boxes.at(0).text.startsWith(QLatin1String("PymtCountByDateRange\r\n3075\r\n")),
             qPrintable(ufx.boxes.at(0).text));
    // The same text month first is a date: the day-first reading never happens, whatever the locale.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    // Read month first this is 1 to 31 March and counts 2 payments. Read day first, 03/31/2011
    // would ask for month 31 and the answer would be -1.
    QCOMPARE(ufx.integer("PymtCountByDateRange", {db, Value::int32(7), "03/01/2011", "03/31/2011"}), 2);
}

// The file is locked with a key other than the default. The first look-up has to fail, the second
// has to succeed once the setting names the right key, and neither key may appear in what the user
// sees.
void tst_ReportLookups::theLibraryPasswordComesFromTheMachineSettings() {
    LoadedLibrary library;
    const QString path = library.filePath(QStringLiteral("Keyed.mdb"));
    testsupport::makeBillingDatabase(path, QStringLiteral("another-key"));
    LibraryInstance ufx(library);
    double withDefault = 0;
    double withSetting = 0;
    // Kept for a check after the join, since a QVERIFY inside the lambda would leave only the
    // lambda and not the test.
    bool stored = false;
    // A thread of its own: it starts without a connection and without having shown its one box.
    std::thread([&] {
        withDefault = ufx.currency("CreditAmount", {path, Value::int32(7)});
        // The program's machine settings name the password; the next opening reads it.
        stored = library.setLibraryPassword(QStringLiteral("another-key"));
        // The same path on the same thread: a failed opening is not remembered, so this call tries
        // again, now with the stored key. If the failure were kept for the thread, the result
        // would stay 0.0.
        withSetting = ufx.currency("CreditAmount", {path, Value::int32(7)});
    }).join();
    QVERIFY(stored);
    // With the wrong key the amount is 0.0, just as for a missing file.
    QCOMPARE(withDefault, 0.0);
    QCOMPARE(withSetting, 100.5);
    // The box comes from the first look-up; the successful second one adds nothing.
    QCOMPARE(ufx.boxes.size(), 1);
    QVERIFY(
        ufx.boxes.at(0).text.startsWith(QStringLiteral("Unable to connect to ") + path + QLatin1Char('.')));
    // The message goes on the user's screen, so neither the key from the settings nor the default
    // key may be part of it.
    QVERIFY(!ufx.boxes.at(0).text.contains(QLatin1String("another-key")));
    QVERIFY(!ufx.boxes.at(0).text.contains(testsupport::LibraryDefaultKey));
}

// A QCoreApplication is enough here, as QLocale belongs to Qt's core.
QTEST_GUILESS_MAIN(tst_ReportLookups)
#include "tst_reportlookups.moc"
