// The blank person 0 that a build adds to a database without persons.

#include "DatabaseSnapshot.h"
#include "database/Database.h"
#include "database/SeedData.h"
#include "platform/database/Recordset.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using platform::db::Recordset;
using testsupport::TempDatabase;

namespace {

// Reads the first value of a query as a number, so it serves for a single column such as [Order]
// as well as for Count(*). A null value converts to 0.
int count(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(c.scalar(sql, params).toLongLong());
}

// Makes inserts into one table fail while the condition holds. The trigger is temporary: it
// belongs to this connection and leaves the file's own schema alone, while "main." ties it to the
// table in the file, which must exist by then. The condition goes into the SQL as it stands and
// may refer to NEW.
void failInsertInto(Connection& c, const QString& table, const QString& when) {
    c.execute(QStringLiteral("CREATE TEMP TRIGGER inject_failure BEFORE INSERT ON main.\"%1\" WHEN %2 "
                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                  .arg(table, when));
}

} // namespace

// Each test builds a temporary database through UpdateDB, handing it records::SaveBlankPerson as
// the routine that saves the person, or calls one step of the build directly. The checks then
// follow person 0 through the tables it touches: People, MedicalHistory and SpecialContact. The
// fixed numbers, such as 195 answers and 39 contacts, come from the code list the build loads, so
// a change to that list means changing them here.
class TestBlankPerson : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, failed ones included. The hook
    // outlives a test and captures its locals by reference, so one left behind would reach into
    // variables that are gone.
    void cleanup() { SetBuildStepHook({}); }

    void newDatabaseGetsTheBlankPerson() {
        TempDatabase db;
        Connection& c = db.connection();
        // A value other than 0, so that a build which set the current person to the new record
        // would be noticed below.
        session().CurrentPeopleID = 42;
        UpdateDB(c, records::SaveBlankPerson);

        Recordset person(c, "Select * From People");
        QCOMPARE(person.recordCount(), 1);
        person.moveFirst();
        QCOMPARE(person.value("ID").toInt(), 0);
        QCOMPARE(person.value("UserID").toString(), QString());
        // The comparison above holds for an empty and for a null value alike; this line settles
        // that the field is empty and not null.
        QVERIFY(!person.value("UserID").isNull());
        QCOMPARE(person.value("FirstName").toString(), QString());
        QCOMPARE(person.value("LastName").toString(), QString());
        QCOMPARE(person.value("Active").toInt(), 1);
        QVERIFY(person.value("DateModified").isNull());
        QVERIFY(!person.value("DateEntered").isNull());
        // Saved as the record window saves a new person: the veteran box unchecked.
        QCOMPARE(person.value("ServiceVeteran").toInt(), 1);
        QCOMPARE(session().CurrentPeopleID, 42); // the build leaves the previous case alone

        // One "No" answer per check-list code, each code once.
        const int codes = count(c, "Select Count(*) From CodeTable Where SystemType Like 'MH%'");
        QCOMPARE(codes, 195);
        QCOMPARE(count(c, "Select Count(*) From MedicalHistory"), codes);
        // The total above equals the number of codes; the number of different valid codes answered
        // for person 0 must equal it too. Together they rule out both a missing code and a
        // repeated one.
        QCOMPARE(
            count(c,
                  "Select Count(Distinct CodeTableID) From MedicalHistory Where PeopleID = 0 And Response = "
                  "0 And CodeTableID In (Select ID From CodeTable Where SystemType Like 'MH%')"),
            codes);

        // One special contact per code, numbered from 1 in the list's order.
        QStringList categories;
        QList<int> orders;
        // Sorting by ID gives the order in which the contacts were added, so the check of the
        // numbers below also checks that order.
        Recordset contacts(c, "Select Category, [Order], PeopleID, Name From SpecialContact Order By ID");
        for (; !contacts.eof(); contacts.moveNext()) {
            categories << contacts.value("Category").toString();
            orders << contacts.value("Order").toInt();
            QCOMPARE(contacts.value("PeopleID").toInt(), 0);
            QVERIFY(contacts.value("Name").isNull());
        }
        QCOMPARE(categories.size(), 39);
        QCOMPARE(categories.first(), QStringLiteral("FIRE"));
        QCOMPARE(categories.last(), QStringLiteral("LANDLORD"));
        for (int i = 0; i < orders.size(); ++i)
            QCOMPARE(orders.at(i), i + 1);
    }

