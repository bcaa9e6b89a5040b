// The allergies, immunizations, assistive items and notes sections: what each adds to the common
// section cycle (the check-list mirror, the entry kept across a visit, the button array, the notes'
// view and soft delete).

#include "SectionFixture.h"

#include "codetables/CodeListBox.h"
#include "platform/database/Recordset.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionDescriptions.h"
#include "records/sections/SectionStore.h"
#include "records/sections/descriptions/HealthSections.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using platform::ListView;
using platform::db::Connection;
using records::RecordPlace;
using testsupport::control;
using testsupport::ProgramFolder;
namespace mb = platform::mb;
namespace sec = records::sections;

namespace {

using sectiontest::db;
using sectiontest::number;
using sectiontest::value;

// A logged-in program with the sections of this file installed into every record window.
struct LoggedIn : sectiontest::LoggedIn {
    LoggedIn()
        : sectiontest::LoggedIn(
              sectiontest::Sections::named({QStringLiteral("Allergy"), QStringLiteral("Immunization"),
                                            QStringLiteral("AssistiveItem"), QStringLiteral("CaseNote")}),
              0) {}
};

// A person with an answer (Unknown) for every allergy and immunization code, as a saved person has.
int addPerson(const QString& first) {
    const int id = sectiontest::addPerson(first, QStringLiteral("Moss"));
    db().execute(
        QStringLiteral("Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Select ?, ID, 2 "
                       "From CodeTable Where SystemType In ('MHAllergy', 'MHImmunization')"),
        {id});
    return id;
}

int answer(int person, const QString& list, const QString& code) {
    return number(
        QStringLiteral("Select M.Response From MedicalHistory M Inner Join CodeTable C On "
                       "C.ID = M.CodeTableID Where M.PeopleID = ? And C.SystemType = ? And C.Code = ?"),
        {person, list, code});
}

struct Window : sectiontest::RecordWindow {
    using RecordWindow::RecordWindow;
    // The cells of one column, sorted.
    QStringList column(const QString& listName, const QString& caption) const {
        QStringList cells = RecordWindow::column(listName, caption);
        cells.sort();
        return cells;
    }
    // Chooses a category in the notes filter as the user does.
    void chooseFilter(const QString& text) const {
        QComboBox* box = combo(QStringLiteral("combCaseNoteCategoryFilter"));
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

// A trigger that makes every change of a check-list answer fail: the failure in the middle of a
// save or a remove.
void breakAnswers() {
    db().execute(QStringLiteral("Create Trigger FailAnswer Before Update On MedicalHistory Begin "
                                "Select Raise(Abort, 'answer refused'); End"));
}

void insertNote(int person, const QString& category, const QString& text, int status) {
    db().execute(
        QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
                       "Values (?, ?, '2024-03-05 00:00:00', ?, 'Zed', ?)"),
        {person, category, text, status});
}

void addCategory(const QString& code) {
    db().execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                "Values ('CaseNoteCategory', ?, ?, 'N')"),
                 {code, code});
}

} // namespace

class TestHealthSections : public QObject {
    Q_OBJECT

private slots:
    void mirrorFollowsSavesAndRemoves_data();
    void mirrorFollowsSavesAndRemoves();
    void mirrorIsAllOrNothing();
    void entryKeptAcrossVisits();
    void assistiveItemsOneHandler();
    void notesViewAndFilter();
    void notesStampsSoftDeleteAndRestore();
};

void TestHealthSections::mirrorFollowsSavesAndRemoves_data() {
    QTest::addColumn<int>("subTab");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("otherList");
    QTest::newRow("allergy") << int(records::SubTabAllergies) << "Allergy"
                             << "combAllergy"
                             << "MHAllergy"
                             << "MHImmunization";
    QTest::newRow("immunization") << int(records::SubTabImmunizations) << "Immunization"
                                  << "combImmunization"
                                  << "MHImmunization"
                                  << "MHAllergy";
}

