#pragma once

// A click where a person's pointer makes it: at a place on the screen, delivered to the window the
// window system gives it to there (the uppermost that takes input: a tip or a pop-up over a window,
// the active window over another), so that a window lying over the place takes the click as it does
// on screen, and one that lets clicks through does not.

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace testsupport {

inline QWindow* windowUnderPointer(const QPoint& global) {
    QWindow* found = nullptr;
    int rank = -1;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || (window->flags() & Qt::WindowTransparentForInput) ||
            !window->geometry().contains(global))
            continue;
        const Qt::WindowType type = window->type();
        const int here = type == Qt::ToolTip || type == Qt::Popup ? 2 : window->isActive() ? 1 : 0;
        if (here > rank) {
            found = window;
            rank = here;
        }
    }
    return found;
}

// The click at `global`; false when no window takes it.
inline bool clickOnScreen(const QPoint& global) {
    QWindow* window = windowUnderPointer(global);
    if (!window)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
    return true;
}

// The click in the middle of `widget`, as the pointer makes it.
inline bool clickOnScreen(const QWidget* widget) {
    return clickOnScreen(widget->mapToGlobal(widget->rect().center()));
}

// The pointer comes over `at` in `window` from a pixel away, as the window system tells the window
// (an enter, then moves), and the window has been told.
inline void pointerComesTo(QWidget* window, QPoint at) {
    QCursor::setPos(window->mapToGlobal(at) + QPoint(1, 1));
    QCursor::setPos(window->mapToGlobal(at));
    QCoreApplication::processEvents();
}

} // namespace testsupport
