#include "MainRoutines.h"

#include "platform/system/FileOperations.h"

#include "LoginRoutines.h"
#include "WindowOpeners.h"

#include "maintenance/DatabaseMaintenance.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "services/RegistryPreferences.h"
#include "services/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

using platform::Error;
using platform::db::Connection;

namespace {

const QString MainTitle = QStringLiteral("Kestrova Home");
const QString EmptyDatabaseName = QStringLiteral("DBA.KVH");
const QString BackupFolderName = QStringLiteral("Backup");

// Runs one step of the shut-down: its failure is reported and does not stop the next step.
void cleanUpStep(const std::function<void()>& step) {
    HandleErrors(QStringLiteral("CleanUp"), QString(), step);
}

} // namespace

void SetMainCaption(SessionState& session, QWidget* mainWindow) {
    session.AppTitle = MainTitle;
    QString caption = session.AppTitle;
    if (!session.CurrentUserID.isEmpty())
        caption = session.AppTitle + QStringLiteral(" - ") + session.CurrentUserID +
                  QStringLiteral(" Currently Logged On");
    if (mainWindow)
        mainWindow->setWindowTitle(caption);
}

bool BackupReminderDue(int warningDays, const QString& previousDate, const QDate& today) {
    if (warningDays <= 0)
        return false;
    qint64 days = 0;
    if (conv::isDate(previousDate))
        days = conv::toDateTime(previousDate)->date().daysTo(today);
    const bool neverBackedUp = previousDate == QLatin1String("N/A");
    return neverBackedUp || days >= warningDays;
}

void CleanUp(Session& session, const WindowOpeners& openers, QWidget* mainWindow) {
    cleanUpStep([&] {
        if (openers.unloadAlertPolling)
            openers.unloadAlertPolling();
        if (openers.unloadAlerts)
            openers.unloadAlerts();
    });
    Connection& connection = session.connection();
    if (connection.isOpen()) {
        cleanUpStep([&] {
            // The preferences window stored what this session changed: only a missing row is written
            // now, and what another screen changed since this one read it stays.
            PreferenceValues kept = session;
            WritePreferences(connection, session, kept, session.CurrentUserID, {});
        });
        cleanUpStep([&] { UpdateUserPerson(connection, session); });
        cleanUpStep([&] { LogOutUser(connection, session.CurrentUserID, GetComputerNameText()); });
        cleanUpStep([&] {
            if (openers.clearAlertHolds)
                openers.clearAlertHolds(session);
        });
        // The reminder goes by the last backup as the database holds it now: one made on another
        // screen since the log-in counts. A failed read leaves the values read at the log-in.
        cleanUpStep([&] { ReadBackupState(connection, session); });
        cleanUpStep([&] {
            const QDate today = platform::systemServices().now().date();
            if (BackupReminderDue(session.PrefWarningDays, session.PrefPreviousDate, today) &&
                openers.backupWarning)
                openers.backupWarning(session, mainWindow);
        });
    }
    // Closes the connection (the reminder's backup may have closed it already).
    connection.close();
    // The screen has ended: its slot of the screens' lock file goes free.
    ReleaseThisScreen();
}

void OpenHowToFolder() {
    platform::shellServices().openDocument(WorkOutInstallFolder() + QStringLiteral("How-To PDFs"));
}

bool PrepareProgramFolder(const QString& folder) {
    const QString database = folder + DatabaseFileName;
    // Anything under the name (even an empty file or a folder) is not replaced here.
    const bool missing = !QFileInfo::exists(database) && !QFileInfo(database).isSymLink();
    if (missing) {
        const QString shipped = folder + EmptyDatabaseName;
        if (!QFile::exists(shipped))
            throw Error(platform::fileerr::FileNotFound,
                        QStringLiteral("File not found: ") + EmptyDatabaseName);
        // A new file of the owner's alone, complete on the disk before it takes the name: a start
        // stopped half-way leaves no half database, only a marked copy for the next start to remove.
        try {
            InstallEmptyDatabase(shipped, database);
        } catch (const Error&) {
            throw Error(platform::fileerr::PathFileAccess,
                        QStringLiteral("Path/File access error: ") + EmptyDatabaseName +
                            QStringLiteral(" could not be copied to ") + DatabaseFileName);
        }
    }
    // Backups hold the health records: the folder is made the owner's alone.
    if (!QDir(folder + BackupFolderName).exists() &&
        !platform::files::makePrivateFolders(folder + BackupFolderName))
        throw Error(platform::fileerr::PathFileAccess, QStringLiteral("Path/File access error: the folder ") +
                                                           BackupFolderName +
                                                           QStringLiteral(" could not be made"));
    return missing;
}

bool EarlierUseFound(const QString& folder) {
    if (RegistryHoldsEarlierLogIn())
        return true;
    const QString backup = BackupFileName(DatabaseFileName);
    for (const QString& backups : {ReadRegistryBackupFolder(), folder + BackupFolderName}) {
        if (QFileInfo::exists(QDir(backups).filePath(backup)))
            return true;
    }
    return false;
}

QString NewDatabaseMessage(const QString& path) {
    return QStringLiteral("No database was found, so a new, empty database was created:") + platform::CrLf +
           QDir::toNativeSeparators(path) + platform::CrLf + platform::CrLf +
           QStringLiteral("If your records were kept in this folder before, they may have been moved or "
                          "deleted. To bring back a backup, choose Database Utilities in the log-in "
                          "window and then Restore.");
}
