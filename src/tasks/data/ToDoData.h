#pragma once

#include "platform/database/Connection.h"
#include "services/JetUtilities.h"
#include "services/RowMerge.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <limits>
#include <optional>

// The to-dos and their alerts as the to-do list and the to-do editor read and write them, with no
// window involved: the list's selection, the days that hold to-dos, the moves and removals, and the
// editor's load and save with its alert row. Every outside value is bound.
namespace tasks {

// What the to-do list shows: the date modes of "Which Dates:".
enum ShowWhich { CalendarDates = 0, CalendarDateAndFuture = 1, AllDates = 2 };

// The filters of a to-do list window.
struct ToDoFilter {
    int peopleID = 0;
    bool showForAll = false;
    bool includeCompleted = false;
    int showWhich = CalendarDates;
    QDate selStart; // the calendar's selection; a run when selEnd is later than selStart
    QDate selEnd;
};

// One listed to-do with its person's name.
struct ToDoRow {
    int id = 0;
    int peopleID = 0;
    QDate date;
    QTime start;
    QString type;
    QVariant duration;
    QString description;
    QString forName; // first and last name, trimmed
    // The minutes before its start at which its alert comes; null without an alert to come (none
    // set, or cleared in the alert window).
    QVariant alertMinutes;
    QVariant dateClosed;
    QString userID;
    QVariant dateEntered;
};

// The cell texts of a to-do list row: "02:30 pm" for a start, "MM/dd/yyyy" for a date.
QString FormatStartTime(const QTime& time);
QString FormatListDate(const QVariant& value);

// The live to-dos that the filters select, in date and start order. A to-do whose person row is
// missing is not listed.
QVector<ToDoRow> ReadToDoRows(platform::db::Connection& connection, const ToDoFilter& filter);
// The statement ReadToDoRows runs, with its values.
BoundCondition ToDoRowsStatement(const ToDoFilter& filter);

// The to-dos of one day under the person filter and "Include Completed" (the date mode does not
// count). The person row is not required.
int GetToDoCount(platform::db::Connection& connection, const ToDoFilter& filter, const QDate& day);

// The days from `first` to `last` that hold at least one to-do counted as GetToDoCount counts.
QSet<QDate> DaysWithToDos(platform::db::Connection& connection, const ToDoFilter& filter, const QDate& first,
                          const QDate& last);
// The statement DaysWithToDos runs for each day it finds: the day of the first counted to-do stored
// from the text `from` on ("yyyy-MM-dd" for a day) until the end of `last`, as "yyyy-MM-dd", with its
// values.
BoundCondition FirstDayWithToDosStatement(const ToDoFilter& filter, const QString& from, const QDate& last);

// "ToDo List For: Last, First", or "ToDo List For: All Records " for every person.
QString ToDoListCaption(platform::db::Connection& connection, int peopleID, bool showForAll);

// Removes a to-do (it stays in the table as inactive), its person (`peopleID`, 0 for none) checked
// live in the same transaction. Written; RowRemoved when it was removed already; PersonRemoved.
rowmerge::Outcome DeleteToDo(platform::db::Connection& connection, int toDoID, const QDateTime& now,
                             int peopleID = 0);

// Moves a to-do to another day through the save of a row: `shown` is the day the list showed it on
// (invalid when unknown), so that a move made on another screen meanwhile is asked about (`ask`).
// Its alert moves with it: due the same minutes before the new start, and a hold on it is kept. The
// person (`peopleID`) is checked live. Returns what the save did.
rowmerge::Outcome UpdateToDoDate(platform::db::Connection& connection, int toDoID, const QDate& day,
                                 const QDate& shown = {}, int peopleID = 0,
                                 const rowmerge::Questions& ask = {});

// The record selection of the to-do report for the filters and the two dates.
QString CreateSelectionString(const ToDoFilter& filter, const QDateTime& from, const QDateTime& to);

// --- The editor ---

// A start time as typed ("10:30 am", "2:05 PM", "14:30"); nothing when it is no valid time.
// `hasAmPm` tells whether "am" or "pm" was given.
std::optional<QTime> ParseStartTime(const QString& text, bool* hasAmPm = nullptr);

// The largest number of minutes a to-do may last.
inline constexpr int MaxDuration = 1439;

// The number a typed text begins with, as conv::leadingNumber reads it, except that a number too large
// for a double gives infinity rather than 0, so that it can be refused.
double TypedNumber(const QString& text);

// Minutes as typed: a text with "h" counts hours, else one with "d" days, else the number itself.
double TypedMinutes(const QString& text);

// Typed minutes (see TypedMinutes) as a whole number, or nothing when they are no whole, finite
// number between `low` and `high`.
std::optional<int> WholeMinutes(const QString& text, double low, double high);

// The most alert minutes a to-do may have.
inline constexpr int MaxAlertMinutes = std::numeric_limits<int>::max();
// What the person is told when the duration or the alert minutes are refused.
inline const QString DurationRefused = QStringLiteral("Minutes must be a whole number from 0 to 1439.");
inline const QString AlertMinutesTooFew =
    QStringLiteral("Alert minutes must be a whole number greater than 0, such as 15 (2h is read as 120).");
inline const QString AlertMinutesTooMany =
    QStringLiteral("Alert minutes must be a whole number no greater than 2147483647.");
// The refusal of typed alert minutes, or "" when they are accepted.
QString AlertMinutesRefusal(const QString& text);

// The editor's fields as they are saved.
struct ToDoEntry {
    QString type;
    QDateTime date; // the date field, its time of day ignored for the to-do
    QString startText;
    QString durationText;
    QString description;
    bool setAlert = false;
    QString alertMinutesText;
    bool justForMe = false;
    QVariant dateCompleted; // a date, or null while open
};

// The to-do's own fields, each as the row stores it (a text trimmed, a date without its time, a start
// to the minute, whole minutes), in the order of ToDoFieldNames: two values are equal exactly when
// storing either leaves the same field. A field the editor cannot read is null.
using ToDoValues = QVector<QVariant>;
struct ToDoFieldName {
    const char* column;
    const char* caption; // the field's label in the editor
};
extern const QVector<ToDoFieldName> ToDoFieldNames;
enum ToDoField {
    TdType,
    TdDate,
    TdStart,
    TdDuration,
    TdAlertMinutes,
    TdPrivateAlert,
    TdDescription,
    TdClosed
};
// The editor's entries as the row would store them.
ToDoValues ValuesOfEntry(const ToDoEntry& entry);
// A field's value as the editor shows it, for a question.
QString ShownToDoValue(int field, const QVariant& value);

// A stored to-do as the editor shows it.
struct StoredToDo {
    QString type;
    QDate date;
    QTime start;
    QVariant duration;
    QVariant description;
    int alertMinutes = 0;
    int privateAlert = 0;
    QVariant dateClosed;
    ToDoValues values; // the row's fields as stored
};
std::optional<StoredToDo> LoadToDo(platform::db::Connection& connection, int toDoID);

// What a save did (see rowmerge::Outcome): the to-do's ID, whether anything was written (nothing
// when nothing changed), or the fields that clash, each with the row's value (nothing written).
struct ToDoSave {
    rowmerge::Outcome outcome = rowmerge::Outcome::Unchanged;
    int id = 0;
    bool written = false;
    QVector<rowmerge::FieldConflict> conflicts;
};

// What the editor's user answered: add again a to-do removed on another screen; the person was
// removed when the editor was opened, and the user agreed to make it live again.
struct ToDoOwner {
    bool addAgain = false;
    bool personReadLive = true;
};

// Writes the to-do (a new row when `toDoID` is below 1) and its alert row through the save of a row
// (services/RowMerge.h), in a write transaction of its own (a savepoint inside the caller's).
// A duration or alert minutes out of range is refused (ValidationError) before anything is written.
// The person (`peopleID`) is checked live: PersonRemoved. A saved to-do removed on another screen
// is RowRemoved, written only with `owner.addAgain` (made live again). With `asRead` (the to-do's
// fields as the editor read them, as LoadToDo gives them), only the fields whose entries now differ
// from them are written, so that another screen's change to other fields stays; a field changed
// there too, to another value, is returned as a conflict and nothing is written. A save that
// changes nothing writes nothing, DateModified and the alert included; the alert row is written
// from the to-do as stored when the editor changed a field it follows.
ToDoSave SaveToDo(platform::db::Connection& connection, int toDoID, int peopleID, const ToDoEntry& entry,
                  const QString& userID, const QDateTime& now, const ToDoValues& asRead = {},
                  const ToDoOwner& owner = {});

// Adds, changes or deletes the alert row of a saved to-do: with "Set Alert" it is due the alert
// minutes before the to-do's start and addressed to `userID` when "Just for Me", else to everybody;
// its hold is kept. Without "Set Alert" the row goes.
void UpdateAlert(platform::db::Connection& connection, int toDoID, const ToDoEntry& entry,
                 const QString& userID);

} // namespace tasks
