#include "WindowSupport.h"

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"
#include "platform/ui/Twips.h"

#include <QWidget>

namespace contacts {

void trapped(const QString& procedure, const std::function<void()>& body) {
    HandleErrors(procedure, AppTitle, body);
}

void fixSize(QWidget* window, int widthTwips, int heightTwips) {
    window->setFixedSize(
        platform::twipsToPixels(window, widthTwips, heightTwips).expandedTo(window->minimumSizeHint()));
}

} // namespace contacts
