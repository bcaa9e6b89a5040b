/*
 * Checks the work on whole database files in temporary folders: verifying a copy, holding writers
 * off, compact export, copying and replacing files, and clearing away temporary files of ended
 * runs. fill builds a keyed database with known row counts, and the tests compare files, counts
 * and error numbers before and after. expectError runs a lambda and hands back the Error it
 * raised, with number -1 if none came. The damage cases share m_filledBytes, which initTestCase
 * reads once; the other tests make their own files.
 */
#include "TestSupport.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace platform;
using namespace platform::db;
using testsupport::expectError;
using testsupport::TempDatabase;
using testsupport::TestKey;

namespace {
// AUTOINCREMENT makes SQLite keep the highest ID given out in its own table sqlite_sequence; the
// row counts and the check on IDs after an export rest on that.
const char* const Ddl = R"(
CREATE TABLE "People" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "LastName" VARCHAR(50), "Note" LONGTEXT);
CREATE INDEX "ix_LastName" ON "People" ("LastName");
CREATE TABLE "Medication" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "PeopleID" INTEGER NOT NULL, "Drug" VARCHAR(50));
)";

// A database with some rows and, after deleting most of them, a lot of free space.
void fill(Connection& c, int people = 400) {
    c.executeScript(QString::fromUtf8(Ddl));
    // One transaction for all the rows: without it each INSERT would be a commit of its own, which
    // is slow for thousands.
    c.beginTransaction();
    for (int i = 0; i < people; ++i) {
        c.execute(QStringLiteral("INSERT INTO People (LastName, Note) VALUES (?, ?)"),
                  {QStringLiteral("Name%1").arg(i), QString(400, QLatin1Char('x'))});
        c.execute(QStringLiteral("INSERT INTO Medication (PeopleID, Drug) VALUES (?, ?)"),
                  {i + 1, QStringLiteral("Drug%1").arg(i)});
    }
    c.commit();
    // With the 400 people of the default, 350 go and 50 stay, while all 400 Medication rows
    // remain; with 10 people nothing is deleted. SQLite puts the emptied pages on a free list, and
    // the file keeps its size.
    c.execute(QStringLiteral("DELETE FROM People WHERE ID > 50"));
    // A mark kept in the file header and not in a table, to show that an export carries it over.
    c.execute(QStringLiteral("PRAGMA user_version = 12"));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails: the test is marked as failed, but the caller runs
// on. The QFile writes out and closes the file as it goes out of scope.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
    // One filled database that the damage cases copy.
    TempDatabase m_filled;
    QByteArray m_filledBytes;
private slots:
    void initTestCase();
    void verifyRefusesWhatIsNoGoodCopy_data();
    void verifyRefusesWhatIsNoGoodCopy();
    void verifyComparesRowCounts();
    void writeLockKeepsWritersOut();
    void exportCompactsAndKeepsEverything();
    void exportStoppedHalfwayLeavesNoFile();
    void copyNeverOverwrites();
    void replaceSwapsInOneStep();
    void temporaryFilesCarryTheMarkOfTheirProcess();
    void aWriteLockHoldsToTheEndAndReplacesTheContent();
};

// Qt Test calls this before the first test. The connection has to be closed before the bytes are
// read, so that the damage cases start from a finished file.
void TestDatabaseFile::initTestCase() {
    fill(m_filled.connection());
    m_filled.connection().close();
    m_filledBytes = readAll(m_filled.path());
    QVERIFY(m_filledBytes.size() > 8 * 1024);
}

void TestDatabaseFile::verifyRefusesWhatIsNoGoodCopy_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<long>("number");
    QTest::newRow("good copy") << "" << 0L;
    QTest::newRow("truncated to half") << "half" << dberr::Unrecognized;
    QTest::newRow("truncated inside a page") << "odd" << dberr::Unrecognized;
    QTest::newRow("truncated to one page") << "page" << dberr::Unrecognized;
    // SQLite itself opens an empty file as a new, empty database, so this must be refused by a
    // further check.
    QTest::newRow("empty file") << "empty" << dberr::Unrecognized;
    QTest::newRow("a page in use overwritten") << "scribble" << dberr::Unrecognized;
    QTest::newRow("keyed differently") << "key" << dberr::NotValidPassword;
    // Text that is no database gives the same number as a wrong key; a cut or overwritten file
    // counts as Unrecognized.
    QTest::newRow("not a database") << "text" << dberr::NotValidPassword;
    QTest::newRow("missing") << "missing" << dberr::FileNotFound;
}

