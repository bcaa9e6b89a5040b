// The lookup types as data, and how the lookup shows a cell.
#include "codetables/data/LookupTypes.h"

#include <QtTest>

namespace adtype = platform::db::adtype;

// Checks the lookup type table as plain data, along with the text a cell is shown as. Qt Test runs
// formatLookupValue once per row of formatLookupValue_data, while the other slots read the table
// through LookupTypes() or FindLookupType().
class TestLookupTypes : public QObject {
    Q_OBJECT
private slots:
    void formatLookupValue_data();
    void formatLookupValue();
    void everyTypeKeepsItsInvariants();
    void personAndUserTypes();
    void generalContactNamesTheTablesRealColumns();
    void unknownNumbersHaveNoType();
};

void TestLookupTypes::formatLookupValue_data() {
    // The column names and types must match the QFETCH calls in formatLookupValue. The format is
    // an int, so the last row can pass a number such as 42.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shown");
    using namespace LookupFormat;
    QTest::newRow("text unchanged") << "O'Brien" << Text << "O'Brien";
    QTest::newRow("number unchanged") << "0012" << Number << "0012";
    QTest::newRow("phone ten digits") << "5551234567" << Phone << "(555) 123-4567";
    // The last four digits go to the last group and the three before them to the middle one; the
    // missing area code is shown as three blanks.
    QTest::newRow("phone seven digits fill from the right") << "5551234" << Phone << "(   ) 555-1234";
    QTest::newRow("phone empty shows nothing") << "" << Phone << "";
    // The last seven digits take their usual places and whatever is left, here 1555, goes between
    // the parentheses, so nothing is cut off.
    QTest::newRow("phone too long keeps every digit") << "15551234567" << Phone << "(1555) 123-4567";
    QTest::newRow("ss nine digits") << "123456789" << SocialSecurity << "123-45-6789";
    // Four digits fill just the last group; three and two blanks hold the places of the missing
    // ones.
    QTest::newRow("ss short") << "6789" << SocialSecurity << "   -  -6789";
    QTest::newRow("ss empty shows nothing") << "" << SocialSecurity << "";
    // Nine blanks count as empty, so no bare dashes appear.
    QTest::newRow("ss blanks show nothing") << "         " << SocialSecurity << "";
    QTest::newRow("date general form") << "3/4/1950" << Date << "03/04/1950";
    QTest::newRow("date with a time") << "3/4/1950 10:30:00 AM" << Date << "03/04/1950";
    QTest::newRow("date storage form") << "1950-03-04 00:00:00" << Date << "03/04/1950";
    QTest::newRow("no date stays") << "soon" << Date << "soon";
    QTest::newRow("empty date stays empty") << "" << Date << "";
    QTest::newRow("zip nine digits") << "123456789" << ZipCode << "12345-6789";
    QTest::newRow("zip five digits") << "12345" << ZipCode << "12345";
    QTest::newRow("zip empty") << "" << ZipCode << "";
    QTest::newRow("yes") << "1" << YesNo << "Yes";
    QTest::newRow("no") << "0" << YesNo << "No";
    // Unlike an empty phone, date or currency value, an empty yes/no value gets a text.
    QTest::newRow("missing is no") << "" << YesNo << "No";
    QTest::newRow("currency") << "1234.5" << Currency << "$1,234.50";
    QTest::newRow("currency empty") << "" << Currency << "";
    QTest::newRow("unknown format unchanged") << "abc" << 42 << "abc";
}

void TestLookupTypes::formatLookupValue() {
    QFETCH(QString, value);
    QFETCH(int, format);
    QFETCH(QString, shown);
    QCOMPARE(FormatLookupValue(value, format), shown);
}

