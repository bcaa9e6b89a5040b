// Every editable drop-down of the program, in the windows the program opens: each holds at most what
// its column holds (and never more than a code), says so as every full box does when typed past, and
// no editable drop-down is left without its column.

#include "../core/WindowFixture.h"

#include "app/ProgramWindows.h"
#include "codetables/CodeListBox.h"
#include "platform/ui/BoxTip.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/InputGuards.h"
#include "schema/TableDefinitions.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "shell/forMDIMain.h"
#include "tasks/forToDo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Names a column as the schema knows it. The pointers are to string literals, so copies of this
// struct stay valid.
struct Column {
    const char* table;
    const char* column;
};

// The windows and their drop-downs that take typing, with the column each one edits.
const QHash<QString, QHash<QString, Column>>& expectedBoxes() {
    // The outer key is the name the test gives a window, the inner key the object name of the box.
    // The list is checked both ways: an editable box missing here is a fault, and so is an entry
    // whose box is not found. A new editable drop-down in one of these windows therefore needs its
    // line here.
    static const QHash<QString, QHash<QString, Column>> boxes = {
        {QStringLiteral("record"),
         {
             {QStringLiteral("combEthnic"), {"People", "Ethnic"}},
             {QStringLiteral("combReligion"), {"People", "Religion"}},
             {QStringLiteral("combFamilyRelationship"), {"FamilyContact", "Relationship"}},
             {QStringLiteral("combPhysicianSpecialty"), {"CasePhysician", "SpecialtyType"}},
             {QStringLiteral("combSpecialCategory"), {"SpecialContact", "Category"}},
             {QStringLiteral("combFamilyMedicalFamilyRelation"), {"FamilyMedical", "FamilyRelation"}},
             {QStringLiteral("combFamilyMedicalHealthStatus"), {"FamilyMedical", "HealthStatus"}},
             {QStringLiteral("combAllergy"), {"CaseAllergy", "AllergyCode"}},
             {QStringLiteral("combAllergyType"), {"CaseAllergy", "AllergyType"}},
             {QStringLiteral("combImmunization"), {"CaseImmunization", "ImmunizationCode"}},
             {QStringLiteral("combAssistiveItem"), {"CaseAssistiveItem", "AssistiveItemCode"}},
             {QStringLiteral("combCaseNoteCategory"), {"CaseNote", "Category"}},
         }},
        {QStringLiteral("to-do"), {{QStringLiteral("combType"), {"ToDoList", "Type"}}}},
        {QStringLiteral("attachments"), {{QStringLiteral("combCategory"), {"Attachment", "Category"}}}},
        {QStringLiteral("contacts"),
         {{QStringLiteral("combGeneralContactType"), {"GeneralContact", "GeneralContactType"}}}},
    };
    return boxes;
}

} // namespace

// One test walks through all the windows and gathers its findings, so that a single run names
// every wrong box instead of stopping at the first.
class TestEveryDropDown : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test function, so the guards are in place before any
    // window is made.
    void initTestCase() { platform::installInputGuards(); }
    void everyEditableDropDownHoldsItsColumn();
};

