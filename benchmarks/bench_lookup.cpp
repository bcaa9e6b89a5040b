// The person lookup at 10,000, 100,000 and 1,000,000 persons: the time from a keystroke in the search
// box to the refreshed first page, and from a click on a column header to its first page, against the
// same statement run through the engine's C API with the same cells put into a plain tree widget. A
// keystroke reads one page through the index of the column searched, so its time hardly grows with
// the table: the keystroke at 1,000,000 persons stays within 3 times the one at 10,000. At 1,000,000
// persons, opening the dialog (private connection, first page) against a raw open and the same
// first-page query.
//
// The persons' files are made once and kept in the temporary folder (kestrova-bench/), since making
// the largest takes a while; a file of another page size or count is made again.
#include "common/BenchSupport.h"

#include "codetables/LookupTypes.h"
#include "codetables/forLookup.h"
#include "database/Database.h"
#include "database/schema/TableBuilder.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Rounds = 21;

// A file of `persons` persons, made in one transaction with one prepared statement.
QString peopleFile(int persons) {
    const QString folder = QDir::temp().filePath(QStringLiteral("kestrova-bench"));
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(QStringLiteral("lookup-%1-p%2.mdb").arg(persons).arg(platform::db::PageSize));
    if (QFile::exists(path)) {
        try {
            Connection c;
            c.open(path, Key);
            if (c.scalar(QStringLiteral("SELECT max(ID) FROM People")).toInt() == persons &&
                c.indexNames(QStringLiteral("People")).contains(QStringLiteral("ix_PeopleLastName")))
                return path;
        } catch (const platform::Error&) {
        }
        QFile::remove(path);
    }
    QTextStream(stdout) << "making " << path << " ...\n";
    QTextStream(stdout).flush();
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    Connection::create(temporary, Key);
    {
        Connection c;
        c.open(temporary, Key);
        c.execute(QStringLiteral("PRAGMA cache_size = -262144"));
        CreatePeople(c);
        static const char* const starts[] = {"Sm", "Jo", "Br", "Wi", "Ma", "Ga", "Ro", "Le", "Ha", "Cl",
                                             "Sa", "St", "Mi", "Da", "Ki", "Pa", "Th", "Ne", "Ba", "Co"};
        static const char* const ends[] = {"ith", "nes",  "own",  "lson",  "rtin",  "rcia", "binson",
                                           "wis", "ll",   "ark",  "nders", "ewart", "ller", "vis",
                                           "ng",  "rker", "omas", "lson",  "ker",   "oper"};
        static const char* const firsts[] = {"James",  "Mary",  "John",    "Linda",
                                             "Robert", "Susan", "Michael", "Karen"};
        QRandomGenerator rng(2908);
        c.beginTransaction();
        platform::db::Statement insert(
            c, QStringLiteral(
                   "INSERT INTO People (UserID, FirstName, LastName, Address, City, Phone, BirthDate, "
                   "SS, Active) VALUES ('Admin', ?, ?, '12 Main Street', 'Springfield', ?, ?, ?, ?)"));
        for (int i = 1; i <= persons; ++i) {
            const QString last = QString::fromLatin1(starts[rng.bounded(20)]) +
                                 QString::fromLatin1(ends[rng.bounded(20)]) +
                                 QString::number(rng.bounded(1000));
            insert.bind({QString::fromLatin1(firsts[rng.bounded(8)]), last, QString::number(5550000000LL + i),
                         QDateTime(QDate(1930, 1, 1).addDays(rng.bounded(30000)), QTime(0, 0)),
                         QString::number(100000000 + i), rng.bounded(10) == 0 ? 0 : 1});
            insert.step();
            insert.reset();
        }
        c.commit();
    }
    QFile::rename(temporary, path);
    return path;
}

// The same statement through the C API, its page's cells formatted as the list shows them and put
// into a plain tree widget, which is then painted.
void rawPage(sqlite3* db, const BoundCondition& statement, QTreeWidget& tree) {
    const QByteArray sql = (statement.sql + QStringLiteral(" Limit ?")).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
    int index = 1;
    for (const QVariant& v : statement.params) {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(stmt, index, forLookup::FirstPageRows + 1);
    const LookupType* type = FindLookupType(LookupFile::People);
    QList<QTreeWidgetItem*> items;
    while (sqlite3_step(stmt) == SQLITE_ROW && items.size() < forLookup::FirstPageRows) {
        auto* item = new QTreeWidgetItem;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            const QString value =
                text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)).trimmed() : QString();
            item->setText(i, FormatLookupValue(value, type->columns.at(i).format));
        }
        items.append(item);
    }
    sqlite3_finalize(stmt);
    tree.clear();
    tree.addTopLevelItems(items);
    if (!items.isEmpty())
        tree.setCurrentItem(items.first());
    QCoreApplication::processEvents(); // painted
}

