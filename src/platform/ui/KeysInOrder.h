#pragma once

#include <functional>

class QWidget;

namespace platform {

// What the toolkit does not do for keys typed as a window goes (a question answered, a dialog
// closed), while the person types on: it hands the keys the window system queued behind the answer
// to the window that went, before the code that asked has carried on (the Tab going on to the next
// box, the record saved and closed, the window it opens). They would be lost, or act before what
// they were typed after.
//
// So from the moment a window that takes keys is hidden while the program has them, every key that
// comes is held: until the code that showed the window has carried on (the event loop the window
// waited in has ended) and the program is at rest again or a later key comes, or until a window
// that came meanwhile shows (a question the carrying-on asks, which they were typed at). Then they go
// on in the order typed, each as the window system hands a key over (shortcuts first, never to a
// window that a modal window blocks: ToolkitInternals.h), to the window that has the keys then: the
// modal window in front, else the window the toolkit gave them, else the one that had them last
// (KeysBack.h). A held key that makes a window go in its turn (Return at a question typed ahead of)
// starts the holding anew: the keys after it wait for what that going set off, as the keys typed
// then would. A key the window system still sends to a window that has gone goes the same way.
// Nothing is held for a fixed time: what ends the holding is the program's own progress. So the
// program shows its windows from within its event loop: a window shown before the application's
// event loop runs is waited for at a depth that loop never comes back to, and the keys typed after
// it went would be held for good.
//
// installKeysInOrder() (once, after the application object exists; InputRules.h installs it with
// the program's other rules, in their order).
void installKeysInOrder();

// Runs `step` where the keys held now go on, before them (what was typed at a question goes on to
// the box the person went to before what they typed after it); at once when none are held.
void BeforeHeldKeys(std::function<void()> step);
// Runs `step` where the keys held now go on, before everything held: what the person did before the
// question came goes on first (the click that led to it, made again).
void FirstWhereHeldKeysGoOn(std::function<void()> step);

// The control a key typed now goes to: the focus of an open pop-up, else of the modal window in front,
// else of the window the toolkit gave the keys, else of the one that had them last (also while the
// window system has not handed them back to it yet).
QWidget* WhereKeysGoNow();

// Whether keys are held now.
bool KeysHeld();

} // namespace platform
