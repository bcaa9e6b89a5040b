#include "MaskedEdit.h"

#include "Twips.h"

#include <QMouseEvent>

#include <algorithm>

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

// The widest character a place of the mask takes: a digit for digit places, a capital for others.
QChar widestFor(QChar place) {
    static const QString digitPlaces = QStringLiteral("90Dd#");
    return digitPlaces.contains(place) ? QLatin1Char('0') : QLatin1Char('W');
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

QString MaskedEdit::widestText() const {
    const QString mask = inputMask();
    QChar blank;
    const QVector<bool> positions = inputPositions(mask, &blank);
    // The shown text has one character per place; the mask's own characters say what each takes.
    QString body = mask;
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0 && semicolon == mask.size() - 2)
        body = mask.left(semicolon);
    static const QString metaChars = QStringLiteral("><!{}[]");
    QString out;
    for (qsizetype i = 0; i < body.size() && out.size() < positions.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\\') && i + 1 < body.size())
            out += body.at(++i);
        else if (!metaChars.contains(c))
            out += positions.at(out.size()) ? widestFor(c) : c;
    }
    return out;
}

QSize MaskedEdit::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    if (!inputMask().isEmpty())
        hint.setWidth(entryWidthFor(this, widestText()));
    return hint;
}

QSize MaskedEdit::minimumSizeHint() const {
    QSize hint = QLineEdit::minimumSizeHint();
    if (!inputMask().isEmpty())
        hint.setWidth(std::max(hint.width(), entryWidthFor(this, widestText())));
    return hint;
}

// A click into an empty box starts the typing at its first place. The blanks of the mask look like
// room to type anywhere, but from the middle of an empty mask the digits typed find no place and are
// dropped without a sign (a time clicked at its end took only its "am").
void MaskedEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && value().isEmpty() && !hasSelectedText())
        setCursorPosition(0);
}

} // namespace platform
