#include "KeysBack.h"

#include "InputRulePlaces.h"
#include "Reach.h"
#include "WindowSystemKeys.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

constexpr const char* HandsKeysBackProperty = "kvHandsKeysBack";

bool shown(const QWidget* window) {
    return window && window->isVisible();
}

class Rule : public QObject {
public:
    using QObject::QObject;

    QWidget* beneath(const QWidget* closing) const {
        QWidget* below = nullptr;
        if (closing->parentWidget() && shown(closing->parentWidget()->window()))
            below = closing->parentWidget()->window();
        else
            below = lastActive(closing);
        if (below == closing)
            below = nullptr;
        // A modal window still open that the one below is not part of has the keys first.
        QWidget* modal = modalBesides(closing);
        return modal && (!below || !IsWithin(modal, below)) ? modal : below;
    }

    // The window of the program that had the keys last and still shows, `besides` aside.
    QWidget* lastActive(const QWidget* besides = nullptr) const {
        for (auto it = m_active.crbegin(); it != m_active.crend(); ++it) {
            QWidget* window = it->data();
            if (window != besides && shown(window) && !IsWithin(besides, window))
                return window;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowActivate)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!TakesKeys(window))
            return false;
        if (type == QEvent::WindowActivate)
            activated(window);
        else
            shownNow(window);
        return false;
    }

private:
    void activated(QWidget* window) {
        m_active.removeAll(nullptr);
        m_active.removeAll(window);
        m_active.append(window);
    }

    void shownNow(QWidget* window) {
        if (window->isModal()) {
            m_modals.removeAll(nullptr);
            m_modals.removeAll(window);
            m_modals.append(window);
        }
        QWindow* handle = window->windowHandle();
        if (!handle || handle->property(HandsKeysBackProperty).toBool())
            return;
        handle->setProperty(HandsKeysBackProperty, true);
        // Told as the window is hidden, before the toolkit asks the window system to take it away:
        // the keys are handed on and the window taken away here in the same breath. Left to the
        // window system, it gives them to no window of the program (no window manager), or a window
        // manager gives them on later (back to a modal window on its way out, at times), and what the
        // person typed meanwhile would be lost before the program saw it. Done while the program has
        // the keys, whichever of its windows the toolkit counts as active yet (a box answered at once
        // may go before it was told it had them): the window beneath a window that did not have them
        // is the one that has them.
        connect(handle, &QWindow::visibleChanged, this,
                [this, handle, window = QPointer<QWidget>(window)](bool visible) {
                    // The person is in another program: the keys stay there.
                    if (visible || !window || QGuiApplication::applicationState() != Qt::ApplicationActive)
                        return;
                    QWidget* below = beneath(window);
                    QWindow* to = below ? below->windowHandle() : nullptr;
                    if (to && to != handle)
                        HideGivingKeysTo(handle, to);
                });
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

    QList<QPointer<QWidget>> m_active; // the windows that had the keys, the last one last
    QList<QPointer<QWidget>> m_modals; // in the order they were shown
};

QPointer<Rule> s_rule;

} // namespace

void installKeysBack() {
    s_rule = InstallInputRule<Rule>(InputRule::KeysBack);
}

QWidget* ActiveShownWindow() {
    QWidget* window = QApplication::activeWindow();
    if (shown(window))
        return window;
    if (s_rule) {
        if (QWidget* last = s_rule->lastActive())
            return last;
    }
    // Without the rule: the hidden window's own window, up to one that shows.
    while (window && !window->isVisible())
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

} // namespace platform
