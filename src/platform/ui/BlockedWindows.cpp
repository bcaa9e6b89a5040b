#include "BlockedWindows.h"

#include "InputRulePlaces.h"
#include "Reach.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

bool input(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// A control the person cannot reach now: a modal window it is no part of is up, and it is no open
// pop-up (which takes the keys while it is open).
bool blocked(const QWidget* widget) {
    return widget && widget->window()->windowType() != Qt::Popup && BlockedByModal(widget);
}

// A command none of whose places (menus, tool bars, windows) the person can reach now.
bool blocked(const QAction* action) {
    const QList<QObject*> places = action->associatedObjects();
    if (places.isEmpty() || !QApplication::activeModalWidget())
        return false;
    return std::all_of(places.begin(), places.end(), [](const QObject* place) {
        const auto* widget = qobject_cast<const QWidget*>(place);
        return widget && blocked(widget);
    });
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!input(event->type()) || !QApplication::activeModalWidget())
            return false;
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && blocked(widget)) {
            event->accept();
            return true;
        }
        if (auto* shortcut = qobject_cast<QShortcut*>(watched);
            shortcut && blocked(qobject_cast<QWidget*>(shortcut->parent()))) {
            event->accept();
            return true;
        }
        if (auto* action = qobject_cast<QAction*>(watched); action && blocked(action)) {
            event->accept();
            return true;
        }
        return false;
    }
};

} // namespace

void installBlockedWindows() {
    static QPointer<Guard> guard;
    if (guard || !qApp)
        return;
    guard = new Guard(qApp);
    PlaceInputRule(InputRule::BlockedWindows, guard);
}

} // namespace platform
