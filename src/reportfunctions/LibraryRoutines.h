#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The library's own routines: text patterns, the stored SS-number form, value-to-text with the
// system's conventions, and dates given as text. Nothing here touches a database or shows a box.
namespace reportfunctions {

// Text the library returns from a function that failed without a box.
inline const QString LibraryErrorText = QStringLiteral("Error in CRUFLKV.DLL");
// The library's title: the caption of its boxes.
inline const QString LibraryTitle = QStringLiteral("CRUFLKV");

// True when the text reads as a number: blanks around it, an optional sign, digits with at most one
// decimal point. A text with dashes, inner blanks or letters does not.
bool readsAsNumber(const QString& text);

// The character-placeholder text format of the shared display patterns, with a "!" anywhere in
// the pattern (not itself shown) asking for the left fill.
QString formatPlaceholders(const QString& text, const QString& pattern);

// A stored SS number back to its 9 digits. The program stores the number scrambled: each of its 9
// digits becomes one letter of the alphabet "JQPZHWKMXC", the one at position (digit + 3 x place)
// modulo 10, places counted from 0. Empty text, text that reads as a number and text of another
// length come back unchanged; a 9-character text with a character outside the alphabet raises.
QString DecryptSSN(const QString& text);

// A value as text in the system's conventions: null as "" (or "0" with `asZero`), dates in the
// short date form with the time when it is not midnight, numbers with the system's decimal sign.
QString NullToString(const QVariant& value, bool asZero = false);

// The system's short date pattern, with a two-digit year widened to four digits (reports show
// full years).
QString systemShortDatePattern();
// The system's time pattern with seconds, without a time-zone name.
QString systemTimePattern();

// True when the system's short date puts the day first; nothing when its pattern names neither a
// day nor a month before the other.
std::optional<bool> systemDayFirst();

// A date given as text, month first ("3/31/2010", "03/31/2010 10:30 AM") or ISO ("2010-03-31",
// "2010-03-31 10:30:00"); nothing for any other text.
std::optional<QDateTime> dateFromText(const QString& text);

// A date read from the database: a date value, or a text in the storage form or ISO. Raises the
// type-mismatch error for anything else; nothing for null.
std::optional<QDateTime> dateFromField(const QVariant& value);

// An amount read from the database; null reads as 0. Raises the type-mismatch error for a text
// that is no number.
double amountFromField(const QVariant& value);

} // namespace reportfunctions
