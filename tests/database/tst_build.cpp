// The build driver: the order of its steps, what a build on an empty, incomplete or complete
// database leaves, the failure chain and the undoing of a failed run, and the builders on their own.

#include "database/Database.h"
#include "records/data/RecordSave.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <sqlite3.h>

using platform::CrLf;
using platform::Error;
using platform::db::Connection;
namespace dberr = platform::dberr;

namespace {

// Installs a step hook for one test.
class HookGuard {
public:
    // There is one hook for the whole build. The destructor clears it and does not bring back an
    // earlier one, so guards must not be nested.
    explicit HookGuard(BuildStepHook hook) { SetBuildStepHook(std::move(hook)); }
    // Also runs when a failed check returns early from the test. A guard is declared after the
    // variables its hook captures by reference, so it is destroyed before them.
    ~HookGuard() { SetBuildStepHook({}); }
};

// Everything the file declares, to show what a build changed.
QStringList schemaSnapshot(Connection& con) {
    // Each row is type|name|table|sql. The tests cut out part 1, the name, and part 2, the owning
    // table; a "|" inside the SQL does no harm, since it can only come after them.
    QStringList rows;
    platform::db::Statement st(con,
                               "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    while (st.step())
        rows << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                            st.value(3).toString()}
                    .join('|');
    return rows;
}

// Table names are sorted without regard to case, here and in definedTables, so that the two lists
// can be compared directly.
QStringList sortedTables(Connection& con) {
    QStringList names = con.tableNames();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList definedTables() {
    QStringList names;
    for (const schema::TableDef& t : schema::tables())
        names << t.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The names as they stand in the file, sorted, because the tests compare them as they are with
// what indexNames returns for the table.
QStringList definedIndexes(const schema::TableDef& t) {
    QStringList names;
    for (const schema::IndexDef& ix : t.indexes)
        names << schema::storedIndexName(ix.name);
    names.sort();
    return names;
}

// Builds the text of an error that has passed through the given procedures, the outermost first.
// chain({"UpdateDB"}, "Injected failure") gives "Error In UpdateDB", a line break and "Injected
// failure". With an empty message it gives just the beginning, for use with startsWith.
QString chain(const QStringList& procedures, const QString& message) {
    QString text;
    for (const QString& p : procedures)
        text += QStringLiteral("Error In ") + p + CrLf;
    return text + message;
}

// Hooks throw this error to break off a chosen step. Its number must arrive unchanged, while its
// description gets the chain in front.
const Error Injected(dberr::Generic, QStringLiteral("Injected failure"));

struct Builder {
    const char* table;
    void (*create)(Connection&);
};
// The order must be that of schema::tables(), since eachBuilderCreatesOnlyItsTable walks both
// lists with one index. A new table needs its entry at the same place in both.
const Builder Builders[] = {
    {"DBVersion", CreateDBVersion},
    {"User", CreateUser},
    {"People", CreatePeople},
    {"CodeTable", CreateCodeTable},
    {"Child", CreateChild},
    {"CaseAllergy", CreateCaseAllergy},
    {"CaseImmunization", CreateCaseImmunization},
    {"FamilyMedical", CreateFamilyMedical},
    {"CaseInsurance", CreateCaseInsurance},
    {"FamilyContact", CreateFamilyContact},
    {"CasePhysician", CreateCasePhysician},
    {"CaseOfficeVisit", CreateCaseOfficeVisit},
    {"CaseHospital", CreateCaseHospital},
    {"CaseMedication", CreateCaseMedication},
    {"SpecialContact", CreateSpecialContact},
    {"MedicalHistory", CreateMedicalHistory},
    {"CaseEmployer", CreateCaseEmployer},
    {"Note", CreateNote},
    {"DocumentsAvailable", CreateDocumentsAvailable},
    {"Login", CreateLogin},
    {"Preference", CreatePreference},
    {"CaseAssistiveItem", CreateCaseAssistiveItem},
    {"CaseNote", CreateCaseNote},
    {"GeneralContact", CreateGeneralContact},
    {"Alert", CreateAlert},
    {"ToDoList", CreateToDoList},
    {"Attachment", CreateAttachment},
    {"ErrorLog", CreateErrorLog},
};

// A trace callback for SQLite. The second argument is the pointer handed to sqlite3_trace_v2, here
// the test's counter.
int countStatements(unsigned, void* counter, void*, void*) {
    ++*static_cast<int*>(counter);
    return 0;
}

// For a statement event SQLite passes the SQL text as the last argument. It is copied into the
// list, so the texts can be read after the traced call has ended.
int collectStatements(unsigned, void* texts, void*, void* sql) {
    static_cast<QStringList*>(texts)->append(QString::fromUtf8(static_cast<const char*>(sql)));
    return 0;
}

} // namespace

// Drives whole builds through UpdateDB and single builders by direct call, each test on its own
// temporary database. The step hook is the way into a running build: it is told each step's name
// before the step does its work, so a test can record the order, look at the transaction or throw.
// What a build changed is judged by comparing schemaSnapshot from before and after. Counts such as
// 28 tables and 59 indexes follow from the definitions in schema::tables() and change with them.
class TestBuild : public QObject {
    Q_OBJECT

private slots:
    void freshBuildRunsEveryStepInOrder();
    void laterBuildsAddOnlyAVersionRow();
    void missingTablesAreCreatedAndOthersLeftAlone();
    void injectedFailureWhileCreatingCaseNoteUndoesTheRun();
    void databaseFailureWhileCreatingCaseNoteUndoesTheRun();
    void failedBlankPersonStepKeepsTheCommittedBuild();
    void removedPersonsMeanNoBlankPerson();
    void buildTransactionBeginsImmediate();
    void versionRowNotAddedIsAProgramError();
    void eachBuilderCreatesOnlyItsTable();
    void builderOnItsOwnLeavesNoHalfTable();
    void olderNarrowColumnsAreWidened();
    void lookupIndexesAreAddedToOlderFiles();
    void screenColumnsAreAddedToOlderFiles();
};

void TestBuild::freshBuildRunsEveryStepInOrder() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    QStringList steps;
    QList<int> levels;
    // Called from inside the build, so the level is the one in force as each step starts.
    HookGuard hook([&](const QString& step) {
        steps << step;
        levels << con.transactionLevel();
    });
    UpdateDB(con, records::SaveBlankPerson);

    QStringList expected;
    for (const schema::TableDef& t : schema::tables())
        expected << t.builderName;
    // After the builders, in the order of the definitions, come the steps that load data.
    // LoadDocumentsAvailable is reported twice in one build, so it stands here twice.
    expected << "AddCodeTableData"
             << "LoadDocumentsAvailable"
             << "LoadCodeTableEthnicReligion"
             << "LoadDocumentsAvailable"
             << "UpdateDBVersion"
             << "AddBlankPeopleRecord";
    QCOMPARE(steps, expected);
    // Everything inside the build's one transaction; the blank person after its commit.
    QCOMPARE(levels.count(1), expected.size() - 1);
    QCOMPARE(levels.last(), 0);
    QCOMPARE(con.transactionLevel(), 0);

    QCOMPARE(sortedTables(con), definedTables());
    QCOMPARE(con.indexNames().size(), 59);
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 1);
    QCOMPARE(con.scalar("SELECT Version FROM DBVersion").toInt(), 1);
    QVERIFY(!con.scalar("SELECT DateEntered FROM DBVersion").isNull());
}

