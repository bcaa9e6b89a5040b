#include "forDatabaseUtilities.h"
#include "ui_forDatabaseUtilities.h"

#include "MaintenanceErrors.h"
#include "MaintenanceOperation.h"
#include "ProgressRunner.h"
#include "forBackup.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"
#include "services/RegistryPreferences.h"
#include "services/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

// The fix archive `archiveName` on the desktop, or "" once the user was told that there is no
// desktop or no such file (`missingText`); `appTitle` captions the message.
QString desktopFixArchive(const QString& appTitle, const QString& archiveName, const QString& missingText) {
    const QString desktop = GetDesktopFolder();
    if (desktop.isEmpty()) {
        platform::MsgBox(QStringLiteral("Unable to determine Desktop Path - Load Aborted") + CrLf + CrLf +
                             DesktopNotFoundWords(),
                         mb::Information, appTitle);
        return {};
    }
    const QString archive = QDir(desktop).filePath(archiveName);
    if (!DoesFileExist(archive, false)) {
        platform::MsgBox(missingText, mb::Information, appTitle);
        return {};
    }
    return archive;
}

// After a fix was loaded: says so and offers to remove its archive from the desktop (`fileText`
// names it, e.g. "Desktop DB Fix File?").
void offerToRemoveFixArchive(const QString& appTitle, const QString& archive, const QString& fileText) {
    platform::MsgBox(QStringLiteral("Load Completed"), mb::Information, appTitle);
    if (platform::MsgBox(QStringLiteral("Would you like to remove the") + CrLf + fileText,
                         mb::YesNo | mb::Question, appTitle) == mb::IdYes)
        QFile::remove(archive);
}

} // namespace

forDatabaseUtilities::forDatabaseUtilities(Session& session, QWidget* parent)
    : QDialog(parent), ui(new Ui::forDatabaseUtilities), m_session(session) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forDatabaseUtilities"));
    connect(ui->butZipToDesktop, &QPushButton::clicked, this, &forDatabaseUtilities::butZipToDesktop_Click);
    connect(ui->butLoadDBFix, &QPushButton::clicked, this, &forDatabaseUtilities::butLoadDBFix_Click);
    connect(ui->butLoadMiscFix, &QPushButton::clicked, this, &forDatabaseUtilities::butLoadMiscFix_Click);
    connect(ui->butCompressDB, &QPushButton::clicked, this, &forDatabaseUtilities::butCompressDB_Click);
    connect(ui->butRestore, &QPushButton::clicked, this, &forDatabaseUtilities::butRestore_Click);
    connect(ui->butBackup, &QPushButton::clicked, this, &forDatabaseUtilities::butBackup_Click);
    connect(ui->butClose, &QPushButton::clicked, this, &QDialog::accept);
    // Enter never starts an operation on the database (after a message box, say): it closes the
    // window. Each operation is a deliberate click, Space or access key.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    ui->butClose->setDefault(true);
}

forDatabaseUtilities::~forDatabaseUtilities() {
    if (!m_unloaded)
        Form_Unload();
}

void forDatabaseUtilities::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        m_fileName = DatabaseFileNameFor(SelectorOrActive(fDB));
        m_folder = MaintenanceDatabaseFolder();
        RemoveLeftoversOfStoppedRuns(databasePath(), m_session.PrefBackupPath, GetDesktopFolder());
        platform::db::Connection& shared = m_session.connection();
        if (shared.isOpen()) {
            m_connectionPath = shared.path();
            shared.close();
        }
    });
}

void forDatabaseUtilities::done(int result) {
    // Closing reopens the session's connection: never on a file that an operation is still replacing.
    if (MaintenanceOperationRunning())
        return;
    if (!m_unloaded)
        Form_Unload();
    QDialog::done(result);
}

void forDatabaseUtilities::Form_Unload() {
    m_unloaded = true;
    if (m_connectionPath.isEmpty())
        return;
    try {
        // The same file as before; the database build is not run again.
        m_session.connection().open(m_connectionPath, DatabaseKey());
    } catch (const Error& e) {
        platform::MsgBox(QStringLiteral("The database could not be opened again:") + CrLf + e.description() +
                             CrLf + CrLf + QStringLiteral("Please close Kestrova Home and start it again."),
                         mb::Critical, m_session.AppTitle);
    }
}

