#include "QuestionKeys.h"

#include "InputRulePlaces.h"
#include "KeysInOrder.h"
#include "Reach.h"
#include "TextBoxes.h"
#include "ToolkitInternals.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

bool s_goingElsewhere = false;
QPointer<QWidget> s_goingTo;

// How much of a long text typed meanwhile a box shows: its end, where the person is typing.
constexpr int ShownTypedCharacters = 60;
// What a question of the program's own keeps of what is typed while it is up.
constexpr const char* HeldProperty = "kvTypedWhileAsked";

// A key that types a character (a letter, a digit, a blank, punctuation), not a command's key.
bool typesText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

bool isBackspace(const QKeyEvent* key) {
    return key->key() == Qt::Key_Backspace &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// What one box, while it shows, keeps of what is typed at it.
struct Showing {
    QPointer<QMessageBox> box;
    QPointer<QWidget> from; // what had the keys when the box came up
    QPointer<QWidget> to;   // where the person was going, when known
    bool goingElsewhere = false;
    QString held;
    QString informative; // the box's own second text
};

// The text goes where the keys now go, when that is where the person was going, as typed there.
void typeWhereThePersonWent(const Showing& showing) {
    QWidget* focus = WhereKeysGoNow();
    if (!focus || (showing.from && IsWithin(showing.from, focus)))
        return; // the answer kept the person in the box they left
    if (showing.to && !IsWithin(showing.to, focus) && !IsWithin(focus, showing.to))
        return; // the keys went somewhere the person did not choose
    QWidget* target = TextBoxTakingTyping(focus);
    if (!target || BlockedByModal(target))
        return;
    QWindow* window = target->window()->windowHandle();
    for (const QChar c : showing.held) {
        toolkit::deliverKey(window, QEvent::KeyPress, 0, Qt::NoModifier, QString(c), false, 1);
        toolkit::deliverKey(window, QEvent::KeyRelease, 0, Qt::NoModifier, QString(c), false, 1);
    }
}

class Questions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                shown(box);
            return false;
        case QEvent::Hide:
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                gone(box);
            else if (isQuestionWindow(watched))
                showHeldOnQuestion(static_cast<QWidget*>(watched), QString());
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            return typedAtBox(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    void shown(QMessageBox* box) {
        Showing showing;
        showing.box = box;
        showing.from = QApplication::focusWidget();
        showing.goingElsewhere = s_goingElsewhere;
        showing.to = s_goingElsewhere ? s_goingTo : nullptr;
        showing.informative = box->informativeText();
        m_showing.append(showing);
    }

    // The box has gone: what was typed at it goes on where the person went, before the keys typed
    // after it.
    void gone(QMessageBox* box) {
        for (qsizetype i = m_showing.size() - 1; i >= 0; --i) {
            if (m_showing[i].box != box)
                continue;
            const Showing showing = m_showing.takeAt(i);
            if (showing.box)
                showing.box->setInformativeText(showing.informative);
            if (!showing.held.isEmpty() && showing.goingElsewhere)
                BeforeHeldKeys([showing] { typeWhereThePersonWent(showing); });
            return;
        }
    }

    // A key typed at the box on top: a character is kept and shown, never the answer; every other
    // key (Enter, Escape, Tab, the arrows, Alt and a letter, Ctrl+C) does what it does on the box.
    bool typedAtBox(QObject* watched, QKeyEvent* key) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (typedAtAQuestion(widget, key) || typedOnAQuestionsButton(widget, key))
            return true;
        if (m_showing.isEmpty())
            return false;
        Showing& showing = m_showing.last();
        if (!showing.box || widget->window() != showing.box)
            return false;
        if (!isBackspace(key) && !typesText(key))
            return false;
        key->accept();
        // Taken as a key, so that no shortcut acts on it: it comes back as a key press.
        if (key->type() == QEvent::ShortcutOverride)
            return true;
        if (isBackspace(key))
            showing.held.chop(1);
        else
            showing.held += key->text();
        showHeld(showing);
        return true;
    }

    static bool isQuestionWindow(const QObject* object) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        return widget && widget->isWindow() && !qobject_cast<const QMessageBox*>(widget) &&
               widget->property(QuestionWindowProperty).toBool();
    }

    // What is typed at a question of the program's own, as at a message box: a character is kept and
    // shown on the question, never its answer, and goes nowhere once it is answered. A blank on a
    // check box or an option sets it, and a box of the question's own takes what is typed into it.
    static bool typedAtAQuestion(QWidget* widget, QKeyEvent* key) {
        QWidget* window = widget->window();
        if (!isQuestionWindow(window))
            return false;
        if ((!isBackspace(key) && !typesText(key)) || TextBoxTakingTyping(widget))
            return false;
        if (key->text() == QLatin1String(" ") &&
            (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)))
            return false;
        key->accept();
        if (key->type() == QEvent::ShortcutOverride)
            return true; // taken as a key, so that no shortcut acts on it: it comes back as a press
        QString held = window->property(HeldProperty).toString();
        if (isBackspace(key))
            held.chop(1);
        else
            held += key->text();
        showHeldOnQuestion(window, held);
        return true;
    }

    // The question shows what was typed in a line of its own above its buttons, made when first
    // needed; nothing typed, the line is hidden.
    static void showHeldOnQuestion(QWidget* window, const QString& held) {
        window->setProperty(HeldProperty, held);
        auto* line = window->findChild<QLabel*>(TypedWhileAskedLabelName);
        if (held.isEmpty()) {
            if (line)
                line->hide();
            return;
        }
        if (!line) {
            line = new QLabel(window);
            line->setObjectName(TypedWhileAskedLabelName);
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            if (auto* column = qobject_cast<QBoxLayout*>(window->layout()))
                column->insertWidget(std::max(0, int(column->count()) - 1), line);
            else if (auto* grid = qobject_cast<QGridLayout*>(window->layout()))
                grid->addWidget(line, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
            else if (window->layout())
                window->layout()->addWidget(line);
        }
        line->setText(TypedWhileAskedLine(held));
        line->show();
        // The question grows to show the line whole.
        if (window->layout()) {
            window->layout()->activate();
            const QSize needed = window->sizeHint().expandedTo(window->minimumSizeHint());
            if (window->height() < needed.height() || window->width() < needed.width())
                window->resize(window->size().expandedTo(needed));
        }
    }

    // A blank or a letter typed on a push button of a file dialog or of a question of the program's
    // own presses nothing: it is taken as a key, and goes no further.
    static bool typedOnAQuestionsButton(QWidget* widget, QKeyEvent* key) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button || qobject_cast<QMessageBox*>(widget->window()) || !typesText(key))
            return false;
        QWidget* window = widget->window();
        if (!qobject_cast<QFileDialog*>(window) && !window->property(QuestionWindowProperty).toBool())
            return false;
        key->accept();
        return true;
    }

    static void showHeld(const Showing& showing) {
        if (!showing.box)
            return;
        QString text = showing.informative;
        if (!showing.held.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("\n\n");
            text += TypedWhileAskedLine(showing.held);
        }
        showing.box->setInformativeText(text);
        // What was typed reads as typed, never as markup.
        if (QLabel* label = toolkit::messageInformativeLabel(showing.box))
            label->setTextFormat(Qt::PlainText);
    }

    QList<Showing> m_showing;
};

QPointer<Questions> s_questions;

} // namespace

void installQuestionKeys() {
    s_questions = InstallInputRule<Questions>(InputRule::QuestionKeys);
}

QString TypedWhileAskedLine(const QString& typed) {
    QString shown = typed;
    if (shown.size() > ShownTypedCharacters)
        shown = QStringLiteral("...") + shown.right(ShownTypedCharacters);
    return QStringLiteral("Typed while this box was up:\n\"%1\"\nTyping does not answer it: use a button, "
                          "Enter or Escape.")
        .arg(shown);
}

KeysGoingElsewhere::KeysGoingElsewhere(QWidget* to) : m_before(s_goingElsewhere), m_toBefore(s_goingTo) {
    s_goingElsewhere = true;
    s_goingTo = to;
}

KeysGoingElsewhere::~KeysGoingElsewhere() {
    s_goingElsewhere = m_before;
    s_goingTo = m_toBefore;
}

} // namespace platform
