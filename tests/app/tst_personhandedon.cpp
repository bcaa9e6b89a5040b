// The person travels as an argument: the person chosen in the lookup is the one the record window,
// the to-do list, attachments and the print chooser are made for, whoever was the previous case
// before; and the previous case the session keeps follows the windows through the main window.

#include "../core/WindowFixture.h"

#include "app/ProgramWindows.h"
#include "codetables/forLookup.h"
#include "contacts/forAttachments.h"
#include "printing/forPrint.h"
#include "records/forRecords.h"
#include "services/Globals.h"
#include "shell/forMDIMain.h"
#include "tasks/forToDoList.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace testsupport;

namespace {

struct Program {
    ProgramFolder folder;
    int ada = 0;
    int bob = 0;
    Program() {
        folder.logInForMainWindow();
        ada = addPerson(QStringLiteral("Ada"), QStringLiteral("Moss"));
        bob = addPerson(QStringLiteral("Bob"), QStringLiteral("Nash"));
    }
    static int addPerson(const QString& first, const QString& last) {
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Ann', ?, ?)"),
            {first, last});
        return SharedConnection().scalar(QStringLiteral("Select Max(ID) From People")).toInt();
    }
};

// The person of a window the main window opened for a person; -2 for a window of another kind.
int personOf(QWidget* window) {
    if (auto* w = qobject_cast<forRecords*>(window))
        return w->fPeopleID();
    if (auto* w = qobject_cast<forToDoList*>(window))
        return w->fPeopleID();
    if (auto* w = qobject_cast<forAttachments*>(window))
        return w->fPeopleID();
    if (auto* w = qobject_cast<forPrint*>(window))
        return w->fPeopleID();
    return -2;
}

// Chooses the person in the lookup as a person does: the row, then Enter.
void chooseInLookup(int person) {
    whenModal<forLookup>([person](forLookup* lookup) {
        auto* list = control<QTreeWidget>(lookup, QStringLiteral("lisLookup"));
        const QList<QTreeWidgetItem*> rows = list->findItems(QString::number(person), Qt::MatchExactly, 0);
        QVERIFY(!rows.isEmpty());
        list->setFocus();
        list->setCurrentItem(rows.first());
        QTest::keyClick(list, Qt::Key_Return);
    });
}

} // namespace

class TestPersonHandedOn : public QObject {
    Q_OBJECT

private slots:
    void theLookupsChoiceIsTheWindowsPerson_data();
    void theLookupsChoiceIsTheWindowsPerson();
    void thePreviousCaseFollowsTheActiveWindow();
};

void TestPersonHandedOn::theLookupsChoiceIsTheWindowsPerson_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("record") << "Access"
                            << "forRecords";
    QTest::newRow("to-do list") << "ToDo"
                                << "forToDoList";
    QTest::newRow("attachments") << "Attachments"
                                 << "forAttachments";
    QTest::newRow("print chooser") << "Print"
                                   << "forPrint";
}

// Ada is the previous case; Bob is chosen in the lookup: the window opened is Bob's, and Bob is
// the previous case afterwards.
void TestPersonHandedOn::theLookupsChoiceIsTheWindowsPerson() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    Program program;
    session().CurrentPeopleID = program.ada;
    forMDIMain main(session(), ProgramWindows());
    main.resize(1200, 900);
    main.show();

    chooseInLookup(program.bob);
    QTest::mouseClick(main.toolbarButton(button), Qt::LeftButton);
    QMdiSubWindow* opened = main.mdiArea()->activeSubWindow();
    QVERIFY(opened);
    QCOMPARE(opened->widget()->metaObject()->className(), window);
    QCOMPARE(personOf(opened->widget()), program.bob);
    QCOMPARE(session().CurrentPeopleID, program.bob);
    QVERIFY2(program.folder.boxes.shown.isEmpty(), qPrintable(program.folder.boxes.texts().join('|')));
    main.UnloadFromCode();
}

// A record window and an attachments window of two persons: the one made active is the previous
// case, which "Previous" opens.
void TestPersonHandedOn::thePreviousCaseFollowsTheActiveWindow() {
    Program program;
    session().CurrentPeopleID = program.ada;
    forMDIMain main(session(), ProgramWindows());
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    QMdiSubWindow* record = main.mdiArea()->activeSubWindow();
    QCOMPARE(personOf(record->widget()), program.ada);
    chooseInLookup(program.bob);
    main.tlbMain_ButtonMenuClick(QStringLiteral("Attachments"), QStringLiteral("Select"));
    QMdiSubWindow* attachments = main.mdiArea()->activeSubWindow();
    QCOMPARE(personOf(attachments->widget()), program.bob);
    QTRY_COMPARE(session().CurrentPeopleID, program.bob);

    main.mdiArea()->setActiveSubWindow(record);
    QTRY_COMPARE(session().CurrentPeopleID, program.ada);
    main.mdiArea()->setActiveSubWindow(attachments);
    QTRY_COMPARE(session().CurrentPeopleID, program.bob);

    // "Previous" opens the person the session now keeps.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    auto* bobs = qobject_cast<forRecords*>(main.mdiArea()->activeSubWindow()->widget());
    QVERIFY(bobs);
    QCOMPARE(bobs->fPeopleID(), program.bob);

    main.UnloadFromCode();
}

QTEST_MAIN(TestPersonHandedOn)
#include "tst_personhandedon.moc"
