#include "TextBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

TextLines TextBox::lines() const {
    if (!line)
        return TextLines::Many;
    return line->property(FileNameBoxProperty).toBool() ? TextLines::Name : TextLines::One;
}

bool TextBox::readOnly() const {
    return line ? line->isReadOnly() : plain ? plain->isReadOnly() : rich->isReadOnly();
}

bool TextBox::guardsCharacters() const {
    return !line || (line->echoMode() == QLineEdit::Normal && line->inputMask().isEmpty());
}

void TextBox::insert(const QString& text) const {
    if (line)
        line->insert(text);
    else if (plain)
        plain->insertPlainText(text);
    else
        rich->insertPlainText(text);
}

TextBox TextBoxOf(QObject* object) {
    TextBox box;
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && combo->isEditable())
        object = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(object)) {
        box.widget = line;
        box.line = line;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
        box.widget = plain;
        box.plain = plain;
    } else if (auto* rich = qobject_cast<QTextEdit*>(object)) {
        box.widget = rich;
        box.rich = rich;
    }
    return box;
}

QWidget* TextBoxTakingTyping(QWidget* widget) {
    const TextBox box = TextBoxOf(widget);
    if (!box || box.readOnly() || !box.widget->isEnabled() || !box.widget->isVisible())
        return nullptr;
    return box.widget;
}

} // namespace platform
