/*
 * Describes four record sections (medications, special contacts, employers and children) as plain
 * data returned by value. Small helpers take an entry, set one trait and return it, so a field
 * reads as nested calls around entry(), and the order of nesting does not matter because each sets
 * a different member. Fields and list columns are separate lists in separate orders that share
 * captions and database column names, so a rename has to be made in both. Special contacts alone
 * add a hook, which adjusts the cells shown for a saved row.
 */
#include "PersonDetailSections.h"

#include "platform/system/DisplayPatterns.h"
#include "records/data/UnfinishedEntries.h"
#include "records/sections/SectionController.h"

#include <QPlainTextEdit>

namespace records::sections {

namespace {

using S = QString;

// An entry at a place of the page's grid; the other members are set where they differ.
EntryField entry(S control, S label, S column, S caption, int row, int gridColumn,
                 FieldKind kind = FieldKind::Text) {
    // The strings arrive by value and are moved into the entry, so the parameters must not be read
    // after these lines.
    EntryField f;
    f.control = std::move(control);
    f.label = std::move(label);
    f.column = std::move(column);
    f.caption = std::move(caption);
    f.row = row;
    f.gridColumn = gridColumn;
    f.kind = kind;
    return f;
}

// Works on its own copy and returns it, so an entry can be wrapped in place inside a field list.
EntryField selectingAll(EntryField f) {
    f.selectAllOnFocus = true;
    return f;
}

// An entry taking `span` grid columns of the page.
EntryField across(EntryField f, int span) {
    // The span counts from the entry's own gridColumn. An entry at column 0 with span 3 fills
    // columns 0 to 2, so nothing else may be placed there in that row.
    f.span = span;
    return f;
}

// The message belongs to the single entry, so each required box can name what is missing in its
// own words.
EntryField required(EntryField f, S message) {
    f.required = std::move(message);
    return f;
}

// A note box taking `span` grid columns and `rowSpan` rows.
EntryField note(S control, int row, int gridColumn, int span, int rowSpan = 1) {
    // Label, column and caption are fixed, so a section using this helper needs a database column
    // and a list column named "Note".
    EntryField f =
        entry(std::move(control), S("Note:"), S("Note"), S("Note"), row, gridColumn, FieldKind::LongText);
    f.span = span;
    f.rowSpan = rowSpan;
    return f;
}

// The list position of a caption; -1 when the list has none.
int columnOf(const SectionDescription& desc, const QString& caption) {
    // Compares the caption exactly, including case, and returns the first match. The result counts
    // hidden columns as well: in the special contacts "Note" is at 5, after ID, Order, Category,
    // Name and Phone.
    for (int i = 0; i < desc.columns.size(); ++i) {
        if (desc.columns.at(i).caption == caption)
            return i;
    }
    return -1;
}

} // namespace

// The page is a grid of three columns. The first four rows are filled by one wide entry each; the
// note starts at row 5, column 1 and takes two columns and two rows, which leaves column 0 of rows
// 5 and 6 to schedule and refills. Moving either of those means moving the note as well. Only the
// medication name is required.
SectionDescription medicationsSection() {
    SectionDescription s;
    s.word = S("Medication");
    s.table = S("CaseMedication");
    s.place = RecordPlace::records(TabMedications);
    s.tip = S("Double click to modify medication");
    // The list shows the columns in a different order from the boxes on the page: physician and
    // pharmacy come last here but follow the generic name there.
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Medication Name"), 2200, S("Medication")},
        {S("Generic Name"), 1500, S("Generic")},
        {S("Dosage"), 1200, S("Dosage")},
        {S("Schedule"), 1200, S("Schedule")},
        {S("Refills"), 1200, S("Refills")},
        {S("Date Started"), 1500, S("DateStarted"), CellFormat::Date},
        {S("Date Ended"), 1500, S("DateEnded"), CellFormat::Date},
        {S("Note"), 1500, S("Note")},
        {S("Physician"), 3000, S("Physician")},
        {S("Pharmacy"), 3000, S("Pharmacy")},
    };
    s.headerRule = HeaderRule::DateCompanions;
    // In the page's order: name, and generic name under it, each as wide as the 50 characters its
    // column holds; physician; pharmacy; dosage with both dates beside it; schedule with the note
    // reaching down beside it; refills.
    s.fields = {
        across(required(selectingAll(entry(S("tbMedicationName"), S("Medication:"), S("Medication"),
                                           S("Medication Name"), 0, 0)),
                        S("Please enter the Medication")),
               3),
        across(entry(S("tbMedicationGeneric"), S("Generic:"), S("Generic"), S("Generic Name"), 1, 0), 3),
        across(entry(S("tbMedicationPhysician"), S("Physician:"), S("Physician"), S("Physician"), 2, 0), 3),
        across(entry(S("tbMedicationPharmacy"), S("Pharmacy:"), S("Pharmacy"), S("Pharmacy"), 3, 0), 3),
        selectingAll(entry(S("tbMedicationDosage"), S("Dosage:"), S("Dosage"), S("Dosage"), 4, 0)),
        entry(S("dtpMedicationStarted"), S("Started:"), S("DateStarted"), S("Date Started"), 4, 1,
              FieldKind::OptionalDate),
        entry(S("dtpMedicationEnded"), S("Ended:"), S("DateEnded"), S("Date Ended"), 4, 2,
              FieldKind::OptionalDate),
        selectingAll(entry(S("tbMedicationSchedule"), S("Schedule:"), S("Schedule"), S("Schedule"), 5, 0)),
        note(S("tbMedicationNote"), 5, 1, 2, 2),
        selectingAll(entry(S("tbMedicationRefills"), S("Refills:"), S("Refills"), S("Refills"), 6, 0)),
    };
    // Has to be the control name of one of the entries above, here the required name box.
    s.firstField = S("tbMedicationName");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Medication to remove");
    s.removeQuestion = S("Delete selected Medication?");
    s.editNothing = S("Please select a Medication to edit");
    s.wipOrder = wip::Medications;
    // A row opened for modification alone does not make the entry unfinished here.
    s.wipControls = {S("tbMedicationName"), S("tbMedicationPhysician"), S("tbMedicationPharmacy")};
    return s;
}

