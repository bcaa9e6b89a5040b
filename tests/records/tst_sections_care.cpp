// The family contacts, physicians, office visits, hospital stays and family medical history
// sections: what each adds to the common cycle (masked phones and zips, either-of checks, the
// specialty box's cut, optional dates and their sort, the family history's check boxes, "Other",
// "Lived To" and note), and the order of their unfinished-entry tests.

#include "SectionFixture.h"

#include "codetables/CodeListBox.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionDescriptions.h"
#include "records/sections/descriptions/CareSections.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using platform::ListView;
using platform::db::Connection;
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

// A logged-in program with the sections named installed into every record window, adding codes
// without the quick-add question.
struct LoggedIn : sectiontest::LoggedIn {
    explicit LoggedIn(const QStringList& words)
        : sectiontest::LoggedIn(sectiontest::Sections::named(words), 0) {}
};

QDateTime at(int y, int m, int d) {
    return QDate(y, m, d).startOfDay();
}

} // namespace

class TestCareSections : public QObject {
    Q_OBJECT

private slots:
    void registeredInTheWalksOrder();
    void plainSectionsChecks_data();
    void plainSectionsChecks();
    void optionalDatesAndTheirSort_data();
    void optionalDatesAndTheirSort();
    void physicianSpecialtyBox();
    void familyContactsMaskedAndOrdered();
    void familyContactsRelationship();
    void livedToNumber_data();
    void livedToNumber();
    void familyMedicalChecksAndOther();
    void familyMedicalLoadsWithThePerson();
    void familyMedicalNoteAndLivedTo();
};

// Each section takes its place in the record save's walk: a family history entry is reported before
// a physician's, whatever the order of installation.
void TestCareSections::registeredInTheWalksOrder() {
    LoggedIn env({"Hospital", "OV", "Physician", "Family", "FamilyMedical"});
    const int person = addPerson();
    Window w(person, records::TabPhysicians);
    QCOMPARE(w.unfinished(), QString());
    const QVector<std::pair<QString, QString>> filled = {
        {"tbHospitalContact", "Please Complete Hospitalization Record"},
        {"tbOVPhysician", "Please Complete Office Visits Record"},
        {"tbPhysicianName", "Please Complete Physicians Record"},
        {"tbFamilyName", "Please Complete Family / Emergency Contacts Record"},
        {"tbFamilyMedicalName", "Please Complete Family Medical History Record"},
    };
    // Filled from the last in the walk to the first: each new one is reported first.
    for (const auto& [box, message] : filled) {
        w.type(box, QStringLiteral("x"));
        QCOMPARE(w.unfinished(), message);
    }
    // The date pickers and the other boxes do not make an entry unfinished.
    for (const auto& [box, message] : filled)
        w.type(box, QString());
    w.c<platform::DatePicker>(QStringLiteral("dtpOVVisitDate"))->setValue(at(2020, 1, 2));
    w.type(QStringLiteral("tbHospitalPhone"), QStringLiteral("555"));
    w.type(QStringLiteral("tbFamilyMedicalDiedOf"), QStringLiteral("age"));
    QCOMPARE(w.unfinished(), QString());
    w.c<CodeListBox>(QStringLiteral("combFamilyRelationship"))->setEditText(QStringLiteral("SON"));
    QCOMPARE(w.unfinished(), QStringLiteral("Please Complete Family / Emergency Contacts Record"));
}