    // Person 0 takes its ID by hand; the persons saved later still number from 1.
    void laterPersonsNumberFromOne() {
        TempDatabase db;
        Connection& c = db.connection();
        UpdateDB(c, records::SaveBlankPerson);
        for (int expected : {1, 2}) {
            records::PersonRecordData person;
            records::ReadPersonalInfo(c, person);
            person.Personal.First = QStringLiteral("Ann");
            // This is the person's save from the records namespace, not the build's UpdateDB,
            // which is called above without a namespace.
            QVERIFY(records::UpdateDB(c, person));
            QCOMPARE(person.PeopleID, expected);
        }
    }

    void removedPersonsCountAsPersons() {
        TempDatabase db;
        Connection& c = db.connection();
        // Only the People table is made by hand, so that the row is there before the build first
        // looks for persons.
        CreatePeople(c);
        c.execute(
            "Insert Into People (UserID, FirstName, LastName, Active) Values ('ann', 'Gone', 'Away', 0)");
        UpdateDB(c, records::SaveBlankPerson);
        // The one row is the inactive person: the build looks at whether the table has rows, not
        // at whether anyone in it is active.
        QCOMPARE(count(c, "Select Count(*) From People"), 1);
        QCOMPARE(count(c, "Select Count(*) From People Where ID = 0"), 0);
        QCOMPARE(count(c, "Select Count(*) From SpecialContact"), 0);
    }

