#include "ToDoData.h"

#include "platform/database/Recordset.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "services/JetUtilities.h"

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
    // Each condition starts with And, so the caller's SQL must already hold a Where condition. The
    // value is appended together with its question mark, after those the caller has bound, which
    // keeps the two in the same order.
    if (!filter.showForAll) {
        sql += QStringLiteral(" And ToDoList.PeopleID = ?");
        params << filter.peopleID;
    }
    if (!filter.includeCompleted)
        sql += QStringLiteral(" And ToDoList.DateClosed Is Null");
}

// Gives a day as a term of the report's selection formula, for example Date(2024,3,5), without
// leading zeros.
QString dateTerm(const QDate& d) {
    return QStringLiteral("Date(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

QString FormatStartTime(const QTime& time) {
    if (!time.isValid())
        return {};
    // The C locale keeps "am" and "pm" the same whatever the computer's language. ParseStartTime
    // must be able to read this text back, because SaveToDo hands the stored start to UpdateAlert
    // in this form.
    return QLocale::c().toString(time, QStringLiteral("hh:mm ap"));
}

QString FormatListDate(const QVariant& value) {
    const auto dt = conv::toDateTime(value);
    return dt ? conv::formatDate(*dt, QStringLiteral("MM/dd/yyyy")) : QString();
}

// ReadToDoRows takes the selected columns by position, so a column added or moved here must be
// matched there. The parameters follow the question marks: first the person, then the day bounds.
BoundCondition ToDoRowsStatement(const ToDoFilter& filter) {
    BoundCondition statement;
    QString& sql = statement.sql;
    QVariantList& params = statement.params;
    sql = QStringLiteral(
        "Select ToDoList.ID, ToDoList.PeopleID, ToDoDate, ToDoStart, Type, Duration, Description, "
        "People.FirstName, People.LastName, "
        // The alert shows while it is still to come: one cleared in the alert window is gone.
        "Case When Exists (Select 1 From Alert Where Alert.ToDoListID = ToDoList.ID) Then AlertMinutes "
        "End, DateClosed, ToDoList.UserID, "
        "ToDoList.DateEntered From ToDoList Inner Join People On ToDoList.PeopleID = People.ID "
        "Where ToDoList.Active = 1");
    if (!filter.showForAll) {
        sql += QStringLiteral(" And ToDoList.PeopleID = ?");
        params << filter.peopleID;
    }
    if (filter.showWhich != AllDates) {
        // A run of days applies in both calendar modes, so "and future" has no effect while more
        // than one day is selected. The upper bound is the day after the last, exclusive: a run
        // from the 4th to the 6th binds the 4th and the 7th, which takes in any time of day on the
        // 6th.
        if (filter.selEnd > filter.selStart) {
            sql += QStringLiteral(" And ToDoDate >= ? And ToDoDate < ?");
            params << filter.selStart << filter.selEnd.addDays(1);
        } else if (filter.showWhich == CalendarDates) {
            sql += QStringLiteral(" And ToDoDate >= ? And ToDoDate < ?");
            params << filter.selStart << filter.selStart.addDays(1);
        } else {
            // One day selected with its future: only a lower bound, so later to-dos are listed
            // without limit.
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
            // Kept as a QVariant, like the alert minutes and the dates closed and entered, so that
            // an empty column stays distinct from 0.
            row.duration = s.value(5);
            row.description = s.value(6).toString();
            // Trimming removes the joining space when the first or the last name is empty.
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
        // There is no join to People here, so this count can exceed the rows that ReadToDoRows
        // lists for the same day.
        QString sql = QStringLiteral("Select Count(*) From ToDoList Where ToDoDate >= ? And ToDoDate < ?");
        QVariantList params{day, day.addDays(1)};
        addFilterConditions(filter, sql, params);
        sql += QStringLiteral(" And Active = 1");
        return connection.scalar(sql, params).toInt();
    });
}

// Both bounds are text, not dates, because `from` may be a day followed by "~", which no date
// value could carry. Ordering by the stored date with a limit of one row gives the earliest match,
// and substr cuts its time off.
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
            // No row is left between `from` and the end of `last`. This is the loop's only normal
            // way out, and it also gives an empty set at once when the range holds nothing.
            if (found.isNull())
                return days;
            const QString day = found.toString();
            const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
            // Text that is no real day is left out of the result, but `from` still moves past it
            // below; otherwise the same row would be found again without end.
            if (date.isValid())
                days.insert(date);
            from = day + QLatin1Char('~');
        }
    });
}

