// The detail sections: their descriptions against the tables, the store without a display, the
// editing cycle on a small description written here, and the insurance section as a person uses it.

#include "SectionFixture.h"

#include "codetables/CodeListBox.h"
#include "platform/database/Recordset.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionDescriptions.h"
#include "records/sections/SectionStore.h"
#include "schema/TableDefinitions.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "support/TabWalk.h"
#include "support/TestSupport.h"

#include <QCheckBox>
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
using testsupport::expectError;
using testsupport::ProgramFolder;
namespace mb = platform::mb;
namespace sec = records::sections;

namespace {

using sectiontest::addPerson;
using sectiontest::db;
using sectiontest::LoggedIn;
using sectiontest::number;
using sectiontest::value;
using Window = sectiontest::RecordWindow;

// A small section written for the tests: office visits with two optional dates, a required
// practice or physician, and names of its own.
sec::SectionDescription visitDescription() {
    sec::SectionDescription s;
    // The word is the stem of the control names used by the tests: "Trial" gives the list lvTrial,
    // the commands comlvTrialAdd, comlvTrialModify and comlvTrialRemove, and the hidden ID box
    // tbTrialHidden. Changing it means changing those names in the tests that install this
    // section.
    s.word = QStringLiteral("Trial");
    s.table = QStringLiteral("CaseOfficeVisit");
    s.place = RecordPlace::records(records::TabOfficeVisits);
    s.tip = QStringLiteral("Double click to modify trial");
    s.columns = {
        {QStringLiteral("ID"), 0, QStringLiteral("ID")},
        {QStringLiteral("Practice"), 2500, QStringLiteral("Practice")},
        {QStringLiteral("Physician"), 2500, QStringLiteral("Physician")},
        {QStringLiteral("Visit Date"), 1500, QStringLiteral("VisitDate"), sec::CellFormat::Date},
        {QStringLiteral("Note"), 2000, QStringLiteral("Note")},
    };
    // This rule gives the date column a hidden companion, VisitDateSort, after the five columns
    // above, so the list has six. The companion is needed because the shown text sorts wrongly:
    // "01/15/2010" comes before "12/31/2009", while "20091231" comes before "20100115".
    s.headerRule = sec::HeaderRule::DateCompanions;
    sec::EntryField practice;
    practice.control = QStringLiteral("tbTrialPractice");
    practice.column = QStringLiteral("Practice");
    practice.caption = QStringLiteral("Practice");
    // The message stands on the practice alone and eitherOf names its partner, so the check fails
    // when both are blank. The failure is then reported against this control, which is also where
    // the focus goes.
    practice.required = QStringLiteral("Please enter the Practice or Physician");
    practice.eitherOf = QStringLiteral("tbTrialPhysician");
    sec::EntryField physician;
    physician.control = QStringLiteral("tbTrialPhysician");
    physician.column = QStringLiteral("Physician");
    physician.caption = QStringLiteral("Physician");
    sec::EntryField visit;
    visit.control = QStringLiteral("dtpTrialVisit");
    visit.column = QStringLiteral("VisitDate");
    visit.caption = QStringLiteral("Visit Date");
    // An optional date may be stored as null, which cycleOnADescription relies on when it clears
    // the date of a saved row.
    visit.kind = sec::FieldKind::OptionalDate;
    sec::EntryField note;
    note.control = QStringLiteral("tbTrialNote");
    note.column = QStringLiteral("Note");
    note.caption = QStringLiteral("Note");
    note.kind = sec::FieldKind::LongText;
    s.fields = {practice, physician, visit, note};
    // Must be the control name of one of the fields above; descriptionsMatchTheTables looks it up
    // with field().
    s.firstField = QStringLiteral("tbTrialPractice");
    s.removeNothing = QStringLiteral("Nothing to remove");
    s.removeQuestion = QStringLiteral("Remove it?");
    s.editNothing = QStringLiteral("Nothing to edit");
    s.wipOrder = records::wip::OfficeVisits;
    // tbTrialHidden is not among the fields. It is the box that holds the ID of the row being
    // modified, and its name has to equal hiddenName(), which descriptionsMatchTheTables checks.
    s.wipControls = {QStringLiteral("tbTrialPractice"), QStringLiteral("tbTrialHidden")};
    return s;
}

// An ordered section with a check-list code box, written for the tests: assistive items.
sec::SectionDescription itemDescription() {
    sec::SectionDescription s;
    s.word = QStringLiteral("Item");
    s.table = QStringLiteral("CaseAssistiveItem");
    s.place = RecordPlace::personal(records::SubTabConditions);
    // An ordered section keeps a position for each row in its "Order" column: the row count for a
    // new row, the list position for an updated one.
    s.ordered = true;
    s.columns = {
        {QStringLiteral("ID"), 0, QStringLiteral("ID")},
        {QStringLiteral("Order"), 0, QStringLiteral("Order")},
        {QStringLiteral("Item"), 2000, QStringLiteral("AssistiveItemCode")},
        {QStringLiteral("Note"), 5400, QStringLiteral("Note")},
    };
    sec::EntryField item;
    item.control = QStringLiteral("combItem");
    item.column = QStringLiteral("AssistiveItemCode");
    item.caption = QStringLiteral("Item");
    item.kind = sec::FieldKind::CodeList;
    // The list name is the SystemType of the CodeTable rows that fill the box;
    // orderedSectionWithCheckListCodes compares the box's count with the active rows of that type.
    item.codeList = QStringLiteral("AssistiveItem");
    // With this route a code added from the box also gets an answer in MedicalHistory for the
    // people on file, not just a row in CodeTable.
    item.route = sec::CodeRoute::CheckListCode;
    item.required = QStringLiteral("Please enter the Item");
    sec::EntryField note;
    note.control = QStringLiteral("tbItemNote");
    note.column = QStringLiteral("Note");
    note.caption = QStringLiteral("Note");
    note.kind = sec::FieldKind::LongText;
    s.fields = {item, note};
    s.firstField = QStringLiteral("combItem");
    s.removeNothing = QStringLiteral("Nothing to remove");
    s.removeQuestion = QStringLiteral("Remove it?");
    s.editNothing = QStringLiteral("Nothing to edit");
    s.wipOrder = records::wip::AssistiveItems;
    s.wipControls = {QStringLiteral("combItem"), QStringLiteral("tbItemHidden")};
    return s;
}

// Gives a reference to the shared description. A test that wants another remove policy or other
// hooks has to copy it first, as removePolicies does. It relies on a section with the word
// Insurance being found.
const sec::SectionDescription& insurance() {
    return *sec::findSectionDescription(QStringLiteral("Insurance"));
}

// Builds the entries as a window would hand them to the store, one value per control name. Just
// three of the section's controls are covered; tests that need the phone or other entries write
// their own list.
QVector<sec::FieldValue> insuranceValues(const QString& company, const QString& agent = {},
                                         const QString& note = {}) {
    return {{QStringLiteral("tbInsuranceCompany"), company},
            {QStringLiteral("tbInsuranceAgent"), agent},
            {QStringLiteral("tbInsuranceNote"), note}};
}

} // namespace

// Lets a RecordPlace travel as a column of test data, since addColumn and QFETCH go through Qt's
// meta types. The macro has to stand at global scope, so it comes after the unnamed namespace has
// closed.
Q_DECLARE_METATYPE(records::RecordPlace)

class TestSections : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in this order. A slot ending in _data is not a test
    // itself but supplies the rows for the slot of the same name without the ending. Tests that
    // touch the database create their own LoggedIn first, and counts taken over a whole table
    // depend on that table starting empty.
    void descriptionsMatchTheTables();
    void rowIDs_data();
    void rowIDs();
    void storeStampsWritesAndReadsBack();
    void storeChecksRequiredEntries();
    void loadedAndReadBackRowsShowTheSameCells();
    void removePolicies();
    void cycleOnADescription();
    void headerRulesAndDates();
    void failuresNameTheirRoutines();
    void insuranceAsAPersonUsesIt();
    void insuranceForANewPerson();
    void insuranceLoadsOncePerWindow();
    void insuranceSortRules();
    void orderedSectionWithCheckListCodes();
    void hooksOfASection();
    void entryKindsRoundTrip();
    void rowsForAPersonRemovedElsewhereAreRefused_data();
    void rowsForAPersonRemovedElsewhereAreRefused();
    void tabFollowsEveryPage();
};

