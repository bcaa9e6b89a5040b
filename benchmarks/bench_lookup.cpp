// The person lookup at 10,000, 100,000 and 1,000,000 persons who share their names as real persons do:
// the time from a keystroke in the search box to the refreshed first page, painted, from a click on a
// column header to its first page, and from opening the dialog to its first page. Against the same
// statements run through the engine's C API (prepared once, as the program keeps them), their cells
// put into a plain window of the same kind. A keystroke reads one page through an index that holds
// both the active flag and the column searched, so its time hardly grows with the table: the
// keystroke at 1,000,000 persons stays within 3 times the one at 10,000. So does a header click, in
// every column's order and either direction, with the box empty, with a search that finds many
// persons (read in the order's index) and with one that finds few (read through the search's).
//
// The persons' files are made once and kept in the temporary folder (kestrova-bench/), since making
// the largest takes a while; a file of another page size or count is made again.
#include "common/BenchSupport.h"

#include "codetables/data/LookupTypes.h"
#include "codetables/forLookup.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"

#include "platform/ui/ListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Rounds = 21;
constexpr int ClickRounds = 11; // each of the 64 header clicks of a size

// Persons as a real file holds them: about a thousand last names, each shared by about a thousandth
// of the persons, and a few far more common ones (together a tenth of the persons, the first of them
// one in fifty); a hundred first names; one person in ten removed.
struct NameTable {
    QStringList last;
    QVector<int> lastWeight; // per thousand, for the common names; the rest share the remainder
    QStringList first;
    QStringList middle;
};

const NameTable& names() {
    static const NameTable table = [] {
        NameTable t;
        const struct {
            const char* name;
            int weight; // in 10,000ths of the persons
        } common[] = {{"Smith", 200},    {"Johnson", 150}, {"Williams", 120}, {"Brown", 100},
                      {"Jones", 100},    {"Garcia", 80},   {"Miller", 70},    {"Davis", 60},
                      {"Rodriguez", 40}, {"Martinez", 30}, {"Hernandez", 30}, {"Lopez", 20}};
        for (const auto& c : common) {
            t.last << QString::fromLatin1(c.name);
            t.lastWeight << c.weight;
        }
        static const char* const starts[] = {
            "Ab", "Al", "An", "Ba", "Be", "Bl", "Br", "Ca", "Ch", "Cl", "Co", "Cr", "Da", "De", "Do", "Du",
            "Ed", "El", "Fa", "Fe", "Fo", "Ga", "Gi", "Go", "Gr", "Ha", "He", "Ho", "Hu", "Ja", "Jo", "Ke",
            "Ki", "La", "Le", "Lo", "Ma", "Mc", "Me", "Mi", "Mo", "Mu", "Na", "Ne", "No", "Ol", "Pa", "Pe",
            "Po", "Pr", "Ra", "Re", "Ri", "Ro", "Ru", "Sa", "Sc", "Sh", "Si", "Sm", "Sn", "St", "Su", "Ta",
            "Th", "To", "Tu", "Va", "Wa", "We", "Wh", "Wi", "Wo", "Ya", "Yo", "Za"};
        static const char* const ends[] = {"ker",   "son", "ley",  "ton",   "man",  "ford", "well",
                                           "field", "ner", "ling", "ridge", "wood", "ster"};
        for (const char* s : starts)
            for (const char* e : ends)
                t.last << QString::fromLatin1(s) + QString::fromLatin1(e);
        static const char* const firsts[] = {
            "James",     "Mary",      "Robert",    "Patricia", "John",      "Jennifer", "Michael",
            "Linda",     "David",     "Elizabeth", "William",  "Barbara",   "Richard",  "Susan",
            "Joseph",    "Jessica",   "Thomas",    "Sarah",    "Charles",   "Karen",    "Daniel",
            "Nancy",     "Matthew",   "Lisa",      "Anthony",  "Betty",     "Mark",     "Margaret",
            "Donald",    "Sandra",    "Steven",    "Ashley",   "Paul",      "Kimberly", "Andrew",
            "Emily",     "Joshua",    "Donna",     "Kenneth",  "Michelle",  "Kevin",    "Carol",
            "Brian",     "Amanda",    "George",    "Dorothy",  "Timothy",   "Melissa",  "Ronald",
            "Deborah",   "Edward",    "Stephanie", "Jason",    "Rebecca",   "Jeffrey",  "Sharon",
            "Ryan",      "Laura",     "Jacob",     "Cynthia",  "Gary",      "Kathleen", "Nicholas",
            "Amy",       "Eric",      "Angela",    "Jonathan", "Shirley",   "Stephen",  "Anna",
            "Larry",     "Brenda",    "Justin",    "Pamela",   "Scott",     "Emma",     "Brandon",
            "Nicole",    "Benjamin",  "Helen",     "Samuel",   "Samantha",  "Gregory",  "Katherine",
            "Alexander", "Christine", "Frank",     "Debra",    "Patrick",   "Rachel",   "Raymond",
            "Carolyn",   "Jack",      "Janet",     "Dennis",   "Catherine", "Jerry",    "Maria",
            "Tyler",     "Heather"};
        for (const char* f : firsts)
            t.first << QString::fromLatin1(f);
        for (char c = 'A'; c <= 'Z'; ++c)
            t.middle << QString(QLatin1Char(c));
        return t;
    }();
    return table;
}

