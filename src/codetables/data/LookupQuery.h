#pragma once

#include "LookupTypes.h"
#include "platform/database/Connection.h"
#include "services/JetUtilities.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// What the lookup lists: the rows of one lookup type that a search finds, read a page at a time in
// the order of one column, through a private connection of its own. Pages follow each other by the
// values of the last row read (the sort value, then the key), so rows added or removed between
// pages neither move a later page nor repeat in it, and nothing stays open between pages. The
// lookup dialog (codetables/forLookup.h) shows the pages; this class knows no window.
//
// A page in another column's order than the one searched is read one of two ways, whichever reads
// fewer rows, so that its time hardly grows with the table: a search that finds many rows is read
// in the order's index, the rows that fail the search skipped until the page is full; one that
// finds few is read through the search's index and only the rows it finds are sorted. Each order's
// index holds the column searched and the active flag, and the search's index every column listed
// (schema/), so neither way reads the table for a row it does not show. A count of
// the rows found, which stops at the point where the two ways cost alike, tells them apart; the
// statement then leaves the engine no other choice, whatever it knows or guesses of the data.
class LookupQuery {
public:
    // The rows to list.
    struct Search {
        bool listAll = true;          // every row of the type; else the rows the criterion finds:
        int field = 0;                // the column searched,
        QString criteria;             // the text searched for,
        int searchType = StartsWith;  // and how (SearchType)
        bool includeInactive = false; // removed rows too
    };
    // One page: the cells of its rows as the list shows them, and whether rows remain after it.
    struct Page {
        QVector<QStringList> rows;
        bool more = false;
    };

    LookupQuery() = default;
    ~LookupQuery();
    LookupQuery(const LookupQuery&) = delete;
    LookupQuery& operator=(const LookupQuery&) = delete;

    // Starts a lookup of `type` (which lives as long as the program), `where` narrowing its rows
    // (program-built text, values bound): opens the private connection on the database of `caller`
    // with its key, and forgets everything of an earlier lookup. Passes on a failure to open.
    void start(const LookupType& type, const BoundCondition& where, platform::db::Connection& caller);
    // Ends the lookup: the private connection closes. Never raises.
    void finish() noexcept;
    bool isOpen() const { return LookupConnection.isOpen(); }

    // The first `count` rows `search` finds, in ascending order of `column`, which become the rows
    // listed. The table and the columns are checked against the file first (once a lookup). A
    // failure raises and leaves the rows listed before as they were.
    Page refresh(const Search& search, int column, int count);
    // The listed rows read again from the first, in the order of `column` and `order`. A failure
    // raises and keeps the order before.
    Page sortBy(int column, Qt::SortOrder order, int count);
    // Whether rows are listed and the last page read was not empty: `more` has a place to start.
    bool hasNextPage() const { return !m_pageQuery.sql.isEmpty() && m_next.has_value(); }
    // The next `count` rows in the order listed (none when there is no next page).
    Page more(int count);

    // Whether a refresh has listed rows (of this lookup).
    bool listed() const { return !m_pageQuery.sql.isEmpty(); }
    // The order of the rows listed.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The statement of the last first page read, without the page's limit, and its values.
    const BoundCondition& lastStatement() const { return m_pageQuery; }

    // How the first page listed was read (for the benchmarks and tests).
    enum class Route {
        Plain,       // no search, or in the order of the column searched: one index serves both
        OrderIndex,  // in the order's index, the rows the search finds picked out on the way
        SearchIndex, // through the search's index, the rows found sorted
    };
    Route route() const { return m_route; }

private:
    // Where the next page starts: after the row with these values of the sort and of the key.
    struct PageStart {
        QVariant sortValue;
        QVariant key;
    };
    struct ReadPage {
        Page page;
        std::optional<PageStart> last; // the values of its last row; none for an empty page
    };

    // The rows of a search: their table and conditions (values in `rows.params`), and the search's
    // own condition, when there is one, with its place among them and its form that no index serves.
    struct Rows {
        BoundCondition rows;
        QStringList conditions;
        int criterion = -1;      // the index of the search's condition in `conditions`, or -1
        int searchedColumn = -1; // the column searched
        QString criterionUnindexed;
        bool criterionIndexable = false; // an index of the column can find the rows (a range)
        int activeCondition = -1;        // the index of the active rows' condition in `conditions`, or -1
    };

    const LookupField& field(int column) const { return m_type->columns.at(column).field; }
    // The table and the conditions of the rows to list, without the select list and the order.
    Rows buildStatement(const Search& search) const;
    // What the rows are ordered by for a column: text as it compares in the file, the number
    // column as its text (so "10" comes before "9", as the list shows it), dates by their day
    // and time.
    QString sortExpression(int column) const;
    // The same value as the order and the page's start name it on `route`: through the search's
    // index the order's own index must not serve, so the unary plus hides it from the engine.
    QString orderedValue(int column, Route route) const;
    // The columns of the type, then the sort key of `column`.
    QString selectList(int column) const;
    QString orderBy(int column, Qt::SortOrder order, Route route) const;
    void checkAgainstSchema();
    // How the rows listed are best read in the order of `column`.
    Route routeFor(int column, int pageRows);
    // Whether the search finds few rows: fewer than the point where reading them all through its
    // index costs what skipping the rest in an order's index does, for pages of `pageRows`.
    // Counted once a search.
    bool searchIsNarrow(int pageRows);
    // Reads `count` rows of `rows` in the order of `column` and `order` on `route`, starting after
    // `after` (from the first row when it is empty).
    ReadPage readPage(const Rows& rows, int column, Qt::SortOrder order, Route route,
                      const std::optional<PageStart>& after, int count, BoundCondition* statement = nullptr);
    // Makes a first page the rows listed, in that order.
    void listFirstPage(const ReadPage& read, const BoundCondition& statement, int column, Qt::SortOrder order,
                       Route route);

    // The running lookup type; nullptr until the first `start`. `m_where` narrows its rows.
    const LookupType* m_type = nullptr;
    BoundCondition m_where;
    platform::db::Connection LookupConnection;
    Rows m_rows;                  // the rows listed
    std::optional<bool> m_narrow; // whether their search finds few rows, once counted
    qint64 m_tableRows = -1;      // about how many rows the type's table holds, once asked
    BoundCondition m_pageQuery;   // the statement of the first page listed
    bool m_schemaChecked = false;
    // The order of the rows listed, and where the next page starts.
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    Route m_route = Route::Plain;
    std::optional<PageStart> m_next;
};
