#pragma once

#include <QWidget>
#include <QtTest>

namespace codetablefixture {

// A click as the user makes it: through the window, so that Qt moves the focus as it does on screen.
inline void realClick(QWidget* widget, QPoint pos = QPoint()) {
    if (pos.isNull())
        pos = widget->rect().center();
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
}

} // namespace codetablefixture