QString ToDoListCaption(Connection& connection, int peopleID, bool showForAll) {
    Recordset rs(connection, QStringLiteral("Select FirstName, LastName From People Where ID = ?"),
                 {peopleID});
    // The person is looked up before `showForAll` is considered, so a missing person row throws
    // even for the caption of all records.
    if (rs.eof())
        throw Error(platform::dberr::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (showForAll)
        return QStringLiteral("ToDo List For: All Records ");
    return QStringLiteral("ToDo List For: ") + NullToString(rs.value(QStringLiteral("LastName"))) +
           QStringLiteral(", ") + NullToString(rs.value(QStringLiteral("FirstName")));
}

rowmerge::Outcome DeleteToDo(Connection& connection, int toDoID, const QDateTime& now, int peopleID) {
    return passingOn(QStringLiteral("DeleteToDo"), [&] {
        rowmerge::RowRemoval row;
        row.table = QStringLiteral("ToDoList");
        row.key = {{QStringLiteral("ID"), toDoID}};
        row.liveColumn = QStringLiteral("Active");
        // Written along with the removal, so the row tells when it was taken off the list.
        row.onRemove = {{QStringLiteral("DateModified"), now}};
        row.owner.peopleID = peopleID;
        return rowmerge::RemoveRow(connection, row);
    });
}

rowmerge::Outcome UpdateToDoDate(Connection& connection, int toDoID, const QDate& day, const QDate& shown,
                                 int peopleID, const rowmerge::Questions& ask) {
    return passingOn(QStringLiteral("UpdateToDoDate"), [&] {
        rowmerge::RowWrite row;
        row.table = QStringLiteral("ToDoList");
        row.key = {{QStringLiteral("ID"), toDoID}};
        row.liveColumn = QStringLiteral("Active");
        row.owner.peopleID = peopleID;
        rowmerge::Field date;
        date.column = QStringLiteral("ToDoDate");
        date.caption = QStringLiteral("Date");
        date.stored = rowmerge::Stored::Value;
        // The day the list showed is what the save compares with the row. Shown on the 4th,
        // dragged to the 6th and found on the 5th, the move clashes with another screen's. Without
        // a shown day, the target stands in and no difference can be seen, hence `everyField`
        // below.
        date.read = shown.isValid() ? QVariant(shown) : QVariant(day);
        // Moved without the list's day: the day is written as it is.
        row.everyField = !shown.isValid();
        date.mine = day;
        // The column holds a date with a time, so the day is stored at midnight; the start has a
        // column of its own.
        date.write = QDateTime(day, QTime(0, 0));
        // Brings the stored date and time to a bare day, the form of `read` and `mine`. Without
        // this a midnight timestamp would be compared with a date.
        date.fromRow = [](const QVariant& v) {
            const QDate d = conv::dateOf(v);
            return d.isValid() ? QVariant(d) : QVariant();
        };
        row.fields = {date};
        // The alert keeps its distance from the start; PendingUserID is left alone.
        row.afterWrite = [&](Connection& c, qint64 id, bool) {
            Recordset rs(c, QStringLiteral("Select ToDoStart, AlertMinutes From ToDoList Where ID = ?"),
                         {id});
            // Start and minutes are read from the row after the write, not taken from the list,
            // which may show older ones.
            const QTime start = conv::timeOf(rs.value(QStringLiteral("ToDoStart")));
            const int minutes = rs.value(QStringLiteral("AlertMinutes")).toInt();
            // The subtraction may cross midnight: a start of 00:10 with 15 minutes is due at 23:55
            // the day before. The factor is 64 bits wide because large alert minutes times 60 do
            // not fit an int.
            const QDateTime next =
                QDateTime(day, QTime(start.hour(), start.minute())).addSecs(-60LL * minutes);
            // Only the due moment is set. A to-do without an Alert row matches nothing here, so
            // moving it creates no alert.
            c.execute(QStringLiteral("Update Alert Set NextAlert = ? Where ToDoListID = ?"), {next, id});
        };
        // A move onto the day the to-do already has is no change.
        return rowmerge::SaveAsking(connection, row, ask).outcome;
    });
}

// Builds formula text instead of bound SQL. What it inserts are numbers only, the person's ID and
// the parts of the dates, so nothing needs quoting. Two different moments give a range such as "in
// Date(2024,3,4) To Date(2024,3,6)", with both ends included.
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
    // Set before the match, so the caller gets a definite answer for refused text too.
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
    // Without am or pm the text is read on the 24-hour clock, so "0:15" and "14:30" are accepted
    // and "24:00" is not.
    if (half.isEmpty()) {
        if (hour > 23)
            return std::nullopt;
    } else {
        // With am or pm only 1 to 12 make sense: "14:30 pm" and "0:15 am" are refused.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (hasAmPm)
            *hasAmPm = true;
        // The remainder turns 12 into 0 before the half day is added: "12:05 am" gives 0:05,
        // "12:30 pm" gives 0 + 12 = 12:30, and "2:05 pm" gives 2 + 12 = 14:05.
        hour = hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    return QTime(hour, minute);
}

double TypedNumber(const QString& text) {
    // Out of range reads as infinity here, not as 0, so that it is refused rather than taken.
    return conv::leadingNumberText(text).toDouble();
}

// The letter may stand anywhere in the text, and "h" is looked for before "d". So "1.5h" gives 90,
// "2 days" gives 2880 and a plain "45" stays 45.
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
    // Wholeness is judged after the conversion to minutes: "1.5h" is 90 and passes, "0.33h" is
    // 19.8 and does not. The caller's bounds must themselves fit an int, because the cast below
    // relies on them.
    if (!std::isfinite(value) || value != std::floor(value) || value < low || value > high)
        return std::nullopt;
    return int(value);
}

