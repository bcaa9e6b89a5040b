/*
 * Checks the database helpers that look up tables, count rows, build search conditions, convert
 * values to text and write input into record fields. Tests that need data create a Fixture, which
 * fills a temporary database from one script, so no test sees another's changes. Search and setter
 * tests take their cases from data functions and judge the result by what a query then returns.
 * Failures are caught with expectError and compared by number and by text, in which each routine
 * passed on the way adds its own lines.
 */
#include "TestSupport.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "services/JetUtilities.h"

#include <QtTest>

using namespace platform;
using namespace platform::db;
using testsupport::expectError;
using testsupport::TempDatabase;

namespace {
// Sample has one column for each kind of value the setters are tried on. The CHECK clauses enforce
// the text lengths, since SQLite itself ignores the number in VARCHAR(30). Tests rely on the seed
// rows: three users, two of them active, and a single Sample row, which lets them update and read
// Sample without a WHERE clause.
const char* const Ddl = R"(
CREATE TABLE "User" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "UserID" VARCHAR(30) COLLATE NOCASE NOT NULL CHECK (length("UserID") <= 30),
  "Password" VARCHAR(255) COLLATE NOCASE CHECK (length("Password") <= 255),
  "Active" INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE "Sample" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Short" VARCHAR(30) COLLATE NOCASE CHECK (length("Short") <= 30),
  "Required" VARCHAR(30) COLLATE NOCASE NOT NULL CHECK (length("Required") <= 30),
  "Memo" LONGTEXT COLLATE NOCASE,
  "Number" INTEGER,
  "Amount" CURRENCY,
  "Due" DATETIME,
  "Key" GUID,
  "Ratio" REAL
);
INSERT INTO "User" (UserID, Active) VALUES ('a', 1), ('b', 0), ('c', 1);
INSERT INTO "Sample" (Required) VALUES ('');
)";

// The order of the members matters: db has to exist before c is bound to its connection. The
// script runs in the constructor's body, when both are ready. The boxes record dialogs as long as
// the fixture lives, so a test can prove that none was shown.
struct Fixture {
    Fixture() { c.executeScript(QString::fromUtf8(Ddl)); }
    TempDatabase db;
    Connection& c = db.connection();
    ScopedScriptedDialogs boxes;
    // Opens an editable recordset on the single seed row, which is current at once, so setters can
    // be called without moving first. Each call gives a separate recordset with its own edit
    // state.
    Recordset row() {
        return Recordset(c, QStringLiteral("SELECT * FROM Sample"), {}, LockType::Pessimistic);
    }
};
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data added, so the two
// must be renamed together.
class TestJetUtilities : public QObject {
    Q_OBJECT
private slots:
    void tableExistence();
    void recordCounts();
    void selectFields();
    void searchStrings_data();
    void searchStrings();
    void boundSearchFindsTheSameRows_data();
    void boundSearchFindsTheSameRows();
    void fieldSetters_data();
    void fieldSetters();
    void settersWriteNothingWhenUnchanged();
    void setterErrorsCarryFieldStepAndValue();
    void unknownFieldTypeIsRaised();
    void textConversions();
    void closeRecordsetCancelsPendingWork();
};

void TestJetUtilities::tableExistence() {
    Fixture f;
    QVERIFY(DoesTableExist(QStringLiteral("User"), f.c));
    QVERIFY(DoesTableExist(QStringLiteral("user"), f.c));
    QVERIFY(!DoesTableExist(QStringLiteral("Nothing"), f.c));
    // The name is only compared with the names of tables; its quote does not end a string in a
    // statement.
    QVERIFY(!DoesTableExist(QStringLiteral("User'; DROP TABLE User; --"), f.c));
    // A connection that was never opened answers that the table does not exist. An exception here
    // would fail the test.
    Connection closed;
    QVERIFY(!DoesTableExist(QStringLiteral("User"), closed));
}

void TestJetUtilities::recordCounts() {
    Fixture f;
    QCOMPARE(GetRecordCount(f.c, QStringLiteral("User"), false), 3);
    // With true as the last argument only rows whose Active is set are counted: users a and c, but
    // not b.
    QCOMPARE(GetRecordCount(f.c, QStringLiteral("User"), true), 2);
    f.c.execute(QStringLiteral("DELETE FROM \"User\""));
    QCOMPARE(GetRecordCount(f.c, QStringLiteral("User"), false), 0);
    // A name that is no table never reaches the statement.
    const Error e =
        expectError([&] { GetRecordCount(f.c, QStringLiteral("User]; DELETE FROM Sample; --"), false); });
    QVERIFY(e.description().startsWith(QStringLiteral("Error In GetRecordCount\r\n")));
    // The seed row is still there, so the DELETE inside the refused name did not run.
    QCOMPARE(GetRecordCount(f.c, QStringLiteral("Sample"), false), 1);
}

