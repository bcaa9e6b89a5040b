// A click right after a question acts once, where it lands, as if the question had not been there:
// also on the controls that find what lies under the pointer from its moves (a workspace window's
// close, maximize and minimize boxes), when the pointer has not moved since the question came.

#include "platform/ui/InputRules.h"
#include "support/PointerClick.h"
#include "support/TitleBarButtons.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// A workspace window that asks before it closes, as the program's windows with changes do.
class AskingForm : public QWidget {
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++asked;
        if (QMessageBox::question(this, QStringLiteral("Form"), QStringLiteral("Close?"),
                                  QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes)
            event->accept();
        else
            event->ignore();
    }
};

// The main window with one workspace window holding a tab control and a tool button.
struct WorkspaceMain {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    QPointer<AskingForm> form = new AskingForm;
    QTabWidget* tabs = new QTabWidget;
    QToolButton* tool = new QToolButton;
    QMdiSubWindow* child = nullptr;
    int toolClicks = 0;

    WorkspaceMain() {
        auto* layout = new QVBoxLayout(form);
        tabs->addTab(new QWidget, QStringLiteral("One"));
        tabs->addTab(new QWidget, QStringLiteral("Two"));
        tool->setText(QStringLiteral("Tool"));
        tool->setAutoRaise(true);
        layout->addWidget(tabs);
        layout->addWidget(tool);
        QObject::connect(tool, &QToolButton::clicked, [this] { ++toolClicks; });
        main.setCentralWidget(area);
        child = area->addSubWindow(form);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->resize(360, 260);
        main.resize(700, 500);
        main.show();
        main.activateWindow();
        child->show();
        area->setActiveSubWindow(child);
    }
};

// Runs `handler` on the next message box as soon as it shows, while `owner` lives.
void whenBox(QObject* owner, std::function<void(QMessageBox*)> handler) {
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        handler(box);
    });
    timer->start();
    QTimer::singleShot(10000, timer, &QObject::deleteLater);
}

} // namespace

class TestPointerPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installInputRules(); }

    void aClickRightAfterAQuestionActsOnceWhereItLands_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("the close box that asked") << "close";
        QTest::newRow("the maximize box") << "maximize";
        QTest::newRow("the minimize box") << "minimize";
        QTest::newRow("a tab") << "tab";
        QTest::newRow("a tool button") << "tool button";
    }

    // The pointer rests on a control while a question comes (from a click on the close box itself,
    // else from a timer); a click there while the question is up does nothing, the question is
    // answered with Escape, and a click at the same place, the pointer not moved, acts once.
    void aClickRightAfterAQuestionActsOnceWhereItLands() {
        QFETCH(QString, control);
        WorkspaceMain w;
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        QPoint at;
        QWidget* under = w.child;
        std::function<int()> acted;
        if (control == QLatin1String("close")) {
            at = testsupport::titleBarButtonOf(w.child, &w.main, QStyle::SC_TitleBarCloseButton);
            acted = [&w] { return w.form ? 0 : 1; };
        } else if (control == QLatin1String("maximize")) {
            at = testsupport::titleBarButtonOf(w.child, &w.main, QStyle::SC_TitleBarMaxButton);
            acted = [&w] { return w.child->isMaximized() ? 1 : 0; };
        } else if (control == QLatin1String("minimize")) {
            at = testsupport::titleBarButtonOf(w.child, &w.main, QStyle::SC_TitleBarMinButton);
            acted = [&w] { return w.child->isMinimized() ? 1 : 0; };
        } else if (control == QLatin1String("tab")) {
            QTabBar* bar = w.tabs->tabBar();
            under = bar;
            at = bar->mapTo(&w.main, bar->tabRect(1).center());
            acted = [&w] { return w.tabs->currentIndex(); };
        } else {
            under = w.tool;
            at = w.tool->mapTo(&w.main, w.tool->rect().center());
            acted = [&w] { return w.toolClicks; };
        }
        testsupport::pointerComesTo(&w.main, at);
        QTRY_VERIFY(under->underMouse());
        const auto click = [&w, at] { QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, at); };

        int shown = 0;
        int actedWhileAsked = -1;
        whenBox(&w.main, [&](QMessageBox* box) {
            ++shown;
            // The window under the question takes no click.
            click();
            QCoreApplication::processEvents();
            actedWhileAsked = acted();
            QVERIFY(box->isVisible());
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        });
        if (control == QLatin1String("close")) {
            click();
        } else {
            QTimer::singleShot(0, &w.main, [&w] {
                QMessageBox::information(&w.main, QStringLiteral("Reminder"), QStringLiteral("Time to go."));
            });
        }
        QTRY_COMPARE(shown, 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(actedWhileAsked, 0);
        QCOMPARE(acted(), 0);
        QVERIFY(w.form);
        QCOMPARE(w.form->asked, control == QLatin1String("close") ? 1 : 0);

        // The same place, the pointer not moved.
        if (control == QLatin1String("close")) {
            whenBox(&w.main, [&](QMessageBox* box) {
                ++shown;
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            });
        }
        click();
        QTRY_COMPARE(acted(), 1);
        QCOMPARE(shown, control == QLatin1String("close") ? 2 : 1);
        if (control != QLatin1String("close"))
            QCOMPARE(w.form->asked, 0);
    }
};

QTEST_MAIN(TestPointerPlace)
#include "tst_pointerplace.moc"
