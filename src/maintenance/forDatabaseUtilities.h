#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Session;

namespace Ui {
class forDatabaseUtilities;
} // namespace Ui

// "Database Utilities": backup, restore, zip to the desktop, the fix archives and compaction of the
// database file. While it is open the session's connection is closed, so the file can be copied and
// replaced; closing the window opens it again on the same file (without the database build). It
// also opens from the log-in window, before anybody is logged in: it works in the session handed.
class forDatabaseUtilities : public QDialog {
    Q_OBJECT

public:
    explicit forDatabaseUtilities(Session& session, QWidget* parent = nullptr);
    ~forDatabaseUtilities() override;

    // The database selector ("Active"); its first letter completes the file name.
    QString fDB = QStringLiteral("Active");

    // Works out the file and folder and closes the session's connection; call once fDB is set.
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
    Session& m_session;
    QString m_fileName;
    QString m_folder;
    // The file the session's connection was open on when the window loaded ("" when it was closed).
    QString m_connectionPath;
    bool m_unloaded = false;
};
