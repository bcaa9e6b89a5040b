#include "LookupQuery.h"

#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"

#include <algorithm>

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
    m_conditions.clear();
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

BoundCondition LookupQuery::buildStatement(const Search& search, QStringList& conditions) const {
    BoundCondition statement;
    statement.sql = QStringLiteral(" From ") + m_type->from;

    // Every condition comes from the type or the program; only values are bound.
    conditions.clear();
    const auto add = [&](const QString& sql, const QVariantList& params = {}) {
        conditions << sql;
        statement.params += params;
    };
    const QString& fixedCondition = m_type->fixedCondition;
    const QString& activeField = m_type->activeField;
    const bool activeOnly = !search.includeInactive && !activeField.isEmpty();
    if (search.listAll) {
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            add(activeField + QStringLiteral(" = 1"));
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
    } else {
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
        const BoundCondition criterion =
            CreateJetSearchCondition(field(search.field), search.criteria, search.searchType);
        add(criterion.sql, criterion.params);
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            add(activeField + QStringLiteral(" = 1"));
    }
    return statement;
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

QString LookupQuery::selectList(int column) const {
    QStringList names;
    for (const LookupColumn& c : m_type->columns)
        names << c.field.FieldName;
    // The sort key follows the columns shown: a page ends on its exact value.
    return CreateJETSelectFields(names) + QStringLiteral(", ") + sortExpression(column);
}

QString LookupQuery::orderBy(int column, Qt::SortOrder order) const {
    // The key breaks ties, so that pages follow each other without gaps or repeats.
    const QString direction = order == Qt::DescendingOrder ? QStringLiteral(" Desc") : QString();
    QString sql = QStringLiteral(" Order By ") + sortExpression(column) + direction;
    if (column != 0)
        sql += QStringLiteral(", ") + field(0).FieldName.trimmed() + direction;
    return sql;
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

LookupQuery::ReadPage LookupQuery::readPage(const BoundCondition& rows, const QStringList& rowConditions,
                                            int column, Qt::SortOrder order,
                                            const std::optional<PageStart>& after, int count,
                                            BoundCondition* statement) {
    BoundCondition query = rows;
    query.sql.prepend(selectList(column));
    QStringList conditions = rowConditions;
    if (after) {
        // Rows after the last one shown, by the sort value and then the key. Empty values come
        // first in an ascending order and last in a descending one.
        const QString value = sortExpression(column);
        const QString key = field(0).FieldName.trimmed();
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
    query.sql += orderBy(column, order);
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
                                Qt::SortOrder order) {
    m_pageQuery = statement;
    m_sortColumn = column;
    m_sortOrder = order;
    m_next = read.last;
}

LookupQuery::Page LookupQuery::refresh(const Search& search, int column, int count) {
    checkAgainstSchema();
    QStringList conditions;
    const BoundCondition rows = buildStatement(search, conditions);
    BoundCondition statement;
    const ReadPage read =
        readPage(rows, conditions, column, Qt::AscendingOrder, std::nullopt, count, &statement);
    m_rows = rows;
    m_conditions = conditions;
    listFirstPage(read, statement, column, Qt::AscendingOrder);
    return read.page;
}

LookupQuery::Page LookupQuery::sortBy(int column, Qt::SortOrder order, int count) {
    if (!listed())
        return {};
    BoundCondition statement;
    const ReadPage read = readPage(m_rows, m_conditions, column, order, std::nullopt, count, &statement);
    listFirstPage(read, statement, column, order);
    return read.page;
}

LookupQuery::Page LookupQuery::more(int count) {
    if (!hasNextPage())
        return {};
    const ReadPage read = readPage(m_rows, m_conditions, m_sortColumn, m_sortOrder, m_next, count);
    if (read.last)
        m_next = read.last;
    return read.page;
}
