// The to-do list's month change at 5,000, 50,000 and 500,000 to-dos: a click on a day of another
// month lists that day and marks the days of the six shown weeks that hold to-dos, until the window
// is painted. For one person, and for every person. Against the same statements run through the
// engine's C API (prepared once), their rows put into a list of the same kind and the marked days
// into a calendar of the same kind. The to-dos of every person are read through an index of the
// date, so the month for every person at 500,000 to-dos stays within 3 times the one at 5,000.
//
// The to-dos are those of a care practice: a hundred to-dos a person, over one, three and ten years
// of use (a larger file is that of a larger practice that has used the program longer), entered as
// the years go by, on working days mostly, at quarter hours from 8 am, a fifth of them completed and
// one in fifty removed. The files are made once and kept in the temporary folder (kestrova-bench/).
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/Conversions.h"
#include "platform/ui/ListView.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "tasks/ToDoCalendar.h"
#include "tasks/data/ToDoData.h"
#include "tasks/forToDoList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int ToDosPerPerson = 100;
constexpr int Rounds = 15;
const QDate FirstDay(2016, 1, 1);

// The years of use behind a file of `toDos` to-dos: a larger file is that of a larger practice that
// has used the program longer.
int yearsOf(int toDos) {
    return toDos <= 5000 ? 1 : toDos <= 50000 ? 3 : 10;
}

// The file of `toDos` to-dos, made once.
QString toDoFile(int toDos) {
    return bench::keptFile(
        QStringLiteral("todos-entered-%1-p%2.mdb").arg(toDos).arg(platform::db::PageSize), Key,
        [&](platform::db::Connection& c) {
            return c.scalar(QStringLiteral("Select Count(*) From ToDoList")).toInt() == toDos;
        },
        [&](platform::db::Connection& c) {
            UpdateDB(c, records::SaveBlankPerson);
            const int persons = std::max(1, toDos / ToDosPerPerson);
            const int days = yearsOf(toDos) * 365;
            static const char* const types[] = {"TODO", "CALL", "VISIT", "MEDS", "APPT"};
            static const char* const what[] = {"Call about the refill", "Home visit",
                                               "Blood pressure check",  "Bring the forms",
                                               "Physiotherapy",         "Review the care plan"};
            QRandomGenerator rng(4711);
            c.beginTransaction();
            for (int p = 1; p <= persons; ++p)
                c.execute(
                    QStringLiteral(
                        "Insert Into People (ID, UserID, FirstName, LastName) Values (?, 'BENCH', ?, ?)"),
                    {p, QStringLiteral("First%1").arg(p), QStringLiteral("Last%1").arg(p)});
            // The to-dos are entered as the years go by: each a few weeks ahead of its day at most, so
            // that the rows of a day lie near each other in the file, as they do in a file in use.
            QVector<QDate> dates;
            dates.reserve(toDos);
            for (int i = 0; i < toDos; ++i) {
                QDate day = FirstDay.addDays(rng.bounded(days));
                if (day.dayOfWeek() > 5 && rng.bounded(4) != 0) // few at weekends
                    day = day.addDays(8 - day.dayOfWeek());
                dates << day;
            }
            std::sort(dates.begin(), dates.end(), [&](const QDate& a, const QDate& b) { return a < b; });
            for (int i = 0; i + 1 < toDos; ++i) { // entered up to three weeks ahead
                const int j = std::min(toDos - 1, i + int(rng.bounded(toDos / days * 21 + 1)));
                if (dates.at(j) <= dates.at(i).addDays(21))
                    std::swap(dates[i], dates[j]);
            }
            for (const QDate& day : std::as_const(dates)) {
                const bool closed = rng.bounded(5) == 0;
                c.execute(
                    QStringLiteral(
                        "Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, "
                        "Description, DateClosed, Active) Values ('BENCH', ?, ?, ?, 30, ?, ?, ?, ?)"),
                    {1 + int(rng.bounded(persons)), QDateTime(day, QTime(0, 0)),
                     QDateTime(conv::zeroDate(), QTime(8 + int(rng.bounded(10)), 15 * int(rng.bounded(4)))),
                     QLatin1String(types[rng.bounded(5)]), QLatin1String(what[rng.bounded(6)]),
                     closed ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant(),
                     rng.bounded(50) == 0 ? 0 : 1});
            }
            c.commit();
        });
}

