#pragma once

#include "Reach.h"
#include "TextBoxes.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QWidget;

// Routines that windows call on their own controls: select an entry on focus, upper-case a box,
// clear or enable the controls of one section of a window, read a list cell by its column's
// caption, reset date pickers and tab controls, read a typed duration, and move the focus safely.
//
// A window's controls are its widgets that have an objectName (Qt's internal children, named
// "qt_...", and the parts of a composite control are not controls). A control's container is the
// nearest frame (QGroupBox or plain QFrame) or tab control around it, else the window.
//
// Control arrays: controls that share a name and differ by an index, such as one frame per tab. A
// widget joins an array through the dynamic property "index" (an int); its array name is its
// objectName without a trailing "_" + index, so "fraSettings_1" is element 1 of "fraSettings".

// What the routines tell controls apart by.
enum class ControlKind {
    TextBox,       // QLineEdit without an input mask
    RichTextBox,   // QPlainTextEdit, QTextEdit
    ComboBox,      // QComboBox (editable: a drop-down combo; not editable: a drop-down list)
    MaskedEdit,    // QLineEdit with an input mask (platform::MaskedEdit)
    DatePicker,    // platform::DatePicker, QDateTimeEdit
    CheckBox,      // QCheckBox
    OptionButton,  // QRadioButton
    CommandButton, // any other button
    Frame,         // QGroupBox, plain QFrame
    ListView,      // QTreeView (platform::ListView)
    TabControl,    // QTabWidget
    Other          // labels and everything else: left alone
};

ControlKind KindOf(const QWidget* control);
// The name and the array index of a control (no index when it is not part of an array).
QString ControlName(const QWidget* control);
std::optional<int> ControlIndex(const QWidget* control);
// Every control of the window, in the window's own order (depth first, in creation order).
QList<QWidget*> WindowControls(QWidget* window);
// The container of a control inside `window`: a frame, a tab control, or the window itself.
QWidget* ControlContainer(const QWidget* control, QWidget* window);

// Upper-cases the box's text and puts the caret at its end.
void UpperCaseText(QLineEdit* box);
// Puts a path chosen in a file dialog into the box it fills and the keys there: the whole path,
// the caret at its end, nothing selected, so what is typed next goes behind it.
void ShowChosenPath(QLineEdit* box, const QString& path);
// Empties a masked box, keeping its mask.
void ClearMEB(QWidget* control);

// Clears the controls of one section of `window`: those whose name does not occur (without regard
// to case) in `exclusion`, whose container is named `containerName` ("" for any container) and, when
// that container is an element of a control array, is element `containerIndex`. Text boxes, rich
// text boxes and drop-down combos are emptied, masked boxes emptied with their mask kept, check
// boxes unchecked; a date picker takes the present date and time, and one that shows a check box is
// then left without a date. Frames of another name inside the section are cleared too (their own
// arrays' elements excepted). Drop-down lists and other kinds are left alone.
void ClearControls(QWidget* window, const QString& containerName, const QString& exclusion,
                   int containerIndex);
// Clears one control as ClearControls does (a frame is left alone).
void ClearControl(QWidget* control);
// Enables or disables the same selection of controls (frames inside included).
void SetControlsEnableProperty(QWidget* window, bool enabled, const QString& containerName,
                               const QString& exclusion, int containerIndex);
// Enables or disables one control. Entry boxes, combo boxes, masked boxes and lists also take the
// background of an entry (enabled) or of a button face (disabled); frames, buttons, check boxes
// and date pickers change only their state; other kinds are left alone.
void SetControlsEnablePropertySub(QWidget* control, bool enabled);
// The list's chosen rows stay marked as they are while another control has the focus.
void KeepSelectionVisible(QWidget* list);

// "Yes" for a checked or grayed box (value 1 or 2); for an unchecked one "No" when `sayNo`, else "".
QString CheckBoxToYesNo(int value, bool sayNo);
QString CheckBoxToYesNo(const QCheckBox* box, bool sayNo);
// 1 when the text holds a "y" in either case ("Yes", "Y"), else 0.
short YesNoToFlag(const QString& text);

// The 0-based index of the first column whose caption equals `caption` without regard to case
// (column 0 is the row's own text); -1 when none.
int GetLVColIndex(const QTreeWidget* list, const QString& caption);
// The text of row `itemIndex` (1-based) under the column with that caption. A caption that names
// no column, or a row that does not exist, raises 35600 "Index out of bounds".
QString GetLVData(const QTreeWidget* list, int itemIndex, const QString& caption);

// Rewrites a typed duration as minutes: "2h" 120, "1.5 h" 90, "2d" 2880, "45" 45, "abc" 0.
void MinuteField(QLineEdit* box);
// A number as plain decimal text: no grouping, a fraction only when there is one.
QString PlainNumberText(double value);

// Every date picker of the window takes the present date and time; one that shows a check box is
// then left without a date.
void ResetDTPControls(QWidget* window);
// Every tab control of the window shows its first tab.
void ResetTabsTo0(QWidget* window);
// Restores the window when it is minimised and gives the control the focus; never fails.
void FocusControl(QWidget* window, QWidget* control);
// A page (or a frame on it) names the control it starts on with this property (its object name): a
// section's first entry field, which comes after the section's list in the tab order.
inline constexpr const char* FirstEntryProperty = "kvFirstEntry";
// The window's first entry field or list in its tab order (buttons and tab strips are passed over,
// and a list without rows when an entry follows it); in a window of settings alone, its first
// check box or option; the control a page names with FirstEntryProperty, where it can take the
// keys, comes first. nullptr when there is none.
QWidget* FirstEntry(QWidget* window);
// Whether the keys the window (or page) already holds in one of its entries stay there.
enum class EntryChoice {
    KeepChosen, // the window chose its entry (a list without rows does not count)
    Anew,       // the page is visited anew: its first entry gets them, wherever the toolkit put them
};
// Puts the focus on the window's (or page's) first entry field or list, unless the focus is on one
// of its entries already and `choice` keeps it, for `reason` (a page turned by a key gets it as a Tab
// gives it: a box shows its text selected). A box that gets the focus anew shows its text selected,
// also while its window is not active yet. A list in focus without a current row gets its first row
// (ChooseFirstRow).
void FocusFirstEntry(QWidget* window, Qt::FocusReason reason = Qt::OtherFocusReason,
                     EntryChoice choice = EntryChoice::KeepChosen);
// Gives the keys back to the control of `window` (or page) that had them last, where it can still
// take them, else to its first entry (FocusFirstEntry), for `reason`.
void FocusLastEntry(QWidget* window, Qt::FocusReason reason = Qt::OtherFocusReason);
// A list with rows and none current makes its first row current and chosen, so that the row it
// shows as current is the one its commands act on; where several rows may be chosen, the row is
// only marked.
void ChooseFirstRow(QAbstractItemView* view);
// Closes a window as its close box does: in the main window's workspace its frame closes, so the
// window leaves the workspace and the Window menu; elsewhere the window itself. The window may
// refuse (an unfinished entry): false then.
bool CloseWindowFrame(QWidget* window);
// Runs `act` once no modal window keeps the person from `window`: at once when none does. Else the
// modal window that does, which waits for an answer, is brought forward, and `act` runs when it
// has gone, and every one that came over the window meanwhile; nothing runs when `window` goes
// first. A window opened from outside (the alert window's go-to) so opens where the person can use
// it, never underneath a dialog.
void WhenNotBlocked(QWidget* window, std::function<void()> act);
