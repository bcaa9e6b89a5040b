#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// A message box is answered only by what the person means, never by what they type on. It is
// answered by a click on a button, Enter, Escape, Alt and a button's letter, or by moving between the
// buttons (Tab, the arrows) and Enter: at any moment, also the instant it comes up. Letters, digits,
// blanks and punctuation never answer it, whenever they are typed (Qt's own box would take a
// button's letter without Alt, and a blank presses the button that has the focus): a "y" or an "n"
// of a name, or the blank between two words, would answer a question nobody has read.
//
// What is typed while a box is up is not lost without a word either. The box shows it as it is
// typed (a Backspace takes back the last character). When the box came up as the person left a box
// for another control (see KeysGoingElsewhere) and the answer lets them go there, the text is typed
// into that control once the keys are there, as if it had been typed there. Where the answer keeps
// them in the box they left, and for a box that came for any other reason (a command, a timer), it
// goes nowhere: the person has seen it on the box, and a stray letter never lands in a record.
//
// What is typed after the answer is one stream with it, in the order typed, whatever happens in
// between: keys typed while what the answer sets going is done (a window that asked has gone; the
// window system may hand them over before the answer's work is done), while the keys are on their
// way (KeysOnTheirWay), or behind text still to be handed on, wait and then go where the keys are,
// after what was typed at the box; none overtakes another, and none is lost (keys the window system
// still sent to the window that went, see GoneWindowKeys.h).
//
// installTypedAhead() (once, after the application object exists; InputRules.h installs it with the
// program's other rules, in their order) watches every message box of the program, whoever shows it.
void installTypedAhead();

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
    static bool active();

private:
    bool m_before;
    QPointer<QWidget> m_toBefore;
};

// While one lives, the keys are on their way to a control: the leave check asks its question, and
// what the person left for goes on after it (the Tab sent on, the click made again, the page
// turned). Keys that come once the question has gone wait meanwhile, after what was typed at it to
// go on; when the last has ended they go on, in the order typed, where the keys then are (once a
// window has them back), as if typed there. A question that comes up meanwhile takes what is typed
// at it as any question does.
class KeysOnTheirWay {
public:
    KeysOnTheirWay();
    ~KeysOnTheirWay();
    KeysOnTheirWay(const KeysOnTheirWay&) = delete;
    KeysOnTheirWay& operator=(const KeysOnTheirWay&) = delete;

private:
    const QWidget* m_over; // the modal window that was up as the way began, or nullptr
};

} // namespace platform