// The first build completes the database; the later ones must find nothing to do except record
// themselves.
void TestBuild::laterBuildsAddOnlyAVersionRow() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    UpdateDB(con, records::SaveBlankPerson);
    con.execute("INSERT INTO People (UserID, LastName) VALUES ('Ann', 'Smith')");
    const QStringList before = schemaSnapshot(con);

    // On a complete database the table step reads the schema's tables and indexes once each, the
    // columns of People (whose older files may hold narrower columns) and those of Login and Alert
    // (whose older files lack the screen columns), and runs nothing else.
    int statements = 0;
    // The transaction is opened before tracing starts and rolled back after it ends, so neither
    // statement is counted. The five are the tables, the indexes and the columns of three tables.
    con.beginTransaction();
    sqlite3_trace_v2(con.handle(), SQLITE_TRACE_STMT, countStatements, &statements);
    CreateTables(con);
    sqlite3_trace_v2(con.handle(), 0, nullptr, nullptr);
    con.rollback();
    QCOMPARE(statements, 5);

    // Whether People is empty is told by one row: no table is counted, however large.
    QStringList texts;
    sqlite3_trace_v2(con.handle(), SQLITE_TRACE_STMT, collectStatements, &texts);
    UpdateDB(con, records::SaveBlankPerson);
    sqlite3_trace_v2(con.handle(), 0, nullptr, nullptr);
    // With no text collected the loop below would pass without having checked anything.
    QVERIFY(!texts.isEmpty());
    for (const QString& sql : std::as_const(texts))
        QVERIFY2(!sql.contains(QLatin1String("count("), Qt::CaseInsensitive), qPrintable(sql));
    UpdateDB(con, records::SaveBlankPerson);
    UpdateDB(con, records::SaveBlankPerson);

    QCOMPARE(schemaSnapshot(con), before);
    // One row each from the first build, the traced one and the two after it. The separate
    // CreateTables call adds none.
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 4);
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion WHERE Version = 1").toInt(), 4);
    // The blank person 0 of the first build, and Smith.
    QCOMPARE(con.scalar("SELECT count(*) FROM People").toInt(), 2);
    QCOMPARE(con.scalar("SELECT LastName FROM People WHERE ID > 0").toString(), QStringLiteral("Smith"));
}

