#include "WorkspaceArea.h"

#include "platform/ui/ControlUtilities.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>

bool WorkspaceArea::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ChildRemoved)
        return QMdiArea::viewportEvent(event);
    // A window leaves the workspace (its close sends this while it is still shown): the area
    // activates the next one in its activation order, which is here, for this once, the order the
    // windows were active in.
    const WindowOrder order = activationOrder();
    setActivationOrder(ActivationHistoryOrder);
    const bool handled = QMdiArea::viewportEvent(event);
    setActivationOrder(order);
    // The window that goes may take the keys along as it hides (the toolkit hands them on from
    // its hidden controls to its own frame): once it has gone, the window now active gets them back
    // where it had them, else on its first entry.
    QMetaObject::invokeMethod(this, &WorkspaceArea::keysToActiveWindow, Qt::QueuedConnection);
    return handled;
}

void WorkspaceArea::keysToActiveWindow() {
    QMdiSubWindow* active = activeSubWindow();
    QWidget* form = active ? active->widget() : nullptr;
    if (!form || !window()->isActiveWindow() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    QWidget* keys = QApplication::focusWidget();
    if (keys && (keys == active || active->isAncestorOf(keys) || !isAncestorOf(keys)))
        return; // in the window, or outside the workspace (the menu bar, a tool bar)
    FocusLastEntry(form);
}
