// A question on screen is answered only by what the person means: a click on a button, Enter,
// Escape, Alt and a button's letter, or moving between the buttons and Enter, whenever they come.
// Letters, digits, blanks and punctuation typed on never answer it; the question shows them, and they
// go on into the box the person was going to when the answer lets them go there, else nowhere.

#include "EventsHandled.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputGuards.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/ToolkitInternals.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace platform;

namespace {

struct Form {
    QWidget window;
    QLineEdit* entry = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QPushButton* command = new QPushButton(QStringLiteral("Check"));
    Form() {
        entry->setObjectName(QStringLiteral("entry"));
        second->setObjectName(QStringLiteral("second"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(entry);
        layout->addWidget(second);
        layout->addWidget(command);
        window.resize(300, 160);
        window.show();
        window.activateWindow();
    }

    // The person has typed "Ann" in the first box and is in it; the second box holds "Xyz" when
    // asked (a Tab selects it there: what is typed next replaces it).
    void typedAnn(bool secondHoldsText) {
        if (secondHoldsText) {
            second->setFocus();
            QTest::keyClicks(second, QStringLiteral("Xyz"));
        }
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("Ann"));
    }
};

QWidget* keysOf(QMessageBox* box) {
    return box->focusWidget() ? box->focusWidget() : box;
}

// Types `text` at the box a key at a time, 40 ms apart, as a person typing on; "\b" is a Backspace.
void typeOn(QMessageBox* box, const QString& text) {
    for (const QChar c : text) {
        if (!box->isVisible())
            return;
        if (c == QLatin1Char('\b'))
            QTest::keyClick(keysOf(box), Qt::Key_Backspace);
        else
            QTest::keyClicks(keysOf(box), QString(c));
        QTest::qWait(40);
    }
}

// The answer as the person gives it.
void answer(QMessageBox* box, const QString& how) {
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(keysOf(box), Qt::Key_Return);
    } else if (how == QLatin1String("Escape")) {
        QTest::keyClick(keysOf(box), Qt::Key_Escape);
    } else if (how == QLatin1String("Alt+Y")) {
        QTest::keyClick(keysOf(box), Qt::Key_Y, Qt::AltModifier);
    } else if (how == QLatin1String("Alt+N")) {
        QTest::keyClick(keysOf(box), Qt::Key_N, Qt::AltModifier);
    } else if (how == QLatin1String("click Yes")) {
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    } else if (how == QLatin1String("click No")) {
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    } else if (how == QLatin1String("Tab, Enter")) {
        QTest::keyClick(keysOf(box), Qt::Key_Tab);
        QTest::keyClick(keysOf(box), Qt::Key_Return);
    } else if (how == QLatin1String("Right, Enter")) {
        QTest::keyClick(keysOf(box), Qt::Key_Right);
        QTest::keyClick(keysOf(box), Qt::Key_Return);
    } else {
        QFAIL(qPrintable(QStringLiteral("no such answer: ") + how));
    }
}

// A person typing on at `paceMs` a key, as the window system hands the keys on: each key goes to
// the window the program counts as having them, and while none has (a question has just gone and
// the window below has not been made active again) to the window below, as the window system sends
// them there before the program knows. A key due while the program is busy comes with the others
// due by then, in one go, as the window system queues them.
class TypingOn : public QObject {
public:
    TypingOn(QString text, int paceMs, QWidget* below)
        : m_text(std::move(text)), m_pace(paceMs), m_below(below) {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &TypingOn::keysDue);
    }

    void start() {
        m_clock.start();
        m_timer.start(m_pace);
    }
    bool done() const { return m_next >= m_text.size(); }

private:
    void keysDue() {
        const qint64 due = std::min<qint64>(m_clock.elapsed() / m_pace, m_text.size());
        while (m_next < due) {
            QWindow* keys = QGuiApplication::focusWindow();
            if (!keys || !keys->isVisible())
                keys = m_below ? m_below->windowHandle() : nullptr;
            if (!keys)
                return;
            QTest::keyClick(keys, m_text.at(m_next++).toLatin1());
        }
        if (done())
            m_timer.stop();
    }

