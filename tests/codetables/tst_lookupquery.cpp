// The lookup's query without a window: what it lists for a search, its pages in every order, and
// how it keeps the rows listed when a read fails.
#include "codetables/data/LookupQuery.h"
#include "database/Database.h"

#include "platform/database/Recordset.h"
#include "platform/system/Error.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using platform::db::Connection;

Q_DECLARE_METATYPE(LookupQuery::Search)

namespace {

constexpr int KeyColumn = 0;
constexpr int FirstNameColumn = 1;
constexpr int LastNameColumn = 3;
constexpr int BirthDateColumn = 4;

// 60 persons and the blank one. Last names repeat (and differ only in case), some are missing, as
// are some birth dates; every seventh person is removed.
void fillPersons(Connection& c) {
    CreatePeople(c);
    c.beginTransaction();
    c.execute(
        QStringLiteral("INSERT INTO People (ID, UserID, FirstName, LastName) VALUES (0, 'Admin', '', '')"));
    const QStringList lastNames{QStringLiteral("Smith"),   QStringLiteral("smith"),
                                QStringLiteral("Brown"),   QString(),
                                QStringLiteral("O'Brien"), QStringLiteral("Adams")};
    for (int id = 1; id <= 60; ++id) {
        const QString last = lastNames.at(id % lastNames.size());
        const QVariant birth =
            id % 4 == 0
                ? QVariant()
                : QVariant(
                      QStringLiteral("19%1-0%2-1%3 00:00:00").arg(40 + id % 7).arg(1 + id % 9).arg(id % 10));
        c.execute(QStringLiteral("INSERT INTO People (ID, UserID, FirstName, LastName, BirthDate, Active) "
                                 "VALUES (?, 'Admin', ?, ?, ?, ?)"),
                  {id, QStringLiteral("P%1").arg(id % 13), last.isNull() ? QVariant() : QVariant(last), birth,
                   id % 7 == 0 ? 0 : 1});
    }
    c.commit();
}

// 600 persons: two in three have a last name that starts with "S", so that a search for it finds
// many of them; five are named Quill, so that a search for "Qu" finds few. First names and birth
// dates run across the last names, some missing and some shared; every seventh person is removed.
void fillManyPersons(Connection& c) {
    CreatePeople(c);
    c.beginTransaction();
    c.execute(
        QStringLiteral("INSERT INTO People (ID, UserID, FirstName, LastName) VALUES (0, 'Admin', '', '')"));
    const QStringList often{QStringLiteral("Smith"), QStringLiteral("sanders"), QStringLiteral("Stone")};
    for (int id = 1; id <= 600; ++id) {
        const QString last = id % 120 == 7 ? QStringLiteral("Quill")
                             : id % 3 == 0 ? QStringLiteral("Brown%1").arg(id % 11)
                                           : often.at(id % often.size());
        const QVariant first =
            id % 17 == 0 ? QVariant()
                         : QVariant(QStringLiteral("%1name%2").arg(QChar(u'a' + id % 26)).arg(id % 9));
        const QVariant birth =
            id % 5 == 0
                ? QVariant()
                : QVariant(
                      QStringLiteral("19%1-0%2-1%3 00:00:00").arg(30 + id % 50).arg(1 + id % 9).arg(id % 10));
        c.execute(
            QStringLiteral("INSERT INTO People (ID, UserID, FirstName, MiddleName, LastName, BirthDate, "
                           "SS, Phone, Active) VALUES (?, 'Admin', ?, ?, ?, ?, ?, ?, ?)"),
            {id, first, id % 4 == 0 ? QVariant() : QVariant(QString(QChar(u'A' + id % 7))), last, birth,
             QString::number(100000000 + id * 7919 % 600), QString::number(5550000000LL + id % 37),
             id % 7 == 0 ? 0 : 1});
    }
    c.commit();
}

const LookupType& personType() {
    return *FindLookupType(LookupFile::People);
}

QStringList keysOf(const LookupQuery::Page& page) {
    QStringList keys;
    for (const QStringList& cells : page.rows)
        keys << cells.at(KeyColumn);
    return keys;
}

// Every key listed, reading `pageRows` at a time until no row is left.
QStringList allPages(LookupQuery& query, LookupQuery::Page first, int pageRows) {
    QStringList keys = keysOf(first);
    for (bool more = first.more; more;) {
        const LookupQuery::Page page = query.more(pageRows);
        if (page.rows.isEmpty())
            break;
        keys += keysOf(page);
        more = page.more;
    }
    return keys;
}

LookupQuery::Search searchFor(int field, const QString& criteria, int type = StartsWith) {
    LookupQuery::Search search;
    search.listAll = false;
    search.field = field;
    search.criteria = criteria;
    search.searchType = type;
    return search;
}

} // namespace

class TestLookupQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    Connection& db() { return m_db->connection(); }

private slots:
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        fillPersons(db());
    }
    void cleanup() { m_db.reset(); }

    // Small pages, in any column's order either way, list the same rows in the same order as one
    // page of them all: none twice, none left out, ties and missing values included.
    void smallPagesListWhatOnePageLists_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (const auto& [name, column] :
             {std::pair{"key", KeyColumn}, std::pair{"first name", FirstNameColumn},
              std::pair{"last name", LastNameColumn}, std::pair{"birth date", BirthDateColumn}}) {
            QTest::newRow(QByteArray(name).append(" up").constData()) << column << false;
            QTest::newRow(QByteArray(name).append(" down").constData()) << column << true;
        }
    }
    void smallPagesListWhatOnePageLists() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        LookupQuery query;
        query.start(personType(), {}, db());
        LookupQuery::Search every;
        every.includeInactive = true;
        QVERIFY(query.refresh(every, KeyColumn, 1000).rows.size() == 60);
        const QStringList whole = keysOf(query.sortBy(column, order, 1000));
        QCOMPARE(whole.size(), 60); // every person but the blank one

        const LookupQuery::Page first = query.sortBy(column, order, 7);
        QCOMPARE(first.rows.size(), 7);
        QVERIFY(first.more);
        QCOMPARE(allPages(query, first, 20), whole);
        QCOMPARE(query.sortColumn(), column);
        QCOMPARE(query.sortOrder(), order);
        QVERIFY(query.lastStatement().sql.contains(descending ? QLatin1String(" Desc")
                                                              : QLatin1String(" Order By ")));
    }

    // Rows added or removed between pages neither move a later page nor repeat in it.
    void rowsChangedBetweenPagesNeitherRepeatNorHide() {
        LookupQuery query;
        query.start(personType(), {}, db());
        const LookupQuery::Page first = query.refresh({}, LastNameColumn, 10);
        const QString removed =
            db().scalar(QStringLiteral("SELECT ID FROM People WHERE Active = 1 AND ID > 0 "
                                       "ORDER BY LastName DESC, ID DESC LIMIT 1"))
                .toString();
        QVERIFY(!keysOf(first).contains(removed));
        // One before the page's end (a missing last name sorts first), one after it, and one of the
        // rows to come removed.
        db().execute(QStringLiteral("INSERT INTO People (ID, UserID, FirstName, LastName, Active) VALUES "
                                    "(100, 'Admin', 'Early', NULL, 1), (101, 'Admin', 'Late', 'Zane', 1)"));
        db().execute(QStringLiteral("DELETE FROM People WHERE ID = ?"), {removed.toInt()});
        const QStringList keys = allPages(query, first, 10);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        QVERIFY(keys.contains(QStringLiteral("101")));
        QVERIFY(!keys.contains(QStringLiteral("100")));
        QVERIFY(!keys.contains(removed));
        QCOMPARE(keys.size(), 52);
    }

    // What a search lists, and the statement it runs: the type's own conditions, the caller's
    // condition with its values bound, and the removed rows only when asked.
    void searchesNarrowTheRows_data() {
        QTest::addColumn<LookupQuery::Search>("search");
        QTest::addColumn<bool>("callersCondition");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("inStatement");
        LookupQuery::Search every;
        QTest::newRow("every active person") << every << false << 52 << "People.Active = 1";
        LookupQuery::Search removedToo;
        removedToo.includeInactive = true;
        QTest::newRow("removed ones too") << removedToo << false << 60 << "+People.ID > 0 Order By";
        QTest::newRow("last name starts with")
            << searchFor(LastNameColumn, QStringLiteral("smi")) << false << 17 << "People.LastName Like ?";
        QTest::newRow("an apostrophe is a value")
            << searchFor(LastNameColumn, QStringLiteral("O'B")) << false << 9 << "People.LastName Like ?";
        QTest::newRow("key is equal to")
            << searchFor(KeyColumn, QStringLiteral("12"), IsEqualTo) << false << 1 << "People.ID = ?";
        QTest::newRow("the caller's condition") << every << true << 26 << "(People.ID <= ?)";
        QTest::newRow("the caller's condition and a search")
            << searchFor(LastNameColumn, QStringLiteral("smi")) << true << 9 << "(People.ID <= ?) And";
    }
    void searchesNarrowTheRows() {
        QFETCH(LookupQuery::Search, search);
        QFETCH(bool, callersCondition);
        QFETCH(int, rows);
        QFETCH(QString, inStatement);
        LookupQuery query;
        query.start(personType(),
                    callersCondition ? BoundCondition{QStringLiteral("People.ID <= ?"), {30}}
                                     : BoundCondition{},
                    db());
        const LookupQuery::Page page = query.refresh(search, search.field, 1000);
        QCOMPARE(page.rows.size(), rows);
        QVERIFY2(query.lastStatement().sql.contains(inStatement), qPrintable(query.lastStatement().sql));
        // Nothing typed reaches the statement's text.
        QVERIFY(search.criteria.isEmpty() || !query.lastStatement().sql.contains(search.criteria));
        QCOMPARE(query.lastStatement().sql.count(QLatin1Char('?')), query.lastStatement().params.size());
        QVERIFY(!keysOf(page).contains(QStringLiteral("0")));
    }

    // A read that fails raises and leaves the rows listed, their order and their next page as
    // they were.
    void aFailedReadKeepsTheRowsListed() {
        LookupQuery query;
        query.start(personType(), {}, db());
        const LookupQuery::Page first = query.refresh({}, LastNameColumn, 10);
        const BoundCondition listed = query.lastStatement();
        db().execute(QStringLiteral("ALTER TABLE People RENAME TO Persons"));
        const platform::Error e =
            testsupport::expectError([&] { query.refresh(LookupQuery::Search(), KeyColumn, 10); });
        QVERIFY(e.number() != 0);
        testsupport::expectError([&] { query.sortBy(FirstNameColumn, Qt::DescendingOrder, 10); });
        QCOMPARE(query.lastStatement().sql, listed.sql);
        QCOMPARE(query.sortColumn(), LastNameColumn);
        QCOMPARE(query.sortOrder(), Qt::AscendingOrder);
        QVERIFY(query.hasNextPage());
        db().execute(QStringLiteral("ALTER TABLE Persons RENAME TO People"));
        QCOMPARE(allPages(query, first, 25).size(), 52);
    }

    // The type's table and columns are checked against the file before anything is read.
    void aTableTheFileLacksIsRefused() {
        // A People table of another program: no SS column.
        db().execute(QStringLiteral("DROP TABLE People"));
        db().execute(
            QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY, FirstName TEXT, MiddleName TEXT, "
                           "LastName TEXT, BirthDate TEXT, Phone TEXT, Active INTEGER)"));
        LookupQuery query;
        query.start(personType(), {}, db());
        const platform::Error e = testsupport::expectError([&] { query.refresh({}, KeyColumn, 10); });
        QCOMPARE(e.number(), platform::dberr::ItemNotFound);
        QCOMPARE(e.description(), QStringLiteral("The table 'People' has no column 'SS'."));
        QVERIFY(!query.listed());
        QVERIFY(!query.hasNextPage());
        QVERIFY(query.more(10).rows.isEmpty());
    }

    // The query reads through a connection of its own, open from start to finish; an earlier
    // lookup leaves nothing behind.
    void itsConnectionIsItsOwn() {
        LookupQuery query;
        QVERIFY(!query.isOpen());
        query.start(personType(), {}, db());
        QVERIFY(query.isOpen());
        query.refresh({}, LastNameColumn, 3);
        query.finish();
        QVERIFY(!query.isOpen());
        QVERIFY(db().isOpen());
        query.finish(); // again: nothing

        query.start(personType(), {}, db());
        QVERIFY(!query.listed());
        QCOMPARE(query.sortColumn(), KeyColumn);
        QVERIFY(query.more(5).rows.isEmpty());
        query.finish();

        Connection closed;
        testsupport::expectError([&] { query.start(personType(), {}, closed); });
        QVERIFY(!query.isOpen());
    }

    // A page in another order than the column searched reads through the index that reads fewer
    // rows: a search that finds many persons skips through the order's index until the page is
    // full (nothing is sorted), one that finds few reads them through the search's index and sorts
    // only them. Whatever the engine's own statistics say, and in either direction, small pages
    // list what the plain statement lists, in its order.
    void eachOrderReadsThroughTheCheaperIndex_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("searchType");
        QTest::addColumn<bool>("removedToo");
        QTest::addColumn<bool>("analyzed");
        QTest::addColumn<int>("route");
        const int order = int(LookupQuery::Route::OrderIndex);
        const int search = int(LookupQuery::Route::SearchIndex);
        QTest::newRow("a broad search") << "S" << int(StartsWith) << false << false << order;
        QTest::newRow("a broad search, removed too") << "s" << int(StartsWith) << true << false << order;
        QTest::newRow("a broad search, statistics") << "S" << int(StartsWith) << false << true << order;
        QTest::newRow("an empty search") << "" << int(StartsWith) << false << false << order;
        QTest::newRow("a narrow search") << "Qu" << int(StartsWith) << false << false << search;
        QTest::newRow("a narrow search, removed too") << "qu" << int(StartsWith) << true << false << search;
        QTest::newRow("a narrow search, statistics") << "Qu" << int(StartsWith) << false << true << search;
        QTest::newRow("an equal name") << "quill" << int(IsEqualTo) << false << false << search;
        QTest::newRow("a text contained") << "ill" << int(Contains) << false << false << order;
    }
    void eachOrderReadsThroughTheCheaperIndex() {
        QFETCH(QString, typed);
        QFETCH(int, searchType);
        QFETCH(bool, removedToo);
        QFETCH(bool, analyzed);
        QFETCH(int, route);
        testsupport::TempDatabase many;
        Connection& c = many.connection();
        fillManyPersons(c);
        if (analyzed)
            c.execute(QStringLiteral("ANALYZE"));
        const QRegularExpression tableScan(QStringLiteral("^SCAN (TABLE )?\\S+$"));
        const QRegularExpression searchIndexed(QStringLiteral("LastName[<>=]\\?"));
        // The order of each column as the file compares it, for the plain statement.
        const QStringList orderOf{QStringLiteral("ID || ''"),        QStringLiteral("FirstName"),
                                  QStringLiteral("MiddleName"),      QStringLiteral("LastName"),
                                  QStringLiteral("BirthDate || ''"), QStringLiteral("SS"),
                                  QStringLiteral("Phone"),           QStringLiteral("Active")};
        const QString pattern = searchType == StartsWith ? typed + QLatin1Char('%')
                                : searchType == Contains ? QLatin1Char('%') + typed + QLatin1Char('%')
                                                         : typed;
        const QString found =
            QStringLiteral("ID > 0 And %1 And LastName %2 ?")
                .arg(removedToo ? QStringLiteral("1") : QStringLiteral("Active = 1"),
                     searchType == IsEqualTo ? QStringLiteral("=") : QStringLiteral("Like"));
        const QVariantList params{typed.isEmpty() ? QVariant(QStringLiteral("%")) : QVariant(pattern)};

        LookupQuery query;
        query.start(personType(), {}, c);
        LookupQuery::Search s = searchFor(LastNameColumn, typed, searchType);
        s.includeInactive = removedToo;
        query.refresh(s, LastNameColumn, 7);
        QCOMPARE(query.route(), LookupQuery::Route::Plain);
        for (int column = 0; column < personType().columns.size(); ++column) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const bool down = order == Qt::DescendingOrder;
                const LookupQuery::Page first = query.sortBy(column, order, 7);
                const int expected = column == LastNameColumn ? int(LookupQuery::Route::Plain) : route;
                QVariantList limited = query.lastStatement().params;
                limited << 8;
                const QStringList steps = testsupport::queryPlan(
                    c, query.lastStatement().sql + QStringLiteral(" Limit ?"), limited);
                const QString plan = QStringLiteral("column %1 %2: ").arg(column).arg(int(order)) +
                                     steps.join(QLatin1String("; "));
                QCOMPARE(int(query.route()), expected);
                QVERIFY2(!steps.isEmpty(), qPrintable(plan));
                if (searchType != Contains && !typed.isEmpty()) {
                    for (const QString& step : steps)
                        QVERIFY2(!tableScan.match(step).hasMatch(), qPrintable(plan));
                }
                if (expected == int(LookupQuery::Route::SearchIndex))
                    QVERIFY2(steps.first().startsWith(QLatin1String("SEARCH")) &&
                                 steps.first().contains(searchIndexed),
                             qPrintable(plan));
                else if (searchType != IsEqualTo) // only the rows of one value are sorted by their key
                    QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
                // Either way one index holds what the search and the active flag compare, so the rows
                // left out are skipped without reading the table: the order's own index, or the
                // search's, which holds every column listed.
                const QString index =
                    expected == int(LookupQuery::Route::SearchIndex) || column == LastNameColumn
                        ? QStringLiteral("COVERING INDEX ix_PeopleSearchLastName")
                        : QStringLiteral("INDEX ix_PeopleBy") +
                              personType().columns.at(column).field.FieldName.section(QLatin1Char('.'), 1);
                QVERIFY2(steps.first().contains(index), qPrintable(plan));

                // Page after page, the rows and the order of the plain statement.
                const QString direction = down ? QStringLiteral(" Desc") : QString();
                platform::db::Recordset plain(c,
                                              QStringLiteral("SELECT ID FROM People WHERE ") + found +
                                                  QStringLiteral(" ORDER BY ") + orderOf.at(column) +
                                                  direction + QStringLiteral(", ID") + direction,
                                              params);
                QStringList whole;
                for (; !plain.eof(); plain.moveNext())
                    whole << plain.field(0).value().toString();
                QVERIFY(!whole.isEmpty());
                QCOMPARE(allPages(query, first, 20), whole);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLookupQuery)
#include "tst_lookupquery.moc"
