/*
 * Supplies the record window's sections as data and turns them into installers. The descriptions
 * are built once, on the first call that asks for them, and then shared by the look-up by word and
 * by the installers. Each installer hands its description to InstallSection by reference, and the
 * controller keeps that reference, so a description has to outlive every window. The insurance
 * section is written out here; the others come from their own builder functions. Routine names
 * left empty in a description are derived on request, without changing the description.
 */
#include "SectionDescriptions.h"

#include "SectionController.h"
#include "descriptions/CareSections.h"
#include "descriptions/HealthSections.h"
#include "descriptions/PersonDetailSections.h"
#include "records/RecordWindowHost.h"

namespace records::sections {

// Works on a copy, so a name written out in the description wins and only empty ones are derived.
// For the word "Insurance", load becomes "LoadTabInsurance" and save "lvInsuranceAdd".
SectionNames SectionDescription::routineNames() const {
    SectionNames n = names;
    auto fill = [](QString& name, const QString& value) {
        if (name.isEmpty())
            name = value;
    };
    fill(n.load, QStringLiteral("LoadTab") + word);
    fill(n.setUp, QStringLiteral("SetUplv") + word);
    fill(n.showRow, QStringLiteral("AddTolv") + word);
    // Built from the control's name rather than the word, so a control name written out in
    // controlNames carries over: "butlvCaseNoteAdd" gives "butlvCaseNoteAdd_Click".
    fill(n.addClick, addName() + QStringLiteral("_Click"));
    fill(n.save, QStringLiteral("lv") + word + QStringLiteral("Add"));
    fill(n.removeClick, removeName() + QStringLiteral("_Click"));
    fill(n.edit, QStringLiteral("Editlv") + word);
    return n;
}

// The pointer leads into this description's own fields, so it is valid only while they stay
// unchanged; nullptr when no field has that exact name.
const EntryField* SectionDescription::field(const QString& control) const {
    for (const EntryField& f : fields) {
        if (f.control == control)
            return &f;
    }
    return nullptr;
}

namespace {

using S = QString;

// What is not set here keeps its default: rows belong to a person through PeopleID, load on the
// first visit only, and are deleted outright on removal.
SectionDescription insurance() {
    SectionDescription s;
    s.word = S("Insurance");
    s.table = S("CaseInsurance");
    s.place = RecordPlace::records(TabInsurance);
    s.tip = S("Double click to modify insurance");
    s.columns = {
        {S("ID"), 0, S("ID")},
        {S("Company"), 2000, S("Company")},
        {S("Agent"), 1500, S("Agent")},
        {S("Phone"), 1400, S("Phone")},
        {S("Fax"), 1400, S("Fax")},
        {S("Policy"), 1500, S("PolicyNumber")},
        {S("Group"), 1500, S("GroupNumber")},
        {S("Beneficiary"), 1500, S("Beneficiary")},
        {S("Relationship"), 1500, S("Relationship")},
        {S("Address"), 2000, S("Address")},
        {S("City/State/Zip"), 3000, S("CityStateZip")},
        {S("Note"), 2500, S("Note")},
    };
    s.sortColumn = 1;
    // The caption must equal a list column's caption, since the store pairs the two by that text
    // when it compares a row as read with the entry. The policy box, for example, writes
    // PolicyNumber but is matched through "Policy", at index 5 of the columns.
    auto text = [](S control, S label, S column, S caption, int row, int col, bool selectAll = true) {
        EntryField f;
        f.control = control;
        f.label = label;
        f.column = column;
        f.caption = caption;
        f.row = row;
        f.gridColumn = col;
        f.selectAllOnFocus = selectAll;
        return f;
    };
    // The boxes row by row, as Tab takes them; the store writes them in this order.
    EntryField company =
        text(S("tbInsuranceCompany"), S("Company:"), S("Company"), S("Company"), 0, 0, false);
    company.required = S("Please enter the Company");
    EntryField agent = text(S("tbInsuranceAgent"), S("Agent:"), S("Agent"), S("Agent"), 0, 1);
    agent.maxLength = 50; // the column holds 100, the box takes 50
    EntryField note = text(S("tbInsuranceNote"), S("Note:"), S("Note"), S("Note"), 5, 0, false);
    note.kind = FieldKind::LongText;
    note.span = 2;
    s.fields = {
        company,
        agent,
        text(S("tbInsuranceAddress"), S("Address:"), S("Address"), S("Address"), 1, 0),
        text(S("tbInsuranceCSZ"), S("City/St/Zip:"), S("CityStateZip"), S("City/State/Zip"), 1, 1),
        text(S("tbInsurancePhone"), S("Phone:"), S("Phone"), S("Phone"), 2, 0),
        text(S("tbInsuranceFax"), S("Fax:"), S("Fax"), S("Fax"), 2, 1),
        text(S("tbInsurancePolicy"), S("Policy #:"), S("PolicyNumber"), S("Policy"), 3, 0),
        text(S("tbInsuranceGroup"), S("Group #:"), S("GroupNumber"), S("Group"), 3, 1),
        text(S("tbInsuranceBeneficiary"), S("Beneficiary Name(s):"), S("Beneficiary"), S("Beneficiary"), 4,
             0),
        text(S("tbInsuranceRelationship"), S("Relationship(s):"), S("Relationship"), S("Relationship"), 4, 1),
        note,
    };
    s.firstField = S("tbInsuranceCompany");
    s.removeNothing = S("Please select a Insurance record to remove");
    s.removeQuestion = S("Delete selected Insurance?");
    s.editNothing = S("Please select a Insurance record to edit");
    s.wipOrder = wip::Insurance;
    // The hidden box holds the row's ID during a modify, so it is listed beside the company.
    s.wipControls = {S("tbInsuranceCompany"), S("tbInsuranceHidden")};
    return s;
}

} // namespace

// The vector is static and const, so its elements never move and references or pointers to them
// stay good.
const QVector<SectionDescription>& SectionDescriptions() {
    // One section a line, so that sections added side by side merge cleanly.
    // clang-format off
    static const QVector<SectionDescription> descs = {
        insurance(),
        familyMedicalSection(),
        familyContactsSection(),
        physiciansSection(),
        officeVisitsSection(),
        hospitalStaysSection(),
        medicationsSection(),
        specialContactsSection(),
        employersSection(),
        childrenSection(),
        allergySection(),
        immunizationSection(),
        assistiveItemSection(),
        caseNoteSection(),
    };
    // clang-format on
    return descs;
}

const SectionDescription* findSectionDescription(const QString& word) {
    for (const SectionDescription& s : SectionDescriptions()) {
        if (s.word == word)
            return &s;
    }
    return nullptr;
}

QVector<SectionInstaller> SectionInstallers() {
    QVector<SectionInstaller> installers;
    for (const SectionDescription& desc : SectionDescriptions())
        installers.append([&desc](RecordWindowHost& host) { InstallSection(host, desc); });
    return installers;
}

} // namespace records::sections
