/*
 * Exercises connections, statements and recordsets on encrypted SQLite files: opening and refusing
 * files, key derivation, transactions, bound values, storage rules, column descriptions and a file
 * replaced while it is open. Each case that needs a file makes its own TempDatabase, so no rows
 * pass from one case to the next. Derived keys outlive a connection, which is why the case that
 * counts derivations clears them first. Failures are caught with expectError and told apart by
 * their dberr number. Where the connection's own answer is not proof enough, a case compares the
 * bytes of the file or calls the SQLite engine directly.
 */
#include "TestSupport.h"
#include "platform/database/DatabaseFile.h"
#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"

#include <QFile>
#include <QtTest>

#include <cstdio>
#include <sqlite3.h>

using namespace platform;
using namespace platform::db;
using testsupport::expectError;
using testsupport::TempDatabase;
using testsupport::TestKey;

namespace {
// A table in the storage form every table of the program has.
const char* const PersonDdl = R"(
CREATE TABLE "Person" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "UserID" VARCHAR(30) COLLATE NOCASE NOT NULL CHECK (length("UserID") <= 30),
  "Name" VARCHAR(10) COLLATE NOCASE CHECK (length("Name") <= 10),
  "Note" LONGTEXT COLLATE NOCASE,
  "Active" INTEGER NOT NULL DEFAULT 1,
  "DateEntered" DATETIME NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE UNIQUE INDEX "ix_UserID" ON "Person" ("UserID");
)";
} // namespace

// Has no fields, so the slots share nothing through the object and can be run singly or in another
// order.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void openNeverCreates();
    void readOnlyOpenReadsAndNeverWrites();
    void refusesWrongKeyAndForeignFiles_data();
    void refusesWrongKeyAndForeignFiles();
    void closedConnectionRefusesWork();
    void emptyTextAndNullStayApart();
    void statementTextIsTheValueAsText_data();
    void statementTextIsTheValueAsText();
    void enforcesStorageRules();
    void duplicateKeyIsRecognisable();
    void rollbackUndoesCreatedTables();
    void nestedTransactions();
    void bindsValuesNeverSplicesThem();
    void describesDeclaredColumns();
    void followsAFileReplacedUnderIt();
    void filesUseTheProgramsPageSize();
    void aKeyIsDerivedOncePerFileAndPassphrase();
};

namespace {
// Opens a file through the bare engine with its passphrase and a page size; the result of reading it.
int rawRead(const QString& path, const QString& key, int pageSize) {
    // The order of the calls matters: the key comes first, then the page size, and only then a
    // read. Opening alone does not touch the content, so a wrong key or page size first shows in
    // the SELECT. After a failure the remaining steps are skipped and its code is returned.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray k = key.toUtf8();
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, k.constData(), int(k.size()));
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Also runs after a failed open, since SQLite usually hands out a handle even then. Closing a
    // null handle does nothing.
    sqlite3_close(db);
    return rc;
}
} // namespace

