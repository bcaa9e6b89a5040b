#pragma once

#include <Qt>

class QWidget;
class QWindow;

// Whether the person can reach a control now, and bringing it where they can: what the rules for
// keys and the window helpers both ask.

// Whether `widget` is `control` or part of it: one of its children, or of its own pop-ups (a
// drop-down's list, a date's calendar, a context menu), which are windows of their own.
bool IsWithin(const QWidget* control, const QWidget* widget);
// Whether a modal window that `widget` is not part of is up, so that a person could not reach it
// now: what the program makes again of a person's click or keys never goes to such a control.
bool BlockedByModal(const QWidget* widget);
// Brings forward every tab page (or stacked page) that holds the control, outermost first.
void RevealControl(QWidget* control);
// Tells `control`, which has the keys of its window, that they came by `reason` when its window
// does not have them yet itself (a question over it has just gone, and the window system hands
// them back a moment later), as an active window tells it at once: a box reached by Tab or an
// access key shows its text selected, so that what is typed next replaces it. Nothing when the
// window has the keys.
void TellKeysArrived(QWidget* control, Qt::FocusReason reason);

// Whether `widget` is a window the person types in: not a pop-up list or menu (which hands the keys
// back to its own window) nor a tip.
bool TakesKeys(const QWidget* widget);

// The window of the program that the window system knows as `window`, or nullptr.
QWidget* WidgetOfWindow(const QWindow* window);