QString lastNameFor(QRandomGenerator& rng) {
    const NameTable& t = names();
    int draw = int(rng.bounded(10000));
    for (int i = 0; i < t.lastWeight.size(); ++i) {
        if (draw < t.lastWeight.at(i))
            return t.last.at(i);
        draw -= t.lastWeight.at(i);
    }
    const int common = int(t.lastWeight.size());
    return t.last.at(common + int(rng.bounded(t.last.size() - common)));
}

// A file of `persons` persons. The rows are written before the lookup's indexes, which the build
// then adds to the existing table as it does to any older file (a sorted build, much faster than
// keeping them up to date row by row).
QString peopleFile(int persons) {
    const schema::TableDef* people = schema::findTable(QStringLiteral("People"));
    return bench::keptFile(
        QStringLiteral("people-named-%1-p%2.mdb").arg(persons).arg(platform::db::PageSize), Key,
        [&](Connection& c) {
            if (c.scalar(QStringLiteral("SELECT max(ID) FROM People")).toInt() != persons)
                return false;
            CreatePeople(c); // indexes declared since the file was made are added
            return true;
        },
        [&](Connection& c) {
            CreatePeople(c);
            for (const schema::IndexDef& ix : people->indexes) {
                if (ix.addedToExisting)
                    c.execute(QStringLiteral("DROP INDEX ") +
                              platform::db::quoteIdentifier(schema::storedIndexName(ix.name)));
            }
            const NameTable& t = names();
            QRandomGenerator rng(2908);
            c.beginTransaction();
            platform::db::Statement insert(
                c,
                QStringLiteral("INSERT INTO People (UserID, FirstName, MiddleName, LastName, Address, City, "
                               "Phone, BirthDate, SS, Active) VALUES ('Admin', ?, ?, ?, ?, 'Springfield', "
                               "?, ?, ?, ?)"));
            for (int i = 1; i <= persons; ++i) {
                const QString middle = rng.bounded(3) == 0 ? QString() : t.middle.at(int(rng.bounded(26)));
                insert.bind({t.first.at(int(rng.bounded(t.first.size()))), middle, lastNameFor(rng),
                             QStringLiteral("%1 Main Street").arg(1 + rng.bounded(9999)),
                             QString::number(5550000000LL + rng.bounded(10000000)),
                             QDateTime(QDate(1920, 1, 1).addDays(rng.bounded(36500)), QTime(0, 0)),
                             QString::number(100000000 + i), rng.bounded(10) == 0 ? 0 : 1});
                insert.step();
                insert.reset();
            }
            c.commit();
            CreatePeople(c); // the lookup's indexes, on the filled table
        });
}