// Made, opened and exported, a file has 4 KB pages; one with the engine's older 1 KB default is
// refused with the message of a wrong key, and changes nothing.
void TestConnection::filesUseTheProgramsPageSize() {
    TempDatabase db;
    Connection& c = db.connection();
    c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20))"));
    c.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')"));
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA page_size")).toInt(), PageSize);
    QCOMPARE(PageSize, 4096);
    // Closed before the file is exported and read through separate handles.
    c.close();
    const QString exported = db.filePath(QStringLiteral("exported.mdb"));
    exportDatabase(db.path(), TestKey, exported);
    for (const QString& path : {db.path(), exported}) {
        QCOMPARE(rawRead(path, TestKey, 4096), SQLITE_OK);
        // The mask reduces an extended result code to its primary one. With pages of 1024 bytes
        // the first page of a 4096-byte file does not decrypt, which the engine reports as not
        // being a database.
        QCOMPARE(rawRead(path, TestKey, 1024) & 0xff, SQLITE_NOTADB);
        Connection reopened;
        reopened.open(path, TestKey);
        QCOMPARE(reopened.scalar(QStringLiteral("SELECT Name FROM T")).toString(), QStringLiteral("kept"));
        QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096);
    }

    // A file of the older page size.
    const QString older = db.filePath(QStringLiteral("older.mdb"));
    {
        // The braces end with the raw handle closed, so the file is complete before its bytes are
        // taken below.
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(older).constData(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        const QByteArray k = TestKey.toUtf8();
        sqlite3_key(raw, k.constData(), int(k.size()));
        // The page size has to be set after the key and before CREATE TABLE, because the first
        // write fixes it for the file.
        QCOMPARE(sqlite3_exec(raw, "PRAGMA cipher_page_size = 1024; CREATE TABLE T (Name TEXT);", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
    }
    const QByteArray before = [&] {
        QFile f(older);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Connection refused;
    QCOMPARE(expectError([&] { refused.open(older, TestKey); }).number(), dberr::NotValidPassword);
    // A refused open must leave the connection closed, not half open with an unusable handle.
    QVERIFY(!refused.isOpen());
    QFile f(older);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Byte for byte, so even a changed header or counter in the refused file would show.
    QCOMPARE(f.readAll(), before);
}

// The key derived for a file's salt and a passphrase serves every later open of that file; a wrong
// passphrase, a file with a new salt and a fresh start each need their own derivation.
void TestConnection::aKeyIsDerivedOncePerFileAndPassphrase() {
    TempDatabase db;
    db.connection().execute(QStringLiteral("CREATE TABLE T (Name TEXT)"));
    db.connection().close();
    // Making the TempDatabase has already derived a key for this file. Without clearing it the
    // first count below would be 0 instead of 1.
    forgetDerivedKeys();
    // Returns how many derivations one step caused. The counter goes on across steps, so only the
    // difference before and after means anything.
    const auto derivedBy = [](auto&& step) {
        const int before = keyDerivations();
        step();
        return keyDerivations() - before;
    };
    Connection c;
    QCOMPARE(derivedBy([&] { c.open(db.path(), TestKey); }), 1);
    // Opens again on a connection that is already open, with the same file and passphrase, so the
    // key from the line above serves.
    QCOMPARE(derivedBy([&] { c.open(db.path(), TestKey); }), 0);
    Connection second;
    QCOMPARE(derivedBy([&] { second.openSameAs(c); }), 0);
    QCOMPARE(derivedBy([&] { second.openReadOnly(db.path(), TestKey); }), 0);
    // Reading a table shows that the reused key really decrypts the file, which a count of 0
    // derivations alone would not.
    QCOMPARE(second.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    second.close();

    // A wrong passphrase is still refused, and spoils nothing for the right one.
    Connection wrong;
    // At least one, not exactly one: the test leaves open how many attempts a refusal takes.
    QVERIFY(derivedBy([&] {
                QCOMPARE(expectError([&] { wrong.open(db.path(), QStringLiteral("wrong")); }).number(),
                         dberr::NotValidPassword);
            }) >= 1);
    QVERIFY(!wrong.isOpen());
    // The same object that was just refused now opens the file, and the right key is still
    // remembered.
    QCOMPARE(derivedBy([&] { wrong.open(db.path(), TestKey); }), 0);
    wrong.close();

    // Another file in its place has its own salt: its key is derived, and it opens.
    c.close();
    const QString other = db.filePath(QStringLiteral("other.mdb"));
    QCOMPARE(derivedBy([&] { Connection::create(other, TestKey); }), 1);
    QCOMPARE(derivedBy([&] { c.open(other, TestKey); }), 0); // made here: its key is known
    c.close();
    QVERIFY(QFile::remove(db.path()));
    QVERIFY(QFile::rename(other, db.path()));
    // The path now leads to a file with another salt, yet nothing is derived: the key made by
    // create() is found for this file although it was moved. A key remembered by path alone would
    // be the old file's and fail.
    QCOMPARE(derivedBy([&] { c.open(db.path(), TestKey); }), 0);
    // The new file was created empty, so the missing table proves that it, and not the removed
    // one, was opened.
    QVERIFY(!c.tableExists(QStringLiteral("T")));
    c.close();

    forgetDerivedKeys();
    QCOMPARE(derivedBy([&] { c.open(db.path(), TestKey); }), 1);
}

void TestConnection::readOnlyOpenReadsAndNeverWrites() {
    TempDatabase db;
    db.connection().execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20))"));
    db.connection().execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("a")});
    db.connection().close();
    const QString missing = db.filePath(QStringLiteral("missing.mdb"));
    Connection c;
    QCOMPARE(expectError([&] { c.openReadOnly(missing, TestKey); }).number(), dberr::FileNotFound);
    // The failed open must not leave an empty file behind, which a later open would then find.
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(expectError([&] { c.openReadOnly(db.path(), QStringLiteral("wrong")); }).number(),
             dberr::NotValidPassword);
    c.openReadOnly(db.path(), TestKey);
    QCOMPARE(c.scalar(QStringLiteral("SELECT Name FROM T")).toString(), QStringLiteral("a"));
    // Any error number except -1 will do, as only the refusal matters. The count that follows
    // confirms that no row was added.
    QVERIFY(expectError([&] { c.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('b')")); }).number() !=
            -1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
}

void TestConnection::openNeverCreates() {
    TempDatabase db;
    const QString missing = db.filePath(QStringLiteral("missing.mdb"));
    Connection c;
    const Error e = expectError([&] { c.open(missing, TestKey); });
    QCOMPARE(e.number(), dberr::FileNotFound);
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!c.isOpen());
    QCOMPARE(c.state(), 0);

    // The connection that failed on the missing file is used again, so a failed open must leave it
    // fit for another.
    c.open(db.path(), TestKey);
    QCOMPARE(c.state(), 1);
    QVERIFY(c.tableNames().isEmpty());

    // create() refuses to overwrite a file.
    QCOMPARE(expectError([&] { Connection::create(db.path(), TestKey); }).number(), dberr::Generic);
}

// The content column also selects the case: empty, "truncated" and "zero bytes" are markers that
// the test turns into a key or a file of its own, while other content is written to a file as it
// stands.
void TestConnection::refusesWrongKeyAndForeignFiles_data() {
    QTest::addColumn<QByteArray>("content"); // empty: use the real database, opened with a wrong key
    QTest::addColumn<long>("number");
    QTest::newRow("wrong key") << QByteArray() << dberr::NotValidPassword;
    // 200 times 30 bytes makes 6000, more than one page of 4096, so the file is not refused merely
    // for being short.
    QTest::newRow("text file") << QByteArray("hello, this is not a database\n").repeated(200)
                               << dberr::NotValidPassword;
    // The length 16 is given because the header ends in a zero byte, which would otherwise be cut
    // off. With 4080 zeros after it the file is exactly one page of 4096 bytes.
    QTest::newRow("plain sqlite header")
        << QByteArray("SQLite format 3\0", 16).append(QByteArray(4080, '\0')) << dberr::NotValidPassword;
    QTest::newRow("truncated") << QByteArray("truncated") << dberr::NotValidPassword;
    // An empty file is a database that lost its content, never a new database to build into.
    QTest::newRow("empty file") << QByteArray("zero bytes") << dberr::Unrecognized;
}

void TestConnection::refusesWrongKeyAndForeignFiles() {
    QFETCH(QByteArray, content);
    QFETCH(long, number);
    TempDatabase db;
    db.connection().executeScript(QString::fromUtf8(PersonDdl));
    db.connection().execute(QStringLiteral("INSERT INTO Person (UserID) VALUES (?)"), {QStringLiteral("a")});
    db.connection().close();

    QString path = db.path();
    QString key = TestKey;
    if (content.isEmpty()) {
        key = QStringLiteral("Wr0ng-Key_123");
    } else if (content == "truncated") {
        // The first half of a real database.
        QFile f(db.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The 100 bytes less make the cut fall inside a page. A file of 32768 bytes would give
        // 16284, which is three whole pages and 3996 bytes of a fourth.
        const QByteArray half = f.read(f.size() / 2 - 100);
        path = db.filePath(QStringLiteral("half.mdb"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(half);
    } else if (content == "zero bytes") {
        path = db.filePath(QStringLiteral("empty.mdb"));
        QFile out(path);
        // Opening for writing creates the file, and nothing is written, so it stays at zero bytes.
        QVERIFY(out.open(QIODevice::WriteOnly));
    } else {
        path = db.filePath(QStringLiteral("foreign.mdb"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // Taken after the blocks above have ended and their QFile objects have flushed and closed, so
    // this is the finished file.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    Connection c;
    const Error e = expectError([&] {
        c.open(path, key);
        // A truncated file may open and fail at its first read of the missing pages.
        Recordset rs(c, QStringLiteral("SELECT * FROM Person"));
        while (!rs.eof())
            rs.moveNext();
    });
    // Unrecognized is accepted for every row, because damage may be noticed in the open or only in
    // a later read.
    QVERIFY2(e.number() == number || e.number() == dberr::Unrecognized, qPrintable(e.description()));
    // The message must not give away a key that was tried. The second half exempts the rows that
    // use TestKey, so in effect this tests the wrong-key row.
    QVERIFY(!e.description().contains(key) || key == TestKey);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // the file is never changed by a failed open
}

void TestConnection::closedConnectionRefusesWork() {
    Connection c;
    QCOMPARE(expectError([&] { c.execute(QStringLiteral("SELECT 1")); }).number(), dberr::NotOpen);
    // The recordset runs its query in the constructor, so the error already comes from there and
    // no object is made.
    QCOMPARE(expectError([&] { Recordset rs(c, QStringLiteral("SELECT 1")); }).number(), dberr::NotOpen);
}

void TestConnection::emptyTextAndNullStayApart() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    // An empty string goes into a NOT NULL column and must be accepted, while the invalid QVariant
    // stands for null.
    c.execute(QStringLiteral("INSERT INTO Person (UserID, Name) VALUES (?, ?)"),
              {QStringLiteral(""), QVariant()});
    c.execute(QStringLiteral("INSERT INTO Person (UserID, Name) VALUES (?, ?)"),
              {QStringLiteral("b"), QStringLiteral("")});
    Recordset rs(c, QStringLiteral("SELECT UserID, Name FROM Person ORDER BY ID"));
    QVERIFY(!rs.field(0).isNull());
    // Qt treats a null and an empty QString as equal, so this comparison cannot tell them apart.
    // The isNull tests on the fields do that.
    QCOMPARE(rs.field(0).value().toString(), QString());
    QVERIFY(rs.field(1).isNull());
    rs.moveNext();
    QVERIFY(!rs.field(1).isNull());
    QCOMPARE(rs.field(1).value().toString(), QString());
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE Name IS NULL")).toInt(), 1);
}

void TestConnection::statementTextIsTheValueAsText_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal, so that the engine stores it in its own class
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const char* column, const char* stored, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(column) << QString::fromUtf8(stored)
                            << QString::fromUtf8(text);
    };
    row("null", "Words", "NULL", "");
    row("empty text", "Words", "''", "");
    row("text", "Words", "'Zo\u00eb Moss'", "Zo\u00eb Moss");
    // The column has text affinity, so the zeros stay. In a number column the engine would turn
    // '007' into 7.
    row("digits in a text column", "Words", "'007'", "007");
    row("integer", "Number", "42", "42");
    // Below the 32-bit minimum of -2147483648, so a value read as a 32-bit integer would come out
    // wrong.
    row("integer beyond 32 bits", "Number", "-9000000000", "-9000000000");
    // SQLite converts text in an integer column only if all of it reads as a number, so '12a' is
    // stored as text.
    row("text in a number column", "Number", "'12a'", "12a");
    row("whole real", "Amount", "2.0", "2");
    row("real", "Amount", "2.5", "2.5");
    // A time of midnight is left out of the text, so this value shows as a date alone, while 14:30
    // in the next row brings the time with it.
    row("date alone", "Stamp", "'2024-03-05 00:00:00'", "3/5/2024");
    row("date and time", "Stamp", "'2024-03-05 14:30:00'", "3/5/2024 2:30:00 PM");
    row("no date in a date column", "Stamp", "'soon'", "soon");
    row("number in a date column", "Stamp", "20240305", "20240305");
    row("null date", "Stamp", "NULL", "");
    // The bytes 48 and 69 in hexadecimal are the letters H and i, so the blob is read as
    // characters.
    row("blob", "Data", "x'4869'", "Hi");
}

// A statement's text of a column is the column's value as conv::toText writes it, whatever the
// engine stored, read straight for texts and integers or through the value for the rest.
void TestConnection::statementTextIsTheValueAsText() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, text);
    TempDatabase db;
    Connection& c = db.connection();
    c.execute(QStringLiteral("CREATE TABLE Cells (ID INTEGER PRIMARY KEY, Words VARCHAR(20), Number INTEGER, "
                             "Amount DOUBLE, Stamp DATETIME, Data BLOB)"));
    // The literal is put into the SQL as written, not bound, so the engine chooses the storage
    // class by its own rules.
    c.execute(QStringLiteral("INSERT INTO Cells (%1) VALUES (%2)").arg(column, stored));
    Statement read(c, QStringLiteral("SELECT %1 FROM Cells").arg(column));
    QVERIFY(read.step());
    QCOMPARE(read.text(0), text);
    // The direct text and the text made from the value must agree, so a change to one way of
    // reading has to be matched in the other.
    QCOMPARE(read.text(0), conv::toText(read.value(0)));
    // A null and an empty text both read as "", but stay apart as values.
    QCOMPARE(read.value(0).isNull(), stored == QLatin1String("NULL"));
}

void TestConnection::enforcesStorageRules() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));

    // Too long for its column.
    Error e = expectError([&] {
        // 11 characters for a column of 10, the smallest length that must fail.
        c.execute(QStringLiteral("INSERT INTO Person (UserID, Name) VALUES ('x', ?)"), {QString(11, 'n')});
    });
    QCOMPARE(e.number(), dberr::FieldTooSmall);
    // Ten letters of two bytes each in UTF-8: 20 bytes, but 10 characters, so the row is accepted.
    c.execute(QStringLiteral("INSERT INTO Person (UserID, Name) VALUES ('x', ?)"),
              {QString(10, QChar(0xe9))});

    // A required column left null.
    e = expectError([&] { c.execute(QStringLiteral("INSERT INTO Person (Name) VALUES ('a')")); });
    QCOMPARE(e.number(), dberr::NullNotAllowed);

    // Defaults apply to the columns an insert leaves out.
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('y')"));
    // The row was stored with 'y' and is looked up with "Y", so finding it depends on the column's
    // NOCASE collation.
    Recordset rs(c, QStringLiteral("SELECT Active, DateEntered FROM Person WHERE UserID = ?"),
                 {QStringLiteral("Y")});
    QCOMPARE(rs.field(0).value().toInt(), 1);
    QCOMPARE(rs.field(1).value().typeId(), int(QMetaType::QDateTime));
    // The default is local time. A value in UTC would be off by the zone's offset, far more than
    // the 60 seconds allowed for a slow run.
    QVERIFY(qAbs(rs.field(1).value().toDateTime().secsTo(QDateTime::currentDateTime())) < 60);

    // Text compares without regard to case.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE UserID = 'X'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE UserID LIKE 'x%'")).toInt(), 1);
}