// Compares the names in the descriptions with the schema definitions, without a window or a
// database, so a misspelt column or control fails here with the section's word or the name itself
// in the message.
void TestSections::descriptionsMatchTheTables() {
    QVector<sec::SectionDescription> descs = sec::SectionDescriptions();
    descs.append(visitDescription());
    for (const sec::SectionDescription& s : descs) {
        const schema::TableDef* table = schema::findTable(s.table);
        QVERIFY2(table, qPrintable(s.table));
        QSet<QString> captions;
        // Goes through ListColumns() and not s.columns, so that added columns such as
        // VisitDateSort are covered too. Captions must be unique apart from letter case because
        // cells are looked up by caption: "Note" and "note" in one list would count as a clash.
        for (const sec::ListColumn& c : sec::ListColumns(s)) {
            QVERIFY2(!captions.contains(c.caption.toLower()), qPrintable(s.word + ": " + c.caption));
            captions.insert(c.caption.toLower());
            // A column without a source is not tied to a column of the table, so there is nothing
            // to look up for it.
            if (!c.source.isEmpty())
                QVERIFY2(table->column(c.source), qPrintable(s.word + ": " + c.source));
        }
        for (const sec::EntryField& f : s.fields) {
            if (f.column.isEmpty())
                continue; // a control that edits no column
            const schema::ColumnDef* column = table->column(f.column);
            QVERIFY2(column, qPrintable(s.word + ": " + f.column));
            // An entry that edits a column must also have a list column with its caption, letter
            // case aside. The set was filled by the loop above, so that loop has to come first.
            QVERIFY2(captions.contains(f.caption.toLower()), qPrintable(s.word + ": " + f.caption));
            // A maxLength of 0 sets no limit and a column size of 0 states none. Otherwise the box
            // may not accept more than the column holds: 50 passes on a column of 50 or more and
            // fails on one of 30.
            if (f.maxLength > 0)
                QVERIFY2(column->size == 0 || f.maxLength <= column->size, qPrintable(f.control));
        }
        // The first field and the controls that mark an unfinished entry are given by name, so a
        // renamed control would break them without a compile error.
        QVERIFY(s.field(s.firstField));
        for (const QString& name : s.wipControls)
            QVERIFY2(s.field(name) || name == s.hiddenName(), qPrintable(name));
        QVERIFY(!s.removeNothing.isEmpty() && !s.removeQuestion.isEmpty() && !s.editNothing.isEmpty());
    }
    // The smaller limit that the insurance section keeps.
    QCOMPARE(insurance().field(QStringLiteral("tbInsuranceAgent"))->maxLength, 50);
    // All these names are built from the section's word. They are what the user sees in an error
    // message and what goes to ErrorLog, as failuresNameTheirRoutines shows, so their spelling is
    // fixed here letter by letter.
    const sec::SectionNames n = insurance().routineNames();
    QCOMPARE(
        QStringList({n.load, n.setUp, n.showRow, n.addClick, n.save, n.removeClick, n.edit}),
        QStringList({"LoadTabInsurance", "SetUplvInsurance", "AddTolvInsurance", "comlvInsuranceAdd_Click",
                     "lvInsuranceAdd", "comlvInsuranceRemove_Click", "EditlvInsurance"}));
}

// An error of 0 means that the text must convert, and then the id is compared. In the rows with an
// error the id is a filler that rowIDs() does not look at.
void TestSections::rowIDs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("error");
    // The empty text is what the hidden ID box holds in entry mode, and -1 is the ID that SaveRow
    // takes for a new row.
    QTest::newRow("empty is a new row") << "" << -1 << 0;
    QTest::newRow("beyond 16 bits") << "32768" << 32768 << 0;
    // 2147483647 is the largest signed 32-bit number. The next row is one more than that and must
    // raise an error instead of wrapping round to a negative ID.
    QTest::newRow("largest") << "2147483647" << 2147483647 << 0;
    QTest::newRow("too big") << "2147483648" << 0 << 6;
    // Text that merely starts with digits is refused as a whole and not read as 12.
    QTest::newRow("no number") << "12a" << 0 << 13;
}

void TestSections::rowIDs() {
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(int, error);
    // Either the value or the error is checked. The cast makes both sides of the second comparison
    // an int, since QCOMPARE wants the same type on both.
    if (error == 0)
        QCOMPARE(sec::RowIDOf(text), id);
    else
        QCOMPARE(int(expectError([&] { sec::RowIDOf(text); }).number()), error);
}

// Follows one row through the store without a window: added, saved over, deleted behind the
// store's back and added again. The later steps use the ID from the first save, so their order
// matters.
void TestSections::storeStampsWritesAndReadsBack() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // The time is handed to SaveRow, so the stamps can be compared with exact values and not just
    // with "about now".
    const QDateTime first(QDate(2024, 3, 1), QTime(9, 0));
    // The ID of -1 asks for a new row. The company has blanks around it and the note a line break,
    // so that the reading back below can show that the first are trimmed and the second is kept.
    const sec::SavedRow added = sec::SaveRow(
        db(), insurance(), person, -1, 0,
        insuranceValues(QStringLiteral("  Acme Mutual "), QString(), QStringLiteral("line one\r\nline two")),
        first);
    QVERIFY(added.id > 0);
    QCOMPARE(number(QStringLiteral("Select PeopleID From CaseInsurance Where ID = ?"), {added.id}), person);
    QCOMPARE(
        value(QStringLiteral("Select DateEntered From CaseInsurance Where ID = ?"), {added.id}).toDateTime(),
        first);
    QVERIFY(
        value(QStringLiteral("Select DateModified From CaseInsurance Where ID = ?"), {added.id}).isNull());
    // Read back: trimmed, the note with its line break, empty entries as empty cells.
    const QVector<sec::ListColumn> columns = sec::ListColumns(insurance());
    auto cell = [&](const sec::RowCells& cells, const QString& caption) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).caption == caption)
                return cells.value(i);
        return QStringLiteral("<none>");
    };
    QCOMPARE(cell(added.cells, "ID"), QString::number(added.id));
    QCOMPARE(cell(added.cells, "Company"), QStringLiteral("Acme Mutual"));
    QCOMPARE(cell(added.cells, "Note"), QStringLiteral("line one\r\nline two"));
    // QString compares null and empty as equal, so this shows an empty cell without telling which
    // of the two was stored.
    QCOMPARE(cell(added.cells, "Agent"), QString());

    // Saved again over its ID: DateModified, DateEntered kept, one row.
    const QDateTime second = first.addDays(2);
    // The second time is two days later, so a save that rewrote DateEntered or left out
    // DateModified would show in the comparisons below.
    const sec::SavedRow changed =
        sec::SaveRow(db(), insurance(), person, added.id, 0, insuranceValues(QStringLiteral("Acme")), second);
    QCOMPARE(changed.id, added.id);
    QCOMPARE(
        value(QStringLiteral("Select DateModified From CaseInsurance Where ID = ?"), {added.id}).toDateTime(),
        second);
    QCOMPARE(
        value(QStringLiteral("Select DateEntered From CaseInsurance Where ID = ?"), {added.id}).toDateTime(),
        first);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where PeopleID = ?"), {person}), 1);

    // A row deleted meanwhile is not written unasked; added again, it is a new row.
    db().execute(QStringLiteral("Delete From CaseInsurance Where ID = ?"), {added.id});
    const sec::SavedRow gone =
        sec::SaveRow(db(), insurance(), person, added.id, 0, insuranceValues(QStringLiteral("Acme")), second);
    // The missing row is reported through the outcome and not by an exception, so a caller has to
    // look at it before it takes the save as done.
    QCOMPARE(int(gone.outcome), int(rowmerge::Outcome::RowRemoved));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where PeopleID = ?"), {person}), 0);
    // The final true is what permits the row to be added again; the empty braces before it fill
    // the arguments in between with default values.
    const sec::SavedRow again = sec::SaveRow(db(), insurance(), person, added.id, 0,
                                             insuranceValues(QStringLiteral("Acme")), second, {}, {}, true);
    // The row must not return under the ID it had before it was deleted.
    QVERIFY(again.id != added.id);
    QVERIFY(
        !value(QStringLiteral("Select DateEntered From CaseInsurance Where ID = ?"), {again.id}).isNull());

    // A row whose ID needs more than 16 bits saves like any other.
    db().execute(QStringLiteral("Insert Into CaseInsurance (ID, PeopleID, Company) Values (40000, ?, 'Big')"),
                 {person});
    // 40000 lies above 32767, the largest signed 16-bit number. The Insert gives the ID itself,
    // because the table's own numbering would not get that far in a test.
    QCOMPARE(sec::SaveRow(db(), insurance(), person, 40000, 0, insuranceValues(QStringLiteral("Bigger"))).id,
             40000);
    QCOMPARE(value(QStringLiteral("Select Company From CaseInsurance Where ID = 40000")).toString(),
             QStringLiteral("Bigger"));

    // The load returns the owner's rows only, in the list's columns.
    const int other = addPerson(QStringLiteral("Bo"), QStringLiteral("Lind"));
    sec::SaveRow(db(), insurance(), other, -1, 0, insuranceValues(QStringLiteral("Other")));
    const QVector<sec::RowCells> rows = sec::LoadRows(db(), insurance(), person);
    // Two rows are the one added again and the one with ID 40000. The first was deleted and
    // "Other" belongs to the second person.
    QCOMPARE(rows.size(), 2);
    for (const sec::RowCells& r : rows)
        QCOMPARE(r.size(), columns.size());
}

// Tries the required check by itself and then through SaveRow, first for one required entry and
// then for a pair of which either will do.
void TestSections::storeChecksRequiredEntries() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // Blanks only count as empty; nothing is stored.
    QString failed;
    // CheckRequired works on the values alone. Besides throwing, it writes the name of the failing
    // control to its last argument, which tells a window where to put the focus.
    platform::Error e = expectError(
        [&] { sec::CheckRequired(insurance(), insuranceValues(QStringLiteral("   ")), &failed); });
    QCOMPARE(int(e.number()), int(platform::ValidationError));
    QCOMPARE(e.description(), QStringLiteral("Please enter the Company"));
    QCOMPARE(failed, QStringLiteral("tbInsuranceCompany"));
    // SaveRow makes the same check itself, so a caller that skips CheckRequired still cannot store
    // a row without a company.
    expectError([&] { sec::SaveRow(db(), insurance(), person, -1, 0, insuranceValues(QString())); });
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance")), 0);

    // Either of two entries satisfies the check; neither fails on the first.
    const sec::SectionDescription visit = visitDescription();
    struct Case {
        QString practice, physician;
        bool passes;
    };
    for (const Case& c : {Case{"Clinic", "", true}, Case{"", "Dr Ray", true}, Case{" ", "  ", false}}) {
        // The name left by the insurance check or by an earlier case would still be there, so it
        // is emptied first. Only then does an empty name after a passing check mean anything.
        failed.clear();
        const QVector<sec::FieldValue> values = {{QStringLiteral("tbTrialPractice"), c.practice},
                                                 {QStringLiteral("tbTrialPhysician"), c.physician}};
        if (c.passes) {
            sec::CheckRequired(visit, values, &failed);
            QVERIFY(failed.isEmpty());
        } else {
            QCOMPARE(expectError([&] { sec::CheckRequired(visit, values, &failed); }).description(),
                     QStringLiteral("Please enter the Practice or Physician"));
            // The message belongs to the pair, but the control named is the practice, since that
            // is the field that carries the message.
            QCOMPARE(failed, QStringLiteral("tbTrialPractice"));
        }
    }
}

