#include "platform/ui/DialogService.h"
#include "platform/ui/KeysBack.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/ReadableBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace platform;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void realBoxesFollowTheirStyle_data();
    void realBoxesFollowTheirStyle();
    void everyBoxCarriesTheProgramTitle();
    void scriptedBoxesRecordAndAnswer_data();
    void scriptedBoxesRecordAndAnswer();
    void aBoxNobodyAnswersGetsItsEscapeAnswer_data();
    void aBoxNobodyAnswersGetsItsEscapeAnswer();
    void theKeysGoBackWhereThePersonWas();
    void longNamesWrapInsideTheBox_data();
    void longNamesWrapInsideTheBox();
};

namespace {
struct Seen {
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows a real box, looks at it, and clicks `click` (a button's text).
int showAndClick(int style, const std::optional<QString>& caption, const QString& click, Seen& seen,
                 const QString& text = QStringLiteral("Hello")) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == click)
                b->click();
    });
    WidgetDialogs real;
    return real.messageBox(text, style, caption);
}
} // namespace

namespace {

// Answers the box that is about to show, and says which window it stood over.
QWidget* answerAndTellOwner(const QString& text) {
    QPointer<QWidget> owner;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            box->buttons().first()->click();
        }
    });
    WidgetDialogs real;
    real.messageBox(text, mb::Information, QStringLiteral("Kestrova Home"));
    return owner;
}

struct SmallWindow {
    QWidget window;
    QLineEdit* entry = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QPushButton* command = new QPushButton(QStringLiteral("Check"));
    // A tick box on a page of its own: a page that comes forward holds the keys for a moment
    // before its first control takes them.
    QWidget* page = new QWidget;
    QCheckBox* tick = new QCheckBox(QStringLiteral("Remember"), page);
    SmallWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(entry);
        layout->addWidget(second);
        layout->addWidget(command);
        layout->addWidget(page);
        window.show();
    }
    void activate() {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};
} // namespace

// After a message the window it was asked from is active again and the keys go to the box the
// person was in: also when a command's button had taken the focus (what is typed next goes into
// the box), and, for a message about another window, to that window.
void TestDialogs::theKeysGoBackWhereThePersonWas() {
    installWidgetDialogs();
    installKeysInOrder();
    installQuestionKeys();
    installKeysBack();
    SmallWindow first;
    SmallWindow other;
    first.activate();

    first.second->setFocus();
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the box")), &first.window);
    QTRY_COMPARE(QApplication::activeWindow(), &first.window);
    QVERIFY(first.second->hasFocus());

    // A click on the command: the focus was on it when the message came.
    first.entry->setFocus();
    QTest::mouseClick(first.window.windowHandle(), Qt::LeftButton, {},
                      first.command->mapTo(&first.window, first.command->rect().center()));
    QVERIFY(first.command->hasFocus());
    answerAndTellOwner(QStringLiteral("About the command"));
    QTRY_COMPARE(QApplication::activeWindow(), &first.window);
    QVERIFY(first.entry->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QCOMPARE(first.entry->text(), QStringLiteral("typed"));

    // A tick box is where the person was, not a command: the keys go back to it, also after its
    // page held them on its way forward.
    first.page->setFocus();
    first.tick->setFocus();
    answerAndTellOwner(QStringLiteral("About the tick box"));
    QTRY_COMPARE(QApplication::activeWindow(), &first.window);
    QVERIFY(first.tick->hasFocus());
    first.entry->setFocus();

    // A message that a timer raises about the other window, while the first one is active.
    other.second->setFocus();
    QVERIFY(first.entry->hasFocus());
    {
        const MessagesAbout about(&other.window);
        QCOMPARE(answerAndTellOwner(QStringLiteral("About the other window")), &other.window);
    }
    QTRY_COMPARE(QApplication::activeWindow(), &other.window);
    QVERIFY(other.second->hasFocus());
    // And the next one is about the active window again.
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the active one")), &other.window);
    first.activate();
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the first")), &first.window);
}

void TestDialogs::realBoxesFollowTheirStyle_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::newRow("0 ok") << 0 << QStringList{"OK"} << "OK" << int(QMessageBox::NoIcon) << "OK" << mb::IdOk;
    QTest::newRow("16 critical") << 16 << QStringList{"OK"} << "OK" << int(QMessageBox::Critical) << "OK"
                                 << mb::IdOk;
    QTest::newRow("35 yes no cancel") << 35 << QStringList{"Yes", "No", "Cancel"} << "Yes"
                                      << int(QMessageBox::Question) << "Cancel" << mb::IdCancel;
    QTest::newRow("36 yes no") << 36 << QStringList{"Yes", "No"} << "Yes" << int(QMessageBox::Question)
                               << "Yes" << mb::IdYes;
    QTest::newRow("48 exclamation") << 48 << QStringList{"OK"} << "OK" << int(QMessageBox::Warning) << "OK"
                                    << mb::IdOk;
    QTest::newRow("64 information") << 64 << QStringList{"OK"} << "OK" << int(QMessageBox::Information)
                                    << "OK" << mb::IdOk;
    QTest::newRow("260 no by default")
        << 260 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::NoIcon) << "No" << mb::IdNo;
    QTest::newRow("292 question, no by default")
        << 292 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::Question) << "Yes" << mb::IdYes;
    QTest::newRow("324 information, no by default")
        << 324 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::Information) << "No" << mb::IdNo;
    QTest::newRow("547 cancel by default") << 547 << QStringList{"Yes", "No", "Cancel"} << "Cancel"
                                           << int(QMessageBox::Question) << "No" << mb::IdNo;
}

