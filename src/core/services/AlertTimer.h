#pragma once

#include <functional>

// Loading and unloading the hidden alert timer window (forTimer). That window belongs to the tasks
// subsystem, which builds on this one, so it installs its two operations here; until it does, both
// calls do nothing.
void SetAlertTimerHandlers(std::function<void()> load, std::function<void()> unload);
// Loads the timer window, which starts polling the alerts.
void LoadAlertTimer();
// Unloads it, which stops the polling; nothing happens when it is not loaded.
void UnloadAlertTimer();