void TestDatabaseFile::verifyRefusesWhatIsNoGoodCopy() {
    QFETCH(QString, damage);
    QFETCH(long, number);
    const QByteArray& bytes = m_filledBytes;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    QString key = TestKey;
    // Half and odd shorten the file; odd takes off 1500 bytes, which is no multiple of a page, so
    // the last page is left incomplete. Scribble keeps the size: one page as it was, 1024 bytes of
    // z, then the rest from PageSize + 1024 on.
    if (damage.isEmpty())
        writeAll(copy, bytes);
    else if (damage == QLatin1String("half"))
        writeAll(copy, bytes.left(bytes.size() / 2));
    else if (damage == QLatin1String("odd"))
        writeAll(copy, bytes.left(bytes.size() - 1500));
    else if (damage == QLatin1String("page"))
        writeAll(copy, bytes.left(PageSize));
    else if (damage == QLatin1String("empty"))
        writeAll(copy, QByteArray());
    else if (damage == QLatin1String("scribble")) // page 2: the root of the first table
        writeAll(copy, bytes.left(PageSize) + QByteArray(1024, 'z') + bytes.mid(PageSize + 1024));
    else if (damage == QLatin1String("key")) {
        writeAll(copy, bytes);
        key = QStringLiteral("another-key");
    } else if (damage == QLatin1String("text"))
        writeAll(copy, QByteArray("Just some words, not a database.\n").repeated(200));

    // Both checks find every kind of damage.
    for (const Check check : {Check::Quick, Check::Full}) {
        const Error e = expectError([&] { verifyDatabaseFile(copy, key, check); });
        if (number == 0) {
            QCOMPARE(e.number(), -1L); // nothing raised
            continue;
        }
        QVERIFY2(e.number() == number, qPrintable(e.description()));
        QVERIFY(!e.description().isEmpty());
        QVERIFY2(!e.description().contains(TestKey), "the key never shows in a message");
    }
}

void TestDatabaseFile::verifyComparesRowCounts() {
    TempDatabase db;
    fill(db.connection());
    const QMap<QString, qint64> counts = tableRowCounts(db.connection());
    QCOMPARE(counts.value(QStringLiteral("People")), 50);
    QCOMPARE(counts.value(QStringLiteral("Medication")), 400);
    QVERIFY(counts.contains(QStringLiteral("sqlite_sequence")));
    db.connection().close();

    verifyDatabaseFile(db.path(), TestKey, Check::Full, &counts);
    QMap<QString, qint64> other = counts;
    // One row fewer than the file holds is enough to fail, and the message has to name the table.
    other[QStringLiteral("Medication")] = 399;
    const Error e = expectError([&] { verifyDatabaseFile(db.path(), TestKey, Check::Full, &other); });
    QCOMPARE(e.number(), dberr::Unrecognized);
    QVERIFY(e.description().contains(QStringLiteral("Medication")));
}

void TestDatabaseFile::writeLockKeepsWritersOut() {
    TempDatabase db;
    fill(db.connection(), 10);
    Connection& other = db.connection();
    // Waits 50 milliseconds and then gives up, so that each blocked write below fails soon.
    sqlite3_busy_timeout(other.handle(), 50);
    {
        WriteLock lock(db.path(), TestKey, 50);
        QVERIFY(lock.held());
        // Readers still read; writers are kept out.
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 10);
        QCOMPARE(expectError([&] { other.execute(QStringLiteral("DELETE FROM People")); }).number(),
                 dberr::FileInUse);
        // A copy made under the lock is the file byte for byte, and the lock holds on after it.
        const QString copy = db.filePath(QStringLiteral("copy.mdb"));
        lock.copyTo(copy);
        QCOMPARE(readAll(copy), readAll(db.path()));
        QCOMPARE(expectError([&] { other.execute(QStringLiteral("DELETE FROM People")); }).number(),
                 dberr::FileInUse);
        QCOMPARE(expectError([&] { lock.copyTo(copy); }).number(), fileerr::FileAlreadyExists);
        lock.release();
        QVERIFY(!lock.held());
        other.execute(QStringLiteral("DELETE FROM People WHERE ID = 1"));
    }
    // Another program in the middle of writing: no lock, and a clear error.
    other.beginTransaction(Connection::Begin::Immediate);
    // Begin::Immediate takes SQLite's write lock before anything is written, so the constructor
    // has to raise instead of giving an object that holds nothing.
    const Error e = expectError([&] { WriteLock lock(db.path(), TestKey, 50); });
    QCOMPARE(e.number(), dberr::FileInUse);
    QVERIFY(e.description().contains(QStringLiteral("in use")));
    // Ends the other write first, or FileInUse could hide the answer to the wrong key.
    other.rollback();
    // A wrong key never gets a lock.
    QCOMPARE(expectError([&] { WriteLock lock(db.path(), QStringLiteral("wrong"), 50); }).number(),
             dberr::NotValidPassword);
}

