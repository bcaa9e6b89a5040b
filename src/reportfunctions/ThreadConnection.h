#pragma once

#include <QString>
#include <functional>

namespace platform::db {
class Connection;
}

namespace reportfunctions {

// Where the program keeps the library's database password: its machine settings file
// ("KestrovaHome.ini" in the program folder, the parent of the library's folder), under the same
// key as the program's own database password.
inline const QString MachineSettingsFile = QStringLiteral("KestrovaHome.ini");
inline const QString DatabaseSettingsKey = QStringLiteral("Software\\Orvanta\\KestrovaHome\\Database");
inline const QString LibraryPasswordValue = QStringLiteral("Report Library Password");

// The folder the library was loaded from.
QString libraryFolder();
// The password the library opens databases with: the setting when it holds a text, else the
// built-in default.
QString libraryDatabaseKey();

// Shows a box through the host; (caption, text, style).
using MessageSink = std::function<void(const QString&, const QString&, int)>;

// Makes the calling thread's connection usable for `TargetDB`: an open connection on the same path
// (compared exactly) is reused; any other is closed and the new file opened, never created. On
// failure the thread's first failure shows the connection box through `showMessage`, later ones
// show nothing, and the result is false.
bool ConnectToDB(const QString& TargetDB, const MessageSink& showMessage);

// The calling thread's connection, as the last successful ConnectToDB left it.
platform::db::Connection& threadConnection();

} // namespace reportfunctions