void TestConnection::duplicateKeyIsRecognisable() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('Smith')"));
    // The unique key ignores case, as the original engine's did.
    const Error e =
        expectError([&] { c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('SMITH')")); });
    QCOMPARE(e.number(), dberr::DuplicateKey);
    // ID 1 belongs to 'Smith', the first row of the table. SQLite uses different extended codes
    // for a primary key and a unique index, but both have to arrive as DuplicateKey.
    const Error pk =
        expectError([&] { c.execute(QStringLiteral("INSERT INTO Person (ID, UserID) VALUES (1, 'z')")); });
    QCOMPARE(pk.number(), dberr::DuplicateKey);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Person")).toInt(), 1);
}

void TestConnection::rollbackUndoesCreatedTables() {
    TempDatabase db;
    Connection& c = db.connection();
    c.beginTransaction(Connection::Begin::Immediate);
    c.executeScript(QString::fromUtf8(PersonDdl));
    QVERIFY(c.tableExists(QStringLiteral("person")));
    // Reading the columns here matters for the end of the test: a description kept from this call
    // must not be served after the rollback.
    QCOMPARE(c.columns(QStringLiteral("Person")).size(), 6);
    c.rollback();
    QVERIFY(!c.tableExists(QStringLiteral("Person")));
    // The unique index was created by the same script and has to go with its table.
    QVERIFY(c.indexNames().isEmpty());
    QCOMPARE(expectError([&] { c.columns(QStringLiteral("Person")); }).number(), dberr::ItemNotFound);
    QCOMPARE(c.transactionLevel(), 0);
}

void TestConnection::nestedTransactions() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    auto count = [&] { return c.scalar(QStringLiteral("SELECT count(*) FROM Person")).toInt(); };

    // Level 1 holds 'outer' and level 2 holds 'inner'. Rolling back level 2 leaves one row, and
    // the next inner level adds 'kept' and is committed into level 1, not to the file.
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('outer')"));
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('inner')"));
    QCOMPARE(c.transactionLevel(), 2);
    c.rollback(); // only the inner work goes
    QCOMPARE(count(), 1);
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('kept')"));
    c.commit();
    QCOMPARE(c.transactionLevel(), 1);
    c.rollback(); // the outer rollback takes everything, committed inner work too
    QCOMPARE(count(), 0);

    // Two begins need two commits: the first ends the inner level only, the second makes the row
    // permanent and brings the level to 0.
    c.beginTransaction();
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('a')"));
    c.commit();
    c.commit();
    QCOMPARE(count(), 1);
    QCOMPARE(c.transactionLevel(), 0);

    // A failed statement inside a transaction leaves the transaction usable.
    c.beginTransaction();
    // 'a' is already stored, so this insert breaks the unique key. The error is expected and
    // dropped, and 'b' must still go in, which makes two rows.
    expectError([&] { c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('a')")); });
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('b')"));
    c.commit();
    QCOMPARE(count(), 2);
    QCOMPARE(expectError([&] { c.commit(); }).number(), dberr::Generic);

    // A handler's rollback takes every level and raises nothing, even where the engine rolled back
    // on its own already or nothing is open.
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('c')"));
    c.beginTransaction();
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('d')"));
    // Both levels go in one call, so 'c' and 'd' disappear and the count stays at 2.
    c.rollbackAll();
    QCOMPARE(c.transactionLevel(), 0);
    QCOMPARE(count(), 2);
    c.beginTransaction();
    // Now the engine has no transaction while the connection still counts one. An ordinary
    // ROLLBACK would fail here, so rollbackAll has to cope with it and reset the level.
    sqlite3_exec(c.handle(), "ROLLBACK", nullptr, nullptr, nullptr); // behind the connection's back
    c.rollbackAll();
    QCOMPARE(c.transactionLevel(), 0);
    c.rollbackAll();
    c.close();
    c.rollbackAll();
}

void TestConnection::bindsValuesNeverSplicesThem() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    // Written straight into the SQL, the quote would end the literal and the rest would drop the
    // table. Bound, it is stored and found again as plain text.
    const QString nasty = QStringLiteral("O'Brien'); DROP TABLE Person; --");
    c.execute(QStringLiteral("INSERT INTO Person (UserID, Note) VALUES (?, ?)"),
              {QStringLiteral("a"), nasty});
    QCOMPARE(c.scalar(QStringLiteral("SELECT Note FROM Person WHERE Note = ?"), {nasty}).toString(), nasty);
    QVERIFY(c.tableExists(QStringLiteral("Person")));
    // A wrong number of values is an error, not a silent null.
    QCOMPARE(expectError([&] { c.execute(QStringLiteral("SELECT ?"), {}); }).number(), dberr::Generic);
    // Dates are bound in the storage form and come back as dates.
    c.execute(QStringLiteral("CREATE TABLE D (\"When\" DATETIME)"));
    c.execute(QStringLiteral("INSERT INTO D VALUES (?)"), {QDate(2021, 3, 4)});
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"When\" FROM D")).toDateTime(),
             QDateTime(QDate(2021, 3, 4), QTime(0, 0)));
    // Reads the stored form inside SQL, before any conversion: a date without a time is kept as
    // text with midnight added.
    QCOMPARE(c.scalar(QStringLiteral("SELECT typeof(\"When\") || ':' || \"When\" FROM D")).toString(),
             QStringLiteral("text:2021-03-04 00:00:00"));
}

