/*
 * Describes five record sections as data: each builder returns a SectionDescription by value with
 * its table, list columns, entry fields, messages and, for two of them, hooks. The small helpers
 * at the top make one EntryField per kind of control. SectionStore works from such a description
 * when it reads list rows, checks entries and saves. Control names are plain strings that tie
 * fields, firstField, eitherOf, beside and the hooks together, so a renamed control must be
 * renamed in each of those places. The family medical hooks also work as a set: beforeUpdate adds
 * a blank to the note that afterModify takes off, and afterModify relies on the signal connected
 * in onInstall.
 */
#include "CareSections.h"

#include "platform/database/Recordset.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/LeaveCheck.h"
#include "records/RecordWindowHost.h"
#include "records/data/UnfinishedEntries.h"
#include "records/sections/SectionController.h"
#include "services/Session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <cmath>

namespace records::sections {

namespace {

using S = QString;

// A one-line box at a place of the page's grid.
EntryField box(S control, S label, S column, S caption, int row, int col, bool selectAll = true) {
    // The label is the text beside the control on the page, while the caption repeats the caption
    // of the list column that shows the same database column: SpecialtyType has the label
    // "Speciality:" but the caption "Specialty", as in the physicians' list. Keep the caption here
    // and the one in the columns equal when either changes.
    EntryField f;
    f.control = control;
    f.label = label;
    f.column = column;
    f.caption = caption;
    f.row = row;
    f.gridColumn = col;
    f.selectAllOnFocus = selectAll;
    return f;
}

// Starts at the left edge of its grid row and takes two grid columns; a section whose frame is
// wider raises span afterwards, as family contacts do with 4.
EntryField noteBox(S control, S column, int row) {
    EntryField f = box(control, S("Note:"), column, S("Note"), row, 0, false);
    f.kind = FieldKind::LongText;
    f.span = 2;
    return f;
}

// Made from box with selectAll off, then given its kind: the kind decides how the store converts
// the value for its column, so a date left as a plain box would be converted as text.
EntryField optionalDate(S control, S label, S column, S caption, int row, int col) {
    EntryField f = box(control, label, column, caption, row, col, false);
    f.kind = FieldKind::OptionalDate;
    return f;
}

// The list argument names the code list and is independent of the column: the FamilyContact column
// Relationship draws on the list ContactRelationship.
EntryField codeList(S control, S label, S column, S caption, S list, int row, int col) {
    EntryField f = box(control, label, column, caption, row, col, false);
    f.kind = FieldKind::CodeList;
    f.codeList = list;
    return f;
}

// Passes the column name as the caption too, so it fits only columns whose list caption is the
// same as their name, such as Zip or Home. A column shown under another caption needs the caption
// set afterwards.
EntryField masked(S control, S label, S column, S mask, int row, int col) {
    EntryField f = box(control, label, column, column, row, col);
    f.kind = FieldKind::Masked;
    f.mask = mask;
    return f;
}

// The column may be empty: the check box then has no database column behind it, yet its value can
// still be read by a check hook through its control name.
EntryField yesCheck(S control, S label, S column, S caption, int row, int col) {
    EntryField f = box(control, label, column, caption, row, col, false);
    f.kind = FieldKind::YesCheck;
    return f;
}

// Gives the first value whose control matches, and an empty text when there is none, so a caller
// can't tell a missing control from an empty one.
QString textOfValue(const QVector<FieldValue>& values, const QString& control) {
    for (const FieldValue& v : values) {
        if (v.control == control)
            return v.value.toString();
    }
    return {};
}

// A control that is not among the values counts as not ticked, so a misspelt name makes the check
// that depends on it pass silently.
bool ticked(const QVector<FieldValue>& values, const QString& control) {
    for (const FieldValue& v : values) {
        if (v.control == control)
            return v.value.toBool();
    }
    return false;
}

} // namespace

// Zip and the four phone numbers are masked entries here, and the same columns carry the Zip and
// Phone formats in the list; a change to one side should be matched on the other.
SectionDescription familyContactsSection() {
    SectionDescription s;
    s.word = S("Family");
    s.table = S("FamilyContact");
    s.place = RecordPlace::records(TabFamilyContacts);
    // An ordered table has the save's order argument written to its rows, which is why the list
    // also carries the Order column.
    s.ordered = true;
    s.tip = S("Double click to modify contact");
    // Column 0 must stay the row's ID, as RowCells expects. ID and Order have width 0: their
    // values are in the row's cells without taking room in the list.
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Relationship"), 1400, S("Relationship")},
        {S("Name"), 2000, S("Name")},
        {S("Home"), 1400, S("Home"), CellFormat::Phone},
        {S("Office"), 1400, S("Office"), CellFormat::Phone},
        {S("Cellular"), 1400, S("Cellular"), CellFormat::Phone},
        {S("Pager"), 1400, S("Pager"), CellFormat::Phone},
        {S("Note"), 2000, S("Note")},
        {S("Address"), 2000, S("Address")},
        {S("City"), 1800, S("City")},
        {S("State"), 1000, S("State")},
        {S("Zip"), 1100, S("Zip"), CellFormat::Zip},
    };
    // An index into the columns above, counted from 0, so 1 is Order. Inserting a column before it
    // means changing this number too.
    s.sortColumn = 1;
    EntryField relationship = codeList(S("combFamilyRelationship"), S("Relationship:"), S("Relationship"),
                                       S("Relationship"), S("ContactRelationship"), 0, 0);
    relationship.required = S("Please enter the Family Contact Relationship");
    relationship.tip = S("Select a relationship or Enter a new one");
    relationship.dropDownWidth = 130;
    EntryField name = box(S("tbFamilyName"), S("Name:"), S("Name"), S("Name"), 0, 1);
    name.required = S("Please enter the Family Contact Name");
    name.span = 3;
    // Across the frame.
    EntryField address = box(S("tbFamilyAddress"), S("Address:"), S("Address"), S("Address"), 1, 0);
    address.span = 4;
    EntryField state = box(S("tbFamilyState"), S("State:"), S("State"), S("State"), 2, 1);
    state.chars = 2;
    state.characters = platform::Characters::Code;
    EntryField note = noteBox(S("tbFamilyNote"), S("Note"), 4);
    note.span = 4;
    // Shared by the four phone entries so that they keep one pattern; the part after the semicolon
    // is the character standing in an empty place.
    const S phoneMask = S("(999) 999-9999;_");
    s.fields = {
        relationship,
        name,
        address,
        box(S("tbFamilyCity"), S("City:"), S("City"), S("City"), 2, 0),
        state,
        masked(S("mebFamilyZip"), S("Zip:"), S("Zip"), S("99999-9999;_"), 2, 2),
        masked(S("mebFamilyHome"), S("Home Phone:"), S("Home"), phoneMask, 3, 0),
        masked(S("mebFamilyOffice"), S("Office:"), S("Office"), phoneMask, 3, 1),
        masked(S("mebFamilyCellular"), S("Cellular:"), S("Cellular"), phoneMask, 3, 2),
        masked(S("mebFamilyPager"), S("Pager:"), S("Pager"), phoneMask, 3, 3),
        note,
    };
    s.firstField = S("combFamilyRelationship");
    s.removeNothing = S("Please select a Contact record to remove");
    s.removeQuestion = S("Delete selected Contact?");
    s.editNothing = S("Please select a Contact to edit");
    s.wipOrder = wip::FamilyContacts;
    s.wipControls = {S("tbFamilyName"), S("tbFamilyHidden"), S("combFamilyRelationship")};
    s.hooks.onInstall = [](SectionController& section) {
        // The state is kept in capitals as it is typed.
        if (auto* state = qobject_cast<QLineEdit*>(section.control(S("tbFamilyState"))))
            QObject::connect(state, &QLineEdit::textEdited, state, [state] { UpperCaseText(state); });
    };
    return s;
}

