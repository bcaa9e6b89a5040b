#include "WorkspaceArea.h"

#include <QEvent>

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
    return handled;
}