void TestEveryDropDown::everyEditableDropDownHoldsItsColumn() {
    ProgramFolder folder;
    folder.logInForMainWindow();
    // The person added here is read back as the highest ID and made the current one before the
    // main window is built and its commands open windows.
    SharedConnection().execute(
        QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Ann', 'Ada', 'Moss')"));
    session().CurrentPeopleID =
        SharedConnection().scalar(QStringLiteral("Select Max(ID) From People")).toInt();

    forMDIMain main(session(), ProgramWindows());
    main.resize(1400, 1000);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QHash<QString, QWidget*> windows;
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    // Each window is taken as the active one straight after its command. Taken any later, the next
    // command's window would be stored under this name.
    windows.insert(QStringLiteral("record"), main.mdiArea()->activeSubWindow()->widget());
    main.tlbMain_ButtonMenuClick(QStringLiteral("Attachments"), QStringLiteral("Previous"));
    windows.insert(QStringLiteral("attachments"), main.mdiArea()->activeSubWindow()->widget());
    main.tlbMain_ButtonClick(QStringLiteral("Contacts"));
    windows.insert(QStringLiteral("contacts"), main.mdiArea()->activeSubWindow()->widget());
    // This window stands on its own and not in the main window's workspace, which is why it is
    // left out when subwindows are activated below.
    forToDo toDo(session());
    toDo.show();
    windows.insert(QStringLiteral("to-do"), &toDo);

    const int codeSize = schema::columnSize(QStringLiteral("CodeTable"), QStringLiteral("Code"));
    QStringList faults;
    for (auto window = windows.cbegin(); window != windows.cend(); ++window) {
        const QHash<QString, Column> expected = expectedBoxes().value(window.key());
        QStringList seen;
        // The search goes through all levels of children, so boxes on tab pages that are not in
        // front are found too.
        for (QComboBox* combo : window.value()->findChildren<QComboBox*>()) {
            // A box that only offers its list takes no typing, so it has no length to check.
            if (!combo->isEditable())
                continue;
            const QString where = window.key() + QStringLiteral(", ") + combo->objectName();
            // Noted before the checks, so that a box with another fault is not also reported as
            // not found.
            seen << combo->objectName();
            if (!expected.contains(combo->objectName())) {
                faults << where + QStringLiteral(": an editable drop-down with no column named here");
                continue;
            }
            const Column c = expected.value(combo->objectName());
            // The smaller of the two sizes counts: with codes of 10 characters, a column of 50
            // gives 10 and a column of 6 gives 6.
            const int size =
                std::min(schema::columnSize(QLatin1String(c.table), QLatin1String(c.column)), codeSize);
            if (combo->lineEdit()->maxLength() != size) {
                faults << where + QStringLiteral(": holds %1, its column %2")
                                      .arg(combo->lineEdit()->maxLength())
                                      .arg(size);
                continue;
            }
            // Typed past its end, as a person types: the box keeps what it holds and says so.
            if (window.value() != &toDo)
                main.mdiArea()->setActiveSubWindow(
                    qobject_cast<QMdiSubWindow*>(window.value()->parentWidget()));
            RevealControl(combo);
            combo->window()->activateWindow();
            // Activation arrives through the event loop, so the test waits for it. A box in an
            // inactive window would not get the focus from setFocus.
            QTRY_VERIFY(combo->isVisible() && combo->window()->isActiveWindow());
            combo->setFocus();
            combo->setEditText(QString());
            // Five letters more than fit: where the size is 10, 15 are typed, 10 must remain, and
            // the tip must name 10. The box was emptied first so that the count starts at nothing.
            QTest::keyClicks(combo, QString(size + 5, QLatin1Char('w')));
            if (combo->currentText() != QString(size, QLatin1Char('w')) ||
                platform::ShownBoxTipText() != platform::BoxHoldsAtMost.arg(size))
                faults << where + QStringLiteral(": typed past its end it shows '%1' and says '%2'")
                                      .arg(combo->currentText(), platform::ShownBoxTipText());
            combo->setEditText(QString());
        }
        // The other direction: an expected box that is gone, or that no longer takes typing, was
        // never noted as seen.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (!seen.contains(it.key()))
                faults << window.key() + QStringLiteral(", ") + it.key() + QStringLiteral(": not found");
    }
    toDo.close();
    // The flag is set only while the main window unloads, then put back.
    session().SkipPendingSaves = true;
    main.UnloadFromCode();
    session().SkipPendingSaves = false;
    // QFAIL leaves the function at once, so the faults are reported only after the windows are
    // closed.
    if (!faults.isEmpty())
        QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
}

// Supplies a main function with the QApplication that widgets need. The include after it brings in
// the meta-object code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestEveryDropDown)
#include "tst_everydropdown.moc"
