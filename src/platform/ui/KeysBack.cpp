#include "KeysBack.h"

#include "ControlUtilities.h"
#include "InputRulePlaces.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

constexpr const char* HandsKeysBackProperty = "kvHandsKeysBack";

// How long after a window has gone the keys are looked for again: the window system says where they
// went a moment after the window is hidden.
constexpr int ReturnCheckMs = 150;

// A window the person types in: not a pop-up list or menu, which hands the keys back to its own
// window itself, nor a tip.
bool takesKeys(const QWidget* widget) {
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

bool shown(const QWidget* window) {
    return window && window->isVisible();
}

// A moment after a window went: when no window of the program has the keys by then (no window
// manager handed them on, or the window system was never asked), the window beneath gets them, or
// the modal window that still blocks it.
void checkSoon(QWidget* below) {
    QTimer::singleShot(ReturnCheckMs, below, [below = QPointer<QWidget>(below)] {
        const QWidget* active = QApplication::activeWindow();
        if (!shown(below) || (active && active->isVisible()))
            return;
        QWidget* modal = QApplication::activeModalWidget();
        (BlockedByModal(below) && shown(modal) ? modal : below.data())->activateWindow();
    });
}

class Rule : public QObject {
public:
    using QObject::QObject;

    QWidget* beneath(const QWidget* closing) const {
        QWidget* below = nullptr;
        if (closing->parentWidget() && shown(closing->parentWidget()->window()))
            below = closing->parentWidget()->window();
        else if (QWidget* over = m_over.value(closing); shown(over))
            below = over;
        if (below == closing)
            below = nullptr;
        // A modal window still open that the one below is not part of has the keys first.
        QWidget* modal = modalBesides(closing);
        return modal && (!below || !IsWithin(modal, below)) ? modal : below;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!takesKeys(window))
            return false;
        if (event->type() == QEvent::Show)
            cameOver(window);
        else if (m_over.contains(window))
            went(window);
        return false;
    }

private:
    // Remembers the window `window` came over, and hands the keys on as it goes.
    void cameOver(QWidget* window) {
        QWidget* over = ActiveShownWindow();
        if (over == window)
            over = nullptr;
        if (!over && window->parentWidget())
            over = window->parentWidget()->window();
        if (!m_over.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] {
                m_over.remove(window);
                m_modals.removeAll(nullptr);
            });
        m_over.insert(window, over);
        if (window->isModal()) {
            m_modals.removeAll(window);
            m_modals.append(window);
        }
        QWindow* handle = window->windowHandle();
        if (!handle || handle->property(HandsKeysBackProperty).toBool())
            return;
        handle->setProperty(HandsKeysBackProperty, true);
        // Told as the window is hidden, before the window system is asked to take it away: where no
        // window manager hands the keys on at once, the window system would otherwise give them to
        // no window of the program for a moment, and what the person typed meanwhile would be lost
        // before the program saw it.
        connect(handle, &QWindow::visibleChanged, this,
                [this, handle, window = QPointer<QWidget>(window)](bool visible) {
                    if (visible || !window || QGuiApplication::focusWindow() != handle)
                        return;
                    QWidget* below = beneath(window);
                    QWindow* to = below ? below->windowHandle() : nullptr;
                    if (!to || to == handle || !to->isVisible())
                        return;
                    to->requestActivate();
                    checkSoon(below);
                    m_handedBackFrom = window;
                });
    }

    // A window that went without the keys: the window beneath gets them when nobody has them a moment
    // later.
    void went(QWidget* window) {
        // Handed back already as it went.
        if (m_handedBackFrom == window) {
            m_handedBackFrom = nullptr;
            return;
        }
        if (QWidget* below = beneath(window))
            checkSoon(below);
    }

    // The modal window shown last that is still open, `closing` aside.
    QWidget* modalBesides(const QWidget* closing) const {
        for (auto it = m_modals.crbegin(); it != m_modals.crend(); ++it) {
            QWidget* modal = it->data();
            if (modal != closing && shown(modal) && modal->isModal())
                return modal;
        }
        return nullptr;
    }

    QHash<const QWidget*, QPointer<QWidget>> m_over;
    QList<QPointer<QWidget>> m_modals;  // in the order they were shown
    QPointer<QWidget> m_handedBackFrom; // the window that handed the keys back as it went
};

QPointer<Rule> s_rule;

} // namespace

void installKeysBack() {
    if (s_rule || !qApp)
        return;
    s_rule = new Rule(qApp);
    PlaceInputRule(InputRule::KeysBack, s_rule);
}

QWidget* WindowBeneath(const QWidget* closing) {
    return s_rule && closing ? s_rule->beneath(closing) : nullptr;
}

} // namespace platform
