// The tables as the build makes them: every column and index against the definitions, and the
// storage rules they follow (sizes, null rules, defaults, generated GUIDs, unique keys).

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

using platform::Error;
using platform::db::Connection;
using schema::ColumnDef;
using schema::ColumnType;
using schema::TableDef;
namespace dberr = platform::dberr;

// Makes ColumnDef known to the meta-type system, so that the data table of
// storageFormOfEachColumnType can hold whole definitions and QFETCH can take them out again.
Q_DECLARE_METATYPE(schema::ColumnDef)

namespace {

// Quoting lets a name that is also an SQL keyword, such as Order, stand as an identifier. A double
// quote inside the name is not doubled, so names must not contain one.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A value a column of this type takes.
QVariant sampleValue(const ColumnDef& c) {
    // One letter fits every text column, since definitionsFollowTheCreationOrder requires a text
    // size above 0.
    switch (c.type) {
    case ColumnType::Integer:
        return 1;
    case ColumnType::Text:
        return QStringLiteral("x");
    case ColumnType::Memo:
        return QStringLiteral("memo");
    case ColumnType::DateTime:
        return QDateTime(QDate(2024, 2, 29), QTime(13, 45));
    case ColumnType::Guid:
        return QVariant();
    }
    return QVariant();
}

// The columns an insert must name: required ones that get no value of their own, and the key
// columns of indexes that refuse nulls.
QVariantMap minimalRow(const TableDef& t) {
    QVariantMap row;
    for (const ColumnDef& c : t.columns) {
        // Leaving such a column out would store a null and be refused. A required text without a
        // default gets "x", while a required integer with default "-1" stays out of the row and
        // takes its default.
        if (c.required && !c.autoIncrement && !c.autoGenerate && c.defaultValue.isEmpty())
            row.insert(c.name, sampleValue(c));
    }
    // A second pass is needed because a column may allow nulls while an index on it does not, as
    // with FileDate in Attachment. Inserting by name keeps a column that belongs to two indexes
    // from appearing twice.
    for (const schema::IndexDef& ix : t.indexes) {
        for (const QString& name : ix.columns) {
            // The pointer is used without a test: every column an index names must exist in its
            // table, which definitionsFollowTheCreationOrder verifies.
            const ColumnDef* c = t.column(name);
            if (ix.refusesNulls() && !c->required)
                row.insert(c->name, sampleValue(*c));
        }
    }
    return row;
}

// Names, marks and values are filled in one walk over the map, so the n-th mark belongs to the
// n-th name. A row with Code and System gives ("Code","System") VALUES (?,?), in key order, with
// the values bound rather than written into the SQL.
void insertRow(Connection& con, const QString& table, const QVariantMap& row) {
    QStringList cols, marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        cols << quoted(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    // SQLite does not accept an empty column list, so a table whose columns can all be left out
    // needs the DEFAULT VALUES form.
    if (row.isEmpty()) {
        con.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table)));
        return;
    }
    con.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), cols.join(','), marks.join(',')),
        values);
}

// Runs `body` inside a transaction that is always undone, so each case starts from the same rows.
template <typename F> void undone(Connection& con, F&& body) {
    con.beginTransaction();
    try {
        body();
    } catch (...) {
        // Undo before passing the exception on, or the next case would begin inside this
        // transaction and see its rows.
        con.rollback();
        throw;
    }
    // A failed QVERIFY or QCOMPARE inside the body returns from the lambda only, so control still
    // arrives here and the rows go. The calling test then carries on, for example with the next
    // column of its loop.
    con.rollback();
}

// Shortens the data rows below. The last member of the definition is fixed to false, and the size
// must be given as 0 for types that have none.
ColumnDef column(const char* name, ColumnType type, int size, bool required, const char* dflt = "",
                 bool autoIncrement = false) {
    return {QString::fromLatin1(name), type, size, required, QString::fromLatin1(dflt), autoIncrement, false};
}