void TestDatabaseFile::exportCompactsAndKeepsEverything() {
    TempDatabase db;
    fill(db.connection());
    const QMap<QString, qint64> counts = tableRowCounts(db.connection());
    db.connection().close();
    const QString target = db.filePath(QStringLiteral("compacted.mdb"));
    qint64 lastDone = -1, lastTotal = 0;
    exportDatabase(db.path(), TestKey, target, [&](qint64 done, qint64 total) {
        // Inside a lambda QVERIFY returns from the lambda only; the export itself goes on.
        QVERIFY(done >= 0 && done <= total);
        lastDone = done;
        lastTotal = total;
    });
    QCOMPARE(lastDone, lastTotal);
    // 350 deleted notes of 400 characters are about 140,000 bytes of free space, which the export
    // must leave behind.
    QVERIFY(QFileInfo(target).size() < QFileInfo(db.path()).size() / 2);
    verifyDatabaseFile(target, TestKey, Check::Full, &counts);

    Connection c;
    c.open(target, TestKey);
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 12);
    QVERIFY(c.indexNames(QStringLiteral("People")).contains(QStringLiteral("ix_LastName")));
    // Auto-numbers go on where they were: IDs are never reused.
    c.execute(QStringLiteral("INSERT INTO People (LastName) VALUES ('New')"));
    // The highest ID left is 50, yet 400 was given out before: 401 shows that sqlite_sequence came
    // along, where a lost one would give 51.
    QCOMPARE(c.lastInsertRowId(), 401);
    QCOMPARE(c.scalar(QStringLiteral("SELECT Note FROM People WHERE ID = 7")).toString(),
             QString(400, QLatin1Char('x')));
    // The target is never overwritten.
    c.close();
    QCOMPARE(expectError([&] { exportDatabase(db.path(), TestKey, target); }).number(), dberr::Generic);
}

void TestDatabaseFile::exportStoppedHalfwayLeavesNoFile() {
    TempDatabase db;
    // Enough rows for the export to report more than once, as the stop comes at the second report.
    fill(db.connection(), 3000);
    const QMap<QString, qint64> counts = tableRowCounts(db.connection());
    db.connection().close();
    const QByteArray before = readAll(db.path());
    const QString target = db.filePath(QStringLiteral("compacted.mdb"));
    int calls = 0;
    const Error e = expectError([&] {
        exportDatabase(db.path(), TestKey, target, [&](qint64, qint64) {
            if (++calls == 2)
                throw Error(ProgramError, QStringLiteral("stopped"));
        });
    });
    QCOMPARE(e.description(), QStringLiteral("stopped"));
    QCOMPARE(calls, 2);
    QVERIFY(!QFile::exists(target));
    // SQLite keeps a rollback journal beside the file it writes; it has to go with the target.
    QVERIFY(!QFile::exists(target + QStringLiteral("-journal")));
    QCOMPARE(readAll(db.path()), before);
    verifyDatabaseFile(db.path(), TestKey, Check::Full, &counts);

    // Stopped at its very last report, when the export itself is done and its connection closed.
    const Error last = expectError([&] {
        exportDatabase(db.path(), TestKey, target, [&](qint64 done, qint64 total) {
            if (done == total)
                throw Error(ProgramError, QStringLiteral("stopped at the end"));
        });
    });
    QCOMPARE(last.description(), QStringLiteral("stopped at the end"));
    // The export was complete by then, but the caller got an error and so must find no file.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(readAll(db.path()), before);
}

void TestDatabaseFile::copyNeverOverwrites() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.bin"));
    const QString target = dir.filePath(QStringLiteral("b.bin"));
    // Over 9 MiB, with 17 odd bytes at the end so that the size is no round multiple of a block.
    // The pattern repeats after 251 bytes, a prime, so a block copied twice or to the wrong place
    // would not match.
    QByteArray bytes(9 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    writeAll(source, bytes);

    qint64 last = 0;
    files::copyFile(source, target, [&](qint64 done, qint64) { last = done; });
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(last, bytes.size());
    QCOMPARE(QFile::permissions(target) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    QCOMPARE(expectError([&] { files::copyFile(source, target); }).number(), fileerr::FileAlreadyExists);
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(expectError([&] {
                 files::copyFile(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("c")));
             }).number(),
             fileerr::FileNotFound);

    // Stopped halfway: no partial copy is left.
    const QString third = dir.filePath(QStringLiteral("c.bin"));
    expectError([&] {
        // Waits for a report with bytes done, so that the copy is stopped under way and not before
        // it starts.
        files::copyFile(source, third, [](qint64 done, qint64) {
            if (done > 0)
                throw Error(ProgramError, QStringLiteral("stop"));
        });
    });
    QVERIFY(!QFile::exists(third));
}

