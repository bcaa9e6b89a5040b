#include "Calendar.h"

#include "ToolkitInternals.h"

namespace platform {

Calendar::Calendar(QWidget* parent) : QCalendarWidget(parent) {}

Calendar::~Calendar() {
    closeTypedDate();
}

void Calendar::closeTypedDate() {
    toolkit::dropTypedDate(this);
}

} // namespace platform