// Saving answers the row's code Yes in the section's own check-list (OTHER is a code of both lists);
// removing answers it No, even while another row of the same code stays; modifying to another code
// answers the new one and leaves the old one.
void TestHealthSections::mirrorFollowsSavesAndRemoves() {
    QFETCH(int, subTab);
    QFETCH(QString, word);
    QFETCH(QString, codeBox);
    QFETCH(QString, list);
    QFETCH(QString, otherList);
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    const int other = addPerson(QStringLiteral("Bo"));
    Window w(person, records::TabPersonalInformation);
    w.personalTab(subTab);
    const QString lv = QStringLiteral("lv") + word;
    auto save = [&](const QString& code) {
        w.combo(codeBox)->setEditText(code);
        if (auto* type = w.combo(QStringLiteral("combAllergyType"));
            type && word == QStringLiteral("Allergy"))
            type->setEditText(QStringLiteral("SEVERE"));
        w.click(QStringLiteral("comlv") + word + QStringLiteral("Add"));
    };
    save(QStringLiteral("OTHER"));
    save(QStringLiteral("OTHER"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(w.list(lv)->rowCount(), 2);
    QCOMPARE(answer(person, list, QStringLiteral("OTHER")), 1);
    QCOMPARE(answer(person, otherList, QStringLiteral("OTHER")), 2);
    QCOMPARE(answer(other, list, QStringLiteral("OTHER")), 2);

    // A code with an apostrophe, new to the list: added with answers, this person's Yes.
    const QString odd = QStringLiteral("O'NEIL; DROP--");
    save(odd);
    QCOMPARE(answer(person, list, odd), 1);
    QCOMPARE(answer(other, list, odd), 0);

    env.boxes().answers.enqueue(mb::IdYes);
    w.select(lv, 0);
    w.click(QStringLiteral("comlv") + word + QStringLiteral("Remove"));
    QCOMPARE(env.boxes().last().text, QStringLiteral("Delete selected %1?").arg(word));
    QCOMPARE(w.list(lv)->rowCount(), 2);
    QCOMPARE(answer(person, list, QStringLiteral("OTHER")), 0);
    QCOMPARE(number(QStringLiteral("Select Count(*) From Case%1 Where %1Code = 'OTHER'").arg(word)), 1);

    // Modifying the remaining OTHER row to TETANUS: TETANUS Yes, OTHER left as it was.
    const int otherRow = w.list(lv)->cellText(0, word) == QStringLiteral("OTHER") ? 0 : 1;
    w.select(lv, otherRow);
    w.click(QStringLiteral("comlv") + word + QStringLiteral("Modify"));
    save(QStringLiteral("TETANUS"));
    QCOMPARE(answer(person, list, QStringLiteral("TETANUS")), 1);
    QCOMPARE(answer(person, list, QStringLiteral("OTHER")), 0);
    QCOMPARE(number(QStringLiteral("Select Count(*) From Case%1").arg(word)), 2);
}

// A failure in the middle (the answer refused) leaves the row and the answer as they were, for the
// save and the remove; the entry stays for another try.
void TestHealthSections::mirrorIsAllOrNothing() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    const sec::SectionDescription* desc = sec::findSectionDescription(QStringLiteral("Allergy"));
    const QVector<sec::FieldValue> values = {{QStringLiteral("combAllergy"), QStringLiteral("SULFA")},
                                             {QStringLiteral("combAllergyType"), QStringLiteral("MILD")},
                                             {QStringLiteral("tbAllergyNote"), QString()}};
    const int kept = sec::SaveRow(db(), *desc, person, -1, 0, values).id;
    QCOMPARE(answer(person, QStringLiteral("MHAllergy"), QStringLiteral("SULFA")), 1);
    breakAnswers();

    // The store: neither a new row nor a change of the existing one (each to an allergy still
    // answered No, so that the answer is written).
    QVector<sec::FieldValue> another = values;
    another[0].value = QStringLiteral("FOODS");
    QVERIFY_THROWS_EXCEPTION(platform::Error, sec::SaveRow(db(), *desc, person, -1, 1, another));
    QVector<sec::FieldValue> changed = another;
    changed[1].value = QStringLiteral("SEVERE");
    QVERIFY_THROWS_EXCEPTION(platform::Error, sec::SaveRow(db(), *desc, person, kept, 0, changed));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAllergy")), 1);
    QCOMPARE(value(QStringLiteral("Select AllergyType From CaseAllergy")).toString(), QStringLiteral("MILD"));
    // The remove: the row and its Yes stay.
    QVERIFY_THROWS_EXCEPTION(platform::Error, sec::RemoveRow(db(), *desc, kept));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAllergy")), 1);
    QCOMPARE(answer(person, QStringLiteral("MHAllergy"), QStringLiteral("SULFA")), 1);

    // Through the window: the error is reported, the list and the entry are as before.
    Window w(person, records::TabPersonalInformation);
    w.personalTab(records::SubTabAllergies);
    QCOMPARE(w.list(QStringLiteral("lvAllergy"))->rowCount(), 1);
    w.combo(QStringLiteral("combAllergy"))->setEditText(QStringLiteral("FOODS"));
    w.combo(QStringLiteral("combAllergyType"))->setEditText(QStringLiteral("MILD"));
    w.click(QStringLiteral("comlvAllergyAdd"));
    QVERIFY(env.boxes().last().text.contains(QStringLiteral("comlvAllergyAdd_Click")));
    QCOMPARE(w.list(QStringLiteral("lvAllergy"))->rowCount(), 1);
    QCOMPARE(w.combo(QStringLiteral("combAllergy"))->currentText(), QStringLiteral("FOODS"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAllergy")), 1);
    env.boxes().answers.enqueue(mb::IdYes);
    w.select(QStringLiteral("lvAllergy"), 0);
    w.click(QStringLiteral("comlvAllergyRemove"));
    QVERIFY(env.boxes().last().text.contains(QStringLiteral("comlvAllergyRemove_Click")));
    QCOMPARE(w.list(QStringLiteral("lvAllergy"))->rowCount(), 1);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAllergy")), 1);
}

// Every visit of the personal tab reloads both lists (new rows from elsewhere show, each once, with
// the same columns), and what is typed or being modified survives the visit.
void TestHealthSections::entryKeptAcrossVisits() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    Window w(person, records::TabPersonalInformation);
    w.personalTab(records::SubTabImmunizations);
    w.combo(QStringLiteral("combImmunization"))->setEditText(QStringLiteral("FLU"));
    w.click(QStringLiteral("comlvImmunizationAdd"));
    QCOMPARE(w.list(QStringLiteral("lvImmunization"))->rowCount(), 1);

    // A row being modified, with a date, and a new allergy being typed.
    w.select(QStringLiteral("lvImmunization"), 0);
    w.click(QStringLiteral("comlvImmunizationModify"));
    w.combo(QStringLiteral("combImmunization"))->setEditText(QStringLiteral("TETANUS"));
    const QDateTime last(QDate(2023, 10, 1), QTime(0, 0));
    w.c<platform::DatePicker>(QStringLiteral("dtpImmunizationLast"))->setValue(last);
    w.combo(QStringLiteral("combAllergy"))->setEditText(QStringLiteral("LATEX"));
    w.note(QStringLiteral("tbAllergyNote"))->setPlainText(QStringLiteral("gloves"));
    db().execute(QStringLiteral("Insert Into CaseAllergy (PeopleID, AllergyCode, AllergyType, \"Order\") "
                                "Values (?, 'SULFA', 'MILD', 0)"),
                 {person});

    for (int visit = 0; visit < 3; ++visit) {
        w.mainTab(records::TabNotes);
        w.mainTab(records::TabPersonalInformation);
    }
    QCOMPARE(w.list(QStringLiteral("lvAllergy"))->columnCount(), 5);
    QCOMPARE(w.list(QStringLiteral("lvImmunization"))->columnCount(), 8);
    QCOMPARE(w.column(QStringLiteral("lvAllergy"), QStringLiteral("Allergy")), QStringList({"SULFA"}));
    QCOMPARE(w.list(QStringLiteral("lvImmunization"))->rowCount(), 1);
    QCOMPARE(w.combo(QStringLiteral("combAllergy"))->currentText(), QStringLiteral("LATEX"));
    QCOMPARE(w.note(QStringLiteral("tbAllergyNote"))->toPlainText(), QStringLiteral("gloves"));
    QCOMPARE(w.combo(QStringLiteral("combImmunization"))->currentText(), QStringLiteral("TETANUS"));
    QCOMPARE(w.c<platform::DatePicker>(QStringLiteral("dtpImmunizationLast"))->value().toDateTime(), last);
    QVERIFY(w.c<platform::DatePicker>(QStringLiteral("dtpImmunizationNext"))->value().isNull());
    QCOMPARE(w.c<QPushButton>(QStringLiteral("comlvImmunizationAdd"))->text(), QStringLiteral("&Update"));
    QVERIFY(!w.list(QStringLiteral("lvImmunization"))->isEnabled());

    // The kept modification updates its row.
    w.select(QStringLiteral("lvImmunization"), 0);
    w.click(QStringLiteral("comlvImmunizationAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseImmunization")), 1);
    QCOMPARE(value(QStringLiteral("Select ImmunizationCode From CaseImmunization")).toString(),
             QStringLiteral("TETANUS"));
    QCOMPARE(w.list(QStringLiteral("lvImmunization"))->cellText(0, QStringLiteral("Last Received")),
             QStringLiteral("10/01/2023"));
    QCOMPARE(answer(person, QStringLiteral("MHImmunization"), QStringLiteral("TETANUS")), 1);
}

// The three buttons of the array share one handler: each index does its own step, once.
void TestHealthSections::assistiveItemsOneHandler() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    Window w(person, records::TabPersonalInformation);
    w.personalTab(records::SubTabConditions);
    const QString lv = QStringLiteral("lvAssistiveItem");
    QCOMPARE(w.list(lv)->toolTip(), QStringLiteral("Double click to modify assistive item"));

    struct Step {
        int button;
        QString box;
    };
    for (const Step& step : {Step{0, QStringLiteral("Please select an Assistive Item")},
                             Step{1, QStringLiteral("Please select a Item to remove")},
                             Step{2, QStringLiteral("Please select a Item to edit")}}) {
        env.boxes().shown.clear();
        w.click(QStringLiteral("butlvAssistiveItem_%1").arg(step.button));
        QCOMPARE(env.boxes().texts(), QStringList({step.box}));
    }

    env.boxes().shown.clear();
    w.combo(QStringLiteral("combAssistiveItem"))->setEditText(QStringLiteral("WALKER"));
    w.click(QStringLiteral("butlvAssistiveItem_0"));
    w.combo(QStringLiteral("combAssistiveItem"))->setEditText(QStringLiteral("OXYGEN"));
    w.note(QStringLiteral("tbAssistiveItemNote"))->setPlainText(QStringLiteral("nights"));
    w.click(QStringLiteral("butlvAssistiveItem_0"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(db().scalar(QStringLiteral("Select Group_Concat(AssistiveItemCode || ':' || \"Order\") From "
                                        "(Select * From CaseAssistiveItem Order By ID)"))
                 .toString(),
             QStringLiteral("WALKER:0,OXYGEN:1"));

    w.select(lv, 1);
    w.click(QStringLiteral("butlvAssistiveItem_2"));
    QCOMPARE(w.combo(QStringLiteral("combAssistiveItem"))->currentText(), QStringLiteral("OXYGEN"));
    QCOMPARE(w.c<QPushButton>(QStringLiteral("butlvAssistiveItem_0"))->text(), QStringLiteral("&Update"));
    QVERIFY(!w.c<QPushButton>(QStringLiteral("butlvAssistiveItem_1"))->isEnabled());
    w.note(QStringLiteral("tbAssistiveItemNote"))->setPlainText(QStringLiteral("days"));
    w.click(QStringLiteral("butlvAssistiveItem_0"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAssistiveItem")), 2);
    QCOMPARE(value(QStringLiteral("Select Note From CaseAssistiveItem Where AssistiveItemCode = 'OXYGEN'"))
                 .toString(),
             QStringLiteral("days"));
    QCOMPARE(w.c<QPushButton>(QStringLiteral("butlvAssistiveItem_0"))->text(), QStringLiteral("&Add"));

    env.boxes().answers.enqueue(mb::IdYes);
    w.select(lv, 0);
    w.click(QStringLiteral("butlvAssistiveItem_1"));
    QCOMPARE(env.boxes().last().text, QStringLiteral("Delete selected Item?"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseAssistiveItem")), 1);
    QCOMPARE(w.list(lv)->rowCount(), 1);
}

// The view: live or removed notes, of one category or all; the category is bound and compared
// without regard to case, and the choices stay across saves and visits.
void TestHealthSections::notesViewAndFilter() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    const int other = addPerson(QStringLiteral("Bo"));
    const QString odd = QStringLiteral("O'BRIEN\"; --%");
    addCategory(odd);
    insertNote(person, QStringLiteral("GENERAL"), QStringLiteral("live general"), 1);
    insertNote(person, odd, QStringLiteral("live odd"), 1);
    insertNote(person, QStringLiteral("o'brien\"; --%"), QStringLiteral("live odd lower"), 1);
    insertNote(person, QStringLiteral("GENERAL"), QStringLiteral("gone general"), 0);
    insertNote(person, odd, QStringLiteral("gone odd"), 0);
    insertNote(other, odd, QStringLiteral("not hers"), 1);

    Window w(person, records::TabNotes);
    const QString lv = QStringLiteral("lvCaseNote");
    QComboBox* filter = w.combo(QStringLiteral("combCaseNoteCategoryFilter"));
    QCOMPARE(filter->currentText(), QStringLiteral("<ALL>"));
    QVERIFY(filter->findText(odd) >= 0);
    QCOMPARE(w.column(lv, QStringLiteral("Note")),
             QStringList({"live general", "live odd", "live odd lower"}));

    struct Case {
        QString category;
        bool deletedOnly;
        QStringList notes;
    };
    const QVector<Case> cases = {
        {odd, false, {"live odd", "live odd lower"}},
        {odd, true, {"gone odd"}},
        {QStringLiteral("<ALL>"), true, {"gone general", "gone odd"}},
        {QStringLiteral("GENERAL"), false, {"live general"}},
    };
    for (const Case& c : cases) {
        auto* deleted = w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"));
        if (deleted->isChecked() != c.deletedOnly)
            deleted->click();
        w.chooseFilter(c.category);
        QCOMPARE(w.column(lv, QStringLiteral("Note")), c.notes);
    }
    QVERIFY(env.boxes().shown.isEmpty());

    // The removed view stays across a save (which clears the entry) and a visit of another tab.
    w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"))->click();
    w.chooseFilter(QStringLiteral("<ALL>"));
    w.combo(QStringLiteral("combCaseNoteCategory"))->setEditText(QStringLiteral("GENERAL"));
    w.note(QStringLiteral("tbCaseNote"))->setPlainText(QStringLiteral("new one"));
    w.click(QStringLiteral("butlvCaseNoteAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QVERIFY(w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"))->isChecked());
    w.mainTab(records::TabInsurance);
    w.mainTab(records::TabNotes);
    QVERIFY(w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"))->isChecked());
    QCOMPARE(w.column(lv, QStringLiteral("Note")), QStringList({"gone general", "gone odd"}));
}

// A note carries who entered it and who changed it; removing keeps the row with Status 0 and asks
// its own question; saving it from the removed view makes it live again.
void TestHealthSections::notesStampsSoftDeleteAndRestore() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"));
    Window w(person, records::TabNotes);
    const QString lv = QStringLiteral("lvCaseNote");

    // Blanks only are refused; the text is stored as typed; the note date keeps its time.
    w.combo(QStringLiteral("combCaseNoteCategory"))->setEditText(QStringLiteral("GENERAL"));
    w.note(QStringLiteral("tbCaseNote"))->setPlainText(QStringLiteral("   "));
    w.click(QStringLiteral("butlvCaseNoteAdd"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please enter the Note"}));
    env.boxes().shown.clear();
    const QDateTime when(QDate(2024, 2, 9), QTime(14, 30));
    w.c<platform::DatePicker>(QStringLiteral("dtpCaseNoteDate"))->setDateTime(when);
    w.note(QStringLiteral("tbCaseNote"))->setPlainText(QStringLiteral("  indented"));
    w.click(QStringLiteral("butlvCaseNoteAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    const int id = number(QStringLiteral("Select Max(ID) From CaseNote"));
    QCOMPARE(value(QStringLiteral("Select Note From CaseNote Where ID = ?"), {id}).toString(),
             QStringLiteral("  indented"));
    QCOMPARE(value(QStringLiteral("Select EnteredUserID From CaseNote Where ID = ?"), {id}).toString(),
             QStringLiteral("Ann"));
    QVERIFY(value(QStringLiteral("Select ModifiedUserID From CaseNote Where ID = ?"), {id}).isNull());
    QCOMPARE(w.list(lv)->cellText(0, QStringLiteral("Note Date")), QStringLiteral("2/9/2024 2:30:00 PM"));
    QCOMPARE(w.list(lv)->cellText(0, QStringLiteral("Entered By")), QStringLiteral("Ann"));
    QCOMPARE(w.list(lv)->cellText(0, QStringLiteral("Modified By")), QString());

    // Remove: its own question; the row stays with Status 0 and no change stamp.
    env.boxes().answers.enqueue(mb::IdYes);
    w.select(lv, 0);
    w.click(QStringLiteral("butlvCaseNoteRemove"));
    QCOMPARE(env.boxes().last().text, QStringLiteral("Delete Selected Note?"));
    QCOMPARE(env.boxes().last().style, 324);
    QCOMPARE(w.list(lv)->rowCount(), 0);
    QCOMPARE(number(QStringLiteral("Select Status From CaseNote Where ID = ?"), {id}), 0);
    QVERIFY(value(QStringLiteral("Select ModifiedUserID From CaseNote Where ID = ?"), {id}).isNull());

    // Restore by saving it from the removed view, as another user.
    session().CurrentUserID = QStringLiteral("Bob");
    w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"))->click();
    QCOMPARE(w.list(lv)->rowCount(), 1);
    w.select(lv, 0);
    w.click(QStringLiteral("butlvCaseNoteModify"));
    QCOMPARE(w.c<platform::DatePicker>(QStringLiteral("dtpCaseNoteDate"))->dateTime(), when);
    QCOMPARE(w.note(QStringLiteral("tbCaseNote"))->toPlainText(), QStringLiteral("  indented"));
    w.click(QStringLiteral("butlvCaseNoteAdd"));
    QCOMPARE(number(QStringLiteral("Select Status From CaseNote Where ID = ?"), {id}), 1);
    QCOMPARE(value(QStringLiteral("Select EnteredUserID || '/' || ModifiedUserID From CaseNote Where ID = ?"),
                   {id})
                 .toString(),
             QStringLiteral("Ann/Bob"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseNote")), 1);
    w.c<QCheckBox>(QStringLiteral("cbCaseNoteDeletedOnly"))->click();
    QCOMPARE(w.column(lv, QStringLiteral("Modified By")), QStringList({"Bob"}));

    // Until a header is clicked the list keeps to the Id, compared as text: 10 comes before 2.
    for (int i = 0; i < 10; ++i)
        insertNote(person, QStringLiteral("GENERAL"), QStringLiteral("more"), 1);
    w.mainTab(records::TabInsurance);
    w.mainTab(records::TabNotes);
    QStringList ids;
    for (int i = 0; i < w.list(lv)->rowCount(); ++i)
        ids << w.list(lv)->row(i)->text(0);
    QCOMPARE(ids.size(), 11);
    QStringList textOrder = ids;
    textOrder.sort();
    QCOMPARE(ids, textOrder);
    QCOMPARE(ids.at(1), QStringLiteral("10"));
}

QTEST_MAIN(TestHealthSections)
#include "tst_sections_health.moc"
