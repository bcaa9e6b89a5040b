#include "BoxTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace platform {

namespace {

constexpr int ShownMs = 5000;
// Between the box and its tip, so that the tip reads as the box's.
constexpr int Gap = 2;

// The control the person sees as the box: a drop-down's own line is part of the drop-down.
QWidget* outerBox(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box->parentWidget());
        combo && static_cast<QWidget*>(combo->lineEdit()) == box)
        return combo;
    return box;
}

QRect globalRect(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

bool takesInput(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
}

// The controls of the box's window that a tip must leave free, the box among them: those that take
// a click or the keys, without the frames and pages that only hold them.
QList<QRect> controlsAround(QWidget* box) {
    QList<QWidget*> found;
    for (QWidget* w : box->window()->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || w->isAncestorOf(box) || box->isAncestorOf(w) ||
            !takesInput(w))
            continue;
        found.append(w);
    }
    QList<QRect> rects{globalRect(box)};
    for (QWidget* w : std::as_const(found)) {
        const bool holder = std::any_of(found.cbegin(), found.cend(), [w](const QWidget* other) {
            return other != w && w->isAncestorOf(other);
        });
        if (!holder)
            rects.append(globalRect(w));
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

// The places around the box for a tip of `size`: below, above, at its right, below and above
// to its right end, at its left.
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

// Where the tip stands and how large it is: the first of the places around the box that covers no
// control, in one line or wrapped narrower to fit a gap between the controls; else the one that
// covers the least. Every place is kept on the screen.
QRect placeFor(QWidget* box, QLabel* tip) {
    const QRect r = globalRect(box);
    const QScreen* screen = box->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QList<QRect> controls = controlsAround(box);
    const QSize natural = tip->sizeHint();
    QRect best;
    qint64 bestCovered = -1;
    for (const int width : {natural.width(), natural.width() * 3 / 5, natural.width() * 2 / 5}) {
        const QSize size(width, width == natural.width() ? natural.height() : tip->heightForWidth(width));
        for (QPoint p : placesAround(r, size)) {
            if (room.isValid()) {
                p.setX(
                    std::clamp(p.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
                p.setY(
                    std::clamp(p.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
            }
            const QRect place(p, size);
            const qint64 area = covered(place, controls);
            if (bestCovered < 0 || area < bestCovered) {
                best = place;
                bestCovered = area;
            }
            if (area == 0)
                return best;
        }
    }
    return best;
}

// A window the window system sends no input to: clicks pass through to what lies beneath.
class TipLabel : public QLabel {
public:
    explicit TipLabel(QWidget* box)
        : QLabel(box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus),
          m_box(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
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
        // The person went on elsewhere: the word about this box is over.
        connect(qApp, &QApplication::focusChanged, this, [this] {
            if (!m_box || !m_box->hasFocus())
                close();
        });
        QTimer::singleShot(ShownMs, this, &QWidget::close);
    }

    QPointer<QWidget> m_box;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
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
    auto* tip = new TipLabel(box);
    tip->setText(text);
    tip->setWordWrap(true);
    tip->setGeometry(placeFor(outerBox(box), tip));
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
