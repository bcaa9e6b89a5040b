#include "KeysInOrder.h"

#include "InputRulePlaces.h"
#include "KeysBack.h"
#include "Reach.h"
#include "ToolkitInternals.h"
#include "WindowSystemKeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <utility>

namespace platform {
namespace {

// The level of the event loop a window was shown at: its own event loop (a dialog's exec) runs one
// deeper, and has ended once the level is back.
constexpr const char* ShownAtLevelProperty = "kvShownAtLoopLevel";

int loopLevel() {
    return QThread::currentThread()->loopLevel();
}

// One thing held: a key as it came, or a step the program takes before the keys after it.
struct Held {
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    int count = 1;
    ulong time = 0;       // the window system's time of the key, when it has one
    bool taken = false;   // taken from the window system (WindowSystemKeys.h), not handed on by the toolkit
    QPointer<QWindow> to; // the window it was sent to, when sent to a control straight (by a test)
    std::function<void()> step;
};

class Order : public QObject {
public:
    explicit Order(QObject* parent) : QObject(parent) {
        // An event loop takes its next turn (waiting for what comes next, or handling what is there):
        // when that is past the window that went, so is what its going set off.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            const auto turn = [this] {
                if (m_holding && (carriedOn() || std::exchange(m_untilNextTurn, false)))
                    goOn();
            };
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, turn);
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, turn);
        }
    }

    bool holding() const { return m_holding; }

    // A key the toolkit would drop (WindowSystemKeys.h): it goes on to where the keys are at the next
    // turn of the event loop (a modal window typed ahead of), before the keys that come after it.
    void typedAhead(const WindowSystemKey& key) {
        Held held;
        held.type = key.type;
        held.key = key.key;
        held.modifiers = key.modifiers;
        held.text = key.text;
        held.time = key.time;
        held.taken = true;
        m_held.append(std::move(held));
        if (!m_holding) {
            m_holding = true;
            m_level = -1;
            m_untilNextTurn = true;
        }
    }

    void before(std::function<void()> step, bool first) {
        if (!m_holding) {
            step();
            return;
        }
        Held held;
        held.step = std::move(step);
        if (first) {
            m_held.prepend(std::move(held));
            return;
        }
        // After the steps already waiting, before the first key.
        const auto key = std::find_if(m_held.begin(), m_held.end(), [](const Held& h) { return !h.step; });
        m_held.insert(key, std::move(held));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (TakesKeys(qobject_cast<QWidget*>(watched)))
                shown(static_cast<QWidget*>(watched));
            return false;
        case QEvent::Hide:
            if (TakesKeys(qobject_cast<QWidget*>(watched)))
                hidden(static_cast<QWidget*>(watched));
            else if (auto* popup = qobject_cast<QWidget*>(watched);
                     popup && popup->isWindow() && popup->windowType() == Qt::Popup)
                m_closedBy = m_lastKey; // the key it went with, if a key closed it
            return false;
        case QEvent::MouseButtonPress:
            m_lastKey = 0;
            return false;
        case QEvent::WindowActivate:
            // The window that came meanwhile has the keys: what was typed at it goes there now.
            if (m_holding && watched == m_came && carriedOn())
                goOn();
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return key(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    void shown(QWidget* window) {
        window->setProperty(ShownAtLevelProperty, loopLevel());
        if (m_holding && window != m_gone)
            m_came = window;
        // A key going on opened it (a question): the keys held after that key were typed at it, and
        // go there before the person's next one.
        if (!m_holding && m_goingOn > 0 && !m_held.isEmpty()) {
            m_holding = true;
            m_came = window;
            m_level = INT_MAX;
        }
    }

    void hidden(QWidget* window) {
        // The person is in another program: nothing of theirs comes here.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive &&
            QGuiApplication::focusWindow() != window->windowHandle())
            return;
        const QVariant shownAt = window->property(ShownAtLevelProperty);
        const int level = shownAt.isValid() ? shownAt.toInt() : loopLevel();
        m_level = m_holding ? std::min(m_level, level) : level;
        m_holding = true;
        m_gone = window;
        ++m_goings;
        if (m_came == window)
            m_came = nullptr;
    }

    // Whether what the going window set off has carried on: the event loop it waited in has ended,
    // or a window came since that the keys were typed at.
    bool carriedOn() const { return loopLevel() <= m_level || (m_came && m_came->isVisible()); }

    bool key(QObject* watched, QKeyEvent* key) {
        // The program's own keys pass, and those it hands on (not what the window system sends while
        // one of them runs an event loop of its own).
        if (!key->spontaneous() || (m_delivering && loopLevel() == m_deliveringLevel))
            return false;
        if (key->type() != QEvent::KeyRelease)
            m_lastKey = key->key();
        // A key the window system still sends to a window that has gone: also a key pressed as an
        // open list closed (Escape, then a letter at once), which the list's grab of the keyboard
        // still sent there. A pop-up that went with a key (Escape) has done with that key.
        const auto gone = [this, key](const QWidget* window) {
            return window && !window->isVisible() &&
                   (TakesKeys(window) || (window->windowType() == Qt::Popup &&
                                          key->type() != QEvent::KeyRelease && key->key() != m_closedBy));
        };
        bool toGone = false;
        if (auto* window = qobject_cast<QWindow*>(watched))
            toGone = !window->isVisible() && gone(WidgetOfWindow(window));
        else if (auto* widget = qobject_cast<QWidget*>(watched);
                 widget && key->type() == QEvent::ShortcutOverride)
            toGone = gone(widget->window());
        if (!m_holding && !toGone)
            return false;
        if (m_holding && !toGone && carriedOn()) {
            // A later key comes: what was held goes first.
            goOn();
            return false;
        }
        key->accept();
        // Asked whether a shortcut takes the key: none does now, it is held; its press comes next.
        if (key->type() == QEvent::ShortcutOverride)
            return true;
        // The press and the release come to the window the window system sent them to; a control
        // is sent a key straight by the program's tests only.
        Held held = heldOf(key);
        if (auto* widget = qobject_cast<QWidget*>(watched))
            held.to = widget->window()->windowHandle();
        // A key the toolkit queued before a key taken from the window system was typed before it:
        // each goes on in the order typed.
        const auto typedLater = std::find_if(m_held.begin(), m_held.end(), [&held](const Held& h) {
            return h.taken && held.time && h.time && qint32(quint32(h.time) - quint32(held.time)) > 0;
        });
        m_held.insert(typedLater, std::move(held));
        holdUntilCarriedOn();
        return true;
    }

    static Held heldOf(const QKeyEvent* key) {
        Held held;
        held.type = key->type() == QEvent::ShortcutOverride ? QEvent::KeyPress : key->type();
        held.key = key->key();
        held.modifiers = key->modifiers();
        held.text = key->text();
        held.autoRepeat = key->isAutoRepeat();
        held.count = key->count();
        held.time = key->timestamp();
        return held;
    }

    void holdUntilCarriedOn() {
        if (!m_holding) {
            m_holding = true;
            m_level = INT_MAX;
        }
        if (carriedOn())
            goOn();
    }

public:
    // Where a key goes on now: the modal window in front, else the window the toolkit gave the keys,
    // else the window that had them last.
    static QWindow* keysNow() {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal->windowHandle();
        if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
            return focus;
        QWidget* last = ActiveShownWindow();
        return last ? last->windowHandle() : nullptr;
    }

private:
    // What is held goes on, in order. A key that opens a window (a question) hands the rest on to it,
    // from its showing, before the person's next key comes.
    void goOn() {
        m_holding = false;
        m_untilNextTurn = false;
        m_came = nullptr;
        m_gone = nullptr;
        ++m_goingOn;
        const int goings = m_goings;
        // A key that makes a window go (Return or Escape at a question, typed ahead of it) hands the
        // rest on once what its going set off has carried on, as a key the person typed then would be.
        while (!m_held.isEmpty() && m_goings == goings) {
            const Held next = m_held.takeFirst();
            if (next.step) {
                next.step();
                continue;
            }
            QWindow* window = next.to && next.to->isVisible() ? next.to.data() : keysNow();
            if (!window)
                continue; // no window of the program is left to type in
            const bool delivering = std::exchange(m_delivering, true);
            const int level = std::exchange(m_deliveringLevel, loopLevel());
            toolkit::deliverKey(window, next.type, next.key, next.modifiers, next.text, next.autoRepeat,
                                next.count);
            m_delivering = delivering;
            m_deliveringLevel = level;
        }
        --m_goingOn;
    }

    QList<Held> m_held;
    bool m_holding = false;
    int m_level = 0;              // the event loop level the window that went was shown at
    QPointer<QWidget> m_gone;     // the window that went last
    QPointer<QWidget> m_came;     // a window that came since
    int m_goingOn = 0;            // while what was held goes on
    int m_goings = 0;             // how many times a window went while the program had the keys
    bool m_untilNextTurn = false; // what is held goes on at the next turn of the event loop
    bool m_delivering = false;    // while a key held goes on, at this level of the event loop
    int m_deliveringLevel = 0;
    int m_lastKey = 0;  // the key the window system sent last, until a press of the mouse
    int m_closedBy = 0; // the key a pop-up went with last
};

QPointer<Order> s_order;

} // namespace

void installKeysInOrder() {
    if (s_order || !(s_order = InstallInputRule<Order>(InputRule::KeysInOrder)))
        return;
    WatchKeysTheToolkitDrops([](const WindowSystemKey& key) {
        if (s_order)
            s_order->typedAhead(key);
    });
}

void BeforeHeldKeys(std::function<void()> step) {
    if (s_order)
        s_order->before(std::move(step), false);
    else if (step)
        step();
}

void FirstWhereHeldKeysGoOn(std::function<void()> step) {
    if (s_order)
        s_order->before(std::move(step), true);
    else if (step)
        step();
}

QWidget* WhereKeysGoNow() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWindow* window = Order::keysNow();
    QWidget* top = window ? WidgetOfWindow(window) : nullptr;
    return top ? top->focusWidget() : nullptr;
}

bool KeysHeld() {
    return s_order && s_order->holding();
}

} // namespace platform
