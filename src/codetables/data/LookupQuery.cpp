#include "LookupQuery.h"

#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"

#include <algorithm>
#include <cmath>

using platform::Error;
namespace adtype = platform::db::adtype;

namespace {

// A cell's text: its value as trimmed text, formatted. A date that was read as a date is
// formatted at once rather than written out and read back.
QString cellText(const QVariant& value, int format) {
    if (format == LookupFormat::Date && value.typeId() == QMetaType::QDateTime &&
        value.toDateTime().isValid())
        return conv::formatDate(value.toDateTime(), QStringLiteral("MM/dd/yyyy"));
    return FormatLookupValue(NullToTrimmedString(value), format);
}

// The condition on the active rows of `activeField`; behind a unary plus, no index finds them.
QString activeRows(const QString& activeField, bool indexed) {
    return (indexed ? QString() : QStringLiteral("+")) + activeField + QStringLiteral(" = 1");
}

} // namespace

LookupQuery::~LookupQuery() {
    finish();
}

void LookupQuery::start(const LookupType& type, const BoundCondition& where,
                        platform::db::Connection& caller) {
    m_type = &type;
    m_where = where;
    // The key derived when the caller's connection opened serves this one too: no new derivation.
    // Each keystroke reads one page through the search column's index, so no large cache is kept.
    LookupConnection.openSameAs(caller);
    m_schemaChecked = false;
    m_rows = {};
    m_narrow.reset();
    m_tableRows = -1;
    m_route = Route::Plain;
    m_pageQuery = {};
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    m_next.reset();
}

void LookupQuery::finish() noexcept {
    try {
        LookupConnection.close();
    } catch (...) {
        // Closing runs as the dialog goes; there is nothing left to tell the user with.
    }
}

LookupQuery::Rows LookupQuery::buildStatement(const Search& search) const {
    Rows out;
    BoundCondition& statement = out.rows;
    statement.sql = QStringLiteral(" From ") + m_type->from;

    // Every condition comes from the type or the program; only values are bound.
    QStringList& conditions = out.conditions;
    const auto add = [&](const QString& sql, const QVariantList& params = {}) {
        conditions << sql;
        statement.params += params;
    };
    const QString& fixedCondition = m_type->fixedCondition;
    const QString& activeField = m_type->activeField;
    const bool activeOnly = !search.includeInactive && !activeField.isEmpty();
    // The active rows are picked out within the index of the order (each holds the flag), behind a
    // unary plus: an index that begins with the flag would otherwise find them and sort them all.
    // Only the flag's own order reads them through it (readPage).
    const auto addActive = [&] {
        out.activeCondition = int(conditions.size());
        add(activeRows(activeField, false));
    };
    if (search.listAll) {
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            addActive();
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
    } else {
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
        const LookupField& searched = field(search.field);
        const BoundCondition criterion =
            CreateJetSearchCondition(searched, search.criteria, search.searchType);
        out.criterion = int(conditions.size());
        out.searchedColumn = search.field;
        // The same condition on the column behind a unary plus, which keeps its comparison but
        // lets no index find the rows.
        LookupField hidden = searched;
        hidden.FieldName = QLatin1Char('+') + searched.FieldName.trimmed();
        out.criterionUnindexed = CreateJetSearchCondition(hidden, search.criteria, search.searchType).sql;
        // A start of text or an equal value is a range of the column's index; a text contained
        // anywhere, a date's pattern or a number's text is not, and nothing typed finds every row
        // with a value (nearly all): neither is worth a count.
        const int type = searched.DataType;
        const bool nothingTyped = search.criteria.trimmed().isEmpty();
        out.criterionIndexable =
            search.searchType == IsEqualTo || (search.searchType == StartsWith && !nothingTyped &&
                                               type != adtype::Date && type != adtype::Integer);
        add(criterion.sql, criterion.params);
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            addActive();
    }
    return out;
}

QString LookupQuery::sortExpression(int column) const {
    const LookupColumn& c = m_type->columns.at(column);
    const QString name = c.field.FieldName.trimmed();
    // Numbers and dates as their stored text: the program stores a date as "yyyy-MM-dd hh:mm:ss",
    // whose text order is the order in time. The tables' indexes hold the same expression, so that
    // the order is read from an index rather than sorted.
    if (c.field.DataType == adtype::Date ||
        (c.field.DataType == adtype::Integer && c.format != LookupFormat::YesNo))
        return name + QStringLiteral(" || ''");
    return name; // text keeps the column's own comparison (letters without regard to case)
}

