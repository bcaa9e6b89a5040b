#pragma once

// Registers the general contacts, attachments and blank-documents windows with the main window's
// openers (core/WindowOpeners.h).
void RegisterContactsWindows();
