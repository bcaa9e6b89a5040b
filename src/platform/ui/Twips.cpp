#include "Twips.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>
#include <cmath>

namespace platform {

namespace {

// Twips of the average letter of the font the measures were laid out for.
constexpr double DesignLetterTwips = TwipsPerLetter;

double averageLetterWidth(const QWidget* widget) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QFontMetricsF metrics(widget->font(), const_cast<QWidget*>(widget));
    return metrics.horizontalAdvance(letters) / letters.size();
}

} // namespace

double pixelsPerTwip(const QWidget* widget) {
    return averageLetterWidth(widget) / DesignLetterTwips;
}

int twipsToPixels(const QWidget* widget, int twips) {
    return int(std::lround(twips * pixelsPerTwip(widget)));
}

QSize twipsToPixels(const QWidget* widget, int widthTwips, int heightTwips) {
    const double scale = pixelsPerTwip(widget);
    return {int(std::lround(widthTwips * scale)), int(std::lround(heightTwips * scale))};
}

namespace {

// The width of an entry box whose text takes `textWidth` pixels.
int entryWidthForText(const QWidget* box, int textWidth) {
    // As a line edit works out its own size hint, with the text's width (and room for the caret).
    const QFontMetrics metrics = box->fontMetrics();
    constexpr int horizontalMargin = 2; // the line edit's own margin inside its frame
    int width = textWidth + 2 * horizontalMargin + 2;
    if (const auto* combo = qobject_cast<const QComboBox*>(box)) {
        // A drop-down box: its field and its arrow.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, metrics.height()), combo)
            .width();
    }
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (const auto* edit = qobject_cast<const QLineEdit*>(box)) {
        const QMargins margins = edit->textMargins();
        width += margins.left() + margins.right();
        if (!edit->hasFrame())
            option.lineWidth = 0;
    }
    const QSize contents(width, metrics.height());
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width();
}

} // namespace

int entryWidthFor(const QWidget* box, const QString& sample) {
    return entryWidthForText(box, box->fontMetrics().horizontalAdvance(sample));
}

int entryWidthFor(const QWidget* box, int count, Characters kind) {
    if (kind == Characters::Code)
        return entryWidthFor(box, QString(count, QLatin1Char('W')));
    return entryWidthForText(box, int(std::ceil(count * averageLetterWidth(box))));
}

} // namespace platform
