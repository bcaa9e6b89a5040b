// What the keyboard and the clipboard may do in any window: paste from an empty or non-text
// clipboard, characters that do not show, drop-down lists chosen by letter, access keys of a
// workspace child window, and the leave check around tab pages.

#include "platform/system/DialogService.h"
#include "platform/system/HiddenCharacters.h"
#include "platform/ui/BoxTip.h"
#include "platform/ui/InputGuards.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/TextBoxes.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using platform::TextLines;

namespace {

enum class Clip { Empty, Picture, Text };

void fillClipboard(Clip clip, const QString& text) {
    auto* data = new QMimeData;
    if (clip == Clip::Picture)
        data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    else if (clip == Clip::Text)
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString textOf(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->toPlainText();
    return qobject_cast<QTextEdit*>(box)->toPlainText();
}

} // namespace

Q_DECLARE_METATYPE(Clip)

class TestInputGuards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installInputGuards(); }

    void hiddenCharacterRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("manyLines");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "Smith, Ann"
                               << "Smith, Ann"
                               << "Smith, Ann"
                               << "Smith, Ann";
        QTest::newRow("direction override") << "abc\u202edef"
                                            << "abcdef"
                                            << "abcdef"
                                            << "abcdef";
        QTest::newRow("isolates and marks") << "a\u2066b\u2069c\u200fd"
                                            << "abcd"
                                            << "abcd"
                                            << "abcd";
        QTest::newRow("zero width") << "a\u200bb\ufeffc"
                                    << "abc"
                                    << "abc"
                                    << "abc";
        QTest::newRow("control") << "a\x07"
                                    "b\x1b"
                                    "c"
                                 << "abc"
                                 << "abc"
                                 << "abc";
        // A file's name keeps its tab as typed (a name may hold one), never a blank in its place.
        QTest::newRow("lines and tabs") << "a\tb\r\nc\rd\ne"
                                        << "a b c d e"
                                        << "a\tb\nc\nd\ne"
                                        << "a\tb c d e";
        QTest::newRow("separators") << "a\u2028b\u2029c"
                                    << "abc"
                                    << "abc"
                                    << "abc";
        QTest::newRow("a pair kept, a half dropped")
            << QString::fromUtf16(u"\U0001F600x\xD800") << QString::fromUtf16(u"\U0001F600x")
            << QString::fromUtf16(u"\U0001F600x") << QString::fromUtf16(u"\U0001F600x");
    }
    void hiddenCharacterRule() {
        QFETCH(QString, text);
        QFETCH(QString, oneLine);
        QFETCH(QString, manyLines);
        QFETCH(QString, fileName);
        QCOMPARE(platform::WithoutHiddenCharacters(text, TextLines::One), oneLine);
        QCOMPARE(platform::WithoutHiddenCharacters(text, TextLines::Many), manyLines);
        QCOMPARE(platform::WithoutHiddenCharacters(text, TextLines::Name), fileName);
        QCOMPARE(platform::HasHiddenCharacters(text), text != QStringLiteral("Smith, Ann"));
    }

    // Ctrl+V and Shift+Insert in every kind of text box: an empty clipboard (Qt's own paste ends
    // the program there) and a picture change nothing; text comes in as the box takes it.
    void paste_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Clip>("clip");
        QTest::addColumn<QString>("after"); // the box held "old", all selected
        for (const char* kind : {"line", "plain", "rich", "combo", "masked", "password"}) {
            const QString k = QLatin1String(kind);
            QTest::addRow("%s, empty", kind)
                << k << Clip::Empty << (k == QLatin1String("masked") ? "12" : "old");
            QTest::addRow("%s, picture", kind)
                << k << Clip::Picture << (k == QLatin1String("masked") ? "12" : "old");
        }
        QTest::newRow("line, text") << "line" << Clip::Text << "new one line two";
        QTest::newRow("file name, text") << "name" << Clip::Text << "new one line\ttwo";
        QTest::newRow("combo, text") << "combo" << Clip::Text << "new one line two";
        QTest::newRow("plain, text") << "plain" << Clip::Text << "new one\nline\ttwo";
        QTest::newRow("rich, text") << "rich" << Clip::Text << "new one\nline\ttwo";
        QTest::newRow("password, text") << "password" << Clip::Text << "new\u202e one\r\nline\ttwo";
    }
    void paste() {
        QFETCH(QString, kind);
        QFETCH(Clip, clip);
        QFETCH(QString, after);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* box = nullptr;
        if (kind == QLatin1String("line")) {
            box = new QLineEdit(QStringLiteral("old"));
        } else if (kind == QLatin1String("name")) {
            box = new QLineEdit(QStringLiteral("old"));
            box->setProperty(platform::FileNameBoxProperty, true);
        } else if (kind == QLatin1String("password")) {
            auto* line = new QLineEdit(QStringLiteral("old"));
            line->setEchoMode(QLineEdit::Password);
            box = line;
        } else if (kind == QLatin1String("masked")) {
            auto* masked = new platform::MaskedEdit;
            masked->setMask(QStringLiteral("99-99;_"));
            masked->setValue(QStringLiteral("12"));
            box = masked;
        } else if (kind == QLatin1String("plain")) {
            box = new QPlainTextEdit(QStringLiteral("old"));
        } else if (kind == QLatin1String("rich")) {
            box = new QTextEdit(QStringLiteral("old"));
        } else {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            combo->setEditText(QStringLiteral("old"));
            box = combo;
        }
        layout->addWidget(box);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        const QString before = kind == QLatin1String("masked") ? QStringLiteral("12-__") : textOf(box);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->lineEdit()->selectAll();
        else if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
            plain->selectAll();
        else
            qobject_cast<QTextEdit*>(box)->selectAll();
        fillClipboard(clip, QStringLiteral("new\u202e one\r\nline\ttwo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
        if (clip != Clip::Text) {
            QCOMPARE(kind == QLatin1String("masked") ? qobject_cast<QLineEdit*>(box)->displayText()
                                                     : textOf(box),
                     before);
        } else {
            // Pasted twice: the first replaced the selection, the second went after it.
            QCOMPARE(textOf(box), after + after);
        }
        QGuiApplication::clipboard()->clear();
    }

    // Typed one by one, hidden characters stay out with a word at the box; a note keeps Enter
    // and Tab as lines and tabs.
    void typedHiddenCharacters() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* line = new QLineEdit;
        auto* note = new QPlainTextEdit;
        layout->addWidget(line);
        layout->addWidget(note);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (QWidget* box : {static_cast<QWidget*>(line), static_cast<QWidget*>(note)}) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("ab"));
            QKeyEvent override(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u202e"));
            QApplication::sendEvent(box, &override);
            QCOMPARE(platform::ShownBoxTipText(), platform::HiddenCharactersLeftOut);
            QTest::keyClicks(box, QStringLiteral("c"));
        }
        QTest::keyClick(note, Qt::Key_Return);
        QTest::keyClicks(note, QStringLiteral("d"));
        QCOMPARE(line->text(), QStringLiteral("abc"));
        QCOMPARE(note->toPlainText(), QStringLiteral("abc\nd"));
        // A password is taken as typed.
        auto* password = new QLineEdit(&window);
        password->setEchoMode(QLineEdit::Password);
        password->show();
        password->setFocus();
        QKeyEvent mark(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u200b"));
        QApplication::sendEvent(password, &mark);
        QCOMPARE(password->text(), QStringLiteral("\u200b"));
    }

    void typedChoice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("chosen");
        // " A", " A-", " A+", " AB", " AB-", " AB+", " O", " O-"
        QTest::newRow("first letter") << "a" << -1 << 0;
        QTest::newRow("the same letter again") << "aa" << 0 << 1;
        QTest::newRow("a longer text stays") << "ab" << 3 << 3;
        QTest::newRow("a longer text moves on") << "ab+" << 3 << 5;
        QTest::newRow("wraps around") << "a" << 7 << 0;
        QTest::newRow("upper case") << "O" << 0 << 6;
        QTest::newRow("none") << "z" << 2 << -1;
    }
    void typedChoice() {
        QFETCH(QString, typed);
        QFETCH(int, current);
        QFETCH(int, chosen);
        QComboBox box;
        box.addItems({" A", " A-", " A+", " AB", " AB-", " AB+", " O", " O-"});
        QCOMPARE(platform::TypedChoice(&box, typed, current), chosen);
    }

    // In a workspace child the letters underlined on it act on it: a button, a label's field, a
    // tab; a letter several controls share goes from one to the next; the main window's menus
    // keep their letters when no child control has them.
    void workspaceAccessKeys() {
        QMainWindow main;
        QMenu* setup = main.menuBar()->addMenu(QStringLiteral("&Setup"));
        setup->setObjectName(QStringLiteral("setup"));
        setup->addAction(QStringLiteral("Something"));
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("Nothing"));
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        auto* name = new QLineEdit;
        auto* label = new QLabel(QStringLiteral("&Name:"));
        label->setBuddy(name);
        auto* city = new QLineEdit;
        auto* save = new QPushButton(QStringLiteral("&Save"));
        auto* first = new QPushButton(QStringLiteral("&First"));
        auto* fax = new QPushButton(QStringLiteral("&Fax"));
        auto* tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("&One"));
        tabs->addTab(new QWidget, QStringLiteral("&Two"));
        for (QWidget* w : std::initializer_list<QWidget*>{label, name, city, save, first, fax, tabs})
            layout->addWidget(w);
        int saves = 0;
        QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
        QMdiSubWindow* child = area->addSubWindow(form);
        main.resize(600, 500);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        child->show();
        area->setActiveSubWindow(child);
        city->setFocus();

        QTest::keyClick(city, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(saves, 1);
        QVERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(city, Qt::Key_N, Qt::AltModifier);
        QVERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QVERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_F, Qt::AltModifier);
        QVERIFY(fax->hasFocus());

        // A control that refuses to be left keeps the key's command from acting.
        platform::ScopedScriptedDialogs boxes;
        platform::LeaveCheck::watch(city, [](bool& asked) {
            asked = true;
            platform::MsgBox(QStringLiteral("No"));
            return false;
        });
        city->setFocus();
        QTest::keyClick(city, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(saves, 1);
        QVERIFY(city->hasFocus());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("No")});
        platform::LeaveCheck::unwatch(city);

        // The Setup menu's letter, where the child has none.
        child->close();
        main.setFocus();
        QTest::keyClick(&main, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(setup));
        setup->close();
    }

    // Turning a tab page is leaving the control on it; the save's check over a page brings it
    // forward with the focus in the control that refused.
    void leaveCheckAndTabPages() {
        platform::ScopedScriptedDialogs boxes;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tabs = new QTabWidget;
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        auto* checked = new QLineEdit(QStringLiteral("bad"));
        pageLayout->addWidget(checked);
        tabs->addTab(page, QStringLiteral("First"));
        tabs->addTab(new QLineEdit, QStringLiteral("Second"));
        layout->addWidget(tabs);
        bool accept = false;
        platform::LeaveCheck::watch(checked, [&](bool& asked) {
            asked = !accept;
            if (!accept)
                platform::MsgBox(QStringLiteral("Refused"));
            return accept;
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        checked->setFocus();
        QTabBar* bar = tabs->tabBar();
        const QPoint second = bar->mapTo(&window, bar->tabRect(1).center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, second);
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(checked->hasFocus());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Refused")});

        // Ctrl+Tab turns the page too.
        QTest::keyClick(checked, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(boxes.shown.size(), 2);

        // Left without a check (the page turned by the program): the save's check finds it.
        tabs->setCurrentIndex(1);
        QVERIFY(!platform::LeaveCheck::checkAll(&window));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(checked->hasFocus());
        accept = true;
        QVERIFY(platform::LeaveCheck::checkAll(&window));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, second);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    void theFullBoxTipIsNeverInTheWay_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width"); // of the window: a small one leaves the tip no free place
        for (const int width : {420, 900}) {
            const QString wide = width == 420 ? QStringLiteral(", narrow") : QStringLiteral(", wide");
            QTest::newRow(qPrintable(QStringLiteral("top left") + wide)) << 0 << 0 << width;
            QTest::newRow(qPrintable(QStringLiteral("top right") + wide)) << 0 << 2 << width;
            QTest::newRow(qPrintable(QStringLiteral("middle") + wide)) << 2 << 1 << width;
            QTest::newRow(qPrintable(QStringLiteral("bottom left") + wide)) << 4 << 0 << width;
            QTest::newRow(qPrintable(QStringLiteral("bottom right") + wide)) << 4 << 2 << width;
        }
    }

    // A form of labelled boxes, tightly packed: whichever side of a full box its tip stands on, its
    // text is whole, it covers neither the box nor the box's label, and a click on any place of a
    // control it lies over reaches that control, which then takes what is typed.
    void theFullBoxTipIsNeverInTheWay() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, width);
        QWidget window;
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(2);
        QList<QLineEdit*> boxes;
        QList<QLabel*> labels;
        QLineEdit* full = nullptr;
        QLabel* fullLabel = nullptr;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                auto* label = new QLabel(QStringLiteral("Field %1%2:").arg(r).arg(c));
                auto* box = new QLineEdit;
                box->setMaxLength(5);
                label->setBuddy(box);
                grid->addWidget(label, r, 2 * c);
                grid->addWidget(box, r, 2 * c + 1);
                boxes << box;
                labels << label;
                if (r == row && c == column) {
                    full = box;
                    fullLabel = label;
                }
            }
        }
        window.resize(width, width == 420 ? 170 : 420);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        full->setFocus();
        QTest::keyClicks(full, QStringLiteral("123456"));
        QWidget* tip = platform::ShownBoxTip();
        QVERIFY(tip);
        QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(5));
        QVERIFY(!tip->isWindow());
        QVERIFY(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRect place(tip->mapTo(&window, QPoint(0, 0)), tip->size());
        QVERIFY(window.rect().contains(place));
        // The text whole: as wide as one line needs, or as high as it needs wrapped.
        auto* tipLabel = qobject_cast<QLabel*>(tip);
        QVERIFY(tipLabel->wordWrap() ? tip->height() >= tipLabel->heightForWidth(tip->width())
                                     : tip->width() >= tipLabel->sizeHint().width());
        const auto rectOf = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        QVERIFY(!place.intersects(rectOf(full)));
        QVERIFY(!place.intersects(rectOf(fullLabel)));
        if (width == 900) // room enough: it lies over nothing
            for (QLineEdit* box : boxes)
                QVERIFY(!place.intersects(rectOf(box)));

        // A click under the tip reaches the control there: both ends of what it covers of each.
        int reached = 0;
        for (QLineEdit* box : boxes) {
            const QRect under = place.intersected(rectOf(box));
            if (box == full || under.isEmpty())
                continue;
            for (const QPoint& at : {under.topLeft() + QPoint(1, 1), under.bottomRight() - QPoint(1, 1)}) {
                full->setFocus();
                QTest::keyClick(full, Qt::Key_7); // the box is full: the tip shows again
                QVERIFY(platform::ShownBoxTip());
                box->clear();
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
                QVERIFY2(
                    box->hasFocus(),
                    qPrintable(QStringLiteral("the click at %1,%2 went elsewhere").arg(at.x()).arg(at.y())));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("55"));
                QCOMPARE(box->text(), QStringLiteral("55"));
                ++reached;
            }
        }
        if (width == 420)
            QVERIFY2(reached > 0, "the narrow window should leave the tip over some box");
    }
};

QTEST_MAIN(TestInputGuards)
#include "tst_inputguards.moc"
