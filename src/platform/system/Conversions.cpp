/*
 * Turns loosely typed values and user text into dates, times and numbers, and writes them back as
 * display or storage text. Date input goes through toDateTime, which converts by variant type and,
 * for text, tries the strict storage form, then the date forms, the time forms and last a date
 * followed by a time. A bare time is carried on the day given by zeroDate, and generalDate relies
 * on that same day to leave the date out again. Text that cannot be read gives an empty optional,
 * except in the leading-number pair, which gives "" or 0.
 */
#include "Conversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <cmath>

namespace conv {
namespace {

const QLocale& us() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Date forms accepted when a text is read as a date; month first, as the program shows them.
constexpr std::array dateForms = {
    "M/d/yyyy",     "M/d/yy",      "M-d-yyyy",    "M-d-yy",     "yyyy-M-d",   "yyyy/M/d",   "M.d.yyyy",
    "MMMM d, yyyy", "MMMM d yyyy", "MMM d, yyyy", "MMM d yyyy", "d-MMM-yyyy", "d MMM yyyy", "d MMMM yyyy",
};
// The forms without AM/PM need minutes, so "3 PM" is a time while a bare "3" is not.
constexpr std::array timeForms = {
    "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP", "H:mm:ss", "H:mm", "h AP", "hAP",
};

std::optional<QDate> readDate(const QString& text) {
    for (const char* form : dateForms) {
        QDate d = us().toDate(text, QString::fromLatin1(form));
        if (d.isValid()) {
            // Two-digit years: 30 and above are the 1900s, as the system's default window does.
            if (QString::fromLatin1(form).endsWith(QLatin1String("yy")) &&
                !QString::fromLatin1(form).endsWith(QLatin1String("yyyy"))) {
                // Only the last two digits are kept, so the century Qt assumed does not matter:
                // "1/2/29" becomes 2029 and "1/2/30" becomes 1930.
                int year = d.year() % 100;
                d.setDate(year < 30 ? 2000 + year : 1900 + year, d.month(), d.day());
            }
            return d;
        }
    }
    return std::nullopt;
}

std::optional<QTime> readTime(const QString& text) {
    for (const char* form : timeForms) {
        QTime t = us().toTime(text.toUpper(), QString::fromLatin1(form));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

} // namespace

// The day that stands for "no date". A real value on this day cannot be told from a bare time.
QDate zeroDate() {
    return QDate(1899, 12, 30);
}

std::optional<QDateTime> toDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Numbers fall to the default and are refused; they are not taken as day counts.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        QDate d = value.toDate();
        return d.isValid() ? std::optional(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    case QMetaType::QTime: {
        QTime t = value.toTime();
        return t.isValid() ? std::optional(QDateTime(zeroDate(), t)) : std::nullopt;
    }
    case QMetaType::QString:
        break;
    default:
        return std::nullopt;
    }
    // Runs of blanks shrink to one, which the forms with blanks and the split below count on.
    const QString text = value.toString().simplified();
    if (text.isEmpty())
        return std::nullopt;
    if (auto stored = fromStorage(text))
        return stored;
    if (auto d = readDate(text))
        return QDateTime(*d, QTime(0, 0));
    if (auto t = readTime(text))
        return QDateTime(zeroDate(), *t);
    // A date followed by a time: split at the first blank after the date part.
    const int split = text.indexOf(QLatin1Char(' '));
    // Each blank is tried in turn because a date may hold blanks itself: "March 5, 2024 2:30 PM"
    // fails at "March" and "March 5,", then splits after "2024".
    for (int at = split; at > 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        auto d = readDate(text.left(at));
        auto t = readTime(text.mid(at + 1));
        if (d && t)
            return QDateTime(*d, *t);
    }
    return std::nullopt;
}

bool isDate(const QVariant& value) {
    return toDateTime(value).has_value();
}

bool isTimeOnly(const QDateTime& value) {
    return value.date() == zeroDate();
}

QString generalDate(const QDateTime& value) {
    if (!value.isValid())
        return {};
    const QString time = us().toString(value.time(), QStringLiteral("h:mm:ss AP"));
    // Tested before midnight, so that midnight on the zero day shows as "12:00:00 AM" and not as a
    // date.
    if (isTimeOnly(value))
        return time;
    const QString date = us().toString(value.date(), QStringLiteral("M/d/yyyy"));
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + time;
}

QString formatDate(const QDateTime& value, const QString& pattern) {
    if (!value.isValid())
        return {};
    // In a Qt pattern "mm" means minutes: passed on as it is, this one would turn 2024-03-05 14:30
    // into "20243005". Patterns other than these two must already be in Qt's notation.
    if (pattern == QLatin1String("yyyymmdd"))
        return value.date().toString(QStringLiteral("yyyyMMdd"));
    if (pattern == QLatin1String("hh:mm"))
        return value.time().toString(QStringLiteral("HH:mm"));
    return us().toString(value, pattern);
}

// The date is written even for a bare time, so 14:30 is stored as "1899-12-30 14:30:00" and is
// still time-only when fromStorage reads it. Milliseconds are lost.
QString toStorage(const QDateTime& value) {
    if (!value.isValid())
        return {};
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> fromStorage(const QString& text) {
    // Read for every date of every row the database returns: parse the fixed form by hand.
    const int n = int(text.size());
    // The accepted lengths are date, date with minutes, and date with seconds or more. This test
    // also keeps the unchecked text.at() calls below within the text.
    if (n != 10 && n != 16 && n < 19)
        return std::nullopt;
    auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            out = out * 10 + (c.unicode() - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!digits(0, 4, y) || text.at(4) != QLatin1Char('-') || !digits(5, 2, mo) ||
        text.at(7) != QLatin1Char('-') || !digits(8, 2, d))
        return std::nullopt;
    if (n > 10) {
        const QChar sep = text.at(10);
        if ((sep != QLatin1Char(' ') && sep != QLatin1Char('T')) || !digits(11, 2, h) ||
            text.at(13) != QLatin1Char(':') || !digits(14, 2, mi))
            return std::nullopt;
        if (n > 16) {
            if (text.at(16) != QLatin1Char(':') || !digits(17, 2, sec))
                return std::nullopt;
            // A zone suffix such as "Z" or "+02:00" makes the whole text fail here.
            if (n > 19) { // fractions of a second are dropped
                if (text.at(19) != QLatin1Char('.'))
                    return std::nullopt;
                for (int i = 20; i < n; ++i)
                    if (!text.at(i).isDigit())
                        return std::nullopt;
            }
        }
    }
    // The digits alone prove no real date: "2024-02-30" and an hour of 24 are refused here.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// Parentheses and a minus each flip the sign: "($1,234.50)" gives -1234.5 and "(-5)" gives 5. The
// minus must come before the dollar sign, so "-$5" is read and "$-5" is not.
std::optional<double> parseNumber(const QString& text) {
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    if (s.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        s = s.mid(1).trimmed();
    }
    s.remove(QLatin1Char('$'));
    s = s.trimmed();
    // Commas must part exact groups of three: "1,234" passes, "12,34" does not. The pattern would
    // also match "" and ".", hence the separate tests.
    static const QRegularExpression grouped(QStringLiteral(R"(^(\d{1,3}(,\d{3})*|\d*)(\.\d*)?$)"));
    if (s.isEmpty() || s == QLatin1String(".") || !grouped.match(s).hasMatch())
        return std::nullopt;
    s.remove(QLatin1Char(','));
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

// Takes the longest number the text starts with, after removing blanks everywhere: "1 2.5kg" gives
// "12.5", while "-" or "abc" gives "".
QString leadingNumberText(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            s += c;
    qsizetype end = 0;
    const auto isDigit = [&](qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
    const auto digits = [&](qsizetype& i) {
        const qsizetype start = i;
        while (isDigit(i))
            ++i;
        return i > start;
    };
    if (end < s.size() && (s[end] == u'+' || s[end] == u'-'))
        ++end;
    bool any = digits(end);
    if (end < s.size() && s[end] == u'.') {
        ++end;
        // digits() must stand first: with `any` in front, the short circuit would skip it and
        // "1.25" would end at "1.".
        any = digits(end) || any;
    }
    if (!any)
        return {};
    // An exponent counts only when digits follow it: "2e" is 2.
    if (end < s.size() && (s[end] == u'e' || s[end] == u'E')) {
        // Moves its own index, so that "2e+" leaves `end` after the 2.
        qsizetype exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == u'+' || s[exponent] == u'-'))
            ++exponent;
        if (digits(exponent))
            end = exponent;
    }
    return s.left(end);
}

// A result of 0 can also mean no number or one too large, such as "1e999"; parseNumber tells a
// failure apart.
double leadingNumber(const QString& text) {
    bool ok = false;
    const double value = leadingNumberText(text).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString toText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // Whole values print without an exponent. The limit also keeps the cast within range and
        // sends infinity to the line below.
        if (std::floor(v) == v && std::abs(v) < 1e15)
            return QString::number(static_cast<long long>(v));
        // Limiting the digits hides binary rounding: a float 0.1 prints as "0.1", not with the
        // stray digits it gains as a double.
        return QString::number(v, 'g', value.typeId() == QMetaType::Float ? 7 : 15);
    }
    case QMetaType::QDateTime:
        return generalDate(value.toDateTime());
    case QMetaType::QDate:
        return generalDate(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return generalDate(QDateTime(zeroDate(), value.toTime()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// Negative amounts get parentheses in place of a minus: -1234.5 gives "($1,234.50)", which
// parseNumber reads back. The sign is judged before rounding, so -0.001 gives "($0.00)".
QString formatCurrency(double value) {
    QString s = us().toString(std::abs(value), 'f', 2);
    s.prepend(QLatin1Char('$'));
    return value < 0 ? QStringLiteral("($%1)").arg(s.mid(1)) : s;
}

} // namespace conv
