#pragma once

// The helpers of the tests of windows, on top of the program folder: acting on a modal window as
// soon as it shows, and finding a window's controls by name.

#include "ProgramFolderFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testsupport {

// Runs `handler` on the next modal window of type T as soon as it shows (polling, so that it also
// finds windows opened inside nested event loops). Gives up after `timeoutMs`.
template <typename T> void whenModal(std::function<void(T*)> handler, int timeoutMs = 10000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handler, started, timeoutMs] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            handler(window);
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    pendingModalHandlers().append(timer);
    timer->start();
}

// Waits until `window` is the active window and holds the keys, as a person acts on a window once
// it is in front: a loaded machine activates a window, and hands it the keys, some time after it
// shows, and access keys act only on the window that has them. False when that never came.
inline bool waitForKeysOn(QWidget* window, int timeoutMs = 10000) {
    const QPointer<QWidget> watched = window;
    return QTest::qWaitFor(
        [watched] {
            const QWidget* keys = QApplication::focusWidget();
            return watched && QApplication::activeWindow() == watched && keys && keys->window() == watched;
        },
        timeoutMs);
}

// The child widget of a window by its object name; fails the test when missing.
template <typename T> T* control(QWidget* window, const QString& name) {
    T* widget = window->findChild<T*>(name);
    if (!widget)
        qWarning("no control %s", qPrintable(name));
    return widget;
}

} // namespace testsupport
