#pragma once

#include <functional>

class QWidget;

namespace platform {

// A check that runs when the focus is about to leave a control, and can keep it there.
//
// Qt tells a control only after it has lost the focus. The check therefore runs on what is about
// to move the focus, by one rule: the control is left for anything else in the program. That is a
// mouse press anywhere in the program's windows outside the control and its own pop-ups (another
// control, a tab, a toolbar button, a title bar, a window's background, another window), caught
// where it reaches the window before Qt moves the focus; Tab and Backtab; an access key; and a
// command's shortcut (a menu item's Ctrl+F7, a window's Escape). A
// window that closes, and every command that stores what the controls hold, run the checks too
// (checkAll below). (Ctrl+Tab and Ctrl+Page Up/Down turn
// pages through the input guards, which ask mayLeaveFor().) When the check refuses, that event is
// swallowed: the focus stays and the other control never acts. When the check asked a question and
// the answer let the focus go, the click that led to it is made again where it was aimed, once,
// whatever lay there: a button is clicked, a tab brought forward, a workspace window's close box
// closes it, another control is focused. Nothing of the question outlives it: the next press
// always reaches its control.
//
// Commands that act without taking the focus (menu items, toolbar buttons) call checkFocused()
// first and stop when it returns false. Commands that store what the controls hold (Save, Add,
// Update) call checkAll() over the controls they store, so that nothing the checks refuse is stored
// whichever way the person left a control. Controls marked with exempt() (Cancel, Close) never run
// a check when they take the focus.
//
// The checks run one at a time: while one runs (its question box moves the focus) nothing is
// checked again.
class LeaveCheck {
public:
    // Returns whether the text may be left; sets `asked` when it showed a box. It must not throw.
    using Check = std::function<bool(bool& asked)>;

    // Puts the checks in their place among the program's rules (InputRulePlaces.h); watching the first
    // control does it too.
    static void install();

    // Watches `control` and its children; the check ends with the control, and with its window as
    // soon as the window is on its way to be freed (closed for good, or handed to forgetWindow()):
    // a check that uses the window never runs once any part of it is freed.
    static void watch(QWidget* control, Check check);
    static void unwatch(QWidget* control);
    // Ends the checks of every control inside `window` (or any widget): before it is freed.
    static void forgetWindow(QWidget* window);
    // Pressing `control` or its access key runs no check (as a Cancel button).
    static void exempt(QWidget* control);

    // Runs the check of `control` now; when it refuses, the focus goes back into the control.
    // False when refused, and while another check runs.
    static bool run(QWidget* control);
    // Runs the check of the watched control that holds the focus; true when none does.
    static bool checkFocused();
    // Runs the checks of the watched controls inside `scope` that the person could use there
    // (enabled apart from the state of the scope's own ancestors, not hidden themselves): the one
    // that holds the focus first, then the others in the window's order. At the first refusal the
    // control's page is brought forward and the focus put into it, and the result is false.
    static bool checkAll(QWidget* scope);
    // Whether the focus may go from the watched control that holds it to `next`: runs its check
    // unless `next` lies inside it or is exempt. For code that acts on a key
    // of its own. False when refused (the focus is back in the control).
    static bool mayLeaveFor(QWidget* next);
    // The watched control that holds the focus, or nullptr.
    static QWidget* focusedControl();
    static bool isChecking();
};

} // namespace platform
