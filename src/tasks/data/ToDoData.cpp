#include "ToDoData.h"

#include "core/services/JetUtilities.h"
#include "platform/database/Recordset.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using platform::Error;
using platform::passingOn;
using platform::db::Connection;
using platform::db::Field;
using platform::db::LockType;
using platform::db::Recordset;
using platform::db::Statement;

namespace tasks {

namespace {

// The person and completion conditions that the list and the day counts share.
void addFilterConditions(const ToDoFilter& filter, QString& sql, QVariantList& params) {
    if (!filter.showForAll) {
        sql += QStringLiteral(" And ToDoList.PeopleID = ?");
        params << filter.peopleID;
    }
    if (!filter.includeCompleted)
        sql += QStringLiteral(" And ToDoList.DateClosed Is Null");
}

QString dateTerm(const QDate& d) {
    return QStringLiteral("Date(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

QString FormatStartTime(const QTime& time) {
    if (!time.isValid())
        return {};
    return QLocale::c().toString(time, QStringLiteral("hh:mm ap"));
}

QString FormatListDate(const QVariant& value) {
    const auto dt = conv::toDateTime(value);
    return dt ? conv::formatDate(*dt, QStringLiteral("MM/dd/yyyy")) : QString();
}

BoundCondition ToDoRowsStatement(const ToDoFilter& filter) {
    BoundCondition statement;
    QString& sql = statement.sql;
    QVariantList& params = statement.params;
    sql = QStringLiteral(
        "Select ToDoList.ID, ToDoList.PeopleID, ToDoDate, ToDoStart, Type, Duration, Description, "
        "People.FirstName, People.LastName, AlertMinutes, DateClosed, ToDoList.UserID, "
        "ToDoList.DateEntered From ToDoList Inner Join People On ToDoList.PeopleID = People.ID "
        "Where ToDoList.Active = 1");
    if (!filter.showForAll) {
        sql += QStringLiteral(" And ToDoList.PeopleID = ?");
        params << filter.peopleID;
    }
    if (filter.showWhich != AllDates) {
        if (filter.selEnd > filter.selStart) {
            sql += QStringLiteral(" And ToDoDate >= ? And ToDoDate < ?");
            params << filter.selStart << filter.selEnd.addDays(1);
        } else if (filter.showWhich == CalendarDates) {
            sql += QStringLiteral(" And ToDoDate >= ? And ToDoDate < ?");
            params << filter.selStart << filter.selStart.addDays(1);
        } else {
            sql += QStringLiteral(" And ToDoDate >= ?");
            params << filter.selStart;
        }
    }
    if (!filter.includeCompleted)
        sql += QStringLiteral(" And DateClosed Is Null");
    sql += QStringLiteral(" Order By ToDoDate, ToDoStart");
    return statement;
}

QVector<ToDoRow> ReadToDoRows(Connection& connection, const ToDoFilter& filter) {
    return passingOn(QStringLiteral("LoadlvToDo"), [&] {
        const BoundCondition statement = ToDoRowsStatement(filter);
        QVector<ToDoRow> rows;
        Statement s(connection, statement.sql, statement.params);
        while (s.step()) {
            ToDoRow row;
            row.id = s.value(0).toInt();
            row.peopleID = s.value(1).toInt();
            row.date = conv::dateOf(s.value(2));
            row.start = conv::timeOf(s.value(3));
            row.type = s.value(4).toString();
            row.duration = s.value(5);
            row.description = s.value(6).toString();
            row.forName = (s.value(7).toString() + QLatin1Char(' ') + s.value(8).toString()).trimmed();
            row.alertMinutes = s.value(9);
            row.dateClosed = s.value(10);
            row.userID = s.value(11).toString();
            row.dateEntered = s.value(12);
            rows.append(row);
        }
        return rows;
    });
}

int GetToDoCount(Connection& connection, const ToDoFilter& filter, const QDate& day) {
    return passingOn(QStringLiteral("GetToDoCount"), [&] {
        QString sql = QStringLiteral("Select Count(*) From ToDoList Where ToDoDate >= ? And ToDoDate < ?");
        QVariantList params{day, day.addDays(1)};
        addFilterConditions(filter, sql, params);
        sql += QStringLiteral(" And Active = 1");
        return connection.scalar(sql, params).toInt();
    });
}

BoundCondition FirstDayWithToDosStatement(const ToDoFilter& filter, const QString& from, const QDate& last) {
    BoundCondition statement{
        QStringLiteral("Select substr(ToDoDate, 1, 10) From ToDoList Where ToDoDate >= ? And ToDoDate < ?"),
        {from, last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
    addFilterConditions(filter, statement.sql, statement.params);
    statement.sql += QStringLiteral(" And Active = 1 Order By ToDoDate Limit 1");
    return statement;
}

QSet<QDate> DaysWithToDos(Connection& connection, const ToDoFilter& filter, const QDate& first,
                          const QDate& last) {
    return passingOn(QStringLiteral("LoadBoldDays"), [&] {
        // The first counted to-do from a day on, read from an index of the date: one read for each day
        // that holds to-dos and one more, however many to-dos those days hold. The stored dates begin
        // "yyyy-MM-dd", so the bounds are days as text: a day's to-dos sort after "yyyy-MM-dd" and
        // before "yyyy-MM-dd~", and so does any value that is no day but begins so.
        QString from = first.toString(QStringLiteral("yyyy-MM-dd"));
        QSet<QDate> days;
        for (;;) {
            const BoundCondition next = FirstDayWithToDosStatement(filter, from, last);
            const QVariant found = connection.scalar(next.sql, next.params);
            if (found.isNull())
                return days;
            const QString day = found.toString();
            const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
            if (date.isValid())
                days.insert(date);
            from = day + QLatin1Char('~');
        }
    });
}

QString ToDoListCaption(Connection& connection, int peopleID, bool showForAll) {
    Recordset rs(connection, QStringLiteral("Select FirstName, LastName From People Where ID = ?"),
                 {peopleID});
    if (rs.eof())
        throw Error(platform::dberr::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (showForAll)
        return QStringLiteral("ToDo List For: All Records ");
    return QStringLiteral("ToDo List For: ") + NullToString(rs.value(QStringLiteral("LastName"))) +
           QStringLiteral(", ") + NullToString(rs.value(QStringLiteral("FirstName")));
}

void DeleteToDo(Connection& connection, int toDoID, const QDateTime& now) {
    passingOn(QStringLiteral("DeleteToDo"), [&] {
        Recordset rs(connection, QStringLiteral("Select * From ToDoList Where ID = ?"), {toDoID},
                     LockType::Pessimistic);
        if (rs.eof())
            return;
        rs[QStringLiteral("Active")] = 0;
        rs[QStringLiteral("DateModified")] = now;
        rs.update();
    });
}

void UpdateToDoDate(Connection& connection, int toDoID, const QDate& day) {
    passingOn(QStringLiteral("UpdateToDoDate"), [&] {
        platform::db::inTransaction(connection, [&] {
            Recordset rs(connection, QStringLiteral("Select * From ToDoList Where ID = ?"), {toDoID},
                         LockType::Pessimistic);
            if (rs.eof())
                return;
            const QDate before = conv::dateOf(rs.value(QStringLiteral("ToDoDate")));
            const QTime start = conv::timeOf(rs.value(QStringLiteral("ToDoStart")));
            const int minutes = rs.value(QStringLiteral("AlertMinutes")).toInt();
            rs[QStringLiteral("ToDoDate")] = QDateTime(day, QTime(0, 0));
            rs.update();
            if (before == day)
                return;
            // The alert keeps its distance from the start; PendingUserID is left alone.
            const QDateTime next =
                QDateTime(day, QTime(start.hour(), start.minute())).addSecs(-60LL * minutes);
            connection.execute(QStringLiteral("Update Alert Set NextAlert = ? Where ToDoListID = ?"),
                               {next, toDoID});
        });
    });
}

QString CreateSelectionString(const ToDoFilter& filter, const QDateTime& from, const QDateTime& to) {
    QString s = QStringLiteral("{ToDoList.Active} = 1");
    if (!filter.showForAll)
        s += QStringLiteral(" And {ToDoList.PeopleID} = ") + QString::number(filter.peopleID);
    if (from == to)
        s += QStringLiteral(" And DateValue({ToDoList.ToDODate}) = ") + dateTerm(from.date());
    else
        s += QStringLiteral(" And DateValue({ToDoList.ToDoDate}) in ") + dateTerm(from.date()) +
             QStringLiteral(" To ") + dateTerm(to.date());
    if (!filter.includeCompleted)
        s += QStringLiteral(" And IsNull({ToDoList.DateClosed})");
    return s;
}

std::optional<QTime> ParseStartTime(const QString& text, bool* hasAmPm) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{2})\\s*([ap]m)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (hasAmPm)
        *hasAmPm = false;
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const QString half = m.captured(3).toLower();
    if (minute > 59)
        return std::nullopt;
    if (half.isEmpty()) {
        if (hour > 23)
            return std::nullopt;
    } else {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (hasAmPm)
            *hasAmPm = true;
        hour = hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    return QTime(hour, minute);
}

double TypedNumber(const QString& text) {
    // Out of range reads as infinity here, not as 0, so that it is refused rather than taken.
    return conv::leadingNumberText(text).toDouble();
}

double TypedMinutes(const QString& text) {
    const QString t = text.toLower();
    double minutes = TypedNumber(t);
    if (t.contains(QLatin1Char('h')))
        minutes *= 60;
    else if (t.contains(QLatin1Char('d')))
        minutes *= 24 * 60;
    return minutes;
}

std::optional<int> WholeMinutes(const QString& text, double low, double high) {
    const double value = TypedMinutes(text);
    if (!std::isfinite(value) || value != std::floor(value) || value < low || value > high)
        return std::nullopt;
    return int(value);
}

QString AlertMinutesRefusal(const QString& text) {
    if (WholeMinutes(text, 1, MaxAlertMinutes))
        return {};
    const double minutes = TypedMinutes(text);
    return minutes > MaxAlertMinutes ? AlertMinutesTooMany : AlertMinutesTooFew;
}

const QVector<ToDoFieldName> ToDoFieldNames = {
    {"Type", "Type"},
    {"ToDoDate", "Date"},
    {"ToDoStart", "Time"},
    {"Duration", "# Of Mins"},
    {"AlertMinutes", "Minutes Prior"},
    {"PrivateAlert", "Just for Me"},
    {"Description", "Description"},
    {"DateClosed", "Date Completed"},
};

namespace {

QVariant dateValue(const QVariant& value) {
    const QDate d = conv::dateOf(value);
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant startValue(const std::optional<QTime>& time) {
    return time ? QVariant(QTime(time->hour(), time->minute())) : QVariant();
}

QVariant wholeValue(const std::optional<int>& minutes) {
    return minutes ? QVariant(*minutes) : QVariant();
}

// The row's fields as stored.
ToDoValues valuesOfRow(Recordset& rs) {
    ToDoValues v(ToDoFieldNames.size());
    v[TdType] = NullToString(rs.value(QStringLiteral("Type"))).trimmed();
    v[TdDate] = dateValue(rs.value(QStringLiteral("ToDoDate")));
    const QVariant start = rs.value(QStringLiteral("ToDoStart"));
    v[TdStart] = start.isNull() ? QVariant() : startValue(conv::timeOf(start));
    const QVariant duration = rs.value(QStringLiteral("Duration"));
    v[TdDuration] = duration.isNull() ? QVariant() : QVariant(duration.toInt());
    v[TdAlertMinutes] = rs.value(QStringLiteral("AlertMinutes")).toInt();
    v[TdPrivateAlert] = rs.value(QStringLiteral("PrivateAlert")).toInt() == 1 ? 1 : 0;
    v[TdDescription] = NullToString(rs.value(QStringLiteral("Description"))).trimmed();
    v[TdClosed] = dateValue(rs.value(QStringLiteral("DateClosed")));
    return v;
}

bool isLive(Recordset& rs) {
    return !rs.eof() && rs.value(QStringLiteral("Active")).toInt() != 0;
}

} // namespace

ToDoValues ValuesOfEntry(const ToDoEntry& entry) {
    ToDoValues v(ToDoFieldNames.size());
    v[TdType] = entry.type.trimmed();
    v[TdDate] = dateValue(entry.date);
    v[TdStart] = startValue(ParseStartTime(entry.startText));
    v[TdDuration] = wholeValue(WholeMinutes(entry.durationText, 0, MaxDuration));
    v[TdAlertMinutes] =
        entry.setAlert ? wholeValue(WholeMinutes(entry.alertMinutesText, 1, MaxAlertMinutes)) : QVariant(0);
    v[TdPrivateAlert] = entry.justForMe ? 1 : 0;
    v[TdDescription] = entry.description.trimmed();
    v[TdClosed] = dateValue(entry.dateCompleted);
    return v;
}

QString ShownToDoValue(int field, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (field) {
    case TdDate:
    case TdClosed:
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case TdStart:
        return FormatStartTime(value.toTime());
    case TdPrivateAlert:
        return value.toInt() == 1 ? QStringLiteral("checked") : QStringLiteral("not checked");
    case TdAlertMinutes:
        return value.toInt() > 0 ? value.toString() : QStringLiteral("no alert");
    default:
        return value.toString();
    }
}

std::optional<StoredToDo> LoadToDo(Connection& connection, int toDoID) {
    return passingOn(QStringLiteral("LoadToDo"), [&]() -> std::optional<StoredToDo> {
        Recordset rs(connection, QStringLiteral("Select * From ToDoList Where ID = ?"), {toDoID});
        if (rs.eof())
            return std::nullopt;
        StoredToDo t;
        t.type = NullToString(rs.value(QStringLiteral("Type")));
        t.date = conv::dateOf(rs.value(QStringLiteral("ToDoDate")));
        t.start = conv::timeOf(rs.value(QStringLiteral("ToDoStart")));
        t.duration = rs.value(QStringLiteral("Duration"));
        t.description = rs.value(QStringLiteral("Description"));
        t.alertMinutes = rs.value(QStringLiteral("AlertMinutes")).toInt();
        t.privateAlert = rs.value(QStringLiteral("PrivateAlert")).toInt();
        t.dateClosed = rs.value(QStringLiteral("DateClosed"));
        t.values = valuesOfRow(rs);
        return t;
    });
}

namespace {

void refuse(const QString& text) {
    throw Error(platform::ValidationError, text);
}

} // namespace

ToDoSave SaveToDo(Connection& connection, int toDoID, int peopleID, const ToDoEntry& entry,
                  const QString& userID, const QDateTime& now, const ToDoValues& asRead) {
    // Nothing out of a column's range is stored, whatever the boxes hold.
    const auto duration = WholeMinutes(entry.durationText, 0, MaxDuration);
    if (!duration)
        refuse(DurationRefused);
    int alertMinutes = 0;
    if (entry.setAlert) {
        const auto m = WholeMinutes(entry.alertMinutesText, 1, MaxAlertMinutes);
        if (!m)
            refuse(AlertMinutesRefusal(entry.alertMinutesText));
        alertMinutes = *m;
    }
    const auto start = ParseStartTime(entry.startText);
    if (!start)
        refuse(QStringLiteral("Please enter a start time"));

    return passingOn(QStringLiteral("SaveToDo"), [&] {
        ToDoSave saved;
        Recordset rs(connection, QStringLiteral("Select * From ToDoList Where ID = ?"), {toDoID},
                     LockType::Pessimistic);
        const bool added = toDoID < 1;
        const ToDoValues mine = ValuesOfEntry(entry);
        QVector<bool> write(ToDoFieldNames.size(), true);
        if (!added) {
            // Never written into a to-do removed meanwhile, nor added again in its place.
            if (!isLive(rs))
                throw Error(ToDoRemovedError,
                            QStringLiteral("The to-do (ID# %1) was removed on another screen.").arg(toDoID));
            saved.row = valuesOfRow(rs);
            if (!asRead.isEmpty()) {
                for (int i = 0; i < write.size(); ++i) {
                    write[i] = mine.at(i) != asRead.value(i);
                    if (write[i] && rowmerge::Clashes(asRead.value(i), saved.row.at(i), mine.at(i)))
                        saved.conflicts.append({QString::fromLatin1(ToDoFieldNames.at(i).column),
                                                QString::fromLatin1(ToDoFieldNames.at(i).caption),
                                                ShownToDoValue(i, mine.at(i)),
                                                ShownToDoValue(i, saved.row.at(i))});
                }
                if (!saved.conflicts.isEmpty())
                    return saved; // nothing written: the user decides first
            }
        } else {
            rs.addNew();
            rs[QStringLiteral("UserID")] = userID;
            rs[QStringLiteral("PeopleID")] = peopleID >= 1 ? peopleID : 0;
        }
        auto field = [&](int i) -> Field& { return rs[QString::fromLatin1(ToDoFieldNames.at(i).column)]; };
        if (write[TdType])
            SetADOField(field(TdType), entry.type, false);
        if (write[TdDate])
            field(TdDate) = QDateTime(entry.date.date(), QTime(0, 0));
        if (write[TdStart])
            field(TdStart) = QDateTime(conv::zeroDate(), *start);
        if (write[TdDuration])
            field(TdDuration) = *duration;
        if (write[TdAlertMinutes])
            field(TdAlertMinutes) = alertMinutes;
        if (write[TdPrivateAlert])
            field(TdPrivateAlert) = entry.justForMe ? 1 : 0;
        if (write[TdDescription])
            SetADOField(field(TdDescription), entry.description, false);
        if (write[TdClosed]) {
            const auto closed = conv::toDateTime(entry.dateCompleted);
            field(TdClosed) = closed ? QVariant(QDateTime(closed->date(), QTime(0, 0))) : QVariant();
        }
        saved.written = platform::db::UpdateIfChanged(rs, [&] { rs[QStringLiteral("DateModified")] = now; });
        saved.id = rs.value(QStringLiteral("ID")).toInt();
        // The alert follows the to-do as stored, with another screen's changes, and only when this
        // save changed what it follows.
        const bool alertFollows =
            write[TdDate] || write[TdStart] || write[TdAlertMinutes] || write[TdPrivateAlert];
        if (saved.written && alertFollows) {
            const ToDoValues stored = valuesOfRow(rs);
            ToDoEntry alert;
            alert.date = QDateTime(stored.at(TdDate).toDate(), QTime(0, 0));
            alert.startText = FormatStartTime(stored.at(TdStart).toTime());
            alert.setAlert = stored.at(TdAlertMinutes).toInt() > 0;
            alert.alertMinutesText = stored.at(TdAlertMinutes).toString();
            alert.justForMe = stored.at(TdPrivateAlert).toInt() == 1;
            UpdateAlert(connection, saved.id, alert, userID);
        }
        return saved;
    });
}

void UpdateAlert(Connection& connection, int toDoID, const ToDoEntry& entry, const QString& userID) {
    passingOn(QStringLiteral("UpdateAlert"), [&] {
        Recordset rs(connection, QStringLiteral("Select * From Alert Where ToDoListID = ? Order By ID"),
                     {toDoID}, LockType::Optimistic);
        if (entry.setAlert) {
            if (rs.eof()) {
                rs.addNew();
                rs[QStringLiteral("ToDoListID")] = toDoID;
            }
            const QTime start = ParseStartTime(entry.startText).value_or(QTime(0, 0));
            // Due on the minute, whatever seconds the date field carries from the clock.
            const QTime withSeconds(start.hour(), start.minute());
            const auto minutes = WholeMinutes(entry.alertMinutesText, 1, MaxAlertMinutes).value_or(0);
            rs[QStringLiteral("NextAlert")] =
                QDateTime(entry.date.date(), withSeconds).addSecs(-60LL * minutes);
            rs[QStringLiteral("UserID")] = entry.justForMe ? QVariant(userID) : QVariant();
            platform::db::UpdateIfChanged(rs);
        } else if (!rs.eof()) {
            rs.deleteCurrent();
        }
    });
}

} // namespace tasks
