#pragma once

#include "Session.h"

#include <QString>

// The two remembered-user values of the settings store: "Remember User ID" for the machine
// (a number, default 1) and "User ID" for the user (a text, default "", the last user).

inline const QString RegistryKeyPrefix = QStringLiteral("Software\\Orvanta\\");
inline const QString RegistryAppName = QStringLiteral("KestrovaHome");
inline const QString RegistrySection = QStringLiteral("General");

// Reads both values into RememberUserID and RememberedUserID (Session.h).
void ReadRegistryPreferences();
// Stores both globals: RememberUserID as a number, RememberedUserID as a text.
void WriteRegistryPreferences();