// A table counts as present by its name alone, whatever its columns and whatever the case of its
// letters. The build must neither repair such a table nor add to it.
void TestBuild::missingTablesAreCreatedAndOthersLeftAlone() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    // Three tables already there, none as the definitions have them; one spelled in lower case.
    con.executeScript("CREATE TABLE People (ID INTEGER, Name TEXT);"
                      "INSERT INTO People VALUES (7, 'kept');"
                      "CREATE TABLE casenote (Body TEXT);"
                      "CREATE TABLE Preference (Application TEXT, SettingName TEXT, Extra INTEGER);"
                      "CREATE INDEX MyPrefIndex ON Preference (SettingName);");
    const QStringList before = schemaSnapshot(con);
    UpdateDB(con, records::SaveBlankPerson);

    // None of the indexes added to older files: each needs columns this People lacks.
    QStringList kept;
    for (const QString& row : schemaSnapshot(con)) {
        // The owning table and not the name of the entry, so that an index added to one of the
        // three tables would be caught as well.
        const QString owner = row.section('|', 2, 2).toLower();
        if (owner == "people" || owner == "casenote" || owner == "preference")
            kept << row;
    }
    // Everything in the file beforehand belonged to these three tables, MyPrefIndex included, so
    // the lists match only if nothing was added, dropped or rewritten.
    QCOMPARE(kept, before);
    QCOMPARE(con.scalar("SELECT Name FROM People WHERE ID = 7").toString(), QStringLiteral("kept"));

    // The 25 tables made now and the three that were there.
    QCOMPARE(sortedTables(con).size(), 28);
    int indexes = 0;
    for (const schema::TableDef& t : schema::tables()) {
        const bool existed = t.name == "People" || t.name == "CaseNote" || t.name == "Preference";
        QVERIFY2(con.tableExists(t.name), qPrintable(t.name));
        if (existed)
            continue;
        // A table made by the build must have all its defined indexes and columns; the three older
        // ones are skipped because they were made differently.
        QCOMPARE(con.indexNames(t.name), definedIndexes(t));
        QCOMPARE(con.columns(t.name).size(), t.columns.size());
        indexes += t.indexes.size();
    }
    QCOMPARE(indexes, 47);
    // and MyPrefIndex.
    QCOMPARE(con.indexNames().size(), 48);
}

