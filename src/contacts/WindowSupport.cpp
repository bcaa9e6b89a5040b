#include "WindowSupport.h"

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"
#include "platform/ui/Twips.h"

#include <QWidget>

namespace contacts {

void fixSize(QWidget* window, int widthTwips, int heightTwips) {
    window->setFixedSize(
        platform::twipsToPixels(window, widthTwips, heightTwips).expandedTo(window->minimumSizeHint()));
}

} // namespace contacts