QString AlertMinutesRefusal(const QString& text) {
    if (WholeMinutes(text, 1, MaxAlertMinutes))
        return {};
    // Only a number above the maximum gets the "too many" text, infinity included. Zero, a
    // negative number and a fraction such as 2.5 all get the other one, which also asks for a
    // whole number.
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

// An invalid day becomes a plain null, so that an open to-do compares equal whether its date comes
// from the editor or the row.
QVariant dateValue(const QVariant& value) {
    const QDate d = conv::dateOf(value);
    return d.isValid() ? QVariant(d) : QVariant();
}

// Seconds are dropped: a stored 10:30:45 equals a typed "10:30 am" and does not count as a change.
QVariant startValue(const std::optional<QTime>& time) {
    return time ? QVariant(QTime(time->hour(), time->minute())) : QVariant();
}

QVariant wholeValue(const std::optional<int>& minutes) {
    return minutes ? QVariant(*minutes) : QVariant();
}

// A stored column's value in the form the editor's fields compare in (see ToDoValues).
QVariant fieldOfColumn(int field, const QVariant& stored) {
    // Each case must give the same type and form as ValuesOfEntry gives for that field. If the two
    // drift apart, untouched fields look edited and false conflicts arise.
    switch (field) {
    case TdType:
    case TdDescription:
        return NullToString(stored).trimmed();
    case TdDate:
    case TdClosed:
        return dateValue(stored);
    case TdStart:
        return stored.isNull() ? QVariant() : startValue(conv::timeOf(stored));
    // An empty duration stays null and so differs from 0, while empty alert minutes below become
    // 0, which is how the editor's side expresses "no alert".
    case TdDuration:
        return stored.isNull() ? QVariant() : QVariant(stored.toInt());
    case TdAlertMinutes:
        return stored.toInt();
    case TdPrivateAlert:
        return stored.toInt() == 1 ? 1 : 0;
    default:
        return stored;
    }
}

// The row's fields as stored.
ToDoValues valuesOfRow(Recordset& rs) {
    ToDoValues v(ToDoFieldNames.size());
    for (int i = 0; i < v.size(); ++i)
        v[i] = fieldOfColumn(i, rs.value(QString::fromLatin1(ToDoFieldNames.at(i).column)));
    return v;
}

} // namespace

