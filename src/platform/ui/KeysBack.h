#pragma once

class QWidget;

namespace platform {

// Where the keys go when a window of the program closes, decided here for every window, whatever
// closes it (a button, Escape, the close box, the program) and whether or not a window manager runs
// (installKeysBack, once, after the application object exists; InputRules.h installs it with the
// program's other rules, in their order):
//
// - A window that goes while it has the keys (a question answered, a dialog, a file dialog, a
//   report's preview, a lookup) hands them to the window beneath it before the window system takes
//   it off the screen, so that what the person types on is never sent to no window: the window it
//   belongs to, else the one that had the keys as it came, else the modal window still open. A
//   window beneath that a modal window still blocks gives way to that modal window.
// - A moment later the window beneath is made active when no window of the program is by then (no
//   window manager handed the activation back, or the window went without the keys); a window the
//   person or the program went to meanwhile keeps them.
// - Windows that never take the keys (pop-up lists, menus, tips) are left alone; an open pop-up
//   hands the keys back to its own window.
void installKeysBack();

// The window that gets the keys when `closing` goes (see above); nullptr when none is left.
QWidget* WindowBeneath(const QWidget* closing);

} // namespace platform
