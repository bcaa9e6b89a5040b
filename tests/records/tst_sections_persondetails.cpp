// The medications, special contacts, employers and children sections: what each adds to the
// common cycle (optional dates, row order, the category box and phone pattern, the personal
// sub-tabs and their one load), and the notes of all four through modify and save.

#include "SectionFixture.h"

#include "codetables/CodeListBox.h"
#include "platform/database/Recordset.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "records/forRecords.h"
#include "records/sections/SectionDescriptions.h"
#include "records/sections/SectionStore.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/Preferences.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using platform::CrLf;
using platform::ListView;
using platform::db::Connection;
using records::RecordPlace;
using testsupport::control;
using testsupport::ProgramFolder;
namespace mb = platform::mb;
namespace sec = records::sections;

namespace {

using sectiontest::addPerson;
using sectiontest::db;
using sectiontest::number;
using sectiontest::value;
using Window = sectiontest::RecordWindow;

// A logged-in program with every section installed.
struct LoggedIn : sectiontest::LoggedIn {
    LoggedIn() : sectiontest::LoggedIn(sectiontest::Sections::every()) {}
};

const sec::SectionDescription& desc(const char* word) {
    return *sec::findSectionDescription(QString::fromLatin1(word));
}

QDateTime day(int y, int m, int d) {
    return QDate(y, m, d).startOfDay();
}

// The Order of the person's rows, by ID.
QString orders(const QString& table, int person) {
    return db()
        .scalar(QStringLiteral("Select Group_Concat(\"Order\") From (Select \"Order\" From ") + table +
                    QStringLiteral(" Where PeopleID = ? Order By ID)"),
                {person})
        .toString();
}

using Limits = QVector<QPair<QString, int>>;

} // namespace

Q_DECLARE_METATYPE(records::RecordPlace)

class TestPersonDetailSections : public QObject {
    Q_OBJECT

private slots:
    void pagesAsDescribed_data();
    void pagesAsDescribed();
    void notesSurviveModifyAndSave_data();
    void notesSurviveModifyAndSave();
    void unfinishedEntries_data();
    void unfinishedEntries();
    void medicationOptionalDates();
    void medicationCommandsStandAtTheRight();
    void specialContactOrder();
    void specialContactPhoneAndNote();
    void specialContactCategoryBox();
    void employersOnTheirSubTab();
    void childrenOrderAndBirthDates();
};

// Each section's list, tool tip, sort and box limits, as a new window shows them.
void TestPersonDetailSections::pagesAsDescribed_data() {
    QTest::addColumn<RecordPlace>("place");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("sortedOn");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<Limits>("limits");
    QTest::newRow("medications") << RecordPlace::records(records::TabMedications) << "Medication"
                                 << QStringList{"ID",           "Medication Name", "Generic Name",
                                                "Dosage",       "Schedule",        "Refills",
                                                "Date Started", "Date Ended",      "Note",
                                                "Physician",    "Pharmacy",        "DateStartedSort",
                                                "DateEndedSort"}
                                 << "Medication Name"
                                 << "Double click to modify medication"
                                 << Limits{{"tbMedicationName", 50},       {"tbMedicationGeneric", 50},
                                           {"tbMedicationPhysician", 100}, {"tbMedicationDosage", 20},
                                           {"tbMedicationSchedule", 20},   {"tbMedicationRefills", 20},
                                           {"tbMedicationPharmacy", 100}};
    QTest::newRow("special contacts")
        << RecordPlace::records(records::TabSpecialContacts) << "Special"
        << QStringList{"ID", "Order", "Category", "Name", "Phone", "Note"} << "Order"
        << "Double click to modify special contact"
        << Limits{{"tbSpecialName", 100}, {"mebSpecialPhone", 14}};
    QTest::newRow("employers") << RecordPlace::personal(records::SubTabEmployers) << "Employer"
                               << QStringList{"ID",    "Company",         "Date Started", "Date Left",
                                              "Phone", "Contact",         "Address",      "City/State/Zip",
                                              "Note",  "DateStartedSort", "DateLeftSort"}
                               << "Company"
                               << "Double click to modify employer"
                               << Limits{{"tbEmployerCompany", 50},
                                         {"tbEmployerContact", 50},
                                         {"tbEmployerPhone", 50},
                                         {"tbEmployerAddress", 100},
                                         {"tbEmployerCSZ", 50}};
    QTest::newRow("children") << RecordPlace::personal(records::SubTabChildren) << "Child"
                              << QStringList{"ID", "Order", "Name", "Birth Date", "Note", "BirthDateSort"}
                              << "Order"
                              << "Double click to modify child" << Limits{{"tbChildName", 100}};
}