QString LookupQuery::orderedValue(int column, Route route) const {
    const QString value = sortExpression(column);
    if (route != Route::SearchIndex)
        return value;
    return value.contains(QLatin1Char(' ')) ? QStringLiteral("+(") + value + QLatin1Char(')')
                                            : QLatin1Char('+') + value;
}

QString LookupQuery::selectList(int column) const {
    QStringList names;
    for (const LookupColumn& c : m_type->columns)
        names << c.field.FieldName;
    // The sort key follows the columns shown: a page ends on its exact value.
    return CreateJETSelectFields(names) + QStringLiteral(", ") + sortExpression(column);
}

QString LookupQuery::orderBy(int column, Qt::SortOrder order, Route route) const {
    // The key breaks ties, so that pages follow each other without gaps or repeats.
    const QString direction = order == Qt::DescendingOrder ? QStringLiteral(" Desc") : QString();
    QString sql = QStringLiteral(" Order By ") + orderedValue(column, route) + direction;
    if (column != 0) {
        const QString key = field(0).FieldName.trimmed();
        sql +=
            QStringLiteral(", ") + (route == Route::SearchIndex ? QLatin1Char('+') + key : key) + direction;
    }
    return sql;
}

LookupQuery::Route LookupQuery::routeFor(int column, int pageRows) {
    if (m_rows.criterion < 0 || column == m_rows.searchedColumn)
        return Route::Plain;
    // No index finds what the search finds: the order's index is read until the page is full.
    if (!m_rows.criterionIndexable)
        return Route::OrderIndex;
    return searchIsNarrow(pageRows) ? Route::SearchIndex : Route::OrderIndex;
}

bool LookupQuery::searchIsNarrow(int pageRows) {
    if (m_narrow)
        return *m_narrow;
    // Of a table of n rows, a search that finds c of them costs about c entries of its index read
    // and sorted, or about page * n / c entries of the order's index skipped, both within the
    // index. Reading and sorting an entry costs about four times skipping one, so the two meet where
    // c is the square root of page * n / 4. Whether the search finds that many is asked of the
    // search column's narrow index, whose entries past the point are never read, so the question
    // costs no more than the cheaper read.
    if (m_tableRows < 0)
        m_tableRows =
            LookupConnection.scalar(QStringLiteral("Select max(_rowid_)") + m_rows.rows.sql).toLongLong();
    const qint64 meet =
        qint64(std::ceil(std::sqrt(double(pageRows + 1) * double(std::max<qint64>(m_tableRows, 1)) / 4.0)));
    QVariantList params = m_rows.rows.params;
    params << meet - 1;
    const bool many =
        LookupConnection
            .scalar(QStringLiteral("Select 1") + m_rows.rows.sql + QStringLiteral(" Where ") +
                        m_rows.conditions.join(QStringLiteral(" And ")) + QStringLiteral(" Limit 1 Offset ?"),
                    params)
            .isValid();
    m_narrow = !many;
    return *m_narrow;
}

