/*
 * Runs the recordset against a temporary SQLite database holding five known rows. Each test builds
 * its own Fixture, so no test depends on what another left behind. Reads go through a snapshot
 * walked with eof() and moveNext(); writes need LockType::Pessimistic and pass through a pending
 * state that update() saves and cancelUpdate() drops. Many checks then query the connection
 * directly, which shows what the table holds and not just what the recordset remembers. Misuse is
 * checked by the error number that expectError catches.
 */
#include "TestSupport.h"
#include "platform/database/Recordset.h"

#include <QtTest>

using namespace platform;
using namespace platform::db;
using testsupport::expectError;
using testsupport::TempDatabase;

namespace {
// SQLite does not enforce the length in VARCHAR(n), so the CHECK clauses do it, and the field size
// tests rely on them. NOCASE on Code carries over to the unique index, so "c1" would collide with
// "C1". Other is there only for the join that an editable recordset must refuse.
const char* const Ddl = R"(
CREATE TABLE "Item" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Code" VARCHAR(10) COLLATE NOCASE NOT NULL CHECK (length("Code") <= 10),
  "Name" VARCHAR(20) COLLATE NOCASE CHECK (length("Name") <= 20),
  "Qty" INTEGER,
  "Due" DATETIME,
  "Active" INTEGER NOT NULL DEFAULT 1,
  "DateEntered" DATETIME NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE UNIQUE INDEX "ix_Code" ON "Item" ("Code");
CREATE TABLE "Other" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "ItemID" INTEGER);
)";

// Supplies a new database with the rows C1 to C5, whose IDs 1 to 5 follow from the insert order.
class Fixture {
public:
    Fixture() {
        c.executeScript(QString::fromUtf8(Ddl));
        // For i = 3 this stores Code "C3", Name "Name 3" and Qty 30. Due stays null and Active
        // takes its default of 1.
        for (int i = 1; i <= 5; ++i)
            c.execute(QStringLiteral("INSERT INTO Item (Code, Name, Qty) VALUES (?, ?, ?)"),
                      {QStringLiteral("C%1").arg(i), QStringLiteral("Name %1").arg(i), i * 10});
    }
    TempDatabase db;
    // Must stay declared after db: members are initialised in declaration order, and this
    // reference is taken from db before the constructor body uses it.
    Connection& c = db.connection();
    int count() { return c.scalar(QStringLiteral("SELECT count(*) FROM Item")).toInt(); }
};
} // namespace

// Qt Test calls the private slots as tests. The slot ending in _data is not a test itself: it
// fills the table from which the slot of the same name is run once per row.
class TestRecordset : public QObject {
    Q_OBJECT
private slots:
    void readsRowsInOrder();
    void keepsItsSnapshotWhenTheConnectionWrites();
    void navigatesBackAndCounts();
    void addNewWritesOnlyWrittenColumns();
    void rowsAddedOneAfterAnotherKeepTheirOwnValues();
    void updatesAndDeletesByRow();
    void cancelLeavesRowsAsTheyWere();
    void refusesValuesTheColumnCannotTake_data();
    void refusesValuesTheColumnCannotTake();
    void failedUpdateKeepsTheRowPending();
    void readOnlyAndMisuseAreErrors();
    void fieldMetadataComesFromTheFile();
};

void TestRecordset::readsRowsInOrder() {
    Fixture f;
    // Qty runs 10, 20, 30, 40, 50, so a bound 15 drops C1 alone.
    Recordset rs(f.c, QStringLiteral("SELECT Code, Qty FROM Item WHERE Qty > ? ORDER BY Qty"), {15});
    QStringList codes;
    while (!rs.eof()) {
        // The column is selected as "Code" and asked for as "code": field names are matched
        // without regard to case.
        codes << rs.value(QStringLiteral("code")).toString();
        rs.moveNext();
    }
    QCOMPARE(codes, (QStringList{"C2", "C3", "C4", "C5"}));
    // Past the last row both moving on and reading a value raise an error, so a loop must test
    // eof() first.
    QCOMPARE(expectError([&] { rs.moveNext(); }).number(), dberr::NoCurrentRecord);
    QCOMPARE(expectError([&] { rs.field(0).value(); }).number(), dberr::NoCurrentRecord);

    // A condition of 0 is false for every row. An empty result is at its beginning and its end at
    // once.
    Recordset none(f.c, QStringLiteral("SELECT * FROM Item WHERE 0"));
    QVERIFY(none.eof());
    QVERIFY(none.bof());
    QCOMPARE(none.recordCount(), 0);
    QCOMPARE(none.fieldCount(), 7); // fields are known without rows
}