void TestBuild::injectedFailureWhileCreatingCaseNoteUndoesTheRun() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    // A table the build does not know, with a row in it, to show that undoing the run does not
    // touch what was there before.
    con.executeScript("CREATE TABLE Keep (Value TEXT); INSERT INTO Keep VALUES ('mine');");
    const QStringList before = schemaSnapshot(con);
    QStringList steps;
    {
        // The inner block ends the hook, so that the second build further down runs without the
        // failure.
        HookGuard hook([&](const QString& step) {
            steps << step;
            if (step == QLatin1String("CreateCaseNote"))
                throw Injected;
        });
        const Error e = testsupport::expectError([&] { UpdateDB(con, records::SaveBlankPerson); });
        QCOMPARE(e.number(), Injected.number());
        // The chain ends in CreateCaseNote, so the hook is called within that builder's own error
        // handling.
        QCOMPARE(e.description(),
                 chain({"UpdateDB", "UpdateVersion1", "CreateTables", "CreateCaseNote"}, "Injected failure"));
    }
    // The 22 tables made before it are gone with the rest of the run; nothing came after it.
    QCOMPARE(steps.last(), QStringLiteral("CreateCaseNote"));
    // CaseNote is the 23rd table of the definitions: 22 builders before it and its own step.
    QCOMPARE(steps.size(), 23);
    QCOMPARE(schemaSnapshot(con), before);
    QCOMPARE(con.scalar("SELECT Value FROM Keep").toString(), QStringLiteral("mine"));
    QCOMPARE(con.transactionLevel(), 0);

    // The connection stays usable, and the next log-in builds the database.
    UpdateDB(con, records::SaveBlankPerson);
    // The 28 defined tables and Keep.
    QCOMPARE(sortedTables(con).size(), 29);
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 1);
}

// The same undoing as in the test before, but with an error raised by the database in the middle
// of a builder and not by the hook.
void TestBuild::databaseFailureWhileCreatingCaseNoteUndoesTheRun() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    // An index that already has CaseNote's index name makes the database refuse it.
    con.executeScript("CREATE TABLE Spare (A INTEGER); CREATE INDEX ix_CaseNote ON Spare (A);");
    const QStringList before = schemaSnapshot(con);
    const Error e = testsupport::expectError([&] { UpdateDB(con, records::SaveBlankPerson); });
    const QStringList lines = e.description().split(CrLf);
    QVERIFY2(lines.size() >= 5, qPrintable(e.description()));
    QCOMPARE(lines.mid(0, 4), (QStringList{"Error In UpdateDB", "Error In UpdateVersion1",
                                           "Error In CreateTables", "Error In CreateCaseNote"}));
    QVERIFY2(lines.at(4).contains("ix_CaseNote"), qPrintable(lines.at(4)));
    QCOMPARE(schemaSnapshot(con), before);
    QCOMPARE(con.transactionLevel(), 0);
}

void TestBuild::failedBlankPersonStepKeepsTheCommittedBuild() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    HookGuard hook([&](const QString& step) {
        if (step == QLatin1String("AddBlankPeopleRecord"))
            throw Injected;
    });
    const Error e = testsupport::expectError([&] { UpdateDB(con, records::SaveBlankPerson); });
    // The chain names UpdateDB alone: the hook for this step is called by the driver, before
    // AddBlankPeopleRecord can put its own name in front.
    QCOMPARE(e.description(), chain({"UpdateDB"}, "Injected failure"));
    // Unlike a failure among the earlier steps, this one comes after the commit, so all the tables
    // and the version row stay.
    QCOMPARE(sortedTables(con), definedTables());
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 1);
}

// An inactive person is still a row in People, so the blank-person step is not even started and
// the version row is the last thing done.
void TestBuild::removedPersonsMeanNoBlankPerson() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    CreatePeople(con);
    con.execute("INSERT INTO People (UserID, Active) VALUES ('Ann', 0)");
    QStringList steps;
    HookGuard hook([&](const QString& step) { steps << step; });
    UpdateDB(con, records::SaveBlankPerson);
    QVERIFY(!steps.contains("AddBlankPeopleRecord"));
    QCOMPARE(steps.last(), QStringLiteral("UpdateDBVersion"));
}

