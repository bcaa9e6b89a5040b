/*
 * Describes four record sections (allergies, immunizations, assistive items and case notes) as
 * plain data: list columns, entry fields, messages, policies and hooks. Each builder fills a
 * SectionDescription and returns it by value, so its hooks capture copies of strings or nothing,
 * and get the connection or the SectionController as an argument when they run. Allergies and
 * immunizations add hooks that carry a stored or removed row over into a check-list answer. Case
 * notes add a filter frame whose state lives in its two controls: one hook builds them, the next
 * fills them, and the row filter reads them, so they must run in that order.
 */
#include "HealthSections.h"

#include "codetables/data/CodeTableService.h"
#include "platform/database/Recordset.h"
#include "platform/ui/ListView.h"
#include "records/RecordWindowHost.h"
#include "records/sections/SectionController.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/PersonRecord.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

using platform::db::Connection;

namespace records::sections {

namespace {

using S = QString;

// The two numbers place the entry in the page's grid, row first. Members not set here keep their
// EntryField defaults, and callers change them on the returned copy.
EntryField field(S control, S label, S column, S caption, FieldKind kind, int row, int col) {
    EntryField f;
    f.control = control;
    f.label = label;
    f.column = column;
    f.caption = caption;
    f.kind = kind;
    f.row = row;
    f.gridColumn = col;
    return f;
}

// A code-list entry on top of field(). `list` names the code list and `route` is stored beside it;
// both must suit each other, as with "MHAllergy" and CheckListCode below.
EntryField codeBox(S control, S label, S column, S caption, S list, CodeRoute route, int row, int col) {
    EntryField f = field(control, label, column, caption, FieldKind::CodeList, row, col);
    f.codeList = list;
    f.route = route;
    return f;
}

// The note starts in grid column 0 and spans 2, so it takes the full width under a pair of entries
// placed at columns 0 and 1.
EntryField noteBox(S control, int row, bool selectAll) {
    EntryField f = field(control, S("Note:"), S("Note"), S("Note"), FieldKind::LongText, row, 0);
    f.span = 2;
    f.selectAllOnFocus = selectAll;
    return f;
}

// The check-list answer that follows an allergy or immunization row: the row's code is looked up
// in (or added to) its check-list, and the owner's answer for it set. An owner without an answer
// row for the code is left alone.
void setAnswerOfRow(Connection& connection, const QString& table, const QString& codeColumn,
                    const QString& checkList, int rowID, int response) {
    // Only the row's ID is bound as a parameter. The table name goes into the statement as it
    // stands, so it has to be a fixed name from a description and never text that was typed.
    platform::db::Recordset row(connection,
                                QStringLiteral("Select ") + platform::db::quoteIdentifier(codeColumn) +
                                    QStringLiteral(", PeopleID From ") + table +
                                    QStringLiteral(" Where ID = ?"),
                                {rowID}, platform::db::LockType::ReadOnly);
    // Without the row there is neither a code nor an owner, so nothing is changed. This is also
    // why the mirror of a removal has to run while the row still exists.
    if (row.eof())
        return;
    // Code and owner are copied into locals first, because the recordset is closed before the
    // check-list calls use the same connection.
    const QString code = NullToString(row.value(codeColumn));
    const int peopleID = row.value(QStringLiteral("PeopleID")).toInt();
    row.close();
    // A blank code names no question; going on would look up or add an empty entry in the
    // check-list.
    if (code.trimmed().isEmpty())
        return;
    // The code text is passed twice, and the returned ID, not the text, ties the answer to the
    // question in the next call.
    const int codeID = AddMHCode(connection, checkList, code, code, QStringLiteral("N"));
    UpdateMHRecord(connection, codeID, peopleID, response);
}

// Saving a row answers its check-list question Yes, removing it answers No; both in the
// transaction of the save or the remove.
void mirrorIntoCheckList(SectionDescription& s, const QString& codeColumn, const QString& checkList) {
    // Choosing the policy and setting both hooks belong together here, so a section gets the
    // mirror in one call. That call must come after s.table is set, since the name is copied on
    // the next line.
    s.remove = RemovePolicy::DeleteWithMirror;
    const QString table = s.table;
    // The lambda captures strings by value because `s` is a local of the builder and is gone by
    // the time a row is saved.
    s.hooks.afterStore = [table, codeColumn, checkList](Connection& connection, const SectionDescription&,
                                                        int id) {
        setAnswerOfRow(connection, table, codeColumn, checkList, id, MHResponseYes);
    };
    // This hook gets no description, only the row's ID, so table, column and check-list all come
    // from the captures. It reads the row through setAnswerOfRow and therefore depends on being
    // called before the delete.
    s.hooks.removeMirror = [table, codeColumn, checkList](Connection& connection, int id) {
        setAnswerOfRow(connection, table, codeColumn, checkList, id, MHResponseNo);
    };
}

// --- Notes: the category filter and the removed-notes view ---------------------------------------

const QString FilterBox = QStringLiteral("combCaseNoteCategoryFilter");
const QString DeletedOnly = QStringLiteral("cbCaseNoteDeletedOnly");
// The view the user chose; ClearFields unticks every check box of the frame, the view stays.
const char* const ChosenView = "deletedOnlyChosen";

// Finds the box under the name buildNoteFilter gives it. The cast yields null for a missing
// control or one of another type, and callers use the result unchecked, so the frame has to be
// built first.
QComboBox* filterBox(SectionController& section) {
    return qobject_cast<QComboBox*>(section.control(FilterBox));
}

// The same precondition holds as for filterBox(): buildNoteFilter must have run.
QCheckBox* deletedOnly(SectionController& section) {
    return qobject_cast<QCheckBox*>(section.control(DeletedOnly));
}

// Puts a category into the filter's sorted list, once.
void addFilterCategory(QComboBox* box, const QString& code) {
    // MatchFixedString ignores case, so "medical" is not added when "Medical" is already listed.
    if (box->findText(code, Qt::MatchFixedString) >= 0)
        return;
    // Walks to the first entry that does not sort before the code. With "<ALL>", "Billing",
    // "Medical" and the new code "Family", the walk stops at 2 and "Family" lands before
    // "Medical". This relies on the same case-blind order that fillNoteFilter sorts by.
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), code, Qt::CaseInsensitive) < 0)
        ++at;
    box->insertItem(at, code);
}

