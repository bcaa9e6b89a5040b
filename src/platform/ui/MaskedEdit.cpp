#include "MaskedEdit.h"

namespace platform {
namespace {

// For each shown position of the mask: true where the user types, false for a literal.
QVector<bool> inputPositions(const QString& mask, QChar* blank) {
    QString body = mask;
    *blank = QLatin1Char(' ');
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0 && semicolon == mask.size() - 2) {
        *blank = mask.at(semicolon + 1);
        body = mask.left(semicolon);
    }
    static const QString inputChars = QStringLiteral("AaNnXx90Dd#HhBb");
    static const QString metaChars = QStringLiteral("><!{}[]");
    QVector<bool> positions;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            positions << false;
            ++i;
        } else if (metaChars.contains(c)) {
            continue;
        } else {
            positions << inputChars.contains(c);
        }
    }
    return positions;
}

} // namespace

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent) {}

QString MaskedEdit::value() const {
    const QString mask = inputMask();
    if (mask.isEmpty())
        return text();
    QChar blank;
    const QVector<bool> positions = inputPositions(mask, &blank);
    const QString shown = displayText();
    QString out;
    for (qsizetype i = 0; i < shown.size() && i < positions.size(); ++i) {
        if (positions.at(i) && shown.at(i) != blank)
            out += shown.at(i);
    }
    return out;
}

void MaskedEdit::setValue(const QString& value) {
    setText(value);
}

QString MaskedEdit::digits() const {
    QString out;
    for (const QChar c : value())
        if (c.isDigit())
            out += c;
    return out;
}

} // namespace platform
