#pragma once

#include "platform/ui/Twips.h"
#include "records/data/RecordPlaces.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace platform::db {
class Connection;
class Recordset;
} // namespace platform::db

// What a detail section of the record window is, as data: its table, list, entry fields, messages
// and rules. One store and one controller run every section from such a description; a section's
// few departures are hooks beside its data.
namespace records::sections {

// How a list cell shows its column's value.
enum class CellFormat {
    Text,        // the stored text, "" for null
    Date,        // "mm/dd/yyyy", with a hidden companion column holding "yyyymmdd"
    Phone,       // digits shown through the phone pattern
    Zip,         // digits shown through the zip pattern
    GeneralDate, // a date and time as general text: the date, and the time of day when not midnight
};

struct ListColumn {
    QString caption;
    int twips = 0;  // 0 hides the column
    QString source; // the table column shown; "" for a column the row routine does not write
    CellFormat format = CellFormat::Text;
};

// How an entry control edits its column, and so how its value is written.
enum class FieldKind {
    Text,         // one-line box; trimmed, "" stored as the column allows, cut to the column's size
    RawText,      // one-line box written as typed
    LongText,     // several lines with a scroll bar; trimmed like Text
    RawLongText,  // several lines with a scroll bar, written as typed
    CodeList,     // a code-list box of a CodeTable list; trimmed like Text
    Masked,       // a masked box: its digits only, written like Text
    OptionalDate, // a date picker with a check box: its date, null while it shows none
    DateTime,     // a date picker holding a date and time, always set
    YesCheck,     // a check box: "Yes" when ticked, null when not
};

// How a code-list box adds a typed code the list does not hold: the code-table quick add, or as a
// check-list code (every person gets a "No" answer for it).
enum class CodeRoute { QuickAdd, CheckListCode };

struct EntryField {
    QString control; // object name of the entry control
    QString label;   // its label on the page ("" for none)
    QString column;  // the table column it edits; "" for a control that edits none
    QString caption; // the list column that shows it (for the modify step)
    FieldKind kind = FieldKind::Text;
    int maxLength = 0; // 0: the column's size from the table definitions; -1: no limit
    QString required;  // message when it is left blank; "" when optional
    QString eitherOf;  // a second control that satisfies the same check when filled
    bool selectAllOnFocus = false;
    // Place on the page: row and column of a grid of label and entry pairs (two columns mostly);
    // span 2 for the whole width of a two-column page, 3 of a three-column one. A label stands
    // just before its entry; the entries of a column share the page's width with the others.
    int row = 0;
    int gridColumn = 0;
    int span = 1;    // grid columns of entries taken (the entry also covers the labels between)
    int rowSpan = 1; // rows taken (a note box reaching down beside other entries)
    // The control this entry stands beside, with its label, in that control's place (row and
    // column are then not used): two dates side by side in one column, a box beside its check box.
    QString beside;
    // A box as wide as this many characters rather than its place (a state, an age, a description
    // beside its check box), of the kind `characters` says; 0 fills the place, up to what its column
    // holds (or what a person commonly types into a long one). Dates, masked boxes and check boxes
    // always take their own width.
    int chars = 0;
    platform::Characters characters = platform::Characters::Text;
    // Code-list boxes: the CodeTable list and how a new code is added. The box holds what its
    // column holds, and no more than a code.
    QString codeList;
    CodeRoute route = CodeRoute::QuickAdd;
    int dropDownWidth = 0; // pixels; 0 leaves it
    QString mask;          // masked boxes
    QString tip;           // the control's tool tip ("" for none)
};

// When the section's loader runs.
enum class LoadPolicy {
    OncePerWindow,       // the first visit; set-up and rows once
    EveryVisitWithSetUp, // every visit: set-up again, rows again
    EveryVisitRowsOnly,  // set-up once, then at every visit the rows only (through the row filter)
};

enum class RemovePolicy {
    Delete,           // the row is deleted
    DeleteWithMirror, // the row and its mirror (hook) in one transaction
    SoftDelete,       // Status becomes 0
};

enum class HeaderRule { KeepDirection, DateCompanions, NewColumnAscending };

// Where the Add, Remove and Modify commands stand: in a row under the entries, or stacked at the
// right of the entries.
enum class CommandPlacement { RowBelow, StackedRight };

// The names under which the section's routines report, as the error boxes and the log show them.
struct SectionNames {
    QString load;        // "LoadTab" + word
    QString setUp;       // "SetUplv" + word
    QString showRow;     // "AddTolv" + word
    QString addClick;    // "comlv" + word + "Add_Click"
    QString save;        // "lv" + word + "Add"
    QString removeClick; // "comlv" + word + "Remove_Click"
    QString edit;        // "Editlv" + word
};

struct SectionDescription;
class SectionController;

// One entry field's value as the entry area holds it: text (masked boxes: their digits), a date
// (null for none) or a check box's state.
struct FieldValue {
    QString control;
    QVariant value;
};

// The departures a section may need. Every hook is optional; the store and the controller run them
// at the points named.
struct SectionHooks {
    // Wires what the section adds to its page, once, after the controls are built (a check box that
    // shows a box, a box that turns its text into a number when left).
    std::function<void(SectionController&)> onInstall;
    // A check of the section's own, after the required entries passed: throw
    // platform::Error(ValidationError, message) and name the control to focus in `failedControl`.
    std::function<void(const SectionDescription&, const QVector<FieldValue>&, QString* failedControl)> check;
    // Writes further columns into the row being stored, before it is updated (the user who entered
    // or changed it, a status). `added` tells a new row from a changed one; `userID` is the user who
    // saves it.
    std::function<void(platform::db::Recordset& row, bool added, const QString& userID)> beforeUpdate;
    // After the list set-up, at every set-up (a filter box of the section's own filled).
    std::function<void(SectionController&)> afterSetUp;
    // Changes the cells of the saved row before the list shows them (a cell shown as typed).
    std::function<void(SectionController&, QStringList& cells)> shownCells;
    // An extra condition of the load ("Status = ?", joined with And), appending its bound values.
    std::function<QString(SectionController&, QVariantList& params)> rowFilter;
    // After the row was stored (inside the save, before the list row is shown). The row and what
    // this hook writes are one transaction: a failure here leaves neither.
    std::function<void(platform::db::Connection&, const SectionDescription&, int rowID)> afterStore;
    // The rows that leave with a removed row (DeleteWithMirror), run in the same transaction, just
    // before the row is deleted (so the hook can still read it).
    std::function<void(platform::db::Connection&, int rowID)> removeMirror;
    // After the modify step filled the entry fields.
    std::function<void(SectionController&)> afterModify;
    // After a code was added to one of the section's code lists.
    std::function<void(SectionController&, const QString& control, const QString& code)> afterQuickAdd;
};

struct SectionDescription {
    QString word;                                     // "Insurance": the word in every name of the section
    QString table;                                    // "CaseInsurance"
    QString ownerColumn = QStringLiteral("PeopleID"); // "" for a table not owned by a person
    RecordPlace place;
    bool ordered = false;        // a hidden "Order" column and table column
    QString tip;                 // the list's tool tip
    QVector<ListColumn> columns; // in list order, "ID" (or "Id") first
    int sortColumn = 1;          // after set-up; -1 leaves the list's own
    HeaderRule headerRule = HeaderRule::KeepDirection;
    QVector<EntryField> fields; // in the order they are written; Tab takes them by their places
    QString firstField;         // the control that takes the focus after a save
    // The three messages: nothing selected to remove, the remove question, nothing selected to edit.
    QString removeNothing;
    QString removeQuestion;
    QString editNothing;
    int removeNothingStyle = 64;
    int removeQuestionStyle = 4 + 256; // Yes and No, No the default, no icon
    int editNothingStyle = 64;
    // The unfinished-entry test: its place in the walk and the controls that make an entry unfinished.
    int wipOrder = 0;
    QStringList wipControls;
    LoadPolicy load = LoadPolicy::OncePerWindow;
    RemovePolicy remove = RemovePolicy::Delete;
    // The columns that name the user who added the row and who changed it last ("" for none);
    // neither counts as a change of its own.
    QString enteredByColumn;
    QString modifiedByColumn;
    CommandPlacement commands = CommandPlacement::RowBelow;
    QString addCaption = QStringLiteral("&Add"); // the Add command's captions
    QString updateCaption = QStringLiteral("&Update");
    SectionNames names; // filled from the word where left empty
    SectionHooks hooks;

    // Control names that do not follow the word ("butlvCaseNoteAdd"); "" takes the derived name.
    struct ControlNames {
        QString list, hidden, add, remove, modify;
    } controlNames;

    // Control names derived from the word, unless written out above.
    QString listName() const { return pick(controlNames.list, QStringLiteral("lv") + word); }
    QString hiddenName() const {
        return pick(controlNames.hidden, QStringLiteral("tb") + word + QStringLiteral("Hidden"));
    }
    QString addName() const {
        return pick(controlNames.add, QStringLiteral("comlv") + word + QStringLiteral("Add"));
    }
    QString removeName() const {
        return pick(controlNames.remove, QStringLiteral("comlv") + word + QStringLiteral("Remove"));
    }
    QString modifyName() const {
        return pick(controlNames.modify, QStringLiteral("comlv") + word + QStringLiteral("Modify"));
    }
    // The names with the defaults filled in.
    SectionNames routineNames() const;
    const EntryField* field(const QString& control) const;

private:
    static QString pick(const QString& given, const QString& derived) {
        return given.isEmpty() ? derived : given;
    }
};

} // namespace records::sections
