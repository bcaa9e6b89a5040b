/*
 * Gives each calling thread one database connection and opens it on demand. ConnectToDB has to
 * succeed before threadConnection is used; it keeps an open connection when the path is the same
 * and otherwise closes it and opens the new file with the key from libraryDatabaseKey. That key is
 * looked up in the folder above the one libraryFolder reports. A failed open ends as false and not
 * as an exception.
 */
#include "ThreadConnection.h"

#include "LibraryRoutines.h"
#include "platform/database/Connection.h"
#include "platform/system/RegistryFile.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace reportfunctions {

namespace {

const QString DefaultLibraryKey = QStringLiteral("QWzrkTB2861");

// Each thread that calls the library has its own connection, the path it was opened on and whether
// the thread has shown the connection box; nothing is shared, so nothing is locked.
struct ThreadState {
    platform::db::Connection connection;
    QString path;
    bool failureShown = false;
};

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

} // namespace

QString libraryFolder() {
    Dl_info info{};
    // The address asked about lies in this library, so the answer is the library's own file and
    // not the host program's. If it fails, the empty folder makes libraryDatabaseKey use the
    // default.
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString libraryDatabaseKey() {
    const QString folder = libraryFolder();
    if (folder.isEmpty())
        return DefaultLibraryKey;
    QDir programFolder(folder);
    programFolder.cdUp();
    const platform::RegistryFile settings(programFolder.filePath(MachineSettingsFile));
    const auto stored = settings.value(DatabaseSettingsKey, LibraryPasswordValue);
    if (!stored || stored->type != platform::regtype::Sz || stored->data.toString().isEmpty())
        return DefaultLibraryKey;
    return stored->data.toString();
}

bool ConnectToDB(const QString& TargetDB, const MessageSink& showMessage) {
    ThreadState& state = threadState();
    if (state.connection.isOpen() && TargetDB == state.path)
        return true;
    try {
        state.connection.close();
        state.connection.open(TargetDB, libraryDatabaseKey());
        // Set only once open has returned, so the path never names a file that failed to open.
        state.path = TargetDB;
        return true;
    } catch (const std::exception& e) {
        // The description never holds the key: the connection leaves it out of its messages.
        const auto* error = dynamic_cast<const platform::Error*>(&e);
        const QString description = error ? error->description() : QString::fromLocal8Bit(e.what());
        if (!state.failureShown) {
            // Never reset, not even by a later success, and kept for the thread rather than for an
            // instance.
            state.failureShown = true;
            if (showMessage)
                showMessage(
                    LibraryTitle,
                    QStringLiteral("Unable to connect to ") + TargetDB + QLatin1Char('.') + platform::CrLf +
                        QStringLiteral("Some report information may be missing or incorrect.") +
                        platform::CrLf + QStringLiteral("Please restart your computer or contact support.") +
                        platform::CrLf + platform::CrLf + description,
                    64);
        }
        return false;
    }
}

platform::db::Connection& threadConnection() {
    return threadState().connection;
}

} // namespace reportfunctions