// What the file reports as the default of a column built from this definition.
QString expectedDefault(const ColumnDef& c) {
    // The definitions write the current time as Now(), the built table as an SQLite expression.
    // The outer parentheses that columnSql puts around it are not part of what is reported back.
    // Other defaults, such as "-1", come back unchanged.
    if (c.defaultValue == QLatin1String("Now()"))
        return QStringLiteral("datetime('now','localtime')");
    return c.defaultValue;
}

} // namespace

// QtTest runs initTestCase first and then the slots in the order they are declared. All of them
// share one set of tables, built once, so a case that inserts rows must do so inside undone or
// later cases will meet them.
class TestTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void definitionsFollowTheCreationOrder();
    void storageFormOfEachColumnType_data();
    void storageFormOfEachColumnType();
    void builtColumnsMatchTheDefinitions();
    void builtIndexesMatchTheDefinitions();
    void trickyTables();
    void textLongerThanItsSizeIsRefused();
    void requiredColumnsRefuseNullsButTakeEmptyText();
    void defaultsApplyWhenAColumnIsLeftOut();
    void uniqueKeysRefuseDuplicatesWithoutRegardToCase();
    void errorLogRowsGetGeneratedGuids();

private:
    // Owns the database and its connection. m_con only points into it, is null until initTestCase
    // has run, and must not be used beyond the life of this member.
    testsupport::TempDatabase m_db;
    Connection* m_con = nullptr;
};

void TestTables::initTestCase() {
    m_con = &m_db.connection();
    // The tables alone, without the built-in rows: the cases below insert rows of their own.
    CreateTables(*m_con);
}

void TestTables::definitionsFollowTheCreationOrder() {
    // Compared element by element with schema::tables(), so a table added, removed or moved there
    // has to change here as well.
    const QStringList order = {"DBVersion",
                               "User",
                               "People",
                               "CodeTable",
                               "Child",
                               "CaseAllergy",
                               "CaseImmunization",
                               "FamilyMedical",
                               "CaseInsurance",
                               "FamilyContact",
                               "CasePhysician",
                               "CaseOfficeVisit",
                               "CaseHospital",
                               "CaseMedication",
                               "SpecialContact",
                               "MedicalHistory",
                               "CaseEmployer",
                               "Note",
                               "DocumentsAvailable",
                               "Login",
                               "Preference",
                               "CaseAssistiveItem",
                               "CaseNote",
                               "GeneralContact",
                               "Alert",
                               "ToDoList",
                               "Attachment",
                               "ErrorLog"};
    QStringList names;
    int indexes = 0;
    for (const TableDef& t : schema::tables()) {
        names << t.name;
        QCOMPARE(t.builderName, QStringLiteral("Create") + t.name);
        // Comparing addresses shows two things at once: the look-up ignores case, and it returns
        // the entry inside schema::tables() rather than a copy.
        QCOMPARE(schema::findTable(t.name.toUpper()), &t);
        QSet<QString> columnNames;
        for (const ColumnDef& c : t.columns) {
            // Names are compared in lower case because SQLite treats columns that differ only in
            // case as the same column.
            QVERIFY2(!columnNames.contains(c.name.toLower()), qPrintable(t.name + "." + c.name));
            columnNames.insert(c.name.toLower());
            // Both sides are booleans, so this works in two directions: a text column must have a
            // size above 0, and a column of another type must not have one.
            QCOMPARE(c.size > 0, c.type == ColumnType::Text);
            // At most one generated property, and a column with one is required.
            QVERIFY(int(c.autoIncrement) + int(c.autoGenerate) + int(!c.defaultValue.isEmpty()) <= 1);
            if (c.autoIncrement || c.autoGenerate || !c.defaultValue.isEmpty())
                QVERIFY2(c.required, qPrintable(t.name + "." + c.name));
        }
        for (const schema::IndexDef& ix : t.indexes) {
            ++indexes;
            for (const QString& col : ix.columns)
                QVERIFY2(t.column(col), qPrintable(ix.name + ": " + col));
        }
    }
    QCOMPARE(names, order);
    // The same total is expected from the built database in builtIndexesMatchTheDefinitions. A new
    // index must raise both numbers.
    QCOMPARE(indexes, 59);
    QVERIFY(!schema::findTable("Nothing"));
    // The one column wider than its original: it holds a password hash.
    QCOMPARE(schema::findTable("User")->column("Password")->size, 255);
}

