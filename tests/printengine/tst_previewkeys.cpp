// The report preview by keyboard: each command of its tool bar runs from its keys, wherever the
// keys are in the window, and its tool tip names them; Home and End typed in the Find text box move
// the caret there; Tab goes round the buttons, the box and the page, and Space presses a button.
#include "platform/printengine/PageModel.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/system/DialogService.h"
#include "platform/ui/InputRules.h"
#include "support/TextPages.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace platform::printengine;

namespace {

std::shared_ptr<PageModel> pages(int count) {
    return testsupport::numberedPages(count);
}

// Closes every modal window that shows while this lives, and keeps the kind of each.
class ModalCloser {
public:
    ModalCloser() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                seen << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList seen;
    bool saw(const char* kind) const {
        return std::any_of(seen.begin(), seen.end(), [kind](const QString& k) { return k == kind; });
    }

private:
    QTimer m_timer;
};

// The command a focused tool bar button runs, or the widget's own name.
QString nameOf(QWidget* w) {
    if (!w)
        return QStringLiteral("(nothing)");
    if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction())
        return button->defaultAction()->objectName();
    if (qobject_cast<QLineEdit*>(w))
        return w->objectName();
    return QStringLiteral("page");
}

} // namespace

class TestPreviewKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // As the program runs: every rule for keys and input in place.
        platform::installInputRules();
        // No print server: Print says there is no printer instead of asking for one.
        QVERIFY(m_nowhere.isValid());
        qputenv("CUPS_SERVER", QFile::encodeName(m_nowhere.filePath(QStringLiteral("no-server"))));
    }

    void init() {
        m_refreshes = 0;
        m_window = new PreviewWindow(pages(3), WindowOptions(), [this](PageModel& fresh, QString&) {
            ++m_refreshes;
            fresh = *pages(4);
            return true;
        });
        m_window->setWindowTitle(QStringLiteral("Face Sheet - Stone, Eva"));
        // Wide enough for the whole tool bar, and low, so that the whole page shows smaller than
        // the page fitted to the width.
        m_window->resize(1400, 450);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_window->goToPage(2);
        m_search = m_window->findChild<QLineEdit*>(QStringLiteral("textSearch"));
        QVERIFY(m_search);
    }

    void cleanup() { delete m_window.data(); }

    void keysRunTheirCommand_data() {
        QTest::addColumn<QString>("from"); // where the keys are: "page", "button", "find box"
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("result");
        struct Row {
            QKeySequence key;
            const char* result;
        };
        const Row rows[] = {
            {Qt::Key_Home, "page 1"},
            {Qt::CTRL | Qt::Key_Home, "page 1"},
            {Qt::Key_PageUp, "page 1"},
            {Qt::Key_PageDown, "page 3"},
            {Qt::Key_End, "page 3"},
            {Qt::CTRL | Qt::Key_End, "page 3"},
            {Qt::CTRL | Qt::Key_Plus, "zoomed in"},
            {Qt::CTRL | Qt::Key_Equal, "zoomed in"},
            {Qt::CTRL | Qt::Key_Minus, "zoomed out"},
            {Qt::CTRL | Qt::Key_2, "fit width"},
            {Qt::CTRL | Qt::Key_0, "whole page"},
            {Qt::CTRL | Qt::Key_P, "print"},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_P, "setup"},
            {Qt::CTRL | Qt::Key_E, "export"},
            {Qt::CTRL | Qt::Key_S, "export"},
            {Qt::ALT | Qt::Key_E, "export"},
            {Qt::Key_F5, "refresh"},
            {Qt::CTRL | Qt::Key_F, "find box"},
            {Qt::Key_F3, "found"},
            {Qt::Key_Escape, "closed"},
        };
        for (const char* from : {"page", "button", "find box"}) {
            for (const Row& row : rows) {
                // In the Find box Home and End move the caret (see homeAndEndStayInTheFindBox).
                if (qstrcmp(from, "find box") == 0 &&
                    (row.key == QKeySequence(Qt::Key_Home) || row.key == QKeySequence(Qt::Key_End)))
                    continue;
                QTest::addRow("%s: %s", from, qPrintable(row.key.toString()))
                    << from << row.key << row.result;
            }
        }
        QTest::newRow("find box: Enter") << "find box" << QKeySequence(Qt::Key_Return) << "found";
    }
    // Each key runs its command from the page, from a tool bar button and from the Find text box.
    void keysRunTheirCommand() {
        QFETCH(QString, from);
        QFETCH(QKeySequence, key);
        QFETCH(QString, result);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("export.pdf"));
        platform::ScopedScriptedDialogs boxes;
        boxes.files.enqueue(pdf);
        ModalCloser modals;

        // The two fits as their buttons give them, then a zoom of neither.
        const auto press = [this](const char* name) {
            m_window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
            return m_window->zoomFactor();
        };
        const double wholePage = press("actionWholePage");
        const double fitWidth = press("actionFitWidth");
        QVERIFY(fitWidth > wholePage);
        m_window->zoomIn();
        const double before = m_window->zoomFactor();
        QVERIFY(before > fitWidth);
        m_search->setText(QStringLiteral("needle"));
        if (from == u"page") {
            QCOMPARE(nameOf(m_window->focusWidget()), QStringLiteral("page"));
        } else if (from == u"button") {
            QWidget* button = m_window->findChild<QToolBar*>()->widgetForAction(
                m_window->findChild<QAction*>(QStringLiteral("actionZoomOut")));
            button->setFocus(Qt::TabFocusReason);
        } else {
            m_search->setFocus(Qt::TabFocusReason);
            m_search->deselect();
            m_search->end(false);
        }
        QWidget* keys = QApplication::focusWidget();
        QVERIFY(keys && keys->window() == m_window);
        const QString keysWereOn = nameOf(keys);

        const QKeyCombination k = key[0];
        QTest::keyClick(keys, k.key(), k.keyboardModifiers());

        if (result == u"closed") {
            QTRY_VERIFY(!m_window);
            return;
        }
        QVERIFY(m_window && m_window->isVisible());
        if (result.startsWith(u"page ")) {
            QCOMPARE(m_window->currentPage(), result.mid(5).toInt());
        } else if (result == u"found") {
            QCOMPARE(m_window->currentPage(), 3);
            QCOMPARE(boxes.shown.size(), 0);
        } else {
            QCOMPARE(m_window->currentPage(), 2);
        }
        const double zoom = m_window->zoomFactor();
        if (result == u"zoomed in")
            QVERIFY(zoom > before);
        else if (result == u"zoomed out")
            QVERIFY(zoom < before);
        else if (result == u"fit width")
            QCOMPARE(zoom, fitWidth);
        else if (result == u"whole page")
            QCOMPARE(zoom, wholePage);
        else
            QCOMPARE(zoom, before);

        if (result == u"print") {
            // Without a printer it says so; with one, its dialog asks which.
            QVERIFY(modals.saw("QPrintDialog") ||
                    (boxes.shown.size() == 1 && boxes.last().text.startsWith(NoPrinterSetUp)));
        } else if (result == u"setup") {
            QTRY_VERIFY(modals.saw("QPageSetupDialog"));
        } else if (result == u"export") {
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.last().kind, QStringLiteral("save"));
            QCOMPARE(boxes.last().request.start, QStringLiteral("Face Sheet - Stone, Eva.pdf"));
            QVERIFY(boxes.last().request.filter.contains(QStringLiteral("*.pdf")));
            const QStringList written = testsupport::pdfPages(pdf);
            QCOMPARE(written.size(), 3);
            QVERIFY2(written[0].contains(QStringLiteral("Page 1")), qPrintable(written.join(u'|')));
        } else {
            QCOMPARE(boxes.shown.size(), 0);
            QCOMPARE(modals.seen, QStringList());
        }
        QCOMPARE(m_refreshes, result == u"refresh" ? 1 : 0);
        if (result == u"refresh")
            QCOMPARE(m_window->pageCount(), 4);

        if (result == u"find box") {
            QCOMPARE(QApplication::focusWidget(), m_search);
            QCOMPARE(m_search->selectedText(), QStringLiteral("needle"));
        } else {
            // The keys stay where they were (a dialog closed gives them back there).
            QTRY_COMPARE(nameOf(QApplication::focusWidget()), keysWereOn);
        }
    }

    // With nothing to find, F3 puts the keys in the Find text box; a text on no page is said.
    void findWithoutAMatch() {
        platform::ScopedScriptedDialogs boxes;
        QTest::keyClick(m_window->focusWidget(), Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), m_search);
        QCOMPARE(boxes.shown.size(), 0);
        QTest::keyClicks(m_search, QStringLiteral("haystack"));
        QTest::keyClick(m_search, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("The text was not found."));
        QCOMPARE(m_window->currentPage(), 2);
    }

    // Home and End typed in the Find text box move its caret, and turn no page; Shift with them
    // chooses the text up to there.
    void homeAndEndStayInTheFindBox() {
        m_search->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_search, QStringLiteral("needle"));
        QCOMPARE(m_search->cursorPosition(), 6);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int caret;
            const char* chosen;
        } steps[] = {
            {Qt::Key_Home, Qt::NoModifier, 0, ""},
            {Qt::Key_End, Qt::NoModifier, 6, ""},
            {Qt::Key_Home, Qt::ShiftModifier, 0, "needle"},
            {Qt::Key_End, Qt::NoModifier, 6, ""},
        };
        for (const auto& step : steps) {
            QTest::keyClick(m_search, step.key, step.modifiers);
            const QString what = QKeySequence(step.key | step.modifiers).toString();
            QVERIFY2(m_search->cursorPosition() == step.caret, qPrintable(what));
            QVERIFY2(m_search->selectedText() == QLatin1String(step.chosen), qPrintable(what));
            QVERIFY2(m_window->currentPage() == 2, qPrintable(what));
            QCOMPARE(QApplication::focusWidget(), m_search);
        }
        QCOMPARE(m_search->text(), QStringLiteral("needle"));
    }

    void toolTipsNameTheKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        const char* const tips[][2] = {
            {"actionFirstPage", "First (Home)"},
            {"actionPreviousPage", "Previous (PgUp)"},
            {"actionNextPage", "Next (PgDown)"},
            {"actionLastPage", "Last (End)"},
            {"actionZoomIn", "Zoom In (Ctrl++)"},
            {"actionZoomOut", "Zoom Out (Ctrl+-)"},
            {"actionFitWidth", "Fit Width (Ctrl+2)"},
            {"actionWholePage", "Whole Page (Ctrl+0)"},
            {"actionPrint", "Print... (Ctrl+P)"},
            {"actionPageSetup", "Page Setup... (Ctrl+Shift+P)"},
            {"actionExport", "Export to PDF... (Ctrl+E)"},
            {"actionRefresh", "Refresh (F5)"},
            {"textSearch", "Find text (Ctrl+F)"},
            {"actionFind", "Find (F3)"},
            {"actionCancel", "Cancel (Esc)"},
            {"actionClose", "Close (Esc)"},
        };
        for (const auto& [name, tip] : tips)
            QTest::newRow(name) << name << tip;
    }
    // Each command's tool tip names its first key, as this system writes it; no command of the tool
    // bar goes without.
    void toolTipsNameTheKeys() {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QObject* command = m_window->findChild<QObject*>(name);
        QVERIFY(command);
        if (auto* action = qobject_cast<QAction*>(command))
            QCOMPARE(action->toolTip(), tip);
        else
            QCOMPARE(qobject_cast<QWidget*>(command)->toolTip(), tip);
        // What the button shows when the pointer rests on it.
        if (auto* action = qobject_cast<QAction*>(command))
            QCOMPARE(m_window->findChild<QToolBar*>()->widgetForAction(action)->toolTip(), tip);

        for (QAction* action : m_window->findChild<QToolBar*>()->actions())
            if (!action->text().isEmpty())
                QVERIFY2(action->toolTip().endsWith(u')'), qPrintable(action->toolTip()));
    }

    // Tab goes round the page, the tool bar's buttons and the Find text box as they stand, left to
    // right, and Shift+Tab back; Space presses the button the keys are on.
    void tabGoesRoundAndSpacePresses() {
        const QStringList round{QStringLiteral("actionFirstPage"),
                                QStringLiteral("actionPreviousPage"),
                                QStringLiteral("actionNextPage"),
                                QStringLiteral("actionLastPage"),
                                QStringLiteral("actionZoomIn"),
                                QStringLiteral("actionZoomOut"),
                                QStringLiteral("actionFitWidth"),
                                QStringLiteral("actionWholePage"),
                                QStringLiteral("actionPrint"),
                                QStringLiteral("actionPageSetup"),
                                QStringLiteral("actionExport"),
                                QStringLiteral("actionRefresh"),
                                QStringLiteral("textSearch"),
                                QStringLiteral("actionFind"),
                                QStringLiteral("actionCancel"),
                                QStringLiteral("actionClose"),
                                QStringLiteral("page")};
        // The keys start on the page.
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("page"));
        QStringList reached;
        for (int i = 0; i < round.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << nameOf(QApplication::focusWidget());
        }
        QCOMPARE(reached, round);
        QStringList back;
        for (int i = 0; i < round.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(nameOf(QApplication::focusWidget()));
        }
        QCOMPARE(back, QStringList(round.mid(round.size() - 1)) + round.mid(0, round.size() - 1));

        // Tab to Next, Space: the page after.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("actionNextPage"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(m_window->currentPage(), 3);
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("actionNextPage"));
    }

private:
    QTemporaryDir m_nowhere;
    QPointer<PreviewWindow> m_window;
    QLineEdit* m_search = nullptr;
    int m_refreshes = 0;
};

QTEST_MAIN(TestPreviewKeys)
#include "tst_previewkeys.moc"
