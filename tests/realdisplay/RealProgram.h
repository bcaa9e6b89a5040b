#pragma once

// The program on a real display, as a person starts it and reaches its windows: the main window
// with the real questions on screen, and the steps every test of it takes (Eva's record from the
// lookup, a middle name typed, the close box clicked).

#include "../core/WindowFixture.h"

#include "RealDisplay.h"
#include "app/ProgramWindows.h"
#include "codetables/forLookup.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/ReadableBoxes.h"
#include "platform/ui/TabRows.h"
#include "records/data/RecordPlaces.h"
#include "records/forRecords.h"
#include "shell/forMDIMain.h"
#include "support/TitleBarButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace realprogram {

using namespace testsupport;

// The program as a person starts it: the main window on the display, its questions on screen.
struct Program {
    ProgramFolder folder;
    int eva = 0;
    forMDIMain* main = nullptr;

    Program() {
        folder.logInForMainWindow();
        platform::setDialogs(nullptr);
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName, BirthDate) Values ('Ann', "
                           "'Eva', 'Stone', '1980-05-04 00:00:00')"));
        eva = SharedConnection().scalar(QStringLiteral("Select Max(ID) From People")).toInt();
        main = new forMDIMain(session(), ProgramWindows());
        main->move(0, 0);
        main->resize(1100, 850);
        main->show();
        main->activateWindow();
    }
    ~Program() {
        // Whatever is still open goes without asking anybody.
        platform::setDialogs(&folder.boxes);
        main->UnloadFromCode();
        delete main;
    }

    QString personField(const QString& column) const {
        return SharedConnection()
            .scalar(QStringLiteral("Select %1 From People Where ID = ?").arg(column), {eva})
            .toString();
    }
};

inline bool hasKeys(const QWidget* window) {
    const QWidget* keys = QApplication::focusWidget();
    return window && window->isVisible() && QApplication::activeWindow() == window && keys &&
           keys->window() == window;
}

// The modal window of kind T in front with the keys, else nullptr.
template <typename T> T* inFront() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    return hasKeys(window) ? window : nullptr;
}

// The question in front, with the keys, whose text holds `text`.
inline bool asking(const QString& text) {
    const QMessageBox* box = inFront<QMessageBox>();
    return box && box->text().contains(text);
}

inline bool anyQuestionLeft() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return qobject_cast<const QMessageBox*>(w); });
}

// The record window in front of the workspace, with the keys in it.
inline forRecords* recordInFront(const Program& program) {
    QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
    auto* record = child ? qobject_cast<forRecords*>(child->widget()) : nullptr;
    const QWidget* keys = QApplication::focusWidget();
    return record && hasKeys(program.main) && record->isAncestorOf(keys) ? record : nullptr;
}

template <typename T> T* controlOf(const Program& program, const QString& name) {
    forRecords* record = recordInFront(program);
    return record ? record->findChild<T*>(name) : nullptr;
}

// The middle of a control on the screen, as the person aims a click at it.
inline QPoint centreOf(const QWidget* control) {
    return control ? control->mapToGlobal(control->rect().center()) : QPoint();
}

// Whether a click at a place of the screen lands on the control: a workspace window smaller than its
// contents shows a control in part, or not at all, and a click on what is cut off goes elsewhere.
inline bool clickReaches(const QWidget* control, const QPoint& at) {
    const QWidget* under = QApplication::widgetAt(at);
    return control && under && (under == control || control->isAncestorOf(under));
}

// The place of a drop-down list's arrow, where the person clicks to open it.
inline QPoint arrowOf(const QComboBox* box) {
    return box ? box->mapToGlobal(QPoint(box->width() - 8, box->height() / 2)) : QPoint();
}

// Counts the pop-up windows (lists, calendars, menus) that show, from its making on the program's
// thread to its end there.
class PopupsShown : public QObject {
public:
    PopupsShown() : QObject(qApp) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            ++count;
        return false;
    }
};

// A drop-down list opened by a click on its arrow, as the person opens it. The list shows over the
// box, and the toolkit takes a release it reads long after the press (on a busy machine) for a
// choice of the row under the pointer, as if the button had been held: the list closes again at
// once, and the person clicks once more. A click after which no list showed at all fails.
inline void openByArrow(Person& person, const std::function<QComboBox*()>& box) {
    // Made and ended on the program's thread; a failure leaves it to the application's end.
    PopupsShown* shown = person.onScreen<PopupsShown*>([] { return new PopupsShown; });
    for (int click = 1; click <= 3; ++click) {
        const int before = person.onScreen<int>([&] { return shown->count; });
        person.click(person.onScreen<QPoint>([&] { return arrowOf(box()); }));
        person.waitFor(QStringLiteral("the list open"),
                       [&] { return QApplication::activePopupWidget() != nullptr || shown->count > before; });
        person.settle();
        if (person.onScreen<bool>([&] {
                if (!QApplication::activePopupWidget())
                    return false;
                delete shown;
                return true;
            }))
            return;
    }
    person.fail(QStringLiteral("the list closed as it opened, three clicks running"));
}