void TestBuild::buildTransactionBeginsImmediate() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    Connection other;
    other.open(db.path(), testsupport::TestKey);
    // With no waiting time the second connection reports a lock at once. Waiting would be useless,
    // since the build that holds the lock is stopped in the hook on this same thread.
    sqlite3_busy_timeout(other.handle(), 0);

    // Before its first write the build already holds the write lock: a second computer waits.
    int otherBegin = SQLITE_OK;
    {
        HookGuard hook([&](const QString& step) {
            // CreateDBVersion is the first step, and the hook runs before its table is made. A
            // transaction begun in the ordinary deferred way would hold no write lock yet, and the
            // other connection could take it.
            if (step != QLatin1String("CreateDBVersion"))
                return;
            otherBegin = sqlite3_exec(other.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Should the other connection get the lock after all, it gives it back, so that the
            // build can go on and the check below reports the failure.
            if (otherBegin == SQLITE_OK)
                sqlite3_exec(other.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        });
        UpdateDB(con, records::SaveBlankPerson);
    }
    // The low byte holds the basic result code; SQLite may put more detail in the bits above it.
    // The variable starts as SQLITE_OK, so the check also fails if the hook was not called.
    QCOMPARE(otherBegin & 0xff, SQLITE_BUSY);

    // A begin that fails rolls nothing back and stops the build before any step.
    QCOMPARE(sqlite3_exec(other.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Here the build is the one kept out, and it too must give up at once, because the lock is
    // released only further down on this thread.
    sqlite3_busy_timeout(con.handle(), 0);
    QStringList steps;
    {
        HookGuard hook([&](const QString& step) { steps << step; });
        const Error e = testsupport::expectError([&] { UpdateDB(con, records::SaveBlankPerson); });
        // SQLite's busy result reaches the caller as the program's own "file in use" number. The
        // chain stops at UpdateVersion1, where the transaction is begun.
        QCOMPARE(e.number(), dberr::FileInUse);
        QVERIFY2(e.description().startsWith(chain({"UpdateDB", "UpdateVersion1"}, {})),
                 qPrintable(e.description()));
        QVERIFY(!e.description().contains("CreateTables"));
    }
    QVERIFY(steps.isEmpty());
    QCOMPARE(con.transactionLevel(), 0);
    sqlite3_exec(other.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    // With the lock released the same connection can build again. Two version rows result, from
    // the first build and this one; the refused build left none.
    UpdateDB(con, records::SaveBlankPerson);
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 2);
}

// A statement can succeed in the database and still add nothing. The build must check the number
// of rows added, or it would go on without its version row.
void TestBuild::versionRowNotAddedIsAProgramError() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    UpdateDB(con, records::SaveBlankPerson);
    // A trigger that silently drops the row makes the insert report no row added.
    con.execute("CREATE TRIGGER DropVersion BEFORE INSERT ON DBVersion BEGIN SELECT RAISE(IGNORE); END");
    const Error e = testsupport::expectError([&] { UpdateDB(con, records::SaveBlankPerson); });
    QCOMPARE(e.number(), platform::ProgramError);
    QCOMPARE(e.description(),
             chain({"UpdateDB", "UpdateVersion1", "UpdateDBVersion"}, "Adding New Version Record - 1"));
    // Only the row of the first build, made before the trigger was there.
    QCOMPARE(con.scalar("SELECT count(*) FROM DBVersion").toInt(), 1);
    QCOMPARE(con.transactionLevel(), 0);
}

void TestBuild::eachBuilderCreatesOnlyItsTable() {
    // The loop below uses one index for both lists, so they must be equally long.
    QCOMPARE(std::size(Builders), size_t(schema::tables().size()));
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    QStringList present;
    for (int i = 0; i < int(std::size(Builders)); ++i) {
        const schema::TableDef& t = schema::tables().at(i);
        QCOMPARE(QString::fromLatin1(Builders[i].table), t.name);
        // Called outside a build, a builder has no transaction around it; it must end whatever it
        // begins, which the level of 0 below confirms.
        Builders[i].create(con);
        // Grows by one name a round, so the comparison shows that the builder made its own table
        // and no other.
        present << t.name;
        present.sort(Qt::CaseInsensitive);
        QCOMPARE(sortedTables(con), present);
        QCOMPARE(con.indexNames(t.name), definedIndexes(t));
        QCOMPARE(con.transactionLevel(), 0);
        // Run again: the table is there, nothing changes.
        const QStringList before = schemaSnapshot(con);
        Builders[i].create(con);
        QCOMPARE(schemaSnapshot(con), before);
    }
}

// Table and indexes belong together: a table left without its index would count as present in the
// next build and would not be completed.
void TestBuild::builderOnItsOwnLeavesNoHalfTable() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    // The table can be made, its index cannot: neither stays.
    con.executeScript("CREATE TABLE Spare (A INTEGER); CREATE INDEX ix_User ON Spare (A);");
    const Error e = testsupport::expectError([&] { CreateUser(con); });
    QVERIFY2(e.description().startsWith(chain({"CreateUser"}, {})), qPrintable(e.description()));
    QVERIFY(!con.tableExists("User"));
    QCOMPARE(con.transactionLevel(), 0);

    // On a closed connection the builder still puts its name in front of the error, and the number
    // tells the caller the reason.
    con.close();
    const Error closed = testsupport::expectError([&] { CreateErrorLog(con); });
    QCOMPARE(closed.number(), dberr::NotOpen);
    QVERIFY2(closed.description().startsWith(chain({"CreateErrorLog"}, {})),
             qPrintable(closed.description()));
}

// The tests defined below this line are declared in the class, which is all that the main function
// and the generated code need.
QTEST_GUILESS_MAIN(TestBuild)
#include "tst_build.moc"

// A file made when Ethnic and Religion held 20 characters: the build widens both and keeps every
// row, its ID and the position of the auto-number; a second build changes nothing.
void TestBuild::olderNarrowColumnsAreWidened() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    // A copy, so that narrowing its columns leaves the program's shared definition as it is for
    // the build and the other tests.
    schema::TableDef older = *schema::findTable("People");
    for (schema::ColumnDef& c : older.columns) {
        if (c.name == "Ethnic" || c.name == "Religion")
            c.size = 20;
    }
    for (const QString& sql : schema::tableStatements(older))
        con.execute(sql);
    // The rows cover what a copy could spoil: an ID of 0, null fields next to filled ones, and
    // ServiceVeteran as -1, 0 and 1.
    con.execute("INSERT INTO People (ID, UserID, LastName, Ethnic, Religion, ServiceVeteran) "
                "VALUES (0, 'Ann', NULL, NULL, NULL, -1), (3, 'Ann', 'Kept', 'ASIAN', 'HINDU', 0), "
                "(9, 'Bob', 'Gone', NULL, 'JEWISH', 1)");
    con.execute("DELETE FROM People WHERE ID = 9"); // the auto-number has passed 9
    // The insert names no entry date, so this is the value the table supplied. It must be carried
    // over and not supplied afresh.
    const QVariant entered = con.scalar("SELECT DateEntered FROM People WHERE ID = 3");
    UpdateDB(con, records::SaveBlankPerson);

    for (const char* column : {"Ethnic", "Religion"}) {
        // Without this flag a column that had vanished would pass, as the size check would simply
        // not be reached.
        bool found = false;
        for (const platform::db::ColumnInfo& info : con.columns("People")) {
            if (info.name == QLatin1String(column)) {
                found = true;
                QCOMPARE(info.definedSize, 30);
            }
        }
        QVERIFY2(found, column);
    }
    QCOMPARE(con.columns("People").size(), older.columns.size());
    QCOMPARE(con.indexNames("People"), definedIndexes(*schema::findTable("People")));
    // No helper table of this name may remain once the rows are in the widened one.
    QVERIFY(!con.tableExists("People_Narrow"));
    // Persons 0 and 3. As People was not empty, the build added no blank person.
    QCOMPARE(con.scalar("SELECT Count(*) FROM People").toInt(), 2);
    // Joining with || gives null as soon as one part is null, so a single comparison covers all
    // four fields.
    QCOMPARE(con.scalar("SELECT LastName || Ethnic || Religion || ServiceVeteran FROM People WHERE ID = 3")
                 .toString(),
             QStringLiteral("KeptASIANHINDU0"));
    QCOMPARE(con.scalar("SELECT DateEntered FROM People WHERE ID = 3"), entered);
    con.execute("INSERT INTO People (UserID, Ethnic) VALUES ('Ann', ?)", {QString(30, QLatin1Char('E'))});
    // The highest ID left was 3, yet the next one is 10, since 9 had been given out. Had the
    // widening lost the counter, the new person would have got 4.
    QCOMPARE(con.scalar("SELECT Max(ID) FROM People").toInt(), 10);
    // Still no longer than the column.
    QCOMPARE(testsupport::expectError([&] {
                 con.execute("INSERT INTO People (UserID, Ethnic) VALUES ('Ann', ?)",
                             {QString(31, QLatin1Char('E'))});
             }).number(),
             dberr::FieldTooSmall);

    const QStringList widened = schemaSnapshot(con);
    UpdateDB(con, records::SaveBlankPerson);
    QCOMPARE(schemaSnapshot(con), widened);
}

