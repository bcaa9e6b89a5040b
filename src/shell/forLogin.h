#pragma once

#include "LoginRoutines.h"

#include <QDialog>
#include <QFutureWatcher>
#include <functional>
#include <memory>

class Session;

namespace Ui {
class forLogin;
}

// "Welcome To Kestrova Home": the modal log-in. Continue opens the shared connection (running the
// database build), checks the user and records the log-in; on an empty database it creates the
// first account. Once the user name has been left, typing that user's password logs in at once.
// Exit, Escape and the close box leave nobody logged in.
class forLogin : public QDialog {
    Q_OBJECT

public:
    // The database utilities window (WindowOpeners::databaseUtilities): without it "DB Utilities"
    // is disabled.
    using DatabaseUtilities = std::function<void(Session& session, QWidget* parent, const QString& fDB)>;

    explicit forLogin(Session& session, QWidget* parent = nullptr, DatabaseUtilities databaseUtilities = {});
    ~forLogin() override;

    void cmdContinue_Click();

    // How long Help waits between opening the how-to folder and opening the set-up guide.
    static int HelpDelayMs;

public slots:
    void reject() override;

signals:
    // The window has been painted for the first time; what it does not show waits for this.
    void firstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    void tbFirstName_LostFocus();
    void GetPWD();
    void tbPassword_Change(const QString& text);
    void comExit_Click();
    void butDBUtilities_Click();
    // Offers the restore when the database file holds no usable database.
    void tellDatabaseProblem(const DatabaseCheck& check);
    void butHelp_Click();
    void continueCore();
    // After a failed attempt the connection is closed again.
    void dropConnection();
    // The notice the connects of the log-in give long work: its words shown in lblWork, painted
    // before the work starts, and taken away when it ends.
    LongWorkNotice workNotice();
    void showWork(const QString& words);

    // Starts deriving the database key on a worker, so that no connect of the log-in derives it on
    // the window's thread; waitForKey lets events other than the user's input go on meanwhile. The
    // first derivation starts once the window has been painted, so that it does not hold the window
    // up; a Continue before then derives the key itself.
    void prepareKey();
    void waitForKey();
    void afterFirstPaint();

    const DatabaseUtilities m_databaseUtilities;
    Session& m_session;
    std::unique_ptr<Ui::forLogin> ui;
    StoredPasswordCheck m_storedPassword;
    QFutureWatcher<void> m_keyReady;
    bool m_nameLeftMeanwhile = false; // the name box was left while the key was being derived
    QString m_fetchedFor;             // the user name whose stored password is held
    bool m_activated = false;
    bool m_painted = false;
    bool m_keyStarted = false; // a derivation was started (it may be done)
    bool m_continuing = false;
    bool m_inUtilities = false; // the database utilities window is open over this one
};