// A click into a box before typing, as the person makes it: they see the caret there first. Under
// a window manager the click may reach the program only after keys typed straight after it (the
// manager holds a click on a window until it has looked at it; the keys it does not hold).
inline void clickInto(Person& person, const std::function<QWidget*()>& box) {
    person.click(person.onScreen<QPoint>([&] { return centreOf(box()); }));
    person.waitFor(QStringLiteral("the caret in the box clicked"), [&] {
        QWidget* control = box();
        QWidget* keys = QApplication::focusWidget();
        return control && keys && (keys == control || control->isAncestorOf(keys));
    });
}

// The person's steps that come back in every test.
struct Steps {
    Person& person;
    const Program& program;

    // The person starts once the main window is in front with the keys. The first window of a
    // program (and of its window manager) may take long to come on a busy machine: the wait is long.
    void start() {
        person.waitFor(
            QStringLiteral("the main window"), [this] { return hasKeys(program.main); }, 60000);
    }

    // The page of the record window in front, brought forward.
    void showPage(int page) {
        person.onScreen<bool>([this, page] {
            recordInFront(program)
                ->findChild<QTabWidget*>(QStringLiteral("sstRecords"))
                ->setCurrentIndex(page);
            return true;
        });
    }

    // A menu item of the main window chosen, as a click on it would: it runs once the event loop turns,
    // so that a window it opens does not block the person's side.
    void chooseMenuItem(const QString& item) {
        const bool found = person.onScreen<bool>([this, item] {
            auto* action = program.main->findChild<QAction*>(item);
            if (action)
                QTimer::singleShot(0, action, &QAction::trigger);
            return action != nullptr;
        });
        if (!found)
            person.fail(QStringLiteral("no menu item %1").arg(item));
    }

    // A Quick Add of `code` stored the code once.
    void expectCodeAdded(const QString& code) {
        const int added = person.onScreen<int>([code] {
            return SharedConnection()
                .scalar(QStringLiteral("Select Count(*) From CodeTable Where Code = ?"), {code})
                .toInt();
        });
        if (added != 1)
            person.fail(QStringLiteral("the code %1 was stored %2 times").arg(code).arg(added));
    }

    // Eva's record from the lookup, as a person opens it: Ctrl+F1, Down to her, Enter.
    void openEva() {
        person.keys({QStringLiteral("Ctrl+F1")});
        person.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
        person.keys({QStringLiteral("Down"), QStringLiteral("Return")});
        person.waitFor(QStringLiteral("Eva's record"), [this] {
            auto* first = controlOf<QLineEdit>(program, QStringLiteral("tbFirst"));
            return first && first->hasFocus() && first->text() == QLatin1String("Eva");
        });
    }

    // Tab to the middle name and type it.
    void typeMiddleName(const QString& middle) {
        person.keys({QStringLiteral("Tab")});
        person.type(middle, 30);
        person.waitFor(QStringLiteral("the middle name typed"), [this, middle] {
            auto* box = controlOf<QLineEdit>(program, QStringLiteral("tbMiddle"));
            return box && box->text() == middle;
        });
    }

    // A click on the close box of the record window's title bar, and its question in front.
    void clickCloseBox() {
        const QPoint closeBox = person.onScreen<QPoint>([this] {
            QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
            return child ? program.main->mapToGlobal(
                               titleBarButtonOf(child, program.main, QStyle::SC_TitleBarCloseButton))
                         : QPoint();
        });
        person.click(closeBox);
        person.waitFor(QStringLiteral("the close question"),
                       [] { return asking(QStringLiteral("Save Any Pending Changes?")); });
    }

    // What the typing on opened in the main window (the blank pressed the button that had the keys)
    // closes again by Escape, until the main window is alone.
    void backToTheMainWindow() {
        for (int i = 0; i < 5; ++i) {
            person.settle();
            if (person.onScreen<bool>([] { return QApplication::activeModalWidget() == nullptr; })) {
                // The person goes on once the main window is in front with the keys.
                person.waitFor(QStringLiteral("the keys back in the main window"),
                               [this] { return hasKeys(program.main); });
                return;
            }
            person.keys({QStringLiteral("Escape")});
        }
        person.fail(QStringLiteral("a window stayed open over the main window"));
    }

    // Closes the record in front without saving: its close box, then No.
    void closeWithoutSaving() {
        clickCloseBox();
        person.keys({QStringLiteral("Alt+N")});
        person.waitFor(QStringLiteral("the record window closed"), [this] {
            return program.main->mdiArea()->subWindowList().isEmpty() && hasKeys(program.main);
        });
    }
};

} // namespace realprogram

// The main() of a test on a real display: the X server first, then the application on it.
#define KV_REAL_DISPLAY_MAIN(TestObject)                                                                     \
    int main(int argc, char* argv[]) {                                                                       \
        testsupport::RealDisplay display;                                                                    \
        if (!display.started()) {                                                                            \
            qWarning("no X server could be started (Xvfb)");                                                 \
            return 1;                                                                                        \
        }                                                                                                    \
        QApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
