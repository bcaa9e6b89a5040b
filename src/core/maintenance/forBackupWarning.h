#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class forBackupWarning;
} // namespace Ui

// "Kestrova Pro": the reminder at shut-down that the last backup is too old (or never made).
class forBackupWarning : public QDialog {
    Q_OBJECT

public:
    explicit forBackupWarning(QWidget* parent = nullptr);
    ~forBackupWarning() override;

    // Fills the message from "Previous Date".
    void SetLabel();
    void Form_Load();

    void butYes_Click();

public slots:
    void done(int result) override;

private:
    std::unique_ptr<Ui::forBackupWarning> ui;
    QString m_fileName;
    QString m_folder;
    bool m_unloaded = false;
};