QString forDatabaseUtilities::databasePath() const {
    return QDir(m_folder).filePath(m_fileName);
}

void forDatabaseUtilities::butBackup_Click() {
    HandleErrors(QStringLiteral("butBackup_Click"), [&] {
        // Without the database's settings the backup folder is not known (and the copy would fail).
        if (!LoadDBSettings(m_session, m_fileName, m_folder))
            return;
        ShowBackupWindow(m_session, this, m_fileName, m_folder);
    });
}

namespace {

QString quotedFolder(const QString& folder) {
    return QStringLiteral("\"") + QDir::toNativeSeparators(folder) + QStringLiteral("\"");
}

// The restore found no backup: what it looked for, where, and what to do.
void tellBackupNotFound(const QString& appTitle, const QString& backupName, const QString& backupFolder) {
    platform::MsgBox(
        QStringLiteral("Backup File Not Found - Restore Aborted") + CrLf + CrLf +
            QStringLiteral("No backup file ") + backupName + QStringLiteral(" was found in the folder ") +
            quotedFolder(backupFolder) + QStringLiteral(". Your database was not changed.") + CrLf + CrLf +
            QStringLiteral("To restore a backup kept elsewhere, copy it into that folder under the "
                           "name ") +
            backupName +
            QStringLiteral(", or choose its folder as the Backup Location in Preferences; then "
                           "try again."),
        mb::Critical, appTitle);
}

// The day a backup was made, in words: the day it records, else the day its file was last written.
QString backupDayInWords(const QString& backupPath) {
    QDate day = BackupFileDate(backupPath, DatabaseKey());
    if (!day.isValid())
        day = QFileInfo(backupPath).lastModified().date();
    return DateInWords(day);
}

} // namespace

