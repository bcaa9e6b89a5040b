// The to-do list's month change on a database of 50,000 to-dos: a click on a day of another month
// lists that day and marks the days of the six shown weeks that hold to-dos. Against the same two
// queries run through the sqlite3 C API, their rows put into a plain tree widget and the marked
// days into a plain calendar.
#include "common/BenchSupport.h"

#include "core/services/Globals.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/Conversions.h"
#include "records/data/RecordSave.h"
#include "tasks/ToDoCalendar.h"
#include "tasks/ToDoData.h"
#include "tasks/forToDoList.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTreeWidget>

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int ToDos = 50000;
constexpr int People = 50;
constexpr int Days = 3 * 365;
constexpr int Rounds = 15;
const QDate FirstDay(2025, 1, 1);

void fill(platform::db::Connection& c) {
    c.beginTransaction();
    for (int p = 1; p <= People; ++p)
        c.execute(
            QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName) Values (?, 'BENCH', ?, ?)"),
            {p, QStringLiteral("First%1").arg(p), QStringLiteral("Last%1").arg(p)});
    for (int i = 0; i < ToDos; ++i) {
        const QDate day = FirstDay.addDays((i * 7919) % Days);
        c.execute(
            QStringLiteral("Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, "
                           "Description, DateClosed, Active) Values ('BENCH', ?, ?, ?, 30, 'TODO', ?, ?, ?)"),
            {1 + i % People, QDateTime(day, QTime(0, 0)),
             QDateTime(conv::zeroDate(), QTime(8 + i % 10, (i % 4) * 15)),
             QStringLiteral("To-do number %1").arg(i),
             i % 5 == 0 ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant(), i % 50 == 0 ? 0 : 1});
    }
    c.commit();
}

QByteArray storage(const QDate& d) {
    return conv::toStorage(QDateTime(d, QTime(0, 0))).toUtf8();
}

QString column(sqlite3_stmt* s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

// The same queries, bound the same way, through the C API.
void rawMonth(sqlite3* db, bool forAll, const QDate& day, const QDate& first, const QDate& last,
              QTreeWidget& tree, QCalendarWidget& calendar) {
    const QByteArray list =
        "Select ToDoList.ID, ToDoList.PeopleID, ToDoDate, ToDoStart, Type, Duration, Description, "
        "People.FirstName, People.LastName, AlertMinutes, DateClosed, ToDoList.UserID, "
        "ToDoList.DateEntered From ToDoList Inner Join People On ToDoList.PeopleID = People.ID "
        "Where ToDoList.Active = 1" +
        QByteArray(forAll ? "" : " And ToDoList.PeopleID = ?") +
        " And ToDoDate >= ? And ToDoDate < ? And DateClosed Is Null Order By ToDoDate, ToDoStart";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, list.constData(), int(list.size()), &s, nullptr);
    int n = 1;
    if (!forAll)
        sqlite3_bind_int(s, n++, 1);
    const QByteArray from = storage(day), to = storage(day.addDays(1));
    sqlite3_bind_text(s, n++, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, n++, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    tree.clear();
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < 13; ++i)
            cells << column(s, i);
        tree.addTopLevelItem(new QTreeWidgetItem(cells));
    }
    sqlite3_finalize(s);

    const QByteArray bold = "Select Distinct substr(ToDoDate, 1, 10) From ToDoList Where ToDoDate >= ? And "
                            "ToDoDate < ?" +
                            QByteArray(forAll ? "" : " And ToDoList.PeopleID = ?") +
                            " And ToDoList.DateClosed Is Null And Active = 1";
    sqlite3_prepare_v2(db, bold.constData(), int(bold.size()), &s, nullptr);
    const QByteArray a = storage(first), b = storage(last.addDays(1));
    sqlite3_bind_text(s, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    if (!forAll)
        sqlite3_bind_int(s, 3, 1);
    calendar.setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    while (sqlite3_step(s) == SQLITE_ROW)
        calendar.setDateTextFormat(QDate::fromString(column(s, 0), QStringLiteral("yyyy-MM-dd")), f);
    sqlite3_finalize(s);
}

using bench::median;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    platform::db::Connection::create(path, Key);
    SharedConnection().open(path, Key);
    UpdateDB(SharedConnection(), records::SaveBlankPerson);
    fill(SharedConnection());
    CurrentUserID = QStringLiteral("BENCH");
    AppTitle = QStringLiteral("Kestrova Home");

    sqlite3* raw = bench::openRaw(path, Key, true);

    bool ok = true;
    for (const bool forAll : {false, true}) {
        forToDoList window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.fPeopleID = 1;
        window.fDate = QDateTime(QDate(2026, 6, 10), QTime(9, 0));
        window.show();
        window.findChild<QCheckBox*>(QStringLiteral("cbShowForAll"))->setChecked(forAll);
        auto* calendar = window.findChild<ToDoCalendar*>(QStringLiteral("mvToDo"));
        QTreeWidget tree;
        tree.setColumnCount(13);
        QCalendarWidget plain;
        std::vector<double> oursMs, rawMs;
        int oursRows = 0;
        for (int round = 0; round < Rounds + 1; ++round) {
            // Each round moves to another month; ours and raw take turns on the same one.
            const QDate day = QDate(2025, 2, 12).addMonths(round);
            const double o = bench::bestOf(1, [&] {
                calendar->setSelectedRun(day, day);
                window.mvToDo_DateClick();
            });
            oursRows = window.findChild<QTreeWidget*>(QStringLiteral("lvToDo"))->topLevelItemCount();
            plain.setCurrentPage(day.year(), day.month());
            const double r = bench::bestOf(1, [&] {
                rawMonth(raw, forAll, day, calendar->cellDate(0),
                         calendar->cellDate(ToDoCalendar::CellCount - 1), tree, plain);
            });
            if (oursRows != tree.topLevelItemCount())
                qFatal("listed %d and %d rows", oursRows, tree.topLevelItemCount());
            if (round == 0)
                continue;
            oursMs.push_back(o);
            rawMs.push_back(r);
        }
        ok = bench::report(forAll ? QStringLiteral("todo_month_all_50000")
                                  : QStringLiteral("todo_month_person_50000"),
                           median(oursMs), median(rawMs), 1.5) &&
             ok;
    }
    sqlite3_close(raw);
    SharedConnection().close();
    return ok ? 0 : 1;
}