void TestPersonDetailSections::pagesAsDescribed() {
    QFETCH(RecordPlace, place);
    QFETCH(QString, word);
    QFETCH(QStringList, captions);
    QFETCH(QString, sortedOn);
    QFETCH(QString, tip);
    QFETCH(Limits, limits);
    LoggedIn env;
    Window w(addPerson(QStringLiteral("Ada"), QStringLiteral("Moss")), place);
    ListView* list = w.list(QStringLiteral("lv") + word);
    QStringList shown;
    for (int i = 0; i < list->columnCount(); ++i)
        shown << list->columnCaption(i);
    QCOMPARE(shown, captions);
    QCOMPARE(list->columnCaption(list->sortedColumn()), sortedOn);
    QCOMPARE(list->sortedOrder(), Qt::AscendingOrder);
    QCOMPARE(list->toolTip(), tip);
    for (const auto& [name, limit] : limits)
        QCOMPARE(w.box(name)->maxLength(), limit);
    QCOMPARE(w.c<QPushButton>(QStringLiteral("comlv") + word + QStringLiteral("Add"))->text(),
             QStringLiteral("&Add"));
    QVERIFY(env.quiet());
}

// A note of several lines is stored and listed with its line breaks, comes back into its box on
// Modify and is stored unchanged when the row is saved again; emptied, it is stored as the field
// write stores a blank long text, in every section alike.
void TestPersonDetailSections::notesSurviveModifyAndSave_data() {
    QTest::addColumn<RecordPlace>("place");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fill"); // control, text: the required entries
    QTest::newRow("medications") << RecordPlace::records(records::TabMedications) << "Medication"
                                 << "CaseMedication" << QStringList{"tbMedicationName", "Aspirin"};
    QTest::newRow("special contacts")
        << RecordPlace::records(records::TabSpecialContacts) << "Special"
        << "SpecialContact" << QStringList{"combSpecialCategory", "FIRE", "tbSpecialName", "Station 4"};
    QTest::newRow("employers") << RecordPlace::personal(records::SubTabEmployers) << "Employer"
                               << "CaseEmployer" << QStringList{"tbEmployerCompany", "Acme"};
    QTest::newRow("children") << RecordPlace::personal(records::SubTabChildren) << "Child"
                              << "Child" << QStringList{"tbChildName", "Ben"};
}

void TestPersonDetailSections::notesSurviveModifyAndSave() {
    QFETCH(RecordPlace, place);
    QFETCH(QString, word);
    QFETCH(QString, table);
    QFETCH(QStringList, fill);
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    const QString lines = QStringLiteral("first line\n  indented second\n\nfourth after a blank line");
    const QString noteBox = QStringLiteral("tb") + word + QStringLiteral("Note");
    const QString stored =
        QStringLiteral("Select Note From ") + table + QStringLiteral(" Where PeopleID = ?");
    {
        Window w(person, place);
        for (int i = 0; i < fill.size(); i += 2) {
            if (auto* combo = qobject_cast<QComboBox*>(w.c<QWidget>(fill.at(i))))
                combo->setEditText(fill.at(i + 1));
            else
                w.box(fill.at(i))->setText(fill.at(i + 1));
        }
        w.note(noteBox)->setPlainText(lines);
        w.click(QStringLiteral("comlv") + word + QStringLiteral("Add"));
        QVERIFY(env.quiet());
        QCOMPARE(value(stored, {person}).toString(), lines);
        QCOMPARE(w.list(QStringLiteral("lv") + word)->cellText(0, QStringLiteral("Note")), lines);
        QVERIFY(w.note(noteBox)->toPlainText().isEmpty());

        // Modify and save without a change: the same text, the same list cell, and nothing written.
        w.modify(word, 0);
        QCOMPARE(w.note(noteBox)->toPlainText(), lines);
        w.click(QStringLiteral("comlv") + word + QStringLiteral("Add"));
        QVERIFY(env.quiet());
        QCOMPARE(value(stored, {person}).toString(), lines);
        QVERIFY(
            value(QStringLiteral("Select DateModified From ") + table + QStringLiteral(" Where PeopleID = ?"),
                  {person})
                .isNull());
        QCOMPARE(w.list(QStringLiteral("lv") + word)->cellText(0, QStringLiteral("Note")), lines);
    }
    // A new window reads the stored note back, and Modify gives it to the box unchanged.
    {
        Window w(person, place);
        QCOMPARE(w.list(QStringLiteral("lv") + word)->cellText(0, QStringLiteral("Note")), lines);
        w.modify(word, 0);
        QCOMPARE(w.note(noteBox)->toPlainText(), lines);
        // Emptied (blanks and line breaks only): stored as the field write stores a blank long text.
        w.note(noteBox)->setPlainText(QStringLiteral(" \n  "));
        w.click(QStringLiteral("comlv") + word + QStringLiteral("Add"));
        QVERIFY(env.quiet());
    }
    platform::db::Recordset blank(db(),
                                  QStringLiteral("Select * From ") + table + QStringLiteral(" Where ID = -1"),
                                  {}, platform::db::LockType::Pessimistic);
    blank.addNew();
    SetADOField(blank[QStringLiteral("Note")], QStringLiteral(" \n  "), false);
    const QVariant expected = blank[QStringLiteral("Note")].value();
    CloseRecordset(blank);
    QCOMPARE(value(stored, {person}), expected);
    QCOMPARE(number(QStringLiteral("Select Count(*) From ") + table + QStringLiteral(" Where PeopleID = ?"),
                    {person}),
             1);
}

