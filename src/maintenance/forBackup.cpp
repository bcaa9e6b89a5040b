#include "forBackup.h"
#include "ui_forBackup.h"

#include "platform/ui/ModalDialog.h"
#include "platform/ui/QuestionKeys.h"

#include "MaintenanceErrors.h"
#include "MaintenanceOperation.h"
#include "ProgressRunner.h"
#include "platform/system/DialogService.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"

#include <QDir>

using platform::CrLf;
namespace mb = platform::mb;

forBackup::forBackup(Session& session, QWidget* parent)
    : QDialog(parent), ui(new Ui::forBackup), m_session(session) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forBackup"));
    // A question (back up now?): the keys start on its Backup, where a blank typed does not start one.
    setProperty(platform::QuestionWindowProperty, true);
    ui->butBackup->setDefault(true);
    ui->butBackup->setFocus();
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
    HandleErrors(QStringLiteral("butBackup_Click"), [&] {
        const QString database = QDir(fDBPath).filePath(m_fileName);
        const QString backup = QDir(m_backupFolder).filePath(m_backupFileName);
        RemoveMaintenanceLeftovers(database, {m_backupFolder}, QString());
        // An empty database (lost, or made anew) must not quietly take the place of a backup
        // that holds the records.
        const qint64 inBackup = PersonCount(backup, DatabaseKey());
        if (inBackup > 0 && PersonCount(database, DatabaseKey()) == 0) {
            const int answer = platform::MsgBox(
                QStringLiteral("The database %1 holds no persons, but the backup it would replace holds %2.")
                        .arg(m_fileName)
                        .arg(inBackup) +
                    CrLf + CrLf + QStringLiteral("Replace that backup with the empty database anyway?"),
                mb::YesNo | mb::Exclamation | mb::DefaultButton2, m_session.AppTitle);
            if (answer != mb::IdYes)
                return;
        }
        QString day;
        if (!RunMaintenanceOperation(
                m_session, this, windowTitle(),
                [&](const MaintenanceProgress& progress) {
                    day = BackupDatabaseFile(database, backup, DatabaseKey(), progress);
                },
                QStringLiteral("File In Use Error!!") + CrLf +
                    QStringLiteral("Please make sure everyone is logged out of Kestrova Home."),
                mb::Exclamation))
            return;
        // The backup recorded its day in the database and in itself; the reminder at this run's
        // exit reads the value in memory, which must not still say that there never was a backup.
        m_session.PrefPreviousDate = day;
        platform::MsgBox(QStringLiteral("Backup Completed"), mb::Information, m_session.AppTitle);
        accept();
    });
}

void forBackup::done(int result) {
    // The backup copy ends first; its date is written after it.
    if (MaintenanceOperationRunning())
        return;
    QDialog::done(result);
}

void ShowBackupWindow(Session& session, QWidget* parent, const QString& databaseFileName,
                      const QString& folder) {
    platform::Modal<forBackup> backup(session, parent);
    backup->setFiles(databaseFileName, BackupFileName(databaseFileName),
                     BackupFolderFor(session.PrefBackupPath));
    backup->fDBPath = folder;
    backup.exec();
}
