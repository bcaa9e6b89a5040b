// The built-in code lists, check-lists and blank documents that a build writes.

#include "DatabaseSnapshot.h"
#include "database/Database.h"
#include "database/SeedData.h"
#include "platform/database/Recordset.h"
#include "records/data/RecordSave.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using platform::db::Recordset;
using testsupport::TempDatabase;

namespace {

// Runs a query that yields one number and narrows it to int. It also serves for
// `Max(Length(...))`, not just for counts. A result that has no numeric reading comes out as 0, so
// an upper-bound check such as `<= 30` proves little unless another check shows that rows exist.
int count(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(c.scalar(sql, params).toLongLong());
}

// Returns the first column of each result row as text, in the order the query yields them. Callers
// that compare against a fixed sequence must put an `Order By` in the SQL, because nothing is
// sorted here.
QStringList column(Connection& c, const QString& sql, const QVariantList& params = {}) {
    QStringList values;
    Recordset rs(c, sql, params);
    for (; !rs.eof(); rs.moveNext())
        values << rs.field(0).value().toString();
    return values;
}

// Sorting by ID gives the order in which the rows were written, and the tests read the seed order
// from that. Rows inserted before a build therefore come first, ahead of the codes that the build
// adds.
QStringList codesOf(Connection& c, const QString& list) {
    return column(c, QStringLiteral("Select Code From CodeTable Where SystemType = ? Order By ID"), {list});
}

// Injects a failure: the next insert into `table` that matches `when` is refused with an error
// that is no duplicate key. The trigger lives only on this connection.
void failInsertInto(Connection& c, const QString& table, const QString& when) {
    // The table must already exist, since SQLite won't create a trigger on a missing one. `when`
    // is pasted in as an SQL expression and reads the incoming row through `NEW`. ABORT undoes
    // just the failing statement and leaves an open transaction open, so a full rollback has to
    // come from the build itself. The trigger stays armed until it is dropped, and its fixed name
    // allows one per connection.
    c.execute(QStringLiteral("CREATE TEMP TRIGGER inject_failure BEFORE INSERT ON main.\"%1\" WHEN %2 "
                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                  .arg(table, when));
}

// The check-list's section descriptions and the kinds they stand for (the record window's table).
const QList<QPair<QString, QString>> SectionKinds = {
    {"General", "MHGeneral"},
    {"Family History", "MHFamily"},
    {"Surgeries", "MHSurgery"},
    {"Injuries", "MHInjury"},
    {"Allergies", "MHAllergy"},
    {"Immunizations", "MHImmunization"},
    {"General (6 months)", "MHGeneral6"},
    {"Skin", "MHSkin"},
    {"Eyes", "MHEye"},
    {"Ears", "MHEar"},
    {"Nose", "MHNose"},
    {"Mouth", "MHMouth"},
    {"Throat", "MHThroat"},
    {"Breasts", "MHBreast"},
    {"Cardio-Respiratory System", "MHCardio"},
    {"Gastro-Intestinal", "MHGastro"},
    {"Genitourinary System", "MHGeni"},
    {"Endocrine", "MHEndocrine"},
    {"Locomotor", "MHLocomotor"},
    {"Nervous System", "MHNervous"},
};

} // namespace

// Checks what `UpdateDB` writes into a new database, what a repeated build changes, and what a
// failing build leaves behind. Qt Test calls the private slots itself: `initTestCase` first, and
// each `_data` slot ahead of the test that shares its name. Tests that just read share one built
// database. Those that change rows or build again create their own `TempDatabase`, so the exact
// totals read from the shared one don't depend on which tests ran before.
class TestSeeds : public QObject {
    Q_OBJECT

private:
    // One database built once, for the tests that only read.
    std::unique_ptr<TempDatabase> m_built;
    // Usable once `initTestCase` has filled `m_built`; before that the pointer is null. Tests must
    // not write through this connection, because later ones compare exact row totals on it.
    Connection& built() { return m_built->connection(); }

private slots:
    // Builds from an empty database with no prepared tables or user rows. The fixed totals of 361
    // codes and 23 documents hold for such a start; a user row or a missing seed would shift them.
    void initTestCase() {
        m_built = std::make_unique<TempDatabase>();
        UpdateDB(built(), records::SaveBlankPerson);
    }