// Phone and Fax are plain boxes here, unlike the masked numbers of family contacts, so their list
// columns carry no Phone format and show the text as stored.
SectionDescription physiciansSection() {
    SectionDescription s;
    s.word = S("Physician");
    s.table = S("CasePhysician");
    s.place = RecordPlace::records(TabPhysicians);
    s.tip = S("Double click to modify physician");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Practice"), 2000, S("Practice")},
        {S("Name"), 2000, S("Name")},
        {S("Specialty"), 3000, S("SpecialtyType")},
        {S("Phone"), 1400, S("Phone")},
        {S("Fax"), 1400, S("Fax")},
        {S("Address"), 2000, S("Address")},
        {S("City/State/Zip"), 3000, S("CityStateZip")},
        {S("Note"), 2000, S("Note")},
    };
    // There is no Order column in this table's list, so index 1 is Practice and the list starts
    // sorted by it.
    s.sortColumn = 1;
    EntryField practice = box(S("tbPhysicianPractice"), S("Practice:"), S("Practice"), S("Practice"), 0, 0);
    practice.required = S("Please enter the Physician Practice or Name");
    // Pairs the required rule with the name box, as the message says "Practice or Name". The name
    // entry has no required text of its own, so the rule is kept in one place.
    practice.eitherOf = S("tbPhysicianName");
    EntryField name = box(S("tbPhysicianName"), S("Name:"), S("Name"), S("Name"), 0, 1);
    name.maxLength = 50; // the column holds 100, the box takes 50
    EntryField specialty = codeList(S("combPhysicianSpecialty"), S("Speciality:"), S("SpecialtyType"),
                                    S("Specialty"), S("SpecialtyType"), 3, 0);
    specialty.dropDownWidth = 150;
    s.fields = {
        practice,
        name,
        box(S("tbPhysicianAddress"), S("Address:"), S("Address"), S("Address"), 1, 0),
        box(S("tbPhysicianCSZ"), S("City/St/Zip:"), S("CityStateZip"), S("City/State/Zip"), 1, 1),
        box(S("tbPhysicianPhone"), S("Phone:"), S("Phone"), S("Phone"), 2, 0),
        box(S("tbPhysicianFax"), S("Fax:"), S("Fax"), S("Fax"), 2, 1),
        specialty,
        noteBox(S("tbPhysicianNote"), S("Note"), 4),
    };
    s.firstField = S("tbPhysicianPractice");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Physician record to remove");
    s.removeQuestion = S("Delete selected Physician?");
    s.editNothing = S("Please select a Physician to edit");
    s.wipOrder = wip::Physicians;
    s.wipControls = {S("tbPhysicianPractice"), S("tbPhysicianName"), S("tbPhysicianHidden")};
    return s;
}

