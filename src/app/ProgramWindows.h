#pragma once

#include "shell/WindowOpeners.h"

// Every subsystem's windows, as the main window opens them. The program's start hands them to the
// main window; tests that work through the main window do the same. Each new record window is made
// with every section (records::sections::SectionInstallers).
WindowOpeners ProgramWindows();