void TestTables::storageFormOfEachColumnType_data() {
    QTest::addColumn<ColumnDef>("column");
    QTest::addColumn<QString>("sql");
    // The {} passes a null pointer as the default, which becomes an empty string. Although the
    // definition is required, the SQL has no NOT NULL: SQLite gives an INTEGER PRIMARY KEY a
    // number of its own when it is null or left out.
    QTest::newRow("auto id") << column("ID", ColumnType::Integer, 0, true, {}, true)
                             << "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT";
    QTest::newRow("integer default -1") << column("ServiceVeteran", ColumnType::Integer, 0, true, "-1")
                                        << "\"ServiceVeteran\" INTEGER NOT NULL DEFAULT -1";
    // The size appears twice because SQLite does not enforce the 2 in VARCHAR(2); the CHECK does
    // that. A null passes the CHECK, since length(NULL) is null and not false.
    QTest::newRow("text") << column("State", ColumnType::Text, 2, false)
                          << "\"State\" VARCHAR(2) COLLATE NOCASE CHECK (length(\"State\") <= 2)";
    QTest::newRow("required text")
        << column("UserID", ColumnType::Text, 30, true)
        << "\"UserID\" VARCHAR(30) COLLATE NOCASE NOT NULL CHECK (length(\"UserID\") <= 30)";
    QTest::newRow("memo") << column("Note", ColumnType::Memo, 0, false) << "\"Note\" LONGTEXT COLLATE NOCASE";
    // SQLite takes a function call as a default only inside parentheses, whereas a plain number
    // such as -1 needs none.
    QTest::newRow("date now") << column("DateEntered", ColumnType::DateTime, 0, true, "Now()")
                              << "\"DateEntered\" DATETIME NOT NULL DEFAULT (datetime('now','localtime'))";
    QTest::newRow("quoted name") << column("Order", ColumnType::Integer, 0, true)
                                 << "\"Order\" INTEGER NOT NULL";
}

void TestTables::storageFormOfEachColumnType() {
    QFETCH(ColumnDef, column);
    QFETCH(QString, sql);
    // The whole text is compared, so spacing and the order of the clauses count too.
    QCOMPARE(schema::columnSql(column), sql);
}

void TestTables::builtColumnsMatchTheDefinitions() {
    QStringList expectedTables;
    for (const TableDef& t : schema::tables())
        expectedTables << t.name;
    // Both lists are sorted the same way, so only the set of tables matters here, not the order in
    // which the connection lists them. A table too many fails just like one that is missing.
    expectedTables.sort(Qt::CaseInsensitive);
    QStringList built = m_con->tableNames();
    built.sort(Qt::CaseInsensitive);
    QCOMPARE(built, expectedTables);

    for (const TableDef& t : schema::tables()) {
        const auto& cols = m_con->columns(t.name);
        // Must come before the loop: equal sizes keep t.columns.at(i) in range. Columns are then
        // matched by position, so their order in the table is tested along with their properties.
        QCOMPARE(cols.size(), t.columns.size());
        for (int i = 0; i < cols.size(); ++i) {
            const ColumnDef& d = t.columns.at(i);
            const auto& c = cols.at(i);
            const QByteArray where = (t.name + "." + d.name).toUtf8();
            QVERIFY2(c.name == d.name, where);
            QVERIFY2(c.type == d.typeCode(), where);
            QVERIFY2(c.definedSize == d.size, where);
            QVERIFY2(c.required == d.required, where);
            QVERIFY2(c.autoIncrement == d.autoIncrement, where);
            // The generating expression is long, so only its use of randomblob is looked for here.
            // errorLogRowsGetGeneratedGuids tests the values it produces.
            if (d.autoGenerate)
                QVERIFY2(c.defaultExpression.contains("randomblob"), where);
            else
                QVERIFY2(c.defaultExpression == expectedDefault(d),
                         where + " default " + c.defaultExpression.toUtf8());
        }
    }
}

