#include "Calendar.h"

#include <QKeyEvent>

namespace platform {

Calendar::Calendar(QWidget* parent) : QCalendarWidget(parent) {}

Calendar::~Calendar() {
    closeTypedDate();
}

void Calendar::closeTypedDate() {
    // The typed date is kept by Qt's helper that watches the keys of the day view. Handed an Escape
    // straight, that helper gives the typed date up and leaves everything else alone; sent through
    // the application, the key would also reach the program's own filters and, unused, the window.
    auto* view = findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"), Qt::FindDirectChildrenOnly);
    if (!view)
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    for (QObject* child : children())
        if (child->inherits("QCalendarTextNavigator"))
            child->eventFilter(view, &escape);
}

} // namespace platform
