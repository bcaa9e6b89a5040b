/*
 * Measures text in points and paints laid-out pages at the scale of the device they go to.
 * Wrapping and painting ask the same TextMeasure, which keeps one set of metrics per font, so text
 * is painted with the sizes it was measured with. writePdf and printPages give their device the
 * model's paper size without margins and hand it to paintAll, which runs one painter over the
 * pages and calls paintPage for each. paintAll gives back a bare reason, which those two put into
 * a sentence naming the file or the printer. Page indexes count from 0 here; only the printed
 * numbers count from 1.
 */
#include "PageModel.h"

#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

namespace platform::printengine {

namespace {
// Fonts are measured at this many device pixels per point, so widths keep their fractions.
constexpr double MeasureScale = 20.0;

bool sameFont(const FontSpec& a, const FontSpec& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.family == b.family;
}

// Holds the same four fields that sameFont compares, for example "Arial|10|1|0" for bold 10 point.
// A new field of FontSpec that changes widths belongs in both, or one font would get the metrics
// of another.
QString fontKey(const FontSpec& s) {
    return QStringLiteral("%1|%2|%3|%4").arg(s.family).arg(s.size).arg(int(s.bold)).arg(int(s.italic));
}

// A paint device of a known resolution to measure fonts against, whatever screen there is.
QPdfWriter& measureDevice() {
    // Made on first use and kept until the program ends. The buffer has to be open before the
    // writer is made on it.
    static QBuffer buffer;
    static QPdfWriter* writer = [] {
        buffer.open(QIODevice::WriteOnly);
        auto* w = new QPdfWriter(&buffer);
        // 72 * 20 = 1440 dots per inch: a 10 point font is measured at 200 pixels, and dividing by
        // MeasureScale turns the result back into points.
        w->setResolution(int(72 * MeasureScale));
        return w;
    }();
    return *writer;
}
} // namespace

// The heights are kept in points, while fm still answers in device pixels and has to be divided by
// MeasureScale. fm must stay declared before lineHeight and ascent, which are computed from it.
struct TextMeasure::Metrics {
    QFont font;
    QFontMetricsF fm;
    double lineHeight;
    double ascent;
    QHash<QString, double> widths; // short texts seen often (words, captions)
    explicit Metrics(const QFont& f)
        : font(f), fm(f, &measureDevice()), lineHeight(fm.lineSpacing() / MeasureScale),
          ascent(fm.ascent() / MeasureScale) {}
};

// One instance serves wrapping and painting, so both share its caches. These are filled without a
// lock: use it from one thread at a time.
TextMeasure& TextMeasure::instance() {
    static TextMeasure measure;
    return measure;
}

// Without hinting and kerning, letter widths grow evenly with the resolution, so a width measured
// on the measuring device also holds on a printer or in a PDF.
QFont TextMeasure::font(const FontSpec& style) const {
    QFont f(style.family);
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// The reference stays good as the cache grows: the hash holds shared pointers, so rehashing moves
// those and not the Metrics, and entries are not removed. m_last relies on this too.
TextMeasure::Metrics& TextMeasure::metrics(const FontSpec& style) {
    // Texts come in runs of one font: the last one is found without making its key.
    if (m_last && sameFont(m_lastStyle, style))
        return *m_last;
    const QString key = fontKey(style);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, std::make_shared<Metrics>(font(style)));
    m_last = it->get();
    m_lastStyle = style;
    return **it;
}

// The result is in points. Texts of up to 24 characters are remembered per font; longer ones are
// measured on each call.
double TextMeasure::width(const FontSpec& style, const QString& text) {
    Metrics& m = metrics(style);
    if (text.size() <= 24) {
        auto it = m.widths.constFind(text);
        if (it != m.widths.constEnd())
            return *it;
        const double w = m.fm.horizontalAdvance(text) / MeasureScale;
        // Bounds the memory for one font: once the table is full, new short texts are still
        // measured, only no longer remembered.
        if (m.widths.size() < 20000)
            m.widths.insert(text, w);
        return w;
    }
    return m.fm.horizontalAdvance(text) / MeasureScale;
}

double TextMeasure::lineHeight(const FontSpec& style) {
    return metrics(style).lineHeight;
}
double TextMeasure::ascent(const FontSpec& style) {
    return metrics(style).ascent;
}

// Fills each line with as many words as fit. There is at least one line, even for an empty text.
// With maxWidth of 0 or less only the hard breaks count. The numbers put in wordCuts and
// rightToLeft are indexes into the returned list; both vectors are appended to, not cleared.
QStringList TextMeasure::wrap(const FontSpec& style, const QString& text, double maxWidth,
                              QVector<int>* wordCuts, QVector<int>* rightToLeft) {
    QStringList out;
    // Hard breaks first: CR LF counts once, a lone CR or LF also breaks.
    QStringList paragraphs;
    {
        // "a\r\n\r\nb" gives "a", "" and "b": each CR takes its LF along, and the empty paragraph
        // stays as a blank line.
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != u'\r' && c != u'\n')
                continue;
            paragraphs.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        // The rest after the last break, which is empty when the text ends in one: "a\n" gives "a"
        // and "".
        paragraphs.append(text.mid(start));
    }
    // How much of a word wider than the line goes on one line: up to a mark words are written
    // with (hyphen, slash, dot, "@", underscore) where one fits, else as many letters as fit.
    const auto headOf = [&](const QString& word, bool& cut) {
        // Starts at one letter even if that is wider than the line, so the caller's loop shortens
        // the word on each pass and comes to an end.
        qsizetype fit = 1;
        while (fit < word.size() && width(style, word.left(fit + 1)) <= maxWidth)
            ++fit;
        if (fit == word.size())
            return fit;
        // Looks back from the longest piece that fits, and the mark stays at the end of its line.
        // If five letters of "ab-cdef" fit, the search passes "d" and "c", stops at n = 3 and
        // gives "ab-", leaving "cdef". A mark in first place is not used, as it would stand alone.
        for (qsizetype n = fit; n > 1; --n) {
            const QChar c = word.at(n - 1);
            if (c == u'-' || c == u'/' || c == u'.' || c == u'@' || c == u'_')
                return n;
        }
        cut = true;
        return fit;
    };
    for (const QString& para : paragraphs) {
        const qsizetype firstLine = out.size();
        // Marks the paragraph's lines once they are made.
        const auto direction = qScopeGuard([&] {
            // This also runs when the paragraph is done early by the continue below. Line numbers
            // are added in rising order, which the binary search in paintPage needs.
            if (rightToLeft && para.isRightToLeft())
                for (qsizetype line = firstLine; line < out.size(); ++line)
                    rightToLeft->append(int(line));
        });
        if (maxWidth <= 0 || width(style, para) <= maxWidth) {
            out.append(para);
            continue;
        }
        QString line;
        // Runs of spaces give empty words, so "a  b" gets both its spaces back when it is joined
        // on one line. Lines built here do not start with a space, since an empty line takes the
        // next word without one.
        const QStringList words = para.split(u' ');
        for (int w = 0; w < words.size(); ++w) {
            QString word = words.at(w);
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (width(style, candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out.append(line);
                line.clear();
            }
            // A word wider than the line.
            while (word.size() > 1 && (word.size() > 200 || width(style, word) > maxWidth)) {
                bool cut = false;
                const qsizetype n = headOf(word, cut);
                // Reached when a word, or what is left of it, is over 200 letters long but fits
                // after all. It is then kept whole as the open line.
                if (n >= word.size())
                    break;
                // The size before the append is the index the cut line is about to get.
                if (cut && wordCuts)
                    wordCuts->append(int(out.size()));
                out.append(word.left(n));
                word = word.mid(n);
            }
            // What is left of the word opens the next line, and following words may still join it.
            line = word;
        }
        out.append(line);
    }
    return out;
}

// The page counts from 1: "Page {page} of {pages}" with 2 and 5 becomes "Page 2 of 5". The closing
// brace keeps the first replacement from touching "{pages}".
QString pageNumberText(const QString& pattern, int page, int pages) {
    QString t = pattern;
    t.replace(QLatin1String("{page}"), QString::number(page));
    t.replace(QLatin1String("{pages}"), QString::number(pages));
    return t;
}

// Takes the items in their stored order, not by their place on the paper. A page outside the model
// gives an empty text. PreviewWindow::find searches what this returns.
QString PageModel::pageText(int page) const {
    QStringList lines;
    if (page < 0 || page >= pages.size())
        return {};
    for (const PageItem& item : pages[page].items) {
        if (item.kind == PageItem::Text)
            lines += item.lines;
        else if (item.kind == PageItem::PageNumber)
            lines += pageNumberText(item.lines.value(0), page + 1, int(pages.size()));
    }
    return lines.join(u'\n');
}

// Items are painted in their stored order, so a later one covers an earlier one: shading has to
// come before the text that stands on it. A page outside the model paints nothing.
void paintPage(QPainter& painter, const PageModel& model, int page, double s) {
    if (page < 0 || page >= model.pages.size())
        return;
    TextMeasure& measure = TextMeasure::instance();
    const auto scaled = [s](const QRectF& r) {
        return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
    };
    const FontSpec* fontInUse = nullptr;
    for (const PageItem& item : model.pages[page].items) {
        switch (item.kind) {
        case PageItem::Shade:
            painter.fillRect(scaled(item.rect), item.color);
            break;
        case PageItem::Line:
            // Line widths are in points as well: 0.5 at a scale of 10 is drawn 5 pixels wide.
            painter.setPen(QPen(Qt::black, item.lineWidth * s));
            painter.drawLine(QPointF(item.rect.left() * s, item.rect.top() * s),
                             QPointF(item.rect.right() * s, item.rect.bottom() * s));
            break;
        case PageItem::Box:
            painter.setPen(item.lineWidth > 0 ? QPen(Qt::black, item.lineWidth * s) : QPen(Qt::NoPen));
            painter.setBrush(item.color.isValid() ? QBrush(item.color) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Text:
        case PageItem::PageNumber: {
            if (!fontInUse || !sameFont(*fontInUse, item.font)) {
                painter.setFont(measure.font(item.font));
                painter.setPen(Qt::black);
                fontInUse = &item.font;
            }
            const double lh = measure.lineHeight(item.font);
            // drawText takes the baseline, not the top of the line, so the ascent is added to the
            // top of the rectangle.
            const double ascent = measure.ascent(item.font);
            if (item.kind == PageItem::PageNumber) {
                // The width depends on the numbers filled in, so this text is aligned while
                // painting, where Text items bring ready offsets. In a rectangle from 500 to 600,
                // a text 30 wide starts at 570 on the right and at 535 in the centre.
                const QString text = pageNumberText(item.lines.value(0), page + 1, int(model.pages.size()));
                double x = item.rect.left();
                const double w = measure.width(item.font, text);
                if (item.align & Qt::AlignRight)
                    x = item.rect.right() - w;
                else if (item.align & Qt::AlignHCenter)
                    x = item.rect.left() + (item.rect.width() - w) / 2;
                // The painter keeps its direction between items, so one left by a right-to-left
                // line must not carry over to the number.
                painter.setLayoutDirection(Qt::LeftToRight);
                painter.drawText(QPointF(x * s, (item.rect.top() + ascent) * s), text);
                break;
            }
            for (int i = 0; i < item.lines.size(); ++i) {
                // A blank line draws nothing but still counts in i, so the lines below keep their
                // distance.
                if (item.lines[i].isEmpty())
                    continue;
                // The line runs the way its paragraph does, not the way its own first word would.
                const bool rtl = std::binary_search(item.rightToLeft.begin(), item.rightToLeft.end(), i);
                painter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
                painter.drawText(QPointF((item.rect.left() + item.offsets.value(i)) * s,
                                         (item.rect.top() + i * lh + ascent) * s),
                                 item.lines[i]);
            }
            break;
        }
        }
    }
}

namespace {
// Copies come out as whole sets: two copies of three pages run 1 2 3 1 2 3. On failure, error gets
// only the reason, worded to follow a colon in the caller's sentence.
bool paintAll(QPagedPaintDevice& device, const PageModel& model, int copies, double scale, QString& error) {
    QPainter painter;
    if (!painter.begin(&device)) {
        error = QStringLiteral("the pages could not be started");
        return false;
    }
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = 0; p < model.pages.size(); ++p) {
            // begin has already opened the first page, so a new one is asked for only before the
            // later ones, five times for two copies of three pages.
            if (!first && !device.newPage()) {
                error = QStringLiteral("page %1 could not be started").arg(p + 1);
                painter.end();
                return false;
            }
            first = false;
            paintPage(painter, model, p, scale);
        }
    }
    // Ended here and not left to the destructor, because finishing can fail and only this call
    // reports it.
    if (!painter.end()) {
        error = QStringLiteral("the pages could not be finished");
        return false;
    }
    return true;
}
} // namespace

