#pragma once

class QWidget;

namespace platform {

// Where the keys go when a window of the program closes, decided here for every window, whatever
// closes it (a button, Escape, the close box, the program): what the toolkit leaves to the window
// manager, and no window manager does where none runs (installKeysBack, once, after the application
// object exists; InputRules.h installs it with the program's other rules, in their order).
//
// A window that goes while it has the keys (a question answered, a dialog, a file dialog, a report's
// preview, a lookup) gives them to the window beneath it and is taken off the screen in one go
// (WindowSystemKeys.h), so that what the person types on is never sent to no window, also where a
// window manager would hand them on only later, or back to a window on its way too: the window it
// belongs to, else the window of the program that had the keys before it and still shows. A window beneath
// that a modal window still blocks gives way to that modal window. A window that goes without the
// keys leaves them where they are: with another window of the program, or with another program the
// person went to, also a moment ago, before the program read it. Windows that never take the keys (pop-up
// lists, menus, tips) are left alone; an open pop-up hands the keys back to its own window.
void installKeysBack();

// The window the person is in: the active one, or, while no window of the program is active (a box
// that has just been answered, and the window system hands the keys back a moment later), the window
// of the program that had the keys last and still shows. nullptr when there is none.
QWidget* ActiveShownWindow();

} // namespace platform