// The list's cells of a row are the same whether the section's load read it or a save or Modify read
// it back (the two read their rows each in its own way), for every section and every kind of value
// its columns store, null included.
void TestSections::loadedAndReadBackRowsShowTheSameCells() {
    LoggedIn env;
    QVector<sec::SectionDescription> descs = sec::SectionDescriptions();
    // The trial section joins in as a list whose last column comes from its header rule and not
    // from its own column list.
    descs.append(visitDescription());
    QHash<QString, QString> filledCells; // "word/caption": the cell of the filled row
    for (const sec::SectionDescription& desc : descs) {
        // A person for each section keeps the count of two rows right even where two descriptions
        // read the same table.
        const int person = addPerson(QStringLiteral("Ada"), desc.word);
        // One row with every column filled by its kind, then one with only what must be filled.
        for (const bool filled : {true, false}) {
            QStringList names;
            QVariantList values;
            // The columns are asked of the database itself, so the rows cover columns that no
            // section shows and that the Insert must still satisfy.
            for (const platform::db::ColumnInfo& c : db().columns(desc.table)) {
                QVariant v;
                // The database numbers this column itself. The filled row goes in first and so
                // gets the lower ID, which the lookup of the filled row below depends on.
                if (c.autoIncrement)
                    continue;
                // The order of these tests matters. The owner is set in both rows and has to come
                // before the type tests, which would give it 1 like any other whole number. The
                // bare row then skips what is optional or has a default; a required column without
                // a default still needs a value, or the Insert would be refused.
                if (c.name == desc.ownerColumn)
                    v = person;
                else if (!filled && (!c.required || !c.defaultExpression.isEmpty()))
                    continue;
                else if (c.type == platform::db::adtype::Date)
                    v = QStringLiteral("2024-03-05 14:30:00");
                else if (c.type == platform::db::adtype::Double || c.type == platform::db::adtype::Currency)
                    v = 2.5;
                else if (c.type == platform::db::adtype::Integer || c.type == platform::db::adtype::SmallInt)
                    v = 1;
                else
                    v = QStringLiteral("5035551234").left(c.definedSize > 0 ? c.definedSize : 10);
                // Some column names, such as Order, are SQL keywords and would break the statement
                // without quotes.
                names << platform::db::quoteIdentifier(c.name);
                values << v;
            }
            // Table and column names cannot be bound as parameters, so they are put into the text,
            // while the values are bound. Three names give "?, ?, ?"; names and values were
            // appended together, so they match one to one.
            db().execute(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                             .arg(desc.table, names.join(QStringLiteral(", ")),
                                  QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                         values);
        }
        const QVector<sec::ListColumn> columns = sec::ListColumns(desc);
        QVector<sec::RowCells> loaded = sec::LoadRows(db(), desc, person);
        // The count is checked just for sections with an owner column, where the person created
        // above can have no rows but these two.
        if (!desc.ownerColumn.isEmpty())
            QCOMPARE(loaded.size(), 2);
        // The load returns rows in an order of its own, so they are put in order of ID, the first
        // cell. The IDs are compared as numbers because as text "10" would come before "9".
        std::sort(loaded.begin(), loaded.end(), [](const sec::RowCells& a, const sec::RowCells& b) {
            return a.at(0).toInt() < b.at(0).toInt();
        });
        for (const sec::RowCells& cells : loaded) {
            // ReadRow fetches one row by its ID, the way a save or Modify gets it, and gives no
            // value when the row is gone. The cells are compared as whole lists, so an empty cell
            // must match as well as a filled one.
            const std::optional<sec::CurrentRow> read = sec::ReadRow(db(), desc, cells.at(0).toInt());
            QVERIFY2(read, qPrintable(desc.word));
            QCOMPARE(cells, read->cells);
            QCOMPARE(cells.size(), columns.size());
        }
        // The bare row has the highest ID and the filled row the one before it. Counting from the
        // end holds even if a section without an owner column returns older rows as well.
        const sec::RowCells& filledRow = loaded.at(loaded.size() - 2);
        for (int i = 0; i < columns.size(); ++i)
            filledCells.insert(desc.word + QLatin1Char('/') + columns.at(i).caption, filledRow.at(i));
    }
    // What the cells show: a phone and a zip through their patterns, a date with its sort form, a
    // general date with its time of day, a text as stored.
    QCOMPARE(filledCells.value(QStringLiteral("Family/Home")), QStringLiteral("(503) 555-1234"));
    // The text put in is 5035551234. Its first nine digits, 503555123, fall into the pattern as
    // 50355 and 5123.
    QCOMPARE(filledCells.value(QStringLiteral("Family/Zip")), QStringLiteral("50355-5123"));
    // The stored value is 2024-03-05 14:30:00. The date cell drops the time and pads month and day
    // to two digits; its companion turns the same date round to year, month, day so that text
    // order is date order.
    QCOMPARE(filledCells.value(QStringLiteral("OV/Visit Date")), QStringLiteral("03/05/2024"));
    QCOMPARE(filledCells.value(QStringLiteral("OV/VisitDateSort")), QStringLiteral("20240305"));
    // The general date keeps the time, on a twelve-hour clock, so 14:30 becomes 2:30:00 PM, and it
    // does not pad the month and day.
    QCOMPARE(filledCells.value(QStringLiteral("CaseNote/Note Date")), QStringLiteral("3/5/2024 2:30:00 PM"));
    QCOMPARE(filledCells.value(QStringLiteral("Insurance/Company")), QStringLiteral("5035551234"));
}

void TestSections::removePolicies() {
    LoggedIn env;
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // A copy, because the policy and the hooks are changed below and the shared description is
    // used by the other tests.
    sec::SectionDescription desc = insurance();
    const int a = sec::SaveRow(db(), desc, person, -1, 0, insuranceValues(QStringLiteral("A"))).id;
    const int b = sec::SaveRow(db(), desc, person, -1, 0, insuranceValues(QStringLiteral("B"))).id;
    // The section's own policy deletes the row outright, so nothing with this ID is left in the
    // table.
    sec::RemoveRow(db(), desc, a);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where ID = ?"), {a}), 0);
    sec::RemoveRow(db(), desc, a); // gone already: nothing happens
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance")), 1);

    // The mirror goes with the row in one transaction: a failing mirror keeps the row.
    desc.remove = sec::RemovePolicy::DeleteWithMirror;
    // Collects the IDs the hook is called with, so the test can tell that it ran for the right row
    // and not just that the removal failed.
    QVector<int> mirrored;
    // The ID is recorded before the throw, or the failed call would leave no trace.
    desc.hooks.removeMirror = [&](Connection&, int id) {
        mirrored.append(id);
        throw platform::Error(3021, QStringLiteral("mirror failed"));
    };
    expectError([&] { sec::RemoveRow(db(), desc, b); });
    // One call with the ID of row b. The row still being there afterwards shows that the failure
    // undid the delete as well.
    QCOMPARE(mirrored, QVector<int>({b}));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where ID = ?"), {b}), 1);
    // The same row is removed again with a hook that succeeds, which shows that the failed attempt
    // left nothing behind that blocks a second one.
    desc.hooks.removeMirror = [&](Connection&, int id) { mirrored.append(id); };
    sec::RemoveRow(db(), desc, b);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where ID = ?"), {b}), 0);

    // Soft delete: Status 0, the row stays.
    db().execute(QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID) "
                                "Values (?, 'GENERAL', '2024-01-02 00:00:00', 'n', 'Ann')"),
                 {person});
    // The test has just inserted the note, so the highest ID is the one it needs.
    const int note = number(QStringLiteral("Select Max(ID) From CaseNote"));
    // The table and the policy are enough for RemoveRow here; the columns, fields and messages
    // serve the list and the window.
    sec::SectionDescription notes;
    notes.table = QStringLiteral("CaseNote");
    notes.remove = sec::RemovePolicy::SoftDelete;
    sec::RemoveRow(db(), notes, note);
    QCOMPARE(number(QStringLiteral("Select Status From CaseNote Where ID = ?"), {note}), 0);
}

