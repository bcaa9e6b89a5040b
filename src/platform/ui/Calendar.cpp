#include "Calendar.h"

#include "ToolkitInternals.h"

#include <QKeyEvent>
#include <QTableView>

namespace platform {

Calendar::Calendar(QWidget* parent) : QCalendarWidget(parent) {
    // Watched after the toolkit's own watch of the typed date, so seen before it.
    if (QTableView* days = toolkit::calendarDays(this))
        days->installEventFilter(this);
}

bool Calendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            closeTypedDate();
    }
    return QCalendarWidget::eventFilter(watched, event);
}

Calendar::~Calendar() {
    closeTypedDate();
}

void Calendar::closeTypedDate() {
    toolkit::dropTypedDate(this);
}

} // namespace platform
