// A window the main window opens takes the keys in its first box, so that the first thing typed
// lands there: General Contacts with its list still empty, a record window whose person was chosen
// in the lookup (the lookup's closing hands the keys back to the main window), a record window's
// tab page brought forward by a click, a window chosen in the Window menu.

#include "../core/WindowFixture.h"

#include "app/ProgramWindows.h"
#include "codetables/forLookup.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/TabRows.h"
#include "records/data/RecordPlaces.h"
#include "services/Globals.h"
#include "shell/forMDIMain.h"
#include "support/EventsHandled.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace testsupport;

namespace {

struct Program {
    ProgramFolder folder;
    int ada = 0;
    forMDIMain* main = nullptr;
    Program() {
        folder.logInForMainWindow();
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Ann', 'Ada', 'Moss')"));
        ada = SharedConnection().scalar(QStringLiteral("Select Max(ID) From People")).toInt();
        main = new forMDIMain(session(), ProgramWindows());
        main->resize(1200, 900);
        main->show();
        main->activateWindow();
    }
    ~Program() {
        main->UnloadFromCode();
        delete main;
    }
    // Ada's record window, chosen in the lookup with Enter.
    QWidget* openAda() {
        whenModal<forLookup>([this](forLookup* lookup) {
            auto* list = control<QTreeWidget>(lookup, QStringLiteral("lisLookup"));
            const auto rows = list->findItems(QString::number(ada), Qt::MatchExactly, 0);
            QVERIFY(!rows.isEmpty());
            list->setFocus();
            list->setCurrentItem(rows.first());
            QTest::keyClick(list, Qt::Key_Return);
        });
        main->tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Select"));
        return opened();
    }
    QWidget* opened() const {
        QMdiSubWindow* window = main->mdiArea()->activeSubWindow();
        return window ? window->widget() : nullptr;
    }
};

// Types as a person does, at whatever has the keys.
void typeOn(const QString& text) {
    QWidget* keys = QApplication::focusWidget();
    QVERIFY2(keys, "the keys are nowhere");
    QTest::keyClicks(keys, text);
}

} // namespace

class TestOpeningKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installInputRules(); }

    void generalContactsOpenOnTheirFirstBox() {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        QTest::mouseClick(program.main->toolbarButton(QStringLiteral("Contacts")), Qt::LeftButton);
        QWidget* contacts = program.opened();
        QVERIFY(contacts);
        auto* company = control<QLineEdit>(contacts, QStringLiteral("tbCompany"));
        QTRY_COMPARE(QApplication::focusWidget(), company);
        typeOn(QStringLiteral("Acme"));
        QCOMPARE(company->text(), QStringLiteral("Acme"));
        company->clear();
    }

    void aRecordChosenInTheLookupOpensOnItsFirstBox() {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        QWidget* record = program.openAda();
        QVERIFY(record);
        auto* first = control<QLineEdit>(record, QStringLiteral("tbFirst"));
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // The person aims at a window that is on the screen as laid out: its tabs in their rows.
        QVERIFY(testsupport::waitUntilEventsHandled());

        // A click on a tab brings its page forward with the keys in its first box.
        auto* rows = control<platform::TabRows>(record, QStringLiteral("sstRecordsBar"));
        QTest::mouseClick(program.main->windowHandle(), Qt::LeftButton, {},
                          rows->mapTo(program.main, rows->tabRect(records::TabMedications).center()));
        QCOMPARE(control<QTabWidget>(record, QStringLiteral("sstRecords"))->currentIndex(),
                 int(records::TabMedications));
        auto* medication = control<QLineEdit>(record, QStringLiteral("tbMedicationName"));
        QCOMPARE(QApplication::focusWidget(), medication);
        typeOn(QStringLiteral("Aspirin"));
        QCOMPARE(medication->text(), QStringLiteral("Aspirin"));
        medication->clear();
        QVERIFY2(program.folder.boxes.shown.isEmpty(), qPrintable(program.folder.boxes.texts().join('|')));
    }

    // The person types into a box, goes to another workspace window and comes back to the first
    // through the Window menu, by keys: the keys are back in that box with the caret where it was,
    // and what is typed on adds to the text instead of replacing it.
    void aWindowComeBackToKeepsTheCaretInItsBox() {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        QWidget* record = program.openAda();
        QVERIFY(record);
        auto* middle = control<QLineEdit>(record, QStringLiteral("tbMiddle"));
        QTRY_VERIFY(record->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), middle);
        typeOn(QStringLiteral("Mae"));
        QTest::mouseClick(program.main->toolbarButton(QStringLiteral("Contacts")), Qt::LeftButton);
        QWidget* contacts = program.opened();
        QVERIFY(contacts && contacts != record);
        QTRY_VERIFY(contacts->isAncestorOf(QApplication::focusWidget()));

        auto* company = control<QLineEdit>(contacts, QStringLiteral("tbCompany"));
        QCOMPARE(QApplication::focusWidget(), company);
        typeOn(QStringLiteral("Acme"));

        // Alt+W and the window's number, as the person chooses it.
        const auto choose = [&program](Qt::Key number) {
            QTest::keyClick(program.main, Qt::Key_W, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::activePopupWidget(), number);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };
        choose(Qt::Key_1);
        QCOMPARE(program.opened(), record);
        QCOMPARE(QApplication::focusWidget(), middle);
        typeOn(QStringLiteral("lyn"));
        QCOMPARE(middle->text(), QStringLiteral("Maelyn"));
        choose(Qt::Key_2);
        QCOMPARE(QApplication::focusWidget(), company);
        typeOn(QStringLiteral(" Inc"));
        QCOMPARE(company->text(), QStringLiteral("Acme Inc"));
        company->clear();
        middle->clear();
    }

    // A window chosen in the Window menu that remembers no control of its own (the keys had left it
    // before another window came forward) still takes the keys: the workspace gives them to its
    // first control, the tabs.
    void aWindowChosenWithNoControlRememberedTakesTheKeys() {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        QWidget* record = program.openAda();
        QVERIFY(record);
        QTRY_VERIFY(record->isAncestorOf(QApplication::focusWidget()));
        QApplication::focusWidget()->clearFocus();
        QTest::mouseClick(program.main->toolbarButton(QStringLiteral("Contacts")), Qt::LeftButton);
        QWidget* contacts = program.opened();
        QVERIFY(contacts && contacts != record);
        QTRY_VERIFY(contacts->isAncestorOf(QApplication::focusWidget()));

        auto* windows = program.main->findChild<QMenu*>(QStringLiteral("mnuWindow"));
        QVERIFY(windows);
        emit windows->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : windows->actions()) {
            if (action->text().contains(QStringLiteral("Moss")))
                chosen = action;
        }
        QVERIFY(chosen);
        chosen->trigger();
        QCOMPARE(program.opened(), record);
        QWidget* keys = QApplication::focusWidget();
        QVERIFY2(keys && record->isAncestorOf(keys) && keys->isVisible(),
                 qPrintable(keys ? keys->objectName() : QStringLiteral("nothing")));
        QCOMPARE(keys, control<platform::TabRows>(record, QStringLiteral("sstRecordsBar")));
        QVERIFY2(program.folder.boxes.shown.isEmpty(), qPrintable(program.folder.boxes.texts().join('|')));
    }
};

QTEST_MAIN(TestOpeningKeys)
#include "tst_openingkeys.moc"
