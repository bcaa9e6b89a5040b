#include "TypedAhead.h"

#include "ControlUtilities.h"
#include "InputRulePlaces.h"
#include "TextBoxes.h"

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
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace platform {
namespace {

bool s_goingElsewhere = false;
QPointer<QWidget> s_goingTo;

// How much of a long text typed meanwhile a box shows: its end, where the person is typing.
constexpr int ShownTypedCharacters = 60;
// What a question of the program's own keeps of what is typed while it is up.
constexpr const char* HeldProperty = "kvTypedWhileAsked";

void typeInto(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// A key that types a character (a letter, a digit, a blank, punctuation), not a command's key.
bool typesText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// What was typed at a box to go on where the person went.
struct HandOn {
    QPointer<QWidget> from; // what had the keys when the box came up
    QPointer<QWidget> to;   // where the person was going, when known
    QString held;
};

// What one box, while it shows, keeps of what is typed.
struct Showing {
    QPointer<QMessageBox> box;
    HandOn handOn;
    bool goingElsewhere = false;
    QString informative; // the box's own second text
};

// One step of what the person typed while the keys were on their way: a key as it came, or what
// was typed at a box to go on where they went.
struct Waiting {
    std::shared_ptr<const QKeyEvent> key;
    QPointer<QWidget> addressed; // the control a key was sent to when that was not where the keys were
    std::optional<HandOn> handOn;
};

// Where a key typed now goes, as the application delivers it: to a control that grabs the keys, a
// pop-up's, the focus; nullptr while no window has them (or only one that has gone).
QWidget* whereKeysGo() {
    QWidget* keys = QWidget::keyboardGrabber();
    if (!keys) {
        if (QWidget* popup = QApplication::activePopupWidget())
            keys = popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (!keys)
        keys = QApplication::focusWidget();
    return keys && keys->isVisible() ? keys : nullptr;
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                shown(box);
            // A window that asks comes up while keys wait: they were typed at it.
            if (auto* window = qobject_cast<QWidget*>(watched);
                window && window->isWindow() && window->isModal() && !m_waiting.isEmpty())
                goOnSoon();
            return false;
        case QEvent::Hide:
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                gone(box);
            else if (isQuestionWindow(watched))
                showHeldOnQuestion(static_cast<QWidget*>(watched), QString());
            if (auto* window = qobject_cast<QWidget*>(watched);
                window && window->isWindow() && window->isModal())
                modalGone();
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (keyWaits(watched, key))
                return true;
            return event->type() != QEvent::KeyRelease && typedAtBox(watched, key);
        }
        default:
            return false;
        }
    }

public:
    void wayBegins(const QWidget* over) { m_ways.append(over); }

    // What waits goes on now; when the way ends while a key that waited goes on (it left a checked
    // box), once that key is done.
    void wayEnds(const QWidget* over) {
        m_ways.removeOne(over);
        if (!m_ways.isEmpty())
            return;
        if (m_goingOnDepth == 0)
            goOn();
        else
            goOnSoon();
    }

private:
    void shown(QMessageBox* box) {
        Showing showing;
        showing.box = box;
        showing.handOn.from = QApplication::focusWidget();
        showing.goingElsewhere = s_goingElsewhere;
        showing.handOn.to = s_goingElsewhere ? s_goingTo : nullptr;
        showing.informative = box->informativeText();
        m_showing.append(showing);
    }

    // The box has gone: what was typed at it to go on comes before every key still waiting, which
    // were all typed after it.
    void gone(QMessageBox* box) {
        for (qsizetype i = m_showing.size() - 1; i >= 0; --i) {
            if (m_showing[i].box != box)
                continue;
            const Showing showing = m_showing.takeAt(i);
            if (showing.box)
                showing.box->setInformativeText(showing.informative);
            if (!showing.handOn.held.isEmpty() && showing.goingElsewhere)
                m_waiting.prepend(Waiting{nullptr, nullptr, showing.handOn});
            return;
        }
    }

    // A window that asked has gone: what its answer sets going (a record saved and closed, a
    // window opened) is done before the turn of the event loop that follows, and keys typed
    // meanwhile (the window system may hand them over before then) wait until that turn, to go
    // on where the keys are then.
    void modalGone() {
        m_modalGone = true;
        goOnSoon();
    }

    // A window that came up after the keys set out and takes them (a question, a menu): keys typed
    // at it are its own.
    bool cameMeanwhile(const QWidget* window) const {
        if (!window || !window->isVisible())
            return false;
        return window == QApplication::activePopupWidget() ||
               (window == QApplication::activeModalWidget() && !m_ways.contains(window));
    }

    // Whether a key typed at `widget` must wait: behind keys that wait already, while what a window
    // that asked set going is not done, and while the keys are on their way (unless it is typed at
    // a question come meanwhile).
    bool mustWait(const QWidget* widget) const {
        if (!m_waiting.isEmpty() || m_modalGone)
            return true;
        return !m_ways.isEmpty() && !cameMeanwhile(widget->window());
    }

    // A key as it comes from the window system (or the person's tests of it). Keys the program sends
    // itself (what goes on after a question, these keys going on) are not typing and pass.
    bool keyWaits(QObject* watched, QKeyEvent* key) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const bool shortcutOverride = key->type() == QEvent::ShortcutOverride;
        if (shortcutOverride) {
            // The first one after a key goes on is that key's own, asked before it acts.
            if (m_ownOverride) {
                m_ownOverride = false;
                return false;
            }
        } else if (key == m_goingOn || !key->spontaneous()) {
            m_ownOverride = false;
            return false;
        }
        if (!mustWait(widget))
            return false;
        if (shortcutOverride) {
            // Taken as a key, so that no shortcut acts on it now: it acts when the key goes on.
            key->accept();
            return true;
        }
        std::shared_ptr<const QKeyEvent> kept(key->clone());
        // A key comes to the control that has the keys of its window; one sent to another control
        // goes there.
        const bool hadKeys = widget->isWindow() || widget == widget->window()->focusWidget() ||
                             widget == QApplication::focusWidget() || !widget->window()->isVisible();
        m_waiting.append(Waiting{kept, hadKeys ? nullptr : widget, std::nullopt});
        if (m_ways.isEmpty())
            goOnSoon();
        return true;
    }

    void goOnSoon() {
        if (m_goOnPosted)
            return;
        m_goOnPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_goOnPosted = false;
            m_modalGone = false;
            goOn();
        });
    }

    // What waits goes on, in order, where the keys are: once the last way has ended and a window has
    // the keys (waited for a moment: one that gets them back only when the window system makes it
    // active again), or at once when a question has come up meanwhile, which is typed at. It stops
    // when another way begins (a key that goes on leaves a checked box), and goes on when that ends.
    // `keysGaveUp`: no window got the keys back in time; what waits goes only where it was sent.
    void goOn(bool keysGaveUp = false) {
        while (!m_waiting.isEmpty()) {
            QWidget* keys = whereKeysGo();
            if (!m_ways.isEmpty() && !(keys && cameMeanwhile(keys->window())))
                return;
            if (!keys && !keysGaveUp) {
                waitForKeys();
                return;
            }
            const Waiting next = m_waiting.takeFirst();
            ++m_goingOnDepth;
            if (next.handOn) {
                typeWhereThePersonWent(*next.handOn, keys);
            } else if (QWidget* target = next.addressed ? next.addressed.data() : keys) {
                const std::unique_ptr<QKeyEvent> key(next.key->clone());
                m_goingOn = key.get();
                m_ownOverride = key->type() == QEvent::KeyPress;
                QApplication::sendEvent(target, key.get());
                m_goingOn = nullptr;
                m_ownOverride = false;
            }
            --m_goingOnDepth;
        }
    }

    // No window has the keys yet: a moment for the window system to hand them back. Told while the
    // toolkit is still handing the activation over, the keys go on only on the next turn of the
    // event loop: what they set going (a window closed, a question asked) must not happen under it.
    void waitForKeys() {
        if (m_keysBack)
            return;
        auto* waiting = new QObject(this);
        m_keysBack = waiting;
        const auto over = [this, waiting] {
            if (m_keysBack != waiting)
                return false;
            m_keysBack = nullptr;
            waiting->deleteLater();
            return true;
        };
        QObject::connect(qApp, &QApplication::focusChanged, waiting, [this, over](QWidget*, QWidget* now) {
            if (now && over())
                goOnSoon();
        });
        QTimer::singleShot(FocusBackMs, waiting, [this, over] {
            if (over())
                goOn(true);
        });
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
        const bool backspace =
            key->key() == Qt::Key_Backspace &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!backspace && !typesText(key))
            return false;
        if (key->type() == QEvent::ShortcutOverride) {
            // Taken as a key, so that no shortcut acts on it: it comes back as a key press.
            key->accept();
            return true;
        }
        if (backspace)
            showing.handOn.held.chop(1);
        else
            showing.handOn.held += key->text();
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
        const bool backspace =
            key->key() == Qt::Key_Backspace &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if ((!backspace && !typesText(key)) || TextBoxTakingTyping(widget))
            return false;
        if (key->text() == QLatin1String(" ") &&
            (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)))
            return false;
        key->accept();
        if (key->type() == QEvent::ShortcutOverride)
            return true; // taken as a key, so that no shortcut acts on it: it comes back as a press
        QString held = window->property(HeldProperty).toString();
        if (backspace)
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
        if (!showing.handOn.held.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("\n\n");
            text += TypedWhileAskedLine(showing.handOn.held);
        }
        showing.box->setInformativeText(text);
        // What was typed reads as typed, never as markup.
        if (auto* label = showing.box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }

    // The text goes where the keys now go (`focus`), when that is where the person was going.
    static void typeWhereThePersonWent(const HandOn& handOn, QWidget* focus) {
        if (!focus || (handOn.from && IsWithin(handOn.from, focus)))
            return; // the answer kept the person in the box they left
        if (handOn.to && !IsWithin(handOn.to, focus) && !IsWithin(focus, handOn.to))
            return; // the keys went somewhere the person did not choose
        QWidget* target = TextBoxTakingTyping(focus);
        if (!target || BlockedByModal(target))
            return;
        typeInto(target, handOn.held);
    }

    static constexpr int FocusBackMs = 2000;

    QList<Showing> m_showing;
    // What the person typed that has not gone on yet, in the order typed.
    QList<Waiting> m_waiting;
    // The ways the keys are on (KeysOnTheirWay), each by the modal window that was up as it began.
    QList<const QWidget*> m_ways;
    bool m_goOnPosted = false;
    bool m_modalGone = false;     // until the turn of the event loop after a window that asked went
    QPointer<QObject> m_keysBack; // while a window is waited for to get the keys back
    int m_goingOnDepth = 0;       // while what waited goes on
    const QKeyEvent* m_goingOn = nullptr;
    bool m_ownOverride = false;
};

QPointer<Guard> s_guard;

} // namespace

void installTypedAhead() {
    if (s_guard || !qApp)
        return;
    s_guard = new Guard(qApp);
    PlaceInputRule(InputRule::TypedAhead, s_guard);
}

KeysOnTheirWay::KeysOnTheirWay() : m_over(QApplication::activeModalWidget()) {
    if (s_guard)
        s_guard->wayBegins(m_over);
}

KeysOnTheirWay::~KeysOnTheirWay() {
    if (s_guard)
        s_guard->wayEnds(m_over);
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

bool KeysGoingElsewhere::active() {
    return s_goingElsewhere;
}

} // namespace platform
