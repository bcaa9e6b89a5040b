// RetrievePeopleRecord, AddMHCode and UpdateMHRecord.

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "services/PersonRecord.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using platform::db::Recordset;
using testsupport::TempDatabase;

namespace {

// Reads the first value of a query as an int, so it serves for IDs as well as for counts. A null
// converts to 0, which means a "Select ID" that finds no row compares as 0 and cannot match a real
// new ID.
int count(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(c.scalar(sql, params).toLongLong());
}

} // namespace

// Runs the PersonRecord routines against a real temporary database. QtTest calls initTestCase
// once, then init and cleanup around each test function and each of its data rows. The expected
// numbers below come from the rows laid down at the start: three persons, a highest code ID of 12
// and two answers. Changing those rows means changing the numbers too.
class TestPersonRecord : public QObject {
    Q_OBJECT

private:
    // Exists only between initTestCase and cleanupTestCase; c() dereferences it without a check.
    std::unique_ptr<TempDatabase> m_db;
    Connection& c() { return m_db->connection(); }

private slots:
    // The tables with three persons (0, 1 and the removed 2) and a few codes; every test runs in a
    // transaction that is undone afterwards, so each starts from these rows.
    void initTestCase() {
        m_db = std::make_unique<TempDatabase>();
        CreateTables(c());
        c().execute("Insert Into People (ID, UserID, FirstName, LastName, Active) Values (0, '', '', '', 1), "
                    "(1, 'ann', 'Ann', 'Lee', 1), (2, 'ann', 'Bo', 'Ray', 0)");
        c().execute("Insert Into CodeTable (ID, SystemType, Code, Description, System) Values "
                    "(10, 'MHAllergy', 'PENICILLIN', 'Penicillin', 'Y'), "
                    "(11, 'MHImmunization', 'FLU', 'Flu', 'Y'), "
                    "(12, 'MHGeneral', 'ASTHMA', 'Asthma', 'Y')");
        // The gaps matter as much as the rows: person 1 has no answer to code 12, and persons 0
        // and 2 have none at all. No response is 1 here, so a later 1 can only come from the code
        // under test.
        c().execute(
            "Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Values (1, 10, 0), (1, 11, 2)");
    }
    void cleanupTestCase() { m_db.reset(); }
    // The undo also covers data rows: LATEX added by one row of addMHCode is gone before the next
    // row counts its codes.
    void init() { c().beginTransaction(); }
    void cleanup() { c().rollback(); }