void TestLookupTypes::everyTypeKeepsItsInvariants() {
    const auto& types = LookupTypes();
    QCOMPARE(types.size(), 11);
    // Holds the column count of the type at the same position. The size check above stops the test
    // first if the table grows, so at(n) stays in range.
    const QVector<int> columnCounts{14, 8, 9, 4, 9, 14, 11, 11, 12, 10, 5};
    for (int n = 0; n < types.size(); ++n) {
        const LookupType& t = types.at(n);
        const QByteArray where = "type " + QByteArray::number(n);
        // A type's file number is its position in the list, which makes 0 to 10 the valid numbers.
        QVERIFY2(t.file == n, where);
        QVERIFY2(t.columns.size() == columnCounts.at(n), where);
        QVERIFY2(t.where.isEmpty() && t.keySearchField == 0 && t.alignments.isEmpty(), where);
        // Column 0 may not be the default search field, nor a returned column below.
        QVERIFY2(t.defaultSearchField > 0 && t.defaultSearchField < t.columns.size(), where);
        for (int c : t.returnColumns)
            QVERIFY2(c >= 1 && c < t.columns.size(), where);
        // Every field names its own table; the removal flag is the last column and the only
        // yes/no one, so the search fields are the columns before it.
        for (int i = 0; i < t.columns.size(); ++i) {
            const LookupColumn& c = t.columns.at(i);
            // The dot is part of the prefix, so a field of another table whose name merely begins
            // the same way fails.
            QVERIFY2(c.field.FieldName.startsWith(t.table + QLatin1Char('.')),
                     where + " " + c.field.FieldName.toUtf8());
            // Comparing the two conditions checks both directions: a yes/no column before the end
            // fails, and so does a last column of another format.
            QVERIFY2((c.format == LookupFormat::YesNo) == (i == t.columns.size() - 1), where);
            QVERIFY2(c.width > 0, where);
        }
        QCOMPARE(t.activeField, t.table + QStringLiteral(".Active"));
    }
}

void TestLookupTypes::personAndUserTypes() {
    const LookupType* person = FindLookupType(LookupFile::People);
    QVERIFY(person);
    QCOMPARE(person->title, QStringLiteral("Record Lookup"));
    QCOMPARE(person->from, QStringLiteral("People"));
    // Each property is gathered in column order into its own list, so one comparison covers the
    // whole table and reports the first position that differs.
    QStringList names, captions;
    QVector<int> widths, formats, types;
    for (const LookupColumn& c : person->columns) {
        names << c.field.FieldName;
        captions << c.field.Caption;
        widths << c.width;
        formats << c.format;
        types << c.field.DataType;
    }
    QCOMPARE(names, QStringList({"People.ID", "People.FirstName", "People.MiddleName", "People.LastName",
                                 "People.BirthDate", "People.SS", "People.Phone", "People.Active"}));
    QCOMPARE(captions, QStringList({"ID", "First Name", "Middle Name", "Last Name", "Birth Date", "SS #",
                                    "Phone", "Active"}));
    QCOMPARE(widths, QVector<int>({500, 1000, 1200, 1500, 1200, 1200, 1400, 800}));
    // Written as bare numbers, so renumbering a LookupFormat constant fails here even though the
    // table would follow the change.
    QCOMPARE(formats, QVector<int>({2, 0, 0, 0, 3, 5, 1, 6}));
    QCOMPARE(types, QVector<int>({3, 202, 202, 202, 7, 202, 202, 3}));
    QCOMPARE(person->defaultSearchField, 3);
    // Order counts: the last name (column 3) comes before the first name (column 1).
    QCOMPARE(person->returnColumns, QVector<int>({3, 1}));
    QCOMPARE(person->fixedCondition, QStringLiteral("+People.ID > 0"));

    const LookupType* user = FindLookupType(LookupFile::User);
    QVERIFY(user);
    QCOMPARE(user->title, QStringLiteral("User Lookup"));
    // The brackets belong to the From text alone; the field names below use User without them.
    QCOMPARE(user->from, QStringLiteral("[User]"));
    QCOMPARE(user->columns.at(0).field.FieldName, QStringLiteral("User.UserID"));
    QCOMPARE(user->columns.at(0).field.Caption, QStringLiteral("User ID"));
    QCOMPARE(user->defaultSearchField, 2);
    QVERIFY(user->returnColumns.isEmpty());
    QVERIFY(user->fixedCondition.isEmpty());
}

void TestLookupTypes::generalContactNamesTheTablesRealColumns() {
    const LookupType* contact = FindLookupType(LookupFile::GeneralContact);
    QVERIFY(contact);
    QCOMPARE(contact->columns.at(0).field.FieldName, QStringLiteral("GeneralContact.ID"));
    QCOMPARE(contact->columns.at(0).field.DataType, int(adtype::Integer));
    QCOMPARE(contact->columns.at(12).field.FieldName, QStringLiteral("GeneralContact.Other"));
    QCOMPARE(contact->columns.at(12).field.Caption, QStringLiteral("Other"));
    // Column 13 is the last one, the removal flag, so a returned column need not be a search
    // field.
    QCOMPARE(contact->returnColumns, QVector<int>({1, 3, 13}));
}

void TestLookupTypes::unknownNumbersHaveNoType() {
    // The numbers just below and just above the valid range, and one far outside it, give a null
    // pointer.
    for (int n : {-1, 11, 1000})
        QVERIFY(!FindLookupType(n));
}

QTEST_GUILESS_MAIN(TestLookupTypes)
#include "tst_lookuptypes.moc"
