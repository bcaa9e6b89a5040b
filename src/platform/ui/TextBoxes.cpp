#include "TextBoxes.h"

#include "TypingPlace.h"
#include "platform/system/Error.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <utility>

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

using platform::passingOn;

namespace {

// Runs SelectText when the box gets the focus. A mouse click places the caret after the focus
// arrives, so after a click the selection is made once that click is done, or as the first key
// typed after it comes, when that comes first (the program was busy as the person clicked and typed
// on); after a key (Tab) it is made at once, and not again: keys typed straight after must not be
// selected and typed over.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QWidget*>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::KeyPress && std::exchange(m_afterClick, false)) {
            SelectText(box);
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            m_afterClick = false;
            // The focus went to a frame that holds the box (a workspace window's title bar was
            // pressed), or the box's workspace window went behind another: when it comes back, the
            // person is where they were. (A question or a menu gives the keys back with a reason of
            // its own, left alone below.)
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            QWidget* now = QApplication::focusWidget();
            m_toHolder = (now && now->isAncestorOf(box)) ||
                         (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                          reason != Qt::MenuBarFocusReason && behindAnother(box));
            if (m_toHolder)
                m_place = platform::TypingPlace::of(box);
            return false;
        }
        if (event->type() != QEvent::FocusIn)
            return false;
        // The keys coming back after a question, a menu, another window or the window's own frame are
        // no new visit: the box keeps the caret and the selection the person left. Tab into it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (std::exchange(m_toHolder, false) && reason != Qt::TabFocusReason &&
            reason != Qt::BacktabFocusReason) {
            m_place.restore();
            return false;
        }
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return false;
        SelectText(box);
        if (reason != Qt::MouseFocusReason)
            return false;
        m_afterClick = true;
        QTimer::singleShot(0, this, [this, box] {
            if (std::exchange(m_afterClick, false) && box->hasFocus())
                SelectText(box);
        });
        return false;
    }

private:
    // The box's workspace window is no longer the active one (the workspace takes the keys from a
    // window it puts behind another, and gives them back when it comes forward).
    static bool behindAnother(QWidget* box) {
        for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
                return !(frame->windowState() & Qt::WindowActive);
        }
        return false;
    }

    bool m_toHolder = false;
    bool m_afterClick = false; // the box got the keys by a click whose caret is placed, not replaced yet
    platform::TypingPlace m_place;
};

} // namespace

void SelectText(QWidget* control) {
    passingOn(QStringLiteral("SelectText"), [&] {
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // Selected from the end back to the start: the caret stands before the first
            // character, so a text longer than the box shows its beginning, not its end.
            const int length = int(edit->displayText().size());
            edit->setSelection(length, -length);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (combo->lineEdit())
                SelectText(combo->lineEdit());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            if (plain->toPlainText().size() <= 5)
                plain->selectAll();
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            if (rich->toPlainText().size() <= 5)
                rich->selectAll();
        }
    });
}

void SelectTextOnFocus(QWidget* box) {
    if (!box)
        return;
    QWidget* target = box;
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        target = combo->lineEdit();
    target->installEventFilter(new SelectOnFocus(target));
}

QString CaptionAsName(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}
