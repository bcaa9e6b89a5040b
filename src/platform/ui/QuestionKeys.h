#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// A question on screen is answered only by what the person means: what the toolkit's message box
// does not make sure of. Its box answers a button's letter typed without Alt, and a blank presses the
// button that has the keys: a "y" or an "n" of a name, or the blank between two words, would answer
// a question nobody has read. Here a click on a button, Enter, Escape, Alt and a button's letter, or
// the buttons moved between and Enter, answer it, at any moment; letters, digits, blanks and
// punctuation never do, whenever they are typed.
//
// What is typed while a box is up is not lost without a word either. The box shows it as it is
// typed (a Backspace takes back the last character). When the box came up as the person left a box
// for another control (see KeysGoingElsewhere) and the answer lets them go there, the text is typed
// into that control once the keys are there, as if it had been typed there, before the keys typed
// after the answer (KeysInOrder.h). Where the answer keeps them in the box they left, and for a box
// that came for any other reason (a command, a timer), it goes nowhere: the person has seen it on the
// box, and a stray letter never lands in a record.
//
// installQuestionKeys() (once, after the application object exists; InputRules.h installs it with
// the program's other rules, in their order) watches every message box of the program, whoever
// shows it.
void installQuestionKeys();

// A dialog of the program's own that asks a question with buttons (Yes, No) has this property set
// true: as on a message box and a file dialog, a blank or a letter typed on one of its buttons never
// presses it. As a message box does, it shows what is typed at it (not into a box of its own, nor a
// blank that sets a check box) in a line above its buttons (the label TypedWhileAskedLabelName,
// made when first needed), and the text goes nowhere once it is answered.
inline constexpr const char* QuestionWindowProperty = "kvQuestionWindow";
inline constexpr const char* TypedWhileAskedLabelName = "labTypedWhileAsked";

// The line a message box shows under its text while something was typed while it was up.
QString TypedWhileAskedLine(const QString& typed);

// While it lives, the person is leaving the control that has the focus for `to` (the control a
// click goes to; nullptr for the next one, as a Tab goes), and a box that comes up meanwhile is
// about that.
class KeysGoingElsewhere {
public:
    explicit KeysGoingElsewhere(QWidget* to = nullptr);
    ~KeysGoingElsewhere();
    KeysGoingElsewhere(const KeysGoingElsewhere&) = delete;
    KeysGoingElsewhere& operator=(const KeysGoingElsewhere&) = delete;

private:
    bool m_before;
    QPointer<QWidget> m_toBefore;
};

} // namespace platform
