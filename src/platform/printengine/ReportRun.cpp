#include "ReportRun.h"

#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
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

    const QVector<QVariant>* row = nullptr;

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
            message = QStringLiteral("%1 is no function: %2").arg(name, error);
            return false;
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

    QVariant fieldValue(int slot) override { return row ? row->value(slot) : QVariant(); }
    QVariant formulaValue(int slot) override { return m_formulas[size_t(slot)].formula.evaluate(*this); }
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

    // Parses and checks formula `index` once; raises on a fault or a ring of formulas.
    ValueType compile(int index) {
        Compiled& c = m_formulas[size_t(index)];
        if (c.state == 2)
            return c.type;
        if (c.state == 1)
            raise(errc::FormulaCycle,
                  QStringLiteral("The formula %1 refers back to itself").arg(m_report.formulas[index].name));
        c.state = 1;
        c.formula = Formula::parse(m_report.formulas[index].text);
        c.type = c.formula.check(*this);
        c.state = 2;
        return c.type;
    }

private:
    struct Compiled {
        int state = 0; // 0 not yet, 1 being checked, 2 checked
        Formula formula;
        ValueType type = ValueType::Any;
    };
    const JobReport& m_report;
    const Schema* m_schema;
    RunEnvironment& m_env;
    std::vector<Compiled> m_formulas;
    std::shared_ptr<FunctionLibrary> m_library;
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

struct Band {
    double height = 0;
    QVector<PageItem> items; // y from the band's top
};

class Placer {
public:
    Placer(PageModel& model, const ReportDefinition& def) : m_model(model), m_def(def) {}

    std::function<void()> onPageStart; // places the page header
    std::function<void()> onPageEnd;   // places the page footer
    double footerHeight = 0;

    double bodyBottom() const { return m_def.pageSize.height() - m_def.marginBottom - footerHeight; }

    void startPage() {
        m_model.pages.append(Page());
        m_y = m_def.marginTop;
        m_inHeader = true;
        if (onPageStart)
            onPageStart();
        m_inHeader = false;
        m_bodyTop = m_y;
    }
    void endPage() {
        m_y = bodyBottom();
        m_inHeader = true;
        if (onPageEnd)
            onPageEnd();
        m_inHeader = false;
    }
    void place(const Band& band) {
        if (!m_inHeader && m_y + band.height > bodyBottom() + 0.01 && m_y > m_bodyTop + 0.01) {
            endPage();
            startPage();
        }
        Page& page = m_model.pages.last();
        for (PageItem item : band.items) {
            item.rect.translate(0, m_y);
            page.items.append(std::move(item));
        }
        m_y += band.height;
    }
    void pageBreak() {
        endPage();
        startPage();
    }

private:
    PageModel& m_model;
    const ReportDefinition& m_def;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_inHeader = false;
};

class Layout {
public:
    Layout(const JobReport& report, RunEnvironment& env, Connections& connections, Placer& placer, double x,
           const ReportDefinition& page)
        : m_report(report), m_env(env), m_connections(connections), m_placer(placer), m_x(x), m_page(page) {}