// Takes one row through the whole cycle in a window: refused, added, modified, updated and
// removed. Then a second window shows that Clear Fields ends a modification. Each stage starts
// from the state the one before it left.
void TestSections::cycleOnADescription() {
    LoggedIn env;
    const sec::SectionDescription desc = visitDescription();
    // The installers in this list run when a window is built, so this has to come before the
    // Window. The lambda holds desc by reference, and desc is declared first so that it outlives
    // the window.
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, records::TabOfficeVisits);
    ListView* list = w.list(QStringLiteral("lvTrial"));
    QCOMPARE(list->columnCount(), 6); // the date's companion at the end
    QCOMPARE(list->columnCaption(5), QStringLiteral("VisitDateSort"));
    // A column of width 0, such as the ID, is hidden but keeps its text. The sort companion at
    // index 5 is hidden too.
    QVERIFY(list->isColumnHidden(0) && list->isColumnHidden(5));
    QCOMPARE(list->toolTip(), desc.tip);

    // Required: blanks only give the message, focus on the first of the pair, nothing stored.
    w.box(QStringLiteral("tbTrialPractice"))->setText(QStringLiteral("  "));
    w.click(QStringLiteral("comlvTrialAdd"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please enter the Practice or Physician"}));
    QCOMPARE(env.boxes().last().style, int(mb::Information));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseOfficeVisit")), 0);
    // A refused entry stays as it was typed, blanks included, so the user can go on from it.
    QCOMPARE(w.box(QStringLiteral("tbTrialPractice"))->text(), QStringLiteral("  "));

    // Add: stored, shown, fields emptied.
    env.boxes().shown.clear();
    w.box(QStringLiteral("tbTrialPractice"))->setText(QStringLiteral("North Clinic"));
    // An invalid time beside a valid date gives midnight in Qt, so this is simply the last day of
    // 2009.
    w.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))
        ->setValue(QDateTime(QDate(2009, 12, 31), QTime()));
    w.c<QPlainTextEdit>(QStringLiteral("tbTrialNote"))->setPlainText(QStringLiteral("first\nsecond"));
    w.click(QStringLiteral("comlvTrialAdd"));
    // Checked before the list, with the texts of any boxes as the failure message, because a
    // refused save explains itself better than a wrong row count.
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cellText(0, QStringLiteral("Visit Date")), QStringLiteral("12/31/2009"));
    QCOMPARE(list->cellText(0, QStringLiteral("VisitDateSort")), QStringLiteral("20091231"));
    // The line break is kept as it came: a plain text box parts its lines with a line feed alone,
    // while the store test passes a carriage return too and gets that back.
    QCOMPARE(list->cellText(0, QStringLiteral("Note")), QStringLiteral("first\nsecond"));
    QVERIFY(w.box(QStringLiteral("tbTrialPractice"))->text().isEmpty());
    QVERIFY(w.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))->isNull());
    // No Where is needed, since the table holds just the row added above.
    const int id = number(QStringLiteral("Select ID From CaseOfficeVisit"));
    QCOMPARE(list->row(0)->text(0), QString::number(id));

    // Modify overwrites what was typed; modify mode disables the list and commands.
    w.box(QStringLiteral("tbTrialPhysician"))->setText(QStringLiteral("typed"));
    // Selected after something was typed for the physician. The stored row has no physician, so a
    // Modify that filled in just the entries with a value would leave "typed" standing.
    w.select(QStringLiteral("lvTrial"), 0);
    w.click(QStringLiteral("comlvTrialModify"));
    // The hidden box decides what the next click on the Add button does: with an ID in it the row
    // is written over, when empty a new row is made.
    QCOMPARE(w.box(QStringLiteral("tbTrialHidden"))->text(), QString::number(id));
    QCOMPARE(w.box(QStringLiteral("tbTrialPhysician"))->text(), QString());
    QCOMPARE(w.c<QPlainTextEdit>(QStringLiteral("tbTrialNote"))->toPlainText(),
             QStringLiteral("first\nsecond"));
    QCOMPARE(w.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))->date(), QDate(2009, 12, 31));
    // One button serves for both adding and updating, and its caption tells the user which of them
    // is on. With the list and Remove disabled, the row being changed cannot be swapped or removed
    // meanwhile.
    QCOMPARE(w.c<QPushButton>(QStringLiteral("comlvTrialAdd"))->text(), QStringLiteral("&Update"));
    QVERIFY(!list->isEnabled());
    QVERIFY(!w.c<QPushButton>(QStringLiteral("comlvTrialRemove"))->isEnabled());
    // The unfinished entry stops the person's save.
    QVERIFY(w->unfinishedEntries().firstUnfinished());

    // Update: one row, rewritten in place, back to entry mode.
    w.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))->setValue(QVariant());
    // The date was just set to null. The update has to empty both the date cell and its sort
    // companion, or the row would go on sorting by a date it no longer has.
    w.click(QStringLiteral("comlvTrialAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cellText(0, QStringLiteral("Visit Date")), QString());
    QCOMPARE(list->cellText(0, QStringLiteral("VisitDateSort")), QString());
    QVERIFY(value(QStringLiteral("Select VisitDate From CaseOfficeVisit")).isNull());
    // DateModified shows that the stored row was written over and not replaced by a new one.
    QVERIFY(!value(QStringLiteral("Select DateModified From CaseOfficeVisit")).isNull());
    QCOMPARE(w.c<QPushButton>(QStringLiteral("comlvTrialAdd"))->text(), QStringLiteral("&Add"));
    QVERIFY(list->isEnabled());
    // Emptying the ID box is what turns the section back to adding; with the old ID left in it,
    // the next entry would overwrite this row.
    QVERIFY(w.box(QStringLiteral("tbTrialHidden"))->text().isEmpty());
    QVERIFY(!w->unfinishedEntries().firstUnfinished());

    // Nothing selected: the messages only.
    list->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared to make sure that no
    // row counts as chosen.
    list->setCurrentItem(nullptr);
    w.click(QStringLiteral("comlvTrialRemove"));
    w.click(QStringLiteral("comlvTrialModify"));
    QCOMPARE(env.boxes().texts(), QStringList({"Nothing to remove", "Nothing to edit"}));

    // Remove: No keeps it, Yes removes the row and the list row.
    env.boxes().shown.clear();
    w.select(QStringLiteral("lvTrial"), 0);
    // Answers are queued before the click, because the question is answered while the click is
    // being handled.
    env.boxes().answers.enqueue(mb::IdNo);
    w.click(QStringLiteral("comlvTrialRemove"));
    QCOMPARE(env.boxes().last().text, QStringLiteral("Remove it?"));
    QCOMPARE(env.boxes().last().style, 260);
    QCOMPARE(list->rowCount(), 1);
    // The row is still selected after the No, so the second click needs no new selection.
    env.boxes().answers.enqueue(mb::IdYes);
    w.click(QStringLiteral("comlvTrialRemove"));
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseOfficeVisit")), 0);

    // Clear Fields ends a modification: the section takes its Add caption again and its optional
    // date shows no date.
    sec::SaveRow(db(), desc, person, -1, 0,
                 {{QStringLiteral("tbTrialPractice"), QStringLiteral("P")},
                  {QStringLiteral("dtpTrialVisit"), QDateTime(QDate(2010, 1, 2), QTime(0, 0))}});
    // The row went straight into the store, so a new window is opened to load it; a list that has
    // already loaded does not pick up such a row, as insuranceLoadsOncePerWindow shows.
    Window again(person, records::TabOfficeVisits);
    again.select(QStringLiteral("lvTrial"), 0);
    again.click(QStringLiteral("comlvTrialModify"));
    QCOMPARE(again.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))->date(), QDate(2010, 1, 2));
    again.click(QStringLiteral("comClearFields"));
    // Modify had set this date to 2 January 2010, so an empty date here comes from clearing.
    QVERIFY(again.c<platform::DatePicker>(QStringLiteral("dtpTrialVisit"))->isNull());
    QCOMPARE(again.c<QPushButton>(QStringLiteral("comlvTrialAdd"))->text(), QStringLiteral("&Add"));
    QVERIFY(again.list(QStringLiteral("lvTrial"))->isEnabled());
    QVERIFY(again.box(QStringLiteral("tbTrialHidden"))->text().isEmpty());
}

// Stores three rows whose order by practice differs from their order by date, then follows the
// list's order from one header click to the next.
void TestSections::headerRulesAndDates() {
    LoggedIn env;
    const sec::SectionDescription desc = visitDescription();
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // An invalid date stands for no date and becomes a null value. Both arms are spelled out as
    // QVariant because the conditional needs one type.
    auto add = [&](const QString& practice, const QDate& date) {
        sec::SaveRow(
            db(), desc, person, -1, 0,
            {{QStringLiteral("tbTrialPractice"), practice},
             {QStringLiteral("dtpTrialVisit"), date.isValid() ? QVariant(date.startOfDay()) : QVariant()}});
    };
    // Added as b, a, c, so that the order "abc" seen later comes from sorting and not from the
    // order of entry. The dates put c, which has none, first, then a in 2009, then b in 2010.
    add(QStringLiteral("b"), QDate(2010, 1, 15));
    add(QStringLiteral("a"), QDate(2009, 12, 31));
    add(QStringLiteral("c"), QDate());
    Window w(person, records::TabOfficeVisits);
    ListView* list = w.list(QStringLiteral("lvTrial"));
    // Joins the practices from top to bottom into one short text, so "cab" means that c is in the
    // first row.
    auto order = [&] {
        QStringList practices;
        for (int i = 0; i < list->rowCount(); ++i)
            practices << list->cellText(i, QStringLiteral("Practice"));
        return practices.join(QString());
    };
    QCOMPARE(order(), QStringLiteral("abc")); // by the second column after set-up
    list->headerClicked(list->columnIndex(QStringLiteral("Visit Date")));
    // The click is on the visible date column, but the sort moves to its hidden companion. By the
    // shown text the order would have been c, b, a, since "01/15/2010" comes before "12/31/2009".
    QCOMPARE(list->sortedColumn(), list->columnIndex(QStringLiteral("VisitDateSort")));
    QCOMPARE(order(), QStringLiteral("cab")); // no date first, then 2009 before 2010
    list->headerClicked(list->columnIndex(QStringLiteral("Visit Date")));
    // A second click on the same header turns the direction round, so the row without a date is
    // now last.
    QCOMPARE(order(), QStringLiteral("bac"));
    list->headerClicked(list->columnIndex(QStringLiteral("Practice")));
    QCOMPARE(order(), QStringLiteral("cba")); // another column keeps the direction
}

