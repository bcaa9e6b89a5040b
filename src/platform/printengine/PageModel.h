#pragma once

// Laid-out pages: positioned text, lines, boxes and shading in points (1/72 inch) from the top
// left of the paper, painted the same way on a printer, a PDF file and a preview.

#include "ReportDefinition.h"
#include "platform/system/FileOperations.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace platform::printengine {

struct PageItem {
    enum Kind { Text, Line, Box, Shade, PageNumber } kind = Text;
    QRectF rect;             // Line: from the top left to the bottom right corner
    QStringList lines;       // Text: one entry per printed line; PageNumber: the pattern
    QVector<double> offsets; // Text: each line's x offset inside rect (alignment)
    FontSpec font;           // resolved: family and size always set
    Qt::Alignment align = Qt::AlignLeft;
    double lineWidth = 0.5;
    QColor color;          // Box: fill (none when invalid); Shade: fill
    double lineHeight = 0; // Text and PageNumber: the height of one line
    bool clipped = false;  // Text: lines were left out because the object cannot grow
    QVector<int> wordCuts; // Text: the lines that end inside a word too wide for the object
    // Text: the lines of right-to-left paragraphs. A paragraph runs one way on all its lines, the
    // way its first letter of a known direction sets, as an edit box on screen shows it.
    QVector<int> rightToLeft;
    bool value = false; // Text: a value of the data (a field), not a caption
};

struct Page {
    QVector<PageItem> items;
};

struct PageModel {
    QSizeF pageSize{612, 792};
    QVector<Page> pages;
    // The text of a page as printed, one line per text line (page numbers filled in).
    QString pageText(int page) const;
};

// Fonts and text measuring in points, the same for layout and painting.
class TextMeasure {
public:
    static TextMeasure& instance();
    QFont font(const FontSpec& style) const;
    double width(const FontSpec& style, const QString& text);
    double lineHeight(const FontSpec& style);
    double ascent(const FontSpec& style);
    // Breaks a text into lines no wider than `width`: at a CR LF pair, a lone CR or a lone LF,
    // and between words. A word wider than the line breaks after a hyphen, slash, dot, "@" or
    // underscore where it can, else between letters (those lines go in `wordCuts`). The lines of
    // right-to-left paragraphs go in `rightToLeft`.
    QStringList wrap(const FontSpec& style, const QString& text, double width,
                     QVector<int>* wordCuts = nullptr, QVector<int>* rightToLeft = nullptr);

private:
    struct Metrics;
    Metrics& metrics(const FontSpec& style);
    QHash<QString, std::shared_ptr<Metrics>> m_cache;
    Metrics* m_last = nullptr;
    FontSpec m_lastStyle;
};

// The text of a page-number item.
QString pageNumberText(const QString& pattern, int page, int pages);

// Paints one page on an active painter whose device has the page's paper size; `scale` is device
// pixels per point.
void paintPage(QPainter& painter, const PageModel& model, int page, double scale);

// Writes all pages `copies` times into a PDF file; false with a message on failure that names the
// file and says why. The file appears under its name only when it is complete, and only under a
// full path that a file can take (platform::files::whyFileNameUnusable).
bool writePdf(const PageModel& model, const QString& path, int copies, const QString& title, QString& error);
using platform::files::whyFolderUnusable;

// Paints all pages on a printer that is set up; false with a message on failure.
bool printPages(const PageModel& model, QPrinter& printer, QString& error);

// The printer a print goes to: the system's default printer, by its name; "" where no printer is
// set up. The engine's print and the preview's Print ask the same, and say the same without one.
QString printerSetUp();
inline const QString NoPrinterSetUp =
    QStringLiteral("No printer is set up on this computer, so nothing was printed.");

} // namespace platform::printengine