void TestJetUtilities::selectFields() {
    // Each name is trimmed before joining. The result has no FROM and no blank at its end, so the
    // caller has to supply the blank before whatever follows.
    QCOMPARE(CreateJETSelectFields({QStringLiteral(" People.ID"), QStringLiteral("People.LastName ")}),
             QStringLiteral("Select People.ID, People.LastName"));
    QCOMPARE(CreateJETSelectFields({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
             QStringLiteral("Select a, b, c"));
    // An empty list raises an error instead of giving a Select without fields.
    const Error e = expectError([] { CreateJETSelectFields({}); });
    QCOMPARE(e.number(), 9L);
    QVERIFY(e.description().startsWith(
        QStringLiteral("Error In CreateJETSelectFields\r\nEmpty Fields Array\r\n")));
}

// The rows show the codes at work: type 202 is treated as text, 3 as a number and 7 as a date,
// while search type 0 means starts with, 1 contains and 2 equal. The comparison is exact, so the
// doubled blanks in the expected strings count too.
void TestJetUtilities::searchStrings_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("searchType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("starts with, apostrophe")
        << "People.LastName" << 202 << " O'Br " << 0 << "People.LastName  Like 'O''Br%'";
    QTest::newRow("contains") << "People.LastName" << 202 << "smi" << 1 << "People.LastName  Like '%smi%'";
    QTest::newRow("equal integer") << "People.ID" << 3 << "12" << 2 << "People.ID  = 12";
    // No date to look for means rows without a date, so the condition becomes Is Null and not a
    // comparison with an empty value.
    QTest::newRow("equal empty date") << "People.BirthDate" << 7 << "" << 2 << "People.BirthDate   Is Null";
    // The text is read with the month first: 3/4/2022 is the fourth of March and becomes 20220304.
    QTest::newRow("equal date") << "People.BirthDate" << 7 << "3/4/2022" << 2
                                << "People.BirthDate  = 20220304";
    QTest::newRow("equal no date") << "People.BirthDate" << 7 << "abc" << 2 << "People.BirthDate  = abc";
    QTest::newRow("equal text") << " People.City " << 202 << "Ames" << 2 << "People.City  = 'Ames'";
}

void TestJetUtilities::searchStrings() {
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, searchType);
    QFETCH(QString, expected);
    QCOMPARE(CreateJetSearchString(LookupField{field, QString(), type}, text, searchType), expected);
}

void TestJetUtilities::boundSearchFindsTheSameRows_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("searchType");
    QTest::addColumn<QStringList>("expected"); // values of Short, ordered
    QTest::newRow("starts with") << "Sample.Short" << 202 << " o'b " << 0 << QStringList{"O'Brien"};
    QTest::newRow("contains") << "Sample.Short" << 202 << "r" << 1 << QStringList{"O'Brien", "Parker"};
    // The match across case comes from the column's NOCASE collation in the script.
    QTest::newRow("equal, case ignored") << "Sample.Short" << 202 << "parker" << 2 << QStringList{"Parker"};
    QTest::newRow("equal number") << "Sample.Number" << 3 << "12" << 2 << QStringList{"Parker"};
    // The text as a whole is no number, so nothing is found. Taking its leading 12 would find
    // Parker, and running it as SQL would find every row.
    QTest::newRow("number that is no number") << "Sample.Number" << 3 << "12 or 1=1" << 2 << QStringList{};
    // A date stands for the whole day: O'Brien's midnight and Parker's 16:45 on the fourth both
    // match, while Young's midnight on the fifth does not.
    QTest::newRow("date finds the day")
        << "Sample.Due" << 7 << "03/04/2022" << 2 << QStringList{"O'Brien", "Parker"};
    QTest::newRow("empty date") << "Sample.Due" << 7 << "" << 2 << QStringList{"Zed"};
    // A partial date is compared as text with the month first and leading zeros, so 03/04 finds
    // the fourth of March.
    QTest::newRow("date starts with")
        << "Sample.Due" << 7 << "03/04" << 0 << QStringList{"O'Brien", "Parker"};
    QTest::newRow("sql in text") << "Sample.Short" << 202 << "x' OR '1'='1" << 1 << QStringList{};
    // Nothing to look for: every row that has a value.
    QTest::newRow("starts with nothing")
        << "Sample.Short" << 202 << " " << 0 << QStringList{"O'Brien", "Parker", "Young", "Zed"};
    QTest::newRow("contains nothing")
        << "Sample.Due" << 202 << "" << 1 << QStringList{"O'Brien", "Parker", "Young"};
}

