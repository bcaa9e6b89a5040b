// Two screens on one database file, each a session with a connection of its own: a section's row
// modified on both, a person removed on one while the other still writes for it, a person opened
// while removed, and saves that change nothing.

#include "../core/OtherScreen.h"
#include "SectionFixture.h"

#include "records/MHCheckList.h"
#include "records/data/RecordSave.h"

#include <QPushButton>
#include <QtTest>

using platform::CrLf;
using records::RecordPlace;
namespace mb = platform::mb;

namespace {

using sectiontest::addPerson;
using sectiontest::db;
using sectiontest::LoggedIn;
using sectiontest::number;
using sectiontest::Sections;
using sectiontest::value;
using Window = sectiontest::RecordWindow;

const RecordPlace Medications = RecordPlace::records(records::TabMedications);

int addMedication(int person, const QString& dosage) {
    db().execute(QStringLiteral("Insert Into CaseMedication (PeopleID, Medication, Dosage, Schedule) "
                                "Values (?, 'Aspirin', ?, 'daily')"),
                 {person, dosage});
    return number(QStringLiteral("Select Max(ID) From CaseMedication"));
}

// Name, dosage, schedule and refills of a medication row.
QString medication(int id) {
    return value(QStringLiteral("Select Medication || '|' || Coalesce(Dosage, '') || '|' || "
                                "Coalesce(Schedule, '') || '|' || Coalesce(Refills, '') "
                                "From CaseMedication Where ID = ?"),
                 {id})
        .toString();
}

// One person with one medication ("Aspirin", 50mg, daily), shown on the Medications tab of a window
// here (a) and of a window on another screen (b), each modifying the row.
struct TwoWindowsModifying {
    LoggedIn env{Sections::named({QStringLiteral("Medication")})};
    testsupport::OtherScreen other{env.program, QStringLiteral("Bea")};
    int person = addPerson();
    int id = addMedication(person, QStringLiteral("50mg"));
    Window a{person, Medications};
    Window b{other.s, person, Medications};
    TwoWindowsModifying() {
        a.modify(QStringLiteral("Medication"), 0);
        b.modify(QStringLiteral("Medication"), 0);
    }
    // Types into a window's entry and presses its Update.
    static void update(const Window& w, const QString& entry, const QString& text) {
        w.type(entry, text);
        w.click(QStringLiteral("comlvMedicationAdd"));
    }
};

const QString RemovedElsewhere =
    QStringLiteral("This person was removed on another screen, so nothing was saved.") + CrLf + CrLf +
    QStringLiteral("Close this window?");
const QString LiveAgain = QStringLiteral("This person was removed. Saving makes the person live again.") +
                          CrLf + CrLf + QStringLiteral("Save and make the person live again?");

} // namespace

