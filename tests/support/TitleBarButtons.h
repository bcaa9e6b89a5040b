#pragma once

// Where the buttons of a workspace window's title bar are, as its style places them: the place a
// person clicks to close, maximize or minimize the window.

#include <QMdiSubWindow>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace testsupport {

// The middle of `button` (QStyle::SC_TitleBarCloseButton, ...) of `child`'s title bar, in `in`.
inline QPoint titleBarButtonOf(QMdiSubWindow* child, const QWidget* in, QStyle::SubControl button) {
    QStyleOptionTitleBar option;
    option.initFrom(child);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = child->windowFlags();
    option.titleBarState = child->windowState() | QStyle::State_Active;
    option.state |= QStyle::State_Active;
    option.text = child->windowTitle();
    const QStyle* style = child->style();
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &option, child) ? 0 : 4;
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, child);
    option.rect = QRect(border, border, child->width() - 2 * border, height);
    return child->mapTo(in, style->subControlRect(QStyle::CC_TitleBar, &option, button, child).center());
}

} // namespace testsupport
