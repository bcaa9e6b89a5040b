#include "WindowSupport.h"

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"

#include <QWidget>
#include <QtMath>

namespace contacts {

void trapped(const QString& procedure, const std::function<void()>& body) {
    HandleErrors(procedure, AppTitle, body);
}

int twipsToPixels(const QWidget* window, int twips) {
    return qRound(twips * window->logicalDpiX() / 1440.0);
}

void fixSize(QWidget* window, int widthTwips, int heightTwips) {
    const QSize wanted(twipsToPixels(window, widthTwips), twipsToPixels(window, heightTwips));
    window->setFixedSize(wanted.expandedTo(window->minimumSizeHint()));
}

} // namespace contacts
