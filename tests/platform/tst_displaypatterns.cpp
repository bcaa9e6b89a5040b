// Stored digits laid into the patterns that lists show, the masks boxes type them through, and
// sizes given in twips.
#include "platform/system/Conversions.h"
#include "platform/system/DisplayPatterns.h"

#include <QtTest>

// Compares display texts and input masks, character by character, with what the conversions
// return. Qt Test runs patterns() once for each row that patterns_data() adds, while the other two
// slots call the conversions directly. The slots share no state, so their order does not matter.
class TestDisplayPatterns : public QObject {
    Q_OBJECT
private slots:
    // Found by its name, that of the test plus "_data", so the two are renamed together. Each row
    // streams its values in the order of the columns.
    void patterns_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        const QString phone = display::PhonePattern;
        const QString zip = display::ZipPattern;
        const QString ss = display::SocialSecurityPattern;
        QTest::newRow("phone, ten digits") << "5551234567" << phone << "(555) 123-4567";
        // 4567 and 555 take the last seven places; the three left over become blanks, and the
        // punctuation stays.
        QTest::newRow("phone, seven digits fill from the right") << "5551234" << phone << "(   ) 555-1234";
        QTest::newRow("phone, empty shows nothing") << "" << phone << "";
        QTest::newRow("phone, blanks alone show nothing") << "          " << phone << "";
        // Ten places take the last ten digits, and the eleventh, the leading 1, goes in before the
        // first place, so no digit is lost.
        QTest::newRow("phone, more digits than places stay in front")
            << "15551234567" << phone << "(1555) 123-4567";
        QTest::newRow("zip, nine digits") << "123456789" << zip << "12345-6789";
        QTest::newRow("zip, five digits fill from the left") << "12345" << zip << "12345-    ";
        QTest::newRow("zip, empty") << "" << zip << "";
        QTest::newRow("social security, empty") << "" << ss << "";
        QTest::newRow("zip, more digits than places stay behind") << "1234567890" << zip << "12345-67890";
        QTest::newRow("social security, nine digits") << "123456789" << ss << "123-45-6789";
        // Filled from the right like the phone: five places stay blank before 6789.
        QTest::newRow("social security, four digits") << "6789" << ss << "   -  -6789";
        QTest::newRow("a pattern without places") << "123"
                                                  << "n/a"
                                                  << "123n/a";
    }
    void patterns() {
        // The names and types fetched must match the columns declared above; a mismatch shows only
        // at run time.
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(display::applyPattern(value, pattern), shown);
    }

    void namedConversionsUseTheirPatterns() {
        QCOMPARE(display::phone(QStringLiteral("5551234567")), QStringLiteral("(555) 123-4567"));
        QCOMPARE(display::socialSecurity(QStringLiteral("123456789")), QStringLiteral("123-45-6789"));
        QCOMPARE(display::zipCode(QStringLiteral("12345")), QStringLiteral("12345-    "));
        // The split after the fifth character leaves a short zip code as it is.
        QCOMPARE(display::zipCodeSplit(QStringLiteral(" 123456789 ")), QStringLiteral("12345-6789"));
        // Nothing follows the fifth character, so no hyphen or padding is added, unlike zipCode()
        // above.
        QCOMPARE(display::zipCodeSplit(QStringLiteral("12345")), QStringLiteral("12345"));
        QCOMPARE(display::zipCodeSplit(QString()), QString());
    }

    void inputMasks() {
        // In a QLineEdit mask 0 allows a digit without requiring it, and the character after the
        // semicolon is shown in empty places.
        QCOMPARE(display::inputMask(display::PhoneMask), QStringLiteral("(000) 000-0000;_"));
        QCOMPARE(display::inputMask(display::ZipMask), QStringLiteral("00000-0000;_"));
        QCOMPARE(display::inputMask(display::SocialSecurityMask), QStringLiteral("000-00-0000;_"));
        // Characters with a meaning of their own in the boxes' notation stand for themselves.
        QCOMPARE(display::inputMask(QStringLiteral("A#9")), QStringLiteral("\\A0\\9;_"));
    }
};

// Starts without a GUI application, so a test that needs widgets cannot go here.
QTEST_GUILESS_MAIN(TestDisplayPatterns)
#include "tst_displaypatterns.moc"