void TestDatabaseFile::replaceSwapsInOneStep() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    writeAll(a, "new");
    writeAll(b, "old");
    // b.bak may be a hard link to the same content as b. replaceFile must therefore put another
    // file under the name b; writing new bytes into b would change the backup as well, which the
    // check on b.bak would show.
    files::linkOrCopyFile(b, dir.filePath(QStringLiteral("b.bak")));
    files::replaceFile(a, b);
    QCOMPARE(readAll(b), QByteArray("new"));
    QVERIFY(!QFile::exists(a));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("b.bak"))), QByteArray("old"));
    // a was moved away, so a second try finds no source, and b must stay as it is.
    QCOMPARE(expectError([&] { files::replaceFile(a, b); }).number(), fileerr::FileNotFound);
    QCOMPARE(readAll(b), QByteArray("new"));
    files::removeFileIfExists(b);
    files::removeFileIfExists(b);
    QVERIFY(!QFile::exists(b));
    const QString fresh = files::freshTemporaryName(dir.path(), QStringLiteral("x"));
    QVERIFY(fresh.startsWith(dir.filePath(QStringLiteral("x."))));
    QVERIFY(!QFile::exists(fresh));
}

void TestDatabaseFile::temporaryFilesCarryTheMarkOfTheirProcess() {
    QTemporaryDir dir;
    // A mark reads computer-ID-start: the sections cut at each '-' below take the computer, the
    // process ID and the start from it.
    const QString mark = files::processMark();
    QVERIFY(!files::processMarkEnded(mark)); // this process runs
    const QString fresh = files::freshTemporaryName(dir.path(), QStringLiteral(".KVHomeA.mdb"));
    QVERIFY2(
        QFileInfo(fresh).fileName().startsWith(QStringLiteral(".KVHomeA.mdb.") + mark + QLatin1Char('.')),
        qPrintable(fresh));

    // A process that has ended, by its own ID.
    QProcess child;
    child.start(QStringLiteral("true"), QStringList());
    QVERIFY(child.waitForStarted());
    // Read before the child is waited for, since QProcess gives 0 once it has finished.
    // waitForFinished then makes sure that the process is gone before its mark is judged.
    const qint64 pid = child.processId();
    QVERIFY(child.waitForFinished());
    const QString computer = mark.section(QLatin1Char('-'), 0, 0);
    // A made-up start goes with the ID, so the mark counts as ended even if the system gives the
    // ID to a new process.
    const QString ended = QStringLiteral("%1-%2-0badc0de").arg(computer).arg(pid);
    QVERIFY(files::processMarkEnded(ended));
    // This process's ID with another start: an ID given again.
    QVERIFY(files::processMarkEnded(mark.section(QLatin1Char('-'), 0, 1) + QStringLiteral("-00000000")));
    // Another computer's run cannot be judged here; nor can a name of no mark.
    QVERIFY(!files::processMarkEnded(QStringLiteral("OTHERPC_9-%1-0badc0de").arg(pid)));
    QVERIFY(!files::processMarkEnded(QStringLiteral("0a1b2c3d4e5f")));

    // Removed: what an ended run left (a copy, its journal, an archive half written by the zip
    // library under the run's name). Kept: the files of runs at work here or elsewhere, the user's
    // own, and names of another base.
    const auto named = [&](const QString& base, const QString& who, const QString& suffix = {}) {
        // Base, mark, a further part and .tmp, then the suffix: what follows .tmp must not keep a
        // file from being removed.
        return base + QLatin1Char('.') + who + QStringLiteral(".0a1b2c.tmp") + suffix;
    };
    const QStringList gone = {named(QStringLiteral(".KVHomeA.mdb"), ended),
                              named(QStringLiteral(".KVHomeA.mdb"), ended, QStringLiteral("-journal")),
                              named(QStringLiteral(".KVHOMEA-OUT.ZIP"), ended, QStringLiteral(".Xy12Ab"))};
    // The name .KVHomeA.mdb.0a1b2c3d4e5f.tmp has the right base but no mark, so nothing tells
    // whether its run has ended, and it stays.
    const QStringList kept = {
        named(QStringLiteral(".KVHomeA.mdb"), mark),
        named(QStringLiteral(".KVHomeA.mdb"), QStringLiteral("OTHERPC_9-%1-0badc0de").arg(pid)),
        named(QStringLiteral(".report.pdf"), ended),
        QStringLiteral("notes.tmp"),
        QStringLiteral(".KVHomeA.mdb.0a1b2c3d4e5f.tmp"),
        QStringLiteral("KVHomeA.mdb"),
        QStringLiteral("KVHomeA.mdb-journal")};
    for (const QString& name : gone + kept)
        writeAll(dir.filePath(name), "x");
    QStringList removed = files::removeAbandonedTemporaries(
        dir.path(), {QStringLiteral(".KVHomeA.mdb"), QStringLiteral(".KVHOMEA-OUT.ZIP")});
    // The order of the returned names is not relied on, so both lists are sorted before comparing.
    removed.sort();
    QStringList expected = gone;
    expected.sort();
    QCOMPARE(removed, expected);
    // QDir::Hidden is needed because names starting with a dot would be left out on Unix.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList keptSorted = kept;
    keptSorted.sort();
    QCOMPARE(left, keptSorted);
}

