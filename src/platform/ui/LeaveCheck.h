#pragma once

#include <functional>

class QWidget;

namespace platform {

// A check that runs when the focus is about to leave a control, and can keep it there.
//
// Qt tells a control only after it has lost the focus. The check therefore runs on what is about
// to move the focus: a mouse press on another control of the same window (a workspace child counts
// as a window of its own), caught where it reaches the window before Qt moves the focus; Tab and
// Backtab; and an access key. When the check refuses, that event is
// swallowed: the focus stays and the other control never acts. A press answered by a question the
// check asked moves the focus but does not act either (the user pressed before answering).
//
// Commands that act without taking the focus (menu items, toolbar buttons) call checkFocused()
// first and stop when it returns false. Controls marked with exempt() (Cancel, Close) never run a
// check when they take the focus.
//
// The checks run one at a time: while one runs (its question box moves the focus) nothing is
// checked again.
class LeaveCheck {
public:
    // Returns whether the text may be left; sets `asked` when it showed a box. It must not throw.
    using Check = std::function<bool(bool& asked)>;

    // Watches `control` and its children; the check ends with the control.
    static void watch(QWidget* control, Check check);
    static void unwatch(QWidget* control);
    // Pressing `control` or its access key runs no check (as a Cancel button).
    static void exempt(QWidget* control);

    // Runs the check of `control` now; when it refuses, the focus goes back into the control.
    // False when refused, and while another check runs.
    static bool run(QWidget* control);
    // Runs the check of the watched control that holds the focus; true when none does.
    static bool checkFocused();
    // The watched control that holds the focus, or nullptr.
    static QWidget* focusedControl();
    static bool isChecking();
};

} // namespace platform