// The check of each plain section: blanks only count as blank, one of two entries suffices, the
// focus goes to the entry named, nothing is written and the entries keep what they hold.
void TestCareSections::plainSectionsChecks_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("other");      // a box that does not satisfy the check
    QTest::addColumn<QString>("second");     // the other entry that satisfies it ("" for none)
    QTest::addColumn<QString>("nullColumn"); // stored null when only `second` is filled
    QTest::newRow("physicians") << "Physician" << int(records::TabPhysicians) << "CasePhysician"
                                << "Please enter the Physician Practice or Name"
                                << "tbPhysicianPractice"
                                << "tbPhysicianFax"
                                << "tbPhysicianName"
                                << "";
    QTest::newRow("office visits") << "OV" << int(records::TabOfficeVisits) << "CaseOfficeVisit"
                                   << "Please enter the Office Visit Physician or Practice"
                                   << "tbOVPractice"
                                   << ""
                                   << "tbOVPhysician"
                                   << "Practice";
    QTest::newRow("hospital stays") << "Hospital" << int(records::TabHospitalizations) << "CaseHospital"
                                    << "Please enter the Hospital"
                                    << "tbHospitalName"
                                    << "tbHospitalContact"
                                    << ""
                                    << "";
}

void TestCareSections::plainSectionsChecks() {
    QFETCH(QString, word);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, other);
    QFETCH(QString, second);
    QFETCH(QString, nullColumn);
    LoggedIn env({word});
    const int person = addPerson();
    Window w(person, tab);
    const sec::SectionDescription& desc = *sec::findSectionDescription(word);
    const QString count = QStringLiteral("Select Count(*) From ") + table;

    w.type(focus, QStringLiteral("   "));
    if (!other.isEmpty())
        w.type(other, QStringLiteral("kept"));
    w.click(desc.addName());
    QCOMPARE(env.shown(), QStringList({message}));
    QCOMPARE(w->focusWidget(), w.box(focus));
    QCOMPARE(number(count), 0);
    if (!other.isEmpty())
        QCOMPARE(w.box(other)->text(), QStringLiteral("kept"));

    if (!second.isEmpty()) {
        // The second entry alone passes.
        w.type(focus, QString());
        w.type(second, QStringLiteral("Dr Ray"));
        w.click(desc.addName());
        QCOMPARE(env.shown(), QStringList());
        QCOMPARE(number(count), 1);
        if (!nullColumn.isEmpty())
            QVERIFY(
                value(QStringLiteral("Select ") + nullColumn + QStringLiteral(" From ") + table).isNull());
        if (word == QStringLiteral("Physician")) {
            // Practice takes no null: a physician with a name alone has an empty practice.
            const QVariant practice = value(QStringLiteral("Select Practice From CasePhysician"));
            QVERIFY(!practice.isNull());
            QCOMPARE(practice.toString(), QString());
        }
        // After the save the entries are empty and the focus is on the first entry.
        QCOMPARE(w.box(second)->text(), QString());
        QCOMPARE(w->focusWidget(), w.c<QWidget>(desc.firstField));
    }
}

// Office visits and hospital stays: two optional dates stored null while their pickers show none,
// shown month first with "yyyymmdd" companions the header click sorts on, and put back by Modify.
void TestCareSections::optionalDatesAndTheirSort_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("required"); // the entry that lets the row be saved
    QTest::addColumn<QString>("requiredColumn");
    QTest::addColumn<QStringList>("pickers");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("office visits") << "OV" << int(records::TabOfficeVisits) << "CaseOfficeVisit"
                                   << "tbOVPractice"
                                   << "Practice" << QStringList{"dtpOVVisitDate", "dtpOVFUDate"}
                                   << QStringList{"Visit Date", "Follow-up Date"}
                                   << QStringList{"VisitDate", "FollowupDate"};
    QTest::newRow("hospital stays") << "Hospital" << int(records::TabHospitalizations) << "CaseHospital"
                                    << "tbHospitalName"
                                    << "Hospital"
                                    << QStringList{"dtpHospitalAdmitDate", "dtpHospitalReleaseDate"}
                                    << QStringList{"Admit Date", "Release Date"}
                                    << QStringList{"AdmitDate", "ReleaseDate"};
}

