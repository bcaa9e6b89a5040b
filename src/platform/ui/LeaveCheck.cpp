#include "LeaveCheck.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

bool s_checking = false;

// The window a control belongs to as the user sees it: its workspace child, else its top-level window.
QWidget* formOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

// The control that a mouse press on `target` gives the focus to, found as Qt finds it; nullptr when
// the press moves no focus.
QWidget* clickFocusTarget(QWidget* target) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool within(const QWidget* control, const QWidget* widget) {
    return widget && (widget == control || control->isAncestorOf(widget));
}

class Filter : public QObject {
public:
    static Filter& instance() {
        static QPointer<Filter> filter;
        if (!filter) {
            filter = new Filter(qApp);
            qApp->installEventFilter(filter);
        }
        return *filter;
    }

    QHash<QWidget*, LeaveCheck::Check> checks;
    QSet<QWidget*> exempt;

    bool isExempt(QWidget* widget) const {
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (exempt.contains(w))
                return true;
            if (w->isWindow())
                break;
        }
        return false;
    }

    bool runCheck(QWidget* control, bool& asked) {
        const auto check = checks.value(control);
        if (!check)
            return true;
        s_checking = true;
        struct Reset {
            ~Reset() { s_checking = false; }
        } reset;
        try {
            return check(asked);
        } catch (...) {
            return true; // a check reports its own failures; one that escapes lets the focus go
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease && type != QEvent::KeyPress && type != QEvent::Shortcut)
            return false;
        if (s_checking)
            return false;
        if (type == QEvent::MouseButtonRelease) {
            // The release of a press that was swallowed goes with it.
            if (m_swallowRelease && m_swallowRelease == watched) {
                m_swallowRelease = nullptr;
                return true;
            }
            return false;
        }
        if (type == QEvent::KeyPress || type == QEvent::Shortcut) {
            // Keys reach the widgets before they move the focus.
            if (!watched->isWidgetType())
                return false;
            return keyOrShortcut(static_cast<QWidget*>(watched), event);
        }
        // A press gives the focus away before any widget or filter sees it, so it is caught where
        // it reaches the window.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window)
            return false;
        return mousePress(window, static_cast<QMouseEvent*>(event));
    }

private:
    bool keyOrShortcut(QWidget* target, QEvent* event) {
        QWidget* control = LeaveCheck::focusedControl();
        if (!control || !control->isEnabled())
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (!tab || !within(control, target))
                return false;
        } else if (within(control, target) || formOf(target) != formOf(control) || isExempt(target)) {
            return false;
        }
        bool asked = false;
        if (runCheck(control, asked))
            return false;
        control->setFocus(Qt::OtherFocusReason);
        return true;
    }

    bool mousePress(QWindow* window, QMouseEvent* event) {
        QWidget* control = LeaveCheck::focusedControl();
        if (!control || !control->isEnabled())
            return false;
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window)
                top = w;
        }
        if (!top)
            return false;
        QWidget* target = top->childAt(event->position().toPoint());
        QWidget* next = clickFocusTarget(target ? target : top);
        if (!next || within(control, next) || formOf(next) != formOf(control) || isExempt(next))
            return false;
        bool asked = false;
        if (!runCheck(control, asked)) {
            control->setFocus(Qt::OtherFocusReason);
            m_swallowRelease = window;
            return true;
        }
        if (asked) {
            // The user pressed before answering the question: the focus moves, nothing acts.
            next->setFocus(Qt::MouseFocusReason);
            m_swallowRelease = window;
            return true;
        }
        return false;
    }

    using QObject::QObject;
    QPointer<QObject> m_swallowRelease;
};

} // namespace

void LeaveCheck::watch(QWidget* control, Check check) {
    Filter& filter = Filter::instance();
    filter.checks.insert(control, std::move(check));
    QObject::connect(control, &QObject::destroyed, &filter, [control] { unwatch(control); });
}

void LeaveCheck::unwatch(QWidget* control) {
    Filter& filter = Filter::instance();
    filter.checks.remove(control);
    filter.exempt.remove(control);
}

void LeaveCheck::exempt(QWidget* control) {
    Filter& filter = Filter::instance();
    filter.exempt.insert(control);
    QObject::connect(control, &QObject::destroyed, &filter, [control] { unwatch(control); });
}

bool LeaveCheck::run(QWidget* control) {
    if (s_checking)
        return false; // a command started from inside a question waits for its answer
    bool asked = false;
    if (Filter::instance().runCheck(control, asked))
        return true;
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool LeaveCheck::checkFocused() {
    QWidget* control = focusedControl();
    return !control || run(control);
}

QWidget* LeaveCheck::focusedControl() {
    const Filter& filter = Filter::instance();
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (filter.checks.contains(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool LeaveCheck::isChecking() {
    return s_checking;
}

} // namespace platform
