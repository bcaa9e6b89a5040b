#include "MaintenanceWindows.h"

#include "MaintenanceErrors.h"
#include "ProgressRunner.h"
#include "core/WindowOpeners.h"
#include "core/data/ErrorHandler.h"
#include "core/data/FileUtilities.h"
#include "core/data/Globals.h"
#include "core/data/MachineSettings.h"
#include "core/data/Preferences.h"
#include "core/data/RegistryPreferences.h"
#include "platform/system/Conversions.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "ui_forBackup.h"
#include "ui_forBackupWarning.h"
#include "ui_forDatabaseUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

const QString InUseMessage = QStringLiteral("Database File In Use!") + CrLf +
                             QStringLiteral("Please make sure there are no other copies of") + CrLf +
                             QStringLiteral("Kestrova Home running or restart computer and try again.");

// The messages of the errors the operations name: a refused copy or fix (its own text) and a
// file in use. Anything else goes on to the handler's report.
void showOperationError(const Error& e, const QString& inUseText, int inUseStyle) {
    if (e.number() == platform::ValidationError)
        platform::MsgBox(e.description(), mb::Information, AppTitle);
    else if (e.number() == platform::fileerr::PermissionDenied)
        platform::MsgBox(inUseText, inUseStyle, AppTitle);
    else
        throw e;
}

// Runs an operation under the progress window; false when it failed with an error shown by
// showOperationError. Any other error goes on to the handler's report.
bool runOperation(QWidget* parent, const QString& title,
                  const std::function<void(const MaintenanceProgress& progress)>& operation,
                  const QString& inUseText = InUseMessage, int inUseStyle = mb::Information) {
    try {
        RunWithProgress(parent, title, operation);
        return true;
    } catch (const Error& e) {
        showOperationError(e, inUseText, inUseStyle);
        return false;
    }
}

// The fix archive `archiveName` on the desktop, or "" once the user was told that there is no
// desktop or no such file (`missingText`).
QString desktopFixArchive(const QString& archiveName, const QString& missingText) {
    const QString desktop = GetDesktopFolder();
    if (desktop.isEmpty()) {
        platform::MsgBox(QStringLiteral("Unable to determine Desktop Path - Load Aborted"), mb::Information,
                         AppTitle);
        return {};
    }
    const QString archive = QDir(desktop).filePath(archiveName);
    if (!DoesFileExist(archive, false)) {
        platform::MsgBox(missingText, mb::Information, AppTitle);
        return {};
    }
    return archive;
}

// After a fix was loaded: says so and offers to remove its archive from the desktop (`fileText`
// names it, e.g. "Desktop DB Fix File?").
void offerToRemoveFixArchive(const QString& archive, const QString& fileText) {
    platform::MsgBox(QStringLiteral("Load Completed"), mb::Information, AppTitle);
    if (platform::MsgBox(QStringLiteral("Would you like to remove the") + CrLf + fileText,
                         mb::YesNo | mb::Question, AppTitle) == mb::IdYes)
        QFile::remove(archive);
}

// The program's own folder, where a program fix goes; with "interactive" it stays the folder of
// the executable, while the database lives in the fixed folder.
QString ProgramOwnFolder() {
    if (CommandLine == QLatin1String("interactive"))
        return QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return WorkOutInstallFolder();
}

QString selectorOrActive(const QString& selector) {
    return selector.isEmpty() ? QStringLiteral("Active") : selector;
}

} // namespace

// --- forDatabaseUtilities ---------------------------------------------------------------------

forDatabaseUtilities::forDatabaseUtilities(QWidget* parent)
    : QDialog(parent), ui(new Ui::forDatabaseUtilities) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forDatabaseUtilities"));
    connect(ui->butZipToDesktop, &QPushButton::clicked, this, &forDatabaseUtilities::butZipToDesktop_Click);
    connect(ui->butLoadDBFix, &QPushButton::clicked, this, &forDatabaseUtilities::butLoadDBFix_Click);
    connect(ui->butLoadMiscFix, &QPushButton::clicked, this, &forDatabaseUtilities::butLoadMiscFix_Click);
    connect(ui->butCompressDB, &QPushButton::clicked, this, &forDatabaseUtilities::butCompressDB_Click);
    connect(ui->butRestore, &QPushButton::clicked, this, &forDatabaseUtilities::butRestore_Click);
    connect(ui->butBackup, &QPushButton::clicked, this, &forDatabaseUtilities::butBackup_Click);
    connect(ui->butClose, &QPushButton::clicked, this, &QDialog::accept);
}