    // One row per list, with its size and its first and last code in ID order. The sizes add up to
    // the totals in `allBuiltInRows`: the twenty MH lists make 195, the lists before them 120 and
    // those after them 46, together 361. A change to a list's size must be carried into those
    // totals too. The two lists with 0 rows state that the build writes no codes for them.
    void listCounts_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstCode");
        QTest::addColumn<QString>("lastCode");
        const struct {
            const char* list;
            int rows;
            const char* first;
            const char* last;
        } lists[] = {
            {"FamilyRelation", 9, "FATHER", "SPOUSE"},
            {"HealthStatus", 6, "DECEASED", "RESIDING IN NURSING HOME"},
            {"ContactRelationship", 10, "FATHER", "FRIEND"},
            {"SpecialtyType", 48, "MEDICAL DOCTOR", "SPEECH / LANGUAGE THERAPIST"},
            {"SpecialContact", 39, "FIRE", "LANDLORD"},
            {"GeneralContactType", 4, "PERSONAL", "PHYSICIAN"},
            {"CaseNoteCategory", 1, "GENERAL", "GENERAL"},
            {"ToDoType", 3, "APPOINTMENT", "TODO"},
            {"MHGeneral", 27, "SCARLET FEVER", "OTHER"},
            {"MHFamily", 27, "OTHER", "ALZHEIMERS"},
            {"MHSurgery", 13, "C SECTION", "OTHER"},
            {"MHInjury", 6, "HEAD", "OTHER"},
            {"MHAllergy", 6, "FOODS", "OTHER"},
            {"MHImmunization", 11, "TETANUS", "WEST NILE"},
            {"MHGeneral6", 9, "TIRE EASILY", "OTHER"},
            {"MHSkin", 5, "ERUPTIONS (RASH)", "OTHER"},
            {"MHEye", 5, "DIFFICULTY SEEING", "OTHER"},
            {"MHEar", 4, "HEARING LOSS", "OTHER"},
            {"MHNose", 6, "LOSS OF SMELL", "OTHER"},
            {"MHMouth", 4, "SORE GUMS", "OTHER"},
            {"MHThroat", 4, "POST NASAL DRAINAGE", "OTHER"},
            {"MHBreast", 3, "LUMPS", "OTHER"},
            {"MHCardio", 16, "PERSISTENT COUGH", "HEART DISEASE"},
            {"MHGastro", 15, "CHANGE IN APPETITE", "OTHER"},
            {"MHGeni", 9, "INCREASE IN DAILY URINATION", "OTHER"},
            {"MHEndocrine", 5, "THYROID PROBLEMS", "OTHER"},
            {"MHLocomotor", 7, "MUSCLE CRAMPS", "OTHER"},
            {"MHNervous", 13, "HEADACHE", "OTHER"},
            {"MedicalHistoryCategory", 20, "GENERAL", "NERVOUS SYSTEM"},
            {"AttachmentCategory", 3, "DOCUMENT", "IMAGE"},
            {"DocumentCategoryWord", 2, "INFORMATIONAL", "RESOURCE DIRECTORY"},
            {"DocumentCategoryRTF", 5, "ADVANCED DIRECTIVES", "SPECIAL REQUESTS"},
            {"AllergyType", 3, "FOOD", "ENVIRONMENTAL"},
            {"AssistiveItem", 3, "WHEELCHAIR", "OXYGEN"},
            {"Ethnic", 5, "WHITE", "PACIFIC ISLANDER"},
            {"Religion", 5, "CHRISTIAN", "HINDU"},
            {"EmployerType", 0, "", ""},
            {"MedicationType", 0, "", ""},
        };
        // The list name doubles as the row's tag, so a failure report shows which list is wrong.
        // The C strings arrive as `QString`, which is why the columns are declared with that type.
        for (const auto& l : lists)
            QTest::newRow(l.list) << l.list << l.rows << l.first << l.last;
    }