void TestConnection::describesDeclaredColumns() {
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    // Asked for as PERSON while the table was created as Person, so the look-up has to ignore
    // case.
    const auto& cols = c.columns(QStringLiteral("PERSON"));
    struct Expect {
        const char* name;
        int type;
        int size;
        bool required;
        int attributes;
    };
    // One entry per column of PersonDdl, in the order declared. Fixed goes with the integer and
    // date columns, Long with the memo only, and RowId with the ID, which alone is not marked
    // Updatable although it is required.
    const Expect expected[] = {
        {"ID", adtype::Integer, 0, true, fldattr::MayDefer | fldattr::Fixed | fldattr::RowId},
        {"UserID", adtype::VarWChar, 30, true, fldattr::MayDefer | fldattr::Updatable},
        {"Name", adtype::VarWChar, 10, false, fldattr::NullableShortText},
        {"Note", adtype::LongVarWChar, 0, false, fldattr::NullableShortText | fldattr::Long},
        {"Active", adtype::Integer, 0, true, fldattr::MayDefer | fldattr::Updatable | fldattr::Fixed},
        {"DateEntered", adtype::Date, 0, true, fldattr::MayDefer | fldattr::Updatable | fldattr::Fixed},
    };
    // Has to hold before the loop, which indexes both lists with the same i.
    QCOMPARE(cols.size(), int(std::size(expected)));
    for (int i = 0; i < cols.size(); ++i) {
        QCOMPARE(cols[i].name, QString::fromLatin1(expected[i].name));
        QCOMPARE(cols[i].type, expected[i].type);
        QCOMPARE(cols[i].definedSize, expected[i].size);
        QCOMPARE(cols[i].required, expected[i].required);
        QCOMPARE(cols[i].attributes(), expected[i].attributes);
    }
    QVERIFY(cols[0].autoIncrement);
    // Gives back the spelling used when the table was created, whatever case the caller used.
    QCOMPARE(c.canonicalTableName(QStringLiteral("person")), QStringLiteral("Person"));
    QCOMPARE(c.indexNames(QStringLiteral("Person")), QStringList{QStringLiteral("ix_UserID")});
}