// What makes each section's entry unfinished, and where the window's save then takes the user.
void TestPersonDetailSections::unfinishedEntries_data() {
    QTest::addColumn<RecordPlace>("place");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("unfinished");
    QTest::addColumn<QString>("message");
    const RecordPlace medications = RecordPlace::records(records::TabMedications);
    const RecordPlace special = RecordPlace::records(records::TabSpecialContacts);
    const RecordPlace employers = RecordPlace::personal(records::SubTabEmployers);
    const RecordPlace children = RecordPlace::personal(records::SubTabChildren);
    const QString med = QStringLiteral("Please Complete Medications Record");
    QTest::newRow("medication name") << medications << "tbMedicationName" << true << med;
    QTest::newRow("medication physician") << medications << "tbMedicationPhysician" << true << med;
    QTest::newRow("medication pharmacy") << medications << "tbMedicationPharmacy" << true << med;
    QTest::newRow("medication dosage alone") << medications << "tbMedicationDosage" << false << "";
    QTest::newRow("medication row id alone") << medications << "tbMedicationHidden" << false << "";
    const QString con = QStringLiteral("Please Complete Special Contacts Record");
    QTest::newRow("contact name") << special << "tbSpecialName" << true << con;
    QTest::newRow("contact category") << special << "combSpecialCategory" << true << con;
    QTest::newRow("contact row id") << special << "tbSpecialHidden" << true << con;
    QTest::newRow("contact note alone") << special << "tbSpecialNote" << false << "";
    const QString emp = QStringLiteral("Please Complete Employers Record");
    QTest::newRow("employer company") << employers << "tbEmployerCompany" << true << emp;
    QTest::newRow("employer row id") << employers << "tbEmployerHidden" << true << emp;
    QTest::newRow("employer contact alone") << employers << "tbEmployerContact" << false << "";
    const QString kid = QStringLiteral("Please Complete Children Record");
    QTest::newRow("child name") << children << "tbChildName" << true << kid;
    QTest::newRow("child row id") << children << "tbChildHidden" << true << kid;
    QTest::newRow("child note alone") << children << "tbChildNote" << false << "";
}

void TestPersonDetailSections::unfinishedEntries() {
    QFETCH(RecordPlace, place);
    QFETCH(QString, control);
    QFETCH(bool, unfinished);
    QFETCH(QString, message);
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, place);
    QWidget* entry = w.c<QWidget>(control);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(entry))
        plain->setPlainText(QStringLiteral("7"));
    else if (auto* combo = qobject_cast<QComboBox*>(entry))
        combo->setEditText(QStringLiteral("FIRE"));
    else
        qobject_cast<QLineEdit*>(entry)->setText(QStringLiteral("7"));
    // The save starts from another tab; an unfinished entry brings its own tab forward.
    w.show(RecordPlace::records(records::TabInsurance));
    w.c<QTabWidget>(QStringLiteral("sstPersonal"))->setCurrentIndex(records::SubTabDemographic);
    w.box(QStringLiteral("tbCity"))->setText(QStringLiteral("Salem"));
    w->comSave_Click();
    if (!unfinished) {
        QVERIFY(env.quiet());
        QCOMPARE(value(QStringLiteral("Select City From People Where ID = ?"), {person}).toString(),
                 QStringLiteral("Salem"));
        return;
    }
    QCOMPARE(env.boxes().texts().value(0).section(CrLf, 0, 0), message);
    QCOMPARE(w.c<QTabWidget>(QStringLiteral("sstRecords"))->currentIndex(), place.tab);
    if (place.isPersonal())
        QCOMPARE(w.c<QTabWidget>(QStringLiteral("sstPersonal"))->currentIndex(), place.subTab);
    QVERIFY(value(QStringLiteral("Select City From People Where ID = ?"), {person}).toString().isEmpty());
}

