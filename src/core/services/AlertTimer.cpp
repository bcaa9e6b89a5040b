/*
 * Forwards the loading and unloading of the alert timer to installed handlers, kept in
 * function-local statics so that they exist whenever they are first set or called.
 */
#include "AlertTimer.h"

namespace {
std::function<void()>& loadHandler() {
    static std::function<void()> handler;
    return handler;
}
std::function<void()>& unloadHandler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

void SetAlertTimerHandlers(std::function<void()> load, std::function<void()> unload) {
    loadHandler() = std::move(load);
    unloadHandler() = std::move(unload);
}

void LoadAlertTimer() {
    if (loadHandler())
        loadHandler()();
}

void UnloadAlertTimer() {
    if (unloadHandler())
        unloadHandler()();
}