    // Each list whole, in the order written, each code once.
    void listCounts() {
        QFETCH(QString, list);
        QFETCH(int, rows);
        QFETCH(QString, firstCode);
        QFETCH(QString, lastCode);
        const QStringList codes = codesOf(built(), list);
        QCOMPARE(codes.size(), rows);
        // A set drops repeats, so its size equals the row count just when no code occurs twice.
        // Nine rows with one code repeated would give a set of 8 and fail. The comparison is
        // case-sensitive.
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), rows);
        // An empty list has no first or last element to read, so lists with 0 rows stop at the
        // size checks.
        if (rows > 0) {
            QCOMPARE(codes.first(), firstCode);
            QCOMPARE(codes.last(), lastCode);
        }
    }

    // Looks at the code table as a whole, where `listCounts` looks at one list at a time. The
    // `SpecialtyType` check uses `Collate Binary` so that a description differing from its code
    // just in case counts as different, whatever collation the columns have.
    void allBuiltInRows() {
        Connection& c = built();
        QCOMPARE(count(c, "Select Count(*) From CodeTable"), 361);
        // `MedicalHistoryCategory` is not part of the 195: its second letter is an "e", so the
        // pattern `MH%` passes it by even though SQLite's `Like` ignores the case of ASCII
        // letters.
        QCOMPARE(count(c, "Select Count(*) From CodeTable Where SystemType Like 'MH%'"), 195);
        // Built in, live, never modified, and within the column sizes.
        QCOMPARE(
            count(c,
                  "Select Count(*) From CodeTable Where System = 'Y' And Active = 1 And DateEntered Is Not "
                  "Null And DateModified Is Null"),
            361);
        // The longest value stands for the whole column: if it fits, the others do too. SQLite
        // doesn't enforce a declared text length by itself, so a seed that is too long would be
        // stored without an error and has to be caught here.
        QVERIFY(count(c, "Select Max(Length(Code)) From CodeTable") <= 30);
        QVERIFY(count(c, "Select Max(Length(Description)) From CodeTable") <= 100);
        // Description equals the code wherever no description of its own is given.
        QCOMPARE(
            count(c,
                  "Select Count(*) From CodeTable Where SystemType = 'SpecialtyType' And Description = Code "
                  "Collate Binary"),
            48);
        // These three samples cover both kinds of description: HEPATITIS and AMERICAN INDIAN carry
        // their own text, while MUSLIM repeats its code.
        QCOMPARE(
            c.scalar(
                 "Select Description From CodeTable Where SystemType = 'MHGeneral' And Code = 'HEPATITIS'")
                .toString(),
            QStringLiteral("Hepatitis (Yellow Jaundice)"));
        QCOMPARE(
            c.scalar("Select Description From CodeTable Where SystemType = 'Religion' And Code = 'MUSLIM'")
                .toString(),
            QStringLiteral("MUSLIM"));
        // The code is split over two string literals that the compiler joins. The space after
        // AMERICAN belongs to the value and must stay when the line is wrapped differently.
        QCOMPARE(
            c.scalar("Select Description From CodeTable Where SystemType = 'Ethnic' And Code = 'AMERICAN "
                     "INDIAN'")
                .toString(),
            QStringLiteral("American Indian"));

        // IDs ascend in the order of the steps: each list in one run, the lists in this order.
        const QStringList expectedOrder = {"FamilyRelation",
                                           "HealthStatus",
                                           "ContactRelationship",
                                           "SpecialtyType",
                                           "SpecialContact",
                                           "GeneralContactType",
                                           "CaseNoteCategory",
                                           "ToDoType",
                                           "MHGeneral",
                                           "MHFamily",
                                           "MHSurgery",
                                           "MHInjury",
                                           "MHAllergy",
                                           "MHImmunization",
                                           "MHGeneral6",
                                           "MHSkin",
                                           "MHEye",
                                           "MHEar",
                                           "MHNose",
                                           "MHMouth",
                                           "MHThroat",
                                           "MHBreast",
                                           "MHCardio",
                                           "MHGastro",
                                           "MHGeni",
                                           "MHEndocrine",
                                           "MHLocomotor",
                                           "MHNervous",
                                           "MedicalHistoryCategory",
                                           "AttachmentCategory",
                                           "DocumentCategoryWord",
                                           "DocumentCategoryRTF",
                                           "AllergyType",
                                           "AssistiveItem",
                                           "Ethnic",
                                           "Religion"};
        // Collapses neighbouring rows of the same list into one entry, so the nine
        // `FamilyRelation` rows become a single name. If a list were written in two parts, as in
        // A, A, B, A, the result would be A, B, A and the comparison would fail. Lists without
        // rows leave no entry, so `EmployerType` and `MedicationType` are absent from the expected
        // order.
        QStringList runs;
        for (const QString& list : column(c, "Select SystemType From CodeTable Order By ID"))
            if (runs.isEmpty() || runs.last() != list)
                runs << list;
        QCOMPARE(runs, expectedOrder);
    }

    // The sections name the twenty check-lists; each ends its questions in "OTHER" and the note.
    void checkListSections() {
        // Ties the section descriptions to the lists that hold their questions. The pairing is by
        // position: the n-th section in ID order must match the n-th entry of `SectionKinds`, so a
        // new or moved section needs the same change in both places.
        Connection& c = built();
        const QStringList descriptions = column(
            c, "Select Description From CodeTable Where SystemType = 'MedicalHistoryCategory' Order By ID");
        // Must come before the loop, which indexes `descriptions` by the length of `SectionKinds`.
        // A failed `QCOMPARE` leaves the method, so a short result never reaches an index out of
        // range.
        QCOMPARE(descriptions.size(), SectionKinds.size());
        for (int i = 0; i < SectionKinds.size(); ++i) {
            QCOMPARE(descriptions.at(i), SectionKinds.at(i).first);
            const QString kind = SectionKinds.at(i).second;
            QVERIFY2(count(c, "Select Count(*) From CodeTable Where SystemType = ?", {kind}) > 0,
                     qPrintable(kind));
            // Requires exactly one such row per list but says nothing about its position:
            // `MHFamily` starts with OTHER, and `MHCardio` has another code last. Together with
            // the count of 20 distinct MH lists below, this shows that the sections and the MH
            // lists match one to one.
            QVERIFY2(count(c,
                           "Select Count(*) From CodeTable Where SystemType = ? And Code = 'OTHER' And "
                           "Description = 'Other (See Category Note)'",
                           {kind}) == 1,
                     qPrintable(kind));
        }
        // No other list's name starts with MH: the check-list picks its codes by that pattern.
        QCOMPARE(count(c, "Select Count(Distinct SystemType) From CodeTable Where SystemType Like 'MH%'"),
                 20);
    }

    // Checks the document table by its total, by samples of its texts and by its links to the code
    // lists. The text samples are short fragments, so a reworded document can fail here although
    // its row is present.
    void blankDocuments() {
        Connection& c = built();
        QCOMPARE(count(c, "Select Count(*) From DocumentsAvailable"), 23);
        QCOMPARE(count(c, "Select Count(*) From DocumentsAvailable Where Document = 'Resource Directory'"),
                 1);
        // The first "Resource Directory" row wins; the later one with other texts is refused.
        Recordset rd(c, "Select * From DocumentsAvailable Where Document = 'Resource Directory'");
        QVERIFY(rd.value("Description").toString().contains("left side ofDirectory, scroll"));
        QVERIFY(rd.value("Description2").toString().endsWith("select Document Map."));
        QCOMPARE(rd.value("DocumentCategory").toString(), QStringLiteral("RESOURCE DIRECTORY"));
        // A description in two columns reads as one text.
        Recordset poa(c, "Select Description || Description2 From DocumentsAvailable "
                         "Where Document = 'Durable Power Of Attorney For Health Care'");
        // In SQL, `||` gives NULL as soon as one side is NULL, so this match also proves that the
        // document has a second column of text. It and "Resource Directory" are thus the two rows
        // counted next.
        QVERIFY(poa.field(0).value().toString().contains("required by law) have personally examined"));
        QCOMPARE(count(c, "Select Count(*) From DocumentsAvailable Where Description2 Is Not Null"), 2);
        // These are exact lengths of the longest texts, not limits. Editing the longest
        // description changes the number, and so does adding a longer one; a lost or cut-off part
        // of that text shows up as well. `Max` passes over the rows whose `Description2` is NULL.
        QCOMPARE(count(c, "Select Max(Length(Description)) From DocumentsAvailable"), 229);
        QCOMPARE(count(c, "Select Max(Length(Description2)) From DocumentsAvailable"), 206);
        // IDs in the order written, and every category a code of the two document lists.
        QCOMPARE(
            column(c, "Select Document From DocumentsAvailable Order By ID").mid(0, 3),
            QStringList({"Resource Directory", "Advanced Health Care Directive", "Living Will Declaration"}));
        // Counts documents whose category is in neither list and expects none. A NULL category
        // would not be counted, because `Not In` yields NULL for it rather than true.
        QCOMPARE(
            count(c,
                  "Select Count(*) From DocumentsAvailable Where DocumentCategory Not In (Select Code From "
                  "CodeTable Where SystemType In ('DocumentCategoryWord', 'DocumentCategoryRTF'))"),
            0);
    }

    // Compares full snapshots from before and after a second build, so a seed row written twice or
    // altered would show up as an extra difference line.
    void secondBuildAddsOnlyAVersionRow() {
        TempDatabase db;
        Connection& c = db.connection();
        UpdateDB(c, records::SaveBlankPerson);
        const QStringList before = testsupport::snapshot(c);
        UpdateDB(c, records::SaveBlankPerson);
        QStringList difference = testsupport::snapshotDifference(before, testsupport::snapshot(c));
        // Sorting fixes the positions used below: "+" comes before "-", and the capital D of
        // `DBVersion` before the small s of `sqlite_sequence`. The changed sequence entry appears
        // as two lines, the old value removed and the new one added, which makes three lines with
        // the new version row.
        difference.sort();
        QCOMPARE(difference.size(), 3);
        // Just the start of the row is compared; the remaining columns are left open.
        QVERIFY2(difference.at(0).startsWith("+ DBVersion: 2|1|"), qPrintable(difference.join('\n')));
        QCOMPARE(difference.mid(1),
                 QStringList({"+ sqlite_sequence: DBVersion|2", "- sqlite_sequence: DBVersion|1"}));
    }

    // Stop lists stay as they are once their first row is there; skip lists get missing rows back.
    void stopAndSkipRules() {
        // The deleted codes are not the first of their lists. `SpecialtyType` still has MEDICAL
        // DOCTOR and `MHFamily` still has OTHER, so the second build meets an existing row at once
        // and stops. That is why DENTIST and ALZHEIMERS stay away, while the skip lists pass over
        // what exists and restore what is missing.
        TempDatabase db;
        Connection& c = db.connection();
        UpdateDB(c, records::SaveBlankPerson);
        c.execute("Delete From CodeTable Where SystemType = 'SpecialtyType' And Code = 'DENTIST'");
        c.execute("Delete From CodeTable Where SystemType = 'MHFamily' And Code = 'ALZHEIMERS'");
        c.execute("Delete From CodeTable Where SystemType = 'AllergyType' And Code = 'DRUG'");
        c.execute("Delete From CodeTable Where SystemType = 'Religion' And Code = 'JEWISH'");
        c.execute("Delete From DocumentsAvailable Where Document = 'Affidavit'");
        // Changed seed rows keep their changes.
        c.execute(
            "Update CodeTable Set Active = 0, Description = 'Food allergy' Where SystemType = 'AllergyType' "
            "And Code = 'FOOD'");
        c.execute(
            "Update DocumentsAvailable Set Description = 'Our own text' Where Document = 'Funeral Requests'");

        UpdateDB(c, records::SaveBlankPerson);
        QVERIFY(!codesOf(c, "SpecialtyType").contains("DENTIST"));
        QVERIFY(!codesOf(c, "MHFamily").contains("ALZHEIMERS"));
        // The size shows two things: DRUG is back, and the edited FOOD row was not joined by a
        // second one, which would make 4. A deactivated row still counts as present.
        QCOMPARE(codesOf(c, "AllergyType").size(), 3);
        QVERIFY(codesOf(c, "Religion").contains("JEWISH"));
        // Also compares the text, so the restored document must carry its built-in description and
        // not just its name.
        QCOMPARE(
            count(c, "Select Count(*) From DocumentsAvailable Where Document = 'Affidavit' And Description = "
                     "'This document is to attest to a simple statement of fact.'"),
            1);
        QCOMPARE(count(c,
                       "Select Count(*) From CodeTable Where Code = 'FOOD' And Active = 0 And Description = "
                       "'Food allergy'"),
                 1);
        QCOMPARE(c.scalar("Select Description From DocumentsAvailable Where Document = 'Funeral Requests'")
                     .toString(),
                 QStringLiteral("Our own text"));
    }

    // A user's row with a seed's list and code stays as the user left it; in a stop list the seed
    // rows after it are not written.
    void userRowsAreKept() {
        // The user's rows must be there before the first build, so the code table is created by
        // hand. POOR is the third seed of `HealthStatus`: the build writes DECEASED and GOOD,
        // meets the user's POOR and stops, leaving 3 codes instead of 6. `AssistiveItem` is a skip
        // list, so its build passes over the user's row and still adds the remaining two.
        TempDatabase db;
        Connection& c = db.connection();
        CreateCodeTable(c);
        c.execute("Insert Into CodeTable (SystemType, Code, Description, System) Values "
                  "('HealthStatus', 'POOR', 'Poorly', 'N'), ('AssistiveItem', 'walker', 'My walker', 'N')");
        UpdateDB(c, records::SaveBlankPerson);
        QCOMPARE(codesOf(c, "HealthStatus"), QStringList({"POOR", "DECEASED", "GOOD"}));
        QCOMPARE(
            count(c, "Select Count(*) From CodeTable Where SystemType = 'HealthStatus' And System = 'N' And "
                     "Description = 'Poorly'"),
            1);
        // Codes compare without regard to case: the user's "walker" stands for the seed's WALKER.
        QCOMPARE(codesOf(c, "AssistiveItem"), QStringList({"walker", "WHEELCHAIR", "OXYGEN"}));
    }

    // In a database that has persons, the codes written through AddMHCode give every person
    // (removed ones too) a "No" answer; the plain ones give none. Removed persons count as persons:
    // no blank person is added.
    void checkListCodesAnsweredForPersons() {
        // Both persons are inserted with `Active` 0, so the test fails if the build looks just for
        // active ones, either when it writes answers or when it decides whether a blank person is
        // needed.
        TempDatabase db;
        Connection& c = db.connection();
        CreatePeople(c);
        c.execute(
            "Insert Into People (ID, UserID, FirstName, LastName, Active) Values (5, 'ann', 'A', 'B', 0), "
            "(9, 'ann', 'C', 'D', 0)");
        UpdateDB(c, records::SaveBlankPerson);
        QCOMPARE(count(c, "Select Count(*) From People"), 2);
        // The blank person would have ID 0. This check tells that case apart from a total that
        // happens to be right.
        QCOMPARE(count(c, "Select Count(*) From People Where ID = 0"), 0);
        // Each code has one answer per person; grouping by the code's ID folds them into one line,
        // in the order the codes were written.
        const QStringList answered =
            column(c, "Select t.Code From MedicalHistory m Join CodeTable t On t.ID = m.CodeTableID "
                      "Group By t.ID Order By t.ID");
        QCOMPARE(answered, QStringList({"ALZHEIMERS", "CHOLERA", "PNEUMOXAS", "SMALL POX", "TYPHOID",
                                        "TYPHUS", "YELLOW FEVER", "WEST NILE"}));
        // Eight codes times two persons gives 16 answers, each of them "No", stored as 0.
        QCOMPARE(count(c, "Select Count(*) From MedicalHistory Where Response = 0 And PeopleID In (5, 9)"),
                 16);
    }

    // A failure in the middle of the seeds rolls the whole build back and names the chain of steps.
    void failureLeavesDatabaseAsItWas_data() {
        // `prepare` names the tables to create before the build, in that order, since the trigger
        // needs its table. `when` is the trigger's condition, and `chain` lists the steps from the
        // outermost inwards, as the error text names them. Renaming or moving a seed step means
        // updating the chain here.
        QTest::addColumn<QStringList>("prepare");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("chain");
        const QStringList codeTable = {"CodeTable"};
        QTest::newRow("plain check-list row")
            << codeTable << "CodeTable"
            << "NEW.SystemType = 'MHSkin' And NEW.Code = 'CHANGES IN HAIR'"
            << QStringList{"UpdateDB", "UpdateVersion1", "AddCodeTableData", "AddCodeTableMedicalHistory",
                           "AddCodeTableMHSkin"};
        // Needs a person, because `AddMHCode` writes answers for existing persons and without one
        // the trigger would not fire. The condition `1` is true for any row, so the first answer
        // written fails; it belongs to `MHFamily`, as the chain shows.
        QTest::newRow("code added through AddMHCode")
            << QStringList{"People", "CodeTable", "MedicalHistory"} << "MedicalHistory"
            << "1" << QStringList{"UpdateDB",
                                  "UpdateVersion1",
                                  "AddCodeTableData",
                                  "AddCodeTableMedicalHistory",
                                  "AddCodeTableMHFamily",
                                  "AddMHCode"};
        // A skip list passes over rows that already exist, but it must not swallow other errors.
        // The injected failure is no duplicate key, so it has to end the build here as well.
        QTest::newRow("skip list") << codeTable << "CodeTable"
                                   << "NEW.Code = 'JEWISH'"
                                   << QStringList{"UpdateDB", "UpdateVersion1",
                                                  "LoadCodeTableEthnicReligion"};
        QTest::newRow("blank documents")
            << QStringList{"DocumentsAvailable"} << "DocumentsAvailable"
            << "NEW.Document = 'Affidavit'"
            << QStringList{"UpdateDB", "UpdateVersion1", "LoadDocumentsAvailable"};
    }

    void failureLeavesDatabaseAsItWas() {
        QFETCH(QStringList, prepare);
        QFETCH(QString, table);
        QFETCH(QString, when);
        QFETCH(QStringList, chain);
        TempDatabase db;
        Connection& c = db.connection();
        for (const QString& t : prepare) {
            if (t == "People") {
                CreatePeople(c);
                c.execute("Insert Into People (ID, UserID, FirstName, LastName) Values (3, 'ann', 'A', 'B')");
            } else if (t == "CodeTable") {
                CreateCodeTable(c);
            } else if (t == "MedicalHistory") {
                CreateMedicalHistory(c);
            } else if (t == "DocumentsAvailable") {
                CreateDocumentsAvailable(c);
            }
        }
        // Comes after the tables are prepared and before the snapshot, so that the snapshot
        // describes the exact state to which the failed build must return.
        failInsertInto(c, table, when);
        const QStringList before = testsupport::snapshot(c);

        const platform::Error e = testsupport::expectError([&] { UpdateDB(c, records::SaveBlankPerson); });
        QCOMPARE(e.number(), platform::dberr::Generic);
        QString expected;
        // Builds the start of the message, one line per step: "Error In UpdateDB", then "Error In
        // UpdateVersion1" and so on, each ended by CR LF. Comparing it as a prefix lets the
        // original error text follow.
        for (const QString& step : chain)
            expected += "Error In " + step + "\r\n";
        QVERIFY2(e.description().startsWith(expected), qPrintable(e.description()));
        QVERIFY(e.description().contains("injected failure"));
        // Level 0 means that the failed build left no transaction open. The snapshot comparison
        // then shows that the prepared tables and rows are unchanged and that nothing written
        // before the failure remained.
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(testsupport::snapshotDifference(before, testsupport::snapshot(c)), QStringList());

        // Without the fault the next build completes the database.
        c.execute("DROP TRIGGER temp.inject_failure");
        // Runs on the same connection and database as the failed build, so it also shows that the
        // failure leaves nothing behind that blocks a later build. The usual totals must be
        // reached although some tables existed beforehand.
        UpdateDB(c, records::SaveBlankPerson);
        QCOMPARE(count(c, "Select Count(*) From CodeTable"), 361);
        QCOMPARE(count(c, "Select Count(*) From DocumentsAvailable"), 23);
    }
};

// Supplies a `main` that runs the tests without a GUI application. The moc include after it is
// needed because the `Q_OBJECT` class is defined in a .cpp file rather than in a header.
QTEST_GUILESS_MAIN(TestSeeds)
#include "tst_seeds.moc"