// Checks how an unexpected failure inside a save reaches the user and the log, and that the
// section can go on afterwards.
void TestSections::failuresNameTheirRoutines() {
    LoggedIn env;
    sec::SectionDescription desc = visitDescription();
    // Throws once the row has been handed to the store, which is later than the required check. It
    // therefore arrives as an unexpected error and not as a request to fill something in.
    desc.hooks.afterStore = [](Connection&, const sec::SectionDescription&, int) {
        throw platform::Error(3021, QStringLiteral("Either BOF or EOF is True"));
    };
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, records::TabOfficeVisits);
    w.box(QStringLiteral("tbTrialPractice"))->setText(QStringLiteral("Clinic"));
    w.click(QStringLiteral("comlvTrialAdd"));
    // The message is built from the outside in: the error number with the click handler's name,
    // then the save routine the handler called, then the error's own text. Both names follow the
    // patterns of routineNames().
    const QString expected = QStringLiteral("Unexpected Error 3021 In comlvTrialAdd_Click") + CrLf + CrLf +
                             QStringLiteral("Error In lvTrialAdd") + CrLf +
                             QStringLiteral("Either BOF or EOF is True");
    QCOMPARE(env.boxes().texts(), QStringList({expected}));
    QCOMPARE(env.boxes().last().style, int(mb::Critical));
    // The log takes the name of the handler that caught the error, not that of the inner routine.
    // This test caused just one error so far, so no Where is needed.
    QCOMPARE(value(QStringLiteral("Select SubName From ErrorLog")).toString(),
             QStringLiteral("comlvTrialAdd_Click"));
    // The section keeps its entry and mode.
    QCOMPARE(w.box(QStringLiteral("tbTrialPractice"))->text(), QStringLiteral("Clinic"));
    QCOMPARE(w.list(QStringLiteral("lvTrial"))->rowCount(), 0);

    // A row ID beyond 32 bits reports an overflow under the handler's name.
    env.boxes().shown.clear();
    // The ID is put into the hidden box directly, as if a row were being modified. 9999999999 is
    // more than 2147483647, so the conversion fails with error 6, the same as in the rowIDs test.
    // Only the start of the message is compared, since its rest is not the point here.
    w.box(QStringLiteral("tbTrialHidden"))->setText(QStringLiteral("9999999999"));
    w.click(QStringLiteral("comlvTrialAdd"));
    QVERIFY(env.boxes().last().text.startsWith(QStringLiteral("Unexpected Error 6 In comlvTrialAdd_Click")));
}

