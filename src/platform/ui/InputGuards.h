#pragma once

#include <QString>

class QComboBox;

namespace platform {

// What the keyboard and the clipboard may do in every window, kept in one place for the whole
// program (installInputGuards, once, after the application object exists):
//
// - Paste (Ctrl+V, Shift+Insert, the middle button) into a one-line or multi-line text box takes
//   the clipboard's text, and nothing when the clipboard is empty or holds no text. Qt's own paste
//   is not used: with an empty clipboard it ends the program inside the text box.
// - Text boxes keep out characters that do not show as themselves (see HiddenCharacters.h), typed,
//   pasted or composed: one-line boxes turn tabs and line breaks into blanks, multi-line notes keep
//   them. What was left out is said in a tip at the box. Password boxes take what is typed.
// - A drop-down list chooses by the letters typed, whatever blanks its items begin with.
// - In a child window of the main window's workspace, Alt and a letter underlined on that window
//   (a button, a label's field, a tab) acts there; the main window's menus keep their letters
//   while no such control is active.
void installInputGuards();

// The tip shown when characters were left out of a text box.
inline const QString HiddenCharactersLeftOut =
    QStringLiteral("Characters that do not show as themselves (such as text-direction marks, "
                   "zero-width or control characters) were left out.");

// The index of the item of `box` that typing `typed` chooses, starting at `current`: the first
// item whose text, leading blanks aside, begins with it (without regard to case); the same letter
// typed again goes on to the next item that begins with it. -1 when none does.
int TypedChoice(const QComboBox* box, const QString& typed, int current);

} // namespace platform
