#pragma once

#include <QString>

class QWidget;

namespace platform {

// A short word at a box while the person types into it ("This box holds at most 20 characters.").
//
// The tip takes nothing from the person: the window system sends it no click (a click where it
// shows lands on whatever lies under it), it never takes the focus nor touches the box's caret or
// selection, and it stands where it covers no other control of the window (below the box, else
// above it, beside it, ...). It goes when the box loses the focus or is hidden, and after a few
// seconds. One tip shows at a time: a new one replaces the last.
void ShowBoxTip(QWidget* box, const QString& text);

// The tip on screen, or nullptr: its text and place, for the tests.
QWidget* ShownBoxTip();
QString ShownBoxTipText();
void HideBoxTip();

} // namespace platform
