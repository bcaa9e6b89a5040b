#pragma once

#include "Session.h"
#include "platform/database/Connection.h"

#include <QString>

// The shared connection and the program folder; the logged-in state is in Session.h.

// The one connection that the windows share from log-in to shut-down: the session's.
platform::db::Connection& SharedConnection();
// Drops the shared connection: it is closed and stands as a new, unopened one.
void ResetSharedConnection();

// The fixed program folder that "interactive" selects.
inline const QString InteractiveFolder = QStringLiteral("/opt/KestrovaHome/");
// The program folder as start-up works it out: the fixed folder with the argument "interactive",
// else the executable's own folder; with a trailing separator.
QString WorkOutInstallFolder();
// Puts the program folder somewhere else ("" goes back to the executable's folder), so that tests
// run the program on a temporary folder of their own. The argument "interactive" still wins.
void SetProgramFolderOverride(const QString& folder);
// The program's version as "major.minor.revision", each in plain decimal.
QString ProgramVersion();

// The database file in the program folder.
inline const QString DatabaseFileName = QStringLiteral("KVHomeA.mdb");
