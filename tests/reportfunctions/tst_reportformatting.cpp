// The formatting functions of the report-function library, called through its C surface.

#include "FunctionLibraryFixture.h"

#include <QtTest>
#include <memory>

using testsupport::LibraryInstance;
using testsupport::LoadedLibrary;
using testsupport::Value;

Q_DECLARE_METATYPE(QVector<testsupport::Value>)

namespace {

// The stored form of an SS number, as the library reads it back: digit d at place i (from 0)
// becomes the letter at (d + 3 i) mod 10 of the alphabet. Kept here only, to make test numbers.
QString scrambleSSN(const QString& digits) {
    const QString alphabet = QStringLiteral("JQPZHWKMXC");
    QString stored;
    for (int place = 0; place < digits.size(); ++place)
        stored += alphabet.at((digits.at(place).digitValue() + 3 * place) % 10);
    return stored;
}

} // namespace

class tst_ReportFormatting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_library = std::make_unique<LoadedLibrary>(); }
    void formatting_data();
    void formatting();
    void formatPhoneHandsBackWhatItUsed();
    void storedSSNumbersComeBackAsTheirDigits();

private:
    std::unique_ptr<LoadedLibrary> m_library;
};

void tst_ReportFormatting::formatting_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVector<Value>>("args");
    QTest::addColumn<QString>("expected");

    const auto yes = Value::boolean(true);
    const auto no = Value::boolean(false);
    const QString error = QStringLiteral("Error in CRUFLKV.DLL");
    auto add = [](const char* name, const char* method, QVector<Value> args, const QString& expected) {
        QTest::newRow(name) << QString::fromLatin1(method) << args << expected;
    };

    // Phones: the default pattern fills from the right; only numbers are formatted.
    add("phone: ten digits", "FormatPhone", {"", "5551234567"}, "(555) 123-4567");
    add("phone: seven digits leave the area blank", "FormatPhone", {"", "5551234"}, "(   ) 555-1234");
    add("phone: dashes are no number", "FormatPhone", {"", "555-1234"}, "555-1234");
    add("phone: dashes, whatever the pattern", "FormatPhone", {"!(###) ###-####", "555-1234"}, "555-1234");
    add("phone: inner blank", "FormatPhone", {"", "555 1234"}, "555 1234");
    add("phone: letters", "FormatPhone", {"", "555CALLME"}, "555CALLME");
    add("phone: empty", "FormatPhone", {"", ""}, "");
    // A pattern of the caller's: "#" places, the phone padded with blanks, the result cut to the
    // pattern's length. "!" fills from the left, so the padding trails; without it the padding
    // fills the places and the digits stand in front of them.
    add("phone: own pattern filled from the left", "FormatPhone", {"!(###) ###-####", "5551234567"},
        "(555) 123-4567 ");
    add("phone: own short pattern from the left", "FormatPhone", {"!###-####", "5551234"}, "555-1234 ");
    add("phone: own pattern filled from the right", "FormatPhone", {"###-####", "5551234"}, "5551234 ");
    // Zip codes: nine characters whose leading number is above zero get their dash.
    add("zip: nine digits with blanks around", "FormatZip", {" 123456789 "}, "12345-6789");
    add("zip: five digits", "FormatZip", {"12345"}, "12345");
    add("zip: nine zeros", "FormatZip", {"000000000"}, "000000000");
    add("zip: leading number 1234", "FormatZip", {"1234-5678"}, "1234--5678");
    add("zip: letters", "FormatZip", {"ABCDEFGHI"}, "ABCDEFGHI");
    // SS numbers.
    add("ss: nine digits", "FormatSS", {"123456789"}, "123-45-6789");
    add("ss: blanks around", "FormatSS", {"  123456789 "}, "123-45-6789");
    add("ss: eight digits", "FormatSS", {"12345678"}, "12345678");
    add("ss: empty", "FormatSS", {""}, "");
    add("ss: stored form", "FormatSS", {scrambleSSN("123456789")}, "123-45-6789");
    add("ss: stored form in lower case", "FormatSS", {scrambleSSN("078051120").toLower()}, "078-05-1120");
    add("ss: nine characters of neither kind", "FormatSS", {"12-345678"}, error);
    // Names.
    add("name: initial, first first", "FormatName", {"Jane", "Q", "Doe", yes}, "Jane Q. Doe");
    add("name: initial, last first", "FormatName", {"Jane", "Q", "Doe", no}, "Doe, Jane Q.");
    add("name: middle name, first first", "FormatName", {"Jane", "Quinn", "Doe", yes}, "Jane Quinn Doe");
    add("name: middle name, last first", "FormatName", {"Jane", "Quinn", "Doe", no}, "Doe, Jane Quinn");
    add("name: no middle, first first", "FormatName", {"Jane", "", "Doe", yes}, "Jane Doe");
    add("name: last name alone, last first", "FormatName", {"", "", "Doe", no}, "Doe, ");
    add("name: last name alone, first first", "FormatName", {"", "", "Doe", yes}, "Doe");
    add("name: nothing, first first", "FormatName", {"", "", "", yes}, " ");
    add("name: nothing, last first", "FormatName", {"", "", "", no}, ", ");
    // Addresses.
    add("address: several lines", "FormatAddress", {"1 Main St", "", "Springfield", "IL", "627011234", yes},
        "1 Main St\nSpringfield, IL 62701-1234");
    add("address: one line", "FormatAddress", {"1 Main St", "", "Springfield", "IL", "627011234", no},
        "1 Main St  Springfield, IL  62701-1234");
    add("address: several lines, second line", "FormatAddress",
        {"1 Main St", "Suite 4", "Springfield", "IL", "62701", yes},
        "1 Main St\nSuite 4\nSpringfield, IL 62701");
    add("address: several lines, no city", "FormatAddress", {"1 Main St", "", "", "IL", "62701", yes},
        "1 Main St\n, IL 62701");
    add("address: several lines, no state or zip", "FormatAddress",
        {"1 Main St", "", "Springfield", "", "", yes}, "1 Main St\nSpringfield");
    add("address: one line, no state", "FormatAddress", {"1 Main St", "", "Springfield", "", "62701", no},
        "1 Main St  Springfield  62701");
    add("address: one line, nothing", "FormatAddress", {"", "", "", "", "", no}, "");
    add("address2: one line", "FormatAddress2",
        {"1 Main St", "Suite 4", "Bldg B", "Springfield", "IL", "627011234", no},
        "1 Main St Suite 4 Bldg B Springfield, IL  62701-1234");
    add("address2: several lines", "FormatAddress2",
        {"1 Main St", "Suite 4", "Bldg B", "Springfield", "IL", "627011234", yes},
        "1 Main St\nSuite 4\nBldg B\nSpringfield, IL 62701-1234");
    add("address2: several lines, no second", "FormatAddress2",
        {"1 Main St", "", "Bldg B", "Springfield", "IL", "62701", yes},
        "1 Main St\nBldg B\nSpringfield, IL 62701");
    // Minutes: whole hours rounded down, the rest 0 to 59.
    add("minutes: 125", "FormatMinutes", {Value::int32(125)}, "2 hr 05 mn");
    add("minutes: 0", "FormatMinutes", {Value::int32(0)}, "0 hr 00 mn");
    add("minutes: 59", "FormatMinutes", {Value::int32(59)}, "0 hr 59 mn");
    add("minutes: 1440", "FormatMinutes", {Value::int32(1440)}, "24 hr 00 mn");
    add("minutes: -30", "FormatMinutes", {Value::int32(-30)}, "-1 hr 30 mn");
    add("minutes: -60", "FormatMinutes", {Value::int32(-60)}, "-1 hr 00 mn");
    add("minutes: -61", "FormatMinutes", {Value::int32(-61)}, "-2 hr 59 mn");
    add("minutes: smallest", "FormatMinutes", {Value::int32(std::numeric_limits<int32_t>::min())},
        "-35791395 hr 52 mn");
}