void TestCareSections::optionalDatesAndTheirSort() {
    QFETCH(QString, word);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, required);
    QFETCH(QString, requiredColumn);
    QFETCH(QStringList, pickers);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, columns);
    LoggedIn env({word});
    const int person = addPerson();
    Window w(person, tab);
    const sec::SectionDescription& desc = *sec::findSectionDescription(word);
    ListView* list = w.list(desc.listName());
    auto picker = [&](int i) { return w.c<platform::DatePicker>(pickers.at(i)); };
    auto companion = [&](int i) { return QString(captions.at(i)).remove(QLatin1Char(' ')) + "Sort"; };
    QVERIFY(picker(0)->value().isNull());
    QVERIFY(picker(1)->value().isNull());

    // Neither date: both stored null, every date cell and companion empty.
    w.type(required, QStringLiteral("none"));
    w.click(desc.addName());
    QCOMPARE(env.shown(), QStringList());
    for (int i = 0; i < 2; ++i) {
        QVERIFY(value(QStringLiteral("Select ") + columns.at(i) + QStringLiteral(" From ") + table).isNull());
        QCOMPARE(list->cellText(0, captions.at(i)), QString());
        QCOMPARE(list->cellText(0, companion(i)), QString());
    }

    // The first date only: December 2019 and February 2020 sort by date, not by the text shown.
    for (const auto& [name, date] :
         {std::pair{"late", at(2020, 2, 15)}, std::pair{"early", at(2019, 12, 1)}}) {
        w.type(required, QString::fromLatin1(name));
        picker(0)->setValue(date);
        w.click(desc.addName());
        QCOMPARE(env.shown(), QStringList());
        QVERIFY(picker(0)->value().isNull()); // the save leaves the pickers without a date
    }
    const QString firstCaption = list->headerItem()->text(1);
    QCOMPARE(w.column(desc.listName(), captions.at(0)).contains(QStringLiteral("02/15/2020")), true);
    list->headerClicked(list->columnIndex(captions.at(0)));
    QCOMPARE(w.column(desc.listName(), firstCaption), QStringList({"none", "early", "late"}));
    QCOMPARE(w.column(desc.listName(), companion(0)), QStringList({"", "20191201", "20200215"}));

    // Modify of a row with the first date only: that picker ticked with the date, the other without
    // one even after it showed a date; Update keeps the second date null.
    picker(1)->setValue(at(2021, 5, 5));
    w.select(desc.listName(), 2);
    w.click(desc.modifyName());
    QCOMPARE(picker(0)->value().toDateTime().date(), QDate(2020, 2, 15));
    QVERIFY(picker(1)->value().isNull());
    QCOMPARE(w.c<QPushButton>(desc.addName())->text(), QStringLiteral("&Update"));
    w.click(desc.addName());
    QCOMPARE(env.shown(), QStringList());
    const QString ofLate = QStringLiteral(" From ") + table + QStringLiteral(" Where ") + requiredColumn +
                           QStringLiteral(" = 'late'");
    QVERIFY(value(QStringLiteral("Select ") + columns.at(1) + ofLate).isNull());
    // Nothing changed, so nothing was written.
    QVERIFY(value(QStringLiteral("Select DateModified") + ofLate).isNull());
    QCOMPARE(number(QStringLiteral("Select Count(*) From ") + table), 3);

    // A second date earlier than the first is stored as entered.
    w.type(required, QStringLiteral("reversed"));
    picker(0)->setValue(at(2020, 3, 10));
    picker(1)->setValue(at(2020, 3, 1));
    w.click(desc.addName());
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(w.column(desc.listName(), captions.at(1)).contains(QStringLiteral("03/01/2020")), true);
}