// Typed text is reduced to what it means, so "2h" in the alert box equals a stored 120. Text that
// cannot be read gives null; SaveToDo has already refused such minutes and start times before it
// calls this.
ToDoValues ValuesOfEntry(const ToDoEntry& entry) {
    ToDoValues v(ToDoFieldNames.size());
    v[TdType] = entry.type.trimmed();
    v[TdDate] = dateValue(entry.date);
    v[TdStart] = startValue(ParseStartTime(entry.startText));
    v[TdDuration] = wholeValue(WholeMinutes(entry.durationText, 0, MaxDuration));
    // With the alert switched off, whatever remains in the minutes box is ignored and the field
    // counts as 0.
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
        // Active is not tested, so a to-do that was removed but is still in the table is loaded as
        // well.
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
        // Taken from the same reading as the fields above. Passed back to SaveToDo as `asRead`,
        // they tell what the user changed from what another screen changed.
        t.values = valuesOfRow(rs);
        return t;
    });
}

namespace {

// Always throws. The callers depend on that: they use the parsed optional right after the check
// without testing it again.
void refuse(const QString& text) {
    throw Error(platform::ValidationError, text);
}

} // namespace

ToDoSave SaveToDo(Connection& connection, int toDoID, int peopleID, const ToDoEntry& entry,
                  const QString& userID, const QDateTime& now, const ToDoValues& asRead,
                  const ToDoOwner& owner) {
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
        // These values serve comparing only; what goes into the columns is the separate list
        // `written` below, with full dates and times.
        const ToDoValues mine = ValuesOfEntry(entry);
        const auto closed = conv::toDateTime(entry.dateCompleted);
        // What each field writes into its column.
        const QVariantList written = {
            entry.type,
            QDateTime(entry.date.date(), QTime(0, 0)),
            QDateTime(conv::zeroDate(), *start),
            *duration,
            alertMinutes,
            entry.justForMe ? 1 : 0,
            entry.description,
            closed ? QVariant(QDateTime(closed->date(), QTime(0, 0))) : QVariant(),
        };
        rowmerge::RowWrite row;
        row.table = QStringLiteral("ToDoList");
        // An ID below 1 leaves the key empty, which makes the save add a row.
        if (toDoID >= 1)
            row.key = {{QStringLiteral("ID"), toDoID}};
        row.liveColumn = QStringLiteral("Active");
        row.addAgain = owner.addAgain;
        row.owner = {peopleID, owner.personReadLive};
        // A to-do saved without the editor's reading is written whole.
        row.everyField = asRead.isEmpty();
        // A new to-do, one saved without a reading and one made live again have no earlier state
        // to compare, so their alert is written in any case.
        bool alertFollows = toDoID < 1 || asRead.isEmpty() || owner.addAgain;
        for (int i = 0; i < ToDoFieldNames.size(); ++i) {
            rowmerge::Field f;
            f.column = QString::fromLatin1(ToDoFieldNames.at(i).column);
            f.caption = QString::fromLatin1(ToDoFieldNames.at(i).caption);
            f.stored = i == TdType || i == TdDescription ? rowmerge::Stored::Text : rowmerge::Stored::Value;
            f.mine = mine.at(i);
            // Without a reading the entry stands in for it, so no field would seem changed;
            // `everyField` above makes up for that.
            f.read = asRead.isEmpty() ? mine.at(i) : asRead.value(i);
            f.write = written.at(i);
            // The field number is captured by value because the save calls these functions after
            // the loop variable is gone.
            f.fromRow = [i](const QVariant& v) { return fieldOfColumn(i, v); };
            f.shown = [i](const QVariant& v) { return ShownToDoValue(i, v); };
            // The four fields that decide when the alert is due and whom it addresses. The
            // difference is measured against what the editor read, so only this user's own edits
            // set the flag.
            const bool followed = i == TdDate || i == TdStart || i == TdAlertMinutes || i == TdPrivateAlert;
            if (followed && f.read != f.mine)
                alertFollows = true;
            row.fields.append(f);
        }
        // Set for a new row only, so a later save by another user does not change who entered the
        // to-do. A person ID below 1 is stored as 0.
        row.onAdd = {{QStringLiteral("UserID"), userID},
                     {QStringLiteral("PeopleID"), peopleID >= 1 ? peopleID : 0}};
        row.onChange = {{QStringLiteral("DateModified"), now}};
        // The alert follows the to-do as stored, with another screen's changes, and only when this
        // save changed what it follows.
        row.afterWrite = [&](Connection& c, qint64 id, bool) {
            // Rewriting the alert would recompute its due moment and bring back a deleted row.
            // Leaving here means that correcting only a description keeps an alert postponed or
            // cleared in the alert window as it is.
            if (!alertFollows)
                return;
            Recordset stored(c, QStringLiteral("Select * From ToDoList Where ID = ?"), {id});
            // Inside this callback `now` means the stored fields and hides the time of the save.
            const ToDoValues now = valuesOfRow(stored);
            ToDoEntry alert;
            alert.date = QDateTime(now.at(TdDate).toDate(), QTime(0, 0));
            // UpdateAlert takes the editor's texts, so the stored values are turned back into
            // them: 14:30 becomes "02:30 pm" and is parsed to 14:30 again.
            alert.startText = FormatStartTime(now.at(TdStart).toTime());
            alert.setAlert = now.at(TdAlertMinutes).toInt() > 0;
            alert.alertMinutesText = now.at(TdAlertMinutes).toString();
            alert.justForMe = now.at(TdPrivateAlert).toInt() == 1;
            UpdateAlert(c, int(id), alert, userID);
        };
        const rowmerge::Saved stored = rowmerge::SaveRow(connection, row);
        ToDoSave saved;
        saved.outcome = stored.outcome;
        saved.id = static_cast<int>(stored.id);
        saved.written = stored.outcome == rowmerge::Outcome::Written;
        saved.conflicts = stored.conflicts;
        return saved;
    });
}