void TestRecordset::keepsItsSnapshotWhenTheConnectionWrites() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT ID, Code FROM Item ORDER BY ID"));
    // Starting at the second row leaves C2 to C5 to visit, which is where the 4 below comes from.
    rs.moveNext(); // at C2
    // Writing the table being read (a common pattern: read the list, change each row).
    int visited = 0;
    while (!rs.eof()) {
        f.c.execute(QStringLiteral("INSERT INTO Item (Code) VALUES (?)"),
                    {rs.value(QStringLiteral("Code")).toString() + "x"});
        // One row added and one deleted per pass keeps the table at five: C1 and the four new
        // codes ending in "x". The ID still comes from the snapshot, so the delete hits the row
        // being visited and not the one just added.
        f.c.execute(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {rs.value(QStringLiteral("ID"))});
        ++visited;
        rs.moveNext();
    }
    QCOMPARE(visited, 4); // the rows added meanwhile are not visited
    QCOMPARE(f.count(), 5);

    // A rollback under an open reader does not disturb it either.
    f.c.beginTransaction();
    // Opened inside the transaction and before the delete, so its snapshot has the five rows
    // whatever happens to the table afterwards.
    Recordset again(f.c, QStringLiteral("SELECT Code FROM Item ORDER BY ID"));
    f.c.execute(QStringLiteral("DELETE FROM Item"));
    f.c.rollback();
    int n = 0;
    for (; !again.eof(); again.moveNext())
        ++n;
    QCOMPARE(n, 5);
}

void TestRecordset::navigatesBackAndCounts() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT Code FROM Item ORDER BY ID"));
    rs.moveNext();
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C3"));
    // From C3 on, the rows C3, C4 and C5 remain.
    QCOMPARE(rs.recordCount(), 3); // what is left of the snapshot from the current row
    rs.moveLast();
    QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C5"));
    rs.movePrevious();
    QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C4"));
    // The first row is now C3, where the recordset stood when it was counted. C1 and C2 were
    // passed before that and are not returned to.
    rs.moveFirst();
    QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C3"));

    Recordset whole(f.c, QStringLiteral("SELECT Code FROM Item"));
    // Counting does not move the current row: the next check still reads the first one.
    QCOMPARE(whole.recordCount(), 5);
    QCOMPARE(whole.value(QStringLiteral("Code")).toString(), QStringLiteral("C1"));
}

void TestRecordset::addNewWritesOnlyWrittenColumns() {
    Fixture f;
    // No row has the ID -1, so this opens an empty recordset that knows the table's columns and
    // can take new rows.
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Item WHERE ID = -1"), {}, LockType::Pessimistic);
    QVERIFY(rs.eof());
    rs.addNew();
    QCOMPARE(rs.editMode(), EditMode::Add);
    rs[QStringLiteral("Code")] = QStringLiteral("NEW");
    // Text given to a date column is read month first, so this is March 4 and not April 3.
    rs[QStringLiteral("Due")] = QStringLiteral("3/4/2022 10:30 AM");
    rs.update();
    QCOMPARE(rs.editMode(), EditMode::None);
    // The new row's ID and the database's defaults are read back.
    QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 6);
    QCOMPARE(rs.value(QStringLiteral("Active")).toInt(), 1);
    QVERIFY(rs.value(QStringLiteral("DateEntered")).toDateTime().isValid());
    QVERIFY(rs.field(QStringLiteral("Name")).isNull());
    QCOMPARE(rs.value(QStringLiteral("Due")).toDateTime(), QDateTime(QDate(2022, 3, 4), QTime(10, 30)));
    // Finds the row stored as "NEW" because the column compares without case, and shows that the
    // date was stored and not only kept in the recordset.
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT Due FROM Item WHERE Code = 'new'")).toDateTime(),
             QDateTime(QDate(2022, 3, 4), QTime(10, 30)));

    // A row with nothing written takes every default; here the required Code refuses that.
    rs.addNew();
    QCOMPARE(expectError([&] { rs.update(); }).number(), dberr::NullNotAllowed);
    // The refused row is still pending after the error, so it is dropped here. The count of 6 is
    // the five fixture rows and "NEW".
    rs.cancelUpdate();
    QCOMPARE(f.count(), 6);
}

