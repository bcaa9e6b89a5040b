/*
 * Reads due alerts and manages the holds that keep an alert from being listed on two screens at
 * once. ClaimDueAlerts reads candidates with ReadDueAlerts and takes each through ClaimAlert,
 * which writes the user and screen into the Alert row. Postponing and clearing then work only on a
 * row still held that way and unchanged since. Each of these writes carries its conditions in its
 * own Where clause, so nothing can slip in between the check and the change.
 */
#include "AlertData.h"

#include "platform/system/Conversions.h"

#include <QLocale>

using platform::Error;
using platform::db::Connection;
using platform::db::Statement;

namespace tasks {

namespace {

// Tells a lock held elsewhere, which a later poll may get past, from a real failure.
bool isBusy(const Error& e) {
    return e.number() == platform::dberr::FileInUse;
}

// A to-do whose alert may be listed: live, open, and with its person row (the window names them).
const QString LiveToDo = QStringLiteral("ToDoList.Active = 1 And ToDoList.DateClosed Is Null And "
                                        "Exists (Select 1 From People Where People.ID = ToDoList.PeopleID)");

} // namespace

// Reading takes no hold: another screen may read the same rows, and only ClaimAlert decides who
// lists them. An alert without a UserID is offered to every user, one with a UserID only to that
// user.
QVector<AlertRow> ReadDueAlerts(Connection& connection, const QString& userID, const QDateTime& now) {
    QVector<AlertRow> rows;
    Statement s(connection,
                QStringLiteral("Select Alert.ID, Alert.ToDoListID, ToDoList.PeopleID, Alert.NextAlert, "
                               "ToDoList.ToDoDate, ToDoList.ToDoStart, ToDoList.Type, ToDoList.Duration, "
                               "ToDoList.Description, People.FirstName, People.LastName, ToDoList.UserID, "
                               "ToDoList.DateEntered "
                               "From Alert Inner Join ToDoList On Alert.ToDoListID = ToDoList.ID "
                               "Inner Join People On People.ID = ToDoList.PeopleID "
                               "Where Alert.PendingUserID Is Null And Alert.NextAlert <= ? "
                               "And (Alert.UserID Is Null Or Alert.UserID = ?) And ") +
                    LiveToDo + QStringLiteral(" Order By ToDoList.ToDoDate, ToDoList.ToDoStart, Alert.ID"),
                {now, userID});
    while (s.step()) {
        // The values are taken by position, so a change to the Select list must be matched here.
        AlertRow r;
        r.alertID = s.value(0).toInt();
        r.toDoID = s.value(1).toInt();
        r.peopleID = s.value(2).toInt();
        r.nextAlert = conv::toDateTime(s.value(3)).value_or(QDateTime());
        r.toDoDate = conv::dateOf(s.value(4));
        r.start = conv::timeOf(s.value(5));
        r.type = s.value(6).toString();
        r.duration = s.value(7);
        r.description = s.value(8).toString();
        // Trimmed so that a missing first or last name leaves no stray space.
        r.withName = (s.value(9).toString() + QLatin1Char(' ') + s.value(10).toString()).trimmed();
        r.enteredBy = s.value(11).toString();
        r.dateEntered = s.value(12);
        rows.append(r);
    }
    return rows;
}

QString AlertDateTimeText(const QDate& date, const QTime& start) {
    // Seconds are dropped, and a to-do without a start time is shown at midnight: 14:05:30 reads
    // "02:05 pm" and no time reads "12:00 am". The C locale keeps the text the same on computers
    // with other regional settings.
    const QTime minute = start.isValid() ? QTime(start.hour(), start.minute()) : QTime(0, 0);
    return QLocale::c().toString(QDateTime(date, minute), QStringLiteral("MM/dd/yyyy hh:mm ap"));
}

AlertClaim ClaimDueAlerts(Connection& connection, const QString& userID, const QString& screenID,
                          const QDateTime& now) {
    AlertClaim claim;
    // A lock held by another computer is waited for briefly: the window must not freeze, and the
    // next poll comes in a minute.
    platform::db::ScopedBusyTimeout wait(connection, PollBusyTimeout);
    // A lock sets only the busy flag, so the caller can tell it from an error worth reporting.
    auto failed = [&](const Error& e) {
        if (isBusy(e))
            claim.busy = true;
        else
            claim.error = e;
    };
    QVector<AlertRow> due;
    try {
        due = ReadDueAlerts(connection, userID, now);
    } catch (const Error& e) {
        failed(e);
        return claim;
    }
    for (AlertRow& row : due) {
        try {
            // False means that the alert changed or was taken since the read; it is passed over
            // and the next one tried.
            if (!ClaimAlert(connection, row, userID, screenID, now))
                continue;
        } catch (const Error& e) {
            failed(e);
            // Rows claimed before the failure stay in the result, because the database already
            // holds them for this screen. The caller has to look at the rows even when busy or
            // error is set.
            break;
        }
        claim.rows.append(row);
    }
    return claim;
}

bool ClaimAlert(Connection& connection, AlertRow& row, const QString& userID, const QString& screenID,
                const QDateTime& now) {
    // Taken only if still as it was read: another screen may have taken it, the editor moved it,
    // or the to-do gone, since the read.
    static const QString take =
        QStringLiteral("Update Alert Set PendingUserID = ?, PendingScreenID = ? Where ID = ? "
                       "And PendingUserID Is Null "
                       "And NextAlert = ? And NextAlert <= ? And (UserID Is Null Or UserID = ?) "
                       "And Exists (Select 1 From ToDoList Where ToDoList.ID = Alert.ToDoListID And ") +
        LiveToDo + QStringLiteral(")");
    // The count of changed rows decides the claim. If two screens read the same free alert, the
    // first update changes 1 row; the second finds PendingUserID filled, changes 0 and returns
    // false.
    if (connection.execute(take, {userID, screenID, row.alertID, row.nextAlert, now, userID}) != 1)
        return false;
    // Filled in only after the claim has succeeded; postponing and clearing compare these two
    // values with the stored hold.
    row.heldBy = userID;
    row.heldOn = screenID;
    return true;
}

// The new time and the end of the hold are one update, so the alert is free to be claimed again
// when it next falls due. False means that the hold was lost or the alert time changed since it
// was claimed, and nothing was written.
bool PostponeListedAlert(Connection& connection, const AlertRow& row, const QDateTime& next) {
    return platform::passingOn(QStringLiteral("PostponeListedAlert"), [&] {
        return connection.execute(QStringLiteral("Update Alert Set NextAlert = ?, PendingUserID = Null, "
                                                 "PendingScreenID = Null Where ID = ? And PendingUserID = ? "
                                                 "And PendingScreenID = ? And NextAlert = ?"),
                                  {next, row.alertID, row.heldBy, row.heldOn, row.nextAlert}) == 1;
    });
}

// Deletes under the same conditions as postponing, so an alert that was given a new time in the
// meantime is kept and the result is false.
bool ClearListedAlert(Connection& connection, const AlertRow& row) {
    return platform::passingOn(QStringLiteral("ClearListedAlert"), [&] {
        return connection.execute(QStringLiteral("Delete From Alert Where ID = ? And PendingUserID = ? "
                                                 "And PendingScreenID = ? And NextAlert = ?"),
                                  {row.alertID, row.heldBy, row.heldOn, row.nextAlert}) == 1;
    });
}

// Frees whatever this screen holds, whichever user took it.
void ClearAlertHolds(Connection& connection, const QString& screenID) {
    connection.execute(QStringLiteral("Update Alert Set PendingUserID = Null, PendingScreenID = Null "
                                      "Where PendingScreenID = ?"),
                       {screenID});
}

// Frees holds whose screen has no Login row any more. A hold without a screen ID cannot be checked
// that way, so it is freed only when it belongs to the given user. Returns the number of alerts
// freed.
int ReleaseAbandonedAlertHolds(Connection& connection, const QString& userID) {
    return connection.execute(
        QStringLiteral("Update Alert Set PendingUserID = Null, PendingScreenID = Null "
                       "Where PendingUserID Is Not Null And ("
                       "(PendingScreenID Is Not Null And Not Exists "
                       "(Select 1 From Login Where Login.ScreenID = Alert.PendingScreenID)) "
                       "Or (PendingScreenID Is Null And PendingUserID = ?))"),
        {userID});
}

std::optional<AlertToDo> ToDoOfAlert(Connection& connection, int alertID) {
    Statement s(connection,
                QStringLiteral("Select ToDoList.PeopleID, ToDoList.ToDoDate From Alert "
                               "Inner Join ToDoList On ToDoList.ID = Alert.ToDoListID Where Alert.ID = ?"),
                {alertID});
    // No row comes back when the alert has been deleted or its to-do no longer exists.
    if (!s.step())
        return std::nullopt;
    return AlertToDo{s.value(0).toInt(), conv::dateOf(s.value(1))};
}

} // namespace tasks
