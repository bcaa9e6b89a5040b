#include "HiddenCharacters.h"

namespace platform {
namespace {

// Walks the text by code points; `visit` gets each one with the text it stands for.
template <typename F> void forEachCodePoint(const QString& text, F&& visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), text.mid(i, 2));
            ++i;
        } else {
            visit(char32_t(c.unicode()), QString(c));
        }
    }
}

bool isLineBreakOrTab(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\t';
}

} // namespace

bool IsHiddenCharacter(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate: // half of a pair, alone
        return true;
    default:
        return false;
    }
}

bool HasHiddenCharacters(const QString& text) {
    bool hidden = false;
    forEachCodePoint(text, [&](char32_t c, const QString&) { hidden = hidden || IsHiddenCharacter(c); });
    return hidden;
}

QString WithoutHiddenCharacters(const QString& text, TextLines lines) {
    QString kept;
    kept.reserve(text.size());
    bool afterCarriageReturn = false;
    forEachCodePoint(text, [&](char32_t c, const QString& shown) {
        const bool pairedLineFeed = afterCarriageReturn && c == U'\n';
        afterCarriageReturn = c == U'\r';
        if (!IsHiddenCharacter(c)) {
            kept += shown;
        } else if (isLineBreakOrTab(c)) {
            // CR LF is one break; a note keeps each break as a line feed, a one-line box as a blank.
            if (pairedLineFeed)
                return;
            if (c == U'\t' && lines != TextLines::One)
                kept += QLatin1Char('\t');
            else if (lines == TextLines::Many)
                kept += QLatin1Char('\n');
            else
                kept += QLatin1Char(' ');
        }
    });
    return kept;
}

} // namespace platform