// The specialty box: holds a code's 30 characters and is upper-cased when left, a built-in code
// passes without a question, a new one is asked for; the relationship box holds its column's 20.
void TestCareSections::physicianSpecialtyBox() {
    LoggedIn env({"Physician", "Family"});
    const int person = addPerson();
    Window w(person, records::TabPhysicians);
    auto* specialty = w.c<CodeListBox>(QStringLiteral("combPhysicianSpecialty"));
    QVERIFY(specialty->findText(QStringLiteral("CARDIOLOGIST")) >= 0);
    session().PrefConfirmQuickAdd = 1;

    specialty->setEditText(QStringLiteral("cardiologist"));
    QVERIFY(specialty->checkEntry());
    QCOMPARE(specialty->currentText(), QStringLiteral("CARDIOLOGIST"));
    QCOMPARE(env.shown(), QStringList());

    const QString typed = QStringLiteral("pediatric sports medicine doctors"); // 33 characters
    const QString cut = typed.left(30).toUpper();
    specialty->setEditText(typed);
    env.boxes().answers.enqueue(mb::IdNo);
    QVERIFY(!specialty->checkEntry());
    QCOMPARE(env.shown(), QStringList({"'" + cut + "' was not found.  Quick Add"}));
    QCOMPARE(specialty->currentText(), cut);
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(specialty->checkEntry());
    env.shown();
    QCOMPARE(number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = 'SpecialtyType' And "
                                   "Code = ?"),
                    {cut}),
             1);
    QCOMPARE(specialty->currentText(), cut);

    w.type(QStringLiteral("tbPhysicianPractice"), QStringLiteral("Heart Care"));
    w.click(QStringLiteral("comlvPhysicianAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(value(QStringLiteral("Select SpecialtyType From CasePhysician")).toString(), cut);
    QCOMPARE(w.list(QStringLiteral("lvPhysician"))->cellText(0, QStringLiteral("Specialty")), cut);

    // The relationship box holds no more than its column: nothing longer is ever there to be cut.
    w->findChild<QTabWidget*>(QStringLiteral("sstRecords"))->setCurrentIndex(records::TabFamilyContacts);
    auto* relationship = w.c<CodeListBox>(QStringLiteral("combFamilyRelationship"));
    QCOMPARE(specialty->holds(), 30);
    QCOMPARE(relationship->holds(), 20);
    relationship->setEditText(QStringLiteral("GREAT GRAND NEPHEW BY SECOND MARRIA"));
    QCOMPARE(relationship->currentText(), QStringLiteral("GREAT GRAND NEPHEW B"));
}

// Family contacts: phones and zip stored as digits, shown through their patterns, put back by Modify;
// the order of new and changed rows; the state upper-cased as typed.
void TestCareSections::familyContactsMaskedAndOrdered() {
    LoggedIn env({"Family"});
    const int person = addPerson();
    Window w(person, records::TabFamilyContacts);
    ListView* list = w.list(QStringLiteral("lvFamily"));
    auto masked = [&](const char* name) { return w.c<platform::MaskedEdit>(QString::fromLatin1(name)); };
    auto* relationship = w.c<CodeListBox>(QStringLiteral("combFamilyRelationship"));
    QCOMPARE(relationship->toolTip(), QStringLiteral("Select a relationship or Enter a new one"));
    QCOMPARE(relationship->currentText(), QString());

    // S1: the relationship is tested first.
    w.click(QStringLiteral("comlvFamilyAdd"));
    QCOMPARE(env.shown(), QStringList({"Please enter the Family Contact Relationship"}));
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(relationship));
    relationship->setEditText(QStringLiteral("SISTER"));
    w.click(QStringLiteral("comlvFamilyAdd"));
    QCOMPARE(env.shown(), QStringList({"Please enter the Family Contact Name"}));

    QTest::keyClicks(w.box(QStringLiteral("tbFamilyState")), QStringLiteral("or"));
    QCOMPARE(w.box(QStringLiteral("tbFamilyState"))->text(), QStringLiteral("OR"));
    QCOMPARE(w.box(QStringLiteral("tbFamilyState"))->maxLength(), 2);

    struct Contact {
        const char* name;
        QString home, cell, zip;     // digits typed
        QString shownHome, shownZip; // the list's cells
    };
    const QVector<Contact> contacts = {
        {"Ann", "5035551234", "", "973011234", "(503) 555-1234", "97301-1234"},
        {"Bo", "5551234", "5035550000", "97301", "(   ) 555-1234", "97301-    "},
        {"Cy", "", "", "", "", ""},
    };
    for (const Contact& c : contacts) {
        relationship->setEditText(QStringLiteral("SISTER"));
        w.type(QStringLiteral("tbFamilyName"), QString::fromLatin1(c.name));
        masked("mebFamilyHome")->setValue(c.home);
        masked("mebFamilyCellular")->setValue(c.cell);
        masked("mebFamilyZip")->setValue(c.zip);
        w.click(QStringLiteral("comlvFamilyAdd"));
        QCOMPARE(env.shown(), QStringList());
    }
    for (int i = 0; i < contacts.size(); ++i) {
        const Contact& c = contacts.at(i);
        const QVariantList who{QString::fromLatin1(c.name)};
        QCOMPARE(value(QStringLiteral("Select Home From FamilyContact Where Name = ?"), who).toString(),
                 c.home);
        QCOMPARE(value(QStringLiteral("Select Zip From FamilyContact Where Name = ?"), who).toString(),
                 c.zip);
        QCOMPARE(number(QStringLiteral("Select \"Order\" From FamilyContact Where Name = ?"), who), i);
        QCOMPARE(list->cellText(i, QStringLiteral("Home")), c.shownHome);
        QCOMPARE(list->cellText(i, QStringLiteral("Zip")), c.shownZip);
        QCOMPARE(list->cellText(i, QStringLiteral("Office")), QString()); // no phone: blank
    }
    // Modify gives the boxes the digits again; Update stores them unchanged.
    w.select(QStringLiteral("lvFamily"), 1);
    w.click(QStringLiteral("comlvFamilyModify"));
    QCOMPARE(masked("mebFamilyHome")->value(), QStringLiteral("5551234"));
    QCOMPARE(masked("mebFamilyCellular")->value(), QStringLiteral("5035550000"));
    QCOMPARE(masked("mebFamilyZip")->value(), QStringLiteral("97301"));
    QCOMPARE(masked("mebFamilyOffice")->value(), QString());
    w.click(QStringLiteral("comlvFamilyAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(value(QStringLiteral("Select Home || '/' || Cellular || '/' || Zip From FamilyContact Where "
                                  "Name = 'Bo'"))
                 .toString(),
             QStringLiteral("5551234/5035550000/97301"));

    // Removing the second of three and adding one: two rows hold Order 2, and nothing renumbers.
    w.select(QStringLiteral("lvFamily"), 1);
    env.boxes().answers.enqueue(mb::IdYes);
    w.click(QStringLiteral("comlvFamilyRemove"));
    QCOMPARE(env.shown(), QStringList({"Delete selected Contact?"}));
    relationship->setEditText(QStringLiteral("SON"));
    w.type(QStringLiteral("tbFamilyName"), QStringLiteral("Di"));
    w.click(QStringLiteral("comlvFamilyAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(number(QStringLiteral("Select Count(*) From FamilyContact Where \"Order\" = 2")), 2);
}