// A file made before the indexes that lists search and order by, holding the person lookup's indexes
// of before: the build drops those, adds the new ones to its People, GeneralContact and ToDoList
// tables, keeps their rows and changes nothing else; the next build finds them there.
void TestBuild::lookupIndexesAreAddedToOlderFiles() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    UpdateDB(con, records::SaveBlankPerson);
    con.execute("INSERT INTO People (UserID, LastName) VALUES ('Ann', 'Smith'), ('Ann', 'Jones')");
    con.execute("INSERT INTO GeneralContact (Company) VALUES ('Acme Care')");
    // Turns a complete database into an older one: the indexes marked addedToExisting are
    // collected here and then dropped.
    QStringList added;
    for (const schema::TableDef& t : schema::tables())
        for (const schema::IndexDef& ix : t.indexes)
            if (ix.addedToExisting)
                added << schema::storedIndexName(ix.name);
    QCOMPARE(added.size(), 11);
    for (const QString& name : std::as_const(added))
        con.execute("DROP INDEX " + name);
    // Taken after the newer indexes are dropped and before the retired ones are made. It holds
    // neither kind, so comparing with it later shows that the retired ones are gone.
    QStringList others = schemaSnapshot(con);
    const QStringList retired = schema::findTable("People")->retiredIndexes;
    QCOMPARE(retired.size(), 15);
    for (const QString& name : retired) {
        // The indexed columns are worked out from the index name: "People" is cut off and the rest
        // is the column. If the rest starts with Active and goes on, it stands for two columns, so
        // "ActiveX" would become "Active, X"; Active alone stays as it is.
        QString column = name.mid(int(qstrlen("People")));
        if (column.startsWith("Active") && column != "Active")
            column = "Active, " + column.mid(6);
        con.execute(
            QStringLiteral("CREATE INDEX %1 ON People (%2)").arg(schema::storedIndexName(name), column));
    }
    UpdateDB(con, records::SaveBlankPerson);

    for (const char* table : {"People", "GeneralContact", "ToDoList"})
        QCOMPARE(con.indexNames(table), definedIndexes(*schema::findTable(table)));
    QCOMPARE(con.indexNames().size(), 59);
    QStringList after = schemaSnapshot(con);
    const auto isAddedIndex = [&](const QString& row) { return added.contains(row.section('|', 1, 1)); };
    // The newer indexes must be the only entries added. A retired index still there would make the
    // list longer.
    QCOMPARE(after.size(), others.size() + added.size());
    // Without the rows of the added indexes the schema must equal the older one, text for text, so
    // tables and other indexes were not rewritten.
    after.erase(std::remove_if(after.begin(), after.end(), isAddedIndex), after.end());
    QCOMPARE(after, others);
    // The inner query sorts the names before they are joined. ID > 0 leaves out the blank person
    // of the first build.
    QCOMPARE(con.scalar("SELECT group_concat(LastName) FROM (SELECT LastName FROM People WHERE ID > 0 "
                        "ORDER BY LastName)")
                 .toString(),
             QStringLiteral("Jones,Smith"));
    QCOMPARE(con.scalar("SELECT Company FROM GeneralContact").toString(), QStringLiteral("Acme Care"));

    const QStringList complete = schemaSnapshot(con);
    UpdateDB(con, records::SaveBlankPerson);
    QCOMPARE(schemaSnapshot(con), complete);
}