forDatabaseUtilities::~forDatabaseUtilities() {
    if (!m_unloaded)
        Form_Unload();
}

void forDatabaseUtilities::Form_Load() {
    trapped(QStringLiteral("Form_Load"), [&] {
        m_fileName = DatabaseFileNameFor(selectorOrActive(fDB));
        m_folder = MaintenanceDatabaseFolder();
        RemoveMaintenanceLeftovers(databasePath(), PrefBackupPath, GetDesktopFolder());
        platform::db::Connection& shared = SharedConnection();
        if (shared.isOpen()) {
            m_connectionPath = shared.path();
            shared.close();
        }
    });
}

void forDatabaseUtilities::done(int result) {
    // Closing reopens the shared connection: never on a file that an operation is still replacing.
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
        SharedConnection().open(m_connectionPath, DatabaseKey());
    } catch (const Error& e) {
        platform::MsgBox(QStringLiteral("The database could not be opened again:") + CrLf + e.description() +
                             CrLf + CrLf + QStringLiteral("Please close Kestrova Home and start it again."),
                         mb::Critical, AppTitle);
    }
}

QString forDatabaseUtilities::databasePath() const {
    return QDir(m_folder).filePath(m_fileName);
}

void forDatabaseUtilities::butBackup_Click() {
    trapped(QStringLiteral("butBackup_Click"), [&] {
        // Without the database's settings the backup folder is not known (and the copy would fail).
        if (!LoadDBSettings(m_fileName, m_folder))
            return;
        ShowBackupWindow(this, m_fileName, m_folder);
    });
}

void forDatabaseUtilities::butRestore_Click() {
    trapped(QStringLiteral("butRestore_Click"), [&] {
        QString backupFolder;
        QString previousDate;
        try {
            ReadDBSettings(m_fileName, m_folder);
            backupFolder = BackupFolderFor(PrefBackupPath);
            previousDate = PrefPreviousDate;
        } catch (const Error&) {
            // A database that cannot be read (what many a restore is for) has no settings to give:
            // the backup folder is the one the settings of this computer know, and the backup's own
            // date stands for the date of the last backup.
            backupFolder = ReadRegistryBackupFolder();
            const QFileInfo backupFile(QDir(backupFolder).filePath(BackupFileName(m_fileName)));
            previousDate = backupFile.isFile()
                               ? backupFile.lastModified().toString(QStringLiteral("MM/dd/yyyy"))
                               : QStringLiteral("N/A");
            platform::MsgBox(QStringLiteral("The database file ") + m_fileName +
                                 QStringLiteral(" cannot be read, so its settings are not known.") + CrLf +
                                 QStringLiteral("The backup is looked for in the folder ") +
                                 QDir::toNativeSeparators(backupFolder) + QLatin1Char('.'),
                             mb::Information, AppTitle);
        }
        if (!conv::isDate(previousDate)) {
            const int answer =
                platform::MsgBox(QStringLiteral("A backup has not yet been run on current database.") + CrLf +
                                     QStringLiteral("Would you still like to continue the Restore?"),
                                 mb::YesNo | mb::Information | mb::DefaultButton2, AppTitle);
            if (answer == mb::IdNo)
                return;
        }
        const int answer = platform::MsgBox(
            QStringLiteral("WARNING - This will replace your current database with ") + CrLf +
                QStringLiteral("the backup created on ") + previousDate + QStringLiteral(". Continue?"),
            mb::YesNo | mb::Question | mb::DefaultButton2, AppTitle);
        if (answer != mb::IdYes)
            return;
        const QString backup = QDir(backupFolder).filePath(BackupFileName(m_fileName));
        try {
            if (!runOperation(this, QStringLiteral("Restoring Database File"),
                              [&](const MaintenanceProgress& progress) {
                                  RestoreDatabaseFile(databasePath(), backup, DatabaseKey(), progress);
                              }))
                return;
        } catch (const Error& e) {
            if (e.number() != platform::fileerr::FileNotFound)
                throw;
            platform::MsgBox(QStringLiteral("Backup File Not Found - Restore Aborted"), mb::Critical,
                             AppTitle);
            return;
        }
        platform::MsgBox(QStringLiteral("Restore Completed"), mb::Information, AppTitle);
    });
}