// Visits need a practice or a physician, while both dates may be left out.
SectionDescription officeVisitsSection() {
    SectionDescription s;
    s.word = S("OV");
    s.table = S("CaseOfficeVisit");
    s.place = RecordPlace::records(TabOfficeVisits);
    s.tip = S("Double click to modify office visit");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Practice"), 2500, S("Practice")},
        {S("Physician"), 2500, S("Physician")},
        {S("Visit Date"), 1500, S("VisitDate"), CellFormat::Date},
        {S("Follow-up Date"), 1500, S("FollowupDate"), CellFormat::Date},
        {S("Note"), 2000, S("Note")},
    };
    s.sortColumn = 1;
    // The list shows dates as mm/dd/yyyy, which as text puts 01/15/2024 before 12/01/2023. The
    // hidden companions hold 20240115 and 20231201, which sort in date order. Sections with Date
    // columns ask for them here.
    s.headerRule = HeaderRule::DateCompanions;
    EntryField practice = box(S("tbOVPractice"), S("Practice:"), S("Practice"), S("Practice"), 0, 0);
    practice.required = S("Please enter the Office Visit Physician or Practice");
    // The physician box carries no required text; the pair is described on the practice alone.
    practice.eitherOf = S("tbOVPhysician");
    s.fields = {
        practice,
        box(S("tbOVPhysician"), S("Physician:"), S("Physician"), S("Physician"), 0, 1),
        optionalDate(S("dtpOVVisitDate"), S("Visit Date:"), S("VisitDate"), S("Visit Date"), 1, 0),
        optionalDate(S("dtpOVFUDate"), S("FU Date:"), S("FollowupDate"), S("Follow-up Date"), 1, 1),
        noteBox(S("tbOVNote"), S("Note"), 2),
    };
    s.firstField = S("tbOVPractice");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Office Visit to remove");
    s.removeQuestion = S("Delete selected Office Visit?");
    s.editNothing = S("Please select a Office Visit to edit");
    s.wipOrder = wip::OfficeVisits;
    s.wipControls = {S("tbOVPhysician"), S("tbOVPractice"), S("tbOVHidden")};
    return s;
}