// Edits the existing row in place instead of replacing it. Only the due moment and the addressee
// are assigned, so the columns that hold a claim stay untouched. Should a to-do have several alert
// rows, the one with the lowest ID is used.
void UpdateAlert(Connection& connection, int toDoID, const ToDoEntry& entry, const QString& userID) {
    passingOn(QStringLiteral("UpdateAlert"), [&] {
        Recordset rs(connection, QStringLiteral("Select * From Alert Where ToDoListID = ? Order By ID"),
                     {toDoID}, LockType::Optimistic);
        if (entry.setAlert) {
            if (rs.eof()) {
                rs.addNew();
                rs[QStringLiteral("ToDoListID")] = toDoID;
            }
            // Unreadable text does not stop the alert here: the start falls back to midnight and
            // the minutes to 0. SaveToDo refuses such input beforehand, but a direct caller must
            // check it itself.
            const QTime start = ParseStartTime(entry.startText).value_or(QTime(0, 0));
            // Due on the minute, whatever seconds the date field carries from the clock.
            const QTime withSeconds(start.hour(), start.minute());
            const auto minutes = WholeMinutes(entry.alertMinutesText, 1, MaxAlertMinutes).value_or(0);
            // A start of 14:30 with 45 minutes is due at 13:45; more minutes than the day has had
            // so far lead into an earlier day.
            rs[QStringLiteral("NextAlert")] =
                QDateTime(entry.date.date(), withSeconds).addSecs(-60LL * minutes);
            // A null user addresses the alert to everybody.
            rs[QStringLiteral("UserID")] = entry.justForMe ? QVariant(userID) : QVariant();
            // Reached for a new row and an existing one alike, so both are stored by the same
            // call.
            platform::db::UpdateIfChanged(rs);
        } else if (!rs.eof()) {
            // Without an alert to set, a missing row is already the wanted state, so only an
            // existing one is deleted.
            rs.deleteCurrent();
        }
    });
}

} // namespace tasks
