// The record window's save, run on field values without a window.

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/system/SystemServices.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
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

// A screen's record of a saved person, as its window reads it.
PersonRecordData readPerson(Connection& c, int id) {
    PersonRecordData person;
    person.PeopleID = id;
    records::ReadPersonalInfo(c, person);
    return person;
}

// One saved person read by two screens: this connection (a) and another one on the file (b).
struct TwoScreens {
    TwoScreens(Connection& here, int peopleID) : id(peopleID) {
        there.openSameAs(here);
        a = readPerson(here, id);
        b = readPerson(there, id);
    }
    int id;
    Connection there;
    PersonRecordData a;
    PersonRecordData b;
};

// A question that must not come.
records::ConflictQuestion refuseToAsk() {
    return [](const QVector<records::FieldConflict>& conflicts) {
        QTest::qFail(qPrintable(QStringLiteral("asked about ") + conflicts.value(0).caption), __FILE__,
                     __LINE__);
        return records::ConflictAnswer::Cancel;
    };
}

// A new person as the record window holds it after loading, with every field filled.
PersonRecordData filledNewPerson(Connection& c) {
    PersonRecordData person;
    records::ReadPersonalInfo(c, person);
    person.UserID = QStringLiteral("Ann");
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

    // The filled new person, saved; its ID.
    int savedPerson() {
        PersonRecordData person = filledNewPerson(c());
        records::UpdateDB(c(), person);
        return person.PeopleID;
    }
    QString stored(int id, const char* column) {
        return c()
            .scalar(QStringLiteral("Select %1 From People Where ID = ?").arg(QLatin1String(column)), {id})
            .toString();
    }

private slots:
    void initTestCase() { platform::setSystemServices(&m_clock); }
    void cleanupTestCase() { platform::setSystemServices(nullptr); }
    void init() {
        m_db = std::make_unique<TempDatabase>();
        // A complete database with its check-lists and the blank person.
        UpdateDB(c(), records::SaveBlankPerson);
    }
    void cleanup() {
        m_db.reset();
        session().reset();
    }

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
        // The save gives the ID; naming the previous case is the window's.
        QCOMPARE(session().CurrentPeopleID, NewPeopleID);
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

        person.UserID = QStringLiteral("Bob"); // a saved person keeps the user who added it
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
        session().CurrentPeopleID = 7;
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
        QCOMPARE(session().CurrentPeopleID, 7);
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

    // Two screens read the same person; each changes a different field and saves: both changes
    // stay, nobody is asked, and the second screen now shows the first one's change.
    void changesOfTwoScreensToDifferentFieldsAreBothKept() {
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, a, b] = screens;

        a.Personal.Weight = QStringLiteral("180");
        QVERIFY(records::UpdateDB(c(), a, {}, refuseToAsk()));
        b.Personal.Height = QStringLiteral("6'1\"");
        b.Personal.Veteran = true;
        QVERIFY(records::UpdateDB(there, b, {}, refuseToAsk()));

        QCOMPARE(stored(id, "Weight"), QStringLiteral("180"));
        QCOMPARE(stored(id, "Height"), QStringLiteral("6'1\""));
        QCOMPARE(stored(id, "ServiceVeteran"), QStringLiteral("0"));
        // The fields neither changed keep what they held, however the save would write them.
        QCOMPARE(stored(id, "FirstName"), QStringLiteral(" Mary "));
        QCOMPARE(b.Personal.Weight, QStringLiteral("180"));
        QCOMPARE(b.Loaded.Weight, QStringLiteral("180"));
        QCOMPARE(there.transactionLevel(), 0);

        // The first screen saves again, changing nothing: the second one's changes stay too.
        QVERIFY(records::UpdateDB(c(), a, {}, refuseToAsk()));
        QCOMPARE(stored(id, "Height"), QStringLiteral("6'1\""));
        QCOMPARE(a.Personal.Height, QStringLiteral("6'1\""));
    }

    // Both screens changed the same field to different values: the second save asks, and does what
    // the answer says; without anybody to ask it refuses. Nothing of the first save is lost unless
    // the user chose to save over it.
    void sameFieldChangedOnTwoScreensAsks_data() {
        QTest::addColumn<int>("answer"); // -1: no question can be asked
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("weight");      // stored afterwards
        QTest::addColumn<QString>("shownWeight"); // in the second screen afterwards
        QTest::addColumn<QString>("city");        // the second screen's other change, stored afterwards
        QTest::newRow("keep mine") << int(records::ConflictAnswer::KeepMine) << true << "175"
                                   << "175"
                                   << "Eugene";
        QTest::newRow("take theirs") << int(records::ConflictAnswer::TakeTheirs) << true << "180"
                                     << "180"
                                     << "Eugene";
        QTest::newRow("cancel") << int(records::ConflictAnswer::Cancel) << false << "180"
                                << "175"
                                << "Salem";
        QTest::newRow("nobody to ask") << -1 << false << "180"
                                       << "175"
                                       << "Salem";
    }
    void sameFieldChangedOnTwoScreensAsks() {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(QString, weight);
        QFETCH(QString, shownWeight);
        QFETCH(QString, city);
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, a, b] = screens;
        a.Personal.Weight = QStringLiteral("180");
        QVERIFY(records::UpdateDB(c(), a));
        const QVariant firstStamp = c().scalar("Select DateModified From People Where ID = ?", {id});

        m_clock.fixedNow = m_clock.fixedNow.addSecs(60);
        b.Personal.Weight = QStringLiteral("175");
        b.Personal.City = QStringLiteral("Eugene");
        QVector<records::FieldConflict> asked;
        records::ConflictQuestion ask;
        if (answer >= 0)
            ask = [&](const QVector<records::FieldConflict>& conflicts) {
                asked += conflicts;
                return records::ConflictAnswer(answer);
            };
        bool result = false;
        const platform::Error e = testsupport::expectError([&] {
            result = records::UpdateDB(there, b, {}, ask);
            throw platform::Error(0, QStringLiteral("no error"));
        });
        QCOMPARE(e.number(), answer >= 0 ? 0 : records::PersonChangedError);
        QCOMPARE(result, saved);
        if (answer >= 0) {
            QCOMPARE(asked.size(), 1); // the city was changed here only: no question about it
            QCOMPARE(asked[0].column, QStringLiteral("Weight"));
            QCOMPARE(asked[0].caption, QStringLiteral("Weight"));
            QCOMPARE(asked[0].yours, QStringLiteral("175"));
            QCOMPARE(asked[0].theirs, QStringLiteral("180"));
        }
        QCOMPARE(stored(id, "Weight"), weight);
        QCOMPARE(stored(id, "City"), city);
        QCOMPARE(b.Personal.Weight, shownWeight);
        QCOMPARE(b.Personal.City, QStringLiteral("Eugene")); // what was typed stays in the window
        if (!saved)
            QCOMPARE(c().scalar("Select DateModified From People Where ID = ?", {id}), firstStamp);
        QCOMPARE(there.transactionLevel(), 0);
    }

    // The same value typed on both screens is no conflict.
    void sameValueOnTwoScreensIsNoConflict() {
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, a, b] = screens;
        a.Personal.Weight = QStringLiteral("180");
        QVERIFY(records::UpdateDB(c(), a));
        b.Personal.Weight = QStringLiteral(" 180 "); // stored trimmed: the same
        QVERIFY(records::UpdateDB(there, b, {}, refuseToAsk()));
        QCOMPARE(stored(id, "Weight"), QStringLiteral("180"));
    }

    // A change made on the other screen while the question is open is asked about again, with its
    // newest value; the answer given to the older one does not cover it.
    void changeMadeWhileAskingIsAskedAgain() {
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, a, b] = screens;
        a.Personal.Weight = QStringLiteral("180");
        QVERIFY(records::UpdateDB(c(), a));
        b.Personal.Weight = QStringLiteral("175");
        QStringList theirs;
        QVERIFY(records::UpdateDB(there, b, {}, [&](const QVector<records::FieldConflict>& conflicts) {
            theirs << conflicts.value(0).theirs;
            if (theirs.size() == 1) {
                // No lock is held while the user reads: the other screen can save meanwhile.
                c().execute("Update People Set Weight = '190' Where ID = ?", {id});
            }
            return records::ConflictAnswer::KeepMine;
        }));
        QCOMPARE(theirs, (QStringList{QStringLiteral("180"), QStringLiteral("190")}));
        QCOMPARE(stored(id, "Weight"), QStringLiteral("175"));
    }

    // A person removed on another screen after this one read it stays removed: the save writes
    // nothing and says so. A person opened while removed (the lookup lists removed persons on
    // request) is made live again by its save, as before.
    void removedPersonStaysRemoved_data() {
        QTest::addColumn<bool>("removedBeforeRead");
        QTest::newRow("removed on another screen since the read") << false;
        QTest::newRow("opened while removed") << true;
    }
    void removedPersonStaysRemoved() {
        QFETCH(bool, removedBeforeRead);
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, here, b] = screens;
        records::DeletePerson(there, id);
        if (removedBeforeRead)
            here = readPerson(c(), id); // opened after the removal
        here.Personal.Weight = QStringLiteral("175");
        session().CurrentPeopleID = 7;

        if (removedBeforeRead) {
            QVERIFY(records::UpdateDB(c(), here));
            QCOMPARE(stored(id, "Active"), QStringLiteral("1"));
            QCOMPARE(stored(id, "Weight"), QStringLiteral("175"));
            return;
        }
        const platform::Error e = testsupport::expectError([&] { records::UpdateDB(c(), here); });
        QCOMPARE(e.number(), records::PersonRemovedError);
        QCOMPARE(stored(id, "Active"), QStringLiteral("0"));
        QCOMPARE(stored(id, "Weight"), QStringLiteral("130"));
        QCOMPARE(session().CurrentPeopleID, 7);
        QCOMPARE(c().transactionLevel(), 0);
        QCOMPARE(testsupport::expectError([&] { records::CheckPersonKept(c(), here); }).number(),
                 records::PersonRemovedError);
    }

    // A save that changes nothing writes nothing, DateModified included; a person opened while
    // removed is still made live by it (the user agreed to that), and then stamped.
    void saveThatChangesNothingWritesNothing() {
        const int id = savedPerson();
        PersonRecordData person = readPerson(c(), id);
        QVERIFY(records::UpdateDB(c(), person, {}, refuseToAsk()));
        QVERIFY(c().scalar("Select DateModified From People Where ID = ?", {id}).isNull());
        // Another screen's change is shown, and still nothing is written.
        c().execute("Update People Set City = 'Bend' Where ID = ?", {id});
        QVERIFY(records::UpdateDB(c(), person, {}, refuseToAsk()));
        QCOMPARE(person.Personal.City, QStringLiteral("Bend"));
        QVERIFY(c().scalar("Select DateModified From People Where ID = ?", {id}).isNull());

        c().execute("Update People Set Active = 0 Where ID = ?", {id});
        PersonRecordData removed = readPerson(c(), id);
        QVERIFY(records::UpdateDB(c(), removed, {}, refuseToAsk()));
        QCOMPARE(stored(id, "Active"), QStringLiteral("1"));
        QCOMPARE(c().scalar("Select DateModified From People Where ID = ?", {id}).toDateTime(),
                 m_clock.fixedNow);
    }

    // A write for a person (a section's row, a check-list answer) runs in one write transaction
    // with the check that the person is live: nothing is written for a person removed on another
    // screen; a person opened while removed is made live with the write; a failed write leaves the
    // person as it was.
    void writesForAPersonCheckThatThePersonIsLive() {
        TwoScreens screens(c(), savedPerson());
        auto& [id, there, here, b] = screens;
        // One note row per check-list kind.
        int written = 0;
        auto addNote = [&] {
            c().execute(QStringLiteral("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, ?, 'x')"),
                        {id, QStringLiteral("Kind%1").arg(++written)});
        };
        auto notes = [&] { return count(c(), "Select Count(*) From [Note] Where PeopleID = ?", {id}); };
        records::WriteForPerson(c(), here, addNote);
        QCOMPARE(notes(), 1);

        records::DeletePerson(there, id);
        bool ran = false;
        QCOMPARE(testsupport::expectError([&] {
                     records::WriteForPerson(c(), here, [&] { ran = true; });
                 }).number(),
                 records::PersonRemovedError);
        QVERIFY(!ran);
        QCOMPARE(c().transactionLevel(), 0);

        // Opened while removed: a failed write leaves it removed and still asks next time.
        PersonRecordData opened = readPerson(c(), id);
        QVERIFY(!opened.WasLive);
        testsupport::expectError([&] {
            records::WriteForPerson(c(), opened, [&] {
                addNote();
                throw platform::Error(platform::ProgramError, QStringLiteral("refused"));
            });
        });
        QCOMPARE(stored(id, "Active"), QStringLiteral("0"));
        QCOMPARE(notes(), 1);
        QVERIFY(!opened.WasLive);
        records::WriteForPerson(c(), opened, addNote);
        QCOMPARE(stored(id, "Active"), QStringLiteral("1"));
        QCOMPARE(notes(), 2);
        QVERIFY(opened.WasLive);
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