// Both filter controls end here after a user's choice. The load runs on the host's current
// connection, fetched at the time of the call and not when the handlers were connected.
void refreshNotes(SectionController& section) {
    HandleErrors(QStringLiteral("RefreshlvCaseNote"), section.host().session().AppTitle,
                 [&] { section.load(section.host().connection()); });
}

// Creates the filter frame and its handlers, but leaves the box empty; fillNoteFilter adds the
// categories later. The widgets are children of the frame and the frame of the page, so Qt deletes
// them with the page.
void buildNoteFilter(SectionController& section) {
    QWidget* page = section.host().page(section.desc().place);
    auto* frame = new QGroupBox(QStringLiteral("Note Filter"), page);
    auto* row = new QHBoxLayout(frame);
    auto* box = new QComboBox(frame); // a drop-down list: no typing
    box->setObjectName(FilterBox);
    box->view()->setMinimumWidth(160);
    auto* label = new QLabel(QStringLiteral("&Which Category:"), frame);
    label->setBuddy(box);
    auto* check = new QCheckBox(QStringLiteral("Deleted &Only"), frame);
    check->setObjectName(DeletedOnly);
    // Starts as false so that a clearing of the fields before the first click puts the box back to
    // unticked, the live view.
    check->setProperty(ChosenView, false);
    row->addWidget(label);
    row->addWidget(box);
    row->addWidget(check);
    row->addStretch();
    // Index 0 puts the frame ahead of everything already in the page's layout. The static cast is
    // unchecked, so the page of this section must have a QBoxLayout or a class derived from it.
    static_cast<QBoxLayout*>(page->layout())->insertWidget(0, frame);
    // Tab order is chained pair by pair: category box, check box, then the list.
    QWidget::setTabOrder(box, check);
    QWidget::setTabOrder(check, section.list());
    section.keep(box);
    section.keep(check);

    // Only the user's choices reload: a reset of the controls does not.
    QObject::connect(box, &QComboBox::activated, &section, [&section] { refreshNotes(section); });
    // The choice is stored before the reload, so the property already holds the new view should
    // the fields be cleared while rows are loading.
    QObject::connect(check, &QCheckBox::clicked, &section, [&section, check](bool on) {
        check->setProperty(ChosenView, on);
        refreshNotes(section);
    });
    // Clearing the fields would leave the box unticked while the list still showed removed notes;
    // this step puts the chosen state back. setChecked() does not emit clicked(), so the restore
    // starts no reload.
    section.host().addClearFieldsStep(section.desc().place,
                                      [check] { check->setChecked(check->property(ChosenView).toBool()); });
}

