// The record window's save, run on field values without a window.

#include "core/services/Globals.h"
#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/system/SystemServices.h"
#include "records/data/RecordSave.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using platform::db::Recordset;
using records::PersonRecordData;
using testsupport::TempDatabase;

namespace {

int count(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(c.scalar(sql, params).toLongLong());
}

// A new person as the record window holds it after loading, with every field filled.
PersonRecordData filledNewPerson(Connection& c) {
    PersonRecordData person;
    records::ReadPersonalInfo(c, person);
    records::PersonalInfo& p = person.Personal;
    p.First = QStringLiteral(" Mary ");
    p.Middle = QStringLiteral("Ann");
    p.Last = QStringLiteral("O'Brien");
    p.Address = QStringLiteral("12 Elm St");
    p.City = QStringLiteral("Salem");
    p.State = QStringLiteral("OR");
    p.Zip = QStringLiteral("97301");
    p.Phone = QStringLiteral("5035551234");
    p.Cell = QString();
    p.SpouseName = QStringLiteral("  Tom  ");
    p.SS = QStringLiteral("123456789");
    p.BirthDate = QDate(1950, 2, 28);
    p.BirthPlace = QStringLiteral("Bend");
    p.Veteran = true;
    p.BranchOfService = QStringLiteral("Navy");
    p.DischargeDate = QDate(1972, 6, 1);
    p.BloodType = QStringLiteral(" AB+");
    p.Gender = QStringLiteral(" F");
    p.Ethnic = QStringLiteral("WHITE ");
    p.Religion = QString();
    p.Height = QStringLiteral("5'4\"");
    p.Weight = QStringLiteral("130");
    return person;
}

} // namespace

class TestRecordSave : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_db;
    platform::FakeSystemServices m_clock;
    Connection& c() { return m_db->connection(); }

