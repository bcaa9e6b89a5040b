/*
 * Turns stored values into report text and text back into numbers and dates. What it writes
 * follows the system's locale, through QLocale, while what it reads has fixed forms whatever the
 * locale is. readsAsNumber decides for both DecryptSSN and amountFromField whether a text is
 * numeric, and dateFromField falls back on dateFromText when the storage form does not fit. Input
 * that cannot be read is either returned as nothing or raised as platform::Error, which the
 * functions in Ufx trap.
 */
#include "LibraryRoutines.h"

#include "platform/system/Conversions.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace reportfunctions {

namespace {

// The scrambled form of a stored SS number (see DecryptSSN).
const QString ScrambleAlphabet = QStringLiteral("JQPZHWKMXC");
constexpr int ScramblePlaceStep = 3;

platform::Error typeMismatch(const QString& what) {
    return platform::Error(platform::dberr::TypeMismatch, QStringLiteral("Type mismatch: %1").arg(what));
}

} // namespace

bool readsAsNumber(const QString& text) {
    // Takes "12.", ".5" and " -3 "; refuses an empty text, a lone point, "1,000" and "1e5".
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

// Brings the mark to the front and drops repeats, so applyPattern meets it in one place only:
// "@@@!-@@" becomes "!@@@-@@".
QString formatPlaceholders(const QString& text, const QString& pattern) {
    if (!pattern.contains(QLatin1Char('!')))
        return display::applyPattern(text, pattern);
    QString body = pattern;
    body.remove(QLatin1Char('!'));
    return display::applyPattern(text, QLatin1Char('!') + body);
}

QString DecryptSSN(const QString& text) {
    return platform::passingOn(QStringLiteral("DecryptSSN"), [&] {
        if (text.isEmpty() || readsAsNumber(text) || text.size() != 9)
            return text;
        QString digits;
        for (int place = 0; place < 9; ++place) {
            // Lower-case letters are read like upper-case ones.
            const auto index = ScrambleAlphabet.indexOf(text.at(place).toUpper());
            if (index < 0)
                throw platform::Error(5, QStringLiteral("Invalid procedure call or argument: '%1' is not a "
                                                        "stored social-security number.")
                                             .arg(text));
            // Undoes position = (digit + 3 x place) modulo 10. The remainder of a negative number
            // is negative in C++, hence the added 10: "J" has index 0, so at place 1 it gives -3,
            // then 7, and (7 + 3) modulo 10 is 0 again.
            const int digit = ((int(index) - ScramblePlaceStep * place) % 10 + 10) % 10;
            digits += QChar(u'0' + digit);
        }
        return digits;
    });
}

QString systemShortDatePattern() {
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // The look-arounds match only a year of exactly two letters: "M/d/yy" becomes "M/d/yyyy",
    // while "yyyy" stays.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    pattern.replace(twoDigitYear, QStringLiteral("yyyy"));
    return pattern;
}

QString systemTimePattern() {
    QString pattern = QLocale().timeFormat(QLocale::LongFormat);
    // Takes the blanks around the zone along with it: "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return pattern.replace(zone, QString()).trimmed();
}

QString NullToString(const QVariant& value, bool asZero) {
    if (!value.isValid() || value.isNull())
        return asZero ? QStringLiteral("0") : QString();
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime when = value.toDateTime();
        QString text = locale.toString(when.date(), systemShortDatePattern());
        // Midnight counts as a date without a time, so a moment stored at exactly 00:00 shows its
        // day only.
        if (when.time() != QTime(0, 0))
            text += QLatin1Char(' ') + locale.toString(when.time(), systemTimePattern());
        return text;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3. The
        // separators between thousands are taken out again.
        QString text = locale.toString(value.toDouble(), 'g', 15);
        return text.remove(locale.groupSeparator());
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

std::optional<bool> systemDayFirst() {
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // The first of the three letters decides: "d.M.yyyy" gives true, "M/d/yyyy" and also
    // "yyyy-MM-dd" give false.
    for (const QChar c : pattern) {
        if (c == QLatin1Char('d'))
            return true;
        if (c == QLatin1Char('M') || c == QLatin1Char('y'))
            return false;
    }
    return std::nullopt;
}

std::optional<QDateTime> dateFromText(const QString& text) {
    static const QRegularExpression monthFirst(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/"
                       "(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    // Groups that did not take part in the match capture an empty text, which toInt turns into 0;
    // a date without a time is therefore midnight.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QString half;
    if (const auto m = monthFirst.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
        half = m.captured(7).toUpper();
    } else if (const auto i = iso.match(text); i.hasMatch()) {
        year = i.captured(1).toInt();
        month = i.captured(2).toInt();
        day = i.captured(3).toInt();
        hour = i.captured(4).toInt();
        minute = i.captured(5).toInt();
        second = i.captured(6).toInt();
    } else {
        return std::nullopt;
    }
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 10 PM becomes 22.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Refuses days such as 2/30/2010. "31/3/2010" fails here as month 31; it is not retried with
    // the day first.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDateTime> dateFromField(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const QDateTime when = value.toDateTime();
        if (when.isValid())
            return when;
    } else if (value.typeId() == QMetaType::QString) {
        if (auto stored = conv::fromStorage(value.toString()))
            return stored;
        if (auto iso = dateFromText(value.toString()))
            return iso;
    }
    // Also reached by a date value that is itself invalid, not only by other types and unreadable
    // texts.
    throw typeMismatch(QStringLiteral("'%1' is not a date.").arg(value.toString()));
}

double amountFromField(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        if (readsAsNumber(value.toString()))
            return value.toString().trimmed().toDouble();
        throw typeMismatch(QStringLiteral("'%1' is not an amount.").arg(value.toString()));
    }
}

} // namespace reportfunctions