// Rebuilds the whole list and returns the choice to "<ALL>", so a category chosen earlier is
// dropped. Setting the index from code does not emit activated(), so no reload starts here.
void fillNoteFilter(SectionController& section) {
    QComboBox* box = filterBox(section);
    QStringList codes;
    ReadCodeList(section.host().connection(), QStringLiteral("CaseNoteCategory"), false, codes);
    codes.append(QString::fromLatin1(AllCategories));
    // Drops exact repeats only, including a second "<ALL>" should the code list hold one; codes
    // differing in case both stay.
    codes.removeDuplicates();
    // "<ALL>" is sorted like the other codes. It comes before letters, but a code starting with a
    // digit goes ahead of it, which is why its position is searched for below and not taken as 0.
    std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    box->clear();
    box->addItems(codes);
    box->setCurrentIndex(box->findText(QString::fromLatin1(AllCategories)));
}

// The view as a condition: live or removed notes, and one category (compared without regard to
// case, as the column is declared) unless "<ALL>" is chosen.
QString noteView(SectionController& section, QVariantList& params) {
    // The order of appending to `params` must follow the order of the question marks: status
    // first, then category. For removed notes of category "Billing" the result is "Status = ? And
    // Category = ?" with 0 and "Billing".
    QString condition = QStringLiteral("Status = ?");
    // Status 1 marks a live note and 0 a removed one.
    params.append(deletedOnly(section)->isChecked() ? 0 : 1);
    const QString category = filterBox(section)->currentText();
    // The text is empty while the box has no entries or no selection; that lists every category,
    // as "<ALL>" does.
    if (!category.isEmpty() && category != QString::fromLatin1(AllCategories)) {
        condition += QStringLiteral(" And Category = ?");
        params.append(category);
    }
    return condition;
}

} // namespace

// Rows are kept in an order of their own: `ordered` is set, and the list sorts by the hidden
// "Order" column. Allergy and type are both required, the note is optional.
SectionDescription allergySection() {
    SectionDescription s;
    s.word = S("Allergy");
    s.table = S("CaseAllergy");
    s.place = RecordPlace::personal(SubTabAllergies);
    s.ordered = true;
    s.tip = S("Double click to modify allergy");
    // Each column gives caption, width, database column and, where needed, a cell format. Width 0
    // hides a column, yet it still counts as a position: sortColumn 1 below is "Order".
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Type"), 2000, S("AllergyType")},
        {S("Allergy"), 2500, S("AllergyCode")},
        {S("Note"), 5400, S("Note")},
    };
    s.sortColumn = 1;
    EntryField allergy = codeBox(S("combAllergy"), S("Allergy:"), S("AllergyCode"), S("Allergy"),
                                 S("MHAllergy"), CodeRoute::CheckListCode, 0, 0);
    allergy.required = S("Please select an Allergy");
    EntryField type = codeBox(S("combAllergyType"), S("Type:"), S("AllergyType"), S("Type"), S("AllergyType"),
                              CodeRoute::QuickAdd, 0, 1);
    type.required = S("Please select an Allergy Type");
    s.fields = {allergy, type, noteBox(S("tbAllergyNote"), 1, true)};
    s.firstField = S("combAllergy");
    s.removeNothing = S("Please select a Allergy to remove");
    s.removeQuestion = S("Delete selected Allergy?");
    s.editNothing = S("Please select a Allergy to edit");
    s.wipOrder = wip::Allergies;
    // tbAllergyHidden is not one of the fields above. Listing it makes a row opened for
    // modification count as an unfinished entry before anything is typed.
    s.wipControls = {S("combAllergy"), S("combAllergyType"), S("tbAllergyHidden")};
    s.load = LoadPolicy::EveryVisitWithSetUp;
    // The check-list here is the same "MHAllergy" that the allergy box draws its codes from, so a
    // saved code and its question match. Keep both names equal when changing either.
    mirrorIntoCheckList(s, S("AllergyCode"), S("MHAllergy"));
    return s;
}

