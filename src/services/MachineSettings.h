#pragma once

#include <QString>

// Settings of the whole machine kept in the HKEY_LOCAL_MACHINE store (the program folder's
// "KestrovaHome.ini"), under Software\Orvanta\KestrovaHome\Database. A missing or empty value
// gives the built-in default. These values are keys: they never go into a message, a log or a trace.

inline const QString DatabaseSettingsSection = QStringLiteral("Database");
inline const QString DatabasePasswordValue = QStringLiteral("Database Password");
inline const QString ReportLibraryPasswordValue = QStringLiteral("Report Library Password");

// The key of the program's database file; what the connection opens it with.
QString DatabaseKey();
// The password the report-function library opens the database with.
QString ReportLibraryKey();
