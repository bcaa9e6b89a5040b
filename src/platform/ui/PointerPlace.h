#pragma once

namespace platform {

// A press acts where it lands, also right after a question. A window learns where the pointer is
// over it only from moves: the controls that act on what lies under the pointer (a workspace
// window's close, maximize and minimize boxes in its title bar) find it there, and forget it when
// the window is told the pointer left, as it is while a modal window is up. When the modal window
// goes and the pointer has not moved, the window system sends no move (only an enter, or nothing),
// and the next press finds nothing under the pointer: a close box clicked again right after its
// question did nothing.
//
// So a press that comes to a window at a place no move told it of comes after a move to that place,
// with the buttons the pointer held before it, as the window system's move would have told it: the
// control under the pointer learns where the pointer is, and the press then acts there once. Nothing
// else is made here: no press and no release, and never into a window a modal one blocks (Qt hands
// such a window no press, and no move either).
//
// installPointerPlace() (once, after the application object exists; InputRules.h installs it with
// the program's other rules, in their order, first).
void installPointerPlace();

} // namespace platform