// The dialog's work done plainly: a window of the same kind (a list, a search box, a check box and
// buttons) whose list is filled with a page's cells straight from the engine, through statements
// prepared once.
class PlainLookup {
public:
    explicit PlainLookup(sqlite3* db) : m_statements(db) {
        auto* grid = new QGridLayout(&m_window);
        m_list = new platform::ListView(&m_window);
        grid->addWidget(m_list, 0, 0, 1, 4);
        grid->addWidget(new QCheckBox(QStringLiteral("&Include Removed Records"), &m_window), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Last Name-->"), &m_window), 1, 1);
        grid->addWidget(new QLineEdit(&m_window), 1, 2);
        grid->addWidget(new QPushButton(QStringLiteral("&Show More"), &m_window), 1, 3);
        grid->addWidget(new QPushButton(QStringLiteral("&OK"), &m_window), 2, 0);
        grid->addWidget(new QPushButton(QStringLiteral("&Cancel"), &m_window), 2, 1);
    }

    // The same columns, as wide as the dialog's, and the same size.
    void lookLike(const QDialog& dialog, const QTreeWidget& list) {
        m_list->clearAll();
        for (int i = 0; i < list.columnCount(); ++i) {
            m_list->addColumn(list.headerItem()->text(i));
            m_list->setColumnWidth(i, list.columnWidth(i));
        }
        m_window.resize(dialog.size());
        m_window.show();
        bench::settle();
    }

    // Runs the statement with the page's limit and shows its first page, painted.
    void showPage(const BoundCondition& statement) {
        sqlite3_stmt* stmt = m_statements.get((statement.sql + QStringLiteral(" Limit ?")).toUtf8());
        int index = 1;
        for (const QVariant& v : statement.params)
            bench::rawBind(stmt, index++, v);
        sqlite3_bind_int(stmt, index, forLookup::FirstPageRows + 1);
        const LookupType* type = FindLookupType(LookupFile::People);
        const int columns = int(type->columns.size());
        QList<QTreeWidgetItem*> items;
        while (sqlite3_step(stmt) == SQLITE_ROW && items.size() < forLookup::FirstPageRows) {
            auto* item = new QTreeWidgetItem;
            for (int i = 0; i < columns; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                if (!text)
                    continue;
                const QString value = QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)).trimmed();
                const int format = type->columns.at(i).format;
                // A stored date, "yyyy-MM-dd hh:mm:ss", shows as "MM/dd/yyyy".
                item->setText(i, format == LookupFormat::Date && value.size() >= 10
                                     ? value.mid(5, 2) + QLatin1Char('/') + value.mid(8, 2) +
                                           QLatin1Char('/') + value.left(4)
                                     : FormatLookupValue(value, format));
            }
            items.append(item);
        }
        sqlite3_reset(stmt);
        m_list->setUpdatesEnabled(false);
        m_list->clear();
        m_list->addTopLevelItems(items);
        if (!items.isEmpty())
            m_list->setCurrentItem(items.first());
        m_list->setUpdatesEnabled(true);
        bench::settle();
    }

    int rows() const { return m_list->topLevelItemCount(); }
    void hide() { m_window.hide(); }

private:
    bench::RawStatements m_statements;
    QDialog m_window;
    platform::ListView* m_list = nullptr;
};