    // A failure anywhere in the step leaves no person 0, so the next build adds it whole; the
    // build's own work, committed before, stays.
    void failureLeavesNoBlankPerson_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("chain");
        // The trigger fires on an answer for person 0, so the failure comes from within the saving
        // of the person. That is why UpdateDB stands twice in the chain: once for the build and
        // once inside the blank-person step.
        QTest::newRow("check-list answers")
            << "MedicalHistory"
            << "NEW.PeopleID = 0"
            << QStringList{"UpdateDB", "AddBlankPeopleRecord", "UpdateDB", "LoadMHForNewCase"};
        // TAXI is not the first category of the list, so the step fails partway through it, after
        // the person and the answers have been saved.
        QTest::newRow("special contacts")
            << "SpecialContact"
            << "NEW.Category = 'TAXI'"
            << QStringList{"UpdateDB", "AddBlankPeopleRecord", "AddBlankPeopleSpecialContact"};
    }

    void failureLeavesNoBlankPerson() {
        QFETCH(QString, table);
        QFETCH(QString, when);
        QFETCH(QStringList, chain);
        TempDatabase db;
        Connection& c = db.connection();
        // The tables exist once the blank-person step starts.
        SetBuildStepHook([&](const QString& step) {
            if (step == QLatin1String("AddBlankPeopleRecord"))
                failInsertInto(c, table, when);
        });
        const platform::Error e = testsupport::expectError([&] { UpdateDB(c, records::SaveBlankPerson); });
        // The hook has to go before the second build, or it would set up the trigger again and
        // that build would fail as well.
        SetBuildStepHook({});
        // One line for each procedure the error passed through, the outermost first. Only the
        // start is compared, because the database's own message follows.
        QString expected;
        for (const QString& step : chain)
            expected += "Error In " + step + "\r\n";
        QVERIFY2(e.description().startsWith(expected), qPrintable(e.description()));
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(count(c, "Select Count(*) From People"), 0);
        QCOMPARE(count(c, "Select Count(*) From MedicalHistory"), 0);
        QCOMPARE(count(c, "Select Count(*) From SpecialContact"), 0);
        // The full code list and the version row show that the build itself was committed before
        // the blank-person step began.
        QCOMPARE(count(c, "Select Count(*) From CodeTable"), 361);
        QCOMPARE(count(c, "Select Count(*) From DBVersion"), 1);

        // The trigger lasts as long as the connection does, so it must be dropped before the build
        // can succeed.
        c.execute("DROP TRIGGER temp.inject_failure");
        UpdateDB(c, records::SaveBlankPerson);
        QCOMPARE(count(c, "Select Count(*) From People Where ID = 0"), 1);
        QCOMPARE(count(c, "Select Count(*) From MedicalHistory Where PeopleID = 0"), 195);
        QCOMPARE(count(c, "Select Count(*) From SpecialContact Where PeopleID = 0"), 39);
    }

    // Codes that users added to the list come along: an apostrophe as it is, a long code cut to
    // the 20 characters of a category.
    void userCodesOfTheSpecialContactList() {
        TempDatabase db;
        Connection& c = db.connection();
        // The two codes go in before the build loads its own list, so they come first and take the
        // numbers 1 and 2. The second is inactive and is taken along all the same.
        CreateCodeTable(c);
        c.execute("Insert Into CodeTable (SystemType, Code, Description, System, Active) Values "
                  "('SpecialContact', 'O''NEIL''S GARAGE', 'Garage', 'N', 1), "
                  "('SpecialContact', 'DAUGHTER-IN-LAW AT WORK', 'Work', 'N', 0)");
        UpdateDB(c, records::SaveBlankPerson);
        // The 39 contacts of the standard list and the two added here.
        QCOMPARE(count(c, "Select Count(*) From SpecialContact Where PeopleID = 0"), 41);
        QCOMPARE(count(c, "Select [Order] From SpecialContact Where Category = ?", {"O'NEIL'S GARAGE"}), 1);
        // The code has 23 characters, and the first 20 end after the W of "WORK".
        QCOMPARE(count(c, "Select [Order] From SpecialContact Where Category = ?", {"DAUGHTER-IN-LAW AT W"}),
                 2);
        QCOMPARE(count(c, "Select Max([Order]) From SpecialContact"), 41);
    }

    void existingSpecialContactsOfPersonZeroAreKept() {
        TempDatabase db;
        Connection& c = db.connection();
        CreateTables(c);
        c.execute("Insert Into CodeTable (SystemType, Code, Description, System) Values ('SpecialContact', "
                  "'FIRE', 'FIRE', 'Y')");
        // FIRE is in the code list but has no contact yet. One existing contact of person 0, of
        // whatever category, is enough for the step to add nothing.
        c.execute("Insert Into SpecialContact (PeopleID, Category, [Order]) Values (0, 'POLICE', 0)");
        AddBlankPeopleSpecialContact(c);
        QCOMPARE(count(c, "Select Count(*) From SpecialContact"), 1);
        c.execute("Delete From SpecialContact");
        // With the contacts gone the same call adds the list, which holds only FIRE here because
        // CreateTables makes the tables without loading any codes.
        AddBlankPeopleSpecialContact(c);
        QCOMPARE(count(c, "Select Count(*) From SpecialContact Where Category = 'FIRE' And [Order] = 1"), 1);
    }

    // The step looks again inside its own transaction: a person added meanwhile (another computer
    // logging in at the same time) means there is nothing to add.
    void personAddedMeanwhile() {
        TempDatabase db;
        Connection& c = db.connection();
        CreateTables(c);
        c.execute("Insert Into People (UserID, FirstName, LastName) Values ('ann', 'A', 'B')");
        // Called directly, the step does not have the driver's earlier look at People in front of
        // it, so only its own look can stop it.
        AddBlankPeopleRecord(c, records::SaveBlankPerson);
        QCOMPARE(count(c, "Select Count(*) From People"), 1);
        QCOMPARE(count(c, "Select Count(*) From MedicalHistory"), 0);
        QCOMPARE(c.transactionLevel(), 0);
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestBlankPerson)
#include "tst_blankperson.moc"
