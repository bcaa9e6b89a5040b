/*
 * Sets the wait pointer only where a QApplication runs and takes it back once, however often
 * release() is called.
 */
#include "BusyPointer.h"

#include <QApplication>

namespace platform {

BusyPointer::BusyPointer() : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyPointer::release() {
    if (m_shown)
        QApplication::restoreOverrideCursor();
    m_shown = false;
}

} // namespace platform
