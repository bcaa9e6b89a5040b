#pragma once

#include "platform/database/Connection.h"

#include <QString>

// The program's process-wide state: who is logged in, the shared connection, the program folder.

// Person IDs: a new record not yet saved (or none), the blank person used for blank forms.
inline constexpr int NewPeopleID = -1;
inline constexpr int BlankPeopleID = 0;

// The one connection that the windows share from log-in to shut-down; created on first use.
platform::db::Connection& SharedConnection();
// Drops the shared connection: it is closed and stands as a new, unopened one.
void ResetSharedConnection();

// The logged-in user; CurrentUserID is "" exactly when nobody is logged in.
extern QString CurrentUserID;
extern int CurrentUserKey;
extern QString CurrentUserFirstName;
extern QString CurrentUserLastName;

// The previous case: the person last worked on.
extern int CurrentPeopleID;

// Caption of message boxes; "" until the first log-in of the run.
extern QString AppTitle;
// The program's folder, with a trailing separator.
extern QString InstallFolder;
// The program's arguments as one text; "interactive" selects the fixed program folder.
extern QString CommandLine;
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

// "Active" at every log-in; its first letter completes the database file name.
extern QString DatabaseSelector;

extern bool SkipPendingSaves;
extern bool UserTableCreated;
extern bool ErrorReportFlag;

// The database file in the program folder.
inline const QString DatabaseFileName = QStringLiteral("KVHomeA.mdb");
