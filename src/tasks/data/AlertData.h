#pragma once

#include "platform/database/Connection.h"
#include "platform/system/Error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <optional>

// The alerts of the to-dos as the polling and the alert window read and change them, with no
// window involved. Several screens, on one or several computers, poll the same file, and one user
// may run several of them: an alert is claimed for a user on one screen (its ID, services/
// Screen.h) by one guarded UPDATE, so that two screens never list it both, and changed or released
// later only by that screen, while it is still the alert that was listed. Every outside value is
// bound.
namespace tasks {

// One due alert with what the alert window shows of its to-do.
struct AlertRow {
    int alertID = 0;
    int toDoID = 0;
    int peopleID = 0;
    QDateTime nextAlert; // as listed: postpone and clear compare it
    QString heldBy;      // the user it was claimed for
    QString heldOn;      // the screen that claimed it
    QDate toDoDate;
    QTime start;
    QString type;
    QVariant duration;
    QString description;
    QString withName; // first and last name of the to-do's person, trimmed
    QString enteredBy;
    QVariant dateEntered;
};

// The alert window's "Date & Time" text: "MM/dd/yyyy hh:mm am/pm".
QString AlertDateTimeText(const QDate& date, const QTime& start);

// What one poll claimed.
struct AlertClaim {
    QVector<AlertRow> rows;               // claimed for the user, in to-do date and start order
    bool busy = false;                    // the file was locked by other work: the next poll tries again
    std::optional<platform::Error> error; // another failure that ended the claiming early
};

// How long a poll waits for a lock held on another computer before it gives up for this minute.
inline constexpr int PollBusyTimeout = 250;

// The alerts due at `now` for `userID` as they stand, claimed by nobody yet: addressed to that user
// or to everybody, free, of a live to-do (not removed, not completed, its person row present).
QVector<AlertRow> ReadDueAlerts(platform::db::Connection& connection, const QString& userID,
                                const QDateTime& now);

// Claims one alert read by ReadDueAlerts for `userID` on the screen `screenID`, by one UPDATE that
// takes it only while it is still as read: free, due at the same moment, addressed so, of a live
// to-do. True when that UPDATE changed the row (then `row.heldBy` is the user and `row.heldOn` the
// screen); false when another screen was first or the alert changed meanwhile.
bool ClaimAlert(platform::db::Connection& connection, AlertRow& row, const QString& userID,
                const QString& screenID, const QDateTime& now);

// Claims the alerts due at `now` for `userID` on the screen `screenID` (addressed to that user or to
// everybody, free, of a live to-do: not removed, not completed, its person row present), each by
// its own UPDATE that takes it only while it is still free, due and addressed so; a row counts only
// when that UPDATE changed it. What was claimed before a failure is returned with it, so nothing
// stays held unseen.
AlertClaim ClaimDueAlerts(platform::db::Connection& connection, const QString& userID,
                          const QString& screenID, const QDateTime& now);

// Postpones a listed alert to `next` and frees it, only while it is still held on `row.heldOn`
// and due at `row.nextAlert`. False when it changed or went underneath (nothing written).
bool PostponeListedAlert(platform::db::Connection& connection, const AlertRow& row, const QDateTime& next);

// Deletes a listed alert under the same condition. False when it changed or went.
bool ClearListedAlert(platform::db::Connection& connection, const AlertRow& row);

// Frees every alert held on the screen `screenID`; those of the user's other screens stay held.
void ClearAlertHolds(platform::db::Connection& connection, const QString& screenID);

// Frees the alerts whose screen is gone (no Login row names it any more: the log-in forgets the
// screens that ended, crashed or not), and the holds of `userID` that an older version of the
// program made without naming a screen. Returns how many it freed.
int ReleaseAbandonedAlertHolds(platform::db::Connection& connection, const QString& userID);

// The to-do of an alert: its person and day; nothing when the alert or the to-do is gone.
struct AlertToDo {
    int peopleID = 0;
    QDate date;
};
std::optional<AlertToDo> ToDoOfAlert(platform::db::Connection& connection, int alertID);

} // namespace tasks