void forDatabaseUtilities::butRestore_Click() {
    HandleErrors(QStringLiteral("butRestore_Click"), [&] {
        QString backupFolder;
        QString previousDate;
        try {
            // Read only: the file may be about to be replaced because it is damaged.
            ReadDBSettings(m_session, m_fileName, m_folder);
            backupFolder = BackupFolderFor(m_session.PrefBackupPath);
            previousDate = m_session.PrefPreviousDate;
        } catch (const Error&) {
            // A database that cannot be read (what many a restore is for) has no settings to give:
            // the backup folder is the one the settings of this computer know.
            backupFolder = ReadRegistryBackupFolder();
            previousDate = QStringLiteral("N/A");
            platform::MsgBox(QStringLiteral("The database file ") + m_fileName +
                                 QStringLiteral(" cannot be read (it is missing, damaged, or no database of "
                                                "this installation), so its settings are not known.") +
                                 CrLf + QStringLiteral("The backup is looked for in the folder ") +
                                 quotedFolder(backupFolder) + QLatin1Char('.'),
                             mb::Information, m_session.AppTitle);
        }
        const QString backupName = BackupFileName(m_fileName);
        const QString backup = QDir(backupFolder).filePath(backupName);
        // Nothing to ask about without a backup.
        if (!QFileInfo(backup).isFile()) {
            tellBackupNotFound(m_session.AppTitle, backupName, backupFolder);
            return;
        }
        if (!conv::isDate(previousDate)) {
            const int answer =
                platform::MsgBox(QStringLiteral("A backup has not yet been run on current database.") + CrLf +
                                     QStringLiteral("Would you still like to continue the Restore?"),
                                 mb::YesNo | mb::Information | mb::DefaultButton2, m_session.AppTitle);
            if (answer == mb::IdNo)
                return;
        }
        const int answer =
            platform::MsgBox(QStringLiteral("WARNING - This will replace your current database with ") +
                                 CrLf + QStringLiteral("the backup created on ") + backupDayInWords(backup) +
                                 QStringLiteral(". Continue?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle);
        if (answer != mb::IdYes)
            return;
        try {
            if (!RunMaintenanceOperation(m_session, this, QStringLiteral("Restoring Database File"),
                                         [&](const MaintenanceProgress& progress) {
                                             RestoreDatabaseFile(databasePath(), backup, DatabaseKey(),
                                                                 progress);
                                         }))
                return;
        } catch (const Error& e) {
            if (e.number() != platform::fileerr::FileNotFound)
                throw;
            tellBackupNotFound(m_session.AppTitle, backupName, backupFolder);
            return;
        }
        // From now on the program works with the restored database's settings: its backup day
        // among them, which the reminder at exit reads.
        try {
            ReadDBSettings(m_session, m_fileName, m_folder);
        } catch (const Error&) {
            // The settings in memory stay those read before; the restore itself is done.
        }
        platform::MsgBox(QStringLiteral("Restore Completed"), mb::Information, m_session.AppTitle);
    });
}

void forDatabaseUtilities::butZipToDesktop_Click() {
    HandleErrors(QStringLiteral("butZipToDesktop_Click"), [&] {
        const QString desktop = GetDesktopFolder();
        if (desktop.isEmpty()) {
            platform::MsgBox(QStringLiteral("Unable to determine Desktop Path - Zip Aborted") + CrLf + CrLf +
                                 DesktopNotFoundWords(),
                             mb::Information, m_session.AppTitle);
            return;
        }
        if (!RunMaintenanceOperation(
                m_session, this, QStringLiteral("Zip To Desktop"), [&](const MaintenanceProgress& progress) {
                    ZipDatabaseFile(QDir(desktop).filePath(DesktopArchiveName(m_fileName)), databasePath(),
                                    DatabaseKey(), progress);
                }))
            return;
        platform::MsgBox(QStringLiteral("Zip To Desktop Completed"), mb::Information, m_session.AppTitle);
    });
}

void forDatabaseUtilities::butLoadDBFix_Click() {
    HandleErrors(QStringLiteral("butLoadDBFix_Click"), [&] {
        const int answer =
            // Enter answers No: overwriting the database is never the default.
            platform::MsgBox(QStringLiteral("WARNING: This will overwrite your existing Database!") + CrLf +
                                 QStringLiteral("Do you want to continue?"),
                             mb::YesNo | mb::Information | mb::DefaultButton2, m_session.AppTitle);
        if (answer == mb::IdNo)
            return;
        const QString archive =
            desktopFixArchive(m_session.AppTitle, DatabaseFixArchiveName(m_fileName),
                              QStringLiteral("The Databse does not appear have a Fix available"));
        if (archive.isEmpty())
            return;
        if (!RunMaintenanceOperation(m_session, this, QStringLiteral("Load DB Fix"),
                                     [&](const MaintenanceProgress& progress) {
                                         LoadDatabaseFix(archive, databasePath(), DatabaseKey(), progress);
                                     }))
            return;
        offerToRemoveFixArchive(m_session.AppTitle, archive, QStringLiteral("Desktop DB Fix File?"));
    });
}

void forDatabaseUtilities::butLoadMiscFix_Click() {
    HandleErrors(QStringLiteral("butLoadMiscFix_Click"), [&] {
        const QString archive = desktopFixArchive(m_session.AppTitle, MiscFixArchiveName,
                                                  QStringLiteral("There is no Misc Fix file available"));
        if (archive.isEmpty())
            return;
        if (!RunStoppableMaintenanceOperation(
                m_session, this, QStringLiteral("Load Misc Fix"),
                [&](const MaintenanceProgress& progress, MaintenanceStop& stop) {
                    LoadMiscFix(archive, MiscFixFolder(m_session.CommandLine), progress, &stop);
                }))
            return;
        offerToRemoveFixArchive(m_session.AppTitle, archive, QStringLiteral("Desktop Misc Fix File?"));
    });
}

void forDatabaseUtilities::butCompressDB_Click() {
    HandleErrors(QStringLiteral("butCompressDB_Click"), [&] {
        const int answer =
            // Enter answers No: the file is rewritten only on a deliberate Yes.
            platform::MsgBox(QStringLiteral("It is recommended you run a backup") + CrLf +
                                 QStringLiteral("prior to Compacting your Database. Continue?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle);
        if (answer == mb::IdNo)
            return;
        if (!RunMaintenanceOperation(m_session, this, QStringLiteral("Compress / Repair"),
                                     [&](const MaintenanceProgress& progress) {
                                         CompactDatabaseFile(databasePath(), DatabaseKey(), progress);
                                     }))
            return;
        platform::MsgBox(QStringLiteral("Database Compression Complete"), mb::Information,
                         m_session.AppTitle);
    });
}