void TestTables::builtIndexesMatchTheDefinitions() {
    // Together with the list per table below, the total rules out an index that belongs to no
    // definition.
    QCOMPARE(m_con->indexNames().size(), 59);
    for (const TableDef& t : schema::tables()) {
        QStringList expected;
        for (const schema::IndexDef& ix : t.indexes) {
            const QString stored = schema::storedIndexName(ix.name);
            expected << stored;
            // A key taken as text is an expression, which the engine lists without a name.
            QStringList keyColumns;
            // Each row of index_info describes one key column in key order, with the column's name
            // in field 2. For an expression that field is null and reads as an empty string.
            platform::db::Statement info(*m_con, QStringLiteral("PRAGMA index_info(%1)").arg(quoted(stored)));
            while (info.step())
                keyColumns << info.value(2).toString();
            QStringList expectedKeys;
            for (const QString& column : ix.columns)
                expectedKeys << (ix.textKeys.contains(column) ? QString() : column);
            QCOMPARE(keyColumns, expectedKeys);
            // Since index_info shows no expression, the stored CREATE INDEX text is the one place
            // where the conversion to text can be seen.
            const QString sql =
                m_con->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {stored})
                    .toString();
            for (const QString& column : ix.textKeys)
                QVERIFY2(sql.contains(QStringLiteral("(%1 || '')").arg(quoted(column))), qPrintable(sql));
            // Stays -1 when index_list does not mention the index, so the comparison below fails
            // instead of taking it for one that is not unique.
            int unique = -1;
            platform::db::Statement list(*m_con, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(t.name)));
            while (list.step()) {
                if (list.value(1).toString() == stored)
                    unique = list.value(2).toInt();
            }
            // The || binds tighter than the ?:, so either flag alone gives 1.
            QCOMPARE(unique, ix.primaryKey || ix.unique ? 1 : 0);
        }
        // Only the expected names are sorted, so this also relies on indexNames returning its list
        // in sorted order.
        expected.sort();
        QCOMPARE(m_con->indexNames(t.name), expected);
    }
}

void TestTables::trickyTables() {
    // ErrorLog has no ID: its key is a GUID the database makes.
    const TableDef* errorLog = schema::findTable("ErrorLog");
    QVERIFY(!errorLog->column("ID"));
    QCOMPARE(m_con->columns("ErrorLog").first().name, QStringLiteral("GUID"));
    QVERIFY(errorLog->column("GUID")->autoGenerate);

    // FamilyMedical keeps Order before Note.
    const auto& fm = m_con->columns("FamilyMedical");
    int order = -1, note = -1;
    for (int i = 0; i < fm.size(); ++i) {
        if (fm[i].name == QLatin1String("Order"))
            order = i;
        if (fm[i].name == QLatin1String("Note"))
            note = i;
    }
    // Both must be found, and next to each other: the -1 start values would otherwise let a
    // missing column slip through.
    QVERIFY(order >= 0 && order + 1 == note);

    undone(*m_con, [&] {
        // Attachment2 refuses a null FileDate although the column itself may be null.
        QVERIFY(!m_con->columns("Attachment")[4].required);
        const Error e = testsupport::expectError([&] {
            insertRow(*m_con, "Attachment", {{"PeopleID", 1}, {"FileLocation", "/tmp/a.pdf"}});
        });
        // A required column left null gives the same number, so the description is needed to show
        // that it was the index that refused the row.
        QCOMPARE(e.number(), dberr::NullNotAllowed);
        QVERIFY2(e.description().startsWith("Index or primary key cannot contain a Null value."),
                 qPrintable(e.description()));
        insertRow(*m_con, "Attachment",
                  {{"PeopleID", 1}, {"FileLocation", "/tmp/a.pdf"}, {"FileDate", QDate(2024, 1, 2)}});

        // DocumentsAvailable2 is unique: the same category and title twice is refused.
        const QVariantMap doc = {{"DocumentCategory", "RESOURCE DIRECTORY"},
                                 {"Document", "Resource Directory"},
                                 {"Description", "first"}};
        insertRow(*m_con, "DocumentsAvailable", doc);
        // Only the description differs, which shows that it is no part of the unique key.
        QVariantMap again = doc;
        again["Description"] = "second";
        QCOMPARE(testsupport::expectError([&] { insertRow(*m_con, "DocumentsAvailable", again); }).number(),
                 dberr::DuplicateKey);

        // CaseAssistiveItem2 (PeopleID, Order) is no key: two rows of one person may share an Order.
        const QVariantMap item = {{"PeopleID", 5}, {"AssistiveItemCode", "CANE"}, {"Order", 0}};
        insertRow(*m_con, "CaseAssistiveItem", item);
        insertRow(*m_con, "CaseAssistiveItem", item);

        // Login's only index is neither a key nor unique.
        const QVariantMap login = {{"UserID", "Ann"}, {"ComputerName", "DESK"}};
        insertRow(*m_con, "Login", login);
        insertRow(*m_con, "Login", login);
    });
    QCOMPARE(m_con->indexNames("CaseNote"), QStringList{"ix_CaseNote"});
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // another macro argument.
    QCOMPARE(m_con->indexNames("CaseAssistiveItem"),
             (QStringList{"ix_CaseAssistiveItem1", "ix_CaseAssistiveItem2"}));
}