// The relationship box: upper-cased when left, a new relationship quick-added and offered from then
// on; it holds the column's 20 characters, and the row and the list get the same text.
void TestCareSections::familyContactsRelationship() {
    LoggedIn env({"Family"});
    const int person = addPerson();
    Window w(person, records::TabFamilyContacts);
    auto* relationship = w.c<CodeListBox>(QStringLiteral("combFamilyRelationship"));
    session().PrefConfirmQuickAdd = 1;
    const QString typed = QStringLiteral("second cousin once removed").left(20); // what the box holds
    relationship->setEditText(QStringLiteral("second cousin once removed"));
    QCOMPARE(relationship->currentText(), typed);
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(relationship->checkEntry());
    QCOMPARE(env.shown(), QStringList({"'" + typed.toUpper() + "' was not found.  Quick Add"}));
    QCOMPARE(relationship->currentText(), typed.toUpper());
    // The code table keeps its own case for a quick-added code; the box offers it from now on.
    QVERIFY(relationship->findText(typed, Qt::MatchFixedString) >= 0);
    w.type(QStringLiteral("tbFamilyName"), QStringLiteral("Eve"));
    w.click(QStringLiteral("comlvFamilyAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(value(QStringLiteral("Select Relationship From FamilyContact")).toString(), typed.toUpper());
    // The set-up of a new window offers the added relationship too.
    Window again(person, records::TabFamilyContacts);
    QVERIFY(again.c<CodeListBox>(QStringLiteral("combFamilyRelationship"))
                ->findText(typed, Qt::MatchFixedString) >= 0);
}

void TestCareSections::livedToNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::newRow("years") << "85 years"
                           << "85";
    QTest::newRow("leading zero") << "085"
                                  << "85";
    QTest::newRow("trailing zero") << "8.50"
                                   << "8.5";
    QTest::newRow("inner blank") << "8 5"
                                 << "85";
    QTest::newRow("no number") << "about 85"
                               << "0";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "   ";
    QTest::newRow("sign and point") << " -.5x"
                                    << "-0.5";
    QTest::newRow("exponent") << "1e2"
                              << "100";
    QTest::newRow("d is no exponent") << "1d2"
                                      << "1";
    QTest::newRow("fifteen digits") << "1.23456789012345678"
                                    << "1.23456789012346";
    QTest::newRow("beyond a double") << "1e999"
                                     << "1e999";
}

void TestCareSections::livedToNumber() {
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QCOMPARE(sec::LivedToNumber(typed), number);
}

// The family history's check: relationship, then name, then "Other" without a description; the
// conditions stored "Yes" or null; "Other" shows its box and Modify ticks it for a row with an Other.
void TestCareSections::familyMedicalChecksAndOther() {
    LoggedIn env({"FamilyMedical"});
    const int person = addPerson();
    Window w(person, records::TabPersonalInformation, records::SubTabFamilyMedicalHistory);
    auto* relation = w.c<CodeListBox>(QStringLiteral("combFamilyMedicalFamilyRelation"));
    auto* other = w.c<QCheckBox>(QStringLiteral("cbFamilyMedicalOther"));
    QLineEdit* otherText = w.box(QStringLiteral("tbFamilyMedicalOther"));
    auto check = [&](const char* name) { return w.c<QCheckBox>(QString::fromLatin1(name)); };
    QVERIFY(otherText->isHidden());
    QCOMPARE(relation->toolTip(), QStringLiteral("Select a family relation or Enter a new one"));

    struct Step {
        const char* relation;
        const char* name;
        bool other;
        const char* otherText;
        QString message, focus;
    };
    const QVector<Step> refused = {
        {"", "", false, "", "Please select a Family Medical History Relationship",
         "combFamilyMedicalFamilyRelation"},
        {"MOTHER", " ", false, "", "Please enter the Family Member Name", "tbFamilyMedicalName"},
        {"MOTHER", "Ida", true, "  ", "Please enter a description for Family Medical History Other",
         "tbFamilyMedicalOther"},
    };
    for (const Step& s : refused) {
        relation->setEditText(QString::fromLatin1(s.relation));
        w.type(QStringLiteral("tbFamilyMedicalName"), QString::fromLatin1(s.name));
        other->setChecked(s.other);
        otherText->setText(QString::fromLatin1(s.otherText));
        w.click(QStringLiteral("comlvFamilyMedicalAdd"));
        QCOMPARE(env.shown(), QStringList({s.message}));
        QCOMPARE(w->focusWidget(), w.c<QWidget>(s.focus));
        QCOMPARE(number(QStringLiteral("Select Count(*) From FamilyMedical")), 0);
    }
    // Clearing "Other" empties and hides its box.
    QVERIFY(!otherText->isHidden());
    otherText->setText(QStringLiteral("gout"));
    other->setChecked(false);
    QVERIFY(otherText->isHidden());
    QCOMPARE(otherText->text(), QString());

    // Conditions ticked store "Yes", the others null; "Other" with a description stores it.
    check("cbFamilyMedicalCancer")->setChecked(true);
    check("cbFamilyMedicalAlzheimers")->setChecked(true);
    other->setChecked(true);
    otherText->setText(QStringLiteral("gout"));
    w.click(QStringLiteral("comlvFamilyMedicalAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(value(QStringLiteral("Select Cancer || '/' || Alzheimers || '/' || Other From FamilyMedical"))
                 .toString(),
             QStringLiteral("Yes/Yes/gout"));
    QVERIFY(value(QStringLiteral("Select Stroke From FamilyMedical")).isNull());
    // The save cleared "Other" with the other entries, and its box went with it.
    QVERIFY(!other->isChecked());
    QVERIFY(otherText->isHidden());
    ListView* list = w.list(QStringLiteral("lvFamilyMedical"));
    QCOMPARE(list->cellText(0, QStringLiteral("Alzheimer's")), QStringLiteral("Yes"));
    QCOMPARE(list->cellText(0, QStringLiteral("Other")), QStringLiteral("gout"));

    // Modify: "Other" ticked with its box shown; untick a condition and clear "Other": both stored null.
    w.select(QStringLiteral("lvFamilyMedical"), 0);
    w.click(QStringLiteral("comlvFamilyMedicalModify"));
    QVERIFY(other->isChecked());
    QVERIFY(!otherText->isHidden());
    QCOMPARE(otherText->text(), QStringLiteral("gout"));
    QVERIFY(check("cbFamilyMedicalCancer")->isChecked());
    QVERIFY(!check("cbFamilyMedicalStroke")->isChecked());
    check("cbFamilyMedicalCancer")->setChecked(false);
    other->setChecked(false);
    w.click(QStringLiteral("comlvFamilyMedicalAdd"));
    QCOMPARE(env.shown(), QStringList());
    QVERIFY(value(QStringLiteral("Select Cancer From FamilyMedical")).isNull());
    QVERIFY(value(QStringLiteral("Select Other From FamilyMedical")).isNull());
    QCOMPARE(value(QStringLiteral("Select Alzheimers From FamilyMedical")).toString(), QStringLiteral("Yes"));
}

void TestCareSections::familyMedicalLoadsWithThePerson() {
    LoggedIn env({"FamilyMedical"});
    const int person = addPerson();
    db().execute(QStringLiteral("Insert Into FamilyMedical (PeopleID, \"Order\", FamilyRelation, Name, "
                                "Arthritis, Cancer, Diabetes, Other, DateEntered) Values (?, 0, 'FATHER', "
                                "'Al', 'yes', 'Y', 'No', '  ', '2020-01-01')"),
                 {person});
    // The rows are there with the personal information, before the sub-tab is visited.
    Window w(person, records::TabPersonalInformation, records::SubTabDemographic);
    ListView* list = w.list(QStringLiteral("lvFamilyMedical"));
    QCOMPARE(list->rowCount(), 1);
    w.c<QTabWidget>(QStringLiteral("sstPersonal"))->setCurrentIndex(records::SubTabFamilyMedicalHistory);
    w.select(QStringLiteral("lvFamilyMedical"), 0);
    w.click(QStringLiteral("comlvFamilyMedicalModify"));
    QVERIFY(w.c<QCheckBox>(QStringLiteral("cbFamilyMedicalArthritis"))->isChecked());
    QVERIFY(w.c<QCheckBox>(QStringLiteral("cbFamilyMedicalCancer"))->isChecked());
    QVERIFY(!w.c<QCheckBox>(QStringLiteral("cbFamilyMedicalDiabetes"))->isChecked());
    QVERIFY(!w.c<QCheckBox>(QStringLiteral("cbFamilyMedicalOther"))->isChecked());
    QVERIFY(w.box(QStringLiteral("tbFamilyMedicalOther"))->isHidden());
    // Clear Fields ends the modification.
    w.click(QStringLiteral("comClearFields"));
    QCOMPARE(w.box(QStringLiteral("tbFamilyMedicalHidden"))->text(), QString());
    QCOMPARE(w.c<QPushButton>(QStringLiteral("comlvFamilyMedicalAdd"))->text(), QStringLiteral("&Add"));
    QCOMPARE(env.shown(), QStringList());
}

// The note: stored with one blank behind it, never null, and saving the same note again stores the
// same text. "Lived To" becomes a number when left, and holds what its column holds.
void TestCareSections::familyMedicalNoteAndLivedTo() {
    LoggedIn env({"FamilyMedical"});
    const int person = addPerson();
    Window w(person, records::TabPersonalInformation, records::SubTabFamilyMedicalHistory);
    auto* relation = w.c<CodeListBox>(QStringLiteral("combFamilyMedicalFamilyRelation"));
    auto* note = w.c<QPlainTextEdit>(QStringLiteral("tbFamilyMedicalNote"));
    QLineEdit* livedTo = w.box(QStringLiteral("tbFamilyMedicalLivedTo"));
    const QString stored = QStringLiteral("Select Note From FamilyMedical Where Name = ?");

    for (const auto& [name, typed] : {std::pair{"Al", QString()}, std::pair{"Bo", QStringLiteral(" abc")}}) {
        relation->setEditText(QStringLiteral("FATHER"));
        w.type(QStringLiteral("tbFamilyMedicalName"), QString::fromLatin1(name));
        note->setPlainText(typed);
        w.click(QStringLiteral("comlvFamilyMedicalAdd"));
        QCOMPARE(env.shown(), QStringList());
        QCOMPARE(value(stored, {QString::fromLatin1(name)}).toString(), typed + QLatin1Char(' '));
    }
    // Modify and Update twice: the note stays as it was stored.
    for (int round = 0; round < 2; ++round) {
        w.select(QStringLiteral("lvFamilyMedical"), 1);
        w.click(QStringLiteral("comlvFamilyMedicalModify"));
        QCOMPARE(note->toPlainText(), QStringLiteral(" abc"));
        w.click(QStringLiteral("comlvFamilyMedicalAdd"));
        QCOMPARE(env.shown(), QStringList());
        QCOMPARE(value(stored, {QStringLiteral("Bo")}).toString(), QStringLiteral(" abc "));
    }

    // Lived To holds its column's three characters and is made a number when left; a number that
    // would not fit is refused with a notice rather than stored cut to another one.
    QCOMPARE(livedTo->maxLength(), 3);
    w.select(QStringLiteral("lvFamilyMedical"), 0);
    w.click(QStringLiteral("comlvFamilyMedicalModify"));
    livedTo->setText(QStringLiteral("1234"));
    QCOMPARE(livedTo->text(), QStringLiteral("123"));
    livedTo->setText(QStringLiteral("1e5"));
    w.click(QStringLiteral("comlvFamilyMedicalAdd"));
    QCOMPARE(env.shown(), QStringList{QStringLiteral("'100000' does not fit Lived To: it holds at most 3 "
                                                     "characters.")});
    QCOMPARE(livedTo->text(), QStringLiteral("1e5"));
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(livedTo));
    QVERIFY(value(QStringLiteral("Select LivedTo From FamilyMedical Where Name = 'Al'")).isNull());
    livedTo->setText(QStringLiteral("8 5"));
    w.click(QStringLiteral("comlvFamilyMedicalAdd"));
    QCOMPARE(env.shown(), QStringList());
    QCOMPARE(value(QStringLiteral("Select LivedTo From FamilyMedical Where Name = 'Al'")).toString(),
             QStringLiteral("85"));
    QCOMPARE(w.list(QStringLiteral("lvFamilyMedical"))->cellText(0, QStringLiteral("Lived To")),
             QStringLiteral("85"));
}

QTEST_MAIN(TestCareSections)
#include "tst_sections_care.moc"
