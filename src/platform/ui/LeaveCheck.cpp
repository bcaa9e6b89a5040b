#include "LeaveCheck.h"

#include "InputRulePlaces.h"
#include "KeysInOrder.h"
#include "QuestionKeys.h"
#include "Reach.h"
#include "ToolkitInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

namespace platform {
namespace {

bool s_checking = false;

class Filter : public QObject {
public:
    // Made, and put in its place among the program's rules, when it is first needed.
    static Filter& instance() {
        static QPointer<Filter> filter;
        if (!filter) {
            filter = new Filter(qApp);
            PlaceInputRule(InputRule::LeaveCheck, filter);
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

    // Runs the check watched on `control`: whether the control may be left.
    bool controlPasses(QWidget* control, bool& asked) {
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

    // Whether a press on `next`, or its access key, leaves `control`: anything of the program outside
    // the control does (another control, a toolbar, a title bar or a window's background, another
    // window), except what is exempt.
    bool leaves(QWidget* control, QWidget* next) const {
        return next && !IsWithin(control, next) && !isExempt(next);
    }

    // Runs the check of `control` for a leave; on refusal the focus goes back into it, in its window
    // made active again (a press on another window may have asked the window system for that one).
    // `to` is where the person goes (nullptr: the next control, as Tab goes); for a command, the
    // person goes to no control, and what they type while it asks goes nowhere.
    bool allowsLeave(QWidget* control, bool& asked, QWidget* to, bool forCommand = false) {
        std::optional<KeysGoingElsewhere> leaving;
        if (!forCommand)
            leaving.emplace(to);
        if (controlPasses(control, asked))
            return true;
        if (QWidget* window = control->window(); window != QApplication::activeWindow())
            window->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A window closed for good (a workspace window's frame too) is freed now: its controls are
        // checked no more.
        if (type == QEvent::DeferredDelete && watched->isWidgetType()) {
            LeaveCheck::forgetWindow(static_cast<QWidget*>(watched));
            return false;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease && type != QEvent::KeyPress && type != QEvent::Shortcut)
            return false;
        if (s_checking)
            return false;
        // The click made again after a question passes, checked already.
        if (m_passing && type != QEvent::KeyPress && type != QEvent::Shortcut)
            return false;
        if (type == QEvent::MouseButtonRelease) {
            // The release of a press that was dealt with here goes with it.
            if (m_swallowRelease && m_swallowRelease == watched) {
                m_swallowRelease = nullptr;
                return true;
            }
            return false;
        }
        if (type == QEvent::KeyPress || type == QEvent::Shortcut) {
            // A key that goes on after its question (sent again below) is checked no more.
            if (m_passing)
                return false;
            // Keys reach the widgets before they move the focus.
            if (!watched->isWidgetType())
                return type == QEvent::Shortcut && commandShortcut();
            return keyOrShortcut(static_cast<QWidget*>(watched), event);
        }
        // A press gives the focus away before any widget or filter sees it, so it is caught where
        // it reaches the window.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window)
            return false;
        // A new press: whatever an earlier question left behind is over, even when the release of
        // its press never came (it went to the question's box).
        m_swallowRelease = nullptr;
        return mousePress(window, static_cast<QMouseEvent*>(event));
    }

private:
    bool keyOrShortcut(QWidget* target, QEvent* event) {
        QWidget* control = LeaveCheck::focusedControl();
        if (!control || !control->isEnabled())
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl with Tab or Page Up/Down turns a tab page: the input guards ask mayLeaveFor().
            const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (!tab || !IsWithin(control, target))
                return false;
        } else if (!leaves(control, target)) {
            return false;
        }
        bool asked = false;
        // An access key goes to its control; a label's goes to the box it names.
        QWidget* to = nullptr;
        Qt::FocusReason reason = Qt::ShortcutFocusReason;
        if (event->type() == QEvent::Shortcut) {
            auto* label = qobject_cast<QLabel*>(target);
            to = label && label->buddy() ? label->buddy() : target;
        } else {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            reason = back ? Qt::BacktabFocusReason : Qt::TabFocusReason;
        }
        const QPointer<QWidget> left = control;
        const QPointer<QWidget> receiver = target;
        if (!allowsLeave(control, asked, to))
            return true;
        if (!asked)
            return false;
        // Gone while the question was up (its window closed): there is nothing to go on in.
        if (!left || !receiver)
            return true;
        // The question had the keys: the key goes on now, and the control it takes them to is told
        // how they came even where its window has them back only a moment later (a box reached by
        // Tab shows its text selected, so that what is typed next replaces it, as without the
        // question).
        m_passing = true;
        QApplication::sendEvent(receiver, event);
        m_passing = false;
        if (!left)
            return true;
        if (QWidget* reached = left->window()->focusWidget(); reached && reached != left)
            TellKeysArrived(reached, reason);
        return true;
    }

    // A command's own shortcut (a menu item's, a window's Escape) leaves the box for the command,
    // as a click on its menu item or toolbar button does; refused, the command does not run.
    bool commandShortcut() {
        QWidget* control = LeaveCheck::focusedControl();
        if (!control || !control->isEnabled())
            return false;
        bool asked = false;
        return !allowsLeave(control, asked, nullptr, true);
    }

    bool mousePress(QWindow* window, QMouseEvent* event) {
        QWidget* control = LeaveCheck::focusedControl();
        if (!control || !control->isEnabled())
            return false;
        QWidget* top = WidgetOfWindow(window);
        if (!top)
            return false;
        const QPointF position = event->position();
        QWidget* target = top->childAt(position.toPoint());
        // Whatever the press is on, the box is left for it: the same rule for a control, a title
        // bar, a toolbar button, a window's background or another window.
        if (!leaves(control, target ? target : top))
            return false;
        bool asked = false;
        if (!allowsLeave(control, asked, target ? target : top)) {
            m_swallowRelease = window;
            return true;
        }
        if (!asked)
            return false;
        // The question came between the press and its release, and the release went to the
        // question's box: the click is made again where it was aimed, once the press has left the
        // event system (it may close the window), before the keys typed after the answer. It then
        // does whatever the press was for: a button, a tab, a workspace window's close box, a place
        // in a text.
        m_swallowRelease = window;
        const QPointer<QWidget> aimed = target ? target : top;
        const QPointer<QWindow> in = window;
        const QPointF global = event->globalPosition();
        const Qt::MouseButton pressed = event->button();
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // Stamped a double-click time before the press it makes again: no double click with that
        // press, nor with the person's next one.
        const ulong stamp =
            event->timestamp() - ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) - 1;
        const auto again = [this, aimed, in, position, global, pressed, modifiers, stamp] {
            clickAgain(aimed, in, position, global, pressed, modifiers, stamp);
        };
        if (KeysHeld())
            FirstWhereHeldKeysGoOn(again);
        else
            QTimer::singleShot(0, qApp, again);
        return true;
    }

    // The click made again where it was aimed, as the window system hands one over: the pointer
    // comes over the place (controls that act on what lies under the pointer, as a title bar's
    // buttons, learn it from the move), then the press and the release. The control there takes the
    // focus and acts, as for the person's click; a window that a modal one blocks meanwhile takes
    // nothing, as the person could not click it.
    void clickAgain(const QPointer<QWidget>& aimed, const QPointer<QWindow>& in, const QPointF& local,
                    const QPointF& global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                    ulong stamp) {
        if (!aimed || !in || !aimed->isVisible() || !aimed->isEnabled() || BlockedByModal(aimed))
            return;
        // A click on another window makes it the active one, as the window system would.
        if (QWidget* window = aimed->window(); window != QApplication::activeWindow())
            window->activateWindow();
        m_passing = true;
        toolkit::deliverMouse(in, QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, modifiers,
                              stamp);
        toolkit::deliverMouse(in, QEvent::MouseButtonPress, local, global, button, button, modifiers, stamp);
        toolkit::deliverMouse(in, QEvent::MouseButtonRelease, local, global, Qt::NoButton, button, modifiers,
                              stamp);
        m_passing = false;
    }

    using QObject::QObject;
    QPointer<QObject> m_swallowRelease;
    bool m_passing = false;
};

} // namespace

void LeaveCheck::install() {
    Filter::instance();
}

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

void LeaveCheck::forgetWindow(QWidget* window) {
    if (!window)
        return;
    Filter& filter = Filter::instance();
    filter.checks.removeIf([window](const auto& entry) { return IsWithin(window, entry.key()); });
    filter.exempt.removeIf([window](QWidget* control) { return IsWithin(window, control); });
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
    if (Filter::instance().controlPasses(control, asked))
        return true;
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool LeaveCheck::checkAll(QWidget* scope) {
    if (!scope)
        return true;
    if (s_checking)
        return false;
    Filter& filter = Filter::instance();
    QList<QWidget*> controls;
    QWidget* focused = focusedControl();
    if (focused && scope->isAncestorOf(focused))
        controls.append(focused);
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (w != focused && filter.checks.contains(w))
            controls.append(w);
    }
    for (QWidget* control : controls) {
        // A control the person cannot use here holds nothing they could mend.
        if (control->isHidden() || !control->isEnabledTo(scope))
            continue;
        bool asked = false;
        if (filter.controlPasses(control, asked))
            continue;
        RevealControl(control);
        control->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool LeaveCheck::mayLeaveFor(QWidget* next) {
    QWidget* control = focusedControl();
    if (!control || !control->isEnabled())
        return true;
    if (s_checking)
        return false;
    Filter& filter = Filter::instance();
    if (!filter.leaves(control, next))
        return true;
    bool asked = false;
    return filter.allowsLeave(control, asked, next);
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