void forDatabaseUtilities::butZipToDesktop_Click() {
    trapped(QStringLiteral("butZipToDesktop_Click"), [&] {
        const QString desktop = GetDesktopFolder();
        if (desktop.isEmpty()) {
            platform::MsgBox(QStringLiteral("Unable to determine Desktop Path - Zip Aborted"),
                             mb::Information, AppTitle);
            return;
        }
        if (!runOperation(this, QStringLiteral("Zip To Desktop"), [&](const MaintenanceProgress& progress) {
                ZipDatabaseFile(QDir(desktop).filePath(DesktopArchiveName(m_fileName)), databasePath(),
                                DatabaseKey(), progress);
            }))
            return;
        platform::MsgBox(QStringLiteral("Zip To Desktop Completed"), mb::Information, AppTitle);
    });
}

void forDatabaseUtilities::butLoadDBFix_Click() {
    trapped(QStringLiteral("butLoadDBFix_Click"), [&] {
        const int answer =
            platform::MsgBox(QStringLiteral("WARNING: This will overwrite your existing Database!") +
                                 QStringLiteral("Do you want to continue?"),
                             mb::YesNo | mb::Information, AppTitle);
        if (answer == mb::IdNo)
            return;
        const QString archive =
            desktopFixArchive(DatabaseFixArchiveName(m_fileName),
                              QStringLiteral("The Databse does not appear have a Fix available"));
        if (archive.isEmpty())
            return;
        if (!runOperation(this, QStringLiteral("Load DB Fix"), [&](const MaintenanceProgress& progress) {
                LoadDatabaseFix(archive, databasePath(), DatabaseKey(), progress);
            }))
            return;
        offerToRemoveFixArchive(archive, QStringLiteral("Desktop DB Fix File?"));
    });
}

void forDatabaseUtilities::butLoadMiscFix_Click() {
    trapped(QStringLiteral("butLoadMiscFix_Click"), [&] {
        const QString archive =
            desktopFixArchive(MiscFixArchiveName, QStringLiteral("There is no Misc Fix file available"));
        if (archive.isEmpty())
            return;
        if (!runOperation(this, QStringLiteral("Load Misc Fix"), [&](const MaintenanceProgress& progress) {
                LoadMiscFix(archive, ProgramOwnFolder(), progress);
            }))
            return;
        offerToRemoveFixArchive(archive, QStringLiteral("Desktop Misc Fix File?"));
    });
}

void forDatabaseUtilities::butCompressDB_Click() {
    trapped(QStringLiteral("butCompressDB_Click"), [&] {
        const int answer =
            platform::MsgBox(QStringLiteral("It is recommended you run a backup") + CrLf +
                                 QStringLiteral("prior to Compacting your Database. Continue?"),
                             mb::YesNo | mb::Question, AppTitle);
        if (answer == mb::IdNo)
            return;
        if (!runOperation(this, QStringLiteral("Compress / Repair"),
                          [&](const MaintenanceProgress& progress) {
                              CompactDatabaseFile(databasePath(), DatabaseKey(), progress);
                          }))
            return;
        platform::MsgBox(QStringLiteral("Database Compression Complete"), mb::Information, AppTitle);
    });
}

// --- forBackup --------------------------------------------------------------------------------

forBackup::forBackup(QWidget* parent) : QDialog(parent), ui(new Ui::forBackup) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forBackup"));
    connect(ui->butBackup, &QPushButton::clicked, this, &forBackup::butBackup_Click);
    connect(ui->butCancel, &QPushButton::clicked, this, &QDialog::reject);
}

forBackup::~forBackup() = default;

void forBackup::setFiles(const QString& databaseFileName, const QString& backupFileName,
                         const QString& backupFolder) {
    m_fileName = databaseFileName;
    m_backupFileName = backupFileName;
    m_backupFolder = backupFolder;
    ui->labDBFileName->setText(databaseFileName);
    ui->labBackupFileName->setText(backupFileName);
    ui->labBackupPath->setText(QDir::toNativeSeparators(backupFolder));
}