// Both dates are optional: none stores nulls and shows empty cells; dates come back into the
// pickers on Modify and are kept through a save; the list sorts on the hidden date texts.
void TestPersonDetailSections::medicationOptionalDates() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, RecordPlace::records(records::TabMedications));
    ListView* list = w.list(QStringLiteral("lvMedication"));
    QVERIFY(w.picker(QStringLiteral("dtpMedicationStarted"))->isNull());
    QVERIFY(w.picker(QStringLiteral("dtpMedicationEnded"))->isNull());

    // Blanks only: refused, focus in the name, nothing stored.
    w.box(QStringLiteral("tbMedicationName"))->setText(QStringLiteral("   "));
    w.box(QStringLiteral("tbMedicationDosage"))->setText(QStringLiteral("5 mg"));
    w.click(QStringLiteral("comlvMedicationAdd"));
    QCOMPARE(env.boxes().texts(), QStringList{"Please enter the Medication"});
    env.boxes().shown.clear();
    QCOMPARE(w->focusWidget(), w.box(QStringLiteral("tbMedicationName")));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 0);

    // Only a name: both dates null, empty date and sort cells.
    w.box(QStringLiteral("tbMedicationName"))->setText(QStringLiteral("  Zinc  "));
    w.click(QStringLiteral("comlvMedicationAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(value(QStringLiteral("Select Medication From CaseMedication")).toString(),
             QStringLiteral("Zinc"));
    QVERIFY(value(QStringLiteral("Select DateStarted From CaseMedication")).isNull());
    QVERIFY(value(QStringLiteral("Select DateEnded From CaseMedication")).isNull());
    for (const char* caption : {"Date Started", "Date Ended", "DateStartedSort", "DateEndedSort"})
        QCOMPARE(list->cellText(0, QString::fromLatin1(caption)), QString());
    QCOMPARE(list->cellText(0, QStringLiteral("Dosage")), QStringLiteral("5 mg"));

    // Two more, with dates.
    struct Row {
        const char* name;
        QDateTime started, ended;
    };
    for (const Row& r : {Row{"Aspirin", day(2021, 12, 3), QDateTime()},
                         Row{"Metformin", day(2019, 2, 14), day(2024, 7, 1)}}) {
        w.box(QStringLiteral("tbMedicationName"))->setText(QString::fromLatin1(r.name));
        w.picker(QStringLiteral("dtpMedicationStarted"))->setValue(r.started);
        w.picker(QStringLiteral("dtpMedicationEnded"))
            ->setValue(r.ended.isValid() ? QVariant(r.ended) : QVariant());
        w.click(QStringLiteral("comlvMedicationAdd"));
        QVERIFY(env.quiet());
        // Both pickers are left without a date after each save.
        QVERIFY(w.picker(QStringLiteral("dtpMedicationStarted"))->isNull());
        QVERIFY(w.picker(QStringLiteral("dtpMedicationEnded"))->isNull());
    }
    QCOMPARE(w.column(QStringLiteral("lvMedication"), QStringLiteral("Medication Name")),
             QStringList({"Aspirin", "Metformin", "Zinc"}));
    QCOMPARE(w.column(QStringLiteral("lvMedication"), QStringLiteral("Date Started")),
             QStringList({"12/03/2021", "02/14/2019", ""}));
    QCOMPARE(w.column(QStringLiteral("lvMedication"), QStringLiteral("DateEndedSort")),
             QStringList({"", "20240701", ""}));

    // Sorting on "Date Started": no date first, then from the oldest.
    list->headerClicked(list->columnIndex(QStringLiteral("Date Started")));
    QCOMPARE(w.column(QStringLiteral("lvMedication"), QStringLiteral("Medication Name")),
             QStringList({"Zinc", "Metformin", "Aspirin"}));

    // Modify a row with one date: that date comes back, the other picker stays empty; saving keeps both.
    w.modify(QStringLiteral("Medication"), 2);
    QCOMPARE(w.box(QStringLiteral("tbMedicationName"))->text(), QStringLiteral("Aspirin"));
    QCOMPARE(w.picker(QStringLiteral("dtpMedicationStarted"))->date(), QDate(2021, 12, 3));
    QVERIFY(w.picker(QStringLiteral("dtpMedicationEnded"))->isNull());
    w.click(QStringLiteral("comlvMedicationAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(value(QStringLiteral("Select DateStarted From CaseMedication Where Medication = 'Aspirin'"))
                 .toDateTime()
                 .date(),
             QDate(2021, 12, 3));
    QVERIFY(
        value(QStringLiteral("Select DateEnded From CaseMedication Where Medication = 'Aspirin'")).isNull());
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseMedication")), 3);
}

// The commands stand one under the other at the right of the entries (medications and special
// contacts); employers keep the row under the entries.
void TestPersonDetailSections::medicationCommandsStandAtTheRight() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, RecordPlace::records(records::TabMedications));
    w->resize(1200, 700);
    QCoreApplication::processEvents();
    auto place = [&](const QString& name) {
        QWidget* c = w.c<QWidget>(name);
        return QRect(c->mapTo(w.w.data(), QPoint(0, 0)), c->size());
    };
    for (const QString& word : {QStringLiteral("Medication"), QStringLiteral("Special")}) {
        w.show(RecordPlace::records(word == QStringLiteral("Medication") ? records::TabMedications
                                                                         : records::TabSpecialContacts));
        QCoreApplication::processEvents();
        const QRect add = place(QStringLiteral("comlv") + word + QStringLiteral("Add"));
        const QRect remove = place(QStringLiteral("comlv") + word + QStringLiteral("Remove"));
        const QRect modify = place(QStringLiteral("comlv") + word + QStringLiteral("Modify"));
        const QRect note = place(QStringLiteral("tb") + word + QStringLiteral("Note"));
        QVERIFY2(add.left() >= note.right(), qPrintable(word));
        QCOMPARE(remove.left(), add.left());
        QCOMPARE(modify.left(), add.left());
        QVERIFY(add.bottom() < remove.top() && remove.bottom() < modify.top());
    }
    // The contact's note reaches under the whole row above it, the phone included.
    QCOMPARE(place(QStringLiteral("tbSpecialNote")).left(),
             place(QStringLiteral("combSpecialCategory")).left());
    QVERIFY(place(QStringLiteral("tbSpecialNote")).right() >=
            place(QStringLiteral("mebSpecialPhone")).right());
    w.show(RecordPlace::personal(records::SubTabEmployers));
    QCoreApplication::processEvents();
    const QRect add = place(QStringLiteral("comlvEmployerAdd"));
    QCOMPARE(place(QStringLiteral("comlvEmployerRemove")).top(), add.top());
    QVERIFY(add.top() > place(QStringLiteral("tbEmployerNote")).bottom());
}

