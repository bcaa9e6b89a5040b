// Questions answered with real keys while the person types on, under the window system itself (an X
// server of the test's own, no window manager): the program lives through windows opened,
// activated and closed right after an answer, what is typed after the answer lands where the keys
// went, in the order typed, and nothing typed reaches a record that was being saved. The offscreen
// platform of the other tests never activates a window nor hands keys between windows, so these
// faults cannot show there.

#include "RealProgram.h"

#include <QAbstractNativeEventFilter>
#include <QtTest>

#include <memory>

#include <xcb/xcb.h>

using namespace testsupport;
using namespace realprogram;

namespace {

// Counts the key presses the X server hands the program, before the toolkit or any rule of the
// program sees them: a key held down repeats as often as the server decides. Made, read and ended
// on the program's thread.
class ServerKeyPresses : public QAbstractNativeEventFilter {
public:
    ServerKeyPresses() { qApp->installNativeEventFilter(this); }
    ~ServerKeyPresses() override { qApp->removeNativeEventFilter(this); }
    ServerKeyPresses(const ServerKeyPresses&) = delete;
    ServerKeyPresses& operator=(const ServerKeyPresses&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" &&
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_KEY_PRESS)
            ++count;
        return false;
    }

    int count = 0;
};

const QString TypedOn = QStringLiteral("Bob Smith Jones 30ny");

} // namespace

