#include "PointerPlace.h"

#include "InputRulePlaces.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace platform {
namespace {

class Tracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::Leave)
            return false;
        // What the window system tells a window; the window hands it on to the widget under the
        // pointer.
        if (!watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (type == QEvent::Leave) {
            if (window == m_window)
                m_window = nullptr;
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && !(window == m_window && mouse->position() == m_at)) {
            const QPointer<QWindow> pressed = window;
            moveBefore(window, mouse);
            // Gone with the move: there is nothing left to press.
            if (!pressed)
                return true;
        }
        m_window = window;
        m_at = mouse->position();
        return false;
    }

private:
    // The move the window system sends as the pointer comes to the place of `press`, with the
    // buttons held before it: the window hands it to the widget there, as any move.
    static void moveBefore(QWindow* window, const QMouseEvent* press) {
        QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(),
                         press->globalPosition(), Qt::NoButton, press->buttons() & ~press->button(),
                         press->modifiers(), press->pointingDevice());
        move.setTimestamp(press->timestamp());
        QApplication::sendEvent(window, &move);
    }

    // The window the last move went to, and where; none since it was told the pointer left.
    QPointer<QWindow> m_window;
    QPointF m_at;
};

} // namespace

void installPointerPlace() {
    InstallInputRule<Tracker>(InputRule::PointerPlace);
}

} // namespace platform