// Built like the allergies, with two optional dates in place of the type. Only the immunization
// itself is required.
SectionDescription immunizationSection() {
    SectionDescription s;
    s.word = S("Immunization");
    s.table = S("CaseImmunization");
    s.place = RecordPlace::personal(SubTabImmunizations);
    s.ordered = true;
    s.tip = S("Double click to modify immunization");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Immunization"), 2500, S("ImmunizationCode")},
        {S("Last Received"), 1300, S("DateGiven"), CellFormat::Date},
        {S("Next Due"), 1300, S("NextDate"), CellFormat::Date},
        {S("Note"), 4800, S("Note")},
    };
    s.sortColumn = 1;
    s.headerRule = HeaderRule::DateCompanions;
    EntryField code = codeBox(S("combImmunization"), S("Immunization:"), S("ImmunizationCode"),
                              S("Immunization"), S("MHImmunization"), CodeRoute::CheckListCode, 0, 0);
    code.required = S("Please select an Immunization");
    s.fields = {
        code,
        field(S("dtpImmunizationLast"), S("Last Received:"), S("DateGiven"), S("Last Received"),
              FieldKind::OptionalDate, 1, 0),
        field(S("dtpImmunizationNext"), S("Next Due:"), S("NextDate"), S("Next Due"), FieldKind::OptionalDate,
              1, 1),
        noteBox(S("tbImmunizationNote"), 2, false),
    };
    s.firstField = S("combImmunization");
    s.removeNothing = S("Please select a Immunization to remove");
    s.removeQuestion = S("Delete selected Immunization?");
    s.editNothing = S("Please select a Immunization to edit");
    s.wipOrder = wip::Immunizations;
    // A date or a note alone does not make the entry unfinished, as neither control is listed.
    s.wipControls = {S("combImmunization"), S("tbImmunizationHidden")};
    s.load = LoadPolicy::EveryVisitWithSetUp;
    // As with the allergies, this needs s.table set and the same check-list name as the code box.
    mirrorIntoCheckList(s, S("ImmunizationCode"), S("MHImmunization"));
    return s;
}

// The indexes follow the order add, remove, modify in which the onInstall hook below lists the
// buttons. Changing one order means changing the other.
void AssistiveItemClick(SectionController& section, int index) {
    switch (index) {
    case 0:
        section.addClick();
        break;
    case 1:
        section.removeClick();
        break;
    default:
        section.edit();
        break;
    }
}

// Its code box also takes the CheckListCode route, but no answers are mirrored: saving or removing
// an item here sets no check-list answer through a hook of this description.
SectionDescription assistiveItemSection() {
    SectionDescription s;
    s.word = S("AssistiveItem");
    s.table = S("CaseAssistiveItem");
    s.place = RecordPlace::personal(SubTabConditions);
    s.ordered = true;
    s.tip = S("Double click to modify assistive item");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Item"), 2000, S("AssistiveItemCode")},
        {S("Note"), 5400, S("Note")},
    };
    s.sortColumn = 1;
    EntryField item = codeBox(S("combAssistiveItem"), S("Condition / Item:"), S("AssistiveItemCode"),
                              S("Item"), S("AssistiveItem"), CodeRoute::CheckListCode, 0, 0);
    item.required = S("Please select an Assistive Item");
    s.fields = {item, noteBox(S("tbAssistiveItemNote"), 1, false)};
    s.firstField = S("combAssistiveItem");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Item to remove");
    s.removeQuestion = S("Delete selected Item?");
    s.editNothing = S("Please select a Item to edit");
    s.wipOrder = wip::AssistiveItems;
    s.wipControls = {S("combAssistiveItem"), S("tbAssistiveItemHidden")};
    // One button array, butlvAssistiveItem(0..2), with one click handler.
    s.controlNames.add = S("butlvAssistiveItem_0");
    s.controlNames.remove = S("butlvAssistiveItem_1");
    s.controlNames.modify = S("butlvAssistiveItem_2");
    s.names.setUp = S("SetUplvAssitiveItem");
    s.names.addClick = S("butlvAssistiveItem_Click");
    s.names.removeClick = S("RemovelvAssistiveItem");
    // Runs against the installed controls and sends all three buttons through AssistiveItemClick.
    // The names come from the description, so they follow the controlNames set above.
    s.hooks.onInstall = [](SectionController& section) {
        const SectionDescription& desc = section.desc();
        const QStringList buttons = {desc.addName(), desc.removeName(), desc.modifyName()};
        for (int index = 0; index < buttons.size(); ++index) {
            QAbstractButton* button = section.button(buttons.at(index));
            // A null slot removes every clicked connection from this button to the section.
            // Without this a click would run both the earlier handler and the new one.
            QObject::disconnect(button, &QAbstractButton::clicked, &section, nullptr);
            // `index` is captured by value because the loop variable changes and ends. With the
            // section as context object, Qt drops the connection when the section is destroyed.
            QObject::connect(button, &QAbstractButton::clicked, &section,
                             [&section, index] { AssistiveItemClick(section, index); });
        }
    };
    return s;
}

