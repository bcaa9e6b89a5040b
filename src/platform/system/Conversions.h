#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Text, number and date conversions in the forms the program shows and reads: dates month first
// ("MM/dd/yyyy"), the general date form, times such as "10:30 AM", currency such as "$1,234.50".
// Everything here uses the US English rules, whatever the desktop's locale.
namespace conv {

// The day that stands for "no date" in a date/time value: a time of day alone lies on it.
QDate zeroDate();

// A date, a time of day or both, read from a value of any kind: a QDate, QTime, QDateTime or a
// text in one of the accepted forms. Empty, null and anything else give nothing.
std::optional<QDateTime> toDateTime(const QVariant& value);
bool isDate(const QVariant& value);

// True when the value carries a time of day alone (its date part is the zero date).
bool isTimeOnly(const QDateTime& value);

// The general date form: "M/d/yyyy", then a blank and "h:mm:ss AP" when the time is not midnight;
// a time alone gives only the time.
QString generalDate(const QDateTime& value);

// Formats with a pattern of the program's own kind: "MM/dd/yyyy", "HH:mm:ss", "hh:mm" (24-hour),
// "yyyymmdd" (the sort form), "h:mm AP". Returns "" for an invalid value.
QString formatDate(const QDateTime& value, const QString& pattern);

// The database's storage form of a date/time value: "yyyy-MM-dd HH:mm:ss", a date alone at
// midnight, a time alone on the zero date.
QString toStorage(const QDateTime& value);
std::optional<QDateTime> fromStorage(const QString& text);

// A currency or number text ("$1,234.50", "-12", "1,000") as a number; nothing when it is none.
std::optional<double> parseNumber(const QString& text);

// The number a typed text begins with, read one way throughout the program: blanks (space, tab,
// CR, LF) anywhere are skipped; then an optional sign, digits with at most one decimal point, and
// an exponent ("e" or "E", an optional sign, digits) when digits follow it; the first other
// character ends the number. So "1 2" reads 12, "1e3" 1000, "+ 4" 4, "12abc" 12 and "abc" nothing.
// The characters of that number without the blanks; "" when the text begins with none.
QString leadingNumberText(const QString& text);
// Its value; 0 when the text begins with no number, and when the number is beyond a double ("1e999").
double leadingNumber(const QString& text);

// A value as text: numbers without trailing zeros, dates in the general form, null as "".
QString toText(const QVariant& value);

// "$1,234.50" from 1234.5.
QString formatCurrency(double value);

} // namespace conv
