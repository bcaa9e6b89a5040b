#include "ReportRun.h"

#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QLineF>

#include <algorithm>
#include <numeric>
#include <optional>
#include <sys/stat.h>

namespace platform::printengine {

using platform::db::ColumnInfo;
using platform::db::Connection;
using platform::db::Statement;

// ---- job state ----

std::shared_ptr<JobReport> JobReport::make(std::shared_ptr<const ReportDefinition> def, const QString& folder,
                                           bool subreport) {
    auto r = std::make_shared<JobReport>();
    r->folder = folder;
    for (const TableDef& t : def->tables)
        r->tables.append(TableState{t.location, {}, false});
    for (const ParameterDef& p : def->parameters) {
        ParameterInfo info;
        info.valueType = p.type;
        info.name = p.name;
        info.prompt = p.prompt;
        info.defaultValue = p.defaultValue;
        info.defaultValueSet = p.defaultValue.isEmpty() ? 0 : 1;
        info.reportName = subreport ? def->name : QString();
        r->parameters.append(info);
    }
    r->formulas = def->formulas;
    r->selection = def->selection;
    for (const auto& sub : def->subreports)
        r->subreports.append(make(sub, folder, true));
    r->def = std::move(def);
    return r;
}

std::shared_ptr<JobReport> JobReport::clone() const {
    auto r = std::make_shared<JobReport>(*this);
    for (auto& sub : r->subreports)
        sub = sub->clone();
    return r;
}

QString JobReport::resolvedLocation(int table) const {
    const QString location = tables.value(table).location.trimmed();
    if (location.isEmpty() || QFileInfo(location).isAbsolute())
        return location;
    return QDir(folder).filePath(location);
}

int JobReport::formulaIndex(const QString& name) const {
    for (int i = 0; i < formulas.size(); ++i)
        if (formulas[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::shared_ptr<JobReport> JobReport::subreport(const QString& name) const {
    for (int i = 0; i < subreports.size(); ++i)
        if (subreports[i]->def->name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return subreports[i];
    return nullptr;
}

namespace {

[[noreturn]] void raise(int code, const QString& message) {
    throw FormulaError{code, message};
}

// ---- tables ----

struct Schema {
    std::shared_ptr<Connection> connection;
    QVector<QString> tableNames; // as the file spells them
    QVector<int> firstSlot;      // per table: its first column's slot
    QVector<ColumnInfo> columns; // all slots
    QVector<int> slotTable;      // per slot: its table
};

// Connections of one run, one per file; through the engine's cache when it has one.
struct Connections {
    QHash<QString, std::shared_ptr<Connection>> open;
    ConnectionCache* shared = nullptr;
};

std::shared_ptr<Connection> openTables(const JobReport& report, Connections* cache) {
    if (report.tables.isEmpty())
        return nullptr;
    const QString path = report.resolvedLocation(0);
    const QString key = report.tables[0].logOn.password;
    for (int t = 0; t < report.tables.size(); ++t) {
        if (!report.tables[t].loggedOn)
            raise(errc::LogOnFailed,
                  QStringLiteral("The table %1 is not logged on").arg(report.def->tables[t].alias));
        if (report.resolvedLocation(t) != path || report.tables[t].logOn.password != key)
            raise(errc::DataFailed,
                  QStringLiteral("The tables of %1 lie in different database files").arg(report.def->name));
    }
    if (cache) {
        auto it = cache->open.constFind(path);
        if (it != cache->open.constEnd())
            return *it;
        if (cache->shared) {
            auto c = cache->shared->open(path, key);
            cache->open.insert(path, c);
            return c;
        }
    }
    auto c = std::make_shared<Connection>();
    try {
        c->openReadOnly(path, key);
    } catch (const platform::Error& e) {
        raise(errc::LogOnFailed, e.description());
    }
    if (cache)
        cache->open.insert(path, c);
    return c;
}

Schema readSchema(const JobReport& report, Connections* cache) {
    Schema s;
    s.connection = openTables(report, cache);
    for (int t = 0; t < report.def->tables.size(); ++t) {
        const TableDef& def = report.def->tables[t];
        const QString name = s.connection->canonicalTableName(def.table);
        if (name.isEmpty())
            raise(errc::FormulaName, QStringLiteral("The database has no table %1").arg(def.table));
        s.tableNames.append(name);
        s.firstSlot.append(int(s.columns.size()));
        for (const ColumnInfo& c : s.connection->columns(name)) {
            s.columns.append(c);
            s.slotTable.append(t);
        }
    }
    return s;
}

int tableIndex(const ReportDefinition& def, const QString& alias) {
    for (int i = 0; i < def.tables.size(); ++i)
        if (def.tables[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int slotOf(const Schema& s, int table, const QString& column) {
    const int end = table + 1 < s.firstSlot.size() ? s.firstSlot[table + 1] : int(s.columns.size());
    for (int i = s.firstSlot[table]; i < end; ++i)
        if (s.columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ValueType columnType(const ColumnInfo& c) {
    using namespace platform::db::adtype;
    switch (c.type) {
    case SmallInt:
    case Integer:
    case Double:
    case Currency:
        return ValueType::Number;
    case Date:
        return ValueType::DateTime;
    case VarChar:
    case VarWChar:
    case LongVarWChar:
    case Guid:
        return ValueType::String;
    default:
        return ValueType::Any;
    }
}

// ---- formulas against a report ----

class ReportScope : public FormulaScope {
public:
    ReportScope(const JobReport& report, const Schema* schema, RunEnvironment& env)
        : m_report(report), m_schema(schema), m_env(env), m_formulas(size_t(report.formulas.size())) {}

    // The row that fields read; a formula's value is worked out once per row.
    void setRow(const QVector<QVariant>* row) {
        m_row = row;
        ++m_generation;
    }

    bool resolveField(const QString& alias, const QString& column, int& slot, ValueType& type,
                      QString& message) override {
        const int t = tableIndex(*m_report.def, alias);
        if (t < 0) {
            message = QStringLiteral("The report has no table %1").arg(alias);
            return false;
        }
        if (!m_schema) {
            message = QStringLiteral("The tables of the report are not available");
            return false;
        }
        slot = slotOf(*m_schema, t, column);
        if (slot < 0) {
            message = QStringLiteral("The table %1 has no field %2").arg(alias, column);
            return false;
        }
        type = columnType(m_schema->columns[slot]);
        return true;
    }
    bool resolveFormula(const QString& name, int& slot, ValueType& type, QString& message) override {
        slot = m_report.formulaIndex(name);
        if (slot < 0) {
            message = QStringLiteral("The report has no formula %1").arg(name);
            return false;
        }
        type = compile(slot);
        return true;
    }
    bool resolveParameter(const QString& name, int& slot, ValueType& type, QString& message) override {
        for (int i = 0; i < m_report.parameters.size(); ++i) {
            if (m_report.parameters[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                slot = i;
                const int t = m_report.parameters[i].valueType;
                type = t == ParameterType::Number    ? ValueType::Number
                       : t == ParameterType::Boolean ? ValueType::Boolean
                                                     : ValueType::String;
                return true;
            }
        }
        message = QStringLiteral("The report has no parameter %1").arg(name);
        return false;
    }
    bool resolveTable(const QString& alias, int& slot, QString& message) override {
        slot = tableIndex(*m_report.def, alias);
        if (slot < 0)
            message = QStringLiteral("The report has no table %1").arg(alias);
        return slot >= 0;
    }
    bool resolveFunction(const QString& name, int& slot, std::vector<ValueType>& parameters,
                         ValueType& result, QString& message) override {
        QString error;
        if (!m_library)
            m_library = m_env.library ? m_env.library(error) : nullptr;
        if (!m_library) {
            // Not a name the formula got wrong: the library that holds it is missing or broken.
            throw FormulaError{
                errc::FunctionLibrary,
                QStringLiteral("%1 needs the report-function library, which cannot be used: %2")
                    .arg(name, error.isEmpty() ? QStringLiteral("none is installed") : error)};
        }
        slot = m_library->find(name);
        if (slot < 0) {
            message = QStringLiteral("%1 is no function").arg(name);
            return false;
        }
        parameters = m_library->parameters(slot);
        result = m_library->result(slot);
        return true;
    }

    QVariant fieldValue(int slot) override { return m_row ? m_row->value(slot) : QVariant(); }
    QVariant formulaValue(int slot) override {
        Compiled& c = m_formulas[size_t(slot)];
        if (c.generation != m_generation) {
            c.value = c.formula.evaluate(*this);
            c.generation = m_generation;
        }
        return c.value;
    }
    QVariant parameterValue(int slot) override {
        const ParameterInfo& p = m_report.parameters[slot];
        const QString text = p.currentValueSet ? p.currentValue : p.defaultValue;
        switch (p.valueType) {
        case ParameterType::Number: {
            bool ok = false;
            double d = QLocale().toDouble(text.trimmed(), &ok);
            if (!ok)
                d = text.trimmed().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        case ParameterType::Boolean:
            return isTrue(text.trimmed() == u"1" ? QStringLiteral("true") : text);
        default:
            return text;
        }
    }
    QString tableLocation(int slot) override { return m_report.resolvedLocation(slot); }
    QVariant callFunction(int slot, const QVariantList& args) override {
        return m_library->invoke(slot, args);
    }

    // Parses and checks formula `index` once; raises on a fault, a ring of formulas or a chain of
    // formulas naming formulas too long to run.
    ValueType compile(int index) {
        Compiled& c = m_formulas[size_t(index)];
        if (c.state == 2)
            return c.type;
        const QString& name = m_report.formulas[index].name;
        if (c.state == 1)
            raise(errc::FormulaCycle, QStringLiteral("The formula %1 refers back to itself").arg(name));
        if (m_chain >= MaxFormulaChain)
            raise(errc::FormulaCycle,
                  QStringLiteral("Formulas name formulas more than %1 deep").arg(MaxFormulaChain));
        c.state = 1;
        ++m_chain;
        try {
            c.formula = Formula::parse(m_report.formulas[index].text);
            c.type = c.formula.check(*this);
        } catch (FormulaError& e) {
            --m_chain;
            c.state = 0;
            e.at(QStringLiteral("the formula {@%1}").arg(name));
            throw;
        }
        --m_chain;
        c.state = 2;
        return c.type;
    }

private:
    struct Compiled {
        int state = 0; // 0 not yet, 1 being checked, 2 checked
        Formula formula;
        ValueType type = ValueType::Any;
        QVariant value;
        quint64 generation = ~quint64(0); // of the row `value` belongs to
    };
    const JobReport& m_report;
    const Schema* m_schema;
    RunEnvironment& m_env;
    std::vector<Compiled> m_formulas;
    std::shared_ptr<FunctionLibrary> m_library;
    const QVector<QVariant>* m_row = nullptr;
    quint64 m_generation = 0;
    int m_chain = 0;
};

bool needsTables(const QString& text) {
    return text.contains(u'{');
}

Formula compileExpression(const QString& text, ReportScope& scope, ValueType* type = nullptr) {
    Formula f = Formula::parse(text);
    const ValueType t = f.check(scope);
    if (type)
        *type = t;
    return f;
}

void requireBoolean(ValueType t, const QString& what) {
    if (t != ValueType::Boolean && t != ValueType::Any && t != ValueType::Null)
        raise(errc::NotBoolean, QStringLiteral("%1 gives a %2, not true or false").arg(what, typeName(t)));
}

// ---- rows ----

using Row = QVector<QVariant>;

struct LinkFilter {
    int table;
    QString column;
    QVariant value;
};

QVector<Row> readRows(const JobReport& report, const Schema& s, const QVector<LinkFilter>& filters) {
    QVector<Row> rows;
    if (report.def->tables.isEmpty())
        return rows;
    const auto quote = platform::db::quoteIdentifier;
    const auto alias = [](int t) { return QStringLiteral("t%1").arg(t); };
    QStringList columns;
    for (int slot = 0; slot < s.columns.size(); ++slot)
        columns << alias(s.slotTable[slot]) + u'.' + quote(s.columns[slot].name);
    QString sql = QStringLiteral("SELECT %1 FROM %2 AS t0").arg(columns.join(u','), quote(s.tableNames[0]));
    QVector<bool> joined(report.def->tables.size(), false);
    joined[0] = true;
    QVector<LinkDef> pending = report.def->links;
    while (!pending.isEmpty()) {
        bool progress = false;
        for (int i = 0; i < pending.size(); ++i) {
            const LinkDef& l = pending[i];
            int from = tableIndex(*report.def, l.fromAlias), to = tableIndex(*report.def, l.toAlias);
            QString fromCol = l.fromColumn, toCol = l.toColumn;
            if (from < 0 || to < 0)
                raise(errc::DataFailed, QStringLiteral("A link names a table the report lacks"));
            if (joined[to] && !joined[from]) {
                std::swap(from, to);
                std::swap(fromCol, toCol);
            }
            if (!joined[from] || joined[to]) {
                if (joined[from] && joined[to])
                    raise(errc::DataFailed,
                          QStringLiteral("Two links join %1 and %2").arg(l.fromAlias, l.toAlias));
                continue;
            }
            const int fs = slotOf(s, from, fromCol), ts = slotOf(s, to, toCol);
            if (fs < 0 || ts < 0)
                raise(errc::DataFailed, QStringLiteral("A link names a field the tables lack: %1.%2 to %3.%4")
                                            .arg(l.fromAlias, l.fromColumn, l.toAlias, l.toColumn));
            sql +=
                QStringLiteral(" %1 JOIN %2 AS %3 ON %4.%5 = %3.%6")
                    .arg(l.inner ? QStringLiteral("INNER") : QStringLiteral("LEFT"), quote(s.tableNames[to]),
                         alias(to), alias(from), quote(s.columns[fs].name), quote(s.columns[ts].name));
            joined[to] = true;
            pending.removeAt(i);
            progress = true;
            break;
        }
        if (!progress)
            raise(errc::DataFailed,
                  QStringLiteral("The links of %1 do not join its tables").arg(report.def->name));
    }
    for (int t = 0; t < joined.size(); ++t)
        if (!joined[t])
            raise(errc::DataFailed,
                  QStringLiteral("The table %1 is not linked").arg(report.def->tables[t].alias));
    QVariantList params;
    QStringList where;
    for (const LinkFilter& f : filters) {
        const int slot = slotOf(s, f.table, f.column);
        if (slot < 0)
            raise(errc::DataFailed,
                  QStringLiteral("A subreport link names an unknown field %1").arg(f.column));
        where << QStringLiteral("%1.%2 = ?").arg(alias(f.table), quote(s.columns[slot].name));
        params << f.value;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    try {
        Statement st(*s.connection, sql, params);
        const int n = st.columnCount();
        while (st.step()) {
            Row r(n);
            for (int i = 0; i < n; ++i)
                r[i] = st.value(i);
            rows.append(std::move(r));
        }
    } catch (const platform::Error& e) {
        raise(errc::DataFailed, e.description());
    }
    return rows;
}

// ---- layout ----

constexpr double Eps = 0.01;

struct Band;

// A heading printed again at the top of each new page while the rows under it continue.
struct Repeat {
    const void* owner; // the layout that printed it
    int level;         // -1 the report header, else the group
    std::function<Band()> make;
    double height; // as last printed: the room it takes on each new page
};

struct Band {
    double height = 0;
    QVector<PageItem> items; // y from the band's top
    bool keepWithNext = false;
    // The lines of one record (all its detail sections): on one page where they fit, and where
    // they do not, each further page repeats the record's first line marked "(continued)".
    bool row = false;
    std::shared_ptr<Repeat> repeat; // starts repeating once the band is on a page
};

// The line numbers of `lines` from `first` on, counted from `first`.
QVector<int> linesFrom(const QVector<int>& lines, int first) {
    QVector<int> out;
    for (int line : lines)
        if (line >= first)
            out.append(line - first);
    return out;
}

// Top and bottom of an item, whichever way a line runs.
double itemTop(const PageItem& item) {
    return std::min(item.rect.top(), item.rect.bottom());
}
double itemBottom(const PageItem& item) {
    return std::max(item.rect.top(), item.rect.bottom());
}

// Puts bands on pages: a band that does not fit the rest of a page starts the next one, one taller
// than a page is split between lines of its text (a record's further parts under its first line
// marked "(continued)"), headings and rows kept with what follows them go with it, and each new
// page starts with the page header and the headings that repeat. A band that fits a page is never
// split, and one taller than a page starts where it is only when more than its first line fits.
class Placer {
public:
    Placer(PageModel& model, const ReportDefinition& def) : m_model(model), m_def(def) {}

    std::function<void()> onPageStart; // places the page header
    std::function<void()> onPageEnd;   // places the page footer
    double footerHeight = 0;

    void startPage() {
        m_model.pages.append(Page());
        m_y = m_def.marginTop;
        m_inHeader = true;
        if (onPageStart)
            onPageStart();
        m_headerBottom = m_y;
        const auto repeats = m_repeats;
        for (const auto& r : repeats) {
            const Band band = r->make();
            r->height = band.height;
            putWhole(band);
        }
        m_inHeader = false;
        m_bodyTop = m_y;
    }
    // Ends the last page.
    void finish() {
        flush();
        endPage();
    }
    void place(Band band) {
        if (m_inHeader) {
            putWhole(band);
            return;
        }
        if (band.keepWithNext) {
            m_pending.append(std::move(band));
            return;
        }
        QVector<Band> chain;
        chain.swap(m_pending);
        chain.append(std::move(band));
        putChain(std::move(chain));
    }
    void pageBreak() {
        flush();
        newPage();
    }
    // The headings of `owner` at `fromLevel` and deeper stop repeating.
    void endRepeats(const void* owner, int fromLevel) {
        const auto ends = [&](const std::shared_ptr<Repeat>& r) {
            return r && r->owner == owner && r->level >= fromLevel;
        };
        m_repeats.erase(std::remove_if(m_repeats.begin(), m_repeats.end(), ends), m_repeats.end());
        for (Band& b : m_pending)
            if (ends(b.repeat))
                b.repeat.reset();
    }

private:
    double bodyBottom() const { return m_def.pageSize.height() - m_def.marginBottom - footerHeight; }
    // The room on a new page, as far as it can be known before one starts: below this page's
    // header and the headings that will repeat.
    double freshRoom() const {
        double repeats = 0;
        for (const auto& r : m_repeats)
            repeats += r->height;
        return bodyBottom() - m_headerBottom - repeats;
    }
    bool freshPage() const { return m_y <= m_bodyTop + Eps; }

    void endPage() {
        m_y = bodyBottom();
        m_inHeader = true;
        if (onPageEnd)
            onPageEnd();
        m_inHeader = false;
    }
    void newPage() {
        endPage();
        startPage();
    }
    void flush() {
        QVector<Band> pending;
        pending.swap(m_pending);
        if (!pending.isEmpty())
            putChain(std::move(pending));
    }

    // Bands each kept with the next, the last one not: together on this page or the next where
    // they fit one. Where they do not, each heading goes with the row after it, and each row with
    // the rows after it as far as they fit a page together.
    void putChain(QVector<Band> chain) {
        for (qsizetype from = 0; from < chain.size();) {
            double all = 0;
            for (qsizetype i = from; i < chain.size(); ++i)
                all += chain[i].height;
            if (m_y + all <= bodyBottom() + Eps || (!freshPage() && all <= freshRoom() + Eps)) {
                if (m_y + all > bodyBottom() + Eps)
                    newPage();
                for (qsizetype i = from; i < chain.size(); ++i)
                    put(std::move(chain[i]));
                return;
            }
            qsizetype row = from;
            while (row + 1 < chain.size() && !chain[row].row)
                ++row;
            putUnder(chain.mid(from, row - from), std::move(chain[row]));
            from = row + 1;
        }
    }

    // Puts `band` below the `headings` that go with it: here where all fit, else on the next page
    // where they fit one; too tall for a page, they start here only when more of the band than
    // its first line fits below the headings, so that no page ends with a heading or a row's first
    // line alone.
    void putUnder(const QVector<Band>& headings, Band band) {
        double above = 0;
        for (const Band& h : headings)
            above += h.height;
        const double room = bodyBottom() - m_y - above;
        if (!freshPage() && band.height > room + Eps &&
            (above + band.height <= freshRoom() + Eps || !startsUsefully(band, room)))
            newPage();
        for (const Band& h : headings)
            putWhole(h);
        put(std::move(band));
    }

    void putWhole(const Band& band) {
        Page& page = m_model.pages.last();
        for (PageItem item : band.items) {
            item.rect.translate(0, m_y);
            page.items.append(std::move(item));
        }
        m_y += band.height;
        if (band.repeat && !m_inHeader && !m_repeats.contains(band.repeat)) {
            band.repeat->height = band.height;
            m_repeats.append(band.repeat);
        }
    }

    // Puts `band` from here on, split over pages where it does not fit the rest of this one.
    void put(Band band) {
        std::optional<Band> heading; // a row's first line, above each of its further parts
        for (;;) {
            const double room = bodyBottom() - m_y;
            if (band.height <= room + Eps) {
                putWhole(band);
                return;
            }
            const bool firstCut = band.row && !heading;
            if (firstCut)
                heading = continuedHeading(band, room);
            Band tail;
            if (!split(band, room, tail, heading ? &*heading : nullptr)) {
                if (firstCut)
                    heading.reset();
                if (!freshPage()) {
                    newPage();
                    continue;
                }
                // Not even its first line fits a page of its own: it prints as it is.
                putWhole(band);
                return;
            }
            putWhole(band);
            newPage();
            band = std::move(tail);
        }
    }

    // The text that a band's first line starts with: the one that starts highest.
    static const PageItem* topText(const Band& band) {
        const PageItem* top = nullptr;
        for (const PageItem& item : band.items)
            if (item.kind == PageItem::Text && !item.lines.isEmpty() &&
                (!top || itemTop(item) < itemTop(*top) - Eps))
                top = &item;
        return top;
    }

    // Whether more of `band` than its first line fits in `room`: a line of a text that starts
    // below the first line, or a second line of one that starts on it. Its first line alone is
    // what the next page would repeat above the rest anyway.
    static bool startsUsefully(const Band& band, double room) {
        const PageItem* top = topText(band);
        if (!top)
            return room > Eps;
        const double lineEnd = itemTop(*top) + top->lineHeight;
        for (const PageItem& item : band.items) {
            if (item.kind != PageItem::Text || item.lineHeight <= 0)
                continue;
            const double y = itemTop(item);
            const int line = y < lineEnd - Eps ? 1 : 0;
            if (line < item.lines.size() && y + (line + 1) * item.lineHeight <= room + Eps)
                return true;
        }
        return false;
    }

    // The first line of a row that is cut at `room`, to print above the rest of it on the next
    // page: the first line of each text that starts on the row's first line and ends above the cut
    // (what goes on past the cut continues on its own), the first value marked "(continued)".
    static Band continuedHeading(const Band& band, double room) {
        static const QString Continued = QStringLiteral("(continued)");
        Band heading;
        const PageItem* top = topText(band);
        if (!top)
            return heading;
        const double y0 = itemTop(*top);
        const double lineEnd = y0 + top->lineHeight;
        PageItem* marked = nullptr;
        for (const PageItem& item : band.items) {
            if (item.kind != PageItem::Text || item.lines.isEmpty() || itemTop(item) >= lineEnd - Eps ||
                itemBottom(item) > room + Eps)
                continue;
            PageItem first = item;
            first.lines = item.lines.mid(0, 1);
            first.offsets = item.offsets.mid(0, 1);
            first.wordCuts.removeIf([](int line) { return line > 0; });
            first.rightToLeft.removeIf([](int line) { return line > 0; });
            first.clipped = false;
            first.rect = QRectF(item.rect.left(), itemTop(item) - y0, item.rect.width(), item.lineHeight);
            heading.items.append(std::move(first));
        }
        for (PageItem& item : heading.items) {
            const auto before = [](const PageItem& a, const PageItem* b) {
                return !b || (a.value && !b->value) ||
                       (a.value == b->value && a.rect.left() < b->rect.left());
            };
            if (before(item, marked))
                marked = &item;
        }
        TextMeasure& measure = TextMeasure::instance();
        if (marked) {
            const bool rtl = !marked->rightToLeft.isEmpty();
            const QString text =
                marked->lines.value(0).isEmpty() ? Continued : marked->lines.value(0) + u' ' + Continued;
            marked->lines = measure.wrap(marked->font, text, marked->rect.width(), &marked->wordCuts);
            marked->rightToLeft.clear();
            marked->offsets.clear();
            for (int i = 0; i < marked->lines.size(); ++i) {
                if (rtl)
                    marked->rightToLeft.append(i);
                const double w = measure.width(marked->font, marked->lines[i]);
                marked->offsets.append(marked->align & Qt::AlignRight     ? marked->rect.width() - w
                                       : marked->align & Qt::AlignHCenter ? (marked->rect.width() - w) / 2
                                                                          : 0);
            }
            marked->rect.setHeight(marked->lines.size() * marked->lineHeight);
        } else {
            // Nothing of the first line stays whole above the cut: the mark stands alone.
            PageItem mark = *top;
            mark.lines = QStringList{Continued};
            mark.offsets = {0};
            mark.wordCuts.clear();
            mark.rightToLeft.clear();
            mark.clipped = false;
            mark.align = Qt::AlignLeft;
            mark.rect =
                QRectF(top->rect.left(), 0, std::max(top->rect.width(), measure.width(mark.font, Continued)),
                       top->lineHeight);
            heading.items.append(std::move(mark));
        }
        for (const PageItem& item : heading.items)
            heading.height = std::max(heading.height, itemBottom(item));
        return heading;
    }

    // Splits `band` at `room`: it keeps what fits above, and `tail` gets the rest, text split
    // between its lines, below `heading` when there is one. False, and nothing changed, when
    // nothing but shading would fit.
    static bool split(Band& band, double room, Band& tail, const Band* heading = nullptr) {
        QVector<PageItem> head;
        QVector<PageItem> rest; // tops from the cut, perhaps above it
        QVector<int> stretched; // boxes, shading and lines cut across: they go on from the tail's top
        bool any = false;
        for (const PageItem& item : band.items) {
            const double top = itemTop(item);
            const double bottom = itemBottom(item);
            if (bottom <= room + Eps) {
                head.append(item);
                any = any || item.kind != PageItem::Shade;
                continue;
            }
            if (top >= room - Eps) {
                PageItem moved = item;
                moved.rect.translate(0, -room);
                rest.append(std::move(moved));
                continue;
            }
            switch (item.kind) {
            case PageItem::Text: {
                const int fit = item.lineHeight > 0 ? std::min(int(item.lines.size()),
                                                               int((room - top + Eps) / item.lineHeight))
                                                    : 0;
                if (fit > 0) {
                    PageItem upper = item;
                    upper.lines = item.lines.mid(0, fit);
                    upper.offsets = item.offsets.mid(0, fit);
                    upper.wordCuts.removeIf([fit](int line) { return line >= fit; });
                    upper.rightToLeft.removeIf([fit](int line) { return line >= fit; });
                    upper.rect.setHeight(std::min(room - top, fit * item.lineHeight));
                    head.append(std::move(upper));
                    any = true;
                }
                if (fit < item.lines.size()) {
                    PageItem lower = item;
                    lower.lines = item.lines.mid(fit);
                    lower.offsets = item.offsets.mid(fit);
                    lower.wordCuts = linesFrom(item.wordCuts, fit);
                    lower.rightToLeft = linesFrom(item.rightToLeft, fit);
                    lower.rect = QRectF(item.rect.left(), top + fit * item.lineHeight - room,
                                        item.rect.width(), bottom - top - fit * item.lineHeight);
                    rest.append(std::move(lower));
                }
                break;
            }
            case PageItem::Box:
            case PageItem::Shade: {
                PageItem upper = item;
                upper.rect = QRectF(item.rect.left(), top, item.rect.width(), room - top);
                head.append(std::move(upper));
                PageItem lower = item;
                lower.rect = QRectF(item.rect.left(), 0, item.rect.width(), bottom - room);
                stretched.append(int(rest.size()));
                rest.append(std::move(lower));
                break;
            }
            case PageItem::Line: {
                // A rule running down the band is cut where the page ends.
                const QLineF line(item.rect.topLeft(), item.rect.bottomRight());
                const double t = (room - line.y1()) / (line.y2() - line.y1());
                const QPointF cut = line.pointAt(t);
                PageItem upper = item;
                upper.rect = QRectF(line.p1(), cut);
                head.append(std::move(upper));
                PageItem lower = item;
                lower.rect = QRectF(cut - QPointF(0, room), line.p2() - QPointF(0, room));
                stretched.append(int(rest.size()));
                rest.append(std::move(lower));
                break;
            }
            case PageItem::PageNumber: {
                PageItem moved = item;
                moved.rect.translate(0, -room);
                rest.append(std::move(moved));
                break;
            }
            }
        }
        if (!any)
            return false;
        double shift = 0;
        for (int i = 0; i < rest.size(); ++i)
            if (!stretched.contains(i))
                shift = std::max(shift, -itemTop(rest[i]));
        if (heading)
            shift += heading->height;
        for (int i = 0; i < rest.size(); ++i) {
            PageItem& item = rest[i];
            if (!stretched.contains(i)) {
                item.rect.translate(0, shift);
            } else if (item.kind == PageItem::Line) {
                item.rect.setBottomRight(item.rect.bottomRight() + QPointF(0, shift));
            } else {
                item.rect.setHeight(item.rect.height() + shift);
            }
        }
        if (heading)
            rest += heading->items;
        tail.items = std::move(rest);
        tail.row = band.row;
        tail.height = band.height - room + shift;
        band.items = std::move(head);
        band.height = room;
        return true;
    }

    PageModel& m_model;
    const ReportDefinition& m_def;
    double m_y = 0;
    double m_headerBottom = 0; // below the page header
    double m_bodyTop = 0;      // below the page header and the headings repeated under it
    bool m_inHeader = false;
    QVector<Band> m_pending;                    // headings waiting for what follows them
    QVector<std::shared_ptr<Repeat>> m_repeats; // in the order they began
};

// Where in a report file a formula stands, put in words only when it fails (rows are many).
struct Place {
    const char* what;              // "the field", "the suppress condition", ...
    const QString* text = nullptr; // the formula or name that follows
    QString words() const {
        return text ? QStringLiteral("%1 %2").arg(QLatin1String(what), text->left(80))
                    : QString::fromLatin1(what);
    }
};

// What one object of a section became, and where it was drawn in the design.
struct Piece {
    PageItem item;
    double top = 0, bottom = 0, left = 0, right = 0; // as designed, within the section
    double growth = 0;
    double shift = 0;
};

class Layout {
public:
    Layout(const JobReport& report, RunEnvironment& env, Connections& connections, Placer& placer, double x,
           const ReportDefinition& page)
        : m_report(report), m_env(env), m_connections(connections), m_placer(placer), m_x(x), m_page(page) {}

    // Reads, selects, sorts and lays out the body of the report (not its page header and footer).
    void layOutBody(const QVector<LinkFilter>& filters, bool mainReport) {
        const ReportDefinition& def = *m_report.def;
        std::optional<Schema> schema;
        if (!def.tables.isEmpty())
            schema = readSchema(m_report, &m_connections);
        m_scope = std::make_unique<ReportScope>(m_report, schema ? &*schema : nullptr, m_env);
        const Place recordSelection{"the record selection"};
        const Formula& selection = cached(m_report.selection, true, recordSelection);
        std::vector<const Formula*> keys;
        QVector<bool> descending;
        for (int g = 0; g < def.groups.size(); ++g) {
            keys.push_back(
                &cached(def.groups[g].expression, false, Place{"the group on", &def.groups[g].expression}));
            descending.append(def.groups[g].descending);
        }
        for (const SortDef& s : def.sort) {
            keys.push_back(&cached(s.expression, false, Place{"the sort on", &s.expression}));
            descending.append(s.descending);
        }
        QVector<Row> all = schema ? readRows(m_report, *schema, filters) : QVector<Row>{Row()};
        // Selection on the rows read: values never become SQL.
        struct Entry {
            Row row;
            QVector<QVariant> keys;
        };
        QVector<Entry> rows;
        rows.reserve(all.size());
        for (Row& r : all) {
            m_scope->setRow(&r);
            if (!selection.isEmpty() && !isTrue(evaluate(selection, recordSelection)))
                continue;
            Entry e;
            for (const Formula* k : keys)
                e.keys.append(evaluate(*k, Place{"a group or sort"}));
            e.row = std::move(r);
            rows.append(std::move(e));
        }
        if (!keys.empty())
            std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
                for (int i = 0; i < int(keys.size()); ++i) {
                    const int c = compareForSort(a.keys[i], b.keys[i]);
                    if (c != 0)
                        return descending[i] ? c > 0 : c < 0;
                }
                return false;
            });

        // With no row selected, the headers still say whom the report is about.
        std::optional<Row> headerRow;
        if (mainReport && rows.isEmpty() && schema && !selection.isEmpty())
            headerRow = firstTableRow(*schema, selection);
        const Row* firstRow = !rows.isEmpty() ? &rows.first().row : headerRow ? &*headerRow : nullptr;

        if (mainReport) {
            m_placer.onPageStart = [this, &def] { placeSections(def.pageHeader); };
            m_placer.onPageEnd = [this, &def] { placeSections(def.pageFooter); };
            m_placer.footerHeight = 0;
            for (const Section& s : def.pageFooter)
                m_placer.footerHeight += s.height;
            m_scope->setRow(firstRow);
            m_placer.startPage();
        }
        const int groups = int(def.groups.size());
        // The group level each row starts (groups: none).
        QVector<int> levels(rows.size(), groups);
        for (int i = 0; i < rows.size(); ++i) {
            if (i == 0)
                levels[i] = 0;
            else
                for (int g = 0; g < groups; ++g)
                    if (compareForSort(rows[i].keys[g], rows[i - 1].keys[g]) != 0) {
                        levels[i] = g;
                        break;
                    }
        }
        // A record's detail sections print as one row; of a list (the rows of one group) the first
        // row keeps with the second and the last but one with the last, so that no row stands on
        // a page cut off from the rest of its list. Rows that hold subreports print as they come.
        const bool asRows = std::none_of(def.details.begin(), def.details.end(), [](const Section& s) {
            return std::any_of(s.objects.begin(), s.objects.end(),
                               [](const ReportObject& o) { return o.kind == ReportObject::Subreport; });
        });
        QVector<bool> keepWithNext(rows.size(), false);
        if (asRows) {
            QVector<int> shown; // the rows of the current list that print something
            const auto endList = [&] {
                if (shown.size() >= 2) {
                    keepWithNext[shown.first()] = true;
                    keepWithNext[shown[shown.size() - 2]] = true;
                }
                shown.clear();
            };
            for (int i = 0; i < rows.size(); ++i) {
                if (i > 0 && levels[i] < groups)
                    endList();
                m_scope->setRow(&rows[i].row);
                if (std::any_of(def.details.begin(), def.details.end(),
                                [this](const Section& s) { return !suppressed(s); }))
                    shown.append(i);
            }
            endList();
        }

        m_scope->setRow(firstRow);
        placeSections(def.reportHeader, -1);
        for (int i = 0; i < rows.size(); ++i) {
            const int level = levels[i];
            if (i > 0 && level < groups) {
                m_scope->setRow(&rows[i - 1].row);
                m_placer.endRepeats(this, level);
                for (int g = groups - 1; g >= level; --g)
                    placeSections(def.groups[g].footer);
            }
            m_scope->setRow(&rows[i].row);
            for (int g = level; g < groups; ++g)
                placeSections(def.groups[g].header, g);
            if (asRows)
                placeRow(def.details, keepWithNext[i]);
            else
                placeSections(def.details);
        }
        if (!rows.isEmpty()) {
            m_placer.endRepeats(this, 0);
            for (int g = groups - 1; g >= 0; --g)
                placeSections(def.groups[g].footer);
        }
        m_placer.endRepeats(this, -1);
        placeSections(def.reportFooter);
        if (mainReport) {
            m_placer.finish();
            m_placer.onPageStart = nullptr;
            m_placer.onPageEnd = nullptr;
        }
    }

private:
    static constexpr int NoRepeat = -2;

    FontSpec resolve(const FontSpec& f) const {
        FontSpec r = m_report.def->font;
        if (!f.family.isEmpty())
            r.family = f.family;
        if (f.size > 0)
            r.size = f.size;
        r.bold = r.bold || f.bold;
        r.italic = r.italic || f.italic;
        return r;
    }

    // A formula of the report file, checked once; its faults name `what`.
    const Formula& cached(const QString& text, bool boolean, const Place& place) {
        const QString key = text + QChar(boolean ? 1 : 0);
        auto it = m_compiled.find(key);
        if (it == m_compiled.end()) {
            try {
                ValueType t;
                Formula f = compileExpression(text, *m_scope, &t);
                if (boolean)
                    requireBoolean(t, QStringLiteral("The condition"));
                it = m_compiled.emplace(key, std::move(f)).first;
            } catch (FormulaError& e) {
                e.at(place.words());
                throw;
            }
        }
        return it->second;
    }
    QVariant evaluate(const Formula& f, const Place& place) {
        try {
            return f.evaluate(*m_scope);
        } catch (FormulaError& e) {
            e.at(place.words());
            throw;
        }
    }
    QVariant value(const QString& text, bool boolean, const Place& place) {
        return evaluate(cached(text, boolean, place), place);
    }

    // The first row of the first table that the selection does not rule out, the other tables
    // empty but for the fields that link them to it.
    std::optional<Row> firstTableRow(const Schema& s, const Formula& selection) {
        const ReportDefinition& def = *m_report.def;
        const int end = s.firstSlot.size() > 1 ? s.firstSlot[1] : int(s.columns.size());
        QStringList columns;
        for (int slot = 0; slot < end; ++slot)
            columns << platform::db::quoteIdentifier(s.columns[slot].name);
        const QString sql = QStringLiteral("SELECT %1 FROM %2")
                                .arg(columns.join(u','), platform::db::quoteIdentifier(s.tableNames[0]));
        // Field pairs that a link ties to the first table: (slot in the first table, linked slot).
        QVector<std::pair<int, int>> ties;
        for (const LinkDef& l : def.links) {
            const int from = tableIndex(def, l.fromAlias), to = tableIndex(def, l.toAlias);
            if (from == 0 && to > 0)
                ties.append({slotOf(s, 0, l.fromColumn), slotOf(s, to, l.toColumn)});
            else if (to == 0 && from > 0)
                ties.append({slotOf(s, 0, l.toColumn), slotOf(s, from, l.fromColumn)});
        }
        try {
            Statement st(*s.connection, sql, {});
            while (st.step()) {
                Row r(s.columns.size());
                for (int i = 0; i < end; ++i)
                    r[i] = st.value(i);
                for (const auto& [mine, theirs] : ties)
                    if (mine >= 0 && theirs >= 0)
                        r[theirs] = r[mine];
                m_scope->setRow(&r);
                QVariant v;
                try {
                    v = selection.evaluate(*m_scope);
                } catch (const FormulaError&) {
                    continue; // a condition that cannot be worked out without the other tables
                }
                if (isTrue(v) || !v.isValid() || v.isNull())
                    return r;
            }
        } catch (const platform::Error& e) {
            raise(errc::DataFailed, e.description());
        }
        return std::nullopt;
    }

    void placeSections(const QVector<Section>& sections, int repeatLevel = NoRepeat) {
        for (const Section& s : sections)
            placeSection(s, repeatLevel);
    }

    bool suppressed(const Section& s) {
        return !s.suppress.trimmed().isEmpty() &&
               isTrue(value(s.suppress, true, Place{"the suppress condition", &s.suppress}));
    }

    Piece textPiece(const ReportObject& o, const QString& text) {
        TextMeasure& measure = TextMeasure::instance();
        Piece p;
        PageItem& item = p.item;
        item.kind = PageItem::Text;
        item.font = resolve(o.font);
        item.align = o.align;
        const double lh = measure.lineHeight(item.font);
        item.lineHeight = lh;
        item.lines = measure.wrap(item.font, text, o.width, &item.wordCuts, &item.rightToLeft);
        item.value = o.kind != ReportObject::Text;
        if (!o.canGrow) {
            const int fit = qMax(1, int((o.height + Eps) / lh));
            if (item.lines.size() > fit) {
                item.lines.resize(fit);
                item.clipped = true;
                item.wordCuts.removeIf([fit](int line) { return line >= fit; });
                item.rightToLeft.removeIf([fit](int line) { return line >= fit; });
            }
        }
        for (const QString& line : item.lines) {
            double off = 0;
            if (o.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double w = measure.width(item.font, line);
                off = (o.align & Qt::AlignRight) ? o.width - w : (o.width - w) / 2;
            }
            item.offsets.append(off);
        }
        const double h = o.canGrow ? qMax(o.height, lh * item.lines.size()) : o.height;
        item.rect = QRectF(m_x + o.x, o.y, o.width, h);
        p.growth = h - o.height;
        return p;
    }

    // The section's objects for the current row. An object that grows pushes down what lies below
    // it and across from it, and objects designed on one line stay on one line.
    Band buildBand(const Section& s, QVector<const ReportObject*>* subreports, bool counted) {
        QVector<Piece> pieces;
        for (const ReportObject& o : s.objects) {
            Piece p;
            switch (o.kind) {
            case ReportObject::Text:
                p = textPiece(o, o.text);
                break;
            case ReportObject::Field:
                p = textPiece(
                    o, displayText(value(o.expression, false, Place{"the field", &o.expression}), o.format));
                break;
            case ReportObject::PrintDate:
                p = textPiece(o, displayText(m_env.printTime.date(), o.format));
                break;
            case ReportObject::PageNumber:
                p.item.kind = PageItem::PageNumber;
                p.item.font = resolve(o.font);
                p.item.align = o.align;
                p.item.lines = QStringList{o.text};
                p.item.lineHeight = TextMeasure::instance().lineHeight(p.item.font);
                p.item.rect = QRectF(m_x + o.x, o.y, o.width, o.height);
                break;
            case ReportObject::Line:
            case ReportObject::Box:
                p.item.kind = o.kind == ReportObject::Line ? PageItem::Line : PageItem::Box;
                p.item.rect = QRectF(m_x + o.x, o.y, o.width, o.height);
                p.item.lineWidth = o.lineWidth;
                p.item.color = o.fill;
                break;
            case ReportObject::Subreport:
                if (subreports)
                    subreports->append(&o);
                continue;
            }
            p.top = std::min(o.y, o.y + o.height);
            p.bottom = std::max(o.y, o.y + o.height);
            p.left = std::min(o.x, o.x + o.width);
            p.right = std::max(o.x, o.x + o.width);
            pieces.append(std::move(p));
        }

        QVector<int> order(pieces.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return pieces[a].top < pieces[b].top; });
        for (int i = 0; i < order.size();) {
            // One design line: the pieces whose tops meet.
            int j = i;
            double shift = 0;
            while (j < order.size() && pieces[order[j]].top < pieces[order[i]].top + 0.5) {
                const Piece& p = pieces[order[j]];
                for (int k = 0; k < i; ++k) {
                    const Piece& q = pieces[order[k]];
                    if (q.bottom <= p.top + Eps && q.left < p.right - Eps && p.left < q.right - Eps)
                        shift = std::max(shift, q.shift + q.growth);
                }
                ++j;
            }
            for (int k = i; k < j; ++k)
                pieces[order[k]].shift = shift;
            i = j;
        }

        Band band;
        band.keepWithNext = s.keepWithNext;
        double extra = 0;
        double bottom = s.height;
        for (Piece& p : pieces) {
            p.item.rect.translate(0, p.shift);
            extra = std::max(extra, p.shift + p.growth);
            bottom = std::max(bottom, itemBottom(p.item));
            band.items.append(std::move(p.item));
        }
        band.height = std::max(s.height + extra, bottom);

        if (counted && !s.shading.trimmed().isEmpty()) {
            // Every second printing of the section is shaded while the condition holds.
            int& count = m_printings[&s];
            const bool shade = count % 2 == 1;
            ++count;
            if (shade && isTrue(value(s.shading, true, Place{"the shading condition", &s.shading}))) {
                PageItem item;
                item.kind = PageItem::Shade;
                item.color = s.shadeColor;
                item.rect = QRectF(m_x, 0, m_page.pageSize.width() - m_page.marginRight - m_x, band.height);
                band.items.prepend(std::move(item));
            }
        }
        return band;
    }

    void placeSection(const Section& s, int repeatLevel) {
        if (suppressed(s))
            return;
        QVector<const ReportObject*> subreports;
        Band band = buildBand(s, &subreports, true);
        if (s.repeatOnNewPage && repeatLevel != NoRepeat)
            band.repeat = std::make_shared<Repeat>(
                Repeat{this, repeatLevel,
                       [this, &s] { return suppressed(s) ? Band() : buildBand(s, nullptr, false); }, 0});
        m_placer.place(std::move(band));
        for (const ReportObject* o : subreports)
            placeSubreport(*o);
        if (s.newPageAfter)
            m_placer.pageBreak();
    }

    // The detail sections of the current record as one band (a row).
    void placeRow(const QVector<Section>& sections, bool keepWithNext) {
        Band row;
        row.row = true;
        bool sectionKeeps = false; // the last section printed keeps with what follows
        const auto place = [&](bool keep) {
            if (row.items.isEmpty() && row.height <= 0)
                return;
            row.keepWithNext = keep;
            m_placer.place(std::move(row));
            row = Band();
            row.row = true;
        };
        for (const Section& s : sections) {
            if (suppressed(s))
                continue;
            Band band = buildBand(s, nullptr, true);
            for (PageItem& item : band.items) {
                item.rect.translate(0, row.height);
                row.items.append(std::move(item));
            }
            row.height += band.height;
            sectionKeeps = s.keepWithNext;
            if (s.newPageAfter) {
                place(false);
                m_placer.pageBreak();
            }
        }
        place(keepWithNext || sectionKeeps);
    }

    void placeSubreport(const ReportObject& o) {
        const std::shared_ptr<JobReport> sub = m_report.subreport(o.subreport);
        if (!sub)
            raise(errc::NoSuchSubreport, QStringLiteral("The report has no subreport %1").arg(o.subreport));
        QVector<LinkFilter> filters;
        for (const ReportObject::Link& l : o.links) {
            QString field = l.subreportField.trimmed();
            if (field.startsWith(u'{'))
                field = field.mid(1, field.size() - 2);
            const int dot = int(field.indexOf(u'.'));
            const int table = tableIndex(*sub->def, field.left(dot).trimmed());
            if (table < 0)
                raise(errc::DataFailed,
                      QStringLiteral("The subreport %1 has no table for %2").arg(o.subreport, field));
            // The parent's value reaches the subreport's query as a bound parameter.
            filters.append({table, field.mid(dot + 1).trimmed(),
                            value(l.field, false, Place{"the link of subreport", &o.subreport})});
        }
        Layout inner(*sub, m_env, m_connections, m_placer, m_x + o.x, m_page);
        try {
            inner.layOutBody(filters, false);
        } catch (FormulaError& e) {
            m_placer.endRepeats(&inner, -1);
            e.within(QStringLiteral("subreport %1").arg(sub->def->name));
            throw;
        }
    }

    const JobReport& m_report;
    RunEnvironment& m_env;
    Connections& m_connections;
    Placer& m_placer;
    double m_x;
    const ReportDefinition& m_page;
    std::unique_ptr<ReportScope> m_scope;
    std::map<QString, Formula> m_compiled;
    QHash<const Section*, int> m_printings;
};

} // namespace

std::shared_ptr<Connection> ConnectionCache::open(const QString& path, const QString& key) {
    // The file as it is now: a file replaced, written or keyed anew is opened again.
    QByteArray identity;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        identity = QByteArray::number(qulonglong(st.st_dev)) + ':' +
                   QByteArray::number(qulonglong(st.st_ino)) + ':' +
                   QByteArray::number(qlonglong(st.st_size)) + ':' +
                   QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
                   QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    auto it = m_entries.constFind(path);
    if (it != m_entries.constEnd() && !identity.isEmpty() && it->identity == identity && it->key == key)
        return it->connection;
    m_entries.remove(path);
    auto c = std::make_shared<Connection>();
    try {
        c->openReadOnly(path, key);
    } catch (const platform::Error& e) {
        raise(errc::LogOnFailed, e.description());
    }
    if (!identity.isEmpty())
        m_entries.insert(path, Entry{key, identity, c});
    return c;
}

void verifyLogOn(const JobReport& report, ConnectionCache* connections) {
    Connections cache;
    cache.shared = connections;
    if (!report.tables.isEmpty())
        readSchema(report, &cache);
}

void checkSelection(const JobReport& report, RunEnvironment& env) {
    try {
        std::optional<Schema> schema;
        Connections cache;
        cache.shared = env.connections;
        if (needsTables(report.selection) && !report.tables.isEmpty())
            schema = readSchema(report, &cache);
        ReportScope scope(report, schema ? &*schema : nullptr, env);
        try {
            ValueType type;
            compileExpression(report.selection, scope, &type);
            requireBoolean(type, QStringLiteral("The record selection"));
        } catch (FormulaError& e) {
            e.at(QStringLiteral("the record selection"));
            throw;
        }
    } catch (FormulaError& e) {
        e.within(report.def->name);
        throw;
    }
}

void checkFormula(const JobReport& report, int formula, RunEnvironment& env) {
    try {
        std::optional<Schema> schema;
        // Field names need the tables; formulas that refer to other formulas may too.
        Connections cache;
        cache.shared = env.connections;
        if (needsTables(report.formulas[formula].text) && !report.tables.isEmpty())
            schema = readSchema(report, &cache);
        ReportScope scope(report, schema ? &*schema : nullptr, env);
        scope.compile(formula);
    } catch (FormulaError& e) {
        e.within(report.def->name);
        throw;
    }
}

PageModel runReport(const JobReport& report, RunEnvironment& env) {
    PageModel model;
    model.pageSize = report.def->pageSize;
    Connections connections;
    connections.shared = env.connections;
    Placer placer(model, *report.def);
    Layout layout(report, env, connections, placer, report.def->marginLeft, *report.def);
    try {
        layout.layOutBody({}, true);
    } catch (FormulaError& e) {
        e.within(report.def->name);
        throw;
    }
    return model;
}

} // namespace platform::printengine
