// The parts of the toolkit the program reaches by names the toolkit does not publish, and its own
// path for keys and clicks: each is still there and does what the program counts on. A new version
// of the toolkit that renames or drops one fails here, not in a window.

#include "platform/ui/ToolkitInternals.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace platform;

namespace {

// A window with a line box and a button, shown and active.
struct Window {
    QWidget widget;
    QLineEdit* box = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("Go"));
    int clicks = 0;

    Window() {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(box);
        layout->addWidget(button);
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        widget.show();
        widget.activateWindow();
    }

    bool ready() { return QTest::qWaitForWindowActive(&widget); }

    void type(const QString& text) {
        for (const QChar c : text) {
            const int key = Qt::Key_A + (c.toUpper().unicode() - 'A');
            toolkit::deliverKey(widget.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, c, false, 1);
            toolkit::deliverKey(widget.windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, c, false, 1);
        }
    }

    void click(QWidget* on) {
        const QPointF local = on->mapTo(&widget, QPointF(on->rect().center()));
        const QPointF global = widget.mapToGlobal(local);
        QWindow* window = widget.windowHandle();
        toolkit::deliverMouse(window, QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier, 1000);
        toolkit::deliverMouse(window, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier, 1000);
        toolkit::deliverMouse(window, QEvent::MouseButtonRelease, local, global, Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier, 1000);
    }
};

} // namespace

class TestToolkitInternals : public QObject {
    Q_OBJECT

private slots:
    // Every part the program looks up by the toolkit's own name is found, and is the part meant.
    void thePartsAreFoundByTheirNames_data() {
        QTest::addColumn<std::function<bool()>>("found");
        const auto box = std::make_shared<QMessageBox>(QMessageBox::Question, QStringLiteral("Title"),
                                                       QStringLiteral("The text"));
        box->setInformativeText(QStringLiteral("More"));
        QTest::newRow("message text") << std::function<bool()>([box] {
            QLabel* label = toolkit::messageTextLabel(box.get());
            return label && label->text() == QLatin1String("The text");
        });
        QTest::newRow("message informative text") << std::function<bool()>([box] {
            QLabel* label = toolkit::messageInformativeLabel(box.get());
            return label && label->text() == QLatin1String("More");
        });
        const auto calendar = std::make_shared<QCalendarWidget>();
        QTest::newRow("calendar days") << std::function<bool()>([calendar] {
            QTableView* days = toolkit::calendarDays(calendar.get());
            return days && days->model() && days->model()->rowCount() >= 6;
        });
        const auto files = std::make_shared<QFileDialog>();
        files->setOption(QFileDialog::DontUseNativeDialog);
        const std::pair<const char*, std::function<QObject*(const QFileDialog*)>> fileParts[] = {
            {"file list", [](const QFileDialog* d) { return toolkit::fileList(d); }},
            {"file details", [](const QFileDialog* d) { return toolkit::fileDetails(d); }},
            {"file name box", [](const QFileDialog* d) { return toolkit::fileNameBox(d); }},
            {"file buttons", [](const QFileDialog* d) { return toolkit::fileButtons(d); }},
            {"new folder button", [](const QFileDialog* d) { return toolkit::newFolderButton(d); }},
            {"file splitter", [](const QFileDialog* d) { return toolkit::fileSplitter(d); }},
            {"show hidden files", [](const QFileDialog* d) { return toolkit::showHiddenFilesAction(d); }},
        };
        for (const auto& [name, part] : fileParts)
            QTest::newRow(name) << std::function<bool()>(
                [files, part = part] { return part(files.get()) != nullptr; });
        QTest::newRow("the file buttons hold Open") << std::function<bool()>([files] {
            QDialogButtonBox* buttons = toolkit::fileButtons(files.get());
            return buttons && buttons->button(QDialogButtonBox::Open);
        });
        QTest::newRow("nothing asked of nothing") << std::function<bool()>([] {
            return !toolkit::messageTextLabel(nullptr) && !toolkit::calendarDays(nullptr) &&
                   !toolkit::fileList(nullptr) && !toolkit::showHiddenFilesAction(nullptr);
        });
    }
    void thePartsAreFoundByTheirNames() {
        QFETCH(std::function<bool()>, found);
        QVERIFY(found());
    }

    // A date being typed on the days is given up, in its small frame, and the date chosen stays.
    void aDateBeingTypedIsDropped() {
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 3, 14));
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QTableView* days = toolkit::calendarDays(&calendar);
        QVERIFY(days);
        const auto typedFrame = [&] {
            for (auto* frame : calendar.findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
                if (frame->isVisible() && frame->findChild<QLabel*>())
                    return frame;
            }
            return static_cast<QFrame*>(nullptr);
        };
        QVERIFY(!typedFrame());
        QTest::keyClicks(days, QStringLiteral("0"));
        QVERIFY2(typedFrame(), "the typed date shows in a frame of its own");
        toolkit::dropTypedDate(&calendar);
        QVERIFY2(!typedFrame(), "given up at once, not after the pause that ends a typed date");
        QCOMPARE(calendar.selectedDate(), QDate(2026, 3, 14));
        toolkit::dropTypedDate(nullptr);
    }

    // A key handed on goes to the focus of its window; a shortcut of the window takes its key first.
    void aKeyGoesToTheFocusAndShortcutsFirst() {
        Window window;
        QVERIFY(window.ready());
        window.box->setFocus();
        int shortcuts = 0;
        QShortcut shortcut(QKeySequence(Qt::Key_F5), &window.widget);
        connect(&shortcut, &QShortcut::activated, [&] { ++shortcuts; });
        window.type(QStringLiteral("ab"));
        toolkit::deliverKey(window.widget.windowHandle(), QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, {},
                            false, 1);
        QCOMPARE(window.box->text(), QStringLiteral("ab"));
        QCOMPARE(shortcuts, 1);
        toolkit::deliverKey(nullptr, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false,
                            1);
    }

    // A click handed on finds the control under it: a press gives the focus as the person's does,
    // a button is clicked.
    void aClickFindsItsControl() {
        Window window;
        QVERIFY(window.ready());
        window.button->setFocusPolicy(Qt::StrongFocus);
        window.button->setFocus();
        window.click(window.box);
        QCOMPARE(QApplication::focusWidget(), window.box);
        window.click(window.button);
        QCOMPARE(window.clicks, 1);
    }

    // A window that a modal window blocks takes neither a key nor a click handed to it.
    void aBlockedWindowTakesNothing() {
        Window window;
        QVERIFY(window.ready());
        window.box->setFocus();
        QDialog modal(&window.widget);
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        window.type(QStringLiteral("x"));
        window.click(window.button);
        QCOMPARE(window.box->text(), QString());
        QCOMPARE(window.clicks, 0);
        modal.hide();
        window.type(QStringLiteral("x"));
        QCOMPARE(window.box->text(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestToolkitInternals)
#include "tst_toolkitinternals.moc"