// Order: a new contact takes the number of rows listed, a modified one its position as listed;
// removing changes no other row, so two rows may share a number; the list compares them as text.
void TestPersonDetailSections::specialContactOrder() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, RecordPlace::records(records::TabSpecialContacts));
    auto* category = w.c<CodeListBox>(QStringLiteral("combSpecialCategory"));
    auto add = [&](const QString& code, const QString& name) {
        category->setEditText(code);
        w.box(QStringLiteral("tbSpecialName"))->setText(name);
        w.click(QStringLiteral("comlvSpecialAdd"));
    };
    // The category is checked before the name.
    w.click(QStringLiteral("comlvSpecialAdd"));
    category->setEditText(QStringLiteral("FIRE"));
    w.click(QStringLiteral("comlvSpecialAdd"));
    QCOMPARE(env.boxes().texts(),
             QStringList({"Please enter the Special Contact Type", "Please enter the Special Contact Name"}));
    QCOMPARE(w->focusWidget(), w.box(QStringLiteral("tbSpecialName")));
    env.boxes().shown.clear();

    add(QStringLiteral("FIRE"), QStringLiteral("Station 4"));
    add(QStringLiteral("POLICE"), QStringLiteral("Precinct 9"));
    QVERIFY(env.quiet());
    QCOMPARE(orders(QStringLiteral("SpecialContact"), person), QStringLiteral("0,1"));
    // After the save the focus is back in the category box.
    QVERIFY(w->focusWidget() == category || w->focusWidget() == category->lineEdit());

    ListView* list = w.list(QStringLiteral("lvSpecial"));
    list->setCurrentItem(list->row(0));
    env.boxes().answers.enqueue(mb::IdYes);
    w.click(QStringLiteral("comlvSpecialRemove"));
    QCOMPARE(env.boxes().texts(), QStringList({"Delete selected Contact?"}));
    env.boxes().shown.clear();
    add(QStringLiteral("NURSE"), QStringLiteral("Ruth"));
    QVERIFY(env.quiet());
    QCOMPARE(orders(QStringLiteral("SpecialContact"), person), QStringLiteral("1,1"));

    // Up to twelve rows: the list shows "10" and "11" before "2".
    for (int i = 2; i < 12; ++i)
        add(QStringLiteral("FRIEND"), QStringLiteral("Friend %1").arg(i));
    QVERIFY(env.quiet());
    Window fresh(person, RecordPlace::records(records::TabSpecialContacts));
    ListView* listed = fresh.list(QStringLiteral("lvSpecial"));
    QCOMPARE(fresh.column(QStringLiteral("lvSpecial"), QStringLiteral("Order")).mid(0, 6),
             QStringList({"1", "1", "10", "11", "2", "3"}));
    // The row shown fifth ("2") modified takes position 4, whatever it held.
    fresh.modify(QStringLiteral("Special"), 4);
    QCOMPARE(fresh.box(QStringLiteral("tbSpecialName"))->text(), QStringLiteral("Friend 2"));
    fresh.click(QStringLiteral("comlvSpecialAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(number(QStringLiteral("Select \"Order\" From SpecialContact Where Name = 'Friend 2'")), 4);
    // Sorted by name, a modified contact takes its position in the name order.
    listed->headerClicked(listed->columnIndex(QStringLiteral("Name")));
    const int precinct = static_cast<int>(fresh.column(QStringLiteral("lvSpecial"), QStringLiteral("Name"))
                                              .indexOf(QStringLiteral("Precinct 9")));
    fresh.modify(QStringLiteral("Special"), precinct);
    fresh.click(QStringLiteral("comlvSpecialAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(number(QStringLiteral("Select \"Order\" From SpecialContact Where Name = 'Precinct 9'")),
             precinct);
}

