#pragma once

namespace platform {

// Where the keys are as a window opens and as a list takes them, kept in one place for the whole
// program (installOpeningKeys, once, after the application object exists; InputRules.h installs it
// with the program's other rules, in their order):
//
// - A dialog of the program opens with the keys in its first entry (FirstEntry in
//   ControlUtilities.h): a box or a list, or on a page of settings alone its first check box, so
//   that typing, the arrows or Space act at once; never on a tab strip or a command. A dialog that
//   puts the focus into one of its entries itself keeps that choice. The toolkit's own dialogs
//   (messages, file and print dialogs) keep theirs.
// - Where the keys go back to as a window closes is KeysBack's (KeysBack.h).
// - A window of the main window's workspace that comes forward with the keys on its frame (its
//   window got them back from a dialog that closed as it opened) gives them to its first entry, or
//   to the entry it had; a press on its title bar keeps them on the frame.
// - A tab page that comes forward (a click on its tab, Ctrl+Tab, the program) while the keys are in
//   its tab control gives them to its first entry, as a Tab does (a box shows its text selected),
//   unless they are on one of its entries already: never to a command's button the page had last
//   (Delete), nor to the page itself, where typing goes nowhere. On the tab strip they stay.
// - A list that gets the keys, by the keyboard or from the program, while it has rows and none is
//   current makes its first row current and chosen: the row it shows as current is the one its
//   commands act on. Where choosing several rows is what the list is for, the row is only marked.
//   A click chooses its own row; the toolkit's dialogs (a file dialog's places and files) choose
//   their own.
void installOpeningKeys();

} // namespace platform