class TestAnsweredQuestions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installWidgetDialogs();
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    // Round after round: a record saved by Alt+Y at its close question with the typing going on,
    // the lookup that the typing opens closed, Eva chosen again, typed into and closed. Every middle
    // name is saved as typed, with nothing of what came after it.
    void typingOnAfterTheCloseQuestionRoundAfterRound() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            for (int round = 1; round <= 12; ++round) {
                const QString middle = QStringLiteral("Mid") + QChar('A' + round);
                steps.openEva();
                steps.typeMiddleName(middle);
                steps.clickCloseBox();
                p.keys(QStringList{QStringLiteral("Alt+Y")} + Person::characters(TypedOn), 10);
                p.waitFor(QStringLiteral("the record saved and closed"),
                          [&] { return program.main->mdiArea()->subWindowList().isEmpty(); });
                steps.backToTheMainWindow();
                // A window opened and activated right after: Eva again, typed into at once.
                p.keys({QStringLiteral("Ctrl+F1")});
                p.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
                p.keys(QStringList{QStringLiteral("Down"), QStringLiteral("Return")} +
                           Person::characters("Sto") + QStringList{QStringLiteral("Return")},
                       10);
                p.waitFor(QStringLiteral("\"Sto\" in Eva's record"), [&] {
                    auto* first = controlOf<QLineEdit>(program, QStringLiteral("tbFirst"));
                    return first && first->text().contains(QLatin1String("Sto"));
                });
                steps.closeWithoutSaving();
                const QStringList stored = p.onScreen<QStringList>([&] {
                    return QStringList{program.personField("FirstName"), program.personField("MiddleName")};
                });
                if (stored != QStringList{QStringLiteral("Eva"), middle})
                    p.fail(
                        QStringLiteral("round %1 stored %2").arg(round).arg(stored.join(QLatin1Char('|'))));
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Round after round over a record: Preferences left by Escape, and its question "Discard any
    // changes?" answered by Alt+Y with the typing going on, or with a letter held down so that the
    // keyboard repeats it while both windows go. The question and Preferences go one right after the
    // other, and every letter typed on lands in the record's middle name, in order: every press of
    // the held letter the X server handed the program too. (Under a window manager the keys went for
    // a moment to Preferences on its way out, which it was asked to give them, or to no window, and a
    // letter was lost.)
    void typingOnAfterAnAnswerThatClosesTwoWindows_data() {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("held");
        QTest::newRow("three letters at 10 ms") << 8 << false;
        QTest::newRow("a letter held down") << 3 << true;
    }

    void typingOnAfterAnAnswerThatClosesTwoWindows() {
        QFETCH(int, rounds);
        QFETCH(bool, held);
        Program program;
        Person person;
        Steps steps{person, program};
        std::unique_ptr<ServerKeyPresses> presses;
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            steps.typeMiddleName(QStringLiteral("Jo"));
            QString expected = QStringLiteral("Jo");
            const auto middleNameIs = [&](const QString& text) {
                auto* box = controlOf<QLineEdit>(program, QStringLiteral("tbMiddle"));
                return box && box->hasFocus() && box->text() == text && !QApplication::activeModalWidget();
            };
            for (int round = 1; round <= rounds; ++round) {
                // A held letter fills the box (it holds 30 characters) after a round or two.
                if (held) {
                    expected = QStringLiteral("Jo");
                    p.onScreen<bool>([&] {
                        controlOf<QLineEdit>(program, QStringLiteral("tbMiddle"))->setText(expected);
                        return true;
                    });
                }
                steps.chooseMenuItem(QStringLiteral("mnuSetupPreferences"));
                p.waitFor(QStringLiteral("Preferences in front"), [] {
                    QWidget* modal = QApplication::activeModalWidget();
                    return modal && modal->inherits("forPreferences") && hasKeys(modal);
                });
                if (held)
                    p.onScreen<bool>([&] {
                        presses = std::make_unique<ServerKeyPresses>();
                        return true;
                    });
                p.keys({QStringLiteral("Escape")});
                p.waitFor(QStringLiteral("the question"),
                          [] { return asking(QStringLiteral("Discard any changes?")); });
                if (!held) {
                    const QString typed = QStringLiteral("qy") + QChar('a' + round);
                    p.keys(QStringList{QStringLiteral("Alt+Y")} + Person::characters(typed), 10);
                    expected += typed;
                    p.waitFor(QStringLiteral("\"") + expected + QStringLiteral("\" in the middle name"),
                              [&] { return middleNameIs(expected); });
                    continue;
                }
                p.keys({QStringLiteral("Alt+Y")}, 10);
                p.hold(QStringLiteral("q"), 1000);
                // Escape, Alt and Y came before the held letter.
                const auto heldLetters = [&] { return QString(presses->count - 3, QLatin1Char('q')); };
                p.waitFor(QStringLiteral("every press of the held letter in the middle name"),
                          [&] { return presses->count > 3 && middleNameIs(expected + heldLetters()); });
                const int repeats = p.onScreen<int>([&] { return presses->count - 3; });
                if (repeats < 5)
                    p.fail(QStringLiteral("round %1: the held letter came %2 times").arg(round).arg(repeats));
                expected += QString(repeats, QLatin1Char('q')) + QLatin1Char('z');
                p.type(QStringLiteral("z"));
                p.waitFor(QStringLiteral("\"z\" after the held letter"),
                          [&] { return middleNameIs(expected); });
            }
            p.onScreen<bool>([&] {
                presses.reset();
                return true;
            });
            steps.closeWithoutSaving();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The close question answered each way with 20 keys typed on at 10 ms: Yes and Enter save the
    // middle name as typed and No leaves it unsaved, nothing typed after reaching the record; Escape
    // (Cancel) keeps the window, and the keys go on in the middle name in order. The answered
    // question is gone from the screen and from memory within a second.
    void theCloseQuestionAnsweredWithTypingOn_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");    // the middle name the database holds afterwards
        QTest::addColumn<QString>("middleBox"); // what the window still open shows ("" when it closed)
        QTest::newRow("Alt+Y") << "Alt+Y"
                               << "Jo"
                               << "";
        QTest::newRow("Enter") << "Return"
                               << "Jo"
                               << "";
        QTest::newRow("Alt+N") << "Alt+N"
                               << ""
                               << "";
        QTest::newRow("Escape") << "Escape"
                                << "" << QString(QStringLiteral("Jo") + TypedOn);
    }
    void theCloseQuestionAnsweredWithTypingOn() {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(QString, middleBox);
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            steps.typeMiddleName(QStringLiteral("Jo"));
            steps.clickCloseBox();
            p.keys(QStringList{answer} + Person::characters(TypedOn), 10);
            p.waitFor(
                QStringLiteral("the question gone from the screen and from memory"),
                [] { return !anyQuestionLeft(); }, 1000);
            if (middleBox.isEmpty()) {
                p.waitFor(QStringLiteral("the record window closed"),
                          [&] { return program.main->mdiArea()->subWindowList().isEmpty(); });
                steps.backToTheMainWindow();
            } else {
                p.waitFor(QStringLiteral("the keys typed on in the middle name"), [&] {
                    auto* box = controlOf<QLineEdit>(program, QStringLiteral("tbMiddle"));
                    return box && box->hasFocus() && box->text() == middleBox;
                });
                p.settle();
                const QString shown = p.onScreen<QString>([&] {
                    auto* box = controlOf<QLineEdit>(program, QStringLiteral("tbMiddle"));
                    return box ? box->text() : QString();
                });
                if (shown != middleBox)
                    p.fail(QStringLiteral("the middle name box then held ") + shown);
            }
            const QString middle = p.onScreen<QString>([&] { return program.personField("MiddleName"); });
            if (middle != stored)
                p.fail(QStringLiteral("stored middle name: ") + middle);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Quick Add answered by Alt+Y or Enter with 20 keys typed on at 10 ms: the code is added, and
    // the box after it holds exactly what was typed.
    void quickAddAnsweredWithTypingOn_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Alt+Y") << "Alt+Y";
        QTest::newRow("Enter") << "Return";
    }
    void quickAddAnsweredWithTypingOn() {
        QFETCH(QString, answer);
        Program program;
        Person person;
        Steps steps{person, program};
        const QString typed = QStringLiteral("Bob Smith1 Jo Ann 42");
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            steps.showPage(records::TabFamilyContacts);
            p.click(p.onScreen<QPoint>([&] {
                return centreOf(controlOf<QComboBox>(program, QStringLiteral("combFamilyRelationship")));
            }));
            p.waitFor(QStringLiteral("the keys in Relationship"), [&] {
                auto* box = controlOf<QComboBox>(program, QStringLiteral("combFamilyRelationship"));
                return box && box->hasFocus();
            });
            p.type(QStringLiteral("Uncl2"), 30);
            p.keys({QStringLiteral("Tab")});
            p.waitFor(QStringLiteral("the Quick Add question"),
                      [] { return asking(QStringLiteral("Quick Add")); });
            p.keys(QStringList{answer} + Person::characters(typed), 10);
            p.waitFor(QStringLiteral("the typing in the box after Relationship"), [&] {
                auto* keys = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return keys && keys->objectName() != QLatin1String("combFamilyRelationship") &&
                       keys->text() == typed;
            });
            p.settle();
            const QString shown = p.onScreen<QString>([] {
                auto* keys = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return keys ? keys->text() : QString();
            });
            if (shown != typed)
                p.fail(QStringLiteral("the box then held ") + shown);
            steps.expectCodeAdded(QStringLiteral("UNCL2"));
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A click made right after Alt+Y answers a question acts where it lands, as after Enter: the
    // Quick Add question answered, a tab clicked at once turns the page.
    void aClickRightAfterAltYActs() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            clickInto(p, [&] { return controlOf<QComboBox>(program, QStringLiteral("combReligion")); });
            p.type(QStringLiteral("Druid"), 30);
            p.keys({QStringLiteral("Tab")});
            p.waitFor(QStringLiteral("the Quick Add question"),
                      [] { return asking(QStringLiteral("Quick Add")); });
            const QPoint insurance = p.onScreen<QPoint>([&] {
                QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
                auto* rows =
                    child ? child->findChild<platform::TabRows*>(QStringLiteral("sstRecordsBar")) : nullptr;
                return rows ? rows->mapToGlobal(rows->tabRect(records::TabInsurance).center()) : QPoint();
            });
            p.keys({QStringLiteral("Alt+Y")}, 0);
            p.click(insurance);
            p.waitFor(QStringLiteral("the Insurance page"), [&] {
                QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
                auto* tabs =
                    child ? child->widget()->findChild<QTabWidget*>(QStringLiteral("sstRecords")) : nullptr;
                return tabs && tabs->currentIndex() == records::TabInsurance;
            });
            steps.expectCodeAdded(QStringLiteral("DRUID"));
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

KV_REAL_DISPLAY_MAIN(TestAnsweredQuestions)

#include "tst_answeredquestions.moc"