    void addMHCode_data() {
        QTest::addColumn<QString>("systemType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("added");
        QTest::newRow("new code") << "MHAllergy"
                                  << "LATEX" << true;
        QTest::newRow("code of the list") << "MHAllergy"
                                          << "PENICILLIN" << false;
        // Must be found as PENICILLIN, so letter case does not make a second code.
        QTest::newRow("code of the list, other case") << "MHAllergy"
                                                      << "penicillin" << false;
        // Found only in its own list: the same code in another check-list is another question.
        QTest::newRow("code of another list") << "MHAllergy"
                                              << "FLU" << true;
        QTest::newRow("apostrophe") << "MHImmunization"
                                    << "O'HARA'S VACCINE" << true;
    }

    void addMHCode() {
        QFETCH(QString, systemType);
        QFETCH(QString, code);
        QFETCH(bool, added);
        const int codesBefore = count(c(), "Select Count(*) From CodeTable");
        const int answersBefore = count(c(), "Select Count(*) From MedicalHistory");

        const int id = AddMHCode(c(), systemType, code, "Some Text", "N");

        // For "penicillin" this query has to find the stored PENICILLIN as well, so the column
        // itself compares without regard to case. A comparison that kept case would give 0 here
        // instead of 10.
        QCOMPARE(count(c(), "Select ID From CodeTable Where SystemType = ? And Code = ?", {systemType, code}),
                 id);
        if (!added) {
            QCOMPARE(count(c(), "Select Count(*) From CodeTable"), codesBefore);
            // A code found adds no answers, even for persons that lack one.
            QCOMPARE(count(c(), "Select Count(*) From MedicalHistory"), answersBefore);
            return;
        }
        // The highest ID laid down at the start is 12, so a larger one shows a new row and not one
        // of the old ones.
        QVERIFY(id > 12);
        QCOMPARE(count(c(), "Select Count(*) From CodeTable"), codesBefore + 1);
        Recordset row(c(), "Select * From CodeTable Where ID = ?", {id});
        QCOMPARE(row.value("Code").toString(), code);
        QCOMPARE(row.value("Description").toString(), QStringLiteral("Some Text"));
        QCOMPARE(row.value("System").toString(), QStringLiteral("N"));
        QCOMPARE(row.value("Active").toInt(), 1);
        // Every person answers "No": the blank person and the removed one too.
        QCOMPARE(
            count(c(), "Select Count(*) From MedicalHistory Where CodeTableID = ? And Response = 0", {id}),
            3);
        // Two answers at the start become five, one more for each person. Together with the count
        // before it, this shows that no other code received answers.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory"), answersBefore + 3);
        // Asked again, it is found.
        QCOMPARE(AddMHCode(c(), systemType, code, "Other Text", "Y"), id);
        // Still five: the second call gave another text and another System value, yet the code was
        // found by its list and name alone.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory"), answersBefore + 3);
    }

    // With People emptied there is nobody to answer, and that is no error: the code is still added
    // and its ID returned, only without answers.
    void addMHCodeWithoutPersons() {
        c().execute("Delete From People");
        const int id = AddMHCode(c(), "MHSkin", "ITCH", "Itch", "Y");
        QVERIFY(id > 0);
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where CodeTableID = ?", {id}), 0);
    }

    void addMHCodeFailure() {
        // 31 characters are more than the Code column takes, while the other values are short, so
        // the code is what gets refused.
        const QString tooLong(31, QLatin1Char('X'));
        const platform::Error e =
            testsupport::expectError([&] { AddMHCode(c(), "MHSkin", tooLong, "X", "Y"); });
        QCOMPARE(e.number(), platform::dberr::FieldTooSmall);
        // The routine puts its own name and a line break before the description, which tells the
        // caller where the failure arose.
        QVERIFY2(e.description().startsWith("Error In AddMHCode\r\n"), qPrintable(e.description()));
        QCOMPARE(count(c(), "Select Count(*) From CodeTable Where SystemType = 'MHSkin'"), 0);
    }

    // The ID is a QVariant because UpdateMHRecord takes a number or a text. In the text case the
    // answer to code 11 goes from 2 to 1, so the blanks around the ID are ignored.
    void updateMHRecord_data() {
        QTest::addColumn<QVariant>("codeTableID");
        QTest::addColumn<int>("peopleID");
        QTest::addColumn<int>("expected"); // the answer afterwards, -1: no row
        QTest::newRow("answer changed") << QVariant(10) << 1 << 1;
        QTest::newRow("ID as text") << QVariant(QStringLiteral(" 11 ")) << 1 << 1;
        QTest::newRow("no answer row") << QVariant(12) << 1 << -1;
        QTest::newRow("other person") << QVariant(10) << 2 << -1;
    }

    void updateMHRecord() {
        QFETCH(QVariant, codeTableID);
        QFETCH(int, peopleID);
        QFETCH(int, expected);
        const int rowsBefore = count(c(), "Select Count(*) From MedicalHistory");
        UpdateMHRecord(c(), codeTableID, peopleID, 1);
        // Only an existing answer is changed. For code 12 or person 2 there is no row, and the
        // call neither adds one nor fails.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory"), rowsBefore);
        const QVariant response = c().scalar("Select Response From MedicalHistory Where PeopleID = ? And "
                                             "CodeTableID = ?",
                                             {peopleID, codeTableID.toString().trimmed().toInt()});
        // A null means that no row was found, which has to stay apart from the stored answer 0;
        // hence the -1.
        QCOMPARE(response.isNull() ? -1 : response.toInt(), expected);
        // The check-list stamps its own changes; this one leaves DateModified alone.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where DateModified Is Not Null"), 0);
    }

    // The text starts with a valid ID, so reading only the leading digits would accept it, and
    // placing it in the statement as it stands would match more rows. The whole text must be a
    // number.
    void updateMHRecordRefusesAnIDThatIsNoNumber() {
        const platform::Error e = testsupport::expectError([&] { UpdateMHRecord(c(), "10 Or 1=1", 1, 1); });
        QCOMPARE(e.number(), platform::dberr::TypeMismatch);
        QVERIFY(e.description().startsWith("Error In UpdateMHRecord\r\n"));
        // No answer was 1 at the start, so 0 shows that nothing was changed before the refusal.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where Response = 1"), 0);
    }

    void retrievePeopleRecord() {
        Recordset rs(c());
        RetrievePeopleRecord(c(), 1, rs);
        QVERIFY(rs.isEditable());
        QCOMPARE(rs.value("FirstName").toString(), QStringLiteral("Ann"));
        rs["FirstName"] = QStringLiteral("O'Brien");
        rs.update();
        rs.close();
        // Asks the table again and not the recordset, to show that the edit, apostrophe included,
        // was really stored.
        QCOMPARE(c().scalar("Select FirstName From People Where ID = 1").toString(),
                 QStringLiteral("O'Brien"));

        // The same recordset can be filled again once it is closed. An unknown person gives an
        // open recordset without rows, not an error, so callers must look at eof() before reading
        // a value.
        RetrievePeopleRecord(c(), 99, rs);
        QVERIFY(rs.isOpen());
        QVERIFY(rs.eof());
        rs.close();

        // A recordset made on another connection is refused, not run on the wrong file.
        TempDatabase other;
        Recordset foreign(other.connection());
        const platform::Error e = testsupport::expectError([&] { RetrievePeopleRecord(c(), 1, foreign); });
        QCOMPARE(e.number(), platform::ProgramError);
        QVERIFY(e.description().startsWith("Error In RetrievePeopleRecord\r\n"));
    }

    // Whatever is not recognised gets 3, the same code as "Proper": an empty name, the unknown
    // "title" and " upper " with its blanks.
    void newCaseCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("UPPER") << "UPPER" << 1;
        QTest::newRow("lower") << "lower" << 2;
        QTest::newRow("Proper") << "Proper" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("other") << "title" << 3;
        QTest::newRow("blank around") << " upper " << 3;
    }
    void newCaseCodes() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QCOMPARE(GetNewCase(name), code);
    }
};

// Needs no window system. The moc file is included after it because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPersonRecord)
#include "tst_personrecord.moc"
