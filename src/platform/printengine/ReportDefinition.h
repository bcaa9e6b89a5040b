#pragma once

// A report file read into memory. The format is described in README.md beside this file.

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace platform::printengine {

struct FontSpec {
    QString family;  // "" = the report's font
    double size = 0; // points; 0 = the report's size
    bool bold = false;
    bool italic = false;
};

struct ReportObject {
    enum Kind { Text, Field, Line, Box, PageNumber, PrintDate, Subreport } kind = Text;
    double x = 0, y = 0, width = 0, height = 0; // points, from the section's top left
    QString text;       // Text: the words; PageNumber: a pattern with {page} and {pages}
    QString expression; // Field: a formula
    QString format;     // Field and PrintDate: date format or number of decimals
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft;
    bool canGrow = false; // Text and Field: wraps and grows downwards instead of cutting off
    double lineWidth = 0.5;
    QColor fill;       // Box: no fill when invalid
    QString subreport; // Subreport: its name
    struct Link {
        QString field;          // expression in the parent, e.g. {People.ID}
        QString subreportField; // {Alias.Column} in the subreport
    };
    QVector<Link> links;
};

struct Section {
    double height = 0;
    QString suppress; // formula; true hides the section
    QString shading;  // formula; true shades every second printing of the section
    QColor shadeColor = QColor(0xE6, 0xE6, 0xE6);
    bool newPageAfter = false;
    // Printed on the same page as the section that follows it (a heading is never left alone at
    // the foot of a page). Report and group headers keep with what follows unless they say not.
    bool keepWithNext = false;
    // A report or group header printed again at the top of every page that its rows continue on.
    bool repeatOnNewPage = false;
    QVector<ReportObject> objects;
};

struct TableDef {
    QString alias;
    QString table;
    QString location;
};

struct LinkDef {
    QString fromAlias, fromColumn, toAlias, toColumn;
    bool inner = false; // false: left join
};

struct ParameterDef {
    QString name;
    int type = 4; // ParameterType
    QString defaultValue;
    QString prompt;
};

struct FormulaDef {
    QString name;
    QString text;
};

struct SortDef {
    QString expression;
    bool descending = false;
};

struct GroupDef {
    QString expression;
    bool descending = false;
    QVector<Section> header;
    QVector<Section> footer;
};

struct ReportDefinition {
    QString name;              // the file name, or the subreport's name
    QSizeF pageSize{612, 792}; // points
    double marginLeft = 36, marginTop = 36, marginRight = 36, marginBottom = 36;
    FontSpec font{QStringLiteral("DejaVu Sans"), 9, false, false};
    QVector<TableDef> tables;
    QVector<LinkDef> links;
    QVector<ParameterDef> parameters;
    QVector<FormulaDef> formulas;
    QString selection;
    QVector<SortDef> sort;
    QVector<GroupDef> groups;
    QVector<Section> reportHeader, pageHeader, details, pageFooter, reportFooter;
    QVector<std::shared_ptr<ReportDefinition>> subreports;

    // The sections of an area; group areas take the group's index. Null when there is no such area.
    const QVector<Section>* area(int type, int group) const;
    std::shared_ptr<ReportDefinition> subreport(const QString& name) const;
};

// Reads a report file. Raises ReportFileError when it is missing or is not a report of ours.
struct ReportFileError {
    bool missing;
    QString message;
};
std::shared_ptr<ReportDefinition> loadReportFile(const QString& path);
std::shared_ptr<ReportDefinition> parseReport(const QByteArray& json, const QString& name);

} // namespace platform::printengine