void TestJetUtilities::boundSearchFindsTheSameRows() {
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, searchType);
    QFETCH(QStringList, expected);
    Fixture f;
    // The seed row has neither Short nor Due. If it stayed, the search for an empty date would
    // find it as well and put an empty string before Zed.
    f.c.execute(QStringLiteral("DELETE FROM Sample"));
    // Young is inserted after Zed, so the expected lists hold only because the query sorts by
    // Short. Zed's invalid QVariant is stored as null.
    const QVariantList rows[] = {
        {QStringLiteral("O'Brien"), 7, QDateTime(QDate(2022, 3, 4), QTime(0, 0))},
        {QStringLiteral("Parker"), 12, QDateTime(QDate(2022, 3, 4), QTime(16, 45))},
        {QStringLiteral("Zed"), 3, QVariant()},
        {QStringLiteral("Young"), 4, QDateTime(QDate(2022, 3, 5), QTime(0, 0))},
    };
    for (const auto& r : rows)
        f.c.execute(QStringLiteral("INSERT INTO Sample (Required, Short, Number, Due) VALUES ('', ?, ?, ?)"),
                    r);
    // The condition comes in two parts that belong together: SQL text with placeholders and the
    // values to bind to them. Both must go into the same query, in the order given.
    const BoundCondition cond =
        CreateJetSearchCondition(LookupField{field, QString(), type}, text, searchType);
    Recordset rs(
        f.c, QStringLiteral("SELECT Short FROM Sample WHERE ") + cond.sql + QStringLiteral(" ORDER BY Short"),
        cond.params);
    QStringList found;
    for (; !rs.eof(); rs.moveNext())
        found << rs.field(0).value().toString();
    QCOMPARE(found, expected);

    // Search type 3 is unknown and raises an error. The text names CreateJetSearchString although
    // CreateJetSearchCondition was called, so the routine in the message need not be the one the
    // caller used.
    const Error e = expectError([] { CreateJetSearchCondition(LookupField{"a", "", 202}, "x", 3); });
    QCOMPARE(e.number(), ProgramError);
    QCOMPARE(e.description(), QStringLiteral("Error In CreateJetSearchString\r\nNew Search Type"));
}

// A blank input ends in one of two ways: null in Short, but an empty string in Required, which is
// NOT NULL, and in Memo, although that column allows null. An invalid QVariant in the last column
// stands for an expected null.
void TestJetUtilities::fieldSetters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("before"); // stored first (invalid: leave null)
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("after"); // invalid: null expected

    const QVariant null;
    QTest::newRow("blank into null short text") << "Short" << null << QVariant("  ") << null;
    QTest::newRow("blank into short text with a value")
        << "Short" << QVariant("abc") << QVariant("  ") << null;
    QTest::newRow("blank into required text")
        << "Required" << QVariant("abc") << QVariant("  ") << QVariant("");
    QTest::newRow("blank into memo") << "Memo" << QVariant("abc") << QVariant("") << QVariant("");
    QTest::newRow("text is trimmed") << "Short" << null << QVariant("  x y ") << QVariant("x y");
    // The setter has to cut 35 characters to 30 itself; the CHECK on the column would refuse the
    // longer text.
    QTest::newRow("too long is cut") << "Short" << null << QVariant(QString(35, 'a'))
                                     << QVariant(QString(30, 'a'));
    QTest::newRow("number from text") << "Number" << null << QVariant("42") << QVariant(42);
    QTest::newRow("currency text") << "Amount" << null << QVariant("$1,234.50") << QVariant(1234.5);
    QTest::newRow("word into date") << "Due" << QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
                                    << QVariant("abc") << null;
    QTest::newRow("empty into date") << "Due" << QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
                                     << QVariant("") << null;
    // A time without a date is stored on the day conv::zeroDate() gives, so that day marks a value
    // as time only.
    QTest::newRow("time of day") << "Due" << null << QVariant("10:30 AM")
                                 << QVariant(QDateTime(conv::zeroDate(), QTime(10, 30)));
    QTest::newRow("date keeps its time") << "Due" << null << QVariant("3/4/2022 4:15 PM")
                                         << QVariant(QDateTime(QDate(2022, 3, 4), QTime(16, 15)));
    QTest::newRow("date alone") << "Due" << null << QVariant(QDate(2022, 3, 4))
                                << QVariant(QDateTime(QDate(2022, 3, 4), QTime(0, 0)));
    QTest::newRow("guid whole") << "Key" << null << QVariant("{6F9619FF-8B86-4011-B42D-00C04FC964FF}")
                                << QVariant("{6F9619FF-8B86-4011-B42D-00C04FC964FF}");
}