    QString m_text;
    int m_pace;
    QPointer<QWidget> m_below;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qsizetype m_next = 0;
};

// What one question saw and got.
struct Asked {
    bool shown = false;
    bool upAfterTyping = false; // the typing answered nothing
    QString showedTyped;        // the question's second text once the typing was done
    int answer = 0;
};

} // namespace

class TestQuestionKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        installWidgetDialogs();
        installInputRules();
    }

    void onlyWhatThePersonMeansAnswers_data() {
        // "command": a command asks; "leaving": the box is left by a click on the second box; "Tab":
        // by Tab, for the second box, which holds "Xyz" (Tab selects it: what is typed replaces it)
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("typedAtMs");   // when typing on starts after the question came up
        QTest::addColumn<QString>("typedOn"); // typed at the question, "\b" a Backspace
        QTest::addColumn<int>("answerAtMs");  // when the deliberate answer comes
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("entry");  // what the box the person was in holds afterwards
        QTest::addColumn<QString>("second"); // what the box they were going to holds

        // A deliberate answer counts at once, and later on.
        for (const int at : {100, 2000}) {
            const QString when = at == 100 ? QStringLiteral(" at 0.1 s") : QStringLiteral(" at 2 s");
            const auto row = [&](const char* how, int expected) {
                QTest::newRow(qPrintable(QLatin1String(how) + when))
                    << "command" << -1 << "" << at << how << expected << "Ann"
                    << "";
            };
            row("Enter", mb::IdYes);
            row("Escape", mb::IdNo);
            row("Alt+Y", mb::IdYes);
            row("Alt+N", mb::IdNo);
            row("click No", mb::IdNo);
            if (at == 100) {
                row("click Yes", mb::IdYes);
                row("Tab, Enter", mb::IdNo);
                row("Right, Enter", mb::IdNo);
            }
        }
        // Typing on answers nothing, whenever it comes; after a command, it goes nowhere.
        QTest::newRow("letters and a blank at 0.1 s, then Alt+Y")
            << "command" << 100 << "Jo Ann Baker" << 1000 << "Alt+Y" << mb::IdYes << "Ann"
            << "";
        QTest::newRow("y and n at 1 s, then Escape")
            << "command" << 1000 << "y n Yes no" << 1800 << "Escape" << mb::IdNo << "Ann"
            << "";
        QTest::newRow("digits and punctuation at 2 s, then a click on Yes")
            << "command" << 2000 << "555-111-2222." << 2700 << "click Yes" << mb::IdYes << "Ann"
            << "";
        // As the person leaves a box for another: Yes lets them go on, and what they typed goes there.
        QTest::newRow("leaving, typing on at 0.1 s, Alt+Y: typed on into the next box")
            << "leaving" << 100 << "Jo Ann Baker" << 900 << "Alt+Y" << mb::IdYes << "Ann"
            << "Jo Ann Baker";
        QTest::newRow("leaving, typing on at 1 s with a typo taken back, Enter")
            << "leaving" << 1000 << "Nanx\bcy" << 1600 << "Enter" << mb::IdYes << "Ann"
            << "Nancy";
        QTest::newRow("leaving, typing on at 2 s, a click on Yes")
            << "leaving" << 2000 << "5551112222" << 2700 << "click Yes" << mb::IdYes << "Ann"
            << "5551112222";
        // No keeps them in the box they left: the typing goes nowhere, they saw it on the question.
        QTest::newRow("leaving, typing on at 0.1 s, Alt+N: nowhere")
            << "leaving" << 100 << "Kinder" << 900 << "Alt+N" << mb::IdNo << "Ann"
            << "";
        QTest::newRow("leaving, typing on at 1 s, Escape: nowhere")
            << "leaving" << 1000 << "abcdefgh ijk" << 1800 << "Escape" << mb::IdNo << "Ann"
            << "";
        // Left by Tab for a box that holds text: Yes puts what was typed there as typing after the Tab
        // would, in place of what it held; No and Escape keep the person where they were.
        for (const int at : {100, 2000}) {
            const QString when = at == 100 ? QStringLiteral(" at 0.1 s") : QStringLiteral(" at 2 s");
            const auto row = [&](const char* how, int expected, const char* second) {
                QTest::newRow(qPrintable(QStringLiteral("Tab, typing on") + when + QStringLiteral(", ") +
                                         QLatin1String(how)))
                    << "Tab" << at << "abc" << at + 400 << how << expected << "Ann" << second;
            };
            row("Alt+Y", mb::IdYes, "abc");
            row("Enter", mb::IdYes, "abc");
            row("click Yes", mb::IdYes, "abc");
            row("Alt+N", mb::IdNo, "Xyz");
            row("Escape", mb::IdNo, "Xyz");
        }
        // A quick deliberate answer, and the person types on into the box the Tab went to.
        QTest::newRow("Tab, Alt+Y at 0.2 s, then typing")
            << "Tab" << -1 << "" << 200 << "Alt+Y" << mb::IdYes << "Ann"
            << "Xyz";
        QTest::newRow("Tab, Enter at 0.2 s, then typing")
            << "Tab" << -1 << "" << 200 << "Enter" << mb::IdYes << "Ann"
            << "Xyz";
    }

    void onlyWhatThePersonMeansAnswers() {
        QFETCH(QString, why);
        QFETCH(int, typedAtMs);
        QFETCH(QString, typedOn);
        QFETCH(int, answerAtMs);
        QFETCH(QString, how);
        QFETCH(int, expected);
        QFETCH(QString, entry);
        QFETCH(QString, second);
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        const bool byTab = why == QLatin1String("Tab");
        form.typedAnn(byTab);

        Asked asked;
        const auto script = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked.shown = true;
            int now = 0;
            if (typedAtMs >= 0) {
                QTest::qWait(typedAtMs);
                typeOn(box, typedOn);
                now = typedAtMs + 40 * int(typedOn.size());
                asked.upAfterTyping = box->isVisible();
                asked.showedTyped = box->informativeText();
            }
            QTest::qWait(std::max(0, answerAtMs - now));
            QVERIFY(box->isVisible());
            answer(box, how);
        };
        const auto ask = [&] {
            QTimer::singleShot(0, script);
            WidgetDialogs real;
            asked.answer =
                real.messageBox(QStringLiteral("Add it to the list?"), mb::YesNo | mb::Question, ProgramName);
            return asked.answer == mb::IdYes;
        };

        if (why == QLatin1String("command")) {
            // A command's button asks; the keys go back to the box the person was in.
            QObject::connect(form.command, &QPushButton::clicked, &form.window, ask);
            QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, {},
                              form.command->mapTo(&form.window, form.command->rect().center()));
        } else {
            LeaveCheck::watch(form.entry, [&](bool& shown) {
                shown = true;
                return ask();
            });
            if (byTab)
                QTest::keyClick(form.entry, Qt::Key_Tab);
            else
                QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, {},
                                  form.second->mapTo(&form.window, form.second->rect().center()));
        }
        QTRY_VERIFY(asked.answer != 0);
        QVERIFY(asked.shown);
        QCOMPARE(asked.answer, expected);
        if (typedAtMs >= 0) {
            QVERIFY2(asked.upAfterTyping, "typing on answered the question");
            QString shownTyped = typedOn;
            while (shownTyped.contains(QLatin1Char('\b')))
                shownTyped.remove(shownTyped.indexOf(QLatin1Char('\b')) - 1, 2);
            QCOMPARE(asked.showedTyped, TypedWhileAskedLine(shownTyped));
        }
        // What the keys did once the question had gone.
        QVERIFY(testsupport::waitUntilEventsHandled());
        QCOMPARE(form.entry->text(), entry);
        QCOMPARE(form.second->text(), second);
        if (why != QLatin1String("command"))
            QTRY_VERIFY((expected == mb::IdYes ? form.second : form.entry)->hasFocus());
        else
            QVERIFY(form.entry->hasFocus());
        // The very next keys go on where the person is, as without the question: after a Tab, in
        // place of what the box held.
        if (byTab && expected == mb::IdYes && typedAtMs < 0) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("def"));
            QCOMPARE(form.second->text(), QStringLiteral("def"));
        }
    }

    // The person answers and types on at once, faster than the window system hands the keys back to
    // the window below the question (the program is busy a moment storing what the answer was for):
    // every key reaches the box they go to, in the order typed, whichever way the question was
    // answered. Typed at the question before the answer, a key comes first where Yes lets the person
    // go on, and goes nowhere where the answer keeps them in the box they left.
    void keysTypedRightAfterTheAnswerKeepTheirOrder_data() {
        QTest::addColumn<QString>("leave");  // "Tab" (the second box holds "Xyz"), "click" (it is empty)
        QTest::addColumn<QString>("before"); // typed at the question before the answer
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("paceMs");
        QTest::addColumn<bool>("goesOn"); // the answer lets the person go to the second box
        struct Way {
            const char* leave;
            const char* before;
            const char* how;
            bool goesOn;
        };
        const Way ways[] = {
            {"Tab", "", "Alt+Y", true},          {"Tab", "", "Alt+N", false},
            {"Tab", "", "Enter", true},          {"Tab", "", "Escape", false},
            {"Tab", "", "click Yes", true},      {"Tab", "", "click No", false},
            {"Tab", "Jo ", "Alt+Y", true},       {"Tab", "Jo ", "Alt+N", false},
            {"click", "", "Alt+Y", true},        {"click", "", "Enter", true},
            {"click", "Jo ", "click Yes", true},
        };
        for (const int pace : {10, 30}) {
            for (const Way& way : ways) {
                QTest::newRow(qPrintable(
                    QStringLiteral("left by %1, typed \"%2\", %3, %4 ms a key")
                        .arg(QLatin1String(way.leave), QLatin1String(way.before), QLatin1String(way.how))
                        .arg(pace)))
                    << way.leave << way.before << way.how << pace << way.goesOn;
            }
        }
    }

    void keysTypedRightAfterTheAnswerKeepTheirOrder() {
        QFETCH(QString, leave);
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(int, paceMs);
        QFETCH(bool, goesOn);
        // How long the program is busy after the answer, as a quick add stores the new code.
        constexpr int BusyMs = 60;
        const QString typed = QStringLiteral("Bob Smith1 Jo Ann 42");
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        const bool byTab = leave == QLatin1String("Tab");
        form.typedAnn(byTab);

        TypingOn person(typed, paceMs, &form.window);
        bool inFront = false;
        bool answered = false;
        LeaveCheck::watch(form.entry, [&](bool& shown) {
            shown = true;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                // Its access keys act once it is in front with the keys.
                inFront = QTest::qWaitFor([box] {
                    return QApplication::activeWindow() == box && QApplication::focusWidget() &&
                           QApplication::focusWidget()->window() == box;
                });
                if (!inFront) {
                    box->reject();
                    return;
                }
                typeOn(box, before);
                answer(box, how);
                person.start();
            });
            WidgetDialogs real;
            const bool yes = real.messageBox(QStringLiteral("Add it to the list?"), mb::YesNo | mb::Question,
                                             ProgramName) == mb::IdYes;
            answered = true;
            QThread::msleep(BusyMs);
            return yes;
        });
        if (byTab)
            QTest::keyClick(form.entry, Qt::Key_Tab);
        else
            QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, {},
                              form.second->mapTo(&form.window, form.second->rect().center()));
        QTRY_VERIFY(answered);
        QVERIFY2(inFront, "the question never had the keys");
        QTRY_VERIFY(person.done());
        QLineEdit* wentTo = goesOn ? form.second : form.entry;
        QTRY_VERIFY(wentTo->hasFocus());
        const QString expected = goesOn ? before + typed : QStringLiteral("Ann") + typed;
        QTRY_COMPARE(wentTo->text(), expected);
        // Nothing more comes, and nothing went into the other box.
        QVERIFY(testsupport::waitUntilEventsHandled());
        QCOMPARE(wentTo->text(), expected);
        QCOMPARE((goesOn ? form.entry : form.second)->text(),
                 goesOn ? QStringLiteral("Ann") : (byTab ? QStringLiteral("Xyz") : QString()));
    }

    // A question that ends without an answer (the window it was asked over goes and takes it along,
    // or the program closes it) was answered by nobody: it counts as its Escape answer, never as its
    // default button, and what needs a Yes does not run.
    void aQuestionEndingUnansweredCountsAsEscape_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("windowGoes"); // else the box is closed without a button
        QTest::addColumn<int>("expected");
        QTest::newRow("Yes, No with Yes the default; its window goes")
            << (mb::YesNo | mb::Question) << true << mb::IdNo;
        QTest::newRow("Yes, No, Cancel; its window goes")
            << (mb::YesNoCancel | mb::Question) << true << mb::IdCancel;
        QTest::newRow("OK, Cancel; its window goes") << mb::OkCancel << true << mb::IdCancel;
        QTest::newRow("Abort, Retry, Ignore with Ignore the default; its window goes")
            << (mb::AbortRetryIgnore | mb::DefaultButton3) << true << mb::IdAbort;
        QTest::newRow("Yes, No with Yes the default; closed without a button")
            << (mb::YesNo | mb::Exclamation) << false << mb::IdNo;
    }
    void aQuestionEndingUnansweredCountsAsEscape() {
        QFETCH(int, style);
        QFETCH(bool, windowGoes);
        QFETCH(int, expected);
        auto* form = new Form;
        QPointer<QWidget> window = &form->window;
        QVERIFY(QTest::qWaitForWindowActive(window));
        form->entry->setFocus();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = true;
            if (windowGoes)
                delete form;
            else
                box->done(0);
        });
        bool removed = false;
        WidgetDialogs real;
        const int answer =
            real.messageBox(QStringLiteral("Would you like to remove the file?"), style, ProgramName);
        if (answer == mb::IdYes || answer == mb::IdOk || answer == mb::IdIgnore)
            removed = true;
        QVERIFY(shown);
        QCOMPARE(answer, expected);
        QVERIFY(!removed);
        QCOMPARE(window.isNull(), windowGoes);
        if (!windowGoes)
            delete form;
    }

    // A box a window shows itself (Qt's own question, as a file dialog's) is guarded the same way:
    // its buttons' letters typed without Alt answer nothing.
    void aWindowsOwnBoxTakesNoLetterAsItsAnswer() {
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        QString showed;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            typeOn(box, QStringLiteral("Yes sir"));
            showed = box->informativeText();
            QVERIFY(box->isVisible());
            QTest::keyClick(keysOf(box), Qt::Key_N, Qt::AltModifier);
        });
        const auto own = QMessageBox::question(&form.window, ProgramName, QStringLiteral("Replace it?"));
        QCOMPARE(own, QMessageBox::No);
        QCOMPARE(showed, TypedWhileAskedLine(QStringLiteral("Yes sir")));
    }

    // A letter typed as an open list closes (Escape, then the letter at once) is still sent to the
    // list, which held the keyboard: it goes on to the box the list belongs to, where the person
    // sees the keys; the release that came with the closing key stays with the list.
    void aLetterTypedAsAListClosesGoesToItsBox() {
        QWidget window;
        auto* type = new QComboBox(&window);
        type->setEditable(true);
        type->addItems({QStringLiteral("APPOINTMENT"), QStringLiteral("CALL")});
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(type);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        type->setFocus();
        type->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWindow* list = QApplication::activePopupWidget()->windowHandle();
        QVERIFY(list);
        type->hidePopup();
        QVERIFY(!list->isVisible());
        toolkit::deliverKey(list, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, {}, false, 1);
        for (const QEvent::Type event : {QEvent::KeyPress, QEvent::KeyRelease})
            toolkit::deliverKey(list, event, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), false, 1);
        QTRY_VERIFY(type->currentText().contains(QLatin1Char('z')));
        QCOMPARE(QApplication::focusWidget(), type);
    }

    // The window behind a question that has just come up still counts as the active one until the
    // window system hands the question the keys, and the toolkit matches shortcuts against that
    // window: a key typed at the question meanwhile reaches a command of the window behind it as its
    // shortcut (here sent as the toolkit sends it). The command does not act: an access key held
    // down repeats, and each repeat pressed its button again behind the question the first press
    // asked. Once the question is gone, the same shortcut acts again.
    void noCommandActsBehindAQuestionOnItsWay_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("a button's letter") << "button";
        QTest::newRow("a window's shortcut") << "shortcut";
        QTest::newRow("a menu item's shortcut") << "menu item";
    }
    void noCommandActsBehindAQuestionOnItsWay() {
        QFETCH(QString, command);
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        auto* add = new QPushButton(QStringLiteral("&Add"), &form.window);
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+A")), &form.window);
        QMenu menu(&form.window);
        QAction* item = menu.addAction(QStringLiteral("&Add"));
        item->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
        form.window.addAction(item);
        QObject* target = command == u"button"     ? static_cast<QObject*>(add)
                          : command == u"shortcut" ? static_cast<QObject*>(shortcut)
                                                   : static_cast<QObject*>(item);
        int acted = 0;
        QObject::connect(add, &QPushButton::clicked, [&] { ++acted; });
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++acted; });
        QObject::connect(item, &QAction::triggered, [&] { ++acted; });
        add->show();
        const auto press = [&] {
            QShortcutEvent event(QKeySequence(QStringLiteral("Alt+A")), 0);
            QApplication::sendEvent(target, &event);
        };

        QMessageBox box(QMessageBox::Information, QStringLiteral("Add"),
                        QStringLiteral("Please enter the Company"), QMessageBox::Ok, &form.window);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        press();
        QCOMPARE(acted, 0);
        QVERIFY(box.isVisible());

        box.hide();
        press();
        QCOMPARE(acted, 1);
    }

    // A question of the program's own (Yes and No buttons) and a file dialog: a blank or a letter on
    // the button that has the focus presses nothing; Enter does.
    void aQuestionsButtonTakesNoBlank_data() {
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("a question of the program's own") << false;
        QTest::newRow("a file dialog") << true;
    }
    void aQuestionsButtonTakesNoBlank() {
        QFETCH(bool, fileDialog);
        QTemporaryDir folder;
        QPointer<QDialog> dialog;
        QPushButton* yes = nullptr;
        if (fileDialog) {
            auto* files = new QFileDialog(nullptr, QStringLiteral("Save"), folder.path());
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->setAcceptMode(QFileDialog::AcceptSave);
            files->selectFile(QStringLiteral("notes.txt"));
            dialog = files;
        } else {
            dialog = new QDialog;
            dialog->setProperty(QuestionWindowProperty, true);
            auto* layout = new QVBoxLayout(dialog);
            yes = new QPushButton(QStringLiteral("&Yes"));
            auto* no = new QPushButton(QStringLiteral("&No"));
            layout->addWidget(yes);
            layout->addWidget(no);
            QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
            QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
        }
        int result = -1;
        QTimer::singleShot(0, [&] {
            QVERIFY(dialog && dialog->isVisible());
            QPushButton* button = yes;
            if (fileDialog) {
                const auto box = dialog->findChild<QDialogButtonBox*>();
                QVERIFY(box);
                button = box->button(QDialogButtonBox::Save);
            }
            QVERIFY(button);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            QTest::keyClicks(button, QStringLiteral("y s"));
            QVERIFY(testsupport::waitUntilEventsHandled());
            QVERIFY2(dialog->isVisible(), "a blank or a letter answered the question");
            QTest::keyClick(button, Qt::Key_Return);
        });
        result = dialog->exec();
        QCOMPARE(result, int(QDialog::Accepted));
        delete dialog.data();
    }

    // The typed text shows as typed, not as markup, and a long one by its end.
    void theQuestionShowsWhatWasTypedAsTyped() {
        QCOMPARE(TypedWhileAskedLine(QStringLiteral("<b>x</b>")).count(QStringLiteral("<b>x</b>")), 1);
        const QString line = TypedWhileAskedLine(QString(100, QLatin1Char('a')) + QStringLiteral("END"));
        QVERIFY(
            line.contains(QStringLiteral("...") + QString(57, QLatin1Char('a')) + QStringLiteral("END\"")));
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            typeOn(box, QStringLiteral("<i>"));
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QTest::keyClick(keysOf(box), Qt::Key_Escape);
        });
        WidgetDialogs real;
        QCOMPARE(real.messageBox(QStringLiteral("Go on?"), mb::OkCancel, ProgramName), mb::IdCancel);
    }
};

QTEST_MAIN(TestQuestionKeys)
#include "tst_questionkeys.moc"