void TestDialogs::realBoxesFollowTheirStyle() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, icon);
    QFETCH(QString, click);
    QFETCH(int, answer);
    Seen seen;
    QCOMPARE(showAndClick(style, QStringLiteral("Kestrova Home"), click, seen), answer);
    QStringList sortedSeen = seen.buttons, sortedExpected = buttons;
    sortedSeen.sort();
    sortedExpected.sort();
    QCOMPARE(sortedSeen, sortedExpected);
    QCOMPARE(seen.defaultButton, defaultButton);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.format, Qt::PlainText); // a message is never read as markup
}

void TestDialogs::everyBoxCarriesTheProgramTitle() {
    // Before log-in the title is still unset: a box then shows the program's title all the same.
    Seen none, empty, given;
    showAndClick(0, std::nullopt, QStringLiteral("OK"), none, QStringLiteral("<b>not bold</b>"));
    showAndClick(0, QString(), QStringLiteral("OK"), empty);
    showAndClick(0, QStringLiteral("Error In Program"), QStringLiteral("OK"), given);
    QCOMPARE(none.title, QStringLiteral("Kestrova Home"));
    QCOMPARE(empty.title, QStringLiteral("Kestrova Home"));
    QCOMPARE(given.title, QStringLiteral("Error In Program"));
}

void TestDialogs::longNamesWrapInsideTheBox_data() {
    QTest::addColumn<QString>("name");
    const QString folder = QStringLiteral("/home/ann/Documents/");
    QTest::newRow("a name of 250 letters") << folder + QString(246, u'n') + QStringLiteral(".pdf");
    QTest::newRow("a path of long folders")
        << folder + QString(150, u'a') + u'/' + QString(150, u'b') + QStringLiteral("/x.pdf");
    QString accents;
    for (int i = 0; i < 200; ++i)
        accents += QStringLiteral("e\u0301"); // a letter and its accent stay together
    QTest::newRow("letters with accents of their own") << folder + accents + QStringLiteral(".pdf");
    // What fits a line is shown as written.
    QTest::newRow("a name of usual length") << folder + QStringLiteral("Face sheet - O'Hara, Ben.pdf");
}

// A message that names a long file breaks the name where the line ends instead of running past the
// box's right edge; what is copied from the box holds the text as it was written.
void TestDialogs::longNamesWrapInsideTheBox() {
    QFETCH(QString, name);
    installWidgetDialogs();
    installReadableBoxes();
    const QString text =
        QStringLiteral("The PDF file %1 could not be written: the disk that holds it is full.").arg(name);
    QString shown;
    int widest = 0;
    int room = 0;
    bool inside = false;
    QString copied;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shown = label->text();
        room = label->width();
        widest = label->fontMetrics()
                     .boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, label->text())
                     .width();
        inside = box->rect().contains(label->geometry());
        // All of it chosen in the box, as with the mouse, and copied.
        QGuiApplication::clipboard()->clear();
        label->setSelection(0, int(shown.size()));
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        box->buttons().first()->click();
    });
    WidgetDialogs real;
    real.messageBox(text, mb::Exclamation, QStringLiteral("Kestrova Home"));
    QVERIFY(!shown.isEmpty());
    QVERIFY2(widest <= room, qPrintable(QStringLiteral("%1 wide in %2").arg(widest).arg(room)));
    QVERIFY(inside);
    // The same text, with breaks of no width where a line cannot hold a run.
    QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
    QCOMPARE(shown == text, name.size() < 60);
    QCOMPARE(copied, text);
}

void TestDialogs::scriptedBoxesRecordAndAnswer_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("defaultAnswer");
    QTest::newRow("0") << 0 << mb::IdOk;
    QTest::newRow("35") << 35 << mb::IdYes;
    QTest::newRow("36") << 36 << mb::IdYes;
    QTest::newRow("260") << 260 << mb::IdNo;
    QTest::newRow("292") << 292 << mb::IdNo;
    QTest::newRow("547") << 547 << mb::IdCancel;
}

void TestDialogs::scriptedBoxesRecordAndAnswer() {
    QFETCH(int, style);
    QFETCH(int, defaultAnswer);
    ScopedScriptedDialogs boxes;
    QCOMPARE(MsgBox(QStringLiteral("unscripted"), style, QString()), defaultAnswer);
    boxes.answers.enqueue(mb::IdNo);
    QCOMPARE(MsgBox(QStringLiteral("scripted"), style), mb::IdNo);
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[0].caption, std::optional<QString>(QString()));
    QVERIFY(!boxes.shown[1].caption.has_value());
    QCOMPARE(boxes.last().style, style);
    QCOMPARE(boxes.texts(), (QStringList{"unscripted", "scripted"}));
}

// Without a screen to ask on (before the dialogs are installed, a program without windows) nobody
// answers a box: it gets the answer Escape gives, never a Yes that lets something go ahead.
void TestDialogs::aBoxNobodyAnswersGetsItsEscapeAnswer_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << 0 << mb::IdOk;
    QTest::newRow("OK, Cancel") << 1 << mb::IdCancel;
    QTest::newRow("Abort, Retry, Ignore") << (2 | mb::DefaultButton2) << mb::IdAbort;
    QTest::newRow("Yes, No, Cancel") << (3 | mb::Question) << mb::IdCancel;
    QTest::newRow("Yes, No with Yes the default") << (4 | mb::Question) << mb::IdNo;
    QTest::newRow("Retry, Cancel") << 5 << mb::IdCancel;
}

void TestDialogs::aBoxNobodyAnswersGetsItsEscapeAnswer() {
    QFETCH(int, style);
    QFETCH(int, answer);
    setDialogs(nullptr);
    setProgramDialogs(nullptr);
    QCOMPARE(MsgBox(QStringLiteral("Would you like to remove the file?"), style), answer);
    QCOMPARE(escapeAnswer(style), answer);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