void TestTables::textLongerThanItsSizeIsRefused() {
    // Every text column of every table: its size in characters fits (letters outside ASCII count
    // once), one more is refused with the database's "too small" error.
    int checked = 0;
    for (const TableDef& t : schema::tables()) {
        for (const ColumnDef& c : t.columns) {
            if (c.type != ColumnType::Text)
                continue;
            const QByteArray where = (t.name + "." + c.name).toUtf8();
            undone(*m_con, [&] {
                QVariantMap row = minimalRow(t);
                // U+00FC takes two bytes in UTF-8, so a column of size 30 gets 60 bytes here. The
                // insert passes only if characters are counted.
                row[c.name] = QString(c.size, QChar(0x00FC));
                insertRow(*m_con, t.name, row);
                // The first row is still in the table, so this one may repeat its key values. The
                // size error comes up all the same, because SQLite evaluates CHECK constraints
                // before unique indexes.
                row[c.name] = QString(c.size + 1, QLatin1Char('y'));
                const Error e = testsupport::expectError([&] { insertRow(*m_con, t.name, row); });
                QVERIFY2(e.number() == dberr::FieldTooSmall, where + ": " + e.description().toUtf8());
            });
            ++checked;
        }
    }
    // Without this the test would pass without testing anything if no text column were found.
    QVERIFY(checked > 0);
}

void TestTables::requiredColumnsRefuseNullsButTakeEmptyText() {
    for (const TableDef& t : schema::tables()) {
        for (const ColumnDef& c : t.columns) {
            // An auto-increment column is skipped because a null there is replaced by the next
            // number. Columns with a default stay in: a default fills a column that is left out,
            // not one that is given an explicit null.
            if (!c.required || c.autoIncrement)
                continue;
            const QByteArray where = (t.name + "." + c.name).toUtf8();
            undone(*m_con, [&] {
                QVariantMap row = minimalRow(t);
                row[c.name] = QVariant();
                const Error e = testsupport::expectError([&] { insertRow(*m_con, t.name, row); });
                QVERIFY2(e.number() == dberr::NullNotAllowed, where + ": " + e.description().toUtf8());
                if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
                    row[c.name] = QStringLiteral(""); // empty, not null
                    // No row is in the way: the refused insert above stored nothing, so the same
                    // key values can be used again.
                    insertRow(*m_con, t.name, row);
                }
            });
        }
    }
}