// The phone is typed through its mask and stored as digits; the list shows it through the phone
// pattern, a contact without one the bare pattern, and either comes back unchanged through Modify.
// The saved row shows the note as typed; the table and a new window have it trimmed.
void TestPersonDetailSections::specialContactPhoneAndNote() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, RecordPlace::records(records::TabSpecialContacts));
    ListView* list = w.list(QStringLiteral("lvSpecial"));
    auto* phone = w.c<platform::MaskedEdit>(QStringLiteral("mebSpecialPhone"));
    struct Case {
        QString typed, stored, shown;
    };
    const QVector<Case> cases = {
        {QStringLiteral("5035551234"), QStringLiteral("5035551234"), QStringLiteral("(503) 555-1234")},
        {QString(), QString(), QString()}, // no phone: a blank cell
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("Delete From SpecialContact"));
        list->clear();
        w.c<CodeListBox>(QStringLiteral("combSpecialCategory"))->setEditText(QStringLiteral("CLINIC"));
        w.box(QStringLiteral("tbSpecialName"))->setText(QStringLiteral("Dr Ray"));
        phone->setValue(c.typed);
        w.note(QStringLiteral("tbSpecialNote"))->setPlainText(QStringLiteral("  after 5 pm  "));
        w.click(QStringLiteral("comlvSpecialAdd"));
        QVERIFY(env.quiet());
        QCOMPARE(value(QStringLiteral("Select Phone From SpecialContact")).toString(), c.stored);
        QCOMPARE(list->cellText(0, QStringLiteral("Phone")), c.shown);
        QCOMPARE(list->cellText(0, QStringLiteral("Note")), QStringLiteral("  after 5 pm  "));
        QCOMPARE(value(QStringLiteral("Select Note From SpecialContact")).toString(),
                 QStringLiteral("after 5 pm"));
        QVERIFY(phone->value().isEmpty());
        w.modify(QStringLiteral("Special"), 0);
        QCOMPARE(phone->value(), c.stored);
        w.click(QStringLiteral("comlvSpecialAdd"));
        QVERIFY(env.quiet());
        QCOMPARE(value(QStringLiteral("Select Phone From SpecialContact")).toString(), c.stored);
    }
    const QVariant blankPhone = value(QStringLiteral("Select Phone From SpecialContact"));
    QVERIFY2(blankPhone.isNull(), "a blank phone is stored as the field write stores a blank text");
    Window fresh(person, RecordPlace::records(records::TabSpecialContacts));
    QCOMPARE(fresh.list(QStringLiteral("lvSpecial"))->cellText(0, QStringLiteral("Note")),
             QStringLiteral("after 5 pm"));
}

