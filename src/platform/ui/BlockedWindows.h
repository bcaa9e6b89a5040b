#pragma once

namespace platform {

// A window that a modal window blocks gets no key, click, shortcut or wheel turn, whoever sends it:
// what the toolkit makes sure of for what the window system sends to such a window, but not for a
// shortcut of a window that still counts as the active one while the modal window is on its way
// to the screen (an access key held down repeats, and each repeat pressed its button again, behind
// the question the first press asked), nor for what the program sends itself. The modal window and
// what is part of it (its own pop-ups, a box it asks) are not blocked; open pop-ups and menus keep
// their keys.
//
// installBlockedWindows() (once, after the application object exists; InputRules.h installs it with
// the program's other rules, in their order: first).
void installBlockedWindows();

} // namespace platform