void forBackup::butBackup_Click() {
    trapped(QStringLiteral("butBackup_Click"), [&] {
        const QString database = QDir(fDBPath).filePath(m_fileName);
        const QString backup = QDir(m_backupFolder).filePath(m_backupFileName);
        RemoveMaintenanceLeftovers(database, m_backupFolder, QString());
        // An empty database (lost, or made anew) must not quietly take the place of a backup
        // that holds the records.
        const qint64 inBackup = PersonCount(backup, DatabaseKey());
        if (inBackup > 0 && PersonCount(database, DatabaseKey()) == 0) {
            const int answer = platform::MsgBox(
                QStringLiteral("The database %1 holds no persons, but the backup it would replace holds %2.")
                        .arg(m_fileName)
                        .arg(inBackup) +
                    CrLf + CrLf + QStringLiteral("Replace that backup with the empty database anyway?"),
                mb::YesNo | mb::Exclamation | mb::DefaultButton2, AppTitle);
            if (answer != mb::IdYes)
                return;
        }
        if (!runOperation(
                this, windowTitle(),
                [&](const MaintenanceProgress& progress) {
                    BackupDatabaseFile(database, backup, DatabaseKey(), progress);
                },
                QStringLiteral("File In Use Error!!") + CrLf +
                    QStringLiteral("Please make sure everyone is logged out of Kestrova Home."),
                mb::Exclamation))
            return;
        // Only a backup that is in place gets its date; the values in memory stay as they are.
        UpdateBackupDate(m_fileName, fDBPath);
        platform::MsgBox(QStringLiteral("Backup Completed"), mb::Information, AppTitle);
        accept();
    });
}

void forBackup::done(int result) {
    // The backup copy ends first; its date is written after it.
    if (MaintenanceOperationRunning())
        return;
    QDialog::done(result);
}

void ShowBackupWindow(QWidget* parent, const QString& databaseFileName, const QString& folder) {
    forBackup backup(parent);
    backup.setFiles(databaseFileName, BackupFileName(databaseFileName), BackupFolderFor(PrefBackupPath));
    backup.fDBPath = folder;
    backup.exec();
}

// --- forBackupWarning -------------------------------------------------------------------------

forBackupWarning::forBackupWarning(QWidget* parent) : QDialog(parent), ui(new Ui::forBackupWarning) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forBackupWarning"));
    connect(ui->butYes, &QPushButton::clicked, this, &forBackupWarning::butYes_Click);
    connect(ui->butNo, &QPushButton::clicked, this, &QDialog::reject);
}

forBackupWarning::~forBackupWarning() = default;

void forBackupWarning::Form_Load() {
    SetLabel();
    trapped(QStringLiteral("Form_Load"), [&] {
        m_fileName = DatabaseFileNameFor(selectorOrActive(DatabaseSelector));
        m_folder = MaintenanceDatabaseFolder();
    });
}

void forBackupWarning::SetLabel() {
    trapped(QStringLiteral("SetLabel"), [&] {
        ui->labMessage->setText(BackupWarningText(PrefPreviousDate, platform::systemServices().now().date()));
    });
}

void forBackupWarning::butYes_Click() {
    trapped(QStringLiteral("butYes_Click"), [&] {
        SharedConnection().close();
        LoadDBSettings(m_fileName, m_folder);
        ShowBackupWindow(this, m_fileName, m_folder);
        accept();
    });
}

void forBackupWarning::done(int result) {
    if (MaintenanceOperationRunning())
        return;
    if (!m_unloaded) {
        m_unloaded = true;
        if (ui->cbDoNotShow->isChecked())
            TurnOffWarning(m_fileName, m_folder);
    }
    QDialog::done(result);
}

// --- Entry points -----------------------------------------------------------------------------

void ShowDatabaseUtilities(QWidget* parent, const QString& fDB) {
    forDatabaseUtilities utilities(parent);
    utilities.fDB = fDB;
    utilities.Form_Load();
    utilities.exec();
}

void ShowBackupWarning(QWidget* parent) {
    forBackupWarning warning(parent);
    warning.Form_Load();
    warning.exec();
}

void RegisterMaintenanceWindows() {
    windowOpeners().databaseUtilities = ShowDatabaseUtilities;
    windowOpeners().backupWarning = ShowBackupWarning;
}
