#pragma once

// A program folder with a complete database, logged in as ALICE, holding two persons (Ann Smith 1,
// Bob Jones 2) and whatever to-dos a test adds. The clock stands at 01/15/2026 10:30.

#include "core/ProgramFolderFixture.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"
#include "tasks/data/AlertData.h"

#include <QDate>
#include <QTime>

namespace taskfixture {

struct ToDo {
    int peopleID = 1;
    QDate date;
    QTime start = QTime(9, 0);
    QString description;
    QVariant dateClosed = QVariant();
    int active = 1;
    int alertMinutes = 0;
};

// A live, open to-do of a person on a day.
inline ToDo toDo(int peopleID, const QDate& date, const QTime& start = QTime(9, 0),
                 const QString& description = QString()) {
    ToDo t;
    t.peopleID = peopleID;
    t.date = date;
    t.start = start;
    t.description = description;
    return t;
}

class Tasks {
public:
    Tasks() {
        pf.installCompleteDatabase();
        SharedConnection().open(pf.databasePath(), DatabaseKey());
        session().CurrentUserID = QStringLiteral("ALICE");
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().PrefConfirmQuickAdd = 1;
        db().execute(QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName) Values "
                                    "(1, 'ALICE', 'Ann', 'Smith'), (2, 'ALICE', 'Bob', 'Jones')"));
    }

    platform::db::Connection& db() { return SharedConnection(); }

    int add(const ToDo& t) {
        db().execute(
            QStringLiteral("Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, "
                           "Description, DateClosed, Active, AlertMinutes) "
                           "Values ('ALICE', ?, ?, ?, 30, 'TODO', ?, ?, ?, ?)"),
            {t.peopleID, QDateTime(t.date, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), t.start),
             t.description, t.dateClosed, t.active, t.alertMinutes});
        return int(db().lastInsertRowId());
    }

    // Returns the alert's ID. `userID` null addresses it to everybody.
    int addAlert(int toDoID, const QDateTime& next, const QVariant& pending = QVariant(),
                 const QVariant& userID = QVariant()) {
        db().execute(
            QStringLiteral(
                "Insert Into Alert (ToDoListID, NextAlert, PendingUserID, UserID) Values (?, ?, ?, ?)"),
            {toDoID, next, pending, userID});
        return int(db().lastInsertRowId());
    }

    // One column of one row, or a null value.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }

    // Who holds an alert: "user screen", "-" for each that is not set.
    QString holder(int alert) {
        return value(QStringLiteral(
                         "Select Coalesce(PendingUserID, '-') || ' ' || Coalesce(PendingScreenID, '-') "
                         "From Alert Where ID = ?"),
                     {alert})
            .toString();
    }

    testsupport::ProgramFolder pf;
};

inline QDate jan(int day) {
    return QDate(2026, 1, day);
}

// The IDs of claimed alerts, in their order.
inline QStringList alertIDs(const QVector<tasks::AlertRow>& rows) {
    QStringList out;
    for (const tasks::AlertRow& r : rows)
        out << QString::number(r.alertID);
    return out;
}

} // namespace taskfixture