class TestTwoScreens : public QObject {
    Q_OBJECT

private slots:
    // Both screens modify one medication, each another field: both changes stay, nobody is asked,
    // and the second screen's list shows the first one's change.
    void sectionUpdateKeepsTheOtherScreensChange() {
        TwoWindowsModifying t;
        t.update(t.a, QStringLiteral("tbMedicationDosage"), QStringLiteral("100mg"));
        t.update(t.b, QStringLiteral("tbMedicationSchedule"), QStringLiteral("nightly"));
        QVERIFY(t.env.quiet());
        QCOMPARE(medication(t.id), QStringLiteral("Aspirin|100mg|nightly|"));
        QCOMPARE(t.b.column(QStringLiteral("lvMedication"), QStringLiteral("Dosage")), QStringList{"100mg"});
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 1);
    }

    // Both screens change the same field: the second Update asks, naming the field and both values,
    // and does as answered; its change to another field is saved unless it saves nothing.
    void sameFieldOnTwoScreensAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entryAfter"); // "" when the entry was saved and cleared
        QTest::newRow("yes: this window's") << int(mb::IdYes) << "Aspirin|200mg|daily|3"
                                            << "";
        QTest::newRow("no: the other screen's") << int(mb::IdNo) << "Aspirin|100mg|daily|3"
                                                << "";
        QTest::newRow("cancel: nothing") << int(mb::IdCancel) << "Aspirin|100mg|daily|"
                                         << "200mg";
    }
    void sameFieldOnTwoScreensAsks() {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, entryAfter);
        TwoWindowsModifying t;
        auto& [env, other, person, id, a, b] = t;
        t.update(a, QStringLiteral("tbMedicationDosage"), QStringLiteral("100mg"));

        b.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("200mg"));
        b.type(QStringLiteral("tbMedicationRefills"), QStringLiteral("3"));
        env.boxes().answers.enqueue(answer);
        b.click(QStringLiteral("comlvMedicationAdd"));
        QCOMPARE(env.boxes().shown.size(), 1);
        const QString question = env.boxes().last().text;
        QVERIFY2(question.startsWith(
                     QStringLiteral("This entry was changed on another screen after this window "
                                    "read it:") +
                     CrLf + CrLf + QStringLiteral("Dosage: other screen \"100mg\", this window \"200mg\"") +
                     CrLf + CrLf),
                 qPrintable(question));
        QCOMPARE(env.boxes().last().style, int(mb::YesNoCancel | mb::Question));
        QCOMPARE(medication(id), stored);
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 1);
        QCOMPARE(b.box(QStringLiteral("tbMedicationDosage"))->text(), entryAfter);
        if (answer == mb::IdCancel) {
            // Still being modified, as typed; a second Update asks again.
            QCOMPARE(b.c<QPushButton>(QStringLiteral("comlvMedicationAdd"))->text(),
                     QStringLiteral("&Update"));
            env.boxes().answers.enqueue(mb::IdYes);
            b.click(QStringLiteral("comlvMedicationAdd"));
            QCOMPARE(env.boxes().shown.size(), 2);
            QCOMPARE(medication(id), QStringLiteral("Aspirin|200mg|daily|3"));
        }
    }

    // A row removed on the other screen while this one modifies it is written only when the user
    // adds it again: No writes nothing, and the list no longer shows the removed row; Yes adds it as a
    // new row, which the list shows once.
    void rowRemovedOnTheOtherScreenIsAskedAbout_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("no: nothing written") << int(mb::IdNo) << 0;
        QTest::newRow("yes: added again") << int(mb::IdYes) << 1;
    }
    void rowRemovedOnTheOtherScreenIsAskedAbout() {
        QFETCH(int, answer);
        QFETCH(int, rows);
        LoggedIn env(Sections::named({QStringLiteral("Medication")}));
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        const int person = addPerson();
        const int id = addMedication(person, QStringLiteral("50mg"));
        Window a(person, Medications);
        Window b(other.s, person, Medications);
        a.modify(QStringLiteral("Medication"), 0);
        b.select(QStringLiteral("lvMedication"), 0);
        env.boxes().answers.enqueue(mb::IdYes);
        b.click(QStringLiteral("comlvMedicationRemove"));
        QCOMPARE(env.shown(), QStringList{"Delete selected Medication?"});
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 0);

        a.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("75mg"));
        env.boxes().answers.enqueue(answer);
        a.click(QStringLiteral("comlvMedicationAdd"));
        QCOMPARE(env.shown(),
                 QStringList{QStringLiteral("This entry was removed on another screen, so nothing "
                                            "was saved.") +
                             CrLf + CrLf + QStringLiteral("Add it again with the entries of this window?")});
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), rows);
        // The list shows what is stored: never the removed row, the added one once.
        const QStringList ids = a.column(QStringLiteral("lvMedication"), QStringLiteral("ID"));
        QCOMPARE(ids.size(), rows);
        QVERIFY(!ids.contains(QString::number(id)));
        QCOMPARE(a.c<QPushButton>(QStringLiteral("comlvMedicationAdd"))->text(), QStringLiteral("&Add"));
        if (rows) {
            const int again = number(QStringLiteral("Select Max(ID) From CaseMedication"));
            QVERIFY(again != id);
            QCOMPARE(medication(again), QStringLiteral("Aspirin|75mg|daily|"));
        } else {
            // What was typed stays, for an Add of its own.
            QCOMPARE(a.box(QStringLiteral("tbMedicationDosage"))->text(), QStringLiteral("75mg"));
        }
    }

    // A save that changes nothing writes nothing: a row updated as it was, a person whose window
    // is left with nothing changed, a check-list answer that another screen gave already.
    void savesThatChangeNothingWriteNothing() {
        LoggedIn env(Sections::named({QStringLiteral("Medication")}));
        const int person = addPerson();
        // Every kind of personal field filled, as a saved person has them.
        db().execute(
            QStringLiteral("Update People Set Address = '12 Elm St', City = 'Salem', State = 'OR', "
                           "Zip = '97301', Phone = '5035551234', SS = '123456789', "
                           "BirthDate = ?, ServiceVeteran = 0, ServiceBranch = 'Navy', "
                           "BloodType = 'AB+', Gender = 'F', Height = '5ft', Weight = '130' Where ID = ?"),
            {QDateTime(QDate(1950, 2, 28), QTime(0, 0)), person});
        const int id = addMedication(person, QStringLiteral("50mg"));
        {
            Window a(person, Medications);
            a.modify(QStringLiteral("Medication"), 0);
            a.click(QStringLiteral("comlvMedicationAdd"));
            QVERIFY(env.quiet());
            QVERIFY(
                value(QStringLiteral("Select DateModified From CaseMedication Where ID = ?"), {id}).isNull());
            QCOMPARE(a.c<QPushButton>(QStringLiteral("comlvMedicationAdd"))->text(), QStringLiteral("&Add"));
            QCOMPARE(a.column(QStringLiteral("lvMedication"), QStringLiteral("Dosage")), QStringList{"50mg"});
            a.click(QStringLiteral("comExit"));
            QTRY_VERIFY(a.w.isNull());
        }
        QVERIFY(env.quiet());
        QVERIFY(value(QStringLiteral("Select DateModified From People Where ID = ?"), {person}).isNull());
        QCOMPARE(medication(id), QStringLiteral("Aspirin|50mg|daily|"));
    }

    // The person is removed on the other screen while this window shows it: neither a section's
    // Remove nor a check-list answer writes for it; the window says so and offers to close.
    void writesForAPersonRemovedOnTheOtherScreenAreRefused() {
        LoggedIn env(Sections::named({QStringLiteral("Medication")}));
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        const int person = addPerson();
        records::LoadMHForNewCase(db(), person);
        const int id = addMedication(person, QStringLiteral("50mg"));
        Window a(person, Medications);
        records::DeletePerson(other.s.connection(), person);

        a.select(QStringLiteral("lvMedication"), 0);
        env.boxes().answers.enqueue(mb::IdYes);
        env.boxes().answers.enqueue(mb::IdNo);
        a.click(QStringLiteral("comlvMedicationRemove"));
        QCOMPARE(env.shown(), (QStringList{"Delete selected Medication?", RemovedElsewhere}));
        QCOMPARE(medication(id), QStringLiteral("Aspirin|50mg|daily|"));
        QCOMPARE(a.list(QStringLiteral("lvMedication"))->rowCount(), 1);

        a.mainTab(records::TabMedicalHistoryCheckList);
        auto* box = a.c<records::MHAnswerBox>(QStringLiteral("cbMedicalHistory_0"));
        QCoreApplication::sendPostedEvents();
        env.boxes().answers.enqueue(mb::IdNo);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(env.shown(), QStringList{RemovedElsewhere});
        QCOMPARE(
            number(QStringLiteral("Select Count(*) From MedicalHistory Where PeopleID = ? And Response <> 0"),
                   {person}),
            0);
        QCOMPARE(box->checkState(), Qt::Unchecked);
        QCOMPARE(number(QStringLiteral("Select Active From People Where ID = ?"), {person}), 0);
        QCOMPARE(number(QStringLiteral("Select Count(*) From ErrorLog")), 0);
    }

    // A window opened on a person already removed (a lookup list read before the removal, or the
    // removed records on purpose) asks before a section's Add as before a Save: No writes nothing,
    // Yes makes the person live with the row.
    void personOpenedWhileRemovedIsAskedBeforeAnAdd() {
        LoggedIn env(Sections::named({QStringLiteral("Medication")}));
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        const int person = addPerson();
        records::DeletePerson(other.s.connection(), person);
        Window a(person, Medications);
        a.type(QStringLiteral("tbMedicationName"), QStringLiteral("Ibuprofen"));
        env.boxes().answers.enqueue(mb::IdNo);
        a.click(QStringLiteral("comlvMedicationAdd"));
        QCOMPARE(env.shown(), QStringList{LiveAgain});
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 0);
        QCOMPARE(number(QStringLiteral("Select Active From People Where ID = ?"), {person}), 0);
        QCOMPARE(a.box(QStringLiteral("tbMedicationName"))->text(), QStringLiteral("Ibuprofen"));

        env.boxes().answers.enqueue(mb::IdYes);
        a.click(QStringLiteral("comlvMedicationAdd"));
        QCOMPARE(env.shown(), QStringList{LiveAgain});
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication Where PeopleID = ?"), {person}),
                 1);
        QCOMPARE(number(QStringLiteral("Select Active From People Where ID = ?"), {person}), 1);
        // Live again: the next Add asks nothing.
        a.type(QStringLiteral("tbMedicationName"), QStringLiteral("Aspirin"));
        a.click(QStringLiteral("comlvMedicationAdd"));
        QVERIFY(env.quiet());
        QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication Where PeopleID = ?"), {person}),
                 2);
    }
};

QTEST_MAIN(TestTwoScreens)
#include "tst_twoscreens.moc"