// The category box offers the live codes of its list, upper-cases what is typed and adds a new
// code after asking (or without asking while "Confirm Quick Add" is off); a category longer than
// the column is stored cut.
void TestPersonDetailSections::specialContactCategoryBox() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, RecordPlace::records(records::TabSpecialContacts));
    auto* box = w.c<CodeListBox>(QStringLiteral("combSpecialCategory"));
    QCOMPARE(box->toolTip(), QStringLiteral("Select a category or Enter a new one"));
    QCOMPARE(box->count(), number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = "
                                                 "'SpecialContact' And Active = 1")));
    QVERIFY(box->findText(QStringLiteral("LANDLORD")) >= 0);
    QVERIFY(box->currentText().isEmpty());

    session().PrefConfirmQuickAdd = 1;
    // A known code in small letters: only upper-cased.
    box->setEditText(QStringLiteral("pharmacy"));
    QVERIFY(box->checkEntry());
    QVERIFY(env.quiet());
    QCOMPARE(box->currentText(), QStringLiteral("PHARMACY"));

    // A new code: the question; No keeps the box, Yes adds the code to the list in proper case.
    const QString added =
        QStringLiteral("Select Count(*) From CodeTable Where SystemType = 'SpecialContact' And Code = ?");
    box->setEditText(QStringLiteral("dog walker"));
    env.boxes().answers.enqueue(mb::IdNo);
    QVERIFY(!box->checkEntry());
    QCOMPARE(env.boxes().texts(), QStringList({"'DOG WALKER' was not found.  Quick Add"}));
    QCOMPARE(number(added, {QStringLiteral("Dog Walker")}) + number(added, {QStringLiteral("DOG WALKER")}),
             0);
    env.boxes().shown.clear();
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(box->checkEntry());
    QCOMPARE(env.boxes().shown.size(), 1);
    env.boxes().shown.clear();
    QCOMPARE(box->currentText(), QStringLiteral("DOG WALKER"));
    QCOMPARE(value(QStringLiteral("Select Description From CodeTable Where SystemType = 'SpecialContact' "
                                  "And Code = 'Dog Walker'"))
                 .toString(),
             QStringLiteral("Dog Walker"));
    QVERIFY(box->findText(QStringLiteral("Dog Walker"), Qt::MatchFixedString) >= 0);

    // Without confirmation: added at once. The box holds its column's 20 characters, and the row
    // and the list get those.
    session().PrefConfirmQuickAdd = 0;
    box->setEditText(QStringLiteral("emergency veterinary hospital"));
    QVERIFY(box->checkEntry());
    QVERIFY(env.quiet());
    QCOMPARE(box->currentText(), QStringLiteral("EMERGENCY VETERINARY"));
    QCOMPARE(number(added, {QStringLiteral("Emergency Veterinary")}), 1);
    w.box(QStringLiteral("tbSpecialName"))->setText(QStringLiteral("All Paws"));
    w.click(QStringLiteral("comlvSpecialAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(
        value(QStringLiteral("Select Category From SpecialContact Where PeopleID = ?"), {person}).toString(),
        QStringLiteral("EMERGENCY VETERINARY"));
    QVERIFY(box->currentText().isEmpty());
}

// Employers live on their personal sub-tab and load once with the personal information: coming
// back to the tab does not reload them. The phone is free text. A row whose ID needs more than
// 16 bits is modified and saved like any other, and the dates survive an unchanged save.
void TestPersonDetailSections::employersOnTheirSubTab() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    db().execute(
        QStringLiteral("Insert Into CaseEmployer (ID, PeopleID, Company, DateStarted, DateLeft) "
                       "Values (40000, ?, 'Old Mill', '2001-05-06 00:00:00', '2010-09-30 00:00:00')"),
        {person});
    Window w(person, RecordPlace::personal(records::SubTabEmployers));
    ListView* list = w.list(QStringLiteral("lvEmployer"));
    QCOMPARE(w.column(QStringLiteral("lvEmployer"), QStringLiteral("Date Left")),
             QStringList({"09/30/2010"}));

    w.box(QStringLiteral("tbEmployerContact"))->setText(QStringLiteral("Lee"));

    w.box(QStringLiteral("tbEmployerCompany"))->setText(QStringLiteral("Beacon"));
    w.box(QStringLiteral("tbEmployerPhone"))->setText(QStringLiteral("  555-0100 ext. 12 "));
    w.click(QStringLiteral("comlvEmployerAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(value(QStringLiteral("Select Phone From CaseEmployer Where Company = 'Beacon'")).toString(),
             QStringLiteral("555-0100 ext. 12"));
    QCOMPARE(w.column(QStringLiteral("lvEmployer"), QStringLiteral("Phone")),
             QStringList({"555-0100 ext. 12", ""}));
    QCOMPARE(w.column(QStringLiteral("lvEmployer"), QStringLiteral("Contact")), QStringList({"Lee", ""}));
    QVERIFY(w.picker(QStringLiteral("dtpEmployerStarted"))->isNull());

    // The row with ID 40000: modified and saved in place, its dates kept.
    w.modify(QStringLiteral("Employer"), 1);
    QCOMPARE(w.box(QStringLiteral("tbEmployerHidden"))->text(), QStringLiteral("40000"));
    QCOMPARE(w.picker(QStringLiteral("dtpEmployerLeft"))->date(), QDate(2010, 9, 30));
    w.box(QStringLiteral("tbEmployerCompany"))->setText(QStringLiteral("Old Mill Co"));
    w.click(QStringLiteral("comlvEmployerAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(value(QStringLiteral("Select Company From CaseEmployer Where ID = 40000")).toString(),
             QStringLiteral("Old Mill Co"));
    QCOMPARE(
        value(QStringLiteral("Select DateStarted From CaseEmployer Where ID = 40000")).toDateTime().date(),
        QDate(2001, 5, 6));
    QCOMPARE(value(QStringLiteral("Select DateLeft From CaseEmployer Where ID = 40000")).toDateTime().date(),
             QDate(2010, 9, 30));
    QCOMPARE(list->rowCount(), 2);

    // Another window adds a row: this window does not reload it when its tabs are visited again.
    sec::SaveRow(db(), desc("Employer"), person, -1, 0,
                 {{QStringLiteral("tbEmployerCompany"), QStringLiteral("Corner Shop")}});
    w.show(RecordPlace::records(records::TabInsurance));
    w.show(RecordPlace::personal(records::SubTabChildren));
    w.show(RecordPlace::personal(records::SubTabEmployers));
    QCOMPARE(list->rowCount(), 2);
    Window fresh(person, RecordPlace::personal(records::SubTabEmployers));
    QCOMPARE(fresh.list(QStringLiteral("lvEmployer"))->rowCount(), 3);

    // The messages of an empty selection.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    w.click(QStringLiteral("comlvEmployerRemove"));
    w.click(QStringLiteral("comlvEmployerModify"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please select a Employer record to remove",
                                               "Please select a Employer record to edit"}));
}

