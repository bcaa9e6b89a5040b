/*
 * Takes a snapshot of a text control's text, caret and selection anchor, and later puts caret and
 * selection back if the same control still exists and its text differs at most in letter case.
 * Editable drop-downs are handled through their inner line edit, so restoring needs no case for
 * them.
 */
#include "TypingPlace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

// A drop-down that is not editable gives nullptr, which leaves the place empty and makes restore()
// do nothing.
QLineEdit* lineOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit*>(control);
}

} // namespace

TypingPlace TypingPlace::of(QWidget* control) {
    TypingPlace place;
    if (QLineEdit* line = lineOf(control)) {
        place.m_box = line;
        place.m_text = line->text();
        place.m_position = line->cursorPosition();
        place.m_anchor = place.m_position;
        if (line->hasSelectedText()) {
            const int start = line->selectionStart();
            // With characters 1 to 4 selected and the caret at 1, the anchor becomes 4; with the
            // caret at 4 it becomes 1.
            const int end = start + int(line->selectedText().size());
            // The caret stands at one end of the selection; the anchor at the other.
            place.m_anchor = place.m_position == start ? end : start;
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        place.m_box = plain;
        place.m_text = plain->toPlainText();
        place.m_anchor = plain->textCursor().anchor();
        place.m_position = plain->textCursor().position();
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        place.m_box = rich;
        place.m_text = rich->toPlainText();
        place.m_anchor = rich->textCursor().anchor();
        place.m_position = rich->textCursor().position();
    }
    return place;
}

void TypingPlace::restore() const {
    if (!m_box)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_box.data())) {
        if (line->text().compare(m_text, Qt::CaseInsensitive) != 0)
            return;
        if (m_anchor == m_position)
            line->setCursorPosition(m_position);
        else
            line->setSelection(m_anchor, m_position - m_anchor);
        return;
    }
    auto put = [this](auto* edit) {
        if (edit->toPlainText().compare(m_text, Qt::CaseInsensitive) != 0)
            return;
        // textCursor() returns a copy, so nothing moves in the box until setTextCursor(). The
        // first setPosition() moves anchor and caret together, the second only the caret, so their
        // order matters.
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(m_anchor);
        cursor.setPosition(m_position, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_box.data()))
        put(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(m_box.data()))
        put(rich);
}

} // namespace platform