// Hospital is the one required entry. The two dates are optional and independent: nothing here
// compares the release with the admission.
SectionDescription hospitalStaysSection() {
    SectionDescription s;
    s.word = S("Hospital");
    s.table = S("CaseHospital");
    s.place = RecordPlace::records(TabHospitalizations);
    s.tip = S("Double click to modify hospitalization record");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Hospital"), 2200, S("Hospital")},
        {S("Contact"), 2200, S("Contact")},
        {S("Phone"), 1400, S("Phone")},
        {S("Fax"), 1400, S("Fax")},
        {S("Admit Date"), 1200, S("AdmitDate"), CellFormat::Date},
        {S("Release Date"), 1200, S("ReleaseDate"), CellFormat::Date},
        {S("Physician"), 2200, S("Physician")},
        {S("Address"), 2000, S("Address")},
        {S("City/State/Zip"), 1800, S("CityStateZip")},
        {S("Note"), 2000, S("Note")},
    };
    s.sortColumn = 1;
    // Admit Date and Release Date are both Date columns, so each gets a yyyymmdd companion
    // appended behind the visible columns; the indexes of the columns listed above do not move.
    s.headerRule = HeaderRule::DateCompanions;
    EntryField hospital = box(S("tbHospitalName"), S("Hospital:"), S("Hospital"), S("Hospital"), 0, 0);
    hospital.required = S("Please enter the Hospital");
    hospital.maxLength = 50; // the column holds 100, the box takes 50
    EntryField released =
        optionalDate(S("dtpHospitalReleaseDate"), S("Released:"), S("ReleaseDate"), S("Release Date"), 3, 0);
    // Both dates are given grid row 3, column 0; beside places this one next to the admission date
    // in that cell, and column 1 stays free for the physician.
    released.beside = S("dtpHospitalAdmitDate");
    s.fields = {
        hospital,
        box(S("tbHospitalContact"), S("Contact:"), S("Contact"), S("Contact"), 0, 1),
        box(S("tbHospitalAddress"), S("Address:"), S("Address"), S("Address"), 1, 0),
        box(S("tbHospitalCSZ"), S("City/St/Zip:"), S("CityStateZip"), S("City/State/Zip"), 1, 1),
        box(S("tbHospitalPhone"), S("Phone:"), S("Phone"), S("Phone"), 2, 0),
        box(S("tbHospitalFax"), S("Fax:"), S("Fax"), S("Fax"), 2, 1),
        optionalDate(S("dtpHospitalAdmitDate"), S("Admitted:"), S("AdmitDate"), S("Admit Date"), 3, 0),
        released,
        box(S("tbHospitalPhysician"), S("Physician:"), S("Physician"), S("Physician"), 3, 1),
        noteBox(S("tbHospitalNote"), S("Note"), 4),
    };
    s.firstField = S("tbHospitalName");
    s.commands = CommandPlacement::StackedRight;
    s.removeNothing = S("Please select a Hospitalization record to remove");
    s.removeQuestion = S("Delete selected Hospitalization record?");
    s.editNothing = S("Please select a Hospitalization record to edit");
    s.wipOrder = wip::Hospitalizations;
    s.wipControls = {S("tbHospitalName"), S("tbHospitalContact"), S("tbHospitalHidden")};
    return s;
}

