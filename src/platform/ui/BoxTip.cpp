#include "BoxTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace platform {

namespace {

constexpr int ShownMs = 5000;
// Between the box and its tip, so that the tip reads as the box's.
constexpr int Gap = 2;
// Kept free at the window's edges.
constexpr int EdgeMargin = 4;

// The control the person sees as the box: a drop-down's own line is part of the drop-down.
QWidget* outerBox(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box->parentWidget());
        combo && static_cast<QWidget*>(combo->lineEdit()) == box)
        return combo;
    return box;
}

// `widget`'s place in the coordinates of `window`.
QRect rectIn(const QWidget* widget, const QWidget* window) {
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

bool takesInput(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
}

// The label that names the box: the one whose buddy it is, the one a form layout puts before it,
// else the nearest label on its row before it or right above it.
QLabel* labelOf(QWidget* box, QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->buddy() &&
            (label->buddy() == box || label->buddy()->isAncestorOf(box)))
            return label;
    }
    if (QWidget* parent = box->parentWidget()) {
        if (auto* form = qobject_cast<QFormLayout*>(parent->layout())) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(box)))
                return label;
        }
    }
    const QRect r = rectIn(box, window);
    QLabel* nearest = nullptr;
    int nearestDistance = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->window() != window)
            continue;
        const QRect l = rectIn(label, window);
        int distance = -1;
        if (l.right() <= r.left() && l.bottom() >= r.top() && l.top() <= r.bottom())
            distance = r.left() - l.right(); // on its row, before it
        else if (l.bottom() <= r.top() && l.right() >= r.left() && l.left() <= r.right())
            distance = r.top() - l.bottom(); // right above it
        if (distance >= 0 && distance < 200 && (!nearest || distance < nearestDistance)) {
            nearest = label;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The controls of the window that a tip had better leave in sight, the box among them: those that
// take a click or the keys, without the frames and pages that only hold them.
QList<QRect> controlsAround(QWidget* box, QWidget* window) {
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || w->isAncestorOf(box) || box->isAncestorOf(w) ||
            !takesInput(w))
            continue;
        found.append(w);
    }
    QList<QRect> rects{rectIn(box, window)};
    for (QWidget* w : std::as_const(found)) {
        const bool holder = std::any_of(found.cbegin(), found.cend(), [w](const QWidget* other) {
            return other != w && w->isAncestorOf(other);
        });
        if (!holder)
            rects.append(rectIn(w, window));
    }
    return rects;
}

qint64 covered(const QRect& tip, const QList<QRect>& controls) {
    qint64 area = 0;
    for (const QRect& r : controls) {
        const QRect both = tip.intersected(r);
        if (!both.isEmpty())
            area += qint64(both.width()) * both.height();
    }
    return area;
}

// The places around the box for a tip of `size`: below, above, at its right, below and above to its
// right end, at its left.
QList<QPoint> placesAround(const QRect& r, const QSize& size) {
    return {
        {r.left(), r.bottom() + 1 + Gap},
        {r.left(), r.top() - size.height() - Gap},
        {r.right() + 1 + Gap, r.top()},
        {r.right() + 1 - size.width(), r.bottom() + 1 + Gap},
        {r.right() + 1 - size.width(), r.top() - size.height() - Gap},
        {r.left() - size.width() - Gap, r.top()},
    };
}

// The sizes the tip may take, widest first: its text in one line, else wrapped into two or three
// lines; never narrower than its longest word, so that the text always shows whole. Never wider than
// `room`.
QList<QSize> sizesOf(QLabel* tip, int room) {
    tip->setWordWrap(false);
    const QSize line = tip->sizeHint();
    const int chrome = line.width() - tip->fontMetrics().horizontalAdvance(tip->text());
    int longestWord = 0;
    for (const QString& word : tip->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, tip->fontMetrics().horizontalAdvance(word));
    tip->setWordWrap(true);
    QList<QSize> sizes;
    if (line.width() <= room)
        sizes.append(line);
    for (const int width : {line.width() * 3 / 5, line.width() * 2 / 5, room}) {
        const int w = std::min(room, std::max(width, longestWord + chrome));
        if (w >= line.width() ||
            std::any_of(sizes.cbegin(), sizes.cend(), [w](QSize s) { return s.width() == w; }))
            continue;
        sizes.append(QSize(w, tip->heightForWidth(w)));
    }
    return sizes;
}

