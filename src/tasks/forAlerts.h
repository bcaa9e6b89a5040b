#pragma once

#include "tasks/data/AlertData.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace platform {
class ListView;
}
namespace Ui {
class forAlerts;
}
class Session;
class Workspace;

// The alert window: the alerts that came due for the logged-in user, held on this screen while
// they are listed, with their sound once a minute. One window at a time, kept above the others;
// the polling shows it and adds to it. Closing it, for whatever reason, frees the user's holds.
// Go To opens the to-do list through the workspace (none: Go To opens nothing). It works in the
// session it is given: its connection, its title, its sound preferences and its previous case.
class forAlerts : public QWidget {
    Q_OBJECT

public:
    explicit forAlerts(Session& session, Workspace* workspace = nullptr, QWidget* parent = nullptr);
    ~forAlerts() override;

    // Lists claimed alerts; an alert listed already has its row brought up to date instead.
    void AddAlerts(const QVector<tasks::AlertRow>& rows);

    // The commands and routines, public so that tests drive them as the events do.
    void butPostPone_Click();
    void butPostPoneAll_Click();
    void butClear_Click();
    void butGoTo_Click();
    void PostponeAlert(bool all, bool clear);
    // The minute timer: the sound again.
    void Timer1_Timer();
    platform::ListView* list() const;
    QTimer& soundTimer() { return Timer1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void SetUplvToDo();
    // Grows the columns to their values and the window to its columns.
    void showColumnsWhole();
    void PlayAlertSound();
    // The leave check of the minutes box: rewritten as minutes, and at least 1.
    bool minutesAccepted();
    tasks::AlertRow listedRow(int index) const;

    Session& m_session;
    Workspace* const m_workspace;
    std::unique_ptr<Ui::forAlerts> ui;
    QTimer Timer1;
};

// One poll in `session`: claims the alerts due now for its CurrentUserID on this screen through its
// connection and lists them in the alert window, which it shows when there are any; a new alert
// window works in that session and goes to to-do lists through `workspace`. Quiet while the connection is
// closed, while a modal window is open (the window could not be used) and while the file is busy; the next
// poll tries again. Another failure is reported once, not at every poll, until a poll succeeds again.
void CheckAlerts(Session& session, Workspace* workspace = nullptr);

// The alert window while it is loaded, else nullptr.
forAlerts* LoadedAlertWindow();
// Closes the alert window when it is loaded (which frees the holds).
void UnloadAlertWindow();

// The polling: loading starts it, the first poll one full period later; loading it again changes
// nothing; unloading stops it. Its polls run in `session` and show the alert window with `workspace`.
void LoadAlertPolling(Session& session, Workspace* workspace = nullptr);
void UnloadAlertPolling();
// The polling's timer while it is loaded, else nullptr.
QTimer* AlertPollingTimer();
inline constexpr int AlertPollInterval = 60000;

// Frees every alert this screen holds through `connection` (nothing while it is closed), reporting a
// failure under "ClearAlertHolds". The user's other screens keep theirs.
void ReleaseAlertHolds(platform::db::Connection& connection);
// Frees the alerts of screens that are gone and the user's holds of an older version, reporting a
// failure under "ClearAlertHolds".
void ReleaseAbandonedHolds(platform::db::Connection& connection, const QString& userID);