void tst_ReportFormatting::formatting() {
    QFETCH(QString, method);
    QFETCH(QVector<Value>, args);
    QFETCH(QString, expected);
    LibraryInstance ufx(*m_library);
    Value result;
    QCOMPARE(ufx.invoke(method, args, result), int(KVFN_OK));
    QCOMPARE(result.type, int(KVFN_TEXT));
    QCOMPARE(result.text, expected);
    QVERIFY(ufx.boxes.isEmpty());
}

void tst_ReportFormatting::formatPhoneHandsBackWhatItUsed() {
    LibraryInstance ufx(*m_library);
    Value result;
    // The empty pattern comes back as the default one.
    QVector<Value> args{"", "5551234567"};
    QCOMPARE(ufx.invoke("FormatPhone", args, result), int(KVFN_OK));
    QCOMPARE(args.at(0).text, QStringLiteral("(@@@) @@@-@@@@"));
    QCOMPARE(args.at(1).text, QStringLiteral("5551234567"));
    // A pattern of the caller's stays, and the phone comes back padded with 30 blanks.
    args = {"!###-####", "5551234"};
    QCOMPARE(ufx.invoke("FormatPhone", args, result), int(KVFN_OK));
    QCOMPARE(args.at(0).text, QStringLiteral("!###-####"));
    QCOMPARE(args.at(1).text, QStringLiteral("5551234") + QString(30, QLatin1Char(' ')));
    // Handed back in again, the texts the library owns are read before they are replaced.
    QVector<Value> again = args;
    QCOMPARE(ufx.invoke("FormatPhone", again, result), int(KVFN_OK));
    QCOMPARE(result.text, QStringLiteral("555-1234 "));
}

void tst_ReportFormatting::storedSSNumbersComeBackAsTheirDigits() {
    LibraryInstance ufx(*m_library);
    // Numbers spread over the whole range, each digit at each place.
    for (qint64 n = 0; n <= 999999999; n += 7654321) {
        const QString digits = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
        const QString shown =
            digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
        QCOMPARE(ufx.text("FormatSS", {scrambleSSN(digits)}), shown);
        QCOMPARE(ufx.text("FormatSS", {digits}), shown);
    }
}

QTEST_GUILESS_MAIN(tst_ReportFormatting)
#include "tst_reportformatting.moc"