// A file made before the screens were told apart: its Login and Alert tables get the screen
// columns, empty in the rows they hold, which stay as they were; the next build changes nothing.
void TestBuild::screenColumnsAreAddedToOlderFiles() {
    testsupport::TempDatabase db;
    Connection& con = db.connection();
    for (const char* name : {"Login", "Alert"}) {
        // Again a copy of the definition, from which the columns marked addedLater are removed to
        // get the table as older files have it.
        schema::TableDef older = *schema::findTable(name);
        older.columns.erase(std::remove_if(older.columns.begin(), older.columns.end(),
                                           [](const schema::ColumnDef& c) { return c.addedLater; }),
                            older.columns.end());
        // If no column carried the mark, the table would be made complete and the test would prove
        // nothing.
        QVERIFY(older.columns.size() < schema::findTable(name)->columns.size());
        for (const QString& sql : schema::tableStatements(older))
            con.execute(sql);
    }
    con.execute("INSERT INTO Login (UserID, ComputerName) VALUES ('Ann', 'OTHERPC')");
    con.execute(
        "INSERT INTO Alert (ToDoListID, NextAlert, PendingUserID) VALUES (4, '2026-01-15 09:00:00', 'Ann')");
    UpdateDB(con, records::SaveBlankPerson);

    for (const char* name : {"Login", "Alert"}) {
        QStringList built;
        for (const platform::db::ColumnInfo& info : con.columns(name))
            built << info.name;
        QStringList defined;
        for (const schema::ColumnDef& c : schema::findTable(name)->columns)
            defined << c.name;
        // The order is compared too, so a new column must stand at the same place in an upgraded
        // table as in the definition. Columns that SQLite adds to a table go at its end.
        QCOMPARE(built, defined);
    }
    // Coalesce shows a null as "-", so the two dashes mean two null columns. An empty text would
    // show as nothing, and a bare null would make the whole joined text null.
    QCOMPARE(
        con.scalar("SELECT UserID || ComputerName || Coalesce(ScreenID, '-') || Coalesce(ScreenSlot, '-') "
                   "FROM Login")
            .toString(),
        QStringLiteral("AnnOTHERPC--"));
    QCOMPARE(con.scalar("SELECT PendingUserID || Coalesce(PendingScreenID, '-') FROM Alert").toString(),
             QStringLiteral("Ann-"));
    // As long as its column allows, and no longer.
    con.execute("UPDATE Login SET ScreenID = ?", {QString(38, QLatin1Char('S'))});
    // The update above filled ScreenID with 38 characters; one more is refused here, on the
    // matching column of Alert.
    QCOMPARE(testsupport::expectError([&] {
                 con.execute("UPDATE Alert SET PendingScreenID = ?", {QString(39, QLatin1Char('S'))});
             }).number(),
             dberr::FieldTooSmall);

    const QStringList complete = schemaSnapshot(con);
    // The upgraded tables now have the screen columns, so the second build must not try to add
    // them again.
    UpdateDB(con, records::SaveBlankPerson);
    QCOMPARE(schemaSnapshot(con), complete);
}