void LookupQuery::checkAgainstSchema() {
    // The statement names the type's table and columns: each must be one the file really has.
    // Every field name is the type's table, a dot and the column (LookupTypes builds them so).
    // The schema stays as it is while the dialog is open, so one check serves the whole call.
    if (m_schemaChecked)
        return;
    if (!m_type)
        throw Error(platform::ProgramError, QStringLiteral("No File Selected For Lookup"));
    const QString table = LookupConnection.canonicalTableName(m_type->table);
    if (table.isEmpty())
        throw Error(platform::dberr::ItemNotFound,
                    QStringLiteral("The table '%1' does not exist in this database.").arg(m_type->table));
    const auto& columns = LookupConnection.columns(table);
    for (const LookupColumn& lookupColumn : m_type->columns) {
        const QString column = lookupColumn.field.FieldName.trimmed().section(QLatin1Char('.'), 1);
        const bool known =
            std::any_of(columns.begin(), columns.end(), [&](const platform::db::ColumnInfo& c) {
                return c.name.compare(column, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            throw Error(platform::dberr::ItemNotFound,
                        QStringLiteral("The table '%1' has no column '%2'.").arg(table, column));
    }
    m_schemaChecked = true;
}

LookupQuery::ReadPage LookupQuery::readPage(const Rows& rows, int column, Qt::SortOrder order, Route route,
                                            const std::optional<PageStart>& after, int count,
                                            BoundCondition* statement) {
    BoundCondition query = rows.rows;
    query.sql.prepend(selectList(column));
    QStringList conditions = rows.conditions;
    if (route == Route::OrderIndex && rows.criterion >= 0)
        conditions[rows.criterion] = rows.criterionUnindexed;
    // In the flag's own order its index finds the active rows, which come after the removed ones;
    // through the search's index the rows found are sorted whatever their order.
    if (rows.activeCondition >= 0 && route != Route::SearchIndex &&
        field(column).FieldName == m_type->activeField)
        conditions[rows.activeCondition] = activeRows(m_type->activeField, true);
    if (after) {
        // Rows after the last one shown, by the sort value and then the key. Empty values come
        // first in an ascending order and last in a descending one.
        const QString value = orderedValue(column, route);
        const QString key = route == Route::SearchIndex ? QLatin1Char('+') + field(0).FieldName.trimmed()
                                                        : field(0).FieldName.trimmed();
        const bool up = order == Qt::AscendingOrder;
        const QString later = up ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
        const bool keyOnly = column == 0;
        if (after->sortValue.isNull()) {
            conditions << (up ? QStringLiteral("(%1 Is Not Null Or %2%3)")
                              : QStringLiteral("(%1 Is Null And %2%3)"))
                              .arg(value, key, later);
            query.params << after->key;
        } else if (keyOnly) {
            conditions
                << (up ? QStringLiteral("%1%2") : QStringLiteral("(%1%2 Or %1 Is Null)")).arg(value, later);
            query.params << after->sortValue;
        } else {
            conditions << (up ? QStringLiteral("(%1%3 Or (%1 = ? And %2%3))")
                              : QStringLiteral("(%1%3 Or %1 Is Null Or (%1 = ? And %2%3))"))
                              .arg(value, key, later);
            query.params << after->sortValue << after->sortValue << after->key;
        }
    }
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
    query.sql += orderBy(column, order, route);
    if (statement)
        *statement = query;

    // One more row than the page tells whether "Show More" has anything left to show.
    QVariantList params = query.params;
    params << count + 1;
    // Nothing stays open between pages (an open read would hold off the program's writers): the
    // recordset closes as this function ends.
    platform::db::Recordset rs(LookupConnection, query.sql + QStringLiteral(" Limit ?"), params);
    ReadPage read;
    const int columns = int(m_type->columns.size());
    while (!rs.eof() && read.page.rows.size() < count) {
        QStringList cells;
        cells.reserve(columns);
        for (int i = 0; i < columns; ++i)
            cells << cellText(rs.field(i).value(), m_type->columns.at(i).format);
        read.page.rows.append(cells);
        read.last = PageStart{rs.field(columns).value(), rs.field(0).value()};
        rs.moveNext();
    }
    read.page.more = !rs.eof();
    return read;
}

void LookupQuery::listFirstPage(const ReadPage& read, const BoundCondition& statement, int column,
                                Qt::SortOrder order, Route route) {
    m_pageQuery = statement;
    m_sortColumn = column;
    m_sortOrder = order;
    m_route = route;
    m_next = read.last;
}

LookupQuery::Page LookupQuery::refresh(const Search& search, int column, int count) {
    checkAgainstSchema();
    Rows rows = buildStatement(search);
    // The rows listed change only once their first page is read.
    std::swap(rows, m_rows);
    std::optional<bool> narrow;
    std::swap(narrow, m_narrow);
    try {
        const Route route = routeFor(column, count);
        BoundCondition statement;
        const ReadPage read =
            readPage(m_rows, column, Qt::AscendingOrder, route, std::nullopt, count, &statement);
        listFirstPage(read, statement, column, Qt::AscendingOrder, route);
        return read.page;
    } catch (...) {
        std::swap(rows, m_rows);
        std::swap(narrow, m_narrow);
        throw;
    }
}

LookupQuery::Page LookupQuery::sortBy(int column, Qt::SortOrder order, int count) {
    if (!listed())
        return {};
    const Route route = routeFor(column, count);
    BoundCondition statement;
    const ReadPage read = readPage(m_rows, column, order, route, std::nullopt, count, &statement);
    listFirstPage(read, statement, column, order, route);
    return read.page;
}

LookupQuery::Page LookupQuery::more(int count) {
    if (!hasNextPage())
        return {};
    const ReadPage read = readPage(m_rows, m_sortColumn, m_sortOrder, m_route, m_next, count);
    if (read.last)
        m_next = read.last;
    return read.page;
}
