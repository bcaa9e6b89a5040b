#pragma once

namespace platform {

// Keys a person types on without looking, while a message box comes up in the middle of their
// typing, are not taken as the box's answer: a "y" or an "n" of a name, a space or an Enter would
// answer a question nobody has read. A key counts as typed ahead while it follows the box's coming
// up, or the key before it, by less than SettleMs; the person's first key after a pause answers as
// usual (a click always does). What was typed ahead is not lost either: once the box has gone (and
// a click that led to it has been made again), the text goes to the text box that then has the
// focus, as if it had been typed there. Other keys typed ahead (Enter, Escape, Tab) are dropped, and
// a Backspace takes back the last letter held. A box that came up as the person left a text box
// (see KeysGoingElsewhere) had the keys on their way to where the person went: when the answer
// keeps the focus in the box that was left, they are dropped rather than typed into it.
//
// installTypedAhead() (once, after the application object exists) watches every message box of the
// program, whoever shows it.
class TypedAhead {
public:
    static constexpr int SettleMs = 700;
};

void installTypedAhead();

// While it lives, the person is leaving the control that has the focus (a click or a Tab that goes
// elsewhere), and a box that comes up meanwhile is about that.
class KeysGoingElsewhere {
public:
    KeysGoingElsewhere();
    ~KeysGoingElsewhere();
    KeysGoingElsewhere(const KeysGoingElsewhere&) = delete;
    KeysGoingElsewhere& operator=(const KeysGoingElsewhere&) = delete;
    static bool active();

private:
    bool m_before;
};

} // namespace platform
