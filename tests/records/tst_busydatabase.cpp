// The record window while another program holds the database for writing (a compaction, or another
// screen's long write): every save is refused in words as information, the entry stays on screen,
// nothing is written and nothing logged; once the database is free, the same entry saves.

#include "SectionFixture.h"

#include "platform/database/DatabaseFile.h"
#include "platform/ui/ListView.h"
#include "services/ErrorHandler.h"

#include <QtTest>

#include <memory>

using platform::CrLf;
using records::RecordPlace;
namespace mb = platform::mb;

namespace {

using sectiontest::db;
using sectiontest::number;
using sectiontest::value;

struct LoggedIn : sectiontest::LoggedIn {
    LoggedIn() : sectiontest::LoggedIn(sectiontest::Sections::named({QStringLiteral("Medication")})) {
        // A refusal comes after the wait for the other program; the test waits only a moment.
        db().setBusyTimeout(20);
    }
};

using Window = sectiontest::RecordWindow;

// The database held for writing as maintenance holds it, from another connection.
std::unique_ptr<platform::db::WriteLock> holdDatabase(const LoggedIn& env) {
    return std::make_unique<platform::db::WriteLock>(env.program.databasePath(), DatabaseKey());
}

// The one box a refused save shows.
void checkBusyBox(LoggedIn& env) {
    const QStringList texts = env.boxes().texts();
    QCOMPARE(texts, QStringList{DatabaseBusyMessage()});
    QCOMPARE(env.boxes().last().style, int(mb::Information));
    QCOMPARE(env.boxes().last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    env.boxes().shown.clear();
}

int logRows() {
    return number(QStringLiteral("Select Count(*) From ErrorLog"));
}

} // namespace

class TestBusyDatabase : public QObject {
    Q_OBJECT
private slots:
    void theMessageSaysItInWords();
    void personSaveAndExitWhileBusy();
    void sectionAddUpdateAndRemoveWhileBusy();
};

void TestBusyDatabase::theMessageSaysItInWords() {
    QCOMPARE(
        DatabaseBusyMessage(),
        QStringLiteral("The database is in use: another copy of Kestrova Home is writing to it, or "
                       "database maintenance is running on this or another computer.") +
            CrLf + CrLf +
            QStringLiteral(
                "Nothing was changed, and what you entered is still here. Please try again in a moment."));
    QCOMPARE(
        DatabaseInUseWords(QStringLiteral("KVHomeA.mdb")),
        QStringLiteral("The database file KVHomeA.mdb is in use: another copy of Kestrova Home is writing "
                       "to it, or database maintenance is running on this or another computer."));
}

// Save, and Exit (which saves): refused as information, the window open with its entry, the row as
// it was; the same entry saves once the database is free.
void TestBusyDatabase::personSaveAndExitWhileBusy() {
    LoggedIn env;
    const int id = sectiontest::addPerson(QStringLiteral("Bea"), QStringLiteral("Busy"));
    Window w(id, RecordPlace::personal(records::SubTabDemographic));
    const QString modified =
        value(QStringLiteral("Select DateModified From People Where ID = ?"), {id}).toString();
    w.type(QStringLiteral("tbCity"), QStringLiteral("Salem"));
    {
        auto lock = holdDatabase(env);
        w.click(QStringLiteral("comSave"));
        checkBusyBox(env);
        QCOMPARE(w.box(QStringLiteral("tbCity"))->text(), QStringLiteral("Salem"));
        QVERIFY(value(QStringLiteral("Select City From People Where ID = ?"), {id}).isNull());

        w.click(QStringLiteral("comExit"));
        QCoreApplication::processEvents();
        checkBusyBox(env);
        QVERIFY(w.w); // still open, nothing lost
        QCOMPARE(w.box(QStringLiteral("tbCity"))->text(), QStringLiteral("Salem"));
    }
    QVERIFY(value(QStringLiteral("Select City From People Where ID = ?"), {id}).isNull());
    QCOMPARE(value(QStringLiteral("Select DateModified From People Where ID = ?"), {id}).toString(),
             modified);
    QCOMPARE(logRows(), 0);

    w.click(QStringLiteral("comSave"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(value(QStringLiteral("Select City From People Where ID = ?"), {id}).toString(),
             QStringLiteral("Salem"));
}

// A section's Add, Update and Remove: the list and the entry as they were, the rows untouched.
void TestBusyDatabase::sectionAddUpdateAndRemoveWhileBusy() {
    LoggedIn env;
    const int id = sectiontest::addPerson(QStringLiteral("Bea"), QStringLiteral("Busy"));
    Window w(id, RecordPlace::records(records::TabMedications));
    w.type(QStringLiteral("tbMedicationName"), QStringLiteral("Aspirin"));
    w.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("100mg"));
    w.click(QStringLiteral("comlvMedicationAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(w.list(QStringLiteral("lvMedication"))->rowCount(), 1);
    const auto rows = [&] {
        return value(QStringLiteral("Select Group_Concat(Medication || ' ' || Dosage, ', ') From "
                                    "CaseMedication Where PeopleID = ?"),
                     {id})
            .toString();
    };

    auto lock = holdDatabase(env);
    // Add.
    w.type(QStringLiteral("tbMedicationName"), QStringLiteral("Insulin"));
    w.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("10u"));
    w.click(QStringLiteral("comlvMedicationAdd"));
    checkBusyBox(env);
    QCOMPARE(w.box(QStringLiteral("tbMedicationName"))->text(), QStringLiteral("Insulin"));
    QCOMPARE(w.box(QStringLiteral("tbMedicationDosage"))->text(), QStringLiteral("10u"));
    QCOMPARE(w.list(QStringLiteral("lvMedication"))->rowCount(), 1);
    QCOMPARE(rows(), QStringLiteral("Aspirin 100mg"));

    // Update of the row taken into the entry.
    w.click(QStringLiteral("comClearFields"));
    QCOMPARE(env.boxes().texts(), QStringList());
    w.modify(QStringLiteral("Medication"), 0);
    w.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("200mg"));
    w.click(QStringLiteral("comlvMedicationAdd"));
    checkBusyBox(env);
    QCOMPARE(w.box(QStringLiteral("tbMedicationDosage"))->text(), QStringLiteral("200mg"));
    QCOMPARE(rows(), QStringLiteral("Aspirin 100mg"));

    // Remove.
    w.click(QStringLiteral("comClearFields"));
    QCOMPARE(env.boxes().texts(), QStringList());
    env.boxes().answers.enqueue(mb::IdYes);
    w.select(QStringLiteral("lvMedication"), 0);
    w.click(QStringLiteral("comlvMedicationRemove"));
    QCOMPARE(env.boxes().texts().value(0), QStringLiteral("Delete selected Medication?"));
    env.boxes().shown.removeFirst();
    checkBusyBox(env);
    QCOMPARE(w.list(QStringLiteral("lvMedication"))->rowCount(), 1);
    QCOMPARE(rows(), QStringLiteral("Aspirin 100mg"));

    lock.reset();
    QCOMPARE(logRows(), 0);
    // Free again: the entry on screen saves.
    w.modify(QStringLiteral("Medication"), 0);
    w.type(QStringLiteral("tbMedicationDosage"), QStringLiteral("200mg"));
    w.click(QStringLiteral("comlvMedicationAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(rows(), QStringLiteral("Aspirin 200mg"));
}

QTEST_MAIN(TestBusyDatabase)
#include "tst_busydatabase.moc"