void type(QWidget* box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

struct SizeResult {
    double keystrokeMs = 0;       // the first letter's keystroke, ours
    QMap<QString, double> clicks; // each header click's time, ours, by search, column and direction
    bool ok = true;
};

// The searches in place for the header clicks: none (every person listed, as the dialog opens), the
// box emptied after a search (every person with a last name), a first letter that about one person
// in nine has (the "S" names), and a whole last name that few persons have (narrowSearch).
struct Search {
    const char* name;
    QString typed;
    bool listAll = false;
};
std::vector<Search> searches(const QString& narrow = QStringLiteral("Haley")) {
    return {{"empty_box", QString(), true},
            {"emptied_box", QString()},
            {"broad_search", QStringLiteral("S")},
            {"narrow_search", narrow}};
}

// The narrow search of a file: the rarest last name that still fills the first page with active
// persons and leaves more, so that every size shows a full page (a name of one person in a thousand
// finds a handful at the smallest size) and the search stays narrow at the largest.
QString narrowSearch(Connection& c) {
    return c
        .scalar(QStringLiteral("SELECT LastName FROM People WHERE Active = 1 AND ID > 0 GROUP BY LastName "
                               "HAVING count(*) >= ? ORDER BY count(*), LastName LIMIT 1"),
                {forLookup::FirstPageRows + 1})
        .toString();
}

QString columnName(const QString& caption) {
    QString name = caption.toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.remove(QRegularExpression(QStringLiteral("[^a-z_]")));
    return name.endsWith(QLatin1Char('_')) ? name.chopped(1) : name;
}

SizeResult measureSize(int persons) {
    const QString path = peopleFile(persons);
    Connection connection;
    connection.open(path, Key);
    const QByteArray readyKey = bench::readyKey(path, Key);
    sqlite3* raw = bench::openRawReady(path, readyKey);

    SizeResult result;
    const QString narrow = narrowSearch(connection);
    QTextStream(stdout) << QStringLiteral("bench lookup_%1: the narrow search is \"%2\", %3 active persons\n")
                               .arg(persons)
                               .arg(narrow)
                               .arg(connection
                                        .scalar(QStringLiteral("SELECT count(*) FROM People WHERE Active = 1 "
                                                               "AND ID > 0 AND LastName = ?"),
                                                {narrow})
                                        .toInt());
    {
        PlainLookup plain(raw);
        forLookup dialog;
        QTimer::singleShot(0, [&] {
            auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtSearchCriteria"));
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lisLookup"));
            auto* more = dialog.findChild<QPushButton*>(QStringLiteral("cmdMore"));
            auto* listAll = dialog.findChild<QPushButton*>(QStringLiteral("comListAll"));
            plain.lookLike(dialog, *list);

            // A keystroke: from the key to the new first page painted.
            struct Keystroke {
                const char* name;
                QString before; // the box's text before the keystroke
                Qt::Key key;
                QString typed;
            };
            const Keystroke keystrokes[] = {
                {"keystroke_first_letter", QString(), Qt::Key_S, QStringLiteral("S")},
                {"keystroke_second_letter", QStringLiteral("S"), Qt::Key_M, QStringLiteral("m")},
            };
            for (const Keystroke& k : keystrokes) {
                // The statement of the keystroke, as the dialog runs it.
                box->setText(k.before + k.typed);
                const BoundCondition statement = dialog.LastStatement();
                const bench::Comparison times = bench::alternate(
                    Rounds,
                    [&] {
                        type(box, k.key, k.typed);
                        bench::settle();
                    },
                    [&] { plain.showPage(statement); }, [&] { box->setText(k.before); });
                // The first page shows while the rest of the result stays unread.
                if (list->topLevelItemCount() != forLookup::FirstPageRows || more->isHidden() ||
                    plain.rows() != forLookup::FirstPageRows)
                    qFatal("the first page holds %d rows", list->topLevelItemCount());
                result.ok =
                    bench::report(QStringLiteral("lookup_%1_%2").arg(QLatin1String(k.name)).arg(persons),
                                  times, 1.5) &&
                    result.ok;
                if (k.before.isEmpty())
                    result.keystrokeMs = times.ours;
            }

            // A click on a column's header, in each of its directions, with the box empty (every
            // person, by last name), with a search that finds many persons and with one that finds
            // few: the first page in that order.
            auto* header = list->header();
            for (const Search& search : searches(narrow)) {
                for (int column = 0; column < list->columnCount(); ++column) {
                    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                        // The rows listed anew by the search, then, untimed, what makes the click
                        // the one wanted: a click on another column keeps the direction, one on
                        // the sort column turns it.
                        const auto prepare = [&] {
                            if (search.listAll) {
                                listAll->click();
                            } else {
                                box->setText(QStringLiteral("x"));
                                box->setText(search.typed);
                            }
                            const bool sorted = header->sortIndicatorSection() == column;
                            if (sorted ? header->sortIndicatorOrder() == order : order == Qt::DescendingOrder)
                                header->sectionClicked(column);
                        };
                        const auto click = [&] {
                            header->sectionClicked(column);
                            bench::settle();
                        };
                        prepare();
                        click();
                        if (header->sortIndicatorSection() != column ||
                            header->sortIndicatorOrder() != order || list->topLevelItemCount() == 0)
                            qFatal("the header click did not list its first page in its order");
                        const BoundCondition statement = dialog.LastStatement();
                        const bench::Comparison times = bench::alternate(
                            ClickRounds, click, [&] { plain.showPage(statement); }, prepare);
                        const QString name =
                            QStringLiteral("lookup_header_click_%1_%2_%3_%4")
                                .arg(QLatin1String(search.name), columnName(list->headerItem()->text(column)),
                                     order == Qt::AscendingOrder ? QStringLiteral("up")
                                                                 : QStringLiteral("down"))
                                .arg(persons);
                        result.ok = bench::report(name, times, 1.5) && result.ok;
                        result.clicks.insert(QStringLiteral("%1_%2_%3")
                                                 .arg(QLatin1String(search.name),
                                                      columnName(list->headerItem()->text(column)),
                                                      order == Qt::AscendingOrder ? QStringLiteral("up")
                                                                                  : QStringLiteral("down")),
                                             times.ours);
                    }
                }
            }
            dialog.reject();
        });
        QStringList results;
        dialog.Lookup(true, results, LookupFile::People, connection);

        // Opening the dialog until its first page shows, painted: its own connection, opened with the
        // key the caller's connection derived, against a plain window of the same kind on a raw
        // connection opened with the key ready.
        BoundCondition first = dialog.LastStatement();
        const bench::Comparison times = bench::alternate(
            Rounds,
            [&] {
                forLookup opened;
                QTimer::singleShot(0, &opened, [&] {
                    bench::settle();
                    first = opened.LastStatement();
                    opened.reject();
                });
                QStringList chosen;
                opened.Lookup(true, chosen, LookupFile::People, connection);
            },
            [&] {
                sqlite3* cold = bench::openRawReady(path, readyKey);
                {
                    PlainLookup opened(cold);
                    opened.lookLike(dialog, *dialog.findChild<QTreeWidget*>(QStringLiteral("lisLookup")));
                    opened.showPage(first);
                    opened.hide();
                }
                sqlite3_close(cold);
            });
        result.ok = bench::report(QStringLiteral("lookup_open_%1").arg(persons), times, 1.5) && result.ok;
    }
    sqlite3_close(raw);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const bench::WindowApplication app(argc, argv);
    bool ok = true;
    const QList<int> sizes = bench::sizesToRun(argc, argv, {10000, 100000, 1000000});
    SizeResult smallest;
    SizeResult largest;
    for (int persons : sizes) {
        const SizeResult r = measureSize(persons);
        ok &= r.ok;
        if (persons == 10000)
            smallest = r;
        largest = r;
    }
    // A page read, not a scan: a hundred times the persons costs at most three times the time.
    if (sizes.contains(10000) && sizes.contains(1000000)) {
        ok &= bench::report(QStringLiteral("lookup_keystroke_1000000_vs_10000"), largest.keystrokeMs,
                            smallest.keystrokeMs, 3.0);
        // The same of every header click, each search's median and its worst order.
        for (const Search& search : searches()) {
            std::vector<double> growth;
            QString worst;
            double worstGrowth = 0;
            for (auto it = largest.clicks.cbegin(); it != largest.clicks.cend(); ++it) {
                if (!it.key().startsWith(QLatin1String(search.name)))
                    continue;
                const double g = it.value() / smallest.clicks.value(it.key());
                growth.push_back(g);
                if (g > worstGrowth) {
                    worstGrowth = g;
                    worst = it.key();
                }
            }
            QTextStream(stdout) << QStringLiteral(
                                       "bench lookup_header_click_%1_1000000_vs_10000: growth of its "
                                       "%2 orders min/median/max %3/%4/%5\n")
                                       .arg(QLatin1String(search.name))
                                       .arg(growth.size())
                                       .arg(*std::min_element(growth.begin(), growth.end()), 0, 'f', 2)
                                       .arg(bench::median(growth), 0, 'f', 2)
                                       .arg(worstGrowth, 0, 'f', 2);
            ok &= bench::report(QStringLiteral("lookup_header_click_%1_1000000_vs_10000").arg(worst),
                                largest.clicks.value(worst), smallest.clicks.value(worst), 3.0);
        }
    }
    return ok ? 0 : 1;
}
