// "Code Table Maintenance" and the chooser "Maintain Code Tables", on a small database of code lists.
#include "CodeTableFixture.h"
#include "EventsHandled.h"
#include "RealClick.h"

#include "codetables/data/CodeTableService.h"
#include "codetables/forMaintainCodeTable.h"
#include "codetables/forSetup.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ListView.h"
#include "services/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using codetablefixture::rowsOf;
using platform::db::Connection;
namespace mb = platform::mb;

namespace {

// Finds a control by its object name at any depth below w. A missing one ends the whole test
// program through qFatal, so callers use the result without a null check.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Joins the three columns of each row with "|", from top to bottom as the list stands now, so
// comparing the result also checks the sort order.
QStringList listRows(QWidget* w) {
    auto* list = child<platform::ListView>(w, "lstItems");
    QStringList rows;
    for (int i = 0; i < list->rowCount(); ++i)
        rows << list->row(i)->text(0) + QLatin1Char('|') + list->row(i)->text(1) + QLatin1Char('|') +
                    list->row(i)->text(2);
    return rows;
}

// The enabled state of the window's controls, as one text: "+" enabled, "-" disabled.
QString enabledState(QWidget* w) {
    QString state;
    // The order of these names fixes the position of each mark in the expected texts. While a new
    // code is entered the state is "+++++-----": the first five controls are enabled, Change Case
    // and the browsing controls are not.
    for (const char* name : {"txtCodeValue", "txtDescription", "chkActive", "cmdAddToList", "cmdCancel",
                             "butChangeCase", "cmdAdd", "cmdEdit", "cmdDelete", "lstItems"})
        state += child<QWidget>(w, name)->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
    return state;
}
// txt code, txt description, Active, Add To List, Cancel, Change Case, New, Edit, Delete, list
const QString Browsing = QStringLiteral("------++++");

// Selects a row with a mouse click in the viewport, so the window reacts as it does to a user. The
// code must match in letter case. A failed check here returns from this helper alone; the calling
// test runs on, already marked as failed.
void selectCode(QWidget* w, const QString& code) {
    auto* list = child<platform::ListView>(w, "lstItems");
    for (int i = 0; i < list->rowCount(); ++i) {
        if (list->row(i)->text(0) == code) {
            QTreeWidgetItem* item = list->row(i);
            const QRect rect = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QCOMPARE(list->currentItem(), item);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + code));
}

// click() has no effect on a disabled button and does not move the keyboard focus to it. Tests
// that depend on a field losing the focus use codetablefixture::realClick instead.
void click(QWidget* w, const char* name) {
    child<QAbstractButton>(w, name)->click();
}

// Runs `drive` on the next modal dialog of type T once it shows; one still open afterwards is
// closed, so that a failing check never leaves the test waiting.
template <typename T> QTimer* whenShown(std::function<void(T*)> drive) {
    // Call this before the action that opens the dialog, because a modal dialog holds up the
    // caller until it closes and the timer fires inside its event loop. The timer deletes itself
    // once the dialog has shown, so the returned pointer is for a caller whose dialog never
    // appears.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The function object is copied into the connection, but locals it captures by reference must
    // still exist when the dialog shows.
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        // The cast gives null while there is no modal window or one of another type, and the timer
        // then keeps polling.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before drive runs, since drive may process events and a second tick would drive
        // the same dialog again. deleteLater is needed because this code runs inside the timer's
        // own signal.
        timer->stop();
        timer->deleteLater();
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return timer;
}

} // namespace

// Drives the maintenance window and its chooser through their controls, found by object name. Each
// test gets a fresh database from init(), acts on a window, then compares the stored rows, the
// listed rows and the message boxes that ScopedScriptedDialogs recorded and answered.
class TestMaintainCodeTable : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    // Valid between init() and cleanup(). Windows made by open() get this same connection, so a
    // test can change or break the table under them.
    Connection& db() { return m_db->connection(); }

    // The caller owns the window and must let it go before cleanup() drops the database it uses; a
    // local variable in the test does that.
    std::unique_ptr<forMaintainCodeTable> open(const QString& systemType) {
        auto window = std::make_unique<forMaintainCodeTable>(session(), systemType,
                                                             QStringLiteral("Kestrova Home"), db());
        window->show();
        window->activateWindow();
        // Only a warning, because many checks work in an inactive window. The hasFocus() checks do
        // need an active one, so this message helps to explain their failure.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return window;
    }