// Turns typed text into the plain form of its leading number. Running it on its own result changes
// nothing for ordinary numbers ("072" gives "72", and "72" stays "72"), which matters because the
// box can be converted both on editingFinished and again by the leave check.
QString LivedToNumber(const QString& text) {
    if (text.trimmed().isEmpty())
        return text;
    // Blank text has already been returned as it is, so an entry left empty stays empty; text with
    // no leading number becomes "0".
    const QString number = conv::leadingNumberText(text);
    if (number.isEmpty())
        return QStringLiteral("0");
    const double value = number.toDouble();
    // A number beyond the range of a double, such as 1e999, converts to infinity. It goes back as
    // typed instead of being formatted as a word.
    if (!std::isfinite(value))
        return text;
    // Comparing with 0 also catches negative zero, so "-0" gives "0". Up to 15 significant digits
    // are kept, and larger values turn to exponent form in capitals: 1e5 gives "100000", 1e20
    // gives "1E+20".
    return QString::number(value == 0 ? 0.0 : value, 'g', 15).toUpper();
}

// The one section here whose hooks reach into the save: the Other check box and its text must
// agree, Lived To must be a number that fits, and the note carries a trailing blank in the
// database but not in the window.
SectionDescription familyMedicalSection() {
    SectionDescription s;
    s.word = S("FamilyMedical");
    s.table = S("FamilyMedical");
    s.place = RecordPlace::personal(SubTabFamilyMedicalHistory);
    s.ordered = true;
    s.tip = S("Double Click to edit record");
    // The other sections here leave these names at their defaults.
    s.names.setUp = S("SetuplvFamilyMedical");
    s.names.load = S("LoadTabPersonalInfoFamilyMedical");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Order"), 0, S("Order")},
        {S("Relationship"), 1400, S("FamilyRelation")},
        {S("Name"), 1400, S("Name")},
        {S("Health Status"), 1500, S("HealthStatus")},
        {S("Alzheimer's"), 1000, S("Alzheimers")},
        {S("Arthritis"), 800, S("Arthritis")},
        {S("Cancer"), 800, S("Cancer")},
        {S("Diabetes"), 850, S("Diabetes")},
        {S("Heart Condition"), 1300, S("Heart")},
        {S("Lung Disease"), 1200, S("Lung")},
        {S("Mental Illness"), 1200, S("Mental")},
        {S("Stroke"), 700, S("Stroke")},
        {S("Other"), 1200, S("Other")},
        {S("Died Of"), 1200, S("DiedOf")},
        {S("Lived To"), 900, S("LivedTo")},
        {S("Note"), 2500, S("Note")},
    };
    s.sortColumn = 1;
    EntryField relation = codeList(S("combFamilyMedicalFamilyRelation"), S("Relationship:"),
                                   S("FamilyRelation"), S("Relationship"), S("FamilyRelation"), 0, 0);
    relation.required = S("Please select a Family Medical History Relationship");
    relation.tip = S("Select a family relation or Enter a new one");
    relation.dropDownWidth = 150;
    EntryField name = box(S("tbFamilyMedicalName"), S("Name:"), S("Name"), S("Name"), 0, 1, false);
    name.required = S("Please enter the Family Member Name");
    name.span = 2;
    EntryField health = codeList(S("combFamilyMedicalHealthStatus"), S("Health Status:"), S("HealthStatus"),
                                 S("Health Status"), S("HealthStatus"), 1, 0);
    health.tip = S("Select a Health Status or Enter a new one");
    health.dropDownWidth = 150;
    // The conditions stand in three columns under the entries. "Other" edits no column: it shows
    // the Other box beside it, and Modify ticks it when the row has an Other.
    EntryField other = yesCheck(S("cbFamilyMedicalOther"), S("Other"), S(), S(), 4, 2);
    EntryField otherText = box(S("tbFamilyMedicalOther"), S(), S("Other"), S("Other"), 4, 2);
    // Shares grid row 4, column 2 with the check box and has no label, since the check box's own
    // text serves as one.
    otherText.beside = S("cbFamilyMedicalOther");
    otherText.chars = 30; // all its column holds
    EntryField livedTo = box(S("tbFamilyMedicalLivedTo"), S("Lived To:"), S("LivedTo"), S("Lived To"), 5, 1);
    // Made a number when left; the number must fit the column as the box does.
    livedTo.chars = 4;
    livedTo.characters = platform::Characters::Code;
    // The note is stored as typed with one blank behind it, never null.
    EntryField note = noteBox(S("tbFamilyMedicalNote"), S("Note"), 6);
    note.kind = FieldKind::RawLongText;
    note.span = 3;
    // The order is the page's, not the list's: Alzheimer's comes before Arthritis in the list but
    // after Stroke here. Column and caption link the two, not position. CheckedEntry::stored takes
    // an index into this list.
    s.fields = {
        relation,
        name,
        health,
        yesCheck(S("cbFamilyMedicalArthritis"), S("Arthritis"), S("Arthritis"), S("Arthritis"), 2, 0),
        yesCheck(S("cbFamilyMedicalCancer"), S("Cancer"), S("Cancer"), S("Cancer"), 2, 1),
        yesCheck(S("cbFamilyMedicalDiabetes"), S("Diabetes"), S("Diabetes"), S("Diabetes"), 2, 2),
        yesCheck(S("cbFamilyMedicalHeart"), S("Heart Condition"), S("Heart"), S("Heart Condition"), 3, 0),
        yesCheck(S("cbFamilyMedicalLung"), S("Lung Disease"), S("Lung"), S("Lung Disease"), 3, 1),
        yesCheck(S("cbFamilyMedicalMental"), S("Mental Illness"), S("Mental"), S("Mental Illness"), 3, 2),
        yesCheck(S("cbFamilyMedicalStroke"), S("Stroke"), S("Stroke"), S("Stroke"), 4, 0),
        yesCheck(S("cbFamilyMedicalAlzheimers"), S("Alzheimer's"), S("Alzheimers"), S("Alzheimer's"), 4, 1),
        other,
        otherText,
        box(S("tbFamilyMedicalDiedOf"), S("Died Of:"), S("DiedOf"), S("Died Of"), 5, 0),
        livedTo,
        note,
    };
    s.firstField = S("combFamilyMedicalFamilyRelation");
    s.removeNothing = S("Please select a Family Medical History record to remove");
    s.removeQuestion = S("Delete selected Family Medical History record?");
    s.editNothing = S("Please select a record to edit");
    s.wipOrder = wip::FamilyMedicalHistory;
    s.wipControls = {S("combFamilyMedicalFamilyRelation"), S("tbFamilyMedicalHidden"),
                     S("tbFamilyMedicalName")};

    // The control names must match those in the fields above, because the three boxes found here
    // are used directly. This has to run before afterModify, which counts on the toggled
    // connection.
    s.hooks.onInstall = [](SectionController& section) {
        auto* other = qobject_cast<QCheckBox*>(section.control(S("cbFamilyMedicalOther")));
        auto* otherText = qobject_cast<QLineEdit*>(section.control(S("tbFamilyMedicalOther")));
        // Hidden, the box keeps its place: nothing on the page moves when "Other" is ticked.
        QSizePolicy keep = otherText->sizePolicy();
        // sizePolicy() returns a copy, so the changed policy has to be set back on the box to take
        // effect.
        keep.setRetainSizeWhenHidden(true);
        otherText->setSizePolicy(keep);
        // toggled fires on a change of state only, so a check box that starts unticked would never
        // hide the box by itself.
        otherText->setVisible(false);
        // Every change of "Other", ClearFields and Modify included: cleared empties and hides the box.
        QObject::connect(other, &QCheckBox::toggled, otherText, [otherText](bool on) {
            // Emptying the box before it is hidden keeps a description the user can no longer see
            // from being saved in the Other column.
            if (!on)
                otherText->clear();
            otherText->setVisible(on);
        });
        auto* livedTo = qobject_cast<QLineEdit*>(section.control(S("tbFamilyMedicalLivedTo")));
        // The number that the text reads as replaces it; one longer than the box holds ("1e5") is
        // refused with a notice rather than stored cut to another number.
        const auto asNumber = [livedTo] {
            // Returns false without touching the box when the number is too long, so the user
            // finds the typed text still there to correct. With room for 4 characters, "1e99"
            // would become "1E+99", which is 5, and is refused.
            const QString number = LivedToNumber(livedTo->text());
            if (number.size() > livedTo->maxLength())
                return false;
            // An unchanged text is not set again, which leaves the cursor and undo history alone.
            if (number != livedTo->text())
                livedTo->setText(number);
            return true;
        };
        // The result is ignored here: a number that does not fit simply stays as typed, and the
        // leave check below gives the notice.
        QObject::connect(livedTo, &QLineEdit::editingFinished, livedTo, asNumber);
        // Converts once more itself, so its answer does not depend on whether editingFinished came
        // first. The controller is captured by reference and must outlive the check.
        platform::LeaveCheck::watch(livedTo, [livedTo, asNumber, &section](bool& asked) {
            if (asNumber())
                return true;
            asked = true;
            // The notice shows the converted number, not the typed text, so someone who typed 1e5
            // sees why it is too long: '100000'. The arg call applies to the last piece of text
            // alone.
            platform::MsgBox(
                S("'") + LivedToNumber(livedTo->text()) +
                    S("' does not fit Lived To: it holds at most %1 characters.").arg(livedTo->maxLength()),
                platform::mb::Information, section.host().session().AppTitle);
            return false;
        });
    };
    // Covers what a required entry can't express: Other needs a description only while its box is
    // ticked. Blanks alone do not count as one.
    s.hooks.check = [](const SectionDescription&, const QVector<FieldValue>& values, QString* failed) {
        if (ticked(values, S("cbFamilyMedicalOther")) &&
            textOfValue(values, S("tbFamilyMedicalOther")).trimmed().isEmpty()) {
            // The pointer is optional, as CheckEntry passes null by default; the name must be set
            // before the throw, which ends the check.
            if (failed)
                *failed = S("tbFamilyMedicalOther");
            throw platform::Error(platform::ValidationError,
                                  S("Please enter a description for Family Medical History Other"));
        }
    };
    // Works on the row itself, after the entry's values are in place. A new row takes the blank
    // even with an empty note, which is then stored as a single blank.
    s.hooks.beforeUpdate = [](platform::db::Recordset& row, bool added, const QString&) {
        // Only a note the window writes takes the blank: a note left as stored has it already.
        platform::db::Field& note = row[S("Note")];
        // Without the comparison, a save that left the note alone would turn "Stable " into
        // "Stable" with two blanks, growing by one each time and marking an unchanged row as
        // changed.
        if (added || note.value() != note.originalValue())
            note = note.value().toString() + QLatin1Char(' ');
    };
    s.hooks.afterModify = [](SectionController& section) {
        // The blank the save put behind the note is taken off again, so that saving the same note
        // again stores the same text.
        if (auto* note = qobject_cast<QPlainTextEdit*>(section.control(S("tbFamilyMedicalNote")))) {
            const QString text = note->toPlainText();
            // Takes off exactly one blank, so further blanks the user typed at the end of the note
            // stay.
            if (text.endsWith(QLatin1Char(' ')))
                note->setPlainText(text.chopped(1));
        }
        auto* otherText = qobject_cast<QLineEdit*>(section.control(S("tbFamilyMedicalOther")));
        // Read before the check box is set: unticking it runs the toggled handler, which clears
        // this box.
        const QString kept = otherText->text();
        auto* other = qobject_cast<QCheckBox*>(section.control(S("cbFamilyMedicalOther")));
        // The tick is derived from the stored text, since Other has no tick of its own in the
        // table. Ticking also shows the box through the handler.
        other->setChecked(!kept.trimmed().isEmpty());
        // Makes a difference for a text of blanks alone: it unticks a ticked box, the handler
        // clears the text, and this puts it back, so that opening the row does not alter the
        // entry.
        otherText->setText(kept);
    };
    return s;
}

} // namespace records::sections
