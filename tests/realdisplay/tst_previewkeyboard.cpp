// The report preview's keys pressed on a real keyboard through the window system: a real key asks
// the window's shortcuts first, and the Find text box asks for the keys the system's own key bindings
// give a text box (Ctrl+E is a second End in the X11 ones, which the offscreen tests never have).

#include "RealDisplay.h"
#include "TestSupport.h"
#include "platform/printengine/PageModel.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/system/DialogService.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/ReadableBoxes.h"
#include "support/TextPages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace platform::printengine;
using testsupport::Person;

namespace {

std::shared_ptr<PageModel> pages(int count) {
    return testsupport::numberedPages(count);
}

} // namespace

class TestPreviewKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    void keysOnARealKeyboard_data() {
        QTest::addColumn<QString>("from"); // "page" or "find box"
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<QString>("result");
        const char* const strokes[][2] = {
            {"Ctrl+e", "export"},
            {"Ctrl+s", "export"},
            {"Alt+e", "export"},
            // Ctrl++ as the keyboard types it: the plus is a shifted key.
            {"Ctrl+Shift+equal", "zoomed in"},
            {"Ctrl+equal", "zoomed in"},
            {"Ctrl+minus", "zoomed out"},
            {"Ctrl+Home", "page 1"},
            {"Ctrl+End", "page 3"},
            {"Prior", "page 1"},
            {"Next", "page 3"},
            {"F3", "page 3"},
            {"Escape", "closed"},
        };
        for (const char* from : {"page", "find box"})
            for (const auto& [stroke, result] : strokes)
                QTest::addRow("%s: %s", from, stroke) << from << stroke << result;
        QTest::newRow("page: Home") << "page"
                                    << "Home"
                                    << "page 1";
        QTest::newRow("page: End") << "page"
                                   << "End"
                                   << "page 3";
        QTest::newRow("find box: Home") << "find box"
                                        << "Home"
                                        << "caret 0";
        QTest::newRow("find box: End") << "find box"
                                       << "End"
                                       << "caret 6";
    }
    // Each key runs its command with the keys on the page or in the Find text box, and Home and End
    // there move the caret.
    void keysOnARealKeyboard() {
        QFETCH(QString, from);
        QFETCH(QString, stroke);
        QFETCH(QString, result);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("export.pdf"));
        platform::ScopedScriptedDialogs boxes;
        boxes.files.enqueue(pdf);

        QPointer<PreviewWindow> window = new PreviewWindow(pages(3), WindowOptions(), nullptr);
        const auto cleanup = qScopeGuard([&window] { delete window.data(); });
        window->setWindowTitle(QStringLiteral("Face Sheet - Stone, Eva"));
        window->setGeometry(0, 0, 1400, 500);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->goToPage(2);
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("textSearch"));
        search->setText(QStringLiteral("needle"));
        if (from == u"find box") {
            search->setFocus(Qt::TabFocusReason);
            search->deselect();
            search->setCursorPosition(3);
        }
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
        const QWidget* keysOn = QApplication::focusWidget();
        QCOMPARE(keysOn == search, from == u"find box");
        const double zoom = window->zoomFactor();

        Person person;
        const QString failure = person.act([&](Person& p) {
            p.keys({stroke});
            p.settle();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        if (result == u"closed") {
            QTRY_VERIFY(!window);
            return;
        }
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->currentPage(), result.startsWith(u"page ") ? result.mid(5).toInt() : 2);
        if (result == u"zoomed in")
            QVERIFY(window->zoomFactor() > zoom);
        else if (result == u"zoomed out")
            QVERIFY(window->zoomFactor() < zoom);
        else
            QCOMPARE(window->zoomFactor(), zoom);
        if (result == u"export") {
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.last().kind, QStringLiteral("save"));
            QCOMPARE(testsupport::pdfPages(pdf).size(), 3);
        } else {
            QCOMPARE(boxes.shown.size(), 0);
        }
        // The keys stay where they were; the text in the box stays as it was.
        QCOMPARE(QApplication::focusWidget(), keysOn);
        QCOMPARE(search->text(), QStringLiteral("needle"));
        if (result.startsWith(u"caret "))
            QCOMPARE(search->cursorPosition(), result.mid(6).toInt());
    }
};

int main(int argc, char* argv[]) {
    testsupport::RealDisplay display;
    if (!display.started()) {
        qWarning("no X server could be started (Xvfb)");
        return 1;
    }
    QApplication app(argc, argv);
    TestPreviewKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewkeyboard.moc"