QString column(sqlite3_stmt* s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

// "yyyy-MM-dd..." as "MM/dd/yyyy"; "" for nothing.
QString shownDate(sqlite3_stmt* s, int i) {
    const QString text = column(s, i);
    return text.size() < 10
               ? QString()
               : text.mid(5, 2) + QLatin1Char('/') + text.mid(8, 2) + QLatin1Char('/') + text.left(4);
}

// "1899-12-30 14:30:00" as "02:30 pm"; "" for nothing.
QString shownTime(sqlite3_stmt* s, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    if (!text || sqlite3_column_bytes(s, i) < 16)
        return {};
    const int hour = (text[11] - '0') * 10 + (text[12] - '0');
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    const char out[] = {char('0' + shown / 10),
                        char('0' + shown % 10),
                        ':',
                        text[14],
                        text[15],
                        ' ',
                        hour < 12 ? 'a' : 'p',
                        'm'};
    return QString::fromLatin1(out, int(sizeof out));
}

// The window's month change done plainly: a window with a calendar and a list of the same kinds,
// the day's to-dos and the marked days read through statements prepared once.
class PlainMonth {
public:
    PlainMonth(sqlite3* db, bool forAll) : m_statements(db), m_forAll(forAll) {
        auto* row = new QHBoxLayout(&m_window);
        m_calendar = new ToDoCalendar(&m_window);
        m_list = new platform::ListView(&m_window);
        row->addWidget(m_calendar);
        row->addWidget(m_list, 1);
    }

    // The same columns, and the calendar and the list as large as the window's.
    void lookLike(const QWidget& window, const QWidget& calendar, const QTreeWidget& list) {
        m_calendar->setFixedSize(calendar.size());
        m_list->setFixedSize(list.size());
        for (int i = 0; i < list.columnCount(); ++i) {
            m_list->addColumn(list.headerItem()->text(i));
            m_list->setColumnWidth(i, list.columnWidth(i));
            m_list->setColumnHidden(i, list.isColumnHidden(i));
        }
        m_window.resize(window.size());
        m_window.show();
        bench::settle();
    }

    void showDay(const QDate& day) {
        m_calendar->setSelectedRun(day, day);
        sqlite3_stmt* s = m_statements.get(
            "Select ToDoList.ID, ToDoList.PeopleID, ToDoDate, ToDoStart, Type, Duration, Description, "
            "People.FirstName, People.LastName, AlertMinutes, DateClosed, ToDoList.UserID, "
            "ToDoList.DateEntered From ToDoList Inner Join People On ToDoList.PeopleID = People.ID "
            "Where ToDoList.Active = 1" +
            QByteArray(m_forAll ? "" : " And ToDoList.PeopleID = ?") +
            " And ToDoDate >= ? And ToDoDate < ? And DateClosed Is Null Order By ToDoDate, ToDoStart");
        int n = 1;
        if (!m_forAll)
            sqlite3_bind_int(s, n++, 1);
        bench::rawBind(s, n++, QDateTime(day, QTime(0, 0)));
        bench::rawBind(s, n++, QDateTime(day.addDays(1), QTime(0, 0)));
        QList<QTreeWidgetItem*> items;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The cells in the list's order: date, time, type, duration, description, [for,] alert,
            // completed, entered by, entered, ID, person.
            QStringList cells{shownDate(s, 2), shownTime(s, 3), column(s, 4), column(s, 5), column(s, 6)};
            if (m_forAll)
                cells << (column(s, 7) + QLatin1Char(' ') + column(s, 8)).trimmed();
            cells << column(s, 9) << shownDate(s, 10) << column(s, 11) << shownDate(s, 12) << column(s, 0)
                  << column(s, 1);
            items.append(new QTreeWidgetItem(cells));
        }
        sqlite3_reset(s);
        m_list->clear();
        m_list->addTopLevelItems(items);
        if (!items.isEmpty()) {
            m_list->setCurrentItem(items.first());
            items.first()->setSelected(true);
        }

        // The marked days: the first open to-do from each day on, through the date's index.
        sqlite3_stmt* next = m_statements.get(
            "Select substr(ToDoDate, 1, 10) From ToDoList Where ToDoDate >= ? And ToDoDate < ?" +
            QByteArray(m_forAll ? "" : " And ToDoList.PeopleID = ?") +
            " And ToDoList.DateClosed Is Null And Active = 1 Order By ToDoDate Limit 1");
        const QByteArray end = m_calendar->cellDate(ToDoCalendar::CellCount - 1)
                                   .addDays(1)
                                   .toString(QStringLiteral("yyyy-MM-dd"))
                                   .toLatin1();
        QByteArray from = m_calendar->cellDate(0).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        QSet<QDate> bold;
        for (;;) {
            sqlite3_reset(next);
            sqlite3_bind_text(next, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(next, 2, end.constData(), int(end.size()), SQLITE_TRANSIENT);
            if (!m_forAll)
                sqlite3_bind_int(next, 3, 1);
            if (sqlite3_step(next) != SQLITE_ROW)
                break;
            from = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(next, 0)));
            bold.insert(QDate::fromString(QString::fromLatin1(from), QStringLiteral("yyyy-MM-dd")));
            from += '~';
        }
        sqlite3_reset(next);
        m_calendar->setBoldDays(bold);
        bench::settle();
    }

    int rows() const { return m_list->topLevelItemCount(); }

