#pragma once

#include <QString>

// The two remembered-user values of the settings store: "Remember User ID" for the machine
// (a number, default 1) and "User ID" for the user (a text, default "", the last user).

inline const QString RegistryKeyPrefix = QStringLiteral("Software\\Orvanta\\");
inline const QString RegistryAppName = QStringLiteral("KestrovaHome");
inline const QString RegistrySection = QStringLiteral("General");

// 1: fill in the last user's name at log-in.
extern int RememberUserID;
// The last logged-in name.
extern QString RememberedUserID;

// Reads both values into the globals above.
void ReadRegistryPreferences();
// Stores both globals: RememberUserID as a number, RememberedUserID as a text.
void WriteRegistryPreferences();
