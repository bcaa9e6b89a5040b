#pragma once

// The key ledger of the walk through the program (tst_keywalk): what reached a widget of the program,
// seen on its way in after the program's own rules for keys had their say, and what must never
// happen whoever makes it happen: a key, a click, a shortcut or a button's command reaching a window
// that a modal window blocks, or two message boxes on the screen at once.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace keywalk {

// Whether a modal window the widget is no part of is up: the person cannot reach the widget then.
inline bool blockedNow(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!widget || !modal)
        return false;
    // The open pop-up has the keys whatever window it belongs to (a box's list of completions is a
    // window of no parent).
    if (const QWidget* popup = QApplication::activePopupWidget();
        popup && (widget == popup || popup->isAncestorOf(widget)))
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == modal)
            return false;
    }
    return true;
}

// A control as a failure names it: its name, else its kind inside the nearest named control.
inline QString nameOf(const QObject* object) {
    if (!object)
        return QStringLiteral("nothing");
    const QString own = object->objectName();
    if (!own.isEmpty() && !own.startsWith(QLatin1String("qt_")))
        return own;
    QString name = QString::fromLatin1(object->metaObject()->className());
    for (const QObject* o = object->parent(); o; o = o->parent()) {
        if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
            return o->objectName() + QLatin1Char('/') + name;
    }
    return name;
}

// The message boxes on the screen, `besides` counted as one of them.
inline int questionsOnScreen(const QObject* besides = nullptr) {
    int shown = besides ? 1 : 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != besides && qobject_cast<const QMessageBox*>(window) && window->isVisible())
            ++shown;
    }
    return shown;
}

// One key press as it reached a widget.
struct Delivered {
    QPointer<QObject> to;
    QString text;
    int key = 0;
    bool command = false;     // with Alt, Ctrl or Meta
    QPointer<QMenu> openMenu; // the menu open as it came, which has the keys
};

// Installed on the application before the program's rules (the filter installed last runs first),
// so that it sees an event once the rules let it through, or when a rule sends one itself, on its
// way to the widget. Lives and is read on the program's thread.
class Ledger : public QObject {
public:
    Ledger() {
        qApp->installEventFilter(this);
        for (QWidget* widget : QApplication::allWidgets())
            watchButton(widget);
    }
    ~Ledger() override { qApp->removeEventFilter(this); }

    QStringList faults;          // what must never happen, in the order it happened
    QList<Delivered> keys;       // the key presses with text since they were last cleared
    int mostQuestionsAtOnce = 0; // since it was last reset
    bool recordingKeys = false;

    void resetQuestions() { mostQuestionsAtOnce = questionsOnScreen(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && blockedNow(widget))
                fault(event, widget);
            if (auto* action = qobject_cast<QAction*>(watched); action && actionBlocked(action))
                fault(event, action);
            if (event->type() == QEvent::KeyPress && recordingKeys) {
                const auto* key = static_cast<QKeyEvent*>(event);
                const bool command =
                    key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
                if (!key->text().isEmpty())
                    keys.append(Delivered{watched, key->text(), key->key(), command,
                                          qobject_cast<QMenu*>(QApplication::activePopupWidget())});
            }
            break;
        case QEvent::Show:
            if (qobject_cast<QMessageBox*>(watched))
                mostQuestionsAtOnce = std::max(mostQuestionsAtOnce, questionsOnScreen(watched));
            break;
        case QEvent::Polish:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                watchButton(widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool actionBlocked(const QAction* action) {
        const QList<QObject*> places = action->associatedObjects();
        bool blocked = !places.isEmpty();
        for (const QObject* place : places) {
            const auto* widget = qobject_cast<const QWidget*>(place);
            if (!widget || !blockedNow(widget))
                blocked = false;
        }
        return blocked;
    }

    void fault(const QEvent* event, const QObject* to) {
        const char* kind = event->type() == QEvent::KeyPress   ? "a key"
                           : event->type() == QEvent::Shortcut ? "a shortcut"
                           : event->type() == QEvent::Wheel    ? "the wheel"
                                                               : "a click";
        faults.append(QStringLiteral("%1 reached %2 while %3 blocked its window")
                          .arg(QLatin1String(kind), nameOf(to), nameOf(QApplication::activeModalWidget())));
    }

    // A button's command never runs while a modal window blocks it, whoever presses it.
    void watchButton(QWidget* widget) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button || button->property("kvLedgerWatched").toBool())
            return;
        button->setProperty("kvLedgerWatched", true);
        QObject::connect(button, &QAbstractButton::pressed, this, [this, button] {
            if (blockedNow(button))
                faults.append(QStringLiteral("%1 was pressed while %2 blocked its window")
                                  .arg(nameOf(button), nameOf(QApplication::activeModalWidget())));
        });
        QObject::connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (blockedNow(button))
                faults.append(QStringLiteral("%1 was clicked while %2 blocked its window")
                                  .arg(nameOf(button), nameOf(QApplication::activeModalWidget())));
        });
    }
};

// With KV_WALK_TRACE set, every key and focus change as it comes, before the program's rules (`arriving`)
// and after them, for reading a failure.
class Trace : public QObject {
public:
    Trace(QStringList& lines, const char* where) : m_lines(lines), m_where(where) {
        qApp->installEventFilter(this);
    }
    ~Trace() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QString what;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<QKeyEvent*>(event);
            what = QStringLiteral("%1 %2 %3%4")
                       .arg(event->type() == QEvent::KeyPress     ? QStringLiteral("press")
                            : event->type() == QEvent::KeyRelease ? QStringLiteral("release")
                                                                  : QStringLiteral("override"))
                       .arg(key->key(), 0, 16)
                       .arg(int(key->modifiers()), 0, 16)
                       .arg(key->spontaneous() ? QString() : QStringLiteral(" (sent)"));
            break;
        }
        case QEvent::Shortcut:
            what = QStringLiteral("shortcut");
            break;
        case QEvent::FocusIn:
            what = QStringLiteral("focus in (%1)").arg(int(static_cast<QFocusEvent*>(event)->reason()));
            break;
        case QEvent::WindowActivate:
            what = QStringLiteral("activated");
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
                return false;
            what = event->type() == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("hidden");
            break;
        default:
            return false;
        }
        m_lines.append(QStringLiteral("  %1 %2: %3").arg(QLatin1String(m_where), nameOf(watched), what));
        if (m_lines.size() > 2000)
            m_lines.removeFirst();
        return false;
    }

private:
    QStringList& m_lines;
    const char* m_where;
};

} // namespace keywalk
