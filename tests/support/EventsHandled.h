#pragma once

// Waiting until the program has handled what it was given, for a test that then checks that
// something did NOT happen: after a fixed time the check may pass on a slow machine without having
// checked anything; after this it has.

#include <functional>

namespace testsupport {

// Waits until every event queued before the call has been handled, and what those handlers queued
// in turn (the program's zero timers, nested several deep, the window system's events, the windows
// deleted later): a marker is queued behind them, and again behind what came meanwhile, until a
// marker runs with nothing else handled before it. Handled means at the caller's own level: while a
// handler still runs an event loop of its own (a modal window, a wait for a worker) it is not done.
// Timers with a delay are not waited for; a test waits for what they do by its own sign. False when
// that did not come within `timeoutMs`.
[[nodiscard]] bool waitUntilEventsHandled(int timeoutMs = 10000);

// The same for work the program hands to other threads: waits until `workDone` holds (the workers'
// own sign: a count of the tasks ended, a pool without active threads), then until the events are
// handled, and again while those handlers started more work; true once `workDone` still holds after
// the events its end queued were handled.
[[nodiscard]] bool waitUntilEventsHandled(const std::function<bool()>& workDone, int timeoutMs = 10000);

} // namespace testsupport
