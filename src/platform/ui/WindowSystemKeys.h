#pragma once

#include <QEvent>
#include <QString>
#include <Qt>

#include <functional>

namespace platform {

// A key of the window system, as the toolkit would hand it on.
struct WindowSystemKey {
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The keys the toolkit drops unseen: a key the window system sends to a window that a modal window
// blocks. The window system sends a key to the window that had the keys when it was typed; a window
// the program opens as modal right after (a lookup opened by the click a question made again, a
// question a command asks) blocks that window before the window system hands the keys on to it, and
// the toolkit drops what was typed ahead there before any of the program's rules sees it. Each such
// key is read here as the toolkit's platform reads it and handed to `taken` instead; it goes no
// further. Keys to any other window, and while a pop-up is open, pass untouched.
//
// Once, after the application object exists; nothing is watched on a platform other than X11.
void WatchKeysToBlockedWindows(std::function<void(const WindowSystemKey&)> taken);

} // namespace platform
