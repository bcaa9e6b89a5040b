#include "forPreferences.h"
#include "ui_forPreferences.h"

#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/NumberConversions.h"
#include "services/Preferences.h"
#include "services/RegistryPreferences.h"
#include "windowkit/SaveQuestions.h"

#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

using platform::Error;
namespace mb = platform::mb;

namespace {

const QString SoundFileFilter =
    QStringLiteral("Audio File (*.wav *.snd *.au *.aif *.aifc *.aiff *.wma *.mp3)");

int checkValue(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

// A failure of a file dialog itself: its number and description, with no title of the window's own.
void showDialogFailure(const Error& e) {
    platform::MsgBox(QString::number(e.number()) + platform::CrLf + e.description(), mb::Information);
}

} // namespace

forPreferences::forPreferences(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::forPreferences>()) {
    ui->setupUi(this);
    for (QWidget* box :
         {static_cast<QWidget*>(ui->tbFileLocation), static_cast<QWidget*>(ui->tbBackupLocation),
          static_cast<QWidget*>(ui->tbBackupDays)})
        SelectTextOnFocus(box);
    platform::LeaveCheck::watch(ui->tbFileLocation, [this](bool& asked) {
        const bool valid = tbFileLocation_Validate();
        asked = !valid;
        return valid;
    });
    // Cancelling needs no valid entry first.
    platform::LeaveCheck::exempt(ui->butCancel);

    connect(ui->butSave, &QPushButton::clicked, this, &forPreferences::butSave_Click);
    connect(ui->butCancel, &QPushButton::clicked, this, &forPreferences::butCancel_Click);
    connect(ui->comBrowse, &QPushButton::clicked, this, &forPreferences::comBrowse_Click);
    connect(ui->butBrowseBackup, &QPushButton::clicked, this, &forPreferences::butBrowseBackup_Click);
    connect(ui->cbEnableAlerts, &QCheckBox::toggled, this, &forPreferences::cbEnableAlerts_Click);
    connect(ui->tabOptions, &QTabWidget::currentChanged, this, &forPreferences::tabOptions_Click);
    connect(ui->tbBackupDays, &QLineEdit::editingFinished, this, &forPreferences::tbBackupDays_LostFocus);

    Form_Load();
}

forPreferences::~forPreferences() = default;

void forPreferences::Form_Load() {
    // The last backup and the reminder's days as the database holds them now: a backup made, or the
    // reminder changed, on another computer counts.
    if (m_session.connection().isOpen())
        HandleErrors(QStringLiteral("Form_Load"), QString(),
                     [&] { ReadBackupState(m_session.connection(), m_session); });
    HandleErrors(QStringLiteral("Form_Load"), QString(), [&] {
        ReadRegistryPreferences(m_session);
        // The values as this window shows them: its Save writes only what is changed from here.
        m_read = m_session;
        ui->cbEnableShading->setChecked(m_session.PrefEnableShading == 1);
        ui->cbRememberUserID->setChecked(m_session.RememberUserID == 1);
        ui->cbPrefill->setChecked(m_session.PrefPrefillLookup == 1);
        ui->cbConfirmQuickAdd->setChecked(m_session.PrefConfirmQuickAdd == 1);
        ui->cbOpenPreviousCase->setChecked(m_session.PrefOpenPreviousCase == 1);
        ui->cbEnableAlerts->setChecked(m_session.PrefEnableAlerts == 1);
        ui->cbEnableAudio->setChecked(m_session.PrefAudioAlert == 1);
        ui->tbFileLocation->setText(m_session.PrefAudioFile);
        ui->tbBackupLocation->setText(m_session.PrefBackupPath);
        ui->tbBackupDays->setText(QString::number(m_session.PrefWarningDays));
        ui->lblBackupLastPerformed->setText(m_session.PrefPreviousDate);
        cbEnableAlerts_Click();
        // Only the frame of the tab in view takes part in the focus chain.
        ui->tabOptions->setCurrentIndex(0);
        for (QWidget* frame : {ui->fraSettings_0, ui->fraSettings_1, ui->fraSettings_2})
            frame->setEnabled(frame == ui->fraSettings_0);
        m_currentTab = 0;
    });
}

void forPreferences::tabOptions_Click(int tab) {
    const QList<QWidget*> frames = {ui->fraSettings_0, ui->fraSettings_1, ui->fraSettings_2};
    if (m_currentTab >= 0 && m_currentTab < frames.size())
        frames[m_currentTab]->setEnabled(false);
    if (tab >= 0 && tab < frames.size())
        frames[tab]->setEnabled(true);
    m_currentTab = tab;
}

void forPreferences::cbEnableAlerts_Click() {
    const bool enabled = ui->cbEnableAlerts->isChecked();
    SetControlsEnablePropertySub(ui->cbEnableAudio, enabled);
    SetControlsEnablePropertySub(ui->tbFileLocation, enabled);
    SetControlsEnablePropertySub(ui->comBrowse, enabled);
}

void forPreferences::tbBackupDays_LostFocus() {
    const QString value = PlainNumberText(conv::leadingNumber(ui->tbBackupDays->text()));
    if (value != ui->tbBackupDays->text())
        ui->tbBackupDays->setText(value);
}

bool forPreferences::soundFileIsValid() const {
    // Only an entry the user typed is checked: a default sound file that is missing must not keep
    // anyone from leaving the box or saving the other preferences.
    if (!ui->tbFileLocation->isModified())
        return true;
    const QString path = ui->tbFileLocation->text().trimmed();
    return path.isEmpty() || DoesFileExist(path, false);
}

void forPreferences::showInvalidSoundFile() {
    platform::MsgBox(QStringLiteral("Please select a valid sound file"), mb::Information, m_session.AppTitle);
    ui->tabOptions->setCurrentWidget(ui->tabAlerts);
    ui->tbFileLocation->setFocus(Qt::OtherFocusReason);
}

bool forPreferences::tbFileLocation_Validate() {
    if (soundFileIsValid())
        return true;
    showInvalidSoundFile();
    return false;
}

void forPreferences::comBrowse_Click() {
    try {
        platform::FileRequest request;
        request.purpose = QStringLiteral("sound file");
        request.caption = tr("Select Sound File");
        request.start = ui->tbFileLocation->text();
        request.filter = SoundFileFilter;
        const QString chosen = platform::dialogs().openFileName(request);
        if (chosen.isEmpty())
            return;
        QString fileName;
        QString folder;
        if (SplitFilePath(chosen, fileName, folder))
            ShowChosenPath(ui->tbFileLocation, chosen);
    } catch (const Error& e) {
        showDialogFailure(e);
    }
}

void forPreferences::butBrowseBackup_Click() {
    try {
        platform::FileRequest request;
        request.purpose = QStringLiteral("backup folder");
        request.caption = tr("Select Backup Location");
        request.start = ui->tbBackupLocation->text();
        // A folder backups cannot be written to is refused in the dialog, with the reason, not at
        // the backup.
        request.refusal = [](const QString& folder) {
            return BackupFolderProblem(SetTrailingBackslash(folder, true));
        };
        const QString chosen = platform::dialogs().folderName(request);
        if (chosen.isEmpty())
            return;
        ShowChosenPath(ui->tbBackupLocation, SetTrailingBackslash(chosen, true));
    } catch (const Error& e) {
        showDialogFailure(e);
    }
}

bool forPreferences::backupFolderIsValid() {
    // An empty or relative path is refused whatever its origin; a folder that has gone missing only
    // when it was typed here, so that an unplugged drive does not keep the other settings from
    // being saved.
    const QString folder = ui->tbBackupLocation->text();
    QString problem = BackupFolderProblem(folder);
    if (!ui->tbBackupLocation->isModified() && !folder.trimmed().isEmpty() &&
        QDir::isAbsolutePath(folder.trimmed()))
        problem.clear();
    if (problem.isEmpty())
        return true;
    platform::MsgBox(problem, mb::Information, m_session.AppTitle);
    ui->tabOptions->setCurrentWidget(ui->tabBackup);
    ui->tbBackupLocation->setFocus(Qt::OtherFocusReason);
    return false;
}

void forPreferences::butSave_Click() {
    if (!tbFileLocation_Validate())
        return;
    if (!backupFolderIsValid())
        return;
    HandleErrors(QStringLiteral("butSave_Click"), QString(), [&] {
        tbBackupDays_LostFocus();
        // Every value is read before any is kept, so a refused entry changes nothing.
        const short warningDays = ToShort(ui->tbBackupDays->text());
        PreferenceValues mine = m_session;
        mine.PrefEnableShading = checkValue(ui->cbEnableShading);
        mine.PrefPrefillLookup = checkValue(ui->cbPrefill);
        mine.PrefConfirmQuickAdd = checkValue(ui->cbConfirmQuickAdd);
        mine.PrefOpenPreviousCase = checkValue(ui->cbOpenPreviousCase);
        mine.PrefEnableAlerts = checkValue(ui->cbEnableAlerts);
        mine.PrefAudioAlert = checkValue(ui->cbEnableAudio);
        mine.PrefAudioFile = ui->tbFileLocation->text();
        mine.PrefBackupPath = ui->tbBackupLocation->text().trimmed();
        mine.PrefWarningDays = warningDays;
        // Only what this window changed is written; a setting changed on another screen too is asked
        // about, and Cancel keeps the window open with nothing written.
        const rowmerge::Saved saved =
            WritePreferences(m_session.connection(), m_read, mine, m_session.CurrentUserID,
                             rowmerge::WindowQuestions(QStringLiteral("A preference"), m_session.AppTitle));
        if (!saved.stored())
            return;
        // The session takes what is stored now: this window's values and another screen's.
        static_cast<PreferenceValues&>(m_session) = mine;
        ReadPreferencesWithoutWriting(m_session.connection(), m_session);
        m_session.RememberUserID = checkValue(ui->cbRememberUserID);
        m_session.RememberedUserID = m_session.CurrentUserID;
        WriteRegistryPreferences(m_session);
        WriteRegistryBackupFolder(m_session.PrefBackupPath);
        emit alertsEnabled(m_session.PrefEnableAlerts == 1);
        accept();
    });
}

void forPreferences::butCancel_Click() {
    if (platform::MsgBox(QStringLiteral("Discard any changes?"),
                         mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle) == mb::IdYes)
        QDialog::reject();
}

void forPreferences::reject() {
    butCancel_Click();
}