// Three boxes share the first row (category, name, phone) and the note spans all three beneath
// them. Category and name are required; the phone may stay empty.
SectionDescription specialContactsSection() {
    SectionDescription s;
    s.word = S("Special");
    s.table = S("SpecialContact");
    s.place = RecordPlace::records(TabSpecialContacts);
    s.ordered = true;
    s.tip = S("Double click to modify special contact");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Category"), 2200, S("Category")},
        {S("Name"), 2800, S("Name")},
        {S("Phone"), 1400, S("Phone"), CellFormat::Phone},
        {S("Note"), 3500, S("Note")},
    };
    // Position 1 counts the hidden ID at 0, so adding a column in front of "Order" means changing
    // this number.
    s.sortColumn = 1; // the hidden "Order", compared as text
    // Kept as a named local because code list, drop-down width and tip have no helper of their own
    // and are set one by one before the entry goes into the field list.
    EntryField category = required(entry(S("combSpecialCategory"), S("Type Of Contact:"), S("Category"),
                                         S("Category"), 0, 0, FieldKind::CodeList),
                                   S("Please enter the Special Contact Type"));
    category.codeList = S("SpecialContact");
    category.dropDownWidth = 160;
    category.tip = S("Select a category or Enter a new one");
    EntryField phone = selectingAll(
        entry(S("mebSpecialPhone"), S("Phone:"), S("Phone"), S("Phone"), 0, 2, FieldKind::Masked));
    // The mask comes from the shared phone pattern and is not spelled out here, so a change of
    // that pattern reaches this box without an edit.
    phone.mask = display::inputMask(display::PhoneMask);
    s.fields = {
        category,
        required(selectingAll(entry(S("tbSpecialName"), S("Name:"), S("Name"), S("Name"), 0, 1)),
                 S("Please enter the Special Contact Name")),
        phone,
        // Under the whole row.
        selectingAll(note(S("tbSpecialNote"), 1, 0, 3)),
    };
    s.firstField = S("combSpecialCategory");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Contact to remove");
    s.removeQuestion = S("Delete selected Contact?");
    s.editNothing = S("Please select a Special Contact to edit");
    s.wipOrder = wip::SpecialContacts;
    // With tbSpecialHidden listed, a row opened for modification counts as unfinished on its own;
    // a phone number or a note alone does not.
    s.wipControls = {S("tbSpecialName"), S("combSpecialCategory"), S("tbSpecialHidden")};
    // The saved row shows the note as it was typed (blanks around it and all); the stored note is
    // trimmed, and a new window shows that.
    s.hooks.shownCells = [](SectionController& section, QStringList& cells) {
        // `cells` is indexed like desc.columns, so the position is looked up by caption and still
        // fits if columns are added or moved. With no such column the result is -1, and the check
        // below skips the write.
        const int column = columnOf(section.desc(), S("Note"));
        if (auto* box = qobject_cast<QPlainTextEdit*>(section.control(S("tbSpecialNote")));
            box && column >= 0)
            cells[column] = box->toPlainText();
    };
    return s;
}