private slots:
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        codetablefixture::fill(db());
        session().AppTitle = QStringLiteral("Kestrova Home");
    }
    void cleanup() {
        // Reset before the database goes, since chooser() opens the shared connection on that
        // database's file.
        ResetSharedConnection();
        m_db.reset();
        // The session outlives a single test, so its title is cleared to keep it from reaching the
        // next one.
        session().AppTitle.clear();
    }

    // Every code of the list, live and removed, in code order; the first one shown; browsing.
    void loads() {
        // Declared before the window and so destroyed after it: a box shown while the window
        // closes is still caught.
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Code Table Maintenance"));
        auto* list = child<platform::ListView>(w.get(), "lstItems");
        QCOMPARE(list->columnCaption(0), QStringLiteral("Code"));
        QCOMPARE(list->columnCaption(1), QStringLiteral("Description"));
        QCOMPARE(list->columnCaption(2), QStringLiteral("Status"));
        // The removed code is listed with the live ones and told apart by its status alone.
        QCOMPARE(listRows(w.get()),
                 (QStringList{"ASIAN|Asian|Active", "CAUCASIAN|Caucasian|Active",
                              "DON'T CALL|Don't call|Active", "Old Code|Old description|Inactive"}));
        QCOMPARE(child<QLineEdit>(w.get(), "txtCodeValue")->text(), QStringLiteral("ASIAN"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtDescription")->text(), QStringLiteral("Asian"));
        QVERIFY(child<QCheckBox>(w.get(), "chkActive")->isChecked());
        // Besides the enabled list, just New, Edit and Delete can be used; the fields show the
        // selected code but are locked.
        QCOMPARE(enabledState(w.get()), Browsing);
        QCOMPARE(child<QLineEdit>(w.get(), "txtCodeValue")->maxLength(), 30);
        QCOMPARE(child<QLineEdit>(w.get(), "txtDescription")->maxLength(), 50);
        QCOMPARE(child<QToolButton>(w.get(), "butChangeCase")->toolTip(), QStringLiteral("Change Case"));
        const QStringList captions = {child<QPushButton>(w.get(), "cmdAdd")->text(),
                                      child<QPushButton>(w.get(), "cmdEdit")->text(),
                                      child<QPushButton>(w.get(), "cmdDelete")->text(),
                                      child<QPushButton>(w.get(), "butClose")->text(),
                                      child<QPushButton>(w.get(), "cmdAddToList")->text(),
                                      child<QPushButton>(w.get(), "cmdCancel")->text(),
                                      child<QCheckBox>(w.get(), "chkActive")->text(),
                                      child<QLabel>(w.get(), "Label1")->text(),
                                      child<QLabel>(w.get(), "Label1_1")->text()};
        QCOMPARE(captions, (QStringList{"&New", "&Edit", "&Delete", "Close", "&Add To List", "&Cancel",
                                        "Active", "Code Value:", "Description:"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // An empty list: nothing to edit or remove until the first code is added.
    void emptyListTakesItsFirstCode() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("EmployerType"));
        QVERIFY(listRows(w.get()).isEmpty());
        // Differs from Browsing in two places, Edit and Delete, which need a code to work on.
        QCOMPARE(enabledState(w.get()), QStringLiteral("------+--+"));
        QVERIFY(child<QLineEdit>(w.get(), "txtCodeValue")->text().isEmpty());

        click(w.get(), "cmdAdd");
        QCOMPARE(enabledState(w.get()), QStringLiteral("+++++-----"));
        QVERIFY(child<QCheckBox>(w.get(), "chkActive")->isChecked());
        QVERIFY(child<QLineEdit>(w.get(), "txtCodeValue")->hasFocus());
        // Typed key by key rather than set, so a field that altered the letter case during typing
        // would show up in the stored row.
        QTest::keyClicks(child<QLineEdit>(w.get(), "txtCodeValue"), QStringLiteral("acme corp"));
        QTest::keyClicks(child<QLineEdit>(w.get(), "txtDescription"), QStringLiteral("  Acme Corporation "));
        click(w.get(), "cmdAddToList");
        // Stored as typed (lower case, trimmed), added by a user.
        QCOMPARE(rowsOf(db(), QStringLiteral("EmployerType")), QStringList{"acme corp|Acme Corporation|N|1"});
        QCOMPARE(listRows(w.get()), QStringList{"acme corp|Acme Corporation|Active"});
        QCOMPARE(enabledState(w.get()), Browsing);
        QVERIFY(boxes.shown.isEmpty());
    }

    void blankFieldsAreRefused() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        click(w.get(), "cmdAdd");
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral("Something"));
        // The description is filled in, so the code alone can cause the refusal. Three blanks
        // count as no value.
        child<QLineEdit>(w.get(), "txtCodeValue")->setText(QStringLiteral("   "));
        click(w.get(), "cmdAddToList");
        QCOMPARE(boxes.texts(), QStringList{"Please enter a value for Code Value"});
        QCOMPARE(boxes.last().style, int(mb::Information));
        QCOMPARE(boxes.last().caption, std::optional<QString>()); // shows the program's name
        QVERIFY(child<QLineEdit>(w.get(), "txtCodeValue")->hasFocus());

        // Now the other way round: a good code with a blank description, which must bring the
        // second message and move the focus to that field.
        child<QLineEdit>(w.get(), "txtCodeValue")->setText(QStringLiteral("NEW"));
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral(" "));
        click(w.get(), "cmdAddToList");
        QCOMPARE(boxes.last().text, QStringLiteral("Please enter a value for Description"));
        QCOMPARE(boxes.last().caption, std::optional<QString>());
        QVERIFY(child<QLineEdit>(w.get(), "txtDescription")->hasFocus());
        QCOMPARE(enabledState(w.get()), QStringLiteral("+++++-----")); // still entering
        // Still the four rows of the fixture, so neither attempt stored anything.
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")).size(), 4);
    }

    // A code the list holds, in any letter case, live or removed, is refused by the key.
    void duplicatesAreRefused_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("same code") << "ASIAN";
        QTest::newRow("other letter case") << "asian";
        // Stored as "Old Code" and inactive, so this row tests the letter case and the removed
        // state together.
        QTest::newRow("removed code") << "OLD CODE";
    }
    void duplicatesAreRefused() {
        QFETCH(QString, code);
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        // Taken before the attempt, so the later comparison shows that neither a new row nor a
        // change to the existing one got through.
        const QStringList before = rowsOf(db(), QStringLiteral("Ethnic"));
        click(w.get(), "cmdAdd");
        child<QLineEdit>(w.get(), "txtCodeValue")->setText(code);
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral("Another"));
        click(w.get(), "cmdAddToList");
        QCOMPARE(boxes.texts(), QStringList{"Dupelicate Codes Are Not Allowed"});
        QCOMPARE(boxes.last().style, int(mb::Information));
        QCOMPARE(boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")), before);
        // After a duplicate the entry is given up and the input controls are locked again, unlike
        // after a blank field or another failure. Just the first six marks are compared; the
        // browsing controls are left open here.
        QCOMPARE(enabledState(w.get()).left(6), QStringLiteral("------"));
    }

    // Any other failure is reported and the typed entry stays for another try.
    void otherFailureKeepsTheEntry() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        click(w.get(), "cmdAdd");
        child<QLineEdit>(w.get(), "txtCodeValue")->setText(QStringLiteral("KEPT"));
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral("Kept entry"));
        // With the table renamed, the save fails for a reason other than a duplicate key, while
        // the connection and the window stay usable.
        db().execute(QStringLiteral("Alter Table CodeTable Rename To Elsewhere"));
        click(w.get(), "cmdAddToList");
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unexpected Error ")));
        QVERIFY(boxes.last().text.contains(QStringLiteral(" In UpdateCodeTableRecord")));
        QCOMPARE(boxes.last().style, int(mb::Critical));
        QCOMPARE(child<QLineEdit>(w.get(), "txtCodeValue")->text(), QStringLiteral("KEPT"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtDescription")->text(), QStringLiteral("Kept entry"));
        QCOMPARE(enabledState(w.get()), QStringLiteral("+++++-----"));

        // With the table back under its name, the second click must save the kept entry without
        // any retyping.
        db().execute(QStringLiteral("Alter Table Elsewhere Rename To CodeTable"));
        click(w.get(), "cmdAddToList");
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("KEPT|Kept entry|N|1")));
        // Still the one box from the failed attempt; the successful save shows none.
        QCOMPARE(boxes.shown.size(), 1);
    }

    // Edit changes the description and the live state of a code, built-in ones included.
    void editsDescription() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        selectCode(w.get(), QStringLiteral("CAUCASIAN"));
        click(w.get(), "cmdEdit");
        // The code itself stays locked in an edit, while Change Case is enabled as the separate
        // way to unlock it.
        QCOMPARE(enabledState(w.get()), QStringLiteral("-+++++----"));
        QVERIFY(child<QLineEdit>(w.get(), "txtDescription")->hasFocus());
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral("European"));
        click(w.get(), "cmdAddToList");
        // The third field stays Y, so editing a built-in code does not turn it into a user's one.
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("CAUCASIAN|European|Y|1")));
        // The edited code is still the one shown after the save; the window does not jump back to
        // the first row.
        QCOMPARE(child<QLineEdit>(w.get(), "txtCodeValue")->text(), QStringLiteral("CAUCASIAN"));

        // Double-click on the selected code edits it too.
        auto* list = child<platform::ListView>(w.get(), "lstItems");
        // The position comes from the current row, so this step also relies on the save leaving a
        // row current.
        const QRect rect = list->visualItemRect(list->currentItem());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // Change Case is enabled while editing but neither while browsing nor while adding, so
        // this one control proves that the double-click started an edit.
        QVERIFY(child<QToolButton>(w.get(), "butChangeCase")->isEnabled());
        click(w.get(), "cmdCancel");
        QCOMPARE(enabledState(w.get()), Browsing);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Change Case: only the letter case may change; Cancel puts the code back.
    void changesCase() {
        platform::ScopedScriptedDialogs boxes;
        // Added before the window opens, so that it is in the list the window reads. System is
        // 'Y', which becomes the third field of the rowsOf texts below; Active is left to the
        // table and is expected as 1.
        db().execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                    "Values ('Ethnic', 'ABC', 'Letters', 'Y')"));
        auto w = open(QStringLiteral("Ethnic"));
        auto* code = child<QLineEdit>(w.get(), "txtCodeValue");
        selectCode(w.get(), QStringLiteral("ABC"));
        click(w.get(), "cmdEdit");
        QVERIFY(!code->isEnabled());
        click(w.get(), "butChangeCase");
        QVERIFY(code->isEnabled());
        // The window remembers the code as it stood when Change Case was pressed; Cancel is
        // expected to bring back this text.
        QCOMPARE(w->codeBeforeCaseChange(), QStringLiteral("ABC"));

        // More than the case: the notice, and the focus stays (by a click and by the command).
        code->setFocus();
        // ABD differs from ABC in a letter, not just in case, so it must be refused.
        code->setText(QStringLiteral("ABD"));
        // A real click tries to take the focus away, which sets off the check on leaving the code
        // field.
        codetablefixture::realClick(child<QLineEdit>(w.get(), "txtDescription"));
        QCOMPARE(boxes.texts(), QStringList{"You are not able to change anything about the code, \r\n"
                                            "except for Case of the letters."});
        QCOMPARE(boxes.last().style, int(mb::Information));
        QCOMPARE(boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        QVERIFY(code->hasFocus());
        // This click leaves the focus where it is, so the second box must come from the command's
        // own check, not from leaving the field.
        click(w.get(), "cmdAddToList");
        QCOMPARE(boxes.shown.size(), 2);
        // "AB" is matched with its letter case and picks out just the row added above. Checking
        // for an empty result first keeps first() from being called on an empty list.
        QVERIFY(!rowsOf(db(), QStringLiteral("Ethnic")).filter(QStringLiteral("AB")).isEmpty());
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")).filter(QStringLiteral("AB")).first(),
                 QStringLiteral("ABC|Letters|Y|1"));

        // Cancel takes the focus without the check and puts the code back.
        codetablefixture::realClick(child<QPushButton>(w.get(), "cmdCancel"));
        QCOMPARE(code->text(), QStringLiteral("ABC"));
        QCOMPARE(enabledState(w.get()), Browsing);
        // Still two boxes: going to Cancel brought no third notice, although the field held ABD at
        // that moment.
        QCOMPARE(boxes.shown.size(), 2);

        // A change of case only is saved.
        click(w.get(), "cmdEdit");
        click(w.get(), "butChangeCase");
        code->setFocus();
        code->setText(QStringLiteral("Abc"));
        // The real click runs both checks, on leaving the field and on saving. "Abc" equals "ABC"
        // apart from case and passes both.
        codetablefixture::realClick(child<QPushButton>(w.get(), "cmdAddToList"));
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("Abc|Letters|Y|1")));
        QVERIFY(listRows(w.get()).contains(QStringLiteral("Abc|Letters|Active")));
    }

    // Delete marks the code removed; it stays listed as "Inactive" with Delete disabled while it is
    // shown; Edit with Active checked makes it live again. A code with an apostrophe goes through.
    void removesAndRevives() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        selectCode(w.get(), QStringLiteral("DON'T CALL"));
        // The answer must be queued before the click, because the question is asked and answered
        // while click() runs.
        boxes.answers.enqueue(mb::IdNo);
        click(w.get(), "cmdDelete");
        QCOMPARE(boxes.texts(), QStringList{"Are You Sure You Want To Delete This Record?"});
        // DefaultButton2 makes No the default, so pressing Enter by habit does not delete.
        QCOMPARE(boxes.last().style, mb::YesNo | mb::Question | mb::DefaultButton2);
        QCOMPARE(boxes.last().caption, std::optional<QString>());
        // The last field is the live flag: it stays 1 after No and becomes 0 after Yes, while the
        // row itself remains.
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("DON'T CALL|Don't call|N|1")));

        boxes.answers.enqueue(mb::IdYes);
        click(w.get(), "cmdDelete");
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("DON'T CALL|Don't call|N|0")));
        QVERIFY(listRows(w.get()).contains(QStringLiteral("DON'T CALL|Don't call|Inactive")));
        QCOMPARE(child<QLineEdit>(w.get(), "txtCodeValue")->text(), QStringLiteral("DON'T CALL"));
        QVERIFY(!child<QCheckBox>(w.get(), "chkActive")->isChecked());
        QVERIFY(!child<QPushButton>(w.get(), "cmdDelete")->isEnabled());
        // Delete follows the state of the shown code: disabled for the removed one, enabled again
        // as soon as a live one is selected.
        selectCode(w.get(), QStringLiteral("ASIAN"));
        QVERIFY(child<QPushButton>(w.get(), "cmdDelete")->isEnabled());

        selectCode(w.get(), QStringLiteral("DON'T CALL"));
        click(w.get(), "cmdEdit");
        // The live state and the description change in one save, and the stored row must show
        // both.
        child<QCheckBox>(w.get(), "chkActive")->setChecked(true);
        child<QLineEdit>(w.get(), "txtDescription")->setText(QStringLiteral("Do not call"));
        click(w.get(), "cmdAddToList");
        QVERIFY(
            rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("DON'T CALL|Do not call|N|1")));
        QVERIFY(child<QPushButton>(w.get(), "cmdDelete")->isEnabled());
        // Both boxes are the Delete questions; reviving a code asks nothing.
        QCOMPARE(boxes.shown.size(), 2);
    }

    // A header click on the sorting column reverses it; another column keeps the direction.
    void sortsByHeader() {
        platform::ScopedScriptedDialogs boxes;
        auto w = open(QStringLiteral("Ethnic"));
        auto* list = child<platform::ListView>(w.get(), "lstItems");
        // Reads the codes from top to bottom each time it is called, so it gives the order after
        // the latest header click.
        const auto codes = [&] {
            QStringList texts;
            for (int i = 0; i < list->rowCount(); ++i)
                texts << list->row(i)->text(0);
            return texts;
        };
        // Clicks five pixels inside the left edge of the column's header, at half height. The
        // section position is relative to the viewport, which is also where the click goes.
        const auto header = [&](int column) {
            QHeaderView* h = list->header();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
        };
        // The list starts sorted by code, so this is a change of column and the order stays
        // ascending. The descriptions happen to sort the same way as their codes.
        header(1);
        QCOMPARE(codes(), (QStringList{"ASIAN", "CAUCASIAN", "DON'T CALL", "Old Code"}));
        header(1);
        QCOMPARE(codes(), (QStringList{"Old Code", "DON'T CALL", "CAUCASIAN", "ASIAN"}));
        // Back to the code column after a descending sort by description: the direction is carried
        // over instead of starting again at ascending.
        header(0);
        QCOMPARE(list->sortedOrder(), Qt::DescendingOrder);
        QCOMPARE(codes(), (QStringList{"Old Code", "DON'T CALL", "CAUCASIAN", "ASIAN"}));
        // The three active codes tie in this column, so just the first row is checked.
        header(2);
        QCOMPARE(codes().first(), QStringLiteral("Old Code")); // "Inactive" after "Active", reversed
        QVERIFY(boxes.shown.isEmpty());
    }

    // A chooser made in a session of its own hands the maintenance window that session's connection
    // and title: the window reads its list there and titles its error reports so. The session in
    // use has no connection open.
    void worksInTheSessionItIsHanded() {
        platform::ScopedScriptedDialogs boxes;
        // A session with its own connection to the test's file. It is declared before the chooser
        // and so outlives it and the window the chooser opens.
        Session other;
        other.connection().open(m_db->path(), testsupport::TestKey);
        other.AppTitle = QStringLiteral("Other Title");

        forSetup chooser(other);
        chooser.show();
        auto* list = child<platform::ListView>(&chooser, "lvCodeTables");
        for (int i = 0; i < list->rowCount(); ++i) {
            if (list->row(i)->text(1) == QStringLiteral("Religious Beliefs"))
                list->setCurrentItem(list->row(i));
        }
        QStringList shown;
        // Set up before the button is pressed below, because that click does not return until the
        // maintenance window has closed.
        whenShown<forMaintainCodeTable>([&](forMaintainCodeTable* window) {
            shown = listRows(window);
            // A failing check returns from this function alone; whenShown then closes the window,
            // so the test does not hang.
            QVERIFY(boxes.shown.isEmpty());
            // A failure now is reported with the title the chooser handed on.
            other.connection().execute(QStringLiteral("Alter Table CodeTable Rename To Elsewhere"));
            // The question is answered by the IdYes queued below, before the chooser's button is
            // pressed. The update then fails on the renamed table, which gives two boxes: the
            // question and the error report.
            click(window, "cmdDelete");
            // Renamed back at once, so that the rows can be read again at the end of the test.
            other.connection().execute(QStringLiteral("Alter Table Elsewhere Rename To CodeTable"));
            click(window, "butClose");
        });
        boxes.answers.enqueue(mb::IdYes);
        click(&chooser, "comMaintainCodeTable");
        QCOMPARE(shown, QStringList{QStringLiteral("BUDDHIST|Buddhist|Active")});
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unexpected Error ")));
        QVERIFY(boxes.last().text.contains(QStringLiteral(" In cmdDelete_Click\r\n\r\n")));
        QCOMPARE(boxes.last().caption, std::optional<QString>(QStringLiteral("Other Title")));
        // Read through the test's own connection: the code is still live, so the failed delete
        // left nothing behind.
        QCOMPARE(rowsOf(db(), QStringLiteral("Religion")),
                 QStringList{QStringLiteral("BUDDHIST|Buddhist|Y|1")});
    }

    // The chooser: 17 lists by title; the maintenance window captioned with the chosen title,
    // never with an earlier one; the settings set for it.
    void chooser() {
        platform::ScopedScriptedDialogs boxes;
        session().AppTitle = QStringLiteral("Kestrova Home");
        // The chooser is handed no separate connection here, so the shared one is opened on the
        // test's file first; cleanup() resets it.
        SharedConnection().open(m_db->path(), testsupport::TestKey);

        forSetup chooser(session());
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Maintain Code Tables"));
        QCOMPARE(child<QLabel>(&chooser, "Label4")->text(), QStringLiteral("Available Code Tables"));
        QCOMPARE(child<QPushButton>(&chooser, "comMaintainCodeTable")->text(),
                 QStringLiteral("&Maintain Code Table"));
        QCOMPARE(child<QPushButton>(&chooser, "butClose")->text(), QStringLiteral("&Close"));
        auto* list = child<platform::ListView>(&chooser, "lvCodeTables");
        QCOMPARE(list->columnCaption(0), QStringLiteral("SystemType"));
        QCOMPARE(list->columnCaption(1), QStringLiteral("Description"));
        // The hidden column carries the system type of the row, while the user sees the title
        // alone.
        QVERIFY(list->isColumnHidden(0));
        QStringList titles;
        QStringList types;
        for (int i = 0; i < list->rowCount(); ++i) {
            titles << list->row(i)->text(1);
            types << list->row(i)->text(0);
        }
        QCOMPARE(titles,
                 (QStringList{"Allergy", "Allergy Type", "Assistive Items", "Attachment Category",
                              "Contact Relationship", "Employer Types", "Ethnic Background",
                              "Family Relation", "General Contact Type", "Health Status", "Immunization",
                              "Medication Types", "Note Category", "Religious Beliefs", "Special Contacts",
                              "Specialty Types", "ToDo Types"}));
        // Title and system type can differ: "Allergy" stands for MHAllergy, and "Note Category",
        // at position 12, for CaseNoteCategory.
        QCOMPARE(types.first(), QStringLiteral("MHAllergy"));
        QCOMPARE(types.at(12), QStringLiteral("CaseNoteCategory"));

        // Without a selection the button does nothing.
        chooser.show();
        QVERIFY(testsupport::waitUntilEventsHandled()); // what showing it set going has run
        // Clears the current row as well as the selection. It comes after the events have run, so
        // nothing set off by showing the window can select a row again afterwards.
        list->selectionModel()->clear();
        bool opened = false;
        QTimer* guard = whenShown<forMaintainCodeTable>([&](forMaintainCodeTable*) { opened = true; });
        click(&chooser, "comMaintainCodeTable");
        QVERIFY(!opened);
        // No dialog came, so the timer is still polling and would otherwise drive the next
        // maintenance window. Had one opened, the check above would have returned before this
        // delete, as the timer then deletes itself.
        delete guard;

        QStringList captions;
        QStringList shownCodes;
        // Selects a row by its title, opens the maintenance window with the button, notes its
        // caption and codes, and closes it. The window is done when the call returns, so the lists
        // can be read right away.
        const auto choose = [&](const QString& title) {
            for (int i = 0; i < list->rowCount(); ++i) {
                if (list->row(i)->text(1) == title)
                    list->setCurrentItem(list->row(i));
            }
            whenShown<forMaintainCodeTable>([&](forMaintainCodeTable* window) {
                captions << window->windowTitle();
                // Joined into one text per window, so an empty list still adds an entry, namely an
                // empty text.
                shownCodes << listRows(window).join(QLatin1Char(';'));
                click(window, "butClose");
            });
            click(&chooser, "comMaintainCodeTable");
        };
        choose(QStringLiteral("Ethnic Background"));
        choose(QStringLiteral("ToDo Types"));
        QCOMPARE(captions, (QStringList{"Code Table Maintenance - Ethnic Background",
                                        "Code Table Maintenance - ToDo Types"}));
        QVERIFY(shownCodes.first().startsWith(QStringLiteral("ASIAN|Asian|Active")));
        // The second window lists nothing, so no codes of the first one were carried over.
        QCOMPARE(shownCodes.last(), QString());

        // "Employer Types" opens empty and takes a code; the double-click opens it too.
        for (int i = 0; i < list->rowCount(); ++i) {
            if (list->row(i)->text(1) == QStringLiteral("Employer Types"))
                list->setCurrentItem(list->row(i));
        }
        whenShown<forMaintainCodeTable>([&](forMaintainCodeTable* window) {
            click(window, "cmdAdd");
            child<QLineEdit>(window, "txtCodeValue")->setText(QStringLiteral("SELF"));
            child<QLineEdit>(window, "txtDescription")->setText(QStringLiteral("Self employed"));
            click(window, "cmdAddToList");
            captions << window->windowTitle();
            click(window, "butClose");
        });
        // The signal is emitted directly, with column 1 as the visible one. Like the button, it
        // returns after the window has closed, so the caption is already there to compare.
        emit list->itemDoubleClicked(list->currentItem(), 1);
        QCOMPARE(captions.last(), QStringLiteral("Code Table Maintenance - Employer Types"));
        // Read back through the test's own connection, which shows that the code reached the
        // database and not just the window's list.
        QCOMPARE(rowsOf(db(), QStringLiteral("EmployerType")), QStringList{"SELF|Self employed|N|1"});
        QVERIFY(boxes.shown.isEmpty());
    }
};

// This test shows widgets, so it needs the main function that creates a QApplication.
QTEST_MAIN(TestMaintainCodeTable)
#include "tst_maintaincodetable.moc"
