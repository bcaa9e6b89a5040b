#include "DisplayPatterns.h"

#include <algorithm>

namespace display {

QString applyPattern(const QString& value, const QString& pattern) {
    // Nothing stored shows nothing: never the pattern's own brackets and dashes.
    if (value.trimmed().isEmpty())
        return {};
    const QChar place = QLatin1Char('@');
    const bool fromLeft = pattern.startsWith(QLatin1Char('!'));
    const QString body = fromLeft ? pattern.mid(1) : pattern;
    const int places = int(body.count(place));
    const int size = int(value.size());
    QString out;
    out.reserve(body.size() + std::max(0, size - places));
    if (fromLeft) {
        int next = 0;
        for (const QChar c : body) {
            if (c == place)
                out += next < size ? value.at(next++) : QLatin1Char(' ');
            else
                out += c;
        }
        if (next < size) // more characters than places: behind the last place
            out.insert(int(body.lastIndexOf(place)) + 1, value.mid(next));
        return out;
    }
    // From the right: the last place takes the last character.
    int next = size - 1;
    for (int m = int(body.size()) - 1; m >= 0; --m) {
        if (body.at(m) == place)
            out.prepend(next >= 0 ? value.at(next--) : QLatin1Char(' '));
        else
            out.prepend(body.at(m));
    }
    if (next >= 0) // more characters than places: in front of the first place
        out.insert(std::max(0, int(body.indexOf(place))), value.left(next + 1));
    return out;
}

QString phone(const QString& digits) {
    return applyPattern(digits, PhonePattern);
}

QString socialSecurity(const QString& digits) {
    return applyPattern(digits, SocialSecurityPattern);
}

QString zipCode(const QString& digits) {
    return applyPattern(digits, ZipPattern);
}

QString zipCodeSplit(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.size() > 5)
        return trimmed.left(5) + QLatin1Char('-') + trimmed.mid(5);
    return value;
}

QString inputMask(const QString& mask) {
    // "#" is a digit that may be left out; characters with a meaning of their own in the boxes'
    // notation stand for themselves.
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    for (const QChar c : mask) {
        if (c == QLatin1Char('#')) {
            out += QLatin1Char('0');
        } else {
            if (special.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QStringLiteral(";_");
}

} // namespace display