void TestJetUtilities::fieldSetters() {
    QFETCH(QString, field);
    QFETCH(QVariant, before);
    QFETCH(QVariant, input);
    QFETCH(QVariant, after);
    Fixture f;
    // An invalid value leaves the seed row as the script made it, with null in each column these
    // rows leave unset.
    if (before.isValid())
        f.c.execute(QStringLiteral("UPDATE Sample SET \"%1\" = ?").arg(field), {before});
    {
        // The inner block ends the recordset's life before the value is read back by a query of
        // its own. The checks below thus see what reached the database and not what the recordset
        // holds.
        Recordset rs = f.row();
        SetADOField(rs.field(field), input);
        rs.update();
    }
    const QVariant stored = f.c.scalar(QStringLiteral("SELECT \"%1\" FROM Sample").arg(field));
    // Dates and doubles are compared in their own type, because the same value can be written as
    // text in more than one way.
    if (!after.isValid()) {
        QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
    } else if (after.typeId() == QMetaType::QDateTime) {
        QCOMPARE(stored.toDateTime(), after.toDateTime());
    } else if (after.typeId() == QMetaType::Double) {
        QCOMPARE(stored.toDouble(), after.toDouble());
    } else {
        // Null turned into text is also an empty string, so without this check a null in Memo
        // would pass for the expected empty text.
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.toString(), after.toString());
    }
    QVERIFY(f.boxes.shown.isEmpty());
}

void TestJetUtilities::settersWriteNothingWhenUnchanged() {
    Fixture f;
    f.c.execute(QStringLiteral("UPDATE Sample SET Short = 'abc', Number = 5, Amount = 1234.5, Due = ?"),
                {QDateTime(QDate(2022, 12, 14), QTime(0, 0))});
    Recordset rs = f.row();
    // Each of these four inputs is spelled differently from the stored value or has another type,
    // yet means the same: "$1,234.50" converts to the stored 1234.5. The setter must compare after
    // trimming and converting, or each save would count as a change.
    SetADOField(rs.field(QStringLiteral("Short")), QStringLiteral(" abc "));
    SetADOField(rs.field(QStringLiteral("Number")), QStringLiteral("5"));
    SetADOField(rs.field(QStringLiteral("Amount")), QStringLiteral("$1,234.50"));
    SetADOField(rs.field(QStringLiteral("Due")), QStringLiteral("12/14/2022"));
    QCOMPARE(rs.editMode(), EditMode::None);
    // The comparison has to be exact even though the column ignores case; asking the database
    // whether the two are equal would miss this edit.
    SetADOField(rs.field(QStringLiteral("Short")), QStringLiteral("ABC")); // a change of case is a change
    QCOMPARE(rs.editMode(), EditMode::InProgress);
}

void TestJetUtilities::setterErrorsCarryFieldStepAndValue() {
    Fixture f;
    Recordset rs = f.row();
    // The chain reads from the outside in: SetADOField, which was called, comes first, then
    // SetADONumber, where the conversion failed. Each adds the field, its own step as Loc and the
    // value.
    Error e = expectError([&] { SetADOField(rs.field(QStringLiteral("Number")), QStringLiteral("ten")); });
    QCOMPARE(e.number(), dberr::TypeMismatch);
    QVERIFY2(e.description().startsWith(
                 QStringLiteral("Error In SetADOField\r\n (Field Number) (Loc=0) (Value=ten) \r\n"
                                "Error In SetADONumber\r\n (Field Number) (Loc=1) (Value=ten) \r\n")),
             qPrintable(e.description()));

    // A password never shows in the chain: its value is replaced by asterisks.
    Recordset users(f.c, QStringLiteral("SELECT * FROM \"User\""), {}, LockType::Pessimistic);
    // SetADONumber is called directly on a text column so that the conversion is sure to fail with
    // the password as its value. Five asterisks replace eight characters, so the length does not
    // show either.
    e = expectError(
        [&] { SetADONumber(users.field(QStringLiteral("Password")), QStringLiteral("$hunter2")); });
    QVERIFY(!e.description().contains(QStringLiteral("hunter2")));
    QVERIFY(e.description().contains(QStringLiteral("(Field Password) (Loc=0) (Value=*****)")));
    // The same kind of failure on another field keeps its value in the text, which shows that the
    // field decides about the masking and not the form of the value.
    e = expectError(
        [&] { SetADONumber(users.field(QStringLiteral("Active")), QStringLiteral("$notsecret")); });
    QVERIFY(e.description().contains(QStringLiteral("(Value=$notsecret)")));
}