namespace {
// Why a file cannot be written there, in words that name no file but the one asked for: the file is
// written under a temporary name first, which the person never chose.
QString whyNotWritten(const QString& path, const platform::Error& e) {
    // The folder is asked first, so a reason found there wins over the number of the error.
    if (const QString why = whyFolderUnusable(QFileInfo(path).absolutePath()); !why.isEmpty())
        return why;
    switch (e.number()) {
    case platform::fileerr::DiskFull:
        return QStringLiteral("the disk that holds it is full");
    case platform::fileerr::PermissionDenied:
        return QStringLiteral("you are not allowed to write there");
    case platform::fileerr::FileInUse:
        return QStringLiteral("another program holds it");
    default: {
        // The system's words, after the name it gave them for.
        const QString said = e.description();
        // Keeps what follows the last quoted name, in lower case to fit inside a sentence: "Cannot
        // open 'x': Access denied" becomes "access denied". Without such a name the description is
        // used as it is.
        const qsizetype at = said.lastIndexOf(QStringLiteral("': "));
        return at < 0 ? said : said.mid(at + 3).toLower();
    }
    }
}
} // namespace

bool writePdf(const PageModel& model, const QString& path, int copies, const QString& title, QString& error) {
    const QString name = QDir::toNativeSeparators(path);
    const QString unusable = platform::files::whyFileNameUnusable(path);
    if (!unusable.isEmpty()) {
        error = QStringLiteral("The PDF file %1 could not be written: %2.").arg(name, unusable);
        return false;
    }
    // Painted in memory, then written beside the file under a temporary name, the owner's alone from
    // its first byte, and renamed when complete: a print that is stopped half-way never leaves a
    // damaged file under the name, and a printed record is never readable by others.
    QByteArray pdf;
    {
        // The inner block destroys the writer, then its buffer, before pdf is passed on.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        // What the file is and which program made it; no path of this computer's.
        writer.setCreator(ProgramName);
        writer.setResolution(720);
        // Without margins the origin is the corner of the paper, where the model's points start.
        // Portrait keeps the model's width as the width, for a page wider than it is high too.
        writer.setPageLayout(QPageLayout(QPageSize(model.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QString paintError;
        // A count below one still writes one copy. The scale is 720 / 72 = 10 pixels per point, so
        // it must change together with the resolution set above.
        if (!paintAll(writer, model, qMax(1, copies), 720.0 / 72.0, paintError)) {
            error = QStringLiteral("The PDF file %1 could not be written: %2.").arg(name, paintError);
            return false;
        }
    }
    try {
        platform::files::writeWholeFile(path, pdf);
    } catch (const platform::Error& e) {
        error = QStringLiteral("The PDF file %1 could not be written: %2.").arg(name, whyNotWritten(path, e));
        return false;
    }
    return true;
}

bool printPages(const PageModel& model, QPrinter& printer, QString& error) {
    // Puts the origin at the corner of the paper instead of the printable area, as the model's
    // coordinates expect.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(model.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // The printer repeats copies itself (copyCount).
    QString reason;
    // The scale follows the printer: at 600 dots per inch, one point is about 8.33 pixels.
    if (paintAll(printer, model, 1, printer.resolution() / 72.0, reason))
        return true;
    // A printer set to print into a file is named by that file, since that is where the output was
    // going.
    const QString where =
        printer.outputFileName().isEmpty()
            ? QStringLiteral("The printer %1").arg(printer.printerName())
            : QStringLiteral("The file %1").arg(QDir::toNativeSeparators(printer.outputFileName()));
    error = QStringLiteral("%1 did not take the report: %2.").arg(where, reason);
    return false;
}

// Asks the system on each call and keeps nothing, so a change of the default printer counts from
// the next print on.
QString printerSetUp() {
    return QPrinterInfo::defaultPrinter().printerName();
}

} // namespace platform::printengine
