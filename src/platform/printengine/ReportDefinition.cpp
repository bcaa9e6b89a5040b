/*
 * Turns the JSON text of a report file into a ReportDefinition and answers look-ups of its areas
 * and subreports. Loading checks that the file exists, parsing checks the JSON and its format
 * marks, and one recursive reader then builds the definition from small typed readers for each
 * key. A value that breaks a checked rule raises ReportFileError at once, so the caller gets a
 * whole definition or none. Text that holds formulas is stored as it stands and not parsed here.
 */
#include "ReportDefinition.h"

#include "PrintEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>

namespace platform::printengine {

namespace {

// Ends the parse by throwing. The mark `missing` is false because the file was found and its
// content is at fault. Being noreturn, it can close a branch that would otherwise have to return a
// value.
[[noreturn]] void bad(const QString& message) {
    throw ReportFileError{false, message};
}

// An absent key and a JSON null both give the fallback, and a value of another type raises an
// error. An empty text that is present is returned as it is: "align": "" does not become "left"
// but is refused as an unknown alignment.
QString text(const QJsonObject& o, const char* key, const QString& fallback = {}) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        bad(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

// Follows the same rule as text(): absent or null gives the fallback, and a number written in
// quotes, such as "12", is refused rather than converted.
double number(const QJsonObject& o, const char* key, double fallback = 0) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        bad(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

bool flag(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    if (!v.isBool())
        bad(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

// An absent list reads as an empty one, so the loops over it need no check of their own. The types
// of the elements are left to the caller.
QJsonArray array(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        bad(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return v.toArray();
}

// Takes the value itself, not a key, so that it serves list elements too. An undefined value is no
// object either, which makes this the check for required objects; `what` names the culprit in the
// message.
QJsonObject object(const QJsonValue& v, const QString& what) {
    if (!v.isObject())
        bad(QStringLiteral("%1 must be an object").arg(what));
    return v.toObject();
}

// An absent or empty name gives the fallback, which is an invalid colour unless the caller passes
// one. A name that Qt does not know raises an error instead of quietly printing in another colour.
QColor color(const QJsonObject& o, const char* key, const QColor& fallback = {}) {
    const QString name = text(o, key);
    if (name.isEmpty())
        return fallback;
    const QColor c = QColor::fromString(name);
    if (!c.isValid())
        bad(QStringLiteral("\"%1\" is no colour").arg(name));
    return c;
}

// Keys left out stay at the empty family and size 0, the marks for taking the report's own font.
FontSpec font(const QJsonObject& o) {
    FontSpec f;
    f.family = text(o, "family");
    f.size = number(o, "size");
    f.bold = flag(o, "bold");
    f.italic = flag(o, "italic");
    return f;
}

// "Alias.Column" or "{Alias.Column}".
void splitField(QString s, QString& alias, QString& column) {
    s = s.trimmed();
    if (s.startsWith(u'{') && s.endsWith(u'}'))
        s = s.mid(1, s.size() - 2).trimmed();
    // Splits at the first dot: "{People.ID}" loses its braces and gives "People" and "ID", while
    // "A.B.C" gives "A" and "B.C". A missing dot (-1), a leading one (0) or a trailing one is
    // refused, so neither part comes out empty.
    const int dot = int(s.indexOf(u'.'));
    if (dot <= 0 || dot == s.size() - 1)
        bad(QStringLiteral("\"%1\" is not of the form Table.Field").arg(s));
    alias = s.left(dot).trimmed();
    column = s.mid(dot + 1).trimmed();
}

// Reads the keys of every kind into one structure, whatever the kind is, so a key of the wrong
// type is refused even where that kind has no use for it.
ReportObject reportObject(const QJsonObject& o) {
    ReportObject r;
    const QString type = text(o, "type");
    static const std::pair<const char*, ReportObject::Kind> kinds[] = {
        {"text", ReportObject::Text},
        {"field", ReportObject::Field},
        {"line", ReportObject::Line},
        {"box", ReportObject::Box},
        {"pageNumber", ReportObject::PageNumber},
        {"printDate", ReportObject::PrintDate},
        {"subreport", ReportObject::Subreport}};
    bool known = false;
    for (const auto& [name, kind] : kinds)
        if (type == QLatin1String(name)) {
            r.kind = kind;
            known = true;
        }
    if (!known)
        bad(QStringLiteral("Unknown object type \"%1\"").arg(type));
    r.x = number(o, "x");
    r.y = number(o, "y");
    r.width = number(o, "width");
    r.height = number(o, "height");
    // A line's own width and height keys are replaced by the distance to its end point: x 10 and
    // x2 200 give width 190. A missing x2 or y2 falls back to the start, giving 0, so a level line
    // needs x2 alone. Both can be negative when the line runs left or up.
    if (r.kind == ReportObject::Line) {
        // A line from (x, y) to (x2, y2).
        r.width = number(o, "x2", r.x) - r.x;
        r.height = number(o, "y2", r.y) - r.y;
    }
    // A page number without a text of its own gets the usual pattern; other kinds start with no
    // text.
    r.text = text(o, "text",
                  r.kind == ReportObject::PageNumber ? QStringLiteral("Page {page} of {pages}") : QString());
    r.expression = text(o, "expression");
    if (r.kind == ReportObject::Field && r.expression.trimmed().isEmpty())
        bad(QStringLiteral("A field object needs an expression"));
    r.format = text(o, "format");
    if (o.contains(QLatin1String("font")))
        r.font = font(object(o.value(QLatin1String("font")), QStringLiteral("\"font\"")));
    const QString align = text(o, "align", QStringLiteral("left"));
    if (align == u"left")
        r.align = Qt::AlignLeft;
    else if (align == u"center")
        r.align = Qt::AlignHCenter;
    else if (align == u"right")
        r.align = Qt::AlignRight;
    else
        bad(QStringLiteral("Unknown alignment \"%1\"").arg(align));
    r.canGrow = flag(o, "canGrow");
    r.lineWidth = number(o, "lineWidth", 0.5);
    r.fill = color(o, "fill");
    r.subreport = text(o, "name");
    if (r.kind == ReportObject::Subreport && r.subreport.isEmpty())
        bad(QStringLiteral("A subreport object needs the subreport's name"));
    for (const QJsonValue& l : array(o, "links")) {
        const QJsonObject lo = object(l, QStringLiteral("A subreport link"));
        ReportObject::Link link{text(lo, "field"), text(lo, "subreportField")};
        // The two parts are thrown away. The call is there for its check, so that a malformed
        // subreport field fails on loading and not during a run. The parent's side may be a longer
        // expression and is checked only for being blank.
        QString a, c;
        splitField(link.subreportField, a, c);
        if (link.field.trimmed().isEmpty())
            bad(QStringLiteral("A subreport link needs a field"));
        r.links.append(link);
    }
    return r;
}

// Headings (report and group headers) keep with what follows and may repeat on new pages.
Section section(const QJsonObject& o, bool heading) {
    Section s;
    s.height = number(o, "height");
    s.suppress = text(o, "suppress");
    s.shading = text(o, "shading");
    // The section's present colour is passed as the fallback, so the default grey survives when
    // the file names none.
    s.shadeColor = color(o, "shadeColor", s.shadeColor);
    s.newPageAfter = flag(o, "newPageAfter");
    // The key is looked for first because flag() gives false for an absent one, which would undo
    // the default for headings. A heading with "keepWithNext": false does stay free.
    s.keepWithNext = o.contains(QLatin1String("keepWithNext")) ? flag(o, "keepWithNext") : heading;
    s.repeatOnNewPage = flag(o, "repeatOnNewPage");
    if (s.repeatOnNewPage && !heading)
        bad(QStringLiteral("Only report and group headers repeat on new pages"));
    for (const QJsonValue& v : array(o, "objects"))
        s.objects.append(reportObject(object(v, QStringLiteral("An object"))));
    return s;
}

// `heading` holds for the whole list. It is passed as true for the report header and group headers
// alone; a page header counts as no heading here.
QVector<Section> sections(const QJsonObject& o, const char* key, bool heading = false) {
    QVector<Section> out;
    for (const QJsonValue& v : array(o, key))
        out.append(section(object(v, QStringLiteral("A section")), heading));
    return out;
}

// Serves the main report and, through recursion, its subreports. The order of the parts matters
// little, but each list keeps the order of the file, which callers rely on when they address
// tables or groups by index.
std::shared_ptr<ReportDefinition> report(const QJsonObject& o, const QString& name) {
    auto r = std::make_shared<ReportDefinition>();
    r->name = name;
    if (o.contains(QLatin1String("page"))) {
        const QJsonObject p = object(o.value(QLatin1String("page")), QStringLiteral("\"page\""));
        const QString size = text(p, "size", QStringLiteral("Letter"));
        QPageSize ps;
        if (size == u"Letter")
            ps = QPageSize(QPageSize::Letter);
        else if (size == u"Legal")
            ps = QPageSize(QPageSize::Legal);
        else if (size == u"A4")
            ps = QPageSize(QPageSize::A4);
        else
            bad(QStringLiteral("Unknown page size \"%1\"").arg(size));
        // The size comes in points and upright: Letter is 612 by 792, and landscape swaps it to
        // 792 by 612.
        QSizeF pts = ps.size(QPageSize::Point);
        const QString orientation = text(p, "orientation", QStringLiteral("portrait"));
        if (orientation == u"landscape")
            pts.transpose();
        else if (orientation != u"portrait")
            bad(QStringLiteral("Unknown orientation \"%1\"").arg(orientation));
        r->pageSize = pts;
        const QJsonArray m = array(p, "margins");
        // No list, or an empty one, keeps the default margins. Otherwise all four must be given,
        // since a shorter list would not tell which sides are meant.
        if (!m.isEmpty()) {
            if (m.size() != 4)
                bad(QStringLiteral("\"margins\" takes four numbers: left, top, right, bottom"));
            r->marginLeft = m.at(0).toDouble();
            r->marginTop = m.at(1).toDouble();
            r->marginRight = m.at(2).toDouble();
            r->marginBottom = m.at(3).toDouble();
        }
    }
    if (o.contains(QLatin1String("font"))) {
        const FontSpec f = font(object(o.value(QLatin1String("font")), QStringLiteral("\"font\"")));
        // Family and size replace the report's defaults only when given, because the empty and
        // zero marks have no further font to fall back on at this level.
        if (!f.family.isEmpty())
            r->font.family = f.family;
        if (f.size > 0)
            r->font.size = f.size;
        r->font.bold = f.bold;
        r->font.italic = f.italic;
    }
    for (const QJsonValue& v : array(o, "tables")) {
        const QJsonObject t = object(v, QStringLiteral("A table"));
        TableDef d{text(t, "alias"), text(t, "table"), text(t, "location")};
        if (d.table.isEmpty())
            bad(QStringLiteral("A table needs its \"table\" name"));
        // A table without an alias goes by its own name. Using one table twice therefore needs an
        // alias for at least one of the two.
        if (d.alias.isEmpty())
            d.alias = d.table;
        // Aliases are compared without regard to case: "People" and "PEOPLE" clash, as field names
        // written with either could not be told apart.
        for (const TableDef& other : r->tables)
            if (other.alias.compare(d.alias, Qt::CaseInsensitive) == 0)
                bad(QStringLiteral("The alias \"%1\" is used twice").arg(d.alias));
        r->tables.append(d);
    }
    for (const QJsonValue& v : array(o, "links")) {
        const QJsonObject l = object(v, QStringLiteral("A link"));
        LinkDef d;
        // Only the form Table.Field is checked here, not whether the alias belongs to a table of
        // the report.
        splitField(text(l, "from"), d.fromAlias, d.fromColumn);
        splitField(text(l, "to"), d.toAlias, d.toColumn);
        const QString join = text(l, "join", QStringLiteral("left"));
        if (join != u"left" && join != u"inner")
            bad(QStringLiteral("A link joins \"left\" or \"inner\", not \"%1\"").arg(join));
        d.inner = join == u"inner";
        r->links.append(d);
    }
    for (const QJsonValue& v : array(o, "parameters")) {
        const QJsonObject p = object(v, QStringLiteral("A parameter"));
        ParameterDef d;
        d.name = text(p, "name");
        const QString type = text(p, "type", QStringLiteral("string"));
        if (type == u"string")
            d.type = ParameterType::String;
        else if (type == u"number")
            d.type = ParameterType::Number;
        else if (type == u"boolean")
            d.type = ParameterType::Boolean;
        else
            bad(QStringLiteral("Unknown parameter type \"%1\"").arg(type));
        d.defaultValue = text(p, "default");
        d.prompt = text(p, "prompt");
        if (d.name.isEmpty())
            bad(QStringLiteral("A parameter needs a name"));
        r->parameters.append(d);
    }
    for (const QJsonValue& v : array(o, "formulas")) {
        const QJsonObject f = object(v, QStringLiteral("A formula"));
        FormulaDef d{text(f, "name"), text(f, "text")};
        if (d.name.isEmpty())
            bad(QStringLiteral("A formula needs a name"));
        r->formulas.append(d);
    }
    r->selection = text(o, "selection");
    for (const QJsonValue& v : array(o, "sort")) {
        const QJsonObject s = object(v, QStringLiteral("A sort field"));
        r->sort.append(SortDef{text(s, "expression"), flag(s, "descending")});
    }
    for (const QJsonValue& v : array(o, "groups")) {
        const QJsonObject g = object(v, QStringLiteral("A group"));
        GroupDef d;
        d.expression = text(g, "expression");
        if (d.expression.trimmed().isEmpty())
            bad(QStringLiteral("A group needs an expression"));
        d.descending = flag(g, "descending");
        d.header = sections(g, "header", true);
        d.footer = sections(g, "footer");
        r->groups.append(d);
    }
    // Without "areas" an empty object stands in, and the five reads below then give empty lists.
    const QJsonObject areas = o.contains(QLatin1String("areas"))
                                  ? object(o.value(QLatin1String("areas")), QStringLiteral("\"areas\""))
                                  : QJsonObject();
    r->reportHeader = sections(areas, "reportHeader", true);
    r->pageHeader = sections(areas, "pageHeader");
    r->details = sections(areas, "details");
    r->pageFooter = sections(areas, "pageFooter");
    r->reportFooter = sections(areas, "reportFooter");
    for (const QJsonValue& v : array(o, "subreports")) {
        const QJsonObject s = object(v, QStringLiteral("A subreport"));
        const QString subName = text(s, "name");
        if (subName.isEmpty())
            bad(QStringLiteral("A subreport needs a name"));
        // Calls the reader directly and not parseReport, so the nested report carries no "format"
        // or "version" of its own. A missing "report" is refused by object().
        auto sub = report(
            object(s.value(QLatin1String("report")), QStringLiteral("\"report\" of a subreport")), subName);
        // One level of nesting is the limit. The check comes after the nested report has been
        // read, when its list of subreports is known.
        if (!sub->subreports.isEmpty())
            bad(QStringLiteral("The subreport \"%1\" has subreports of its own").arg(subName));
        r->subreports.append(sub);
    }
    return r;
}

} // namespace

// The report and page areas and the details exist once, so they answer to group 0 and to no other;
// group areas need an index below the number of groups. The pointer leads into this definition and
// lasts no longer than it does.
const QVector<Section>* ReportDefinition::area(int type, int group) const {
    switch (type) {
    case SectionType::ReportHeader:
        return group == 0 ? &reportHeader : nullptr;
    case SectionType::PageHeader:
        return group == 0 ? &pageHeader : nullptr;
    case SectionType::Details:
        return group == 0 ? &details : nullptr;
    case SectionType::PageFooter:
        return group == 0 ? &pageFooter : nullptr;
    case SectionType::ReportFooter:
        return group == 0 ? &reportFooter : nullptr;
    case SectionType::GroupHeader:
        return group >= 0 && group < groups.size() ? &groups[group].header : nullptr;
    case SectionType::GroupFooter:
        return group >= 0 && group < groups.size() ? &groups[group].footer : nullptr;
    default:
        return nullptr;
    }
}

// Names are compared without regard to case, and the first match wins if two subreports share a
// name.
std::shared_ptr<ReportDefinition> ReportDefinition::subreport(const QString& wanted) const {
    for (const auto& s : subreports)
        if (s->name.compare(wanted, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

// `name` becomes the report's name and is not read from the JSON. Every failure leaves as a
// ReportFileError with `missing` false.
std::shared_ptr<ReportDefinition> parseReport(const QByteArray& json, const QString& name) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        bad(QStringLiteral("Not a report file: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        bad(QStringLiteral("Not a report file"));
    const QJsonObject root = doc.object();
    // A missing or non-text "format" reads as an empty text and fails here too, so other JSON
    // files are turned away before their keys are looked at.
    if (root.value(QLatin1String("format")).toString() != u"kv-report")
        bad(QStringLiteral("Not a report file: \"format\" must be \"kv-report\""));
    // A version that is absent or no whole number reads as 0 and is refused like any other unknown
    // one.
    if (root.value(QLatin1String("version")).toInt() != 1)
        bad(QStringLiteral("Unknown report file version"));
    return report(root, name);
}

std::shared_ptr<ReportDefinition> loadReportFile(const QString& path) {
    const QFileInfo info(path);
    // A folder at that path counts as missing as well. The mark `missing` lets the caller report
    // an absent file with another code than an unreadable one.
    if (!info.exists() || !info.isFile())
        throw ReportFileError{true, QStringLiteral("The report file %1 does not exist").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportFileError{false, QStringLiteral("The report file %1 cannot be read").arg(path)};
    // The report is named after the file with its extension and without its folder.
    return parseReport(file.readAll(), info.fileName());
}

} // namespace platform::printengine
