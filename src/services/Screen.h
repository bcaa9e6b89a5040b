#pragma once

#include "platform/database/Connection.h"

#include <QString>

// This running program as one screen among those that share the database: several may run on
// one computer, even for one user. Each has an ID of its own and holds a numbered slot of the lock
// file beside the database while it runs (platform::SlotLock), which the system lets go when the
// program ends, crashed or not. Its Login row names both, so another program can tell a screen
// that still runs from one that is gone, and the alerts it holds are held by that screen alone.

// This screen's ID, a GUID in braces; made on first use and kept until the session is reset.
QString ThisScreenID();
// The slot of the lock file this screen holds; 0 when it holds none.
int ThisScreenSlot();

// The lock file of the screens on the database at `databasePath`.
QString ScreenLockPath(const QString& databasePath);

// Takes a slot of the lock file of that database for this screen, unless it holds one there
// already. Gives the slot, or 0 when none could be had (the screen then counts as running for as
// long as its Login row stands, as older versions of the program did).
int TakeScreenSlot(const QString& databasePath);
// Lets go of this screen's slot and forgets its ID: the next screen of this process is a new one.
void ReleaseThisScreen();

// Removes the Login rows of the screens that are gone: those whose slot nobody holds, and those
// that held this screen's slot before it. Rows without a slot (of older versions) and rows whose
// file cannot be read are left: they are not known to be gone. Returns how many went.
int ForgetGoneScreens(platform::db::Connection& connection);

// Adds this screen's Login row for the user on the computer, holding `slot` (0 for none). Runs
// inside the caller's transaction, after RemoveLoginRow.
void WriteLoginRow(platform::db::Connection& connection, const QString& userID, const QString& computerName,
                   int slot);
// Removes this screen's Login row for the user on the computer, and a row of an older version for
// the user there; another screen of the same user on this computer keeps its own.
void RemoveLoginRow(platform::db::Connection& connection, const QString& userID, const QString& computerName);