void TestTables::defaultsApplyWhenAColumnIsLeftOut() {
    for (const TableDef& t : schema::tables()) {
        undone(*m_con, [&] {
            // The stored time has whole seconds only. A row written at 10:00:00.900 reads back as
            // 10:00:00, earlier than the moment the test began, so the range is widened by two
            // seconds at each end.
            const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
            const QVariantMap row = minimalRow(t);
            insertRow(*m_con, t.name, row);
            // The table was empty before the insert, so the first record is the row just made.
            platform::db::Recordset rs(*m_con, QStringLiteral("SELECT * FROM %1").arg(quoted(t.name)));
            QVERIFY(!rs.eof());
            for (const ColumnDef& c : t.columns) {
                const QByteArray where = (t.name + "." + c.name).toUtf8();
                const QVariant v = rs.field(c.name).value();
                if (c.defaultValue == QLatin1String("Now()")) {
                    QVERIFY2(v.typeId() == QMetaType::QDateTime, where);
                    QVERIFY2(v.toDateTime() >= before &&
                                 v.toDateTime() <= QDateTime::currentDateTime().addSecs(2),
                             where);
                } else if (!c.defaultValue.isEmpty()) {
                    // Defaults other than Now() are numbers, so "-1" and a stored -1 both become
                    // -1 here.
                    QVERIFY2(v.toInt() == c.defaultValue.toInt(), where);
                } else if (!c.required && !row.contains(c.name)) {
                    // Left for last are nullable columns the insert did not name. Required columns
                    // without a default fall through untested: their value is either a sample from
                    // minimalRow or made by the database.
                    QVERIFY2(v.isNull(), where);
                }
            }
        });
    }
}

void TestTables::uniqueKeysRefuseDuplicatesWithoutRegardToCase() {
    undone(*m_con, [&] {
        insertRow(*m_con, "CodeTable",
                  {{"SystemType", "Ethnic"}, {"Code", "ASIAN"}, {"Description", "Asian"}, {"System", "Y"}});
        // The same code in another list is fine; in the same list it is refused, whatever its case.
        insertRow(*m_con, "CodeTable",
                  {{"SystemType", "Religion"}, {"Code", "ASIAN"}, {"Description", "Asian"}, {"System", "Y"}});
        const Error e = testsupport::expectError([&] {
            insertRow(*m_con, "CodeTable",
                      {{"SystemType", "ethnic"}, {"Code", "asian"}, {"Description", "x"}, {"System", "N"}});
        });
        QCOMPARE(e.number(), dberr::DuplicateKey);
        // Text compares without regard to case, as look-ups expect.
        QCOMPARE(m_con->scalar("SELECT count(*) FROM CodeTable WHERE Code = ?", {"Asian"}).toInt(), 2);
        // A primary key refuses a second row for the same person and code.
        insertRow(*m_con, "MedicalHistory", {{"PeopleID", 1}, {"CodeTableID", 7}, {"Response", 0}});
        // Response changes from 0 to 1 and the row is still refused, so Response is not part of
        // the key.
        QCOMPARE(
            testsupport::expectError([&] {
                insertRow(*m_con, "MedicalHistory", {{"PeopleID", 1}, {"CodeTableID", 7}, {"Response", 1}});
            }).number(),
            dberr::DuplicateKey);
    });
}

void TestTables::errorLogRowsGetGeneratedGuids() {
    // The form of a random GUID, version 4: the third group starts with 4 and the fourth with 8,
    // 9, A or B. Braces and capital letters are required as well.
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
    undone(*m_con, [&] {
        // GUID and DateEntered are left out on purpose, so that both have to come from the
        // database.
        const QVariantMap row = {{"UserID", "Ann"},   {"ComputerName", "DESK"}, {"KVPVersion", "1.0.0"},
                                 {"SubName", "Main"}, {"ErrorNumber", 5},       {"ErrorDescription", "x"}};
        // The rows are alike in every value given, so only the generated GUID can tell them apart.
        for (int i = 0; i < 200; ++i)
            insertRow(*m_con, "ErrorLog", row);
        platform::db::Recordset rs(*m_con, "SELECT GUID, DateEntered FROM ErrorLog");
        QSet<QString> seen;
        for (; !rs.eof(); rs.moveNext()) {
            const QString guid = rs.field(0).value().toString();
            QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
            seen.insert(guid);
            QVERIFY(!rs.field(1).value().isNull());
        }
        // A set keeps equal values once, so 200 entries mean that all rows were read and no two
        // share a GUID.
        QCOMPARE(seen.size(), 200);
        // The writer never sets it, and the key refuses a null.
        QVariantMap withNull = row;
        withNull["GUID"] = QVariant();
        QCOMPARE(testsupport::expectError([&] { insertRow(*m_con, "ErrorLog", withNull); }).number(),
                 dberr::NullNotAllowed);
    });
}

// Supplies a main with a core application only, so the test needs no display. The moc output is
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
