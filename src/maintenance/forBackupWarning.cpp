/*
 * Asks whether to back up now and, on Yes, hands over to the backup window. Form_Load must run
 * before the window is shown, since it finds the file name and folder that both the Yes button and
 * done() use. Either button ends in done(), where a ticked check box turns the reminder off.
 */
#include "forBackupWarning.h"
#include "ui_forBackupWarning.h"

#include "MaintenanceErrors.h"
#include "MaintenanceOperation.h"
#include "ProgressRunner.h"
#include "forBackup.h"
#include "platform/system/DialogService.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/QuestionKeys.h"
#include "services/ErrorHandler.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"
#include "services/Session.h"

forBackupWarning::forBackupWarning(Session& session, QWidget* parent)
    : QDialog(parent), ui(new Ui::forBackupWarning), m_session(session) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forBackupWarning"));
    // A question: the keys start on its Yes, where a blank typed presses nothing (on the check box
    // it would turn the reminder off).
    setProperty(platform::QuestionWindowProperty, true);
    ui->butYes->setDefault(true);
    ui->butYes->setFocus();
    connect(ui->butYes, &QPushButton::clicked, this, &forBackupWarning::butYes_Click);
    connect(ui->butNo, &QPushButton::clicked, this, &QDialog::reject);
}

// Defaulted here, where Ui::forBackupWarning is a complete type, which the unique_ptr needs to
// delete it.
forBackupWarning::~forBackupWarning() = default;

void forBackupWarning::Form_Load() {
    SetLabel();
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        m_fileName = DatabaseFileNameFor(SelectorOrActive(m_session.DatabaseSelector));
        m_folder = MaintenanceDatabaseFolder();
    });
}

void forBackupWarning::SetLabel() {
    HandleErrors(QStringLiteral("SetLabel"), [&] {
        ui->labMessage->setText(
            BackupWarningText(m_session.PrefPreviousDate, platform::systemServices().now().date()));
    });
}

void forBackupWarning::butYes_Click() {
    HandleErrors(QStringLiteral("butYes_Click"), [&] {
        m_session.connection().close();
        LoadDBSettings(m_session, m_fileName, m_folder);
        ShowBackupWindow(m_session, this, m_fileName, m_folder);
        // Reached also when the backup window was cancelled, as ShowBackupWindow returns no
        // result; accept() then goes through done().
        accept();
    });
}

void forBackupWarning::done(int result) {
    if (MaintenanceOperationRunning())
        return;
    // The flag lets the check box take effect only once, however often done() is called.
    if (!m_unloaded) {
        m_unloaded = true;
        if (ui->cbDoNotShow->isChecked())
            TurnOffWarning(m_fileName, m_folder);
    }
    QDialog::done(result);
}
