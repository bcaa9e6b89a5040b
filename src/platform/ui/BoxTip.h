#pragma once

#include <QString>

class QWidget;

namespace platform {

// A short word at a box while the person types into it ("This box holds at most 20 characters.").
//
// The tip takes nothing from the person. It is part of the box's window and lets every click
// through to the control under it, whichever side of the box it stands on; it never takes the focus
// nor touches the box's caret or selection. Its text always shows whole (in one line, or wrapped to
// the window's width), it never covers the box or the label that names it, and it stands where it
// covers no other control where there is such a place (below the box, else above it, beside it,
// ...). It goes when the box loses the focus, moves or is hidden, and after a few seconds. One tip
// shows at a time: a new one replaces the last.
void ShowBoxTip(QWidget* box, const QString& text);

// The tip on screen, or nullptr: its text and place, for the tests.
QWidget* ShownBoxTip();
QString ShownBoxTipText();
void HideBoxTip();

} // namespace platform
