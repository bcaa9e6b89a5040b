/*
 * Gives out the session's database connection, the program folder and the version text. The folder
 * is worked out anew at each call, so an override set later takes effect at the next one.
 */
#include "Globals.h"

#include <QCoreApplication>
#include <QDir>

platform::db::Connection& SharedConnection() {
    return session().connection();
}

void ResetSharedConnection() {
    // Closing leaves the object as a new one would be, and references held elsewhere stay valid.
    session().connection().close();
}

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

void SetProgramFolderOverride(const QString& folder) {
    programFolderOverride() = folder;
}

QString WorkOutInstallFolder() {
    if (session().CommandLine == QLatin1String("interactive"))
        return InteractiveFolder;
    QString folder = programFolderOverride();
    // Without an application object there is no executable folder to ask for, so the current
    // folder stands in.
    if (folder.isEmpty())
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

QString ProgramVersion() {
    return QStringLiteral("%1.%2.%3").arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_PATCH);
}
