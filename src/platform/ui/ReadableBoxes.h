#pragma once

namespace platform {

// How every box of the program reads, kept in one place (installReadableBoxes, once, after the
// application object exists). It is no rule for keys: it watches boxes being shown and the focus
// coming and going, and never takes an event.
//
// - A one-line box shows a text the program puts into it (a loaded value, a row taken up for
//   modifying, a choice from a list) from its first character, as a person reads it. Qt leaves
//   the caret behind the last character, which scrolls a text longer than the box so that only its
//   end shows ("aximilian-Christopher"), also when the program puts the same text in again (a
//   save shows what it stored). What is typed, and a box that has the focus, keep Qt's caret. A box
//   the person leaves for another control (Tab, a click) shows its text from the start again, as a
//   saved value reads; one left for a message or a menu, which give the keys back to it, keeps its
//   caret and selection meanwhile. A name a list opens for editing in place (a new folder's) keeps
//   the selection it opens with, so that what is typed replaces it.
// - A message box breaks a run of characters too long for a line (a long file name, a path) where
//   the line ends, after a separator of the path where it can, instead of letting it run past its
//   right edge: the box breaks lines between words only. What is copied from it is the text as
//   written.
// - The frame of a list or a note box is drawn whole at any screen scale. The style draws it as a
//   line of one pixel on the box's edge; at a scale such as 1.25 the edge falls between two screen
//   pixels, and the line was cut away with the half outside the box, so that a note or a list lost
//   its top or left edge depending on where the layout put it. It is drawn inside the edge.
void installReadableBoxes();

} // namespace platform
