/*
 * Fixes a window at a size given in twips, enlarged where its layout needs more room than that.
 */
#include "WindowSupport.h"

#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"

#include <QWidget>

namespace contacts {

void fixSize(QWidget* window, int widthTwips, int heightTwips) {
    window->setFixedSize(
        platform::twipsToPixels(window, widthTwips, heightTwips).expandedTo(window->minimumSizeHint()));
}

} // namespace contacts