void TestDatabaseFile::aWriteLockHoldsToTheEndAndReplacesTheContent() {
    TempDatabase db;
    fill(db.connection(), 300);
    Connection& other = db.connection();
    other.setBusyTimeout(0);
    // A new content of many pages, so that the replacement takes several steps.
    TempDatabase newer(QStringLiteral("newer.mdb"));
    // One row holds x = 7; the 1000 filler rows have x NULL, so the later query on x finds just
    // the 7. At 600 bytes each they make some 600,000 bytes.
    newer.connection().executeScript(QStringLiteral("CREATE TABLE Fresh (x, filler); INSERT INTO Fresh "
                                                    "VALUES (7, NULL); WITH RECURSIVE n(i) AS (SELECT 1 "
                                                    "UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT "
                                                    "INTO Fresh SELECT NULL, randomblob(600) FROM n;"));
    newer.connection().close();

    {
        WriteLock lock(db.path(), TestKey, 50);
        // A write of the lock's own, kept: the lock outlives its transaction.
        lock.connection().execute(QStringLiteral("DELETE FROM People WHERE ID = 1"));
        lock.commit();
        QCOMPARE(expectError([&] { other.execute(QStringLiteral("DELETE FROM People")); }).number(),
                 dberr::FileInUse);
        // A replacement stopped half-way leaves the content as it was, and the lock held.
        const Error stopped = expectError([&] {
            lock.replaceContent(newer.path(), TestKey,
                                [](qint64, qint64) { throw Error(ProgramError, QStringLiteral("stop")); });
        });
        QCOMPARE(stopped.description(), QStringLiteral("stop"));
        // fill left 50 people and the lock's own DELETE took one: 49 shows that the committed
        // change stays and that the old content is still in place.
        QCOMPARE(lock.connection().scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 49);
        QCOMPARE(expectError([&] { other.execute(QStringLiteral("DELETE FROM People")); }).number(),
                 dberr::FileInUse);
        qint64 lastDone = 0, lastTotal = -1;
        lock.replaceContent(newer.path(), TestKey, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        });
        // Unlike an export, the last report comes before the end: done stays below total.
        QVERIFY(lastTotal > 64 && lastDone > 0 && lastDone < lastTotal);
        QVERIFY(lock.held());
        QCOMPARE(expectError([&] { other.execute(QStringLiteral("DELETE FROM People")); }).number(),
                 dberr::FileInUse);
    }
    // The other connection, open all along, reads the new content and writes to it.
    other.setBusyTimeout(5000);
    // other was opened before the replacement, so it has to notice the changed content and read
    // the tables anew.
    QCOMPARE(other.scalar(QStringLiteral("SELECT x FROM Fresh WHERE x IS NOT NULL")).toInt(), 7);
    QVERIFY(!other.tableExists(QStringLiteral("People")));
    other.execute(QStringLiteral("INSERT INTO Fresh (x) VALUES (8)"));
    QVERIFY(!other.fileReplaced()); // the same file, with a new content
    QCOMPARE(integrityCheck(other), QStringLiteral("ok"));
    // Sizes and not bytes are compared, since other has added a row by now.
    QCOMPARE(readAll(db.path()).size(), QFileInfo(newer.path()).size());
    // Nothing is left beside it: the journal of the exclusive mode went with the lock.
    QCOMPARE(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList{QStringLiteral("test.mdb")});
}

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
