#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// Where the person is in a text box: its text, the caret and what is selected, in a one-line box,
// an editable drop-down or a note. Taken before something that may move them (a question, a box
// refilled or upper-cased by the program) and put back afterwards, so that the next keys land where
// the person left off. Any other control keeps nothing.
class TypingPlace {
public:
    TypingPlace() = default;
    static TypingPlace of(QWidget* control);

    // Puts the caret and the selection back while the box shows the same text, letter case aside
    // (a code upper-cased when the box was left keeps its place); a changed text keeps the box's own.
    void restore() const;

private:
    QPointer<QWidget> m_box;
    QString m_text;
    int m_anchor = 0;   // where the selection starts from (the caret when nothing is selected)
    int m_position = 0; // the caret
};

} // namespace platform
