#pragma once

#include <QSize>

class QFont;
class QWidget;

namespace platform {

// Windows, controls and list columns are measured in twips. Those measures were laid out for a
// small dialog font whose average letter is 90 twips wide (6 pixels on a 96-dpi screen). Drawn with
// another font they keep their proportions and grow or shrink with its letters, so that a column
// or a window holds the same text: a twip is the widget's average letter width divided by 90.

// The pixels of `twips` for `widget`'s font and screen.
int twipsToPixels(const QWidget* widget, int twips);
// A size given in twips (width, height), in pixels for `widget`.
QSize twipsToPixels(const QWidget* widget, int widthTwips, int heightTwips);
// The pixels a twip takes with `widget`'s font.
double pixelsPerTwip(const QWidget* widget);

// The width of a one-line entry box that shows `sample` whole (frame and margins included).
int entryWidthFor(const QWidget* box, const QString& sample);

// What a box's characters are, for a width given in characters: ordinary text (names, places,
// descriptions), measured by the average letter, or a code (a state, an age: capitals and digits),
// measured by the widest.
enum class Characters { Text, Code };

// The width of a one-line entry box that shows `count` characters of that kind whole.
int entryWidthFor(const QWidget* box, int count, Characters kind = Characters::Text);

// The twips of one average letter: a width in characters of text is that many of them.
constexpr int TwipsPerLetter = 90;

// What a person commonly types into a long free-text box (an address, a company, a place, an
// e-mail address), in characters.
constexpr int CommonlyTypedChars = 50;

// The characters a one-line box shows whole: all its column holds (`columnSize`, 0 when not known),
// or what a person commonly types into a longer one.
constexpr int entryChars(int columnSize) {
    return columnSize > 0 && columnSize < CommonlyTypedChars ? columnSize : CommonlyTypedChars;
}

} // namespace platform