void TestConnection::followsAFileReplacedUnderIt() {
    // Another computer's maintenance puts a new file in place of the one a connection has open.
    TempDatabase db;
    Connection& c = db.connection();
    c.executeScript(QString::fromUtf8(PersonDdl));
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('old')"));
    const QString incoming = db.filePath(QStringLiteral("incoming.mdb"));
    QVERIFY(QFile::copy(db.path(), incoming));
    {
        Connection other;
        other.open(incoming, TestKey);
        // Changes the one row from 'old' to 'new', so a later read tells which of the two files
        // answered. The block then closes this connection before the file is moved.
        other.execute(QStringLiteral("UPDATE Person SET UserID = 'new'"));
    }
    // std::rename puts the new file over the existing one in a single step, which QFile::rename
    // refuses to do when the target exists. The open connection goes on holding the old file.
    auto replaceUnder = [&] {
        QVERIFY(std::rename(QFile::encodeName(incoming).constData(),
                            QFile::encodeName(db.path()).constData()) == 0);
    };

    // A recordset still open keeps its file: its rows belong to it.
    {
        Recordset open(c, QStringLiteral("SELECT * FROM Person"), {}, LockType::Optimistic);
        replaceUnder();
        QVERIFY(c.fileReplaced());
        // The replacement is noticed but not followed while the recordset is open, because its
        // rows come from the old file.
        QVERIFY(!c.followReplacedFile());
        // Its write cannot reach the file that was replaced, and says why in words.
        const Error e = expectError([&] {
            // Assigning the field and calling update both stand inside expectError, so the refusal
            // may come from either.
            open[QStringLiteral("Name")] = QStringLiteral("x");
            open.update();
        });
        QCOMPARE(e.number(), dberr::FileInUse);
        QVERIFY2(e.description().contains(QStringLiteral("replaced by database maintenance")),
                 qPrintable(e.description()));
    }
    // Once it is closed, the next statement reads and writes the live file.
    QCOMPARE(c.scalar(QStringLiteral("SELECT UserID FROM Person")).toString(), QStringLiteral("new"));
    QVERIFY(!c.fileReplaced());
    c.execute(QStringLiteral("INSERT INTO Person (UserID) VALUES ('later')"));
    // A separate connection reads what is now at the path. Two rows, 'new' and 'later', show that
    // the insert reached the live file and not the one that was replaced.
    Connection fresh;
    fresh.open(db.path(), TestKey);
    QCOMPARE(fresh.scalar(QStringLiteral("SELECT count(*) FROM Person")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
