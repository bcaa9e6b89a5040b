// Access keys pressed on a real keyboard through the window system: a key held down repeats, and the
// toolkit asks the shortcuts of the window it counts as active before any modal check, so each repeat
// could press its button again behind the question the first press asked; under X11 a letter with
// Alt carries its text, which a text box would type where the letter names nothing.

#include "RealProgram.h"

#include "shell/forSetupUser.h"

#include <QPushButton>
#include <QtTest>

using namespace testsupport;
using namespace realprogram;

namespace {

// Counts the message boxes on the screen at once, at their most, while it lives.
class QuestionCount : public QObject {
public:
    QuestionCount() { qApp->installEventFilter(this); }
    ~QuestionCount() override { qApp->removeEventFilter(this); }
    int most = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            int shown = 0;
            for (const QWidget* window : QApplication::topLevelWidgets())
                shown += qobject_cast<const QMessageBox*>(window) && window->isVisible() ? 1 : 0;
            most = std::max(most, shown);
        }
        return false;
    }
};

} // namespace

class TestAccessKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installWidgetDialogs();
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    // A section's Add held down 1.5 s: the first press adds the row and empties the entries, the
    // repeats ask for the entry once, and no repeat presses Add behind that question. Enter alone
    // answers it, and one row is stored.
    void anAddHeldDownAddsOnceAndAsksOnce_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("question");
        QTest::newRow("Insurance") << int(records::TabInsurance) << "tbInsuranceCompany"
                                   << "CaseInsurance"
                                   << "Company"
                                   << "Please enter the Company";
        QTest::newRow("Medications") << int(records::TabMedications) << "tbMedicationName"
                                     << "CaseMedication"
                                     << "Medication"
                                     << "Please enter the Medication";
    }
    void anAddHeldDownAddsOnceAndAsksOnce() {
        QFETCH(int, page);
        QFETCH(QString, entry);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, question);
        Program program;
        Person person;
        Steps steps{person, program};
        QuestionCount questions;
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            steps.showPage(page);
            p.click(p.onScreen<QPoint>([&] { return centreOf(controlOf<QLineEdit>(program, entry)); }));
            p.waitFor(QStringLiteral("the keys in ") + entry,
                      [&] { return QApplication::focusWidget() == controlOf<QLineEdit>(program, entry); });
            p.type(QStringLiteral("Acme"), 20);
            p.hold(QStringLiteral("Alt+a"), 1500);
            p.waitFor(QStringLiteral("the question for the emptied entry"), [&] { return asking(question); });
            p.keys({QStringLiteral("Return")});
            p.waitFor(QStringLiteral("the question answered"), [] { return !anyQuestionLeft(); });
            p.settle();
            const QString after = p.onScreen<QString>([&] {
                if (anyQuestionLeft())
                    return QStringLiteral("another question came");
                if (questions.most > 1)
                    return QStringLiteral("%1 questions were on the screen at once").arg(questions.most);
                const QStringList stored =
                    SharedConnection()
                        .scalar(QStringLiteral("Select Group_Concat(%1, '|') From %2 Where PeopleID = ?")
                                    .arg(column, table),
                                {program.eva})
                        .toString()
                        .split(QLatin1Char('|'));
                if (stored != QStringList{QStringLiteral("Acme")})
                    return QStringLiteral("stored: ") + stored.join(QLatin1Char(','));
                return QString();
            });
            if (!after.isEmpty())
                p.fail(after);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Letters with Alt that name nothing on the record window, pressed on First name with the name
    // chosen whole: nothing is typed, and Alt+S stores the name unchanged.
    void lettersThatNameNothingTypeNothing() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            p.keys({QStringLiteral("Alt+j"), QStringLiteral("Alt+k"), QStringLiteral("Alt+q")});
            p.settle();
            const QString shown = p.onScreen<QString>(
                [&] { return controlOf<QLineEdit>(program, QStringLiteral("tbFirst"))->text(); });
            if (shown != QLatin1String("Eva"))
                p.fail(QStringLiteral("First name shows ") + shown);
            p.keys({QStringLiteral("Alt+s")});
            p.settle();
            const QString stored = p.onScreen<QString>([&] { return program.personField("FirstName"); });
            if (stored != QLatin1String("Eva"))
                p.fail(QStringLiteral("First name stored as ") + stored);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Edit Current User: "User ID", whose field is greyed, and "Current" share their letter. Alt+U
    // goes to Current at the first press, and again at the second.
    void aSharedLetterSkipsTheGreyedField() {
        Program program;
        program.folder.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.chooseMenuItem(QStringLiteral("mnuSetupUserEditCurrent"));
            p.waitFor(QStringLiteral("Edit Current User"), [] { return inFront<forSetupUser>() != nullptr; });
            for (int press = 1; press <= 2; ++press) {
                p.keys({QStringLiteral("Alt+u")});
                p.settle();
                const QString keys = p.onScreen<QString>([] {
                    QWidget* focus = QApplication::focusWidget();
                    return focus ? focus->objectName() : QStringLiteral("nothing");
                });
                if (keys != QLatin1String("tbCurrent"))
                    p.fail(QStringLiteral("Alt+U press %1 gave the keys to %2").arg(press).arg(keys));
            }
            p.keys({QStringLiteral("Escape")});
            p.waitFor(QStringLiteral("the main window"), [&] { return hasKeys(program.main); });
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

KV_REAL_DISPLAY_MAIN(TestAccessKeys)

#include "tst_accesskeys.moc"
