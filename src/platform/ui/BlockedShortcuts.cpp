#include "BlockedShortcuts.h"

#include "InputRulePlaces.h"
#include "Reach.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// A control the person cannot reach now: a modal window it is no part of is up, and it is not in an
// open pop-up.
bool blocked(const QWidget* widget) {
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    return !(window->windowType() == Qt::Popup && window->isVisible()) && BlockedByModal(widget);
}

// A command none of whose places (menus, tool bars, windows) the person can reach now.
bool blocked(const QAction* action) {
    const QList<QObject*> places = action->associatedObjects();
    return !places.isEmpty() && std::all_of(places.begin(), places.end(), [](const QObject* place) {
        const auto* widget = qobject_cast<const QWidget*>(place);
        return widget && blocked(widget);
    });
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut || !QApplication::activeModalWidget())
            return false;
        bool refused = false;
        if (auto* widget = qobject_cast<QWidget*>(watched))
            refused = blocked(widget);
        else if (auto* shortcut = qobject_cast<QShortcut*>(watched))
            refused = blocked(qobject_cast<QWidget*>(shortcut->parent()));
        else if (auto* action = qobject_cast<QAction*>(watched))
            refused = blocked(action);
        if (refused)
            event->accept();
        return refused;
    }
};

} // namespace

void installBlockedShortcuts() {
    InstallInputRule<Guard>(InputRule::BlockedShortcuts);
}

} // namespace platform
