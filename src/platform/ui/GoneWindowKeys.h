#pragma once

namespace platform {

// A window of the program that goes while the person types on (a question answered, a list or a
// dialog closed) leaves the window system sending it the keys typed until the window below has them
// back: they come to the program after the window has gone, and the toolkit would throw them away.
// They go to the window the keys went back to instead, in the order typed, as if typed there. Only
// the X11 window system addresses keys to a window this way; elsewhere this does nothing.
// Installed once, with the program's other rules for keys (InputRules.h).
void installGoneWindowKeys();

} // namespace platform
