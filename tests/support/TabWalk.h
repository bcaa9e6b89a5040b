#pragma once

// The way Tab takes through a window, as a person pressing it sees it: each control that gets the
// keys and where it stands, and whether a step goes with the layout (top to bottom, left to right)
// or against it.

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace testsupport {

// A control that had the keys, and its place in its window.
struct KeyStop {
    QPointer<QWidget> widget;
    QRect place;
};

inline KeyStop keyStop(QWidget* widget) {
    return {widget, QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size())};
}

// Presses Tab from where the keys are, again and again while `inside` holds for the control they
// reach (and at most `most` times), and returns the stops it made: those inside, then the first one
// outside (or the one that came round again), so that the caller sees where the walk left.
inline QVector<KeyStop> walkByTab(const std::function<bool(QWidget*)>& inside, int most = 200) {
    QVector<KeyStop> stops;
    for (int i = 0; i < most; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        if (!reached)
            break;
        stops.append(keyStop(reached));
        const bool again = std::any_of(stops.begin(), stops.end() - 1,
                                       [reached](const KeyStop& s) { return s.widget == reached; });
        if (again || !inside(reached))
            break;
    }
    return stops;
}

// How a step of the keys from `a` to `b` goes against the layout, in words; "" when it goes with it:
// to the right of a (on its line, or to the next column of a list filled column by column), or to a
// line wholly below a. Back to the left on the same line, or up without going right, is against it.
inline QString againstLayout(const KeyStop& a, const KeyStop& b) {
    const QRect& from = a.place;
    const QRect& to = b.place;
    if (to.left() >= from.left() + from.width() || to.top() >= from.top() + from.height())
        return {};
    const auto name = [](const KeyStop& s) {
        QString text = s.widget ? s.widget->objectName() : QStringLiteral("(gone)");
        if (s.widget && text.isEmpty() && s.widget->parentWidget())
            text = s.widget->parentWidget()->objectName() + QStringLiteral(" > ") +
                   QString::fromLatin1(s.widget->metaObject()->className());
        return text;
    };
    const auto where = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const bool sameLine = to.top() < from.top() + from.height() && from.top() < to.top() + to.height();
    return name(a) + where(from) + (sameLine ? QStringLiteral(" to the left: ") : QStringLiteral(" up: ")) +
           name(b) + where(to);
}

} // namespace testsupport