// A two-column grid in which the phone stands alone in its row and the note spans both columns at
// the bottom. Only the company is required. The phone is a plain text box, without the mask used
// for special contacts, so extensions or remarks can be typed into it.
SectionDescription employersSection() {
    SectionDescription s;
    s.word = S("Employer");
    s.table = S("CaseEmployer");
    s.place = RecordPlace::personal(SubTabEmployers);
    s.tip = S("Double click to modify employer");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Company"), 2000, S("Company")},
        {S("Date Started"), 1200, S("DateStarted"), CellFormat::Date},
        {S("Date Left"), 1200, S("DateLeft"), CellFormat::Date},
        {S("Phone"), 1400, S("Phone")}, // free text, shown as stored
        {S("Contact"), 2500, S("Contact")},
        {S("Address"), 2000, S("Address")},
        {S("City/State/Zip"), 3000, S("CityStateZip")},
        {S("Note"), 2000, S("Note")},
    };
    s.headerRule = HeaderRule::DateCompanions;
    // No box of this section selects its text on entry.
    s.fields = {
        required(entry(S("tbEmployerCompany"), S("Company:"), S("Company"), S("Company"), 0, 0),
                 S("Please enter the Company")),
        entry(S("tbEmployerContact"), S("Contact:"), S("Contact"), S("Contact"), 0, 1),
        entry(S("dtpEmployerStarted"), S("Date Started:"), S("DateStarted"), S("Date Started"), 1, 0,
              FieldKind::OptionalDate),
        entry(S("dtpEmployerLeft"), S("Date Left:"), S("DateLeft"), S("Date Left"), 1, 1,
              FieldKind::OptionalDate),
        entry(S("tbEmployerPhone"), S("Phone:"), S("Phone"), S("Phone"), 2, 0),
        entry(S("tbEmployerAddress"), S("Address:"), S("Address"), S("Address"), 3, 0),
        entry(S("tbEmployerCSZ"), S("City/St/Zip:"), S("CityStateZip"), S("City/State/Zip"), 3, 1),
        note(S("tbEmployerNote"), 4, 0, 2),
    };
    s.firstField = S("tbEmployerCompany");
    s.removeNothing = S("Please select a Employer record to remove");
    s.removeQuestion = S("Delete selected Employer?");
    s.editNothing = S("Please select a Employer record to edit");
    s.wipOrder = wip::Employers;
    // Company text or a row opened for modification makes the entry unfinished; the contact,
    // dates, phone, address or note alone do not.
    s.wipControls = {S("tbEmployerCompany"), S("tbEmployerHidden")};
    return s;
}

// The smallest of the four: name and optional birth date side by side, with the note across both
// columns below. Only the name is required, and rows keep an order of their own through the hidden
// "Order" column.
SectionDescription childrenSection() {
    SectionDescription s;
    s.word = S("Child");
    s.table = S("Child");
    s.place = RecordPlace::personal(SubTabChildren);
    s.ordered = true;
    s.tip = S("Double click to modify child");
    s.columns = {
        {S("ID"), 0, S("ID")},        {S("Order"), 0, S("Order")},
        {S("Name"), 3000, S("Name")}, {S("Birth Date"), 1300, S("BirthDate"), CellFormat::Date},
        {S("Note"), 4500, S("Note")},
    };
    s.sortColumn = 1; // the hidden "Order", compared as text
    s.headerRule = HeaderRule::DateCompanions;
    s.fields = {
        required(selectingAll(entry(S("tbChildName"), S("Name:"), S("Name"), S("Name"), 0, 0)),
                 S("Please enter Child's Name")),
        entry(S("dtpChildBirthDate"), S("Birth Date:"), S("BirthDate"), S("Birth Date"), 0, 1,
              FieldKind::OptionalDate),
        selectingAll(note(S("tbChildNote"), 1, 0, 2)),
    };
    // Must stay equal to the control name of the name entry above, since the two are tied only by
    // this text.
    s.firstField = S("tbChildName");
    s.removeNothing = S("Please select a Child to remove");
    s.removeQuestion = S("Delete selected Child?");
    s.editNothing = S("Please select a Child to edit");
    s.wipOrder = wip::Children;
    // A note or a birth date alone does not make the entry unfinished.
    s.wipControls = {S("tbChildName"), S("tbChildHidden")};
    return s;
}

} // namespace records::sections