void TestRecordset::rowsAddedOneAfterAnotherKeepTheirOwnValues() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Item WHERE ID = -1"), {}, LockType::Pessimistic);
    rs.addNew();
    rs[QStringLiteral("Code")] = QStringLiteral("A");
    rs[QStringLiteral("Name")] = QStringLiteral("first");
    rs[QStringLiteral("Qty")] = 7;
    rs.update();
    // The next row starts empty: nothing of the row before is written with it.
    rs.addNew();
    QVERIFY(rs.field(QStringLiteral("Name")).isNull());
    rs[QStringLiteral("Code")] = QStringLiteral("B");
    // Calling addNew() while a row is pending saves that row first, just as moving on does for an
    // edited one.
    rs.addNew(); // saves B
    rs[QStringLiteral("Code")] = QStringLiteral("C");
    rs[QStringLiteral("Qty")] = qlonglong(9);
    rs.update();
    // Asks the table itself for nulls. Had "first" or 7 carried over from row A, or had empty text
    // been written in place of null, the count would be 0.
    QCOMPARE(
        f.c.scalar(QStringLiteral("SELECT count(*) FROM Item WHERE Code = 'B' AND Name IS NULL AND Qty IS "
                                  "NULL")),
        QVariant(qlonglong(1)));

    // Every added row reads back as the table holds it, the first as well as the last.
    QStringList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << rs.value(QStringLiteral("Code")).toString() + "/" +
                    rs.value(QStringLiteral("Name")).toString() + "/" +
                    rs.value(QStringLiteral("Qty")).toString() + "/" +
                    rs.value(QStringLiteral("Active")).toString();
    // The parts are Code, Name, Qty and Active. A null turns into empty text, hence "B///1", and
    // the closing 1 is the database's default. The rows belong to the recordset although its query
    // matched none of them.
    QCOMPARE(rows, (QStringList{"A/first/7/1", "B///1", "C//9/1"}));

    // An added row removed before it was read back reads as empty.
    rs.addNew();
    rs[QStringLiteral("Code")] = QStringLiteral("D");
    rs.update();
    // Deleting through the connection, before any field of the new row is read, shows that the row
    // is fetched when first asked for and not by update().
    f.c.execute(QStringLiteral("DELETE FROM Item WHERE Code = 'D'"));
    QVERIFY(rs.field(QStringLiteral("Code")).isNull());
}

void TestRecordset::updatesAndDeletesByRow() {
    Fixture f;
    {
        // The query does not select the ID, yet edits and deletes must still reach the right row.
        // It yields C3, C4 and C5 with 30, 40 and 50.
        Recordset rs(f.c, QStringLiteral("SELECT Code, Qty FROM Item WHERE Qty >= 30 ORDER BY Qty"), {},
                     LockType::Pessimistic);
        QCOMPARE(rs.recordCount(), 3);
        rs[QStringLiteral("Qty")] = QStringLiteral("31");
        QCOMPARE(rs.editMode(), EditMode::InProgress);
        // The value read from the table stays available beside the pending one until the change is
        // saved.
        QCOMPARE(rs.field(QStringLiteral("Qty")).originalValue().toInt(), 30);
        rs.moveNext(); // moving on saves the change
        rs.deleteCurrent();
        // Deleting does not step to the next row: this move goes from the deleted C4 to C5.
        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C5"));
        rs[QStringLiteral("Qty")] = 55.4; // whole numbers only in an integer column
        // No move follows this edit to save it, so it is saved explicitly.
        rs.update();
    }
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT Qty FROM Item WHERE Code = 'C3'")).toInt(), 31);
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT count(*) FROM Item WHERE Code = 'C4'")).toInt(), 0);
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT Qty FROM Item WHERE Code = 'C5'")).toInt(), 55);
    QCOMPARE(f.count(), 4);
}

void TestRecordset::cancelLeavesRowsAsTheyWere() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Item ORDER BY ID"), {}, LockType::Pessimistic);
    rs[QStringLiteral("Name")] = QStringLiteral("changed");
    // A pending value is what the recordset reads back, even before it is saved.
    QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("changed"));
    rs.cancelUpdate();
    QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("Name 1"));
    rs.addNew();
    rs[QStringLiteral("Code")] = QStringLiteral("Z");
    rs.cancelUpdate();
    // Giving up a new row returns to the row that was current before addNew().
    QCOMPARE(rs.value(QStringLiteral("Code")).toString(), QStringLiteral("C1"));
    rs.close();
    QCOMPARE(f.count(), 5);
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT Name FROM Item WHERE ID = 1")).toString(),
             QStringLiteral("Name 1"));
}

// The whole number cases lie just outside 32 bits: 3000000000 is above 2147483647 and -3000000000
// below -2147483648. "2/30/2021" is well formed, but February 2021 had 28 days.
void TestRecordset::refusesValuesTheColumnCannotTake_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("word in a number") << "Qty" << QVariant("ten");
    QTest::newRow("sql in a number") << "Qty" << QVariant("1; DELETE FROM Item");
    QTest::newRow("too large") << "Qty" << QVariant(1e12);
    QTest::newRow("too large a whole number") << "Qty" << QVariant(qlonglong(3000000000));
    QTest::newRow("too small a whole number") << "Qty" << QVariant(qlonglong(-3000000000));
    QTest::newRow("no date") << "Due" << QVariant("abc");
    QTest::newRow("no such day") << "Due" << QVariant("2/30/2021");
}

