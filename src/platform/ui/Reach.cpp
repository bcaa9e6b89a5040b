/*
 * Works out from parent links and the application's current focus and modal window whether a
 * control can be reached, and helps bring it there. Nothing is remembered between calls, so an
 * answer holds only for the moment it is asked. RevealControl switches pages; TellKeysArrived
 * sends a focus event without moving the focus.
 */
#include "Reach.h"

#include <QApplication>
#include <QFocusEvent>
#include <QList>
#include <QPair>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

// The climb does not stop at a window's edge, as a pop-up still has its parent widget. A null
// `widget` gives false.
bool IsWithin(const QWidget* control, const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == control)
            return true;
    }
    return false;
}

bool BlockedByModal(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!widget || !modal)
        return false;
    // A window opened from the modal one (its own pop-up, a box it asks) is not blocked by it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == modal)
            return false;
    }
    return true;
}

void RevealControl(QWidget* control) {
    QList<QPair<QWidget*, QWidget*>> pages; // (page, the stack or tab control that shows it)
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        // A tab control keeps its pages in a stack of its own; switching through the tab control
        // keeps its bar in step.
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        // The climb meets the innermost page first, so prepending leaves the outermost at the
        // front.
        pages.prepend({w, tabs ? static_cast<QWidget*>(tabs) : static_cast<QWidget*>(stack)});
    }
    for (const auto& [page, holder] : pages) {
        if (auto* tabs = qobject_cast<QTabWidget*>(holder))
            tabs->setCurrentWidget(page);
        else
            static_cast<QStackedWidget*>(holder)->setCurrentWidget(page);
    }
}

void TellKeysArrived(QWidget* control, Qt::FocusReason reason) {
    if (!control || control->window()->focusWidget() != control || QApplication::focusWidget() == control)
        return;
    // sendEvent delivers before it returns, so the event can live on the stack.
    QFocusEvent arrived(QEvent::FocusIn, reason);
    QApplication::sendEvent(control, &arrived);
}

bool TakesKeys(const QWidget* widget) {
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

QWidget* WidgetOfWindow(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}
