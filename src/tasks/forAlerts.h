#pragma once

#include "tasks/data/AlertData.h"

#include <QTimer>
#include <QWidget>

#include <QPointer>
#include <QSet>

#include <memory>

namespace platform {
class Error;
class ListView;
} // namespace platform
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
    // `soundsTold` holds the sound files already named as failing, shared by the windows of one run.
    explicit forAlerts(Session& session, Workspace* workspace = nullptr,
                       std::shared_ptr<QSet<QString>> soundsTold = {}, QWidget* parent = nullptr);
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
    const std::shared_ptr<QSet<QString>> m_soundsTold;
    std::unique_ptr<Ui::forAlerts> ui;
    QTimer Timer1;
};

// The alert window and its polling for one run of the program, kept by their owner (the program's
// window openers): the window while it is loaded (one at a time), the polling's timer, the poll
// failure last reported and the sound files named as failing.
class AlertWatch {
public:
    AlertWatch();
    ~AlertWatch();
    AlertWatch(const AlertWatch&) = delete;
    AlertWatch& operator=(const AlertWatch&) = delete;

    // One poll in `session`: claims the alerts due now for its CurrentUserID on this screen through
    // its connection and lists them in the alert window, which it shows when there are any; a new
    // alert window works in that session and goes to to-do lists through `workspace`. Quiet while the
    // connection is closed, while a modal window is open (the window could not be used) and while the
    // file is busy; the next poll tries again. Another failure is reported once, not at every poll,
    // until a poll succeeds again.
    void check(Session& session, Workspace* workspace = nullptr);

    // The alert window while it is loaded, else nullptr.
    forAlerts* window() const;
    // Closes the alert window when it is loaded (which frees the holds).
    void unloadWindow();

    // The polling: loading starts it, the first poll one full period later; loading it again
    // changes nothing; unloading stops it. Its polls run in `session` and show the alert window
    // with `workspace`.
    void loadPolling(Session& session, Workspace* workspace = nullptr);
    void unloadPolling();
    // The polling's timer while it is loaded, else nullptr.
    QTimer* pollingTimer() const;

private:
    class Polling;
    void reportPollFailure(const Session& session, const platform::Error& e);

    QPointer<forAlerts> m_window;
    QString m_lastPollFailure;
    std::shared_ptr<QSet<QString>> m_soundsTold;
    std::unique_ptr<Polling> m_polling;
};

inline constexpr int AlertPollInterval = 60000;

// Frees every alert this screen holds through `connection` (nothing while it is closed), reporting a
// failure under "ClearAlertHolds". The user's other screens keep theirs.
void ReleaseAlertHolds(platform::db::Connection& connection);
// Frees the alerts of screens that are gone and the user's holds of an older version, reporting a
// failure under "ClearAlertHolds".
void ReleaseAbandonedHolds(platform::db::Connection& connection, const QString& userID);
