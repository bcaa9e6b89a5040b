#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Session;

namespace Ui {
class forBackup;
} // namespace Ui

// "Backing Up Database File": shows what is copied where and makes the backup; the day it was made
// goes into the session's "Previous Date".
class forBackup : public QDialog {
    Q_OBJECT

public:
    explicit forBackup(Session& session, QWidget* parent = nullptr);
    ~forBackup() override;

    // Folder of the database file to back up (with a trailing separator).
    QString fDBPath;
    // Fills the labels: the database file name, the backup's name and its folder.
    void setFiles(const QString& databaseFileName, const QString& backupFileName,
                  const QString& backupFolder);

    void butBackup_Click();

public slots:
    void done(int result) override;

private:
    std::unique_ptr<Ui::forBackup> ui;
    Session& m_session;
    QString m_fileName;
    QString m_backupFileName;
    QString m_backupFolder;
};

// Shows the backup window filled for the database file in `folder`, into the session's backup
// folder (after LoadDBSettings has read it).
void ShowBackupWindow(Session& session, QWidget* parent, const QString& databaseFileName,
                      const QString& folder);
