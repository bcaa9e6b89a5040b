#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class forDatabaseUtilities;
class forBackup;
class forBackupWarning;
} // namespace Ui

// "Database Utilities": backup, restore, zip to the desktop, the fix archives and compaction of the
// database file. While it is open the shared connection is closed, so the file can be copied and
// replaced; closing the window opens it again on the same file (without the database build).
class forDatabaseUtilities : public QDialog {
    Q_OBJECT

public:
    explicit forDatabaseUtilities(QWidget* parent = nullptr);
    ~forDatabaseUtilities() override;

    // The database selector ("Active"); its first letter completes the file name.
    QString fDB = QStringLiteral("Active");

    // Works out the file and folder and closes the shared connection; call once fDB is set.
    void Form_Load();
    const QString& databaseFileName() const { return m_fileName; }
    const QString& databaseFolder() const { return m_folder; }

    void butZipToDesktop_Click();
    void butLoadDBFix_Click();
    void butLoadMiscFix_Click();
    void butCompressDB_Click();
    void butRestore_Click();
    void butBackup_Click();

public slots:
    void done(int result) override;

private:
    void Form_Unload();
    QString databasePath() const;

    std::unique_ptr<Ui::forDatabaseUtilities> ui;
    QString m_fileName;
    QString m_folder;
    // The file the shared connection was open on when the window loaded ("" when it was closed).
    QString m_connectionPath;
    bool m_unloaded = false;
};

// "Backing Up Database File": shows what is copied where and makes the backup.
class forBackup : public QDialog {
    Q_OBJECT

public:
    explicit forBackup(QWidget* parent = nullptr);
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
    QString m_fileName;
    QString m_backupFileName;
    QString m_backupFolder;
};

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

// Shows the backup window filled for the database file in `folder` (after LoadDBSettings).
void ShowBackupWindow(QWidget* parent, const QString& databaseFileName, const QString& folder);
// The entry points the main window and the log-in window call (see core/WindowOpeners.h).
void ShowDatabaseUtilities(QWidget* parent, const QString& fDB);
void ShowBackupWarning(QWidget* parent);
// Registers the two entry points with the main window.
void RegisterMaintenanceWindows();
