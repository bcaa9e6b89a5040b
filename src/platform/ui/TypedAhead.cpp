#include "TypedAhead.h"

#include "InputGuards.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

bool s_goingElsewhere = false;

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

// What one box, while it shows, holds of the keys typed ahead.
struct Showing {
    QPointer<QWidget> box;
    QPointer<QWidget> from; // what had the keys when the box came up
    bool goingElsewhere = false;
    QElapsedTimer sinceLast; // since the box came up, or the last key typed ahead
    QString held;
};

class Guard : public QObject {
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
            return false;
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            return typedAhead(watched, event);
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
        showing.sinceLast.start();
        m_showing.append(showing);
    }

    void gone(QMessageBox* box) {
        for (qsizetype i = m_showing.size() - 1; i >= 0; --i) {
            if (m_showing[i].box != box)
                continue;
            const Showing showing = m_showing.takeAt(i);
            if (!showing.held.isEmpty())
                handOn(showing);
            return;
        }
    }

    // After what the box's going away sets going: the focus handed back and a click made again
    // where it was aimed (both come as the next events), the text goes where the keys now go. A
    // window that gets the keys back only when the window system makes it active again is waited
    // for, a moment.
    static void handOn(const Showing& showing) {
        QTimer::singleShot(0, qApp, [showing] {
            QTimer::singleShot(0, qApp, [showing] {
                if (QApplication::focusWidget()) {
                    typeWhereTheKeysGo(showing);
                    return;
                }
                auto* waiting = new QObject(qApp);
                QObject::connect(qApp, &QApplication::focusChanged, waiting,
                                 [waiting, showing](QWidget*, QWidget* now) {
                                     if (!now)
                                         return;
                                     delete waiting;
                                     typeWhereTheKeysGo(showing);
                                 });
                QTimer::singleShot(FocusBackMs, waiting, [waiting] { delete waiting; });
            });
        });
    }

    static void typeWhereTheKeysGo(const Showing& showing) {
        QWidget* focus = QApplication::focusWidget();
        if (showing.goingElsewhere && focus == showing.from)
            return; // the leave was refused: the keys were meant for another control
        if (QWidget* target = TextBoxTakingTyping(focus))
            typeInto(target, showing.held);
    }

    static constexpr int FocusBackMs = 2000;

    bool typedAhead(QObject* watched, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || m_showing.isEmpty())
            return false;
        Showing& showing = m_showing.last(); // only the box on top takes keys
        if (!showing.box || widget->window() != showing.box)
            return false;
        if (showing.sinceLast.elapsed() >= TypedAhead::SettleMs)
            return false; // the person stopped: this key is meant for the box
        if (event->type() == QEvent::Shortcut)
            return true; // an access key typed ahead presses no button
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace)
            showing.held.chop(1);
        else if (isText(key))
            showing.held += key->text();
        showing.sinceLast.start();
        return true;
    }

    QList<Showing> m_showing;
};

} // namespace

void installTypedAhead() {
    static QPointer<Guard> guard;
    if (guard || !qApp)
        return;
    guard = new Guard(qApp);
    qApp->installEventFilter(guard);
}

KeysGoingElsewhere::KeysGoingElsewhere() : m_before(s_goingElsewhere) {
    s_goingElsewhere = true;
}

KeysGoingElsewhere::~KeysGoingElsewhere() {
    s_goingElsewhere = m_before;
}

bool KeysGoingElsewhere::active() {
    return s_goingElsewhere;
}

} // namespace platform
