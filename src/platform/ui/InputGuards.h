#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace platform {

// What the keyboard and the clipboard may do in every window, kept in one place for the whole
// program (installInputGuards, once, after the application object exists; InputRules.h installs it
// with the program's other rules, in their order):
//
// - Paste (Ctrl+V, Shift+Insert, the middle button) into a one-line or multi-line text box takes
//   the clipboard's text, and nothing when the clipboard is empty or holds no text. Qt's own paste
//   is not used: with an empty clipboard it ends the program inside the text box.
// - Text boxes keep out characters that do not show as themselves (see HiddenCharacters.h), typed,
//   pasted or composed: one-line boxes turn tabs and line breaks into blanks, multi-line notes keep
//   them, a file name box keeps tabs. What was left out is said in a tip at the box. Password boxes
//   take what is typed.
// - A drop-down list chooses by the letters typed, whatever blanks its items begin with.
// - A one-line box with a length limit says so at the box when it is full and a key is typed, and
//   when a pasted text is longer than it takes (the text is cut where the box ends).
// - Tab leaves a multi-line note as it leaves every other box; Ctrl+Tab types a tab there.
// - Ctrl+Tab and Ctrl+Page Down go to the next tab page of the window, Ctrl+Shift+Tab and
//   Ctrl+Page Up to the previous one: the pages of its tab controls and of their sub-tabs in one
//   round, with the focus on the first entry of the page shown. The control left is checked first
//   (see LeaveCheck).
// - In a child window of the main window's workspace, Alt and a letter underlined on that window
//   (a button, a label's field, a tab) acts there; the main window's menus keep their letters
//   while no such control is active. (The toolkit counts the menu bar's letters and the window's
//   alike: a letter both use would only move the keys between them.)
// - A letter with Alt that names nothing on the window types nothing (under X11 the key carries
//   the letter's text, which a text box would type). AltGr is no Alt.
// - A label whose field cannot take the keys (it is disabled) is greyed with it, so that its letter
//   names nothing: a letter two labels share goes to the field that can take the keys, at once.
void installInputGuards();

// The tip shown when characters were left out of a text box.
inline const QString HiddenCharactersLeftOut =
    QStringLiteral("Characters that do not show as themselves (such as text-direction marks, "
                   "zero-width or control characters) were left out.");

// The tip shown at a one-line box that is full (its length is its column's): when a key is typed
// there, and with the second part when a pasted text was cut where the box ends.
inline const QString BoxHoldsAtMost = QStringLiteral("This box holds at most %1 characters.");
inline const QString BoxHoldsAtMostPasted = QStringLiteral(" The rest of the pasted text was left out.");

// The index of the item of `box` that typing `typed` chooses, starting at `current`: the first
// item whose text, leading blanks aside, begins with it (without regard to case); the same letter
// typed again goes on to the next item that begins with it. -1 when none does.
int TypedChoice(const QComboBox* box, const QString& typed, int current);

} // namespace platform