// Differs from the other three in that a removed note keeps its row and can be listed again, and
// that the list is narrowed by the filter frame. Category and note text are required.
SectionDescription caseNoteSection() {
    SectionDescription s;
    s.word = S("CaseNote");
    s.table = S("CaseNote");
    s.place = RecordPlace::records(TabNotes);
    s.tip = S("Double click to modify note");
    s.columns = {
        {S("Id"), 0, S("ID")},
        {S("Category"), 1600, S("Category")},
        {S("Note Date"), 1100, S("NoteDate"), CellFormat::GeneralDate},
        {S("Date Entered"), 1800, S("DateEntered"), CellFormat::GeneralDate},
        {S("Entered By"), 1300, S("EnteredUserID")},
        {S("Note"), 4500, S("Note")},
        {S("Modified By"), 1300, S("ModifiedUserID")},
        {S("Date Modified"), 1800, S("DateModified"), CellFormat::GeneralDate},
    };
    s.sortColumn = 0; // the hidden Id, compared as text, until a header is clicked
    s.headerRule = HeaderRule::NewColumnAscending;
    EntryField category = codeBox(S("combCaseNoteCategory"), S("Note Category:"), S("Category"),
                                  S("Category"), S("CaseNoteCategory"), CodeRoute::QuickAdd, 0, 0);
    category.dropDownWidth = 160;
    category.required = S("Please enter the Note Category");
    EntryField date = field(S("dtpCaseNoteDate"), S("Note Date: "), S("NoteDate"), S("Note Date"),
                            FieldKind::DateTime, 0, 1);
    EntryField note = noteBox(S("tbCaseNote"), 1, false);
    note.kind = FieldKind::RawLongText; // the note's blanks are kept
    note.required = S("Please enter the Note");
    s.fields = {category, date, note};
    s.firstField = S("combCaseNoteCategory");
    s.removeNothing = S("Please select a Note to remove");
    s.removeQuestion = S("Delete Selected Note?");
    s.removeQuestionStyle = 4 + 256 + 64; // Yes and No, No the default, information icon
    s.editNothing = S("Please select a Note to edit");
    s.wipOrder = wip::Notes;
    // Only note text makes the entry unfinished; a category, a date or a row opened for
    // modification does not.
    s.wipControls = {S("tbCaseNote")};
    s.load = LoadPolicy::EveryVisitRowsOnly;
    // The row must survive a removal, since the "Deleted Only" view selects it by Status 0.
    s.remove = RemovePolicy::SoftDelete;
    s.controlNames.list = S("lvCaseNote");
    s.controlNames.hidden = S("tbCaseNoteID");
    s.controlNames.add = S("butlvCaseNoteAdd");
    s.controlNames.remove = S("butlvCaseNoteRemove");
    s.controlNames.modify = S("butlvCaseNoteModify");
    s.hooks.onInstall = buildNoteFilter;
    s.hooks.afterSetUp = fillNoteFilter;
    s.hooks.rowFilter = noteView;
    // Who entered the note and who changed it last. Saving a note of the removed-notes view makes it
    // live again (its Status, as a soft-removed row's).
    s.enteredByColumn = S("EnteredUserID");
    s.modifiedByColumn = S("ModifiedUserID");
    // A category added while entering a note goes into the filter too, without a refill, which
    // would reset the user's choice to "<ALL>". The name check keeps codes from another control
    // out of the filter.
    s.hooks.afterQuickAdd = [](SectionController& section, const QString& control, const QString& code) {
        if (control == QStringLiteral("combCaseNoteCategory"))
            addFilterCategory(filterBox(section), code);
    };
    return s;
}

} // namespace records::sections
