// The to-do routines without windows: what the list selects, the day counts, removal, moving a
// to-do with its alert, the report's selection, the start times, and the save with its alert row.
#include "TaskFixture.h"

#include "platform/system/Error.h"
#include "tasks/data/ToDoData.h"

#include <QtTest>

using namespace taskfixture;
using tasks::ToDoFilter;

// Runs the to-do data routines against a test database and compares the returned values, or the
// rows read back with plain SQL, with expected ones. No window is involved: filters and entries
// are built in code and handed straight to the routines. A test creates its own Tasks object, so
// the rows it adds do not reach the next test. Slots ending in _data fill a table of named rows,
// and the slot of the same name without the ending runs once per row. The selection and count
// tests share the rows of fillMonth, so a to-do added there changes their expected values.
class TstToDoData : public QObject {
    Q_OBJECT

private:
    // Ann's to-dos around 01/15/2026, one of Bob's and one whose person row is missing.
    void fillMonth(Tasks& t) {
        t.add({1, jan(10), QTime(9, 0), "A"});
        t.add({1, jan(15), QTime(14, 0), "B"});
        // C is added after B but starts earlier, so a list that came back in insertion order would
        // read "BC" and fail against the expected "CB".
        t.add({1, jan(15), QTime(8, 0), "C"});
        t.add({1, jan(16), QTime(9, 0), "D"});
        // The fifth value is the completion date. E therefore shows up just where a filter asks
        // for completed to-dos as well.
        t.add({1, jan(20), QTime(9, 0), "E", QDateTime(jan(21), QTime(0, 0))});
        t.add({1, QDate(2026, 2, 2), QTime(9, 0), "F"});
        // The 0 is the Active flag, so G is a removed to-do. It lies on the busiest day and starts
        // first, so a selection that forgot the flag would put G at the front.
        t.add({1, jan(15), QTime(7, 0), "G", QVariant(), 0});
        t.add({2, jan(15), QTime(12, 0), "H"});
        t.add({99, jan(15), QTime(11, 0), "I"});
    }