void type(QWidget* box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

struct SizeResult {
    double keystrokeMs = 0; // the first letter's keystroke, ours
    bool ok = true;
};

SizeResult measureSize(int persons) {
    const QString path = peopleFile(persons);
    Connection connection;
    connection.open(path, Key);
    sqlite3* raw = bench::openRaw(path, Key);
    // A plain tree widget set up as a list, as the dialog's list is.
    QTreeWidget plain;
    plain.setColumnCount(8);
    plain.setRootIsDecorated(false);
    plain.setUniformRowHeights(true);
    plain.show();

    SizeResult result;
    forLookup dialog;
    QTimer::singleShot(0, [&] {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtSearchCriteria"));
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lisLookup"));
        auto* more = dialog.findChild<QPushButton*>(QStringLiteral("cmdMore"));
        // The plain list shows as many cells as the dialog's.
        plain.resize(list->size());
        for (int i = 0; i < list->columnCount(); ++i)
            plain.setColumnWidth(i, list->columnWidth(i));
        struct Case {
            const char* name;
            QString before; // the box's text before the keystroke
            Qt::Key key;
            QString typed;
        };
        const Case cases[] = {
            {"keystroke_first_letter", QString(), Qt::Key_S, QStringLiteral("S")},
            {"keystroke_second_letter", QStringLiteral("S"), Qt::Key_M, QStringLiteral("m")},
        };
        for (const Case& c : cases) {
            BoundCondition statement;
            const bench::Comparison times = bench::alternate(
                Rounds,
                [&] {
                    type(box, c.key, c.typed);
                    QCoreApplication::processEvents(); // the list repainted
                },
                [&] { rawPage(raw, statement, plain); }, [&] { box->setText(c.before); },
                [&] {
                    // The statement of the keystroke: ours ran it in a round before, or runs it now.
                    box->setText(c.before + c.typed);
                    statement = dialog.LastStatement();
                    box->setText(c.before);
                });
            // The first page shows while the rest of the result stays unread.
            box->setText(c.before);
            type(box, c.key, c.typed);
            rawPage(raw, dialog.LastStatement(), plain);
            if (list->topLevelItemCount() != forLookup::FirstPageRows || more->isHidden() ||
                plain.topLevelItemCount() != forLookup::FirstPageRows)
                qFatal("the first page holds %d rows", list->topLevelItemCount());
            result.ok = bench::report(QStringLiteral("lookup_%1_%2").arg(QLatin1String(c.name)).arg(persons),
                                      times.ours, times.raw, 1.5) &&
                        result.ok;
            if (c.before.isEmpty())
                result.keystrokeMs = times.ours;
        }
        {
            // A click on "First Name" reads the first page of every person in that order: no index
            // serves it, so it is measured, not held to the keystroke's pace.
            BoundCondition statement;
            const bench::Comparison times = bench::alternate(
                persons > 100000 ? 3 : 7,
                [&] {
                    list->header()->sectionClicked(1);
                    QCoreApplication::processEvents();
                },
                [&] { rawPage(raw, statement, plain); },
                [&] {
                    box->setText(QStringLiteral("x"));
                    box->clear(); // every person, by last name
                },
                [&] {
                    box->setText(QStringLiteral("x"));
                    box->clear();
                    list->header()->sectionClicked(1);
                    statement = dialog.LastStatement();
                    box->setText(QStringLiteral("x"));
                    box->clear();
                });
            box->setText(QStringLiteral("x"));
            box->clear();
            list->header()->sectionClicked(1);
            if (list->topLevelItemCount() != forLookup::FirstPageRows ||
                !dialog.LastStatement().sql.contains(QLatin1String("Order By People.FirstName")))
                qFatal("the header click did not read a first page by first name");
            result.ok = bench::report(QStringLiteral("lookup_header_click_%1").arg(persons), times.ours,
                                      times.raw, 1.5) &&
                        result.ok;
        }
        dialog.reject();
    });
    QStringList results;
    dialog.Lookup(true, results, LookupFile::People, connection);

    if (persons >= 1000000) {
        // Opening the dialog on a cold start of the file: a new connection of the caller (its key
        // derived), then the dialog with its own connection and first page, until it shows.
        BoundCondition first;
        const bench::Comparison times = bench::alternate(
            5,
            [&] {
                forLookup opened;
                QTimer::singleShot(0, &opened, [&] { opened.reject(); });
                QStringList chosen;
                opened.Lookup(true, chosen, LookupFile::People, connection);
                first = opened.LastStatement();
            },
            [&] {
                sqlite3* cold = bench::openRaw(path, Key);
                rawPage(cold, first, plain);
                sqlite3_close(cold);
            },
            [&] {
                platform::db::forgetDerivedKeys();
                connection.open(path, Key);
            },
            [&] {
                if (first.sql.isEmpty())
                    qFatal("the dialog's first statement is not known yet");
            });
        result.ok =
            bench::report(QStringLiteral("lookup_open_%1").arg(persons), times.ours, times.raw, 1.5) &&
            result.ok;
    }
    sqlite3_close(raw);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;
    double smallest = 0;
    double largest = 0;
    for (int persons : {10000, 100000, 1000000}) {
        const SizeResult r = measureSize(persons);
        ok &= r.ok;
        if (persons == 10000)
            smallest = r.keystrokeMs;
        largest = r.keystrokeMs;
    }
    // A page read, not a scan: a hundred times the persons costs at most three times the time.
    ok &= bench::report(QStringLiteral("lookup_keystroke_1000000_vs_10000"), largest, smallest, 3.0);
    return ok ? 0 : 1;
}
