#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Session;

namespace Ui {
class forBackupWarning;
} // namespace Ui

// "Kestrova Pro": the reminder at shut-down that the session's database was last backed up too long
// ago (or never).
class forBackupWarning : public QDialog {
    Q_OBJECT

public:
    explicit forBackupWarning(Session& session, QWidget* parent = nullptr);
    ~forBackupWarning() override;

    // Fills the message from "Previous Date".
    void SetLabel();
    void Form_Load();

    void butYes_Click();

public slots:
    void done(int result) override;

private:
    std::unique_ptr<Ui::forBackupWarning> ui;
    Session& m_session;
    QString m_fileName;
    QString m_folder;
    bool m_unloaded = false;
};
