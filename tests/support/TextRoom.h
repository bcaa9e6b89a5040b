#pragma once

// How much room a control gives a text, measured the way the style draws it, so that a test can
// tell a text shown whole from one cut off (elided, or scrolled out of its box).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>

namespace testsupport {

// The first line of a text: a list shows a cell of several lines by its first.
inline QString firstLine(const QString& text) {
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            end = i;
            break;
        }
    }
    return text.left(end);
}

// The width a header section leaves its caption when the sort mark shows beside it (any column
// may become the sort column).
inline int headerTextRoom(const QHeaderView* header, int logical) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.section = logical;
    option.rect =
        QRect(0, 0, header->sectionSize(logical), std::max(header->height(), header->sizeHint().height()));
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
}

// The width a cell of `columnWidth` leaves its text in a list.
inline int cellTextRoom(const QAbstractItemView* view, int columnWidth) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return columnWidth - 2 * margin;
}

// The width an entry box shows its text in, without scrolling (the caret takes one pixel).
inline int lineEditTextRoom(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    constexpr int horizontalMargin = 2; // the line edit's own margin inside its frame
    return contents.width() - margins.left() - margins.right() - 2 * horizontalMargin - 1;
}

inline int textWidth(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
}

// A button's caption without its access-key marks.
inline QString captionOf(const QAbstractButton* button) {
    QString text = button->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

} // namespace testsupport