// Uses the real insurance section through its controls, so it covers what the trial section
// cannot: the actual columns, limits and wording.
void TestSections::insuranceAsAPersonUsesIt() {
    LoggedIn env;
    // Replaces the list of installers with those of the real sections, where the tests above
    // append one of their own. It has to be done before the window is built.
    testsupport::windowSections() = sec::SectionInstallers();
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, records::TabInsurance);
    ListView* list = w.list(QStringLiteral("lvInsurance"));
    QStringList captions;
    for (int i = 0; i < list->columnCount(); ++i)
        captions << list->columnCaption(i);
    QCOMPARE(captions, QStringList({"ID", "Company", "Agent", "Phone", "Fax", "Policy", "Group",
                                    "Beneficiary", "Relationship", "Address", "City/State/Zip", "Note"}));
    // The limits in the description must reach the line edits, where they stop the typing; the 50
    // is the figure that descriptionsMatchTheTables pins in the description.
    QCOMPARE(w.box(QStringLiteral("tbInsuranceAgent"))->maxLength(), 50);
    QCOMPARE(w.box(QStringLiteral("tbInsurancePolicy"))->maxLength(), 30);

    w.box(QStringLiteral("tbInsuranceCompany"))->setText(QStringLiteral("  Zenith Health  "));
    w.box(QStringLiteral("tbInsurancePolicy"))->setText(QStringLiteral("P-1"));
    w.c<QPlainTextEdit>(QStringLiteral("tbInsuranceNote"))
        ->setPlainText(QStringLiteral("Renews in May\nCall first"));
    // The record's save stops while the entry is unfinished.
    w.click(QStringLiteral("comSave"));
    // Compares the first line of the message alone. value(0) gives an empty text when no box came
    // up, so the test then fails with a comparison and does not read past the end of the list.
    QCOMPARE(env.boxes().texts().value(0).section(CrLf, 0, 0),
             QStringLiteral("Please Complete Insurance Record"));
    env.boxes().shown.clear();
    w.click(QStringLiteral("comlvInsuranceAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(
        value(QStringLiteral("Select Company From CaseInsurance Where PeopleID = ?"), {person}).toString(),
        QStringLiteral("Zenith Health"));
    // The list shows what was stored, without the blanks typed round the company.
    QCOMPARE(list->cellText(0, QStringLiteral("Company")), QStringLiteral("Zenith Health"));
    QCOMPARE(list->cellText(0, QStringLiteral("Policy")), QStringLiteral("P-1"));
    QVERIFY(w.box(QStringLiteral("tbInsuranceCompany"))->text().isEmpty());
    QVERIFY(w.c<QPlainTextEdit>(QStringLiteral("tbInsuranceNote"))->toPlainText().isEmpty());

    // A second policy takes its place by company.
    w.box(QStringLiteral("tbInsuranceCompany"))->setText(QStringLiteral("Alder Mutual"));
    w.click(QStringLiteral("comlvInsuranceAdd"));
    // Alder sorts before Zenith, so the new policy is in row 0 and the older one has moved to row
    // 1. The steps below count on these positions.
    QCOMPARE(list->cellText(0, QStringLiteral("Company")), QStringLiteral("Alder Mutual"));

    // Modify the first-added policy: the note comes back whole.
    w.select(QStringLiteral("lvInsurance"), 1);
    // Sends the list's signal for an activated row by hand, which must start a modification just
    // as the Modify command does.
    emit list->rowActivated(list->row(1));
    QCOMPARE(w.box(QStringLiteral("tbInsuranceCompany"))->text(), QStringLiteral("Zenith Health"));
    QCOMPARE(w.c<QPlainTextEdit>(QStringLiteral("tbInsuranceNote"))->toPlainText(),
             QStringLiteral("Renews in May\nCall first"));
    w.box(QStringLiteral("tbInsuranceAgent"))->setText(QStringLiteral("Kim"));
    w.click(QStringLiteral("comlvInsuranceAdd"));
    QCOMPARE(list->rowCount(), 2);
    // The row is found by its company and not by position, since an update may put the list in
    // order again.
    QCOMPARE(list->cellText(list->findRow(QStringLiteral("Company"), QStringLiteral("Zenith Health")),
                            QStringLiteral("Agent")),
             QStringLiteral("Kim"));
    // Still two rows, so the update wrote over the policy and did not add a third.
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where PeopleID = ?"), {person}), 2);

    // Remove asks, with the section's words.
    w.select(QStringLiteral("lvInsurance"), 0);
    // Row 0 is Alder Mutual, which the count by company below confirms.
    env.boxes().answers.enqueue(mb::IdYes);
    w.click(QStringLiteral("comlvInsuranceRemove"));
    QCOMPARE(env.boxes().last().text, QStringLiteral("Delete selected Insurance?"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseInsurance Where Company = 'Alder Mutual'")), 0);
    // The selection does not move on to the next row: Remove again only asks for a selection.
    env.boxes().shown.clear();
    // No answer is queued this time, because no question may come up: the remaining policy is not
    // selected and must survive.
    w.click(QStringLiteral("comlvInsuranceRemove"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please select a Insurance record to remove"}));
    QCOMPARE(list->rowCount(), 1);
    list->setCurrentItem(nullptr);
    list->clearSelection();
    env.boxes().shown.clear();
    w.click(QStringLiteral("comlvInsuranceModify"));
    QCOMPARE(env.boxes().texts(), QStringList({"Please select a Insurance record to edit"}));
}

void TestSections::insuranceForANewPerson() {
    LoggedIn env;
    testsupport::windowSections() = sec::SectionInstallers();
    // Opens a window for a person who is not stored yet. An insurance row needs the ID of its
    // owner, so adding one must store the person first, although no name has been typed.
    Window w(NewPeopleID, records::TabInsurance);
    w.box(QStringLiteral("tbInsuranceCompany"))->setText(QStringLiteral("Acme"));
    w.click(QStringLiteral("comlvInsuranceAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QVERIFY(w->fPeopleID() > 0);
    // The row belongs to the ID that the window took on during the click, not to the placeholder
    // it was opened with.
    QCOMPARE(number(QStringLiteral("Select PeopleID From CaseInsurance")), w->fPeopleID());
}

void TestSections::insuranceLoadsOncePerWindow() {
    LoggedIn env;
    testsupport::windowSections() = sec::SectionInstallers();
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    sec::SaveRow(db(), insurance(), person, -1, 0, insuranceValues(QStringLiteral("B")));
    Window w(person, records::TabInsurance);
    QCOMPARE(w.list(QStringLiteral("lvInsurance"))->rowCount(), 1);
    // Stored behind the open window's back, so that a second load of the list would show two rows.
    sec::SaveRow(db(), insurance(), person, -1, 0, insuranceValues(QStringLiteral("A")));
    // Leaves the insurance page and comes back to it; the list must keep what it loaded the first
    // time.
    w.c<QTabWidget>(QStringLiteral("sstRecords"))->setCurrentIndex(0);
    w.c<QTabWidget>(QStringLiteral("sstRecords"))->setCurrentIndex(records::TabInsurance);
    QCOMPARE(w.list(QStringLiteral("lvInsurance"))->rowCount(), 1);
    Window fresh(person, records::TabInsurance);
    QCOMPARE(fresh.list(QStringLiteral("lvInsurance"))->rowCount(), 2);
    // "A" was stored last but comes first by company.
    QCOMPARE(fresh.list(QStringLiteral("lvInsurance"))->cellText(0, QStringLiteral("Company")),
             QStringLiteral("A"));
}

void TestSections::insuranceSortRules() {
    LoggedIn env;
    testsupport::windowSections() = sec::SectionInstallers();
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // Company, agent, phone: each column orders the rows differently.
    for (const auto& [company, agent, phone] :
         {std::tuple{"Birch", "Cole", "2"}, std::tuple{"alder", "Abel", "10"},
          std::tuple{"Cedar", "Bond", "9"}}) {
        // By company the order is alder, Birch, Cedar, by agent Abel, Bond, Cole, and by phone as
        // text 10, 2, 9. The lower-case alder shows that letter case is ignored; a plain
        // comparison of characters would put it after the capitals.
        sec::SaveRow(db(), insurance(), person, -1, 0,
                     {{QStringLiteral("tbInsuranceCompany"), QString::fromUtf8(company)},
                      {QStringLiteral("tbInsuranceAgent"), QString::fromUtf8(agent)},
                      {QStringLiteral("tbInsurancePhone"), QString::fromUtf8(phone)}});
    }
    // Opened once the rows are stored, so the list loads all three and sorts them.
    Window w(person, records::TabInsurance);
    ListView* list = w.list(QStringLiteral("lvInsurance"));
    auto column = [&](const QString& caption) {
        QStringList cells;
        for (int i = 0; i < list->rowCount(); ++i)
            cells << list->cellText(i, caption);
        return cells;
    };
    // A new window: by company, ascending, letter case aside.
    QCOMPARE(column(QStringLiteral("Company")), QStringList({"alder", "Birch", "Cedar"}));
    const int agent = list->columnIndex(QStringLiteral("Agent"));
    list->headerClicked(agent);
    // The first click on a new column keeps the ascending direction the list started with. The
    // second click on the same column turns it round.
    QCOMPARE(column(QStringLiteral("Agent")), QStringList({"Abel", "Bond", "Cole"}));
    list->headerClicked(agent);
    QCOMPARE(column(QStringLiteral("Agent")), QStringList({"Cole", "Bond", "Abel"}));
    // Another column keeps the direction; phones compare as text, so "9" comes before "10".
    list->headerClicked(list->columnIndex(QStringLiteral("Phone")));
    QCOMPARE(list->sortedOrder(), Qt::DescendingOrder);
    QCOMPARE(column(QStringLiteral("Phone")), QStringList({"9", "2", "10"}));
    // A row added now takes its place in the user's order.
    w.box(QStringLiteral("tbInsuranceCompany"))->setText(QStringLiteral("Dogwood"));
    w.box(QStringLiteral("tbInsurancePhone"))->setText(QStringLiteral("5"));
    w.click(QStringLiteral("comlvInsuranceAdd"));
    // Descending by text, "5" falls between "9" and "2". The new row neither goes to the end nor
    // sends the list back to its order by company.
    QCOMPARE(column(QStringLiteral("Phone")), QStringList({"9", "5", "2", "10"}));
}

void TestSections::orderedSectionWithCheckListCodes() {
    LoggedIn env;
    const sec::SectionDescription desc = itemDescription();
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    // A second person who is not on the screen. Both must exist before the code is added, as the
    // answers are written at that moment.
    const int other = addPerson(QStringLiteral("Bo"), QStringLiteral("Lind"));
    Window w(person, records::TabPersonalInformation);
    w.c<QTabWidget>(QStringLiteral("sstPersonal"))->setCurrentIndex(records::SubTabConditions);
    auto* box = w.c<CodeListBox>(QStringLiteral("combItem"));
    // The set-up filled the box with the list's live codes.
    QCOMPARE(box->count(), number(QStringLiteral("Select Count(*) From CodeTable Where SystemType = "
                                                 "'AssistiveItem' And Active = 1")));

    // A code the list lacks is added as a check-list code: every person gets a "No" answer.
    session().PrefConfirmQuickAdd = 1;
    // One text gives both parts of the new code: the blanks are trimmed, the code is put in
    // capitals as WALKER WITH SEAT, and the description has each word capitalized as Walker With
    // Seat.
    box->setEditText(QStringLiteral("  walker with seat "));
    env.boxes().answers.enqueue(mb::IdYes);
    // Calls the box's check of its text directly. It returns true because the question was
    // answered with Yes and the code now exists.
    QVERIFY(box->checkEntry());
    QCOMPARE(env.boxes().texts(), QStringList({"'WALKER WITH SEAT' was not found.  Quick Add"}));
    const int code = number(QStringLiteral("Select ID From CodeTable Where SystemType = 'AssistiveItem' "
                                           "And Code = 'WALKER WITH SEAT'"));
    QVERIFY(code > 0);
    QCOMPARE(value(QStringLiteral("Select Description From CodeTable Where ID = ?"), {code}).toString(),
             QStringLiteral("Walker With Seat"));
    // The answer has to be there for the person outside the window as well, so the adding does not
    // stop at the person shown.
    for (int who : {person, other})
        QCOMPARE(number(QStringLiteral("Select Response From MedicalHistory Where PeopleID = ? And "
                                       "CodeTableID = ?"),
                        {who, code}),
                 0);
    // The typed code makes the entry unfinished.
    QVERIFY(w->unfinishedEntries().firstUnfinished());

    // Order: a new row takes the row count; an updated row its list position.
    env.boxes().shown.clear();
    // This first click stores the item that the quick add left in the box, without a note and at
    // position 0. The second one below gets the note "second" and position 1.
    w.click(QStringLiteral("comlvItemAdd"));
    box->setEditText(QStringLiteral("WALKER WITH SEAT"));
    w.c<QPlainTextEdit>(QStringLiteral("tbItemNote"))->setPlainText(QStringLiteral("second"));
    w.click(QStringLiteral("comlvItemAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    // The inner query puts the rows in order of ID before their positions are joined, so "0,1"
    // reads as first row 0, second row 1. The column name is quoted because Order is a keyword.
    QCOMPARE(db().scalar(QStringLiteral("Select Group_Concat(\"Order\") From (Select \"Order\" From "
                                        "CaseAssistiveItem Order By ID)"))
                 .toString(),
             QStringLiteral("0,1"));
    ListView* list = w.list(QStringLiteral("lvItem"));
    QCOMPARE(list->cellText(1, QStringLiteral("Order")), QStringLiteral("1"));
    // Sorted on "Order" descending, the second row is listed first: updating it stores position 0.
    list->headerClicked(list->columnIndex(QStringLiteral("Order")));
    // One click is enough for descending order: after set-up the list is already sorted ascending
    // by its second column, which is "Order" in this section.
    QCOMPARE(list->cellText(0, QStringLiteral("Note")), QStringLiteral("second"));
    w.select(QStringLiteral("lvItem"), 0);
    w.click(QStringLiteral("comlvItemModify"));
    QCOMPARE(box->currentText(), QStringLiteral("WALKER WITH SEAT"));
    w.click(QStringLiteral("comlvItemAdd"));
    // The row was stored with position 1 and now holds 0, the place where it stood in the list
    // when it was updated.
    QCOMPARE(number(QStringLiteral("Select \"Order\" From CaseAssistiveItem Where Note = 'second'")), 0);
    // The preference belongs to the session and not to the window, so it is set back for whatever
    // runs next.
    session().PrefConfirmQuickAdd = 0;
}

// Fills in four hooks and follows a refused and an accepted entry through them. The hooks are set
// before the section is installed, and the values they capture by reference are declared before
// the window.
void TestSections::hooksOfASection() {
    LoggedIn env;
    sec::SectionDescription desc = visitDescription();
    QStringList calls;
    // The hook uses the section's list, so the list must already exist when it runs.
    desc.hooks.onInstall = [&](sec::SectionController& section) {
        calls << QStringLiteral("install:") + section.list()->objectName();
    };
    // The section's own check runs after the required entries passed, and names its control.
    desc.hooks.check = [&](const sec::SectionDescription&, const QVector<sec::FieldValue>& values,
                           QString* failed) {
        // The control's name is written before the throw, since nothing after it would run. The
        // window needs that name to place the focus.
        for (const sec::FieldValue& v : values) {
            if (v.control == QStringLiteral("tbTrialPhysician") &&
                v.value.toString() == QStringLiteral("x")) {
                *failed = v.control;
                throw platform::Error(platform::ValidationError, QStringLiteral("Not x"));
            }
        }
    };
    // Changes the row just before it is written, so what it sets wins over the entry: "Dr Ray" is
    // typed and "stamped" is stored. The flag tells a new row from a changed one.
    desc.hooks.beforeUpdate = [&](platform::db::Recordset& row, bool added, const QString&) {
        calls << (added ? QStringLiteral("new") : QStringLiteral("changed"));
        row[QStringLiteral("Physician")] = QStringLiteral("stamped");
    };
    // Index 4 is the Note, counted from the ID at 0. This hook alters the text shown in the list,
    // and no note was typed, so "as typed" can only come from here.
    desc.hooks.shownCells = [&](sec::SectionController&, QStringList& cells) {
        cells[4] = QStringLiteral("as typed");
    };
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, records::TabOfficeVisits);
    QCOMPARE(calls, QStringList({"install:lvTrial"}));

    w.box(QStringLiteral("tbTrialPractice"))->setText(QStringLiteral("Clinic"));
    w.box(QStringLiteral("tbTrialPhysician"))->setText(QStringLiteral("x"));
    w.click(QStringLiteral("comlvTrialAdd"));
    // The practice is filled in, so the required check passes and the section's own check gets its
    // turn.
    QCOMPARE(env.boxes().texts(), QStringList({"Not x"}));
    // focusWidget() gives the child that has or would get the focus, so this holds even if the
    // window is not the active one.
    QCOMPARE(w->focusWidget(), w.box(QStringLiteral("tbTrialPhysician")));
    QCOMPARE(number(QStringLiteral("Select Count(*) From CaseOfficeVisit")), 0);

    env.boxes().shown.clear();
    w.box(QStringLiteral("tbTrialPhysician"))->setText(QStringLiteral("Dr Ray"));
    w.click(QStringLiteral("comlvTrialAdd"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    QCOMPARE(calls.last(), QStringLiteral("new"));
    QCOMPARE(value(QStringLiteral("Select Physician From CaseOfficeVisit")).toString(),
             QStringLiteral("stamped"));
    ListView* list = w.list(QStringLiteral("lvTrial"));
    // The list shows the value set by the hook and not the one typed, so its cells come from the
    // stored row.
    QCOMPARE(list->cellText(0, QStringLiteral("Physician")), QStringLiteral("stamped"));
    QCOMPARE(list->cellText(0, QStringLiteral("Note")), QStringLiteral("as typed"));
}

// Masked phones and zips shown through their patterns, and Yes check boxes: what Modify puts back
// into the entries is stored again unchanged.
void TestSections::entryKindsRoundTrip() {
    LoggedIn env;
    // A description made for this test alone, with two masked entries whose columns are shown
    // through a pattern. The list shows the pattern while the table holds the bare digits.
    sec::SectionDescription desc;
    desc.word = QStringLiteral("Kin");
    desc.table = QStringLiteral("FamilyContact");
    desc.place = RecordPlace::records(records::TabFamilyContacts);
    desc.ordered = true;
    desc.columns = {
        {QStringLiteral("ID"), 0, QStringLiteral("ID")},
        {QStringLiteral("Order"), 0, QStringLiteral("Order")},
        {QStringLiteral("Relationship"), 1400, QStringLiteral("Relationship")},
        {QStringLiteral("Name"), 2000, QStringLiteral("Name")},
        {QStringLiteral("Home"), 1400, QStringLiteral("Home"), sec::CellFormat::Phone},
        {QStringLiteral("Zip"), 1100, QStringLiteral("Zip"), sec::CellFormat::Zip},
    };
    // Makes a field whose caption is its column name, which ties it to the list column of the same
    // caption.
    auto field = [](const char* control, const char* column, sec::FieldKind kind, const char* mask = "") {
        sec::EntryField f;
        f.control = QString::fromLatin1(control);
        f.column = QString::fromLatin1(column);
        f.caption = QString::fromLatin1(column);
        f.kind = kind;
        f.mask = QString::fromLatin1(mask);
        return f;
    };
    // In a Qt input mask a 9 allows a digit without demanding it, so a phone without its area code
    // fits. The part after the semicolon is the character shown for an empty place.
    desc.fields = {field("tbKinRelationship", "Relationship", sec::FieldKind::Text),
                   field("tbKinName", "Name", sec::FieldKind::Text),
                   field("mebKinHome", "Home", sec::FieldKind::Masked, "(999) 999-9999;_"),
                   field("mebKinZip", "Zip", sec::FieldKind::Masked, "99999-9999;_")};
    desc.fields[0].required = QStringLiteral("Please enter the Relationship");
    desc.firstField = QStringLiteral("tbKinRelationship");
    // These texts must not be empty, but none of them comes up here, since a row is selected
    // before each Modify and nothing is removed.
    desc.removeNothing = desc.removeQuestion = desc.editNothing = QStringLiteral("-");
    testsupport::windowSections().append(
        [&desc](records::RecordWindowHost& host) { sec::InstallSection(host, desc); });
    const int person = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
    Window w(person, records::TabFamilyContacts);
    ListView* list = w.list(QStringLiteral("lvKin"));
    struct Case {
        QString home, zip; // typed into the boxes
        QString shownHome, shownZip;
    };
    // A short phone fills the pattern from the right, so 5551234 leaves the area code blank. A
    // short zip fills it from the left, so 97301 leaves the last four places blank. With no digits
    // at all the cell is empty and does not show a bare pattern.
    const QVector<Case> cases = {
        {QStringLiteral("5035551234"), QStringLiteral("973011234"), QStringLiteral("(503) 555-1234"),
         QStringLiteral("97301-1234")},
        {QStringLiteral("5551234"), QStringLiteral("97301"), QStringLiteral("(   ) 555-1234"),
         QStringLiteral("97301-    ")},
        {QString(), QString(), QString(), QString()}, // nothing stored: blank cells
    };
    for (const Case& c : cases) {
        // Empties the list and, next, the table, so that row 0 and the queries without a Where
        // mean the row of this case.
        list->clear();
        db().execute(QStringLiteral("Delete From FamilyContact"));
        w.box(QStringLiteral("tbKinRelationship"))->setText(QStringLiteral("SISTER"));
        w.c<platform::MaskedEdit>(QStringLiteral("mebKinHome"))->setValue(c.home);
        w.c<platform::MaskedEdit>(QStringLiteral("mebKinZip"))->setValue(c.zip);
        w.click(QStringLiteral("comlvKinAdd"));
        QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
        // The table gets the digits alone, without brackets, blanks or dashes.
        QCOMPARE(value(QStringLiteral("Select Home From FamilyContact")).toString(), c.home);
        QCOMPARE(list->cellText(0, QStringLiteral("Home")), c.shownHome);
        QCOMPARE(list->cellText(0, QStringLiteral("Zip")), c.shownZip);
        // Modify gives the boxes the shown cells; updating stores the same digits again.
        w.select(QStringLiteral("lvKin"), 0);
        w.click(QStringLiteral("comlvKinModify"));
        // The box was filled from the shown cell, for instance "(   ) 555-1234", and must give
        // back 5551234. If the blanks or the punctuation counted, each update would change the
        // stored number.
        QCOMPARE(w.c<platform::MaskedEdit>(QStringLiteral("mebKinHome"))->value(), c.home);
        QCOMPARE(w.c<platform::MaskedEdit>(QStringLiteral("mebKinZip"))->value(), c.zip);
        w.click(QStringLiteral("comlvKinAdd"));
        QCOMPARE(value(QStringLiteral("Select Home From FamilyContact")).toString(), c.home);
        QCOMPARE(value(QStringLiteral("Select Zip From FamilyContact")).toString(), c.zip);
    }

    // A Yes check box: "Yes" or null, and a cell holding a "y" ticks it again.
    sec::SectionDescription conditions;
    // No place, columns or messages are set, because this description goes to SaveRow alone and is
    // not installed in a window.
    conditions.word = QStringLiteral("Cond");
    conditions.table = QStringLiteral("FamilyMedical");
    conditions.ordered = true;
    conditions.fields = {field("tbCondRelation", "FamilyRelation", sec::FieldKind::Text),
                         field("cbCondArthritis", "Arthritis", sec::FieldKind::YesCheck)};
    for (const auto& [ticked, stored] :
         {std::pair{true, QVariant(QStringLiteral("Yes"))}, std::pair{false, QVariant()}}) {
        // The entry hands over true or false. A ticked box is stored as the text "Yes", and an
        // empty one as null and not as "No".
        const sec::SavedRow row = sec::SaveRow(db(), conditions, person, -1, 0,
                                               {{QStringLiteral("tbCondRelation"), QStringLiteral("MOTHER")},
                                                {QStringLiteral("cbCondArthritis"), ticked}});
        // Compared as variants, because as texts a null and an empty value would look the same.
        QCOMPARE(value(QStringLiteral("Select Arthritis From FamilyMedical Where ID = ?"), {row.id}), stored);
    }
}

// Another screen removes the person while this window shows it: no row is added for the person
// and none of the person's rows is changed; the window says why and offers to close, and closing
// it does not make the person live again.
void TestSections::rowsForAPersonRemovedElsewhereAreRefused_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<RecordPlace>("place");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("table");
    // Tells whether the case changes a row that is already there or adds a new one.
    QTest::addColumn<bool>("modify");
    // The cases differ in page, sub-tab and table, so the refusal has to come from what the
    // sections share and not from one of them.
    QTest::newRow("new medication") << "Medication" << RecordPlace::records(records::TabMedications)
                                    << "tbMedicationName"
                                    << "CaseMedication" << false;
    QTest::newRow("new child, on a personal sub-tab")
        << "Child" << RecordPlace::personal(records::SubTabChildren) << "tbChildName"
        << "Child" << false;
    QTest::newRow("changed insurance")
        << "Insurance" << RecordPlace::records(records::TabInsurance) << "tbInsuranceCompany"
        << "CaseInsurance" << true;
}

void TestSections::rowsForAPersonRemovedElsewhereAreRefused() {
    QFETCH(QString, word);
    QFETCH(RecordPlace, place);
    QFETCH(QString, entry);
    QFETCH(QString, table);
    QFETCH(bool, modify);
    LoggedIn env;
    testsupport::windowSections() = sec::SectionInstallers();
    const int person = addPerson(QStringLiteral("Rita"), QStringLiteral("Removed"));
    // The row is put into CaseInsurance whatever the table column says, so a case with modify set
    // has to be one for the insurance section.
    if (modify)
        db().execute(QStringLiteral("Insert Into CaseInsurance (PeopleID, Company) Values (?, 'Acme')"),
                     {person});
    // Gives the count and the IDs of the person's rows in one text: "1|7" for a single row with ID
    // 7, "0|" for none. Coalesce is needed because Group_Concat over no rows is null, and joining
    // null to the count would make the whole text null.
    const QString rows = QStringLiteral("Select Count(*) || '|' || Coalesce(Group_Concat(ID), '') From ") +
                         table + QStringLiteral(" Where PeopleID = ?");
    const QString before = value(rows, {person}).toString();
    Window w(person, place);
    // The modification starts while the person is still live. The window then has no reason of its
    // own to refuse the save later and must find out at the click.
    if (modify)
        w.modify(word, 0);

    // Removed on another screen (a connection of its own).
    env.program.db().execute(QStringLiteral("Update People Set Active = 0 Where ID = ?"), {person});
    w.box(entry)->setText(QStringLiteral("Typed Here"));
    // No leaves the window open, so the entry can be looked at afterwards.
    env.boxes().answers.enqueue(mb::IdNo);
    w.click(QStringLiteral("comlv") + word + QStringLiteral("Add"));
    const QString removed =
        QStringLiteral("This person was removed on another screen, so nothing was saved.") + CrLf + CrLf +
        QStringLiteral("Close this window?");
    QCOMPARE(env.boxes().texts(), QStringList{removed});
    QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Exclamation));
    // Same count and same IDs, so no row was added, removed or replaced. A row changed in place
    // would not show here, which is why the company is compared as well.
    QCOMPARE(value(rows, {person}).toString(), before);
    if (modify)
        QCOMPARE(value(QStringLiteral("Select Company From CaseInsurance")).toString(),
                 QStringLiteral("Acme"));
    QCOMPARE(number(QStringLiteral("Select Active From People Where ID = ?"), {person}), 0);
    // Nothing was logged as a fault, and the entry is still there.
    QCOMPARE(number(QStringLiteral("Select Count(*) From ErrorLog")), 0);
    // The window must still exist after the No.
    QVERIFY(w.w);
    QCOMPARE(w.box(entry)->text(), QStringLiteral("Typed Here"));

    // Closing saves nothing for the removed person either; the user chooses to close.
    env.boxes().shown.clear();
    env.boxes().answers.enqueue(mb::IdYes);
    w.click(QStringLiteral("comExit"));
    // Waits for the pointer to become null, since the window may be deleted by the event loop some
    // time after the click has returned.
    QTRY_VERIFY(w.w.isNull());
    QCOMPARE(env.boxes().texts(), QStringList{removed});
    // Still 0: the save that goes with closing must not set the person active again.
    QCOMPARE(number(QStringLiteral("Select Active From People Where ID = ?"), {person}), 0);
    QCOMPARE(value(rows, {person}).toString(), before);
}

// Tab goes through the entries of every section as they stand on its page, top to bottom and left
// to right, from the list to the commands: each entry once, a date with a tick box as its tick box
// and then its date (ticked here), a date without one as one stop. The pages are filled so that
// every entry shows: the dates ticked, and the box beside its "Other" check box.
void TestSections::tabFollowsEveryPage() {
    // Asks the fixture for every section, because one window is walked through all their pages.
    LoggedIn env(sectiontest::Sections::every());
    const int id = addPerson();
    Window w(id, records::TabPersonalInformation, records::SubTabDemographic);
    // Focus moves with the Tab key only in an active window, so the test waits for that before the
    // first walk.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.w));
    for (const sec::SectionDescription& desc : sec::SectionDescriptions()) {
        w.show(desc.place);
        // Links the widget of each entry to its field, so that a widget reached by Tab can be
        // traced back to the description.
        QHash<QWidget*, const sec::EntryField*> entries;
        for (const sec::EntryField& f : desc.fields) {
            QWidget* entry = w.c(f.control);
            entries.insert(entry, &f);
            if (f.kind == sec::FieldKind::OptionalDate)
                w.picker(f.control)->setValue(QDate(2020, 1, 2));
            if (f.kind == sec::FieldKind::YesCheck)
                w.c<QCheckBox>(f.control)->setChecked(true);
        }
        // The focus often lands on a part of an entry, such as the line edit inside a date picker,
        // so this climbs the parents until it meets an entry. A widget outside the entries, such
        // as a command, gives null.
        const auto entryOf = [&entries](QWidget* widget) -> QWidget* {
            for (QWidget* at = widget; at; at = at->parentWidget())
                if (entries.contains(at))
                    return at;
            return nullptr;
        };
        QTest::qWait(0); // the page laid out as shown
        w.list(desc.listName())->setFocus(Qt::TabFocusReason);
        // The walk goes on while the widget reached belongs to an entry, and the first one that
        // does not is kept as the last stop. The stops are therefore the entries followed by one
        // command.
        const QVector<testsupport::KeyStop> stops =
            testsupport::walkByTab([&entryOf](QWidget* reached) { return entryOf(reached) != nullptr; });
        // Just for the failure messages. A stop may have no widget, which then gives an empty
        // name.
        QStringList names;
        for (const testsupport::KeyStop& stop : stops)
            names << (stop.widget ? stop.widget->objectName() : QString());
        // Fewer than two stops would mean that no entry was reached before the command; the checks
        // below also need a last stop to exist.
        QVERIFY2(stops.size() > 1,
                 qPrintable(desc.word + QStringLiteral(": ") + names.join(QStringLiteral(", "))));
        // After the entries, the commands.
        QCOMPARE(stops.last().widget->objectName(), desc.addName());
        // The stops, entry by entry, and each step between entries with the layout (the commands may
        // stand at the right, beside the entries).
        QVector<QPair<QWidget*, QVector<QWidget*>>> visits;
        // Leaves out the last stop, the Add command. Stops that follow each other within one entry
        // are gathered in one visit: a ticked optional date gives one visit with two widgets.
        for (int i = 0; i + 1 < stops.size(); ++i) {
            QWidget* entry = entryOf(stops.at(i).widget);
            // Only neighbours are joined. An entry that is left and reached again starts a second
            // visit, and the check for duplicates below finds it.
            if (visits.isEmpty() || visits.last().first != entry)
                visits.append(qMakePair(entry, QVector<QWidget*>()));
            visits.last().second << stops.at(i).widget;
            // Ends before the step from the last entry to the command is compared with the layout.
            // With five stops that is at index 3, the last entry.
            if (i + 2 == stops.size())
                break;
            // An empty text means that the step agrees with the layout; otherwise the text says
            // what is wrong and goes into the message.
            const QString against = testsupport::againstLayout(stops.at(i), stops.at(i + 1));
            QVERIFY2(against.isEmpty(), qPrintable(desc.word + QStringLiteral(": ") + against));
        }
        QStringList visited;
        for (const auto& [entry, within] : visits) {
            const sec::EntryField* f = entries.value(entry);
            visited << f->control;
            // For an ordinary entry the expected stops are just the first one reached, so the
            // comparison below fails if the entry took a second stop.
            QVector<QWidget*> expected = {within.first()};
            // A date picker is reached through its parts. Its line edit is the stop, and for an
            // optional date the tick box has to come before it.
            if (auto* picker = qobject_cast<platform::DatePicker*>(entry)) {
                expected = {picker->lineEdit()};
                if (f->kind == sec::FieldKind::OptionalDate)
                    expected.prepend(picker->checkBox());
            }
            QVERIFY2(within == expected,
                     qPrintable(desc.word + QStringLiteral(": the stops of ") + f->control));
        }
        // Entries that are not visible cannot be reached and are not expected. A visible one that
        // Tab skips is missing from the visits and fails the comparison below.
        QStringList shown;
        for (const sec::EntryField& f : desc.fields)
            if (w.c(f.control)->isVisible())
                shown << f.control;
        // Removing duplicates keeps the order, so the two lists differ only if an entry was
        // visited twice. This has to be compared before the sorting below.
        QStringList once = visited;
        once.removeDuplicates();
        QCOMPARE(once, visited); // no entry twice
        // Both lists are sorted because a description may name its fields in another order than
        // the page shows them; the order on the page was already checked step by step.
        std::sort(once.begin(), once.end());
        std::sort(shown.begin(), shown.end());
        QVERIFY2(once == shown,
                 qPrintable(desc.word + QStringLiteral(": ") + visited.join(QStringLiteral(", "))));
    }
    QVERIFY(env.quiet());
}

// Supplies main(), which creates the application and runs the slots of the class. The .moc file is
// included after it because a class with Q_OBJECT that is declared in a .cpp file needs its
// generated code in the same file.
QTEST_MAIN(TestSections)
#include "tst_sections.moc"