    // Reads, selects, sorts and lays out the body of the report (not its page header and footer).
    void run(const QVector<LinkFilter>& filters, bool mainReport) {
        const ReportDefinition& def = *m_report.def;
        std::optional<Schema> schema;
        if (!def.tables.isEmpty())
            schema = readSchema(m_report, &m_connections);
        m_scope = std::make_unique<ReportScope>(m_report, schema ? &*schema : nullptr, m_env);
        ValueType type;
        Formula selection = compileExpression(m_report.selection, *m_scope, &type);
        requireBoolean(type, QStringLiteral("The record selection"));
        std::vector<Formula> keys;
        QVector<bool> descending;
        for (const GroupDef& g : def.groups) {
            keys.push_back(compileExpression(g.expression, *m_scope));
            descending.append(g.descending);
        }
        for (const SortDef& s : def.sort) {
            keys.push_back(compileExpression(s.expression, *m_scope));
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
            m_scope->row = &r;
            if (!selection.isEmpty() && !isTrue(selection.evaluate(*m_scope)))
                continue;
            Entry e;
            for (const Formula& k : keys)
                e.keys.append(k.evaluate(*m_scope));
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

        if (mainReport) {
            m_placer.onPageStart = [this, &def] { placeSections(def.pageHeader); };
            m_placer.onPageEnd = [this, &def] { placeSections(def.pageFooter); };
            m_placer.footerHeight = 0;
            for (const Section& s : def.pageFooter)
                m_placer.footerHeight += s.height;
            m_scope->row = rows.isEmpty() ? nullptr : &rows.first().row;
            m_placer.startPage();
        }
        m_scope->row = rows.isEmpty() ? nullptr : &rows.first().row;
        placeSections(def.reportHeader);
        const int groups = int(def.groups.size());
        for (int i = 0; i < rows.size(); ++i) {
            int level = groups;
            if (i == 0)
                level = 0;
            else
                for (int g = 0; g < groups; ++g)
                    if (compareForSort(rows[i].keys[g], rows[i - 1].keys[g]) != 0) {
                        level = g;
                        break;
                    }
            if (i > 0) {
                m_scope->row = &rows[i - 1].row;
                for (int g = groups - 1; g >= level; --g)
                    placeSections(def.groups[g].footer);
            }
            m_scope->row = &rows[i].row;
            for (int g = level; g < groups; ++g)
                placeSections(def.groups[g].header);
            placeSections(def.details);
        }
        if (!rows.isEmpty())
            for (int g = groups - 1; g >= 0; --g)
                placeSections(def.groups[g].footer);
        placeSections(def.reportFooter);
        if (mainReport) {
            m_placer.endPage();
            m_placer.onPageStart = nullptr;
            m_placer.onPageEnd = nullptr;
        }
    }

private:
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

    const Formula& cached(const QString& text, bool boolean, const QString& what) {
        auto it = m_compiled.find(text + QChar(boolean ? 1 : 0));
        if (it == m_compiled.end()) {
            ValueType t;
            Formula f = compileExpression(text, *m_scope, &t);
            if (boolean)
                requireBoolean(t, what);
            it = m_compiled.emplace(text + QChar(boolean ? 1 : 0), std::move(f)).first;
        }
        return it->second;
    }

    void placeSections(const QVector<Section>& sections) {
        for (const Section& s : sections)
            placeSection(s);
    }

    void textItem(Band& band, const ReportObject& o, const QString& text) {
        TextMeasure& measure = TextMeasure::instance();
        PageItem item;
        item.kind = PageItem::Text;
        item.font = resolve(o.font);
        item.align = o.align;
        const double lh = measure.lineHeight(item.font);
        item.lines = measure.wrap(item.font, text, o.width);
        if (!o.canGrow) {
            const int fit = qMax(1, int((o.height + 0.01) / lh));
            while (item.lines.size() > fit)
                item.lines.removeLast();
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
        band.height = qMax(band.height, o.y + h);
        band.items.append(std::move(item));
    }

    void placeSection(const Section& s) {
        if (!s.suppress.trimmed().isEmpty() &&
            isTrue(cached(s.suppress, true, QStringLiteral("A suppress condition")).evaluate(*m_scope)))
            return;
        Band band;
        band.height = s.height;
        QVector<const ReportObject*> subreports;
        for (const ReportObject& o : s.objects) {
            switch (o.kind) {
            case ReportObject::Text:
                textItem(band, o, o.text);
                break;
            case ReportObject::Field:
                textItem(band, o, displayText(cached(o.expression, false, {}).evaluate(*m_scope), o.format));
                break;
            case ReportObject::PrintDate:
                textItem(band, o, displayText(m_env.printTime.date(), o.format));
                break;
            case ReportObject::PageNumber: {
                PageItem item;
                item.kind = PageItem::PageNumber;
                item.font = resolve(o.font);
                item.align = o.align;
                item.lines = QStringList{o.text};
                item.rect = QRectF(m_x + o.x, o.y, o.width, o.height);
                band.items.append(std::move(item));
                break;
            }
            case ReportObject::Line: {
                PageItem item;
                item.kind = PageItem::Line;
                item.rect = QRectF(m_x + o.x, o.y, o.width, o.height);
                item.lineWidth = o.lineWidth;
                band.items.append(std::move(item));
                break;
            }
            case ReportObject::Box: {
                PageItem item;
                item.kind = PageItem::Box;
                item.rect = QRectF(m_x + o.x, o.y, o.width, o.height);
                item.lineWidth = o.lineWidth;
                item.color = o.fill;
                band.items.append(std::move(item));
                break;
            }
            case ReportObject::Subreport:
                subreports.append(&o);
                break;
            }
        }
        if (!s.shading.trimmed().isEmpty()) {
            // Every second printing of the section is shaded while the condition holds.
            int& count = m_printings[&s];
            const bool shade = count % 2 == 1;
            ++count;
            if (shade &&
                isTrue(cached(s.shading, true, QStringLiteral("A shading condition")).evaluate(*m_scope))) {
                PageItem item;
                item.kind = PageItem::Shade;
                item.color = s.shadeColor;
                item.rect = QRectF(m_x, 0, m_page.pageSize.width() - m_page.marginRight - m_x, band.height);
                band.items.prepend(std::move(item));
            }
        }
        m_placer.place(band);
        for (const ReportObject* o : subreports)
            placeSubreport(*o);
        if (s.newPageAfter)
            m_placer.pageBreak();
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
            filters.append(
                {table, field.mid(dot + 1).trimmed(), cached(l.field, false, {}).evaluate(*m_scope)});
        }
        Layout inner(*sub, m_env, m_connections, m_placer, m_x + o.x, m_page);
        inner.run(filters, false);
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
    std::optional<Schema> schema;
    Connections cache;
    cache.shared = env.connections;
    if (needsTables(report.selection) && !report.tables.isEmpty())
        schema = readSchema(report, &cache);
    ReportScope scope(report, schema ? &*schema : nullptr, env);
    ValueType type;
    compileExpression(report.selection, scope, &type);
    requireBoolean(type, QStringLiteral("The record selection"));
}

void checkFormula(const JobReport& report, int formula, RunEnvironment& env) {
    std::optional<Schema> schema;
    // Field names need the tables; formulas that refer to other formulas may too.
    Connections cache;
    cache.shared = env.connections;
    if (needsTables(report.formulas[formula].text) && !report.tables.isEmpty())
        schema = readSchema(report, &cache);
    ReportScope scope(report, schema ? &*schema : nullptr, env);
    scope.compile(formula);
}

PageModel runReport(const JobReport& report, RunEnvironment& env) {
    PageModel model;
    model.pageSize = report.def->pageSize;
    Connections connections;
    connections.shared = env.connections;
    Placer placer(model, *report.def);
    Layout layout(report, env, connections, placer, report.def->marginLeft, *report.def);
    layout.run({}, true);
    return model;
}

} // namespace platform::printengine
