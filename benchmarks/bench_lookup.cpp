// The lookup dialog with 100,000 persons: the time from a keystroke in the search box, or from a
// click on a column header, to the refreshed first page, against the same statement run through
// the sqlite3 C API.
#include "common/BenchSupport.h"

#include "codetables/forLookup.h"
#include "database/Database.h"
#include "platform/database/Connection.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Persons = 100000;
constexpr int Runs = 40;

void fillPeople(platform::db::Connection& c) {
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
    for (int i = 1; i <= Persons; ++i) {
        const QString last = QString::fromLatin1(starts[rng.bounded(20)]) +
                             QString::fromLatin1(ends[rng.bounded(20)]) + QString::number(rng.bounded(100));
        c.execute(QStringLiteral(
                      "INSERT INTO People (UserID, FirstName, LastName, Address, City, Phone, BirthDate, SS, "
                      "Active) VALUES ('Admin', ?, ?, '12 Main Street', 'Springfield', ?, ?, ?, ?)"),
                  {QString::fromLatin1(firsts[rng.bounded(8)]), last, QString::number(5550000000LL + i),
                   QDateTime(QDate(1930, 1, 1).addDays(rng.bounded(30000)), QTime(0, 0)),
                   QString::number(100000000 + i), rng.bounded(10) == 0 ? 0 : 1});
    }
    c.commit();
}

// The same statement through the C API: prepare, bind, read the page's rows as text.
void rawPage(sqlite3* db, const BoundCondition& statement, int rows) {
    const QByteArray sql = (statement.sql + QStringLiteral(" Limit ? Offset ?")).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
    int index = 1;
    for (const QVariant& v : statement.params) {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(stmt, index++, rows + 1);
    sqlite3_bind_int(stmt, index, 0);
    int read = 0;
    size_t bytes = 0;
    while (read <= rows && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            sqlite3_column_text(stmt, i);
            bytes += size_t(sqlite3_column_bytes(stmt, i));
        }
        ++read;
    }
    sqlite3_finalize(stmt);
    if (bytes == 0)
        qFatal("raw query read nothing");
}

void type(QWidget* box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    platform::db::Connection::create(path, Key);
    platform::db::Connection connection;
    connection.open(path, Key);
    fillPeople(connection);

    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = Key.toUtf8();
    sqlite3_key(raw, key.constData(), int(key.size()));
    // The same engine settings as the dialog's own connection.
    sqlite3_exec(raw, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);

    bool ok = true;
    forLookup dialog;
    QTimer::singleShot(0, [&] {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtSearchCriteria"));
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lisLookup"));
        auto* more = dialog.findChild<QPushButton*>(QStringLiteral("cmdMore"));
        struct Case {
            const char* name;
            QString before; // the box's text before the keystroke
            Qt::Key key;
            QString typed;
        };
        const Case cases[] = {
            {"lookup_keystroke_first_letter", QString(), Qt::Key_S, QStringLiteral("S")},
            {"lookup_keystroke_third_letter", QStringLiteral("Sm"), Qt::Key_I, QStringLiteral("i")},
        };
        for (const Case& c : cases) {
            // Ours and raw take turns, so that both meet the same load of the machine.
            double ours = 0, rawMs = 0;
            for (int run = 0; run < Runs; ++run) {
                BoundCondition before;
                const double o = bench::bestOf(
                    1,
                    [&] {
                        type(box, c.key, c.typed);
                        QCoreApplication::processEvents(); // the list repainted
                    },
                    [&] {
                        box->setText(c.before);
                        before = dialog.LastStatement();
                    });
                // The first page shows while the rest of the result stays unread.
                if (list->topLevelItemCount() != forLookup::FirstPageRows || more->isHidden())
                    qFatal("the first page holds %d rows", list->topLevelItemCount());
                // Raw runs the same two statements: the one before the keystroke, then the one timed.
                const BoundCondition statement = dialog.LastStatement();
                const double r = bench::bestOf(
                    1, [&] { rawPage(raw, statement, forLookup::FirstPageRows); },
                    [&] { rawPage(raw, before, forLookup::FirstPageRows); });
                ours = run == 0 ? o : std::min(ours, o);
                rawMs = run == 0 ? r : std::min(rawMs, r);
            }
            ok = bench::report(QString::fromLatin1(c.name), ours, rawMs, 1.5) && ok;
        }
        {
            // A click on "First Name" reads the first page of every person in that order.
            double ours = 0, rawMs = 0;
            for (int run = 0; run < Runs; ++run) {
                BoundCondition before;
                const double o = bench::bestOf(
                    1,
                    [&] {
                        list->header()->sectionClicked(1);
                        QCoreApplication::processEvents();
                    },
                    [&] {
                        box->setText(QStringLiteral("x"));
                        box->clear(); // every person, by last name
                        before = dialog.LastStatement();
                    });
                if (list->topLevelItemCount() != forLookup::FirstPageRows || more->isHidden() ||
                    !dialog.LastStatement().sql.contains(QLatin1String("Order By People.FirstName")))
                    qFatal("the header click did not read a first page by first name");
                const BoundCondition statement = dialog.LastStatement();
                const double r = bench::bestOf(
                    1, [&] { rawPage(raw, statement, forLookup::FirstPageRows); },
                    [&] { rawPage(raw, before, forLookup::FirstPageRows); });
                ours = run == 0 ? o : std::min(ours, o);
                rawMs = run == 0 ? r : std::min(rawMs, r);
            }
            ok = bench::report(QStringLiteral("lookup_header_click"), ours, rawMs, 1.5) && ok;
        }
        dialog.reject();
    });
    QStringList results;
    dialog.Lookup(true, results, LookupFile::People, connection);
    sqlite3_close(raw);
    return ok ? 0 : 1;
}
