#pragma once

// Subsystems built on the core register their windows (see core/WindowOpeners.h): the program's
// start-up does this before the main window loads, and tests that work through the main window do
// the same.
void RegisterSubsystemWindows();
