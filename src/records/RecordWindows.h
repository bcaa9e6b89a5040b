#pragma once

// Registers the record window with the main window: its Records button, menu and File item open
// a new record window, and start-up can reopen the previous person.
void RegisterRecordWindows();