// Where the tip stands, in its window, and how large it is. Its text always shows whole. Of the
// places around the box, in one line or wrapped narrower to fit a gap between the controls, the
// first that covers no control; else the one that covers the least. It never covers the box or the
// label that names it, and stays inside the window.
QRect placeFor(QWidget* box, QLabel* tip, QWidget* window) {
    const QRect r = rectIn(box, window);
    const QRect room = window->rect().adjusted(EdgeMargin, EdgeMargin, -EdgeMargin, -EdgeMargin);
    const QList<QRect> controls = controlsAround(box, window);
    const QLabel* label = labelOf(box, window);
    const QRect labelRect = label ? rectIn(label, window) : QRect();
    const QList<QSize> sizes = sizesOf(tip, std::max(room.width(), 1));
    // A place kept inside the room.
    const auto inRoom = [&room](QPoint p, const QSize& size) {
        p.setX(std::clamp(p.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
        return QRect(p, size);
    };
    QRect best;
    qint64 bestCovered = -1;
    for (const QSize& size : sizes) {
        for (const QPoint& p : placesAround(r, size)) {
            const QRect place = inRoom(p, size);
            if (place.intersects(r) || (label && place.intersects(labelRect)))
                continue;
            const qint64 area = covered(place, controls);
            if (bestCovered < 0 || area < bestCovered) {
                best = place;
                bestCovered = area;
            }
            if (area == 0)
                return best;
        }
    }
    if (bestCovered < 0) { // nowhere beside the box: below it, over what follows
        best = inRoom(QPoint(r.left(), r.bottom() + 1 + Gap), sizes.first());
        best.moveTop(r.bottom() + 1 + Gap);
    }
    tip->setWordWrap(false);
    tip->setWordWrap(best.width() < tip->sizeHint().width());
    return best;
}

// A label inside the box's window that lets every click through to what lies under it (the window
// finds the control under the pointer past it), never takes the focus, and stands over the rest.
class TipLabel : public QLabel {
public:
    TipLabel(QWidget* box, QWidget* window) : QLabel(window), m_box(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(2);
        box->installEventFilter(this);
        if (QWidget* outer = outerBox(box); outer != box)
            outer->installEventFilter(this);
        window->installEventFilter(this);
        // The person went on elsewhere: the word about this box is over.
        connect(qApp, &QApplication::focusChanged, this, [this] {
            if (!m_box || !m_box->hasFocus())
                close();
        });
        QTimer::singleShot(ShownMs, this, &QWidget::close);
    }

    QPointer<QWidget> m_box;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The box hidden or moved, or its window changed size: the place no longer fits.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Move ||
            (watched == parent() && event->type() == QEvent::Resize))
            close();
        return false;
    }
};

QPointer<TipLabel> s_tip;

} // namespace

void ShowBoxTip(QWidget* box, const QString& text) {
    HideBoxTip();
    if (!box || !box->isVisible())
        return;
    QWidget* window = box->window();
    auto* tip = new TipLabel(box, window);
    tip->setText(text);
    tip->setGeometry(placeFor(outerBox(box), tip, window));
    tip->raise();
    tip->show();
    s_tip = tip;
}

QWidget* ShownBoxTip() {
    return s_tip && s_tip->isVisible() ? s_tip.data() : nullptr;
}

QString ShownBoxTipText() {
    return ShownBoxTip() ? s_tip->text() : QString();
}

void HideBoxTip() {
    if (s_tip) {
        s_tip->close();
        s_tip = nullptr;
    }
}

} // namespace platform
