#include "TypedAhead.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace platform {
namespace {

bool s_goingElsewhere = false;

// The text box `widget` types into, when it takes typing now; nullptr otherwise (a button or a list
// would act on the letters).
QWidget* typingTarget(QWidget* widget) {
    if (!widget || !widget->isEnabled() || !widget->isVisible())
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->isReadOnly() ? nullptr : line;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable() ? typingTarget(combo->lineEdit()) : nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return rich->isReadOnly() ? nullptr : rich;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->isReadOnly() ? nullptr : spin;
    return nullptr;
}

void typeInto(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

bool isText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

KeysGoingElsewhere::KeysGoingElsewhere() : m_before(s_goingElsewhere) {
    s_goingElsewhere = true;
}

KeysGoingElsewhere::~KeysGoingElsewhere() {
    s_goingElsewhere = m_before;
}

bool KeysGoingElsewhere::active() {
    return s_goingElsewhere;
}

TypedAhead::TypedAhead(QWidget* box)
    : m_box(box), m_from(QApplication::focusWidget()), m_goingElsewhere(s_goingElsewhere) {
    m_sinceLast.start();
    qApp->installEventFilter(this);
}

TypedAhead::~TypedAhead() {
    qApp->removeEventFilter(this);
    if (m_held.isEmpty())
        return;
    // After what the box's going away has set going: the focus handed back and a click made again
    // where it was aimed (both come as the next events), the text goes where the keys now go.
    QTimer::singleShot(0, qApp, [text = m_held, from = m_from, elsewhere = m_goingElsewhere] {
        QTimer::singleShot(0, qApp, [text, from, elsewhere] {
            QWidget* focus = QApplication::focusWidget();
            if (elsewhere && focus == from)
                return; // the leave was refused: the keys were meant for another control
            if (QWidget* target = typingTarget(focus))
                typeInto(target, text);
        });
    });
}

bool TypedAhead::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Shortcut && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_box || !widget || widget->window() != m_box)
        return false;
    if (m_sinceLast.elapsed() >= SettleMs)
        return false; // the person stopped: this key is meant for the box
    if (type != QEvent::KeyPress)
        return type == QEvent::Shortcut; // an access key typed ahead presses no button
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace)
        m_held.chop(1);
    else if (isText(key))
        m_held += key->text();
    m_sinceLast.start();
    return true;
}

} // namespace platform
