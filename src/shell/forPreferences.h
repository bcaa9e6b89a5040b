#pragma once

#include "services/Session.h"

#include <QDialog>
#include <memory>

class Session;

namespace Ui {
class forPreferences;
}

// "Maintain Preferences": edits nine of the ten preferences and the remembered-user flag. Opening
// reads the registry values again and fills the controls from the values in memory; Save stores
// them (WritePreferences, WriteRegistryPreferences) and loads or unloads the alert timer (through
// alertsEnabled, which the main window answers); Cancel,
// Escape and the close box ask "Discard any changes?" first.
class forPreferences : public QDialog {
    Q_OBJECT

public:
    explicit forPreferences(Session& session, QWidget* parent = nullptr);
    ~forPreferences() override;

public slots:
    void reject() override;

signals:
    // Save kept "Enable Alerts": on (true) loads the alert timer, off unloads it.
    void alertsEnabled(bool on);

private:
    void Form_Load();
    void butSave_Click();
    void butCancel_Click();
    void comBrowse_Click();
    void butBrowseBackup_Click();
    void cbEnableAlerts_Click();
    void tabOptions_Click(int tab);
    void tbBackupDays_LostFocus();
    // Checks the sound file box as it is left, whichever control is next (Cancel aside); an
    // invalid entry keeps the focus.
    bool tbFileLocation_Validate();
    bool soundFileIsValid() const;
    // Checks the backup folder box on Save; says what is wrong and shows the box when it is refused.
    bool backupFolderIsValid();
    void showInvalidSoundFile();

    Session& m_session;

    std::unique_ptr<Ui::forPreferences> ui;
    int m_currentTab = 0;
    PreferenceValues m_read; // the values as the window showed them
};
