#include "GoneWindowKeys.h"

#include "KeysBack.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {
namespace {

// How long after a window has gone keys addressed to it are still taken for typing on: the window
// system hands the keys to the window below within a moment of being asked.
constexpr int GoneWindowKeysMs = 2000;

bool usable(const QWindow* window) {
    return window && window->handle() && window->isVisible();
}

class Keys : public QObject, public QAbstractNativeEventFilter {
public:
    using QObject::QObject;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (m_gone.isEmpty() || type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // A release has the same form as a press.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        forgetOld();
        for (const Gone& gone : std::as_const(m_gone)) {
            if (gone.id != key->event)
                continue;
            if (QWindow* to = keysNowGoTo(gone))
                key->event = xcb_window_t(to->winId());
            break;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide && event->type() != QEvent::Show)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isTopLevel() || !window->handle())
            return false;
        const auto id = xcb_window_t(window->winId());
        m_gone.removeIf([id](const Gone& gone) { return gone.id == id; });
        if (event->type() == QEvent::Hide) {
            const QWidget* beneath = WindowBeneath(QWidget::find(WId(id)));
            m_gone.append(
                Gone{id, beneath ? beneath->windowHandle() : nullptr, QDeadlineTimer(GoneWindowKeysMs)});
        }
        return false;
    }

private:
    struct Gone {
        xcb_window_t id;
        QPointer<QWindow> below; // the window the keys went back to as it went (KeysBack.h)
        QDeadlineTimer until;
    };

    void forgetOld() {
        m_gone.removeIf([](const Gone& gone) { return gone.until.hasExpired(); });
    }

    // Where the window system hands the keys now, else where it is handing them.
    static QWindow* keysNowGoTo(const Gone& gone) {
        for (QWindow* window :
             {QGuiApplication::focusWindow(), gone.below.data(), QGuiApplication::modalWindow()}) {
            if (usable(window) && xcb_window_t(window->winId()) != gone.id)
                return window;
        }
        return nullptr;
    }

    QList<Gone> m_gone;
};

} // namespace

void installGoneWindowKeys() {
    static QPointer<Keys> keys;
    if (keys || !qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    keys = new Keys(qApp);
    qApp->installEventFilter(keys);
    qApp->installNativeEventFilter(keys);
}

} // namespace platform
