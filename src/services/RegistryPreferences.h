#pragma once

#include "Session.h"

#include <QString>

// The two remembered-user values of the settings store: "Remember User ID" for the machine
// (a number, default 1) and "User ID" for the user (a text, default "", the last user).

inline const QString RegistryKeyPrefix = QStringLiteral("Software\\Orvanta\\");
inline const QString RegistryAppName = QStringLiteral("KestrovaHome");
inline const QString RegistrySection = QStringLiteral("General");

// Reads both values into the session's RememberUserID and RememberedUserID (Session.h).
void ReadRegistryPreferences(SessionState& session);
// Stores both: RememberUserID as a number, RememberedUserID as a text.
void WriteRegistryPreferences(const SessionState& session);

// The backup folder is a preference of the database. A copy of it is kept in the user's settings
// ("Backup Location"), so that it is known before log-in, when the database may not be readable.
inline const QString BackupLocationValue = QStringLiteral("Backup Location");
// Keeps `folder` as the user's "Backup Location".
void WriteRegistryBackupFolder(const QString& folder);
// The backup folder known without the database: the user's "Backup Location", else the machine's,
// else the program folder's "Backup" folder. A value that is no absolute path is passed over.
QString ReadRegistryBackupFolder();
// Whether the user's settings hold what a log-in stores (the last user, the backup location): the
// program was used before.
bool RegistryHoldsEarlierLogIn();