private:
    bench::RawStatements m_statements;
    bool m_forAll;
    QWidget m_window;
    ToDoCalendar* m_calendar = nullptr;
    platform::ListView* m_list = nullptr;
};

// The median time of the month change for every person at this size, ours.
double measureSize(int toDos, bool& ok) {
    const QString path = toDoFile(toDos);
    SharedConnection().open(path, Key);
    UpdateDB(SharedConnection(), records::SaveBlankPerson); // indexes declared since the file was made
    sqlite3* raw = bench::openRawReady(path, bench::readyKey(path, Key), true);
    double forAllMs = 0;
    for (const bool forAll : {false, true}) {
        forToDoList window{session(), 1, QDateTime(QDate(2025, 6, 10), QTime(9, 0))};
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        window.findChild<QCheckBox*>(QStringLiteral("cbShowForAll"))->setChecked(forAll);
        bench::settle();
        auto* calendar = window.findChild<ToDoCalendar*>(QStringLiteral("mvToDo"));
        auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvToDo"));
        PlainMonth plain(raw, forAll);
        plain.lookLike(window, *calendar, *list);
        // Each round moves both to another month, the same one.
        int oursRound = 0;
        int rawRound = 0;
        // The months of the last year, the one a practice looks at.
        const QDate lastYear = FirstDay.addYears(yearsOf(toDos) - 1);
        const auto dayOf = [&](int round) { return QDate(lastYear.year(), 1, 14).addMonths(round % 11); };
        const bench::Comparison times = bench::alternate(
            Rounds,
            [&] {
                calendar->setSelectedRun(dayOf(oursRound), dayOf(oursRound));
                window.mvToDo_DateClick();
                bench::settle();
                ++oursRound;
            },
            [&] { plain.showDay(dayOf(rawRound++)); });
        if (list->topLevelItemCount() != plain.rows())
            qFatal("listed %d and %d rows", list->topLevelItemCount(), plain.rows());
        ok = bench::report(QStringLiteral("todo_month_%1_%2").arg(forAll ? "all" : "person").arg(toDos),
                           times.ours, times.raw, 1.5) &&
             ok;
        if (forAll)
            forAllMs = times.ours;
    }
    sqlite3_close(raw);
    SharedConnection().close();
    return forAllMs;
}

} // namespace

int main(int argc, char** argv) {
    const bench::WindowApplication app(argc, argv);
    session().CurrentUserID = QStringLiteral("BENCH");
    session().AppTitle = QStringLiteral("Kestrova Home");
    const QList<int> sizes = bench::sizesToRun(argc, argv, {5000, 50000, 500000});
    bool ok = true;
    double smallest = 0;
    double largest = 0;
    for (int toDos : sizes) {
        const double ms = measureSize(toDos, ok);
        if (toDos == 5000)
            smallest = ms;
        largest = ms;
    }
    // Read through the date's index: a hundred times the to-dos costs at most three times the time.
    if (sizes.contains(5000) && sizes.contains(500000))
        ok &= bench::report(QStringLiteral("todo_month_all_500000_vs_5000"), largest, smallest, 3.0);
    return ok ? 0 : 1;
}