private slots:
    void initTestCase() { platform::setSystemServices(&m_clock); }
    void cleanupTestCase() { platform::setSystemServices(nullptr); }
    void init() {
        m_db = std::make_unique<TempDatabase>();
        // A complete database with its check-lists and the blank person.
        UpdateDB(c(), records::SaveBlankPerson);
        CurrentUserID = QStringLiteral("Ann");
    }
    void cleanup() { m_db.reset(); }

    void newPersonIsLoadedWithPlaceholderNames() {
        PersonRecordData person;
        QVERIFY(!records::ReadPersonalInfo(c(), person));
        QVERIFY(person.PersonalInfoLoaded);
        QCOMPARE(person.Personal.First, QStringLiteral("New"));
        QCOMPARE(person.Personal.Last, QStringLiteral("Record"));
    }

    void newPersonIsAdded() {
        PersonRecordData person = filledNewPerson(c());
        bool checked = false;
        QVERIFY(records::UpdateDB(c(), person, [&] { checked = true; }));
        QVERIFY(!checked); // a new person is saved without the unfinished-entry check
        QCOMPARE(person.PeopleID, 1);
        QCOMPARE(CurrentPeopleID, 1);
        QCOMPARE(c().transactionLevel(), 0);

        Recordset row(c(), "Select * From People Where ID = 1");
        QCOMPARE(row.value("UserID").toString(), QStringLiteral("Ann"));
        QCOMPARE(row.value("FirstName").toString(), QStringLiteral(" Mary ")); // names are stored as typed
        QCOMPARE(row.value("LastName").toString(), QStringLiteral("O'Brien"));
        QCOMPARE(row.value("Zip").toString(), QStringLiteral("97301"));
        QCOMPARE(row.value("Phone").toString(), QStringLiteral("5035551234"));
        QVERIFY(row.value("Cell").isNull());
        QCOMPARE(row.value("SpouseName").toString(), QStringLiteral("Tom"));
        QCOMPARE(row.value("BirthDate").toDateTime(), QDateTime(QDate(1950, 2, 28), QTime(0, 0)));
        QCOMPARE(row.value("ServiceVeteran").toInt(), 0); // checked is stored as 0
        QCOMPARE(row.value("BloodType").toString(), QStringLiteral("AB+"));
        QCOMPARE(row.value("Gender").toString(), QStringLiteral("F"));
        QCOMPARE(row.value("Ethnic").toString(), QStringLiteral("WHITE"));
        QVERIFY(row.value("Religion").isNull());
        QCOMPARE(row.value("Height").toString(), QStringLiteral("5'4\""));
        QCOMPARE(row.value("Active").toInt(), 1);
        QVERIFY(row.value("DateModified").isNull());

        // A new person answers "No" to every check-list code.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where PeopleID = 1 And Response = 0"), 195);

        // Read back, the fields are what the window showed (trimmed where the save trims).
        PersonRecordData again;
        again.PeopleID = 1;
        QVERIFY(records::ReadPersonalInfo(c(), again));
        QCOMPARE(again.Personal.First, QStringLiteral(" Mary "));
        QCOMPARE(again.Personal.SpouseName, QStringLiteral("Tom"));
        QVERIFY(again.Personal.Veteran);
        QCOMPARE(again.Personal.DischargeDate, QDate(1972, 6, 1));
        QCOMPARE(again.Personal.BloodType, QStringLiteral("AB+"));
        QVERIFY(again.Personal.Cell.isEmpty());
    }

    void savedPersonIsChanged() {
        PersonRecordData person = filledNewPerson(c());
        records::UpdateDB(c(), person);
        const QVariant entered = c().scalar("Select DateEntered From People Where ID = 1");
        c().execute("Update MedicalHistory Set Response = 1 Where PeopleID = 1");

        CurrentUserID = QStringLiteral("Bob");
        person.Personal.Veteran = false;
        person.Personal.BranchOfService.clear();
        person.Personal.SpouseName.clear();
        int checks = 0;
        QVERIFY(records::UpdateDB(c(), person, [&] { ++checks; }));
        QCOMPARE(checks, 1);
        QCOMPARE(person.PeopleID, 1);
        Recordset row(c(), "Select * From People Where ID = 1");
        QCOMPARE(row.value("UserID").toString(), QStringLiteral("Ann"));
        QCOMPARE(row.value("DateEntered"), entered);
        QCOMPARE(row.value("DateModified").toDateTime(), m_clock.fixedNow);
        QCOMPARE(row.value("ServiceVeteran").toInt(), 1);
        QVERIFY(row.value("SpouseName").isNull());
        // A saved person's answers are left as they are.
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where PeopleID = 1 And Response = 1"), 195);
        QCOMPARE(count(c(), "Select Count(*) From People"), 2);
    }

    // An unfinished entry stops the save of a saved person; its error comes back unchanged.
    void unfinishedEntryStopsTheSave() {
        PersonRecordData person = filledNewPerson(c());
        records::UpdateDB(c(), person);
        CurrentPeopleID = 7;
        person.Personal.Last = QStringLiteral("Changed");
        const platform::Error e = testsupport::expectError([&] {
            records::UpdateDB(c(), person, [] {
                throw platform::Error(platform::ValidationError,
                                      QStringLiteral("Please Complete Insurance Record"), QStringLiteral("1"),
                                      QStringLiteral("-1"));
            });
        });
        QCOMPARE(e.number(), platform::ValidationError);
        QCOMPARE(e.description(), QStringLiteral("Please Complete Insurance Record"));
        QCOMPARE(e.source(), QStringLiteral("1"));
        QCOMPARE(e.helpFile(), QStringLiteral("-1"));
        QCOMPARE(c().scalar("Select LastName From People Where ID = 1").toString(),
                 QStringLiteral("O'Brien"));
        QCOMPARE(CurrentPeopleID, 7);
        QCOMPARE(c().transactionLevel(), 0);
    }

    // A new person whose save fails after its row was added loses the row and keeps no ID: the
    // next save adds it again.
    void failedNewPersonCanBeSavedAgain() {
        PersonRecordData person = filledNewPerson(c());
        c().execute("CREATE TEMP TRIGGER inject_failure BEFORE INSERT ON main.MedicalHistory "
                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
        const platform::Error e = testsupport::expectError([&] { records::UpdateDB(c(), person); });
        QVERIFY2(e.description().startsWith("Error In UpdateDB\r\nError In LoadMHForNewCase\r\n"),
                 qPrintable(e.description()));
        QCOMPARE(person.PeopleID, NewPeopleID);
        QCOMPARE(count(c(), "Select Count(*) From People"), 1); // the blank person only
        QCOMPARE(c().transactionLevel(), 0);

        c().execute("DROP TRIGGER temp.inject_failure");
        QVERIFY(records::UpdateDB(c(), person));
        QVERIFY(person.PeopleID > 0);
        QCOMPARE(count(c(), "Select Count(*) From People Where LastName = 'O''Brien'"), 1);
    }

    // A name longer than its column is refused with a clear error; the saved row stays as it was.
    void tooLongEntryIsRefusedWithoutLoss() {
        PersonRecordData person = filledNewPerson(c());
        records::UpdateDB(c(), person);
        person.Personal.Last = QString(31, QLatin1Char('x'));
        const platform::Error e = testsupport::expectError([&] { records::UpdateDB(c(), person); });
        QCOMPARE(e.number(), platform::dberr::FieldTooSmall);
        QVERIFY(e.description().startsWith("Error In UpdateDB\r\nError In SaveTabPersonalInfo\r\n"));
        QCOMPARE(c().scalar("Select LastName From People Where ID = 1").toString(),
                 QStringLiteral("O'Brien"));
        QCOMPARE(person.PeopleID, 1);
    }

    // A person whose row went away is not written again under its old ID: it counts as removed.
    void missingRowIsNotWritten() {
        PersonRecordData person = filledNewPerson(c());
        records::UpdateDB(c(), person);
        c().execute("Delete From People Where ID = 1");
        const platform::Error e = testsupport::expectError([&] { records::UpdateDB(c(), person); });
        QCOMPARE(e.number(), records::PersonRemovedError);
        QCOMPARE(count(c(), "Select Count(*) From People Where ID = 1"), 0);
    }

    void loadMHForNewCase() {
        // A person with answers gets no more; one without gets one per code, removed codes included.
        c().execute("Update CodeTable Set Active = 0 Where SystemType = 'MHSkin'");
        c().execute("Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Values (5, 1, 1)");
        records::LoadMHForNewCase(c(), 5);
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where PeopleID = 5"), 1);
        records::LoadMHForNewCase(c(), 6);
        QCOMPARE(count(c(), "Select Count(*) From MedicalHistory Where PeopleID = 6 And Response = 0"), 195);
    }
};

QTEST_GUILESS_MAIN(TestRecordSave)
#include "tst_recordsave.moc"