    // Joins the descriptions in the order of the rows, so one string compare checks both which
    // to-dos were selected and how they were sorted: C at 8:00 before B at 14:00 gives "CB".
    static QString listed(const QVector<tasks::ToDoRow>& rows) {
        QString s;
        for (const auto& r : rows)
            s += r.description;
        return s;
    }

private slots:
    void listSelection_data() {
        QTest::addColumn<int>("showWhich");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("expected");
        // showWhich 0 takes the days from start to end, 1 adds the later ones when start and end
        // are the same day, and 2 ignores the dates. G is missing from each result because it is
        // inactive.
        QTest::newRow("one day") << 0 << jan(15) << jan(15) << false << false << "CB";
        QTest::newRow("day and future") << 1 << jan(15) << jan(15) << false << false << "CBDF";
        // E, completed on 01/21, joins between D (01/16) and F (02/02), because the date sorts
        // before the start time.
        QTest::newRow("day and future, completed") << 1 << jan(15) << jan(15) << false << true << "CBDEF";
        QTest::newRow("run") << 0 << jan(10) << jan(16) << false << false << "ACBD";
        // Mode 1 looks ahead from a single day only. With start 01/10 and end 01/16 the end still
        // counts, so F on 02/02 stays out.
        QTest::newRow("run stays a run in future mode")
            << 1 << jan(10) << jan(16) << false << false << "ACBD";
        QTest::newRow("all dates") << 2 << jan(15) << jan(15) << false << false << "ACBDF";
        QTest::newRow("every person, no orphan") << 0 << jan(15) << jan(15) << true << false << "CHB";
        QTest::newRow("empty day") << 0 << jan(11) << jan(11) << false << false << "";
    }
    void listSelection() {
        QFETCH(int, showWhich);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, forAll);
        QFETCH(bool, completed);
        QFETCH(QString, expected);
        Tasks t;
        fillMonth(t);
        ToDoFilter f{1, forAll, completed, showWhich, start, end};
        QCOMPARE(listed(tasks::ReadToDoRows(t.db(), f)), expected);
    }

    void listRowCarriesItsCells() {
        Tasks t;
        const int id = t.add({2, jan(15), QTime(14, 30), "Call"});
        ToDoFilter f{2, false, false, 0, jan(15), jan(15)};
        const auto rows = tasks::ReadToDoRows(t.db(), f);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].id, id);
        QCOMPARE(rows[0].peopleID, 2);
        QCOMPARE(rows[0].forName, QStringLiteral("Bob Jones"));
        QCOMPARE(tasks::FormatStartTime(rows[0].start), QStringLiteral("02:30 pm"));
        // The row holds a plain date and the formatter takes a date with time. Qt turns the
        // invalid QTime() into midnight when the date is valid, so the day is kept.
        QCOMPARE(tasks::FormatListDate(QDateTime(rows[0].date, QTime())), QStringLiteral("01/15/2026"));
        QCOMPARE(rows[0].duration.toInt(), 30);
    }

    void dayCountsAndBoldDays() {
        Tasks t;
        fillMonth(t);
        ToDoFilter ann{1, false, false, 0, jan(15), jan(15)};
        ToDoFilter all{1, true, false, 0, jan(15), jan(15)};
        ToDoFilter annCompleted{1, false, true, 0, jan(15), jan(15)};
        QCOMPARE(tasks::GetToDoCount(t.db(), ann, jan(15)), 2);
        // Every person's, the one without a person row too; never a removed one.
        QCOMPARE(tasks::GetToDoCount(t.db(), all, jan(15)), 4);
        // The one to-do of 01/20 is E, which is completed: it counts 0 for the plain filter and 1
        // for the filter that includes completed ones.
        QCOMPARE(tasks::GetToDoCount(t.db(), ann, jan(20)), 0);
        QCOMPARE(tasks::GetToDoCount(t.db(), annCompleted, jan(20)), 1);
        // The date mode does not change the counts.
        ToDoFilter annAllDates = ann;
        // Mode 2 would list all five of Ann's open to-dos, yet the count asked for 01/15 stays 2,
        // because the day passed as an argument decides and not the filter's dates.
        annAllDates.showWhich = 2;
        QCOMPARE(tasks::GetToDoCount(t.db(), annAllDates, jan(15)), 2);

        // A stored date that is no day of the calendar marks none and hides none after it.
        t.db().execute(
            QStringLiteral("Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, "
                           "Type) Values ('ALICE', 1, '2026-01-1x', '1899-12-30 09:00:00', 30, 'TODO')"));
        // As text, '2026-01-1x' sorts after every day from 01/10 to 01/19 and before 01/20, so it
        // comes up between 01/16 and 02/02. A search that stopped at the unreadable date would
        // lose 02/02 from the set. The range spans 42 days, six whole weeks from Sunday to
        // Saturday, and reaches into both neighbouring months.
        const QSet<QDate> days = tasks::DaysWithToDos(t.db(), ann, QDate(2025, 12, 28), QDate(2026, 2, 7));
        QCOMPARE(days, (QSet<QDate>{jan(10), jan(15), jan(16), QDate(2026, 2, 2)}));
        QCOMPARE(tasks::DaysWithToDos(t.db(), annCompleted, jan(17), jan(31)), QSet<QDate>{jan(20)});
        QCOMPARE(tasks::DaysWithToDos(t.db(), ann, jan(17), jan(31)), QSet<QDate>());
    }

    // The list of a day (or a run of days) and the month's bold days are read through an index of
    // the date, or of the person and the date: never a scan of every to-do, never a sort of them.
    void theMonthIsReadThroughAnIndexOfTheDate_data() {
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("showWhich");
        QTest::addColumn<QDate>("end");
        // Two persons' settings, two completion settings and four date choices give 16 rows, so a
        // condition that makes SQLite choose another plan shows up under its own row name.
        for (const bool forAll : {false, true}) {
            for (const bool completed : {false, true}) {
                const QByteArray name =
                    QByteArray(forAll ? "every person" : "one person") + (completed ? ", completed too" : "");
                QTest::newRow(name + ", a day") << forAll << completed << 0 << jan(15);
                QTest::newRow(name + ", a run") << forAll << completed << 0 << jan(20);
                QTest::newRow(name + ", and later") << forAll << completed << 1 << jan(15);
                QTest::newRow(name + ", every date") << forAll << completed << 2 << jan(15);
            }
        }
    }
    void theMonthIsReadThroughAnIndexOfTheDate() {
        QFETCH(bool, forAll);
        QFETCH(bool, completed);
        QFETCH(int, showWhich);
        QFETCH(QDate, end);
        Tasks t;
        const ToDoFilter f{1, forAll, completed, showWhich, jan(15), end};
        // Asks SQLite for the plan of a statement instead of running it for its rows. The test
        // macros leave just this lambda when they fail, and they return no value, so the lambda
        // has to stay void; the failure is still recorded for the running row.
        const auto check = [&](const BoundCondition& statement) {
            // The statement's own parameters are bound to the EXPLAIN as well, so the plan belongs
            // to the same SQL text and values that the routine would use.
            platform::db::Statement plan(t.db(), QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql,
                                         statement.params);
            QStringList steps;
            // SQLite describes a plan step in the fourth column of the EXPLAIN QUERY PLAN result,
            // which is index 3 here.
            while (plan.step())
                steps << plan.value(3).toString();
            const QString all = steps.join(QLatin1String("; "));
            // Without this check an empty plan would pass, since the loop below would have nothing
            // to look at.
            QVERIFY2(!steps.isEmpty(), qPrintable(all));
            for (const QString& step : std::as_const(steps)) {
                // A subquery's heading (whether a to-do's alert is still to come): its own search
                // follows as a step of its own.
                if (step.startsWith(QLatin1String("EXECUTE CORRELATED SCALAR SUBQUERY")))
                    continue;
                QVERIFY2(step.contains(QLatin1String(" USING ")), qPrintable(all)); // no plain scan
                // SQLite names a temporary B-tree when it must sort rows itself. The index has to
                // deliver them in the order of the list already.
                QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(all));
            }
            // Every person's to-dos come from the date's index, in its order; one person's from the
            // index of the person and the date, from the first day shown on.
            const QString index = forAll ? QStringLiteral("USING INDEX ix_ToDoList3")
                                         : QStringLiteral("USING INDEX ix_ToDoList (PeopleID=?");
            QVERIFY2(all.contains(index), qPrintable(all));
            if (showWhich != 2)
                QVERIFY2(all.contains(QLatin1String("ToDoDate>?")), qPrintable(all));
        };
        check(tasks::ToDoRowsStatement(f));
        // The search for the month's days takes its own dates and not those of the filter's mode,
        // so checking it on the one-day rows covers it once for each choice of person and
        // completion.
        if (showWhich == 0 && end == jan(15))
            check(tasks::FirstDayWithToDosStatement(f, QStringLiteral("2026-01-01"), jan(31)));
    }

    void captions() {
        Tasks t;
        // The caption gives the last name first, while the list row above reads "Bob Jones". With
        // all persons chosen the caption is a fixed text whose trailing blank belongs to the
        // compared value.
        QCOMPARE(tasks::ToDoListCaption(t.db(), 1, false), QStringLiteral("ToDo List For: Smith, Ann"));
        QCOMPARE(tasks::ToDoListCaption(t.db(), 1, true), QStringLiteral("ToDo List For: All Records "));
        // An ID without a person row raises an error here instead of giving an empty name.
        QVERIFY_THROWS_EXCEPTION(platform::Error, tasks::ToDoListCaption(t.db(), 77, false));
    }

    void removeKeepsRowAndAlert() {
        Tasks t;
        const int id = t.add({1, jan(15), QTime(9, 0), "A"});
        t.addAlert(id, QDateTime(jan(15), QTime(8, 55)));
        // Removal sets Active to 0 and stamps the time passed in; the to-do row and its Alert row
        // both stay in their tables. Queries on either table must therefore look at Active to
        // leave removed to-dos out.
        tasks::DeleteToDo(t.db(), id, t.pf.system.fixedNow);
        QCOMPARE(t.value("Select Active From ToDoList Where ID = ?", {id}).toInt(), 0);
        QCOMPARE(t.value("Select DateModified From ToDoList Where ID = ?", {id}).toDateTime(),
                 t.pf.system.fixedNow);
        QCOMPARE(t.value("Select Count(*) From Alert Where ToDoListID = ?", {id}).toInt(), 1);
    }

    void moveTakesTheAlertAlong() {
        Tasks t;
        const int id = t.add({1, jan(15), QTime(14, 30), "A", QVariant(), 1, 45});
        t.addAlert(id, QDateTime(jan(15), QTime(13, 45)), QStringLiteral("BOB"));
        const int other = t.add({1, jan(15), QTime(10, 0), "B", QVariant(), 1, 10});
        t.addAlert(other, QDateTime(jan(15), QTime(9, 50)));

        // The new alert time comes from the new day, the unchanged start and the stored minutes:
        // 14:30 less 45 minutes is 13:45, now on 01/22.
        tasks::UpdateToDoDate(t.db(), id, jan(22));
        QCOMPARE(t.value("Select ToDoDate From ToDoList Where ID = ?", {id}).toDateTime(),
                 QDateTime(jan(22), QTime(0, 0)));
        QCOMPARE(t.value("Select ToDoStart From ToDoList Where ID = ?", {id}).toDateTime().time(),
                 QTime(14, 30));
        // A move does not count as an edit: DateModified stays empty, unlike after a removal or a
        // save of a stored to-do.
        QVERIFY(t.value("Select DateModified From ToDoList Where ID = ?", {id}).isNull());
        QCOMPARE(t.value("Select NextAlert From Alert Where ToDoListID = ?", {id}).toDateTime(),
                 QDateTime(jan(22), QTime(13, 45)));
        // The hold stays, and the other to-do's alert is untouched.
        QCOMPARE(t.value("Select PendingUserID From Alert Where ToDoListID = ?", {id}).toString(),
                 QStringLiteral("BOB"));
        QCOMPARE(t.value("Select NextAlert From Alert Where ToDoListID = ?", {other}).toDateTime(),
                 QDateTime(jan(15), QTime(9, 50)));
    }

    void reportSelection_data() {
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("expected");
        const QDateTime d8(QDate(2011, 3, 8), QTime(0, 0));
        // The pieces always come in the order active, person, dates, open only. The person's part
        // drops out when all persons are chosen and the IsNull part when completed ones are
        // included.
        QTest::newRow("range")
            << false << false << d8 << QDateTime(QDate(2011, 3, 12), QTime(0, 0))
            << "{ToDoList.Active} = 1 And {ToDoList.PeopleID} = 7 And DateValue({ToDoList.ToDoDate}) "
               "in Date(2011,3,8) To Date(2011,3,12) And IsNull({ToDoList.DateClosed})";
        QTest::newRow("same value, every person, completed too")
            << true << true << d8 << d8
            << "{ToDoList.Active} = 1 And DateValue({ToDoList.ToDODate}) = Date(2011,3,8)";
        // Sixty seconds between the two values are enough for the range form, although both of its
        // ends then name the same day.
        QTest::newRow("same day, other time")
            << true << true << d8 << d8.addSecs(60)
            << "{ToDoList.Active} = 1 And DateValue({ToDoList.ToDoDate}) in Date(2011,3,8) To Date(2011,3,8)";
    }
    void reportSelection() {
        QFETCH(bool, forAll);
        QFETCH(bool, completed);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, expected);
        QCOMPARE(tasks::CreateSelectionString(ToDoFilter{7, forAll, completed, 0, {}, {}}, from, to),
                 expected);
    }

    void startTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: refused
        QTest::addColumn<bool>("amPm");
        QTest::newRow("morning") << "10:30 am" << QTime(10, 30) << true;
        // 12 am is hour 0 and 12 pm is hour 12, so "12:15 am" gives 00:15 while "12:15 pm" keeps
        // its digits; "02:05 PM" adds 12 and gives 14:05.
        QTest::newRow("after midnight") << "12:15 am" << QTime(0, 15) << true;
        QTest::newRow("noon") << "12:15 pm" << QTime(12, 15) << true;
        QTest::newRow("capitals") << "02:05 PM" << QTime(14, 5) << true;
        // A 24-hour time is parsed, with the am/pm flag left false. The caller can tell by the
        // flag that the suffix is missing, and the editor asks for it.
        QTest::newRow("24-hour") << "14:30 " << QTime(14, 30) << false;
        QTest::newRow("13 pm") << "13:00 pm" << QTime() << false;
        QTest::newRow("minutes 60") << "10:60 am" << QTime() << false;
        QTest::newRow("half typed") << "1:3 am" << QTime() << false;
        QTest::newRow("empty") << ":  " << QTime() << false;
        QTest::newRow("letters") << "ab:cd" << QTime() << false;
    }
    void startTimes() {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        QFETCH(bool, amPm);
        bool hasAmPm = false;
        const auto parsed = tasks::ParseStartTime(text, &hasAmPm);
        QCOMPARE(parsed.has_value(), expected.isValid());
        // The flag is compared for accepted texts only, so for refused ones the amPm column has no
        // effect.
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(hasAmPm, amPm);
        }
    }

    void saveWritesToDoAndAlert() {
        Tasks t;
        tasks::ToDoEntry e;
        e.type = QStringLiteral("APPOINTMENT");
        e.date = QDateTime(QDate(2012, 3, 10), QTime(10, 30, 17));
        e.startText = QStringLiteral("02:30 pm");
        e.durationText = QStringLiteral("60");
        e.description = QStringLiteral("Dentist");
        e.setAlert = true;
        e.alertMinutesText = QStringLiteral("45");
        // A person below 1 is stored as none.
        const int id = tasks::SaveToDo(t.db(), 0, -1, e, session().CurrentUserID, t.pf.system.fixedNow).id;
        QCOMPARE(t.value("Select PeopleID From ToDoList Where ID = ?", {id}).toInt(), 0);
        QCOMPARE(t.value("Select UserID From ToDoList Where ID = ?", {id}).toString(),
                 QStringLiteral("ALICE"));
        QCOMPARE(t.value("Select AlertMinutes From ToDoList Where ID = ?", {id}).toInt(), 45);
        QCOMPARE(t.value("Select ToDoDate From ToDoList Where ID = ?", {id}).toDateTime(),
                 QDateTime(QDate(2012, 3, 10), QTime(0, 0)));
        QCOMPARE(t.value("Select NextAlert From Alert Where ToDoListID = ?", {id}).toDateTime(),
                 QDateTime(QDate(2012, 3, 10), QTime(13, 45)));
        // An empty UserID marks an alert that is not limited to one user. It gets a name once
        // justForMe is set, as in the second save below.
        QVERIFY(t.value("Select UserID From Alert Where ToDoListID = ?", {id}).isNull());

        // Saved again while held on a screen, just for the user: the hold stays, one row only.
        t.db().execute("Update Alert Set PendingUserID = 'BOB'");
        e.justForMe = true;
        e.alertMinutesText = QStringLiteral("10");
        // The ID passed in makes this an update, and the same ID comes back. The person 2 is
        // passed on purpose, to show that it is ignored for a stored to-do. The alert moves to
        // 14:30 less 10 minutes, 14:20.
        QCOMPARE(tasks::SaveToDo(t.db(), id, 2, e, session().CurrentUserID, t.pf.system.fixedNow).id, id);
        QCOMPARE(t.value("Select Count(*) From Alert Where ToDoListID = ?", {id}).toInt(), 1);
        QCOMPARE(t.value("Select PendingUserID From Alert").toString(), QStringLiteral("BOB"));
        QCOMPARE(t.value("Select UserID From Alert").toString(), QStringLiteral("ALICE"));
        QCOMPARE(t.value("Select NextAlert From Alert").toDateTime(),
                 QDateTime(QDate(2012, 3, 10), QTime(14, 20)));
        QCOMPARE(t.value("Select PrivateAlert From ToDoList Where ID = ?", {id}).toInt(), 1);
        // The person of a stored to-do never changes.
        QCOMPARE(t.value("Select PeopleID From ToDoList Where ID = ?", {id}).toInt(), 0);

        // Without "Set Alert" the row goes and the minutes are 0.
        e.setAlert = false;
        e.justForMe = false;
        tasks::SaveToDo(t.db(), id, 2, e, session().CurrentUserID, t.pf.system.fixedNow);
        QCOMPARE(t.value("Select Count(*) From Alert").toInt(), 0);
        QCOMPARE(t.value("Select AlertMinutes From ToDoList Where ID = ?", {id}).toInt(), 0);
        QCOMPARE(t.value("Select DateModified From ToDoList Where ID = ?", {id}).toDateTime(),
                 t.pf.system.fixedNow);
    }

    void saveCutsTheTypeAndClosesOnADate() {
        Tasks t;
        tasks::ToDoEntry e;
        // The blanks are trimmed before the cut to 20 characters. Cutting first would spend two of
        // the 20 on the leading blanks and store a shorter type.
        e.type = QStringLiteral("  A VERY LONG TYPE CODE OF 30 CH ");
        e.date = QDateTime(jan(15), QTime(8, 0));
        e.startText = QStringLiteral("08:00 am");
        e.durationText = QStringLiteral("0");
        e.dateCompleted = QDateTime(jan(14), QTime(17, 5));
        const int id = tasks::SaveToDo(t.db(), 0, 1, e, session().CurrentUserID, t.pf.system.fixedNow).id;
        QCOMPARE(t.value("Select Type From ToDoList Where ID = ?", {id}).toString(),
                 QStringLiteral("A VERY LONG TYPE COD"));
        QCOMPARE(t.value("Select DateClosed From ToDoList Where ID = ?", {id}).toDateTime(),
                 QDateTime(jan(14), QTime(0, 0)));
    }

    void saveRefusesNumbersOutOfRange_data() {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("setAlert");
        QTest::addColumn<QString>("minutes");
        // A day has 1440 minutes, so the longest duration that can be saved is below that. The
        // alert is off in these rows and its "5" is harmless, which leaves the duration as the
        // only reason to refuse.
        QTest::newRow("a day long") << "1440" << false << "5";
        QTest::newRow("negative") << "-5" << false << "5";
        QTest::newRow("a fraction") << "1.5" << false << "5";
        // 1e400 lies beyond the largest double, about 1.8e308, so it tests a number that cannot
        // even be converted.
        QTest::newRow("huge") << "1e400" << false << "5";
        QTest::newRow("alert 0") << "30" << true << "0";
        // 3000000000 is above 2147483647, the largest signed 32-bit integer.
        QTest::newRow("alert past 32 bits") << "30" << true << "3000000000";
        QTest::newRow("alert fraction") << "30" << true << "2.5";
    }
    void saveRefusesNumbersOutOfRange() {
        QFETCH(QString, duration);
        QFETCH(bool, setAlert);
        QFETCH(QString, minutes);
        Tasks t;
        tasks::ToDoEntry e;
        e.type = QStringLiteral("TODO");
        e.date = QDateTime(jan(15), QTime(8, 0));
        e.startText = QStringLiteral("08:00 am");
        e.durationText = duration;
        e.setAlert = setAlert;
        e.alertMinutesText = minutes;
        try {
            tasks::SaveToDo(t.db(), 0, 1, e, session().CurrentUserID, t.pf.system.fixedNow);
            // Reached only when the save throws nothing, which would mean that the number was
            // accepted.
            QFAIL("saved");
        } catch (const platform::Error& error) {
            QCOMPARE(error.number(), platform::ValidationError);
        }
        // The refusal has to come before anything is written or be rolled back completely, so
        // neither table may hold a row.
        QCOMPARE(t.value("Select Count(*) From ToDoList").toInt(), 0);
        QCOMPARE(t.value("Select Count(*) From Alert").toInt(), 0);
    }
};

// Starts the tests with a QCoreApplication, so no widget can be created in this program. The
// generated .moc file is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TstToDoData)
#include "tst_tododata.moc"
