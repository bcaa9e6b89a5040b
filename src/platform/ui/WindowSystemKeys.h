#pragma once

#include <QEvent>
#include <QString>
#include <Qt>

#include <functional>

class QWindow;

namespace platform {

// A key of the window system, as the toolkit would hand it on.
struct WindowSystemKey {
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    unsigned long time = 0; // the window system's time of the key, in milliseconds
};

// The keys the toolkit drops unseen. The window system sends a key to the window that had the keys
// when it was typed, and the program reads it later, when it is done with what came before:
// - a window the program opened as modal meanwhile (a lookup opened by the click a question made
//   again, a question a command asks) blocks the window the key was sent to;
// - a window shown behind a modal one (the main window behind the log-in) has the keys from the
//   window system for a moment, before the modal one gets them back: the keys typed meanwhile are
//   sent to a blocked window;
// - the window it was sent to is destroyed meanwhile (a dialog closed by the key before, and its
//   choice worked on before the window system handed the keys to the window beneath).
// The toolkit drops such a key before any of the program's rules sees it. Each is read here as the
// toolkit's platform reads it and handed to `taken` instead; it goes no further. Keys to any other
// window, and while a pop-up is open, pass untouched. A key taken here may be read before keys typed
// earlier that the toolkit has read but not handed on yet: it carries the window system's time, by
// which the keys go on in the order typed.
//
// Once, after the application object exists; nothing is watched on a platform other than X11.
void WatchKeysTheToolkitDrops(std::function<void(const WindowSystemKey&)> taken);

// Gives `to` the keys and takes `hiding` off the screen in one go, where the window system lets the
// program move the keys among its own windows (X11): no moment is left in which the keys are with no
// window of the program, where a window manager asked to hand them on would do so later and lose
// what is typed meanwhile. Elsewhere `to` is asked to become active. Nothing is done for a window
// `to` that is not on the screen, nor while the window system has the keys with another program
// (the person went there a moment ago, and the program has not read it yet): the toolkit then takes
// `hiding` away as it does any window.
void HideGivingKeysTo(QWindow* hiding, QWindow* to);

} // namespace platform
