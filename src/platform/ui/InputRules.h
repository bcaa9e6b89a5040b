#pragma once

class QObject;

namespace platform {

// The program's rules for keys and input, each in a file of its own, see every event of the
// application through one filter, installed once, here. It hands each event to them in this order,
// and the first that takes the event ends it; the order is this one whoever was installed when:
//
//  1. TypedAhead (TypedAhead.h): a question on screen takes what is typed at it before anything
//     else sees it: a character is kept and shown there, never taken as the answer. Keys typed as
//     it goes, and while what it was asked for goes on, wait here and go on after it, in order.
//  2. LeaveCheck (LeaveCheck.h): a click, Tab, access key or command's shortcut that leaves a
//     checked box runs the box's check before anything acts on it.
//  3. InputGuards (InputGuards.h): paste, characters that do not show, full boxes, Ctrl+Tab between
//     tab pages, the access keys of a workspace window, letters in a drop-down list.
//  4. OpeningKeys (OpeningKeys.h): where the keys are as a window opens and as a list takes them.
//  5. ReadableBoxes (ReadableBoxes.h): a box shows its text from its start.
//  6. Last, the filters of the application's events that widgets of the toolkit install for
//     themselves and that are handed over (RunAfterInputRules): the workspace's, for Ctrl+Tab
//     between its windows, sees only what the rules left, so that Ctrl+Tab turns a window's tab
//     pages first.
//
// The program installs them all with installInputRules(), once, after the application object
// exists (calling it again changes nothing). A test may install only the rules it is about, each
// with its own install function (installTypedAhead, ...); it takes its place in the same order. The
// leave check takes its place when the first control is watched.
void installInputRules();

// Takes `filter`, a filter of the application's events that a widget of the toolkit installed for
// itself (the workspace does as it is made), off the application and hands it the events after the
// rules. It drops out when it is destroyed.
void RunAfterInputRules(QObject* filter);

// The places of the rules; for their own files, which put their filter in its place once.
enum class InputRule { TypedAhead, LeaveCheck, InputGuards, OpeningKeys, ReadableBoxes };
void PlaceInputRule(InputRule rule, QObject* filter);

} // namespace platform
