#pragma once

#include "platform/system/HiddenCharacters.h"

class QLineEdit;
class QObject;
class QPlainTextEdit;
class QString;
class QTextEdit;
class QWidget;

namespace platform {

// A one-line box that takes a file's name (the file dialog's) has this property set true: a tab
// typed or pasted there stays a tab, as the name is kept as typed (see TextLines::Name).
inline constexpr const char* FileNameBoxProperty = "kvFileNameBox";

// A box that takes typed text, whatever its kind: a one-line box (an editable drop-down's too), a
// plain note or a rich one; empty for anything else.
struct TextBox {
    QWidget* widget = nullptr;
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;

    explicit operator bool() const { return widget != nullptr; }
    // How it takes tabs and line breaks.
    TextLines lines() const;
    bool readOnly() const;
    // Password boxes and masked boxes take what their own rules let in.
    bool guardsCharacters() const;
    void insert(const QString& text) const;
};

// The text box `object` is, or whose box it holds (an editable drop-down).
TextBox TextBoxOf(QObject* object);

// The text box that typing into `widget` goes to (a one-line box, an editable drop-down's box, a
// note) when it takes typing now (enabled, shown, not read-only); nullptr for anything else (a
// button or a list would act on the letters).
QWidget* TextBoxTakingTyping(QWidget* widget);

} // namespace platform

// What a box shows as the person comes to it, and the name a field goes by (for every window).

// Selects the whole entry of a text box, masked box, editable combo box or rich text box; a rich
// text box holding more than 5 characters keeps its caret where the user put it. A one-line box
// keeps its caret at the start, so that it shows the beginning of its text.
void SelectText(QWidget* control);
// Has `box` call SelectText each time it gets the focus (by key or by mouse); the keys coming back
// to it after a question or another window keep what the person had selected.
void SelectTextOnFocus(QWidget* box);

// A control's caption as a name for a message: without its access-key marks ("&&" stays one "&")
// and its closing colon.
QString CaptionAsName(QString caption);