void TestRecordset::refusesValuesTheColumnCannotTake() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Item ORDER BY ID"), {}, LockType::Pessimistic);
    // The assignment itself raises the error, without waiting for update(). A refused value also
    // starts no edit, so the mode stays None.
    QCOMPARE(expectError([&] { rs[field] = value; }).number(), dberr::TypeMismatch);
    QCOMPARE(rs.editMode(), EditMode::None);
    QCOMPARE(f.count(), 5);
}

void TestRecordset::failedUpdateKeepsTheRowPending() {
    Fixture f;
    Recordset rs(f.c, QStringLiteral("SELECT * FROM Item ORDER BY ID"), {}, LockType::Pessimistic);
    rs[QStringLiteral("Code")] = QStringLiteral("C2"); // duplicate
    // Uniqueness is known only to the database, so the assignment passes and the save fails. The
    // row stays in edit, and correcting the one field is enough to save it.
    QCOMPARE(expectError([&] { rs.update(); }).number(), dberr::DuplicateKey);
    QCOMPARE(rs.editMode(), EditMode::InProgress);
    rs[QStringLiteral("Code")] = QStringLiteral("C1-new");
    rs.update();
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT Code FROM Item WHERE ID = 1")).toString(),
             QStringLiteral("C1-new"));
    // One character over the 20 allowed for Name. Length, like uniqueness, is refused on saving.
    rs[QStringLiteral("Name")] = QString(21, 'x');
    QCOMPARE(expectError([&] { rs.update(); }).number(), dberr::FieldTooSmall);
}

void TestRecordset::readOnlyAndMisuseAreErrors() {
    Fixture f;
    // Opened without a lock type, a recordset is read-only.
    Recordset ro(f.c, QStringLiteral("SELECT * FROM Item"));
    QVERIFY(!ro.isEditable());
    QCOMPARE(expectError([&] { ro[QStringLiteral("Name")] = QStringLiteral("x"); }).number(), dberr::Generic);
    QCOMPARE(expectError([&] { ro.addNew(); }).number(), dberr::Generic);
    QCOMPARE(expectError([&] { ro.field(QStringLiteral("Nope")); }).number(), dberr::ItemNotFound);
    // An editable recordset over two tables is refused on opening, before any value is written.
    QCOMPARE(expectError([&] {
                 Recordset j(f.c, QStringLiteral("SELECT Item.ID, Other.ItemID FROM Item, Other"), {},
                             LockType::Pessimistic);
             }).number(),
             dberr::Generic);
    QCOMPARE(expectError([&] { Recordset s(f.c, QStringLiteral("SELEC * FROM Item")); }).number(),
             dberr::SyntaxError);
    ro.close();
    QCOMPARE(ro.state(), 0);
    QCOMPARE(expectError([&] { ro.eof(); }).number(), dberr::NotOpen);
    Recordset rw(f.c, QStringLiteral("SELECT * FROM Item"), {}, LockType::Pessimistic);
    // The ID cannot be assigned even in an editable recordset.
    QCOMPARE(expectError([&] { rw[QStringLiteral("ID")] = 9; }).number(), dberr::Generic);
}

void TestRecordset::fieldMetadataComesFromTheFile() {
    Fixture f;
    // The aggregate without GROUP BY folds the five rows into one, and N has no declared column
    // type to report.
    Recordset rs(f.c, QStringLiteral("SELECT Name, Code, Qty, Due, count(*) AS N FROM Item"));
    QCOMPARE(rs.field(QStringLiteral("Name")).type(), adtype::VarWChar);
    QCOMPARE(rs.field(QStringLiteral("Name")).definedSize(), 20);
    QCOMPARE(rs.field(QStringLiteral("Name")).attributes(), fldattr::NullableShortText);
    // Code is NOT NULL, so it must not report the attributes of a nullable text column.
    QVERIFY(rs.field(QStringLiteral("Code")).attributes() != fldattr::NullableShortText);
    QCOMPARE(rs.field(QStringLiteral("Qty")).type(), adtype::Integer);
    QCOMPARE(rs.field(QStringLiteral("Due")).type(), adtype::Date);
    QCOMPARE(rs.field(QStringLiteral("N")).type(), adtype::Integer);
    // Positions count from 0, so 4 is the fifth column, N.
    QCOMPARE(rs.field(4).value().toInt(), 5);
}

// The tests need no window system, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
