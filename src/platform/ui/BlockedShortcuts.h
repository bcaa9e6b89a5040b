#pragma once

namespace platform {

// A command's shortcut (a button's access key, a shortcut of a window, a menu item's) never acts on
// a window that a modal window blocks: what the toolkit does not make sure of. It matches a shortcut
// against the window it counts as active, and a modal window on its way to the screen (a question a
// command asks) is not that window yet for a moment, while keys already reach it: an access key held
// down repeats, and a repeat pressed its button again behind the question the first press asked,
// which asked again on top. The modal window and what is part of it (its own pop-ups, a box it asks)
// keep their shortcuts, and so does an open pop-up.
//
// installBlockedShortcuts() (once, after the application object exists; InputRules.h installs it
// with the program's other rules, in their order).
void installBlockedShortcuts();

} // namespace platform