// Children: ordered like the contacts, listed by Order as text; birth dates optional and sortable;
// the section is filled with the personal information, before the user opens its sub-tab.
void TestPersonDetailSections::childrenOrderAndBirthDates() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    for (int i = 0; i < 11; ++i) {
        const QVariant born = i == 5 ? QVariant() : QVariant(day(1990 + i, 1 + i, 1));
        sec::SaveRow(db(), desc("Child"), person, -1, i,
                     {{QStringLiteral("tbChildName"), QStringLiteral("Kid %1").arg(i)},
                      {QStringLiteral("dtpChildBirthDate"), born}});
    }
    Window w(person, RecordPlace::records(records::TabPersonalInformation));
    ListView* list = w.list(QStringLiteral("lvChild"));
    QCOMPARE(list->rowCount(), 11);
    w.show(RecordPlace::personal(records::SubTabChildren));
    QCOMPARE(w.column(QStringLiteral("lvChild"), QStringLiteral("Order")).mid(0, 4),
             QStringList({"0", "1", "10", "2"}));

    // The child listed third modified takes Order 2.
    w.modify(QStringLiteral("Child"), 2);
    QCOMPARE(w.box(QStringLiteral("tbChildName"))->text(), QStringLiteral("Kid 10"));
    QCOMPARE(w.picker(QStringLiteral("dtpChildBirthDate"))->date(), QDate(2000, 11, 1));
    w.click(QStringLiteral("comlvChildAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(number(QStringLiteral("Select \"Order\" From Child Where Name = 'Kid 10'")), 2);

    // Only a name: no birth date; the name is required.
    w.box(QStringLiteral("tbChildName"))->setText(QStringLiteral("  "));
    w.click(QStringLiteral("comlvChildAdd"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please enter Child's Name"}));
    env.boxes().shown.clear();
    w.box(QStringLiteral("tbChildName"))->setText(QStringLiteral("Zoe"));
    w.click(QStringLiteral("comlvChildAdd"));
    QVERIFY(env.quiet());
    QCOMPARE(number(QStringLiteral("Select \"Order\" From Child Where Name = 'Zoe'")), 11);
    QVERIFY(value(QStringLiteral("Select BirthDate From Child Where Name = 'Zoe'")).isNull());

    // Modify a child without a birth date: the picker stays empty and the date stays null.
    const int kid5 = static_cast<int>(
        w.column(QStringLiteral("lvChild"), QStringLiteral("Name")).indexOf(QStringLiteral("Kid 5")));
    w.modify(QStringLiteral("Child"), kid5);
    QVERIFY(w.picker(QStringLiteral("dtpChildBirthDate"))->isNull());
    w.click(QStringLiteral("comlvChildAdd"));
    QVERIFY(env.quiet());
    QVERIFY(value(QStringLiteral("Select BirthDate From Child Where Name = 'Kid 5'")).isNull());

    // "Birth Date" sorts on its hidden date text: no date first, then from the oldest; again reversed.
    list->headerClicked(list->columnIndex(QStringLiteral("Birth Date")));
    QStringList names = w.column(QStringLiteral("lvChild"), QStringLiteral("Name"));
    QStringList undated = names.mid(0, 2);
    undated.sort();
    QCOMPARE(undated, QStringList({"Kid 5", "Zoe"}));
    QCOMPARE(names.mid(2, 2), QStringList({"Kid 0", "Kid 1"}));
    list->headerClicked(list->columnIndex(QStringLiteral("Birth Date")));
    names = w.column(QStringLiteral("lvChild"), QStringLiteral("Name"));
    QCOMPARE(names.first(), QStringLiteral("Kid 10"));
}

QTEST_MAIN(TestPersonDetailSections)
#include "tst_sections_persondetails.moc"
