#pragma once

#include <QCoreApplication>
#include <QPointer>

namespace platform {

// The places of the program's rules for keys and input: each does what the toolkit does not, and
// says in its first lines what that is. Each rule lives in a file of its own and puts its filter in
// its place once; one filter of the application's events hands every event to them in this order,
// and the first that takes the event ends it. The order is this one whoever was installed when:
//
//  1. PointerPlace (PointerPlace.h): a press comes to a window after a move to its place, where no
//     move told the window of it (right after a question): the control under the pointer knows it
//     is there before anything acts on the press.
//  2. BlockedShortcuts (BlockedShortcuts.h): a command's shortcut never acts on a window that a
//     modal window blocks, also while the toolkit still counts that window as the active one.
//  3. KeysInOrder (KeysInOrder.h): keys typed as a window goes are held until what its going set
//     off has carried on, and go on in the order typed.
//  4. QuestionKeys (QuestionKeys.h): a question on screen takes what is typed at it before anything
//     else sees it: a character is kept and shown there, never taken as the answer.
//  5. LeaveCheck (LeaveCheck.h): a click, Tab, access key or command's shortcut that leaves a
//     checked box runs the box's check before anything acts on it.
//  6. InputGuards (InputGuards.h): paste, characters that do not show, full boxes, Ctrl+Tab between
//     tab pages, the access keys of a workspace window, a letter with Alt that names nothing,
//     letters in a drop-down list.
//  7. OpeningKeys (OpeningKeys.h): where the keys are as a window opens, as a page comes forward and
//     as a list takes them.
//  8. KeysBack (KeysBack.h): where the keys go when a window closes.
//  9. Last, the filters of the application's events that widgets of the toolkit install for
//     themselves and that are handed over (RunAfterInputRules): the workspace's, for Ctrl+Tab
//     between its windows, sees only what the rules left, so that Ctrl+Tab turns a window's tab
//     pages first.
//
// This unit knows the places only, never the rules: the rules include it, and InputRules.h, which
// installs them all, includes the rules.
enum class InputRule {
    PointerPlace,
    BlockedShortcuts,
    KeysInOrder,
    QuestionKeys,
    LeaveCheck,
    InputGuards,
    OpeningKeys,
    KeysBack
};

// Puts `filter` in the place of `rule`; the one filter that runs the rules is installed on the
// application the first time a rule takes its place.
void PlaceInputRule(InputRule rule, QObject* filter);

// Makes the filter of `rule`, a QObject made on a parent, on the application the first time and puts
// it in its place; returns it then and afterwards. Without an application object, nothing.
template <typename Filter> Filter* InstallInputRule(InputRule rule) {
    static QPointer<Filter> made;
    if (!made && QCoreApplication::instance()) {
        made = new Filter(QCoreApplication::instance());
        PlaceInputRule(rule, made);
    }
    return made;
}

// Takes `filter`, a filter of the application's events that a widget of the toolkit installed for
// itself (the workspace does as it is made), off the application and hands it the events after the
// rules. It drops out when it is destroyed.
void RunAfterInputRules(QObject* filter);

} // namespace platform