// A column of a kind the setter does not know stops the caller: nothing is shown from here, and the
// row is left untouched.
void TestJetUtilities::unknownFieldTypeIsRaised() {
    Fixture f;
    Recordset rs = f.row();
    const Error e =
        expectError([&] { SetADOField(rs.field(QStringLiteral("Ratio")), QStringLiteral("1.5")); });
    QCOMPARE(e.number(), platform::ProgramError);
    QVERIFY2(e.description().startsWith(QStringLiteral("Error In SetADOField\r\n (Field Ratio) (Loc=0) "
                                                       "(Value=1.5) \r\n")),
             qPrintable(e.description()));
    // Only the start and the end of the text are checked; what lies between them may change
    // without breaking this test.
    QVERIFY(e.description().endsWith(QStringLiteral("New DataType In SetAdoField - 5")));
    QVERIFY(f.boxes.shown.isEmpty());
    // The error must come before anything is assigned to the field, so the recordset has no edit
    // pending that a later update could write.
    QCOMPARE(rs.editMode(), EditMode::None);
}

void TestJetUtilities::textConversions() {
    // The second argument decides what null becomes: "0" when true, an empty string when false. It
    // has no effect on the values below that are not null.
    QCOMPARE(NullToString(QVariant(), true), QStringLiteral("0"));
    QCOMPARE(NullToString(QVariant(), false), QString());
    QCOMPARE(NullToString(5, false), QStringLiteral("5"));
    // NullToString keeps the blanks around a text; NullToTrimmedString is the one that removes
    // them.
    QCOMPARE(NullToString(QStringLiteral(" a "), false), QStringLiteral(" a "));
    QCOMPARE(NullToTrimmedString(QStringLiteral("  a  "), false), QStringLiteral("a"));
    QCOMPARE(NullToTrimmedString(QVariant(), true), QStringLiteral("0"));
    QCOMPARE(EscapeQuotes(QStringLiteral("  O'Brien  ")), QStringLiteral("O''Brien"));
    // Quotes that are already doubled are doubled again: two become four. The routine cannot tell
    // escaped text from plain text, so it must be applied exactly once to each value.
    QCOMPARE(EscapeQuotes(QStringLiteral("a''b")), QStringLiteral("a''''b"));
    QCOMPARE(EscapeQuotes(QStringLiteral("'")), QStringLiteral("''"));
}

void TestJetUtilities::closeRecordsetCancelsPendingWork() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Sample"), {}, LockType::Pessimistic);
    // The new row exists only in the recordset until update is called. CloseRecordset must cancel
    // it, so the count below stays at the one seed row.
    rs.addNew();
    rs[QStringLiteral("Required")] = QStringLiteral("pending");
    CloseRecordset(rs);
    QCOMPARE(rs.state(), 0);
    QCOMPARE(GetRecordCount(f.c, QStringLiteral("Sample"), false), 1);
    CloseRecordset(rs); // closed: nothing happens
    Recordset edit(f.c, QStringLiteral("SELECT * FROM Sample"), {}, LockType::Pessimistic);
    // Assigning to a field starts an edit of the current row without a separate call. Short is
    // null in the seed row, so the final check would notice if closing had saved the edit.
    edit[QStringLiteral("Short")] = QStringLiteral("never saved");
    CloseRecordset(edit);
    QVERIFY(f.c.scalar(QStringLiteral("SELECT Short FROM Sample")).isNull());
}

// This main creates a QCoreApplication without a GUI, so nothing under test here may open a real
// window.
QTEST_GUILESS_MAIN(TestJetUtilities)
#include "tst_jetutilities.moc"
