// The record window offscreen: its life cycle, commands, personal information and save.

#include "../core/WindowFixture.h"

#include "RecordingWorkspace.h"
#include "WindowSections.h"
#include "codetables/CodeListBox.h"
#include "platform/database/Recordset.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Twips.h"
#include "printing/PrintingWindows.h"
#include "printing/forPrint.h"
#include "records/RecordWindows.h"
#include "records/forRecords.h"
#include "services/Preferences.h"
#include "shell/forMDIMain.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using platform::CrLf;
using platform::db::Connection;
using records::RecordPlace;
using testsupport::control;
using testsupport::ProgramFolder;
namespace mb = platform::mb;

namespace {

// Hands out the shared connection that LoggedIn opens, so a test may call this only after its
// LoggedIn exists. The helpers below build on it, and tests also use it to change rows behind an
// open window.
Connection& db() {
    return SharedConnection();
}

// Reads one whole number from the database. A null result converts to 0, so a test that must tell
// null from zero calls scalar() itself and looks at isNull().
int number(const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(db().scalar(sql, params).toLongLong());
}

// Reads one value as a string. Null and the empty string look alike here, which is why the checks
// that a column was never written go through scalar() and isNull().
QString text(const QString& sql, const QVariantList& params = {}) {
    return db().scalar(sql, params).toString();
}

// A logged-in program on a complete database: the blank person 0 and the check-lists are there.
struct LoggedIn {
    // Declared as a member, the folder is destroyed after the destructor body has run, so the
    // section list is emptied while the database and the scripted dialogs still exist.
    ProgramFolder program;
    LoggedIn() {
        // The order matters: the database must be installed in the program folder before the
        // connection can open it at that path.
        program.installCompleteDatabase();
        SharedConnection().open(program.databasePath(), DatabaseKey());
        session().CurrentUserID = QStringLiteral("Ann");
        session().AppTitle = QStringLiteral("Kestrova Home");
        // With 1, a code that is not in its list raises the quick-add question. codeListBoxCheck
        // sets it to 0 later to take the other path.
        session().PrefConfirmQuickAdd = 1;
        // The section list outlives a single test, and tests append lambdas that capture their own
        // local variables by reference. It is emptied at both ends of the fixture, because an
        // entry left over would be called by the next test's window with references to variables
        // that are gone.
        testsupport::windowSections().clear();
    }
    ~LoggedIn() { testsupport::windowSections().clear(); }
    // Shortcut to the scripted message boxes: a test queues replies in answers before the action
    // that asks, then reads what was asked from shown, texts() or last().
    platform::ScriptedDialogs& boxes() { return program.boxes; }
};

// A record window that goes when the test does, unless it closed itself before.
struct Window {
    // A QPointer turns null by itself when the window is deleted. Tests rely on that to see a
    // window go: QTRY_VERIFY(w.w.isNull()) keeps the event loop running until the deletion has
    // happened.
    QPointer<forRecords> w;
    explicit Window(int peopleID, Workspace* workspace = nullptr) {
        // The window is handed the section list as it stands now, so a test must append its
        // sections before it builds a Window. Without a workspace argument the window gets a null
        // one, and the test then checks only the window and the database.
        w = new forRecords(session(), peopleID, workspace, testsupport::windowSections());
        w->Form_Load();
        w->show();
    }
    // When the window has already closed and deleted itself, data() is null and the delete does
    // nothing, so there is no double deletion.
    ~Window() { delete w.data(); }
    // Gives a null pointer once the window is gone. After an action that may close the window,
    // test w.w before using the arrow again.
    forRecords* operator->() const { return w.data(); }
    // Finds a control of the window by its object name, cast to the type asked for. The names are
    // those the window gives its controls, so renaming a control there breaks the tests that look
    // it up.
    template <typename T = QWidget> T* c(const QString& name) const { return control<T>(w.data(), name); }
    QLineEdit* box(const QString& name) const { return c<QLineEdit>(name); }
    QTabWidget* tabs() const { return c<QTabWidget>(QStringLiteral("sstRecords")); }
    QTabWidget* subTabs() const { return c<QTabWidget>(QStringLiteral("sstPersonal")); }
    void click(const QString& name) const { c<QPushButton>(name)->click(); }
};

// Inserts a person straight into the table, without a record window. The two names are bound as
// parameters, but the extra columns and values are pasted into the statement, so both must start
// with a comma and the values must be SQL literals: ", Weight" with ", '150'" gives "LastName,
// Weight) Values ('Zed', ?, ?, '150')".
int addPerson(const QString& first, const QString& last, const QString& extraColumns = {},
              const QString& extraValues = {}) {
    db().execute(QStringLiteral("Insert Into People (UserID, FirstName, LastName%1) Values ('Zed', ?, ?%2)")
                     .arg(extraColumns, extraValues),
                 {first, last});
    // Takes the highest ID as that of the row just inserted. This holds as long as IDs rise and
    // nothing else inserts a person in between.
    return number(QStringLiteral("Select Max(ID) From People"));
}

// Types into an entry box as a person does: the box takes the focus, its text is selected, the
// keys replace it.
void typeInto(QLineEdit* box, const QString& text) {
    // Key events are used instead of setText() because a QLineEdit emits textEdited and marks
    // itself modified for typed text only. The selection makes the first key replace the old
    // content; without it the new text would be added to the old.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A fake section's entry box on a page of the window, with its unfinished-entry test.
QLineEdit* addEntry(records::RecordWindowHost& host, RecordPlace place, const QString& name, int order) {
    // The page owns the box, so the returned pointer is good only while the window lives. The
    // place decides on which page the box stands, and the order number decides when the walk over
    // unfinished entries reaches it; the two are independent. Blanks are trimmed before the test,
    // so a box holding only spaces counts as finished.
    auto* box = new QLineEdit(host.page(place));
    box->setObjectName(name);
    host.page(place)->layout()->addWidget(box);
    host.unfinishedEntries().add(order, [box] { return !box->text().trimmed().isEmpty(); });
    return box;
}

} // namespace

// Drives real record windows against a fresh database and a queue of scripted dialog answers. Qt
// Test runs each private slot as a test, except that a slot ending in _data supplies the rows for
// the test of the same name. There is no common set-up slot: each test builds its own LoggedIn
// first and its windows after it, so the windows are destroyed before the database and the
// session's section list are put away.
class TestRecordWindow : public QObject {
    Q_OBJECT

private slots:
    void newPersonIsShownAndSaved();
    void theWindowWorksInTheSessionItIsHanded();
    void savedPersonLoadsAndSavesEveryField();
    void veteranBoxRule();
    void tabsAndPagesForTheSections();
    void loadersRunOncePerWindowOrAtEveryVisit();
    void unfinishedEntriesInWalkOrder();
    void nameTest_data();
    void nameTest();
    void newPersonIsSavedWithoutTheWalk();
    void closeBoxAsks();
    void closeCommandsAskNothingOrTheirOwnQuestion();
    void unfinishedEntryKeepsTheWindowOpen();
    void mainWindowShutDownClosesWithoutQuestion();
    void deleteProtocol();
    void printProtocol();
    void clearFieldsResetsOneSection();
    void clearFieldsOnDemographicLeavesDatesEmpty();
    void codeListBoxCheck();
    void failedLoadIsNeverSaved();
    void rolledBackNewPersonStaysNew();
    void blankPersonWindowNeverShowsNorSaves();
    void activationMakesThePersonCurrent();
    void entryPointsOpenRecordWindows();
    void twoWindowsKeepEachOthersChanges();
    void printedEntryStaysOnShow_data();
    void printedEntryStaysOnShow();
    void sameFieldChangedInTwoWindowsAsks();
    void personRemovedInAnotherWindowStaysRemoved();
    void personOpenedWhileRemovedLivesAgainOnlyWhenAsked();
};

void TestRecordWindow::newPersonIsShownAndSaved() {
    LoggedIn env;
    // Stands in for the main window and keeps the person IDs the window reports in current. The
    // last entry is the one that counts, so the tests read the list from its end.
    testsupport::RecordingWorkspace workspace;
    Window w(NewPeopleID, &workspace);
    // A new person starts with the placeholder names "New" and "Record". The caption is built from
    // them as last name, first name, and then "(New)" in place of an ID.
    QCOMPARE(w.box("tbFirst")->text(), QStringLiteral("New"));
    QCOMPARE(w.box("tbLast")->text(), QStringLiteral("Record"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Record, New (New)"));
    // isHidden() asks whether the button itself was hidden, whatever the state of its parents, so
    // the answer does not depend on the window having reached the screen.
    for (const char* name : {"comSave", "comCancel", "comDelete", "comClearFields", "comPrint", "comExit"})
        QVERIFY2(!w.c(name)->isHidden(), name);

    // Leaving the last-name box updates the caption at once.
    w.box("tbLast")->setText(QStringLiteral("Smith"));
    // setText() does not emit editingFinished, so the signal is sent by hand to stand for the
    // focus leaving the box.
    emit w.box("tbLast")->editingFinished();
    QCOMPARE(w->windowTitle(), QStringLiteral("Smith, New (New)"));
    w.box("tbFirst")->setText(QStringLiteral("Jane"));

    w->comSave_Click();
    // An ordinary first save shows no box at all. Should one appear, its text becomes the failure
    // message.
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    const int id = w->fPeopleID();
    QVERIFY(id > 0);
    // The saved person is the previous case: the window says so to the workspace.
    QCOMPARE(workspace.current.value(workspace.current.size() - 1), id);
    QCOMPARE(w->windowTitle(), QStringLiteral("Smith, Jane (ID# %1)").arg(id));
    // Reads the whole row back. The insert stores the session's user and DateEntered and leaves
    // DateModified null; only a later save fills that one.
    platform::db::Recordset row(db(), QStringLiteral("Select * From People Where ID = ?"), {id});
    QCOMPARE(row.value("UserID").toString(), QStringLiteral("Ann"));
    QCOMPARE(row.value("FirstName").toString(), QStringLiteral("Jane"));
    QCOMPARE(row.value("Active").toInt(), 1);
    QVERIFY(!row.value("DateEntered").isNull());
    QVERIFY(row.value("DateModified").isNull());
    // One "No" answer per check-list question.
    QCOMPARE(number("Select Count(*) From MedicalHistory Where PeopleID = ? And Response = 0", {id}), 195);

    // A second save updates the same row and stamps it.
    w.box("tbCity")->setText(QStringLiteral("Salem"));
    w->comSave_Click();
    QCOMPARE(w->fPeopleID(), id);
    // The blank person has ID 0, so counting IDs above 0 counts real persons. One row means the
    // second save updated instead of inserting.
    QCOMPARE(number("Select Count(*) From People Where ID > 0"), 1);
    QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("Salem"));
    QVERIFY(!db().scalar("Select DateModified From People Where ID = ?", {id}).isNull());
    // Still 195 answers: they are written with the first save of a person, and a second save must
    // not double them to 390.
    QCOMPARE(number("Select Count(*) From MedicalHistory Where PeopleID = ?", {id}), 195);
}

// A window made in a session of its own reads and writes through that session's connection and
// stores its user in a new person; it names the person as the previous case to its workspace, and
// writes no session's value itself.
void TestRecordWindow::theWindowWorksInTheSessionItIsHanded() {
    LoggedIn env;
    // A second session with its own connection to the same database file. Its user differs from
    // the one LoggedIn sets, so the stored UserID tells which session the window worked in.
    Session other;
    other.connection().open(env.program.databasePath(), DatabaseKey());
    other.CurrentUserID = QStringLiteral("Bea");
    other.AppTitle = QStringLiteral("Kestrova Home");
    testsupport::RecordingWorkspace workspace;
    // The Window helper always passes session(), so this window is built by hand.
    QPointer<forRecords> w = new forRecords(other, NewPeopleID, &workspace, testsupport::windowSections());
    // Declared after the session and the workspace, the guard runs before either is destroyed, so
    // the window never outlives what it points to. It also runs when a failed check returns early.
    const auto closing = qScopeGuard([&] { delete w.data(); });
    // The addresses are compared, since an equal but separate connection would not do.
    QCOMPARE(&w->connection(), &other.connection());
    w->Form_Load();
    w->show();
    control<QLineEdit>(w.data(), QStringLiteral("tbLast"))->setText(QStringLiteral("Smith"));
    w->comSave_Click();
    const int id = w->fPeopleID();
    QVERIFY(id > 0);
    QCOMPARE(workspace.current.value(workspace.current.size() - 1), id);
    // Both sessions still hold the value they started with. The window reports the saved person to
    // its workspace only, and storing it in a session is left to whoever implements the workspace.
    QCOMPARE(other.CurrentPeopleID, NewPeopleID);
    QCOMPARE(session().CurrentPeopleID, NewPeopleID);
    QCOMPARE(text("Select UserID From People Where ID = ?", {id}), QStringLiteral("Bea"));
}

void TestRecordWindow::savedPersonLoadsAndSavesEveryField() {
    LoggedIn env;
    int id = 0;
    {
        // The inner block destroys this window before the row is read and the second window opens,
        // so what the second one shows can come only from the database.
        Window w(NewPeopleID);
        w.box("tbFirst")->setText(QStringLiteral("Mary"));
        w.box("tbMiddle")->setText(QStringLiteral("Ann"));
        w.box("tbLast")->setText(QStringLiteral("O'Brien"));
        w.box("tbState")->setText(QStringLiteral("or"));
        w.c<platform::MaskedEdit>("mebPhone")->setValue(QStringLiteral("5035551234"));
        w.c<platform::MaskedEdit>("mebZip")->setValue(QStringLiteral("97301"));
        w.c<platform::MaskedEdit>("mebSS")->setValue(QStringLiteral("123456789"));
        w.c<platform::DatePicker>("dtpBirthDate")->setValue(QDateTime(QDate(1950, 2, 28), QTime(0, 0)));
        w.c<QCheckBox>("cbVeteran")->setChecked(true);
        w.box("tbBranchOfService")->setText(QStringLiteral("Navy"));
        // The list entries begin with a blank, which is for display: " M" is stored as "M", and
        // loading puts the entry with the blank back on show. The height below is trimmed in the
        // same way.
        w.c<QComboBox>("combGender")->setCurrentText(QStringLiteral(" M"));
        w.c<QComboBox>("combBloodType")->setCurrentText(QStringLiteral(" AB+"));
        w.c<QComboBox>("combEthnic")->setCurrentText(QStringLiteral("ASIAN"));
        w.box("tbHeight")->setText(QStringLiteral(" 5'4\" "));
        w->comSave_Click();
        id = w->fPeopleID();
    }
    platform::db::Recordset row(db(), QStringLiteral("Select * From People Where ID = ?"), {id});
    QCOMPARE(row.value("Phone").toString(), QStringLiteral("5035551234"));
    QVERIFY(row.value("Cell").isNull()); // an empty phone box leaves the column null
    QCOMPARE(row.value("Zip").toString(), QStringLiteral("97301"));
    QCOMPARE(row.value("Gender").toString(), QStringLiteral("M"));
    QCOMPARE(row.value("BloodType").toString(), QStringLiteral("AB+"));
    QCOMPARE(row.value("ServiceVeteran").toInt(), 0); // checked is stored as 0
    QCOMPARE(row.value("Height").toString(), QStringLiteral("5'4\""));
    QCOMPARE(row.value("Ethnic").toString(), QStringLiteral("ASIAN"));
    row.close();

    Window again(id);
    QCOMPARE(again->windowTitle(), QStringLiteral("O'Brien, Mary (ID# %1)").arg(id));
    QCOMPARE(again.box("tbMiddle")->text(), QStringLiteral("Ann"));
    // The masked box has two faces: text() gives the formatted "(503) 555-1234", value() only the
    // digits "5035551234". The digits are what the column holds.
    QCOMPARE(again.c<platform::MaskedEdit>("mebPhone")->text(), QStringLiteral("(503) 555-1234"));
    QCOMPARE(again.c<platform::MaskedEdit>("mebPhone")->value(), QStringLiteral("5035551234"));
    QCOMPARE(again.c<platform::MaskedEdit>("mebSS")->text(), QStringLiteral("123-45-6789"));
    QCOMPARE(again.c<platform::DatePicker>("dtpBirthDate")->date(), QDate(1950, 2, 28));
    QVERIFY(again.c<platform::DatePicker>("dtpDischargeDate")->isNull());
    QVERIFY(again.c<QCheckBox>("cbVeteran")->isChecked());
    QCOMPARE(again.box("tbBranchOfService")->text(), QStringLiteral("Navy"));
    QCOMPARE(again.c<QComboBox>("combGender")->currentText(), QStringLiteral(" M"));
    QCOMPARE(again.c<QComboBox>("combBloodType")->currentText(), QStringLiteral(" AB+"));
    QCOMPARE(again.c<QComboBox>("combEthnic")->currentText(), QStringLiteral("ASIAN"));

    // Saving again stamps DateModified and keeps who entered the row and when.
    const QVariant entered = db().scalar("Select DateEntered From People Where ID = ?", {id});
    // Another user takes over the session. If an update rewrote the user who entered the row,
    // UserID would now read Bob.
    session().CurrentUserID = QStringLiteral("Bob");
    again.box("tbWeight")->setText(QStringLiteral("130"));
    again->comSave_Click();
    QCOMPARE(text("Select UserID From People Where ID = ?", {id}), QStringLiteral("Ann"));
    QCOMPARE(db().scalar("Select DateEntered From People Where ID = ?", {id}), entered);
    // The fixture's clock stands still, so the stamp can be compared exactly instead of within a
    // tolerance.
    QCOMPARE(db().scalar("Select DateModified From People Where ID = ?", {id}).toDateTime(),
             env.program.system.fixedNow);
    QCOMPARE(text("Select Weight From People Where ID = ?", {id}), QStringLiteral("130"));
}

void TestRecordWindow::veteranBoxRule() {
    LoggedIn env;
    // A row that still holds the default -1 loads unchecked; so does 1.
    for (const char* stored : {"-1", "1"}) {
        const int id =
            addPerson(QStringLiteral("Al"), QStringLiteral("Vet"), QStringLiteral(", ServiceVeteran"),
                      QStringLiteral(", ") + QLatin1String(stored));
        // Lives for one pass of the loop, so the window for "-1" is gone before the row for "1" is
        // made. Only a stored 0 loads as checked.
        Window w(id);
        QVERIFY2(!w.c<QCheckBox>("cbVeteran")->isChecked(), stored);
    }
    Window w(NewPeopleID);
    auto* veteran = w.c<QCheckBox>("cbVeteran");
    auto* branch = w.box("tbBranchOfService");
    auto* discharged = w.c<platform::DatePicker>("dtpDischargeDate");
    veteran->setChecked(true);
    branch->setText(QStringLiteral("Army"));
    discharged->setValue(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    // Unchecking empties both service fields as well as disabling them. Checking the box again
    // enables them but brings nothing back, so a service entry is lost by one click off and on.
    veteran->setChecked(false);
    QVERIFY(branch->text().isEmpty());
    QVERIFY(discharged->isNull());
    QVERIFY(!branch->isEnabled());
    QVERIFY(!discharged->isEnabled());
    veteran->setChecked(true);
    QVERIFY(branch->isEnabled());
    QVERIFY(discharged->isEnabled());
    QVERIFY(branch->text().isEmpty());
}

void TestRecordWindow::tabsAndPagesForTheSections() {
    LoggedIn env;
    Window w(NewPeopleID);
    // The position in this list is the tab index that RecordPlace::records() takes, and the second
    // list does the same for personal(). Moving a tab therefore changes the place where its
    // section is found.
    const QStringList records = {"Personal Information",
                                 "Insurance",
                                 "Family / Emer. Contacts",
                                 "Physicians",
                                 "Office Visits",
                                 "Hospitalizations",
                                 "Medications",
                                 "Medical History Check List",
                                 "Special Contacts",
                                 "Notes"};
    const QStringList personal = {"Demographic",
                                  "Children",
                                  "Employers",
                                  "Allergies",
                                  "Family Medical History",
                                  "Immunizations",
                                  "Conditions / Assistive Items"};
    QCOMPARE(w.tabs()->count(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(w.tabs()->tabText(i), records.at(i));
        QWidget* page = w->page(RecordPlace::records(i));
        QVERIFY(page);
        // The first tab is left out of these checks because it is the one on show: its frame is
        // enabled at this point, while the others are not.
        if (i > 0) {
            QCOMPARE(page->objectName(), QStringLiteral("fraRecords_%1").arg(i));
            QVERIFY(page->layout());
            QVERIFY(!page->isEnabled()); // the frame of a tab not shown is disabled
        }
    }
    QCOMPARE(w.subTabs()->count(), personal.size());
    for (int i = 0; i < personal.size(); ++i) {
        QCOMPARE(w.subTabs()->tabText(i), personal.at(i));
        QCOMPARE(w->page(RecordPlace::personal(i))->objectName(), QStringLiteral("fraPersonal_%1").arg(i));
        // The sub-tabs follow the same rule as the tabs: only the page on show is enabled, which
        // at the start is page 0.
        QCOMPARE(w->page(RecordPlace::personal(i))->isEnabled(), i == 0);
    }
    // Save, Cancel and Delete show on the first tab only; the frames follow the shown tab.
    w.tabs()->setCurrentIndex(3);
    for (const char* name : {"comSave", "comCancel", "comDelete"})
        QVERIFY2(w.c(name)->isHidden(), name);
    QVERIFY(!w.c("comPrint")->isHidden());
    QVERIFY(w->page(RecordPlace::records(3))->isEnabled());
    // The first tab's frame is looked up by its object name here. Leaving the tab disables it,
    // just as entering tab 3 enabled that tab's frame.
    QVERIFY(!w.c("fraRecords_0")->isEnabled());
    w.tabs()->setCurrentIndex(0);
    QVERIFY(!w.c("comSave")->isHidden());
    QVERIFY(!w->page(RecordPlace::records(3))->isEnabled());
    // Moving between sub-tabs passes the enabled state on in the same way: page 2 gains it and
    // page 0 loses it.
    w.subTabs()->setCurrentIndex(2);
    QVERIFY(w->page(RecordPlace::personal(2))->isEnabled());
    QVERIFY(!w->page(RecordPlace::personal(0))->isEnabled());

    // The limits of the entry boxes come from the People columns.
    QCOMPARE(w.box("tbFirst")->maxLength(), 30);
    QCOMPARE(w.box("tbState")->maxLength(), 2);
    QCOMPARE(w.box("tbAddress")->maxLength(), 100);
    QCOMPARE(w.box("tbHeight")->maxLength(), 10);
    QCOMPARE(w.c<QComboBox>("combEthnic")->lineEdit()->maxLength(), 30);
    // The State box upper-cases as typed.
    w.subTabs()->setCurrentIndex(0);
    // The step back to sub-tab 0 just above is needed, since a box on a disabled page takes
    // neither the focus nor keys. The entry is typed rather than set, because the rule under test
    // is about typing.
    w.box("tbState")->setFocus();
    QTest::keyClicks(w.box("tbState"), QStringLiteral("or"));
    QCOMPARE(w.box("tbState")->text(), QStringLiteral("OR"));
}

void TestRecordWindow::loadersRunOncePerWindowOrAtEveryVisit() {
    LoggedIn env;
    QStringList calls;
    // The window runs this function for itself, so each new window registers its own set of
    // loaders. They all write to the one list, which shows the order of the calls.
    testsupport::windowSections().append([&calls](records::RecordWindowHost& host) {
        // Builds a loader that only notes its name. The name is captured by value because the
        // loader runs long after this function has returned.
        auto loader = [&calls](RecordPlace place, records::LoadRule rule, const QString& name) {
            return records::TabLoader{place, rule, name, [&calls, name](Connection&) { calls << name; }};
        };
        using records::LoadRule;
        // Registered out of order on purpose: sub-tabs load in their order.
        host.addTabLoader(loader(RecordPlace::personal(4), LoadRule::OncePerWindow, "FamilyMedical"));
        host.addTabLoader(loader(RecordPlace::personal(1), LoadRule::OncePerWindow, "Child"));
        host.addTabLoader(loader(RecordPlace::personal(5), LoadRule::EveryVisit, "Immunization"));
        host.addTabLoader(loader(RecordPlace::personal(3), LoadRule::EveryVisit, "Allergy"));
        host.addTabLoader(loader(RecordPlace::records(1), LoadRule::OncePerWindow, "Insurance"));
        host.addTabLoader(loader(RecordPlace::records(9), LoadRule::EveryVisit, "CaseNote"));
    });
    const int id = addPerson(QStringLiteral("Lou"), QStringLiteral("Tab"));
    Window w(id);
    // Opening the window loads the sub-tabs of the first tab in two rounds: the once-per-window
    // ones by index, 1 then 4, followed by the every-visit ones, 3 then 5. The tabs not yet
    // visited, 1 and 9, load nothing.
    QCOMPARE(calls, (QStringList{"Child", "FamilyMedical", "Allergy", "Immunization"}));
    QVERIFY(w->isTabLoaded(0));

    calls.clear();
    w.box("tbLast")->setText(QStringLiteral("Typed"));
    // Changes the row behind the window's back. If returning to the first tab read the person
    // again, "Changed" would replace "Typed".
    db().execute("Update People Set LastName = 'Changed' Where ID = ?", {id});
    // The moves and what they load: tab 1 gives Insurance; tab 0 gives Allergy and Immunization;
    // tab 1 again gives nothing, its loader having run; tab 9 gives CaseNote; tab 8 has no loader
    // and only serves to leave tab 9; tab 9 again gives CaseNote a second time.
    w.tabs()->setCurrentIndex(1);
    w.tabs()->setCurrentIndex(0);
    w.tabs()->setCurrentIndex(1);
    w.tabs()->setCurrentIndex(9);
    w.tabs()->setCurrentIndex(9 - 1);
    w.tabs()->setCurrentIndex(9);
    QCOMPARE(calls, (QStringList{"Insurance", "Allergy", "Immunization", "CaseNote", "CaseNote"}));
    // The personal information is read once per window: what was typed stays.
    QCOMPARE(w.box("tbLast")->text(), QStringLiteral("Typed"));
    // Switching sub-tabs loads nothing.
    calls.clear();
    w.tabs()->setCurrentIndex(0);
    // Returning to the first tab has just run the every-visit loaders. The list is emptied once
    // more so that what follows shows the effect of the sub-tab moves alone.
    calls.clear();
    w.subTabs()->setCurrentIndex(3);
    w.subTabs()->setCurrentIndex(1);
    QVERIFY(calls.isEmpty());

    // Each window keeps its own flags.
    Window second(id);
    QCOMPARE(calls, (QStringList{"Child", "FamilyMedical", "Allergy", "Immunization"}));
}

void TestRecordWindow::unfinishedEntriesInWalkOrder() {
    LoggedIn env;
    QLineEdit* insurance = nullptr;
    QLineEdit* child = nullptr;
    QLineEdit* note = nullptr;
    // Fills the three pointers while the window below is being built, so they may be used only
    // after that.
    testsupport::windowSections().append([&](records::RecordWindowHost& host) {
        // Registered in another order than the walk's.
        note = addEntry(host, RecordPlace::records(records::TabNotes), "tbCaseNote", records::wip::Notes);
        child = addEntry(host, RecordPlace::personal(records::SubTabChildren), "tbChildName",
                         records::wip::Children);
        insurance = addEntry(host, RecordPlace::records(records::TabInsurance), "tbInsuranceCompany",
                             records::wip::Insurance);
    });
    const int id = addPerson(QStringLiteral("Wip"), QStringLiteral("Walker"));
    Window w(id);
    child->setText(QStringLiteral("Tim"));
    insurance->setText(QStringLiteral("Acme"));
    note->setText(QStringLiteral("   ")); // blanks count as empty
    // A change on the person itself, used as a marker: as long as City stays null in the table, no
    // refused save has written anything.
    w.box("tbCity")->setText(QStringLiteral("Nowhere"));

    struct Step {
        QLineEdit* clear;
        QString message;
        int tab;
        int subTab;
    };
    const QVector<Step> steps = {
        {insurance, QStringLiteral("Please Complete Insurance Record"), 1, 0},
        {child, QStringLiteral("Please Complete Children Record"), 0, 1},
    };
    // Each pass saves, is stopped by the first unfinished entry, and then empties that entry so
    // that the next pass reaches the following one. With both filled, Insurance is reported and
    // tab 1 shown; after it is emptied, Children is reported on tab 0, sub-tab 1.
    for (const Step& step : steps) {
        env.boxes().shown.clear();
        // Starts each pass from the first page, so that the tab seen afterwards is the one the
        // refusal switched to and not one left over from the pass before.
        w.subTabs()->setCurrentIndex(0);
        w.tabs()->setCurrentIndex(0);
        w->comSave_Click();
        QCOMPARE(env.boxes().texts(),
                 QStringList{step.message + CrLf +
                             QStringLiteral("Or select 'Clear Fields' to discard changes.")});
        QCOMPARE(env.boxes().last().style, int(mb::Information));
        QCOMPARE(w.tabs()->currentIndex(), step.tab);
        QCOMPARE(w.subTabs()->currentIndex(), step.subTab);
        QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull()); // nothing written
        // A refused save must not leave a transaction open on the connection, or later writes
        // would join it.
        QCOMPARE(db().transactionLevel(), 0);
        step.clear->clear();
    }
    note->setText(QStringLiteral("a note"));
    env.boxes().shown.clear();
    w->comSave_Click();
    // Only the first line of the message is compared; the second is the hint about "Clear Fields"
    // already checked above.
    QCOMPARE(env.boxes().texts().value(0).section(CrLf, 0, 0), QStringLiteral("Please Complete Note Record"));
    QCOMPARE(w.tabs()->currentIndex(), 9);
    note->clear();
    env.boxes().shown.clear();
    // With nothing unfinished the save goes through, and the city typed before the first refusal
    // is written at last: the refusals kept what was on the screen.
    w->comSave_Click();
    QVERIFY(env.boxes().shown.isEmpty());
    QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("Nowhere"));
}

// Rows for nameTest. A name is refused when a part is empty, when the first name is only blanks,
// or when the pair is exactly "New" and "Record". That last comparison respects case and blanks,
// so "new" with "record" and "New " with "Record" are both accepted.
void TestRecordWindow::nameTest_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty first") << ""
                                 << "Doe" << true;
    QTest::newRow("blank first") << "   "
                                 << "Doe" << true;
    QTest::newRow("empty last") << "Jo"
                                << "" << true;
    QTest::newRow("placeholders") << "New"
                                  << "Record" << true;
    QTest::newRow("placeholders lower case") << "new"
                                             << "record" << false;
    QTest::newRow("placeholders with a blank") << "New "
                                               << "Record" << false;
    QTest::newRow("a name") << "Jo"
                            << "Doe" << false;
}

void TestRecordWindow::nameTest() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, refused);
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Old"), QStringLiteral("Name"));
    Window w(id);
    // Leaves the first tab and returns, then moves to sub-tab 3. A refusal has to bring the name
    // boxes back into view, and the check for sub-tab 0 below could prove nothing if the window
    // were already there.
    w.tabs()->setCurrentIndex(2);
    w.tabs()->setCurrentIndex(0);
    w.subTabs()->setCurrentIndex(3);
    w.box("tbFirst")->setText(first);
    w.box("tbLast")->setText(last);
    w->comSave_Click();
    if (refused) {
        QCOMPARE(env.boxes().texts(), QStringList{QStringLiteral("Please enter a valid Name") + CrLf +
                                                  QStringLiteral(" Or 'Cancel' changes.")});
        QCOMPARE(w.subTabs()->currentIndex(), 0);
        // The person existed before, so the old name in the table shows that the refusal came
        // before any write.
        QCOMPARE(text("Select FirstName From People Where ID = ?", {id}), QStringLiteral("Old"));
    } else {
        QVERIFY(env.boxes().shown.isEmpty());
        QCOMPARE(text("Select LastName From People Where ID = ?", {id}), last);
    }
}

void TestRecordWindow::newPersonIsSavedWithoutTheWalk() {
    LoggedIn env;
    QLineEdit* insurance = nullptr;
    testsupport::windowSections().append([&](records::RecordWindowHost& host) {
        insurance = addEntry(host, RecordPlace::records(1), "tbInsuranceCompany", records::wip::Insurance);
    });
    Window w(NewPeopleID);
    // An unfinished insurance entry that would stop an ordinary save of an existing person.
    insurance->setText(QStringLiteral("Acme"));
    // A section's Add saves the person first, without the walk (even the placeholder names pass).
    const int id = w->SavePersonFirst();
    QVERIFY(id > 0);
    QVERIFY(env.boxes().shown.isEmpty());
    // The second call finds a person that already has an ID and returns it, so sections may call
    // this before each row they add without creating persons twice.
    QCOMPARE(w->SavePersonFirst(), id); // a saved person is not saved again
    QCOMPARE(number("Select Count(*) From People Where ID > 0"), 1);
    // The next save of that person walks the entries.
    w.box("tbFirst")->setText(QStringLiteral("Ida"));
    w.box("tbLast")->setText(QStringLiteral("Ins"));
    w->comSave_Click();
    QCOMPARE(env.boxes().texts().value(0).section(CrLf, 0, 0),
             QStringLiteral("Please Complete Insurance Record"));
    // "New" is the placeholder stored by the first, unchecked save. The name typed since was not
    // written, because the walk stopped the save.
    QCOMPARE(text("Select FirstName From People Where ID = ?", {id}), QStringLiteral("New"));
}

void TestRecordWindow::closeBoxAsks() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Cal"), QStringLiteral("Close"));
    Window w(id);
    w.box("tbCity")->setText(QStringLiteral("Typed"));

    // The answer is queued first, because the box is answered from the queue the moment it is
    // asked. Cancel makes close() return false and the window stays.
    env.boxes().answers.enqueue(mb::IdCancel);
    QVERIFY(!w->close());
    QVERIFY(w.w);
    QCOMPARE(env.boxes().last().text, QStringLiteral("Save Any Pending Changes?"));
    QCOMPARE(env.boxes().last().style, int(mb::YesNoCancel | mb::Question));
    // The caption is optional, so a box with no caption would differ from one with an empty
    // caption. Here it is the session's AppTitle.
    QCOMPARE(env.boxes().last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));

    env.boxes().answers.enqueue(mb::IdNo);
    QVERIFY(w->close());
    // close() has returned but the object goes a little later, so the check waits. The city typed
    // is still not in the table, as No discards it.
    QTRY_VERIFY(w.w.isNull());
    QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull());

    // A second window on the same person takes the Yes path. The save happens inside close(), so
    // the row can be read at once.
    Window yes(id);
    yes.box("tbCity")->setText(QStringLiteral("Saved"));
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(yes->close());
    QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("Saved"));
}

void TestRecordWindow::closeCommandsAskNothingOrTheirOwnQuestion() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Ed"), QStringLiteral("Exit"));
    {
        Window w(id);
        w.box("tbCity")->setText(QStringLiteral("ByClose"));
        // The Exit button saves and closes without asking, unlike the close box in closeBoxAsks.
        w.click("comExit");
        QTRY_VERIFY(w.w.isNull());
        QVERIFY(env.boxes().shown.isEmpty());
        QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("ByClose"));
    }
    {
        Window w(id);
        w.box("tbCity")->setText(QStringLiteral("ByCancel"));
        // Cancel has a question of its own, and its default button is the second one, No, so a
        // stray Enter keeps the window and its entries.
        env.boxes().answers.enqueue(mb::IdNo);
        w.click("comCancel");
        QCOMPARE(env.boxes().last().text, QStringLiteral("Cancel Demographic Changes?"));
        QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
        QVERIFY(w.w && w->isVisible());
        env.boxes().answers.enqueue(mb::IdYes);
        w.click("comCancel");
        QTRY_VERIFY(w.w.isNull());
        // Two boxes in all, one for each press of Cancel. After the Yes, the closing itself must
        // not ask about pending changes on top. The city from the first block is still stored.
        QCOMPARE(env.boxes().shown.size(), 2);
        QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("ByClose"));
    }
    {
        // After the main window's "No" to pending changes, windows close without saving.
        Window w(id);
        w.box("tbCity")->setText(QStringLiteral("Skipped"));
        // With this flag set even the Exit button, which otherwise saves, leaves the row alone:
        // "Skipped" never reaches the table.
        session().SkipPendingSaves = true;
        w.click("comExit");
        QTRY_VERIFY(w.w.isNull());
        QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("ByClose"));
    }
}

void TestRecordWindow::unfinishedEntryKeepsTheWindowOpen() {
    LoggedIn env;
    QLineEdit* hospital = nullptr;
    testsupport::windowSections().append([&](records::RecordWindowHost& host) {
        hospital = addEntry(host, RecordPlace::records(5), "tbHospitalName", records::wip::Hospitalizations);
    });
    const int id = addPerson(QStringLiteral("Hal"), QStringLiteral("Hosp"));
    Window w(id);
    hospital->setText(QStringLiteral("General"));
    // Exit saves as it closes, so the unfinished entry stops the closing too, and the window turns
    // to the tab where that entry stands.
    w.click("comExit");
    QVERIFY(w.w);
    QCOMPARE(w.tabs()->currentIndex(), 5);
    QCOMPARE(env.boxes().texts().value(0).section(CrLf, 0, 0),
             QStringLiteral("Please Complete Hospitalization Record"));
    env.boxes().shown.clear();
    // The same through the close box: Yes leads to a save, the save is refused, and so close()
    // returns false although the user agreed to it. Treating the Yes as permission to close would
    // lose the entries.
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(!w->close());
    QCOMPARE(env.boxes().texts().size(), 2); // the question, then the unfinished entry
    QVERIFY(w.w);
}

void TestRecordWindow::mainWindowShutDownClosesWithoutQuestion() {
    LoggedIn env;
    // The main window opens other windows through these functions. This one passes the test's own
    // section list, which is empty here.
    WindowOpeners openers;
    openers.records = [](Session& session, Workspace& workspace, int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, testsupport::windowSections());
    };
    const int id = addPerson(QStringLiteral("Mo"), QStringLiteral("Main"));
    forMDIMain main(session(), openers);
    main.show();
    // Must be set before the call below, which opens the session's current person, as the check of
    // fPeopleID shows.
    session().CurrentPeopleID = id;
    main.ButtonAccessRecord(true, false, false);
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto* w = qobject_cast<forRecords*>(main.mdiArea()->subWindowList().at(0)->widget());
    QVERIFY(w);
    QCOMPARE(w->fPeopleID(), id);
    control<QLineEdit>(w, "tbCity")->setText(QStringLiteral("AtExit"));
    // Shuts the main window down from code. The open record window saves its entry on the way
    // without the pending-changes question.
    main.UnloadFromCode();
    QVERIFY(!env.boxes().texts().contains(QStringLiteral("Save Any Pending Changes?")));
    // The shut-down closed the shared connection: read through a connection of the test's own.
    QCOMPARE(env.program.db().scalar("Select City From People Where ID = ?", {id}).toString(),
             QStringLiteral("AtExit"));
}

void TestRecordWindow::deleteProtocol() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Del"), QStringLiteral("Gone"));
    db().execute("Insert Into CaseInsurance (PeopleID, Company) Values (?, 'Acme')", {id});
    testsupport::RecordingWorkspace workspace;
    Window w(id, &workspace);
    // Typed but never saved. It shows further down that deleting a person does not write the
    // window's other entries along with it.
    w.box("tbCity")->setText(QStringLiteral("NotSaved"));
    // No leaves both the window and the row as they were.
    env.boxes().answers.enqueue(mb::IdNo);
    w.click("comDelete");
    QCOMPARE(env.boxes().last().text, QStringLiteral("Are You Sure You Want To Delete This Case?"));
    QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
    QVERIFY(w.w);
    QCOMPARE(number("Select Active From People Where ID = ?", {id}), 1);

    env.boxes().answers.enqueue(mb::IdYes);
    w.click("comDelete");
    QTRY_VERIFY(w.w.isNull());
    // Deleting sets Active to 0 and keeps the row, and the person's insurance row stays as well.
    // Code that lists persons therefore has to look at Active.
    QCOMPARE(number("Select Active From People Where ID = ?", {id}), 0);
    QCOMPARE(number("Select Count(*) From CaseInsurance Where PeopleID = ?", {id}), 1);
    QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull());
    // The person deleted is no previous case.
    QCOMPARE(workspace.current.value(workspace.current.size() - 1), BlankPeopleID);
    QCOMPARE(env.boxes().shown.size(), 2);

    // A person never saved is only discarded.
    Window fresh(NewPeopleID);
    env.boxes().answers.enqueue(mb::IdYes);
    fresh.click("comDelete");
    QTRY_VERIFY(fresh.w.isNull());
    QCOMPARE(env.boxes().shown.size(), 3);
    // Still one row, that of the person deleted above, which is only inactive. The unsaved person
    // was never inserted.
    QCOMPARE(number("Select Count(*) From People Where ID > 0"), 1);
}

void TestRecordWindow::printProtocol() {
    LoggedIn env;
    QComboBox* filter = nullptr;
    QLineEdit* insurance = nullptr;
    // A small notes section with a category filter set to its second entry. The window finds the
    // filter by its object name and passes both its entries and its current choice to the notes
    // print.
    testsupport::windowSections().append([&](records::RecordWindowHost& host) {
        QWidget* notes = host.page(RecordPlace::records(records::TabNotes));
        filter = new QComboBox(notes);
        filter->setObjectName(QStringLiteral("combCaseNoteCategoryFilter"));
        filter->addItems({QStringLiteral("<ALL>"), QStringLiteral("MEDICAL"), QStringLiteral("SOCIAL")});
        filter->setCurrentIndex(1);
        notes->layout()->addWidget(filter);
        insurance = addEntry(host, RecordPlace::records(1), "tbInsuranceCompany", records::wip::Insurance);
    });
    testsupport::RecordingWorkspace workspace;
    // Makes the workspace report that it cannot print. Switched on further down, the same button
    // then reaches the workspace.
    workspace.printing = false;
    Window w(NewPeopleID, &workspace);
    w.box("tbFirst")->setText(QStringLiteral("Pat"));
    w.box("tbLast")->setText(QStringLiteral("Print"));
    // Without the printing windows, Print saves and then says so.
    w.click("comPrint");
    const int id = w->fPeopleID();
    QVERIFY(id > 0);
    QCOMPARE(env.boxes().texts(), QStringList{records::PrintingNotAvailable});
    QCOMPARE(env.boxes().last().style, int(mb::Information));

    // A reference, so the list grows as later clicks add calls; a copy would stay empty.
    const QStringList& printed = workspace.calls;
    workspace.printing = true;
    w.click("comPrint");
    // The tab on show decides what is printed: the first tab asks for the forms, the Notes tab for
    // the notes. The second call carries the ID, then the filter's entries joined by commas, then
    // the chosen one, MEDICAL.
    w.tabs()->setCurrentIndex(records::TabNotes);
    w.click("comPrint");
    QCOMPARE(printed, (QStringList{QStringLiteral("forms %1").arg(id),
                                   QStringLiteral("notes %1 <ALL>,MEDICAL,SOCIAL MEDICAL").arg(id)}));

    // An unfinished entry stops the print with its message, and the tab stays.
    insurance->setText(QStringLiteral("Acme"));
    env.boxes().shown.clear();
    w.click("comPrint");
    // Here the message is a single line, without the "Clear Fields" hint that a refused save adds.
    // The window also stays on the Notes tab instead of moving to the unfinished entry.
    QCOMPARE(env.boxes().texts(), QStringList{QStringLiteral("Please Complete Insurance Record")});
    QCOMPARE(w.tabs()->currentIndex(), records::TabNotes);
    // The count is still two, so the refused print never reached the workspace.
    QCOMPARE(printed.size(), 2);
}

void TestRecordWindow::clearFieldsResetsOneSection() {
    LoggedIn env;
    QLineEdit* practice = nullptr;
    QLineEdit* hidden = nullptr;
    QLineEdit* otherTab = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* add = nullptr;
    platform::DatePicker* visit = nullptr;
    // Counters for the two registered steps. One belongs to the page being cleared and one to
    // another page, so a step run for the wrong place is noticed.
    int extraSteps = 0;
    int otherSteps = 0;
    testsupport::windowSections().append([&](records::RecordWindowHost& host) {
        QWidget* page = host.page(RecordPlace::records(records::TabOfficeVisits));
        // Gives a control its name and adds it to the page. The layout takes no part in the
        // clearing; the page being the parent is what puts the controls in the section.
        auto named = [page](QWidget* widget, const char* name) {
            widget->setObjectName(QLatin1String(name));
            page->layout()->addWidget(widget);
        };
        named(practice = new QLineEdit(page), "tbOVPractice");
        named(hidden = new QLineEdit(page), "tbOVHidden");
        named(list = new QTreeWidget(page), "lvOV");
        named(add = new QPushButton(QStringLiteral("&Update"), page), "comlvOVAdd");
        named(visit = new platform::DatePicker(page), "dtpOVVisitDate");
        visit->setCheckBoxShown(true);
        otherTab = addEntry(host, RecordPlace::records(records::TabPhysicians), "tbPhysicianName",
                            records::wip::Physicians);
        // What else a section resets it registers itself; the window runs it for that place only.
        host.addClearFieldsStep(RecordPlace::records(records::TabOfficeVisits),
                                [&extraSteps] { ++extraSteps; });
        host.addClearFieldsStep(RecordPlace::records(records::TabPhysicians),
                                [&otherSteps] { ++otherSteps; });
    });
    Window w(NewPeopleID);
    w.tabs()->setCurrentIndex(records::TabOfficeVisits);
    practice->setText(QStringLiteral("Clinic"));
    hidden->setText(QStringLiteral("12"));
    visit->setValue(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    // Disabled on purpose, since clearing must give the list back to the user by enabling it.
    list->setEnabled(false);
    otherTab->setText(QStringLiteral("Dr Who"));
    // Clears the tab on show. The line edits, the date and the list are reset by the window
    // itself, without the section registering anything for them.
    w.click("comClearFields");
    QVERIFY(practice->text().isEmpty());
    QVERIFY(hidden->text().isEmpty());
    QVERIFY(visit->isNull());
    QVERIFY(list->isEnabled());
    QCOMPARE(add->text(), QStringLiteral("&Update")); // the window knows no section's controls
    QCOMPARE(extraSteps, 1);
    QCOMPARE(otherSteps, 0);
    QCOMPARE(otherTab->text(), QStringLiteral("Dr Who")); // other sections keep their entries
    // The personal information is a section of its own and keeps its placeholder name.
    QCOMPARE(w.box("tbFirst")->text(), QStringLiteral("New"));
}

void TestRecordWindow::clearFieldsOnDemographicLeavesDatesEmpty() {
    LoggedIn env;
    // The extra columns give the row a birth date and a city, so there is something on the screen
    // to clear and something in the table that must survive.
    const int id =
        addPerson(QStringLiteral("Cy"), QStringLiteral("Clear"), QStringLiteral(", BirthDate, City"),
                  QStringLiteral(", '1960-05-05 00:00:00', 'Bend'"));
    Window w(id);
    QCOMPARE(w.c<platform::DatePicker>("dtpBirthDate")->date(), QDate(1960, 5, 5));
    w.c<QCheckBox>("cbVeteran")->setChecked(false);
    w.click("comClearFields");
    QVERIFY(w.box("tbFirst")->text().isEmpty());
    QVERIFY(w.box("tbCity")->text().isEmpty());
    // A cleared date is null, not today's date; a date put there would be stored as a birth date
    // by the next save.
    QVERIFY(w.c<platform::DatePicker>("dtpBirthDate")->isNull());
    QVERIFY(w.c<platform::DatePicker>("dtpDischargeDate")->isNull());
    QVERIFY(w.box("tbBranchOfService")->isEnabled()); // the service fields end enabled
    // Only the screen was cleared.
    QCOMPARE(text("Select City From People Where ID = ?", {id}), QStringLiteral("Bend"));
}

void TestRecordWindow::codeListBoxCheck() {
    LoggedIn env;
    Window w(NewPeopleID);
    auto* ethnic = w.c<CodeListBox>("combEthnic");
    auto* religion = w.c<CodeListBox>("combReligion");
    QVERIFY(ethnic && religion);
    // The system type selects which codes of CodeTable fill the box and under which type a
    // quick-added code is stored.
    QCOMPARE(ethnic->systemType(), QStringLiteral("Ethnic"));
    QCOMPARE(religion->systemType(), QStringLiteral("Religion"));
    // Each holds what its column holds: a code's 30 characters.
    QCOMPARE(ethnic->holds(), 30);
    QCOMPARE(religion->holds(), 30);
    // Filled with the live codes of the list, nothing shown.
    QVERIFY(ethnic->findText(QStringLiteral("WHITE")) >= 0);
    QVERIFY(religion->findText(QStringLiteral("HINDU")) >= 0);
    QCOMPARE(ethnic->currentText(), QString());

    // A blank box is accepted without any look-up; a live code in another case is shown upper-cased.
    ethnic->setEditText(QStringLiteral("  "));
    QVERIFY(ethnic->checkEntry());
    ethnic->setEditText(QStringLiteral("asian"));
    QVERIFY(ethnic->checkEntry());
    QCOMPARE(ethnic->currentText(), QStringLiteral("ASIAN"));
    QVERIFY(env.boxes().shown.isEmpty());

    ethnic->setEditText(QStringLiteral("hispanic"));
    // An unknown code raises the quick-add question, with the entry already upper-cased. No makes
    // checkEntry() return false and adds nothing, but leaves the text in the box for correction.
    env.boxes().answers.enqueue(mb::IdNo);
    QVERIFY(!ethnic->checkEntry());
    QCOMPARE(env.boxes().last().text, QStringLiteral("'HISPANIC' was not found.  Quick Add"));
    QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Question));
    QCOMPARE(ethnic->currentText(), QStringLiteral("HISPANIC"));
    QCOMPARE(number("Select Count(*) From CodeTable Where SystemType = 'Ethnic' And Code = 'HISPANIC'"), 0);
    // Asked again for the same entry, Yes adds the code as an active row and the entry is
    // accepted.
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(ethnic->checkEntry());
    QCOMPARE(number("Select Count(*) From CodeTable Where SystemType = 'Ethnic' And Code = 'HISPANIC' "
                    "And Active = 1"),
             1);
    QCOMPARE(ethnic->currentText(), QStringLiteral("HISPANIC"));

    // Without "Confirm Quick Add" a new code is added without asking; the box holds the 30
    // characters of a code, and the widened column keeps them all.
    session().PrefConfirmQuickAdd = 0;
    env.boxes().shown.clear();
    // Longer than a code may be. It is upper-cased and cut to 30 characters, which ends it in the
    // middle of "name": "A RELIGION WITH A VERY LONG NA".
    religion->setEditText(QStringLiteral("a religion with a very long name indeed"));
    QVERIFY(religion->checkEntry());
    QVERIFY(env.boxes().shown.isEmpty());
    QCOMPARE(religion->currentText(), QStringLiteral("A RELIGION WITH A VERY LONG NA"));
    w.box("tbFirst")->setText(QStringLiteral("Rae"));
    w.box("tbLast")->setText(QStringLiteral("Code"));
    // Saves the window to show that the person's columns take both quick-added codes in the form
    // the boxes show them.
    w->comSave_Click();
    QCOMPARE(text("Select Religion From People Where ID = ?", {w->fPeopleID()}),
             QStringLiteral("A RELIGION WITH A VERY LONG NA"));
    QCOMPARE(text("Select Ethnic From People Where ID = ?", {w->fPeopleID()}), QStringLiteral("HISPANIC"));
}

void TestRecordWindow::failedLoadIsNeverSaved() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Fay"), QStringLiteral("Fail"));
    // Takes the table away so that loading the person fails. The schema is invalidated after each
    // rename, so that the connection does not go on with what it knew of the tables before.
    db().execute("ALTER TABLE People RENAME TO PeopleAway");
    db().invalidateSchema();
    Window w(id);
    // The table is back before anything is saved. A save would now succeed if it were tried, so
    // the unchanged row proves that the window itself holds back after a failed load.
    db().execute("ALTER TABLE PeopleAway RENAME TO People");
    db().invalidateSchema();
    QVERIFY(w->personalLoadFailed());
    QVERIFY(env.boxes().texts().value(0).startsWith(
        QStringLiteral("Warning - An error prevented all of the information from being loaded.")));
    QVERIFY(env.boxes().texts().value(1).startsWith(QStringLiteral("Unexpected Error ")));
    QVERIFY(env.boxes().texts().value(1).contains(QStringLiteral(" In LoadTabFields")));

    // Empty boxes are not saved over the person's row, by Save nor by closing.
    env.boxes().shown.clear();
    // This save and the Exit below are both tried, since each is a separate way to the same write.
    // The window still closes, so the user is not locked in.
    w->comSave_Click();
    w.click("comExit");
    QTRY_VERIFY(w.w.isNull());
    QCOMPARE(text("Select FirstName From People Where ID = ?", {id}), QStringLiteral("Fay"));
    QCOMPARE(text("Select LastName From People Where ID = ?", {id}), QStringLiteral("Fail"));
}

void TestRecordWindow::rolledBackNewPersonStaysNew() {
    LoggedIn env;
    testsupport::RecordingWorkspace workspace;
    Window w(NewPeopleID, &workspace);
    w->activateWindow();
    w.box("tbFirst")->setText(QStringLiteral("Rob"));
    w.box("tbLast")->setText(QStringLiteral("Back"));
    // Makes the insert of the check-list answers fail. ABORT undoes only the failing statement, so
    // the person's row goes away only if the window rolls back its whole transaction. A temporary
    // trigger exists on this one connection, which works because the window writes through the
    // same one.
    db().execute("CREATE TEMP TRIGGER fail_answers BEFORE INSERT ON main.MedicalHistory "
                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    w->comSave_Click();
    QVERIFY(env.boxes().texts().value(0).contains(QStringLiteral(" In comSave_Click")));
    // The window must forget the ID it was given during the failed save. Keeping it would turn the
    // next save into an update of a row that does not exist.
    QCOMPARE(w->fPeopleID(), NewPeopleID);
    // No person that does not exist is named the previous case.
    QVERIFY(!workspace.current.isEmpty());
    QCOMPARE(workspace.current.value(workspace.current.size() - 1), NewPeopleID);
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (New)")));
    QCOMPARE(number("Select Count(*) From People Where ID > 0"), 0);
    // A section may not write a row for a person that does not exist.
    QVERIFY(testsupport::expectError([&] { w->SavePersonFirst(); }).number() != -1);
    // SavePersonFirst passes the error on to its caller instead of returning an ID, and the window
    // remains a new person after this second failure too.
    QCOMPARE(w->fPeopleID(), NewPeopleID);

    // With the cause removed, the same window saves normally and writes the full set of 195
    // answers, so a failed attempt leaves nothing behind that blocks a retry.
    db().execute("DROP TRIGGER temp.fail_answers");
    env.boxes().shown.clear();
    w->comSave_Click();
    QVERIFY(env.boxes().shown.isEmpty());
    QVERIFY(w->fPeopleID() > 0);
    QCOMPARE(number("Select Count(*) From MedicalHistory Where PeopleID = ?", {w->fPeopleID()}), 195);
}

void TestRecordWindow::blankPersonWindowNeverShowsNorSaves() {
    LoggedIn env;
    Window w(BlankPeopleID);
    // The window of the blank person does not count as in use. It carries an attribute that keeps
    // it off the screen, so the show() in the Window helper does not make it appear.
    QVERIFY(!w->isInUse());
    QVERIFY(w->testAttribute(Qt::WA_DontShowOnScreen));
    QVERIFY(w->UpdateDB(db())); // the builder's save, without the walk
    // Read after the explicit save, to compare with the value after closing: an equal stamp and an
    // empty city mean that closing wrote nothing.
    const QVariant stamped = db().scalar("Select DateModified From People Where ID = 0");
    w.box("tbCity")->setText(QStringLiteral("Unsaved"));
    w->UnloadFromCode();
    QTRY_VERIFY(w.w.isNull());
    QCOMPARE(db().scalar("Select DateModified From People Where ID = 0"), stamped);
    QCOMPARE(text("Select City From People Where ID = 0"), QString());
}

void TestRecordWindow::activationMakesThePersonCurrent() {
    LoggedIn env;
    const int a = addPerson(QStringLiteral("A"), QStringLiteral("One"));
    const int b = addPerson(QStringLiteral("B"), QStringLiteral("Two"));
    testsupport::RecordingWorkspace workspace;
    Window first(a, &workspace);
    Window second(b, &workspace);
    // Reads the latest person reported. value() gives a default for an index out of range, so
    // polling before the first report does no harm.
    const auto last = [&] { return workspace.current.value(workspace.current.size() - 1); };
    // Activation arrives through the event loop, so the checks wait for it instead of reading the
    // list at once.
    first->activateWindow();
    QTRY_COMPARE(last(), a);
    second->activateWindow();
    QTRY_COMPARE(last(), b);
}

void TestRecordWindow::entryPointsOpenRecordWindows() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("En"), QStringLiteral("Try"));
    {
        // Without an opener for record windows the Access button is disabled, since there would be
        // nothing to open.
        forMDIMain without{session()};
        QVERIFY(!without.toolbarButton(QStringLiteral("Access"))->isEnabled());
    }
    WindowOpeners openers;
    openers.records = [](Session& session, Workspace& workspace, int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, testsupport::windowSections());
    };
    forMDIMain main(session(), openers);
    QVERIFY(main.toolbarButton(QStringLiteral("Access"))->isEnabled());
    // Sized and shown before windows are opened, so the workspace has room for them and the
    // positions checked below are real.
    main.resize(1200, 900);
    main.show();

    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Create"));
    // Set between the two menu choices: "Create" opens a new person whatever the current one is,
    // while "Previous" opens the person named here.
    session().CurrentPeopleID = id;
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    // The list comes in the order of creation, QMdiArea's default, so index 0 is the new person
    // and index 1 the previous case.
    const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 2);
    auto* created = qobject_cast<forRecords*>(windows.at(0)->widget());
    auto* previous = qobject_cast<forRecords*>(windows.at(1)->widget());
    QVERIFY(created && previous);
    QCOMPARE(created->fPeopleID(), NewPeopleID);
    QCOMPARE(created->windowTitle(), QStringLiteral("Record, New (New)"));
    QCOMPARE(previous->fPeopleID(), id);
    QCOMPARE(previous->windowTitle(), QStringLiteral("Try, En (ID# %1)").arg(id));
    // The first opens at the top left of the workspace; the second does not cover it, but stands
    // one step lower and to the right, with the first one's caption in sight.
    QCOMPARE(windows.at(0)->pos(), QPoint(0, 0));
    QVERIFY(windows.at(1)->pos().x() > 0);
    // Equal offsets to the right and down mean one diagonal step; the size of the step is left
    // open.
    QCOMPARE(windows.at(1)->pos().y(), windows.at(1)->pos().x());
    // Each opens at the size its measures give.
    QCOMPARE(previous->size(),
             platform::twipsToPixels(previous, 11295, 6360).expandedTo(previous->minimumSizeHint()));
    // Closing the new person's window from its frame asks, like its close box.
    env.boxes().answers.enqueue(mb::IdNo);
    // The frame is closed here, not the record window inside it, and the question must come all
    // the same. After No the frame disappears a little later, hence the wait for one window.
    windows.at(0)->close();
    QCOMPARE(env.boxes().last().text, QStringLiteral("Save Any Pending Changes?"));
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1);
    // The top left is free again: the next window takes it.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    // The window that stayed has moved up to index 0, so the one just opened is at index 1.
    QCOMPARE(main.mdiArea()->subWindowList().at(1)->pos(), QPoint(0, 0));
    // Shuts the windows down through the program's own path before main is destroyed.
    main.UnloadFromCode();
}

// Two windows on one person, each changing another field: the second save keeps the first one's
// change, asks nothing, and shows it.
void TestRecordWindow::twoWindowsKeepEachOthersChanges() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Tess"), QStringLiteral("Two"),
                             QStringLiteral(", Weight, Height"), QStringLiteral(", '150', '5ft'"));
    // Both windows read 150 and 5ft before either changes anything, so each holds an outdated
    // value of the field the other one changes.
    Window a(id);
    Window b(id);
    typeInto(a.box("tbWeight"), QStringLiteral("180"));
    a.click("comSave");
    typeInto(b.box("tbHeight"), QStringLiteral("6ft"));
    b.click("comSave");
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));
    // The second window still showed 150 when it saved. Writing all of its boxes would have put
    // 150 back, so only the field changed in it, Height, is written, and Weight is taken over from
    // the row. The joined text would be null if either column were null, which is why both were
    // given values.
    QCOMPARE(text("Select Weight || ' ' || Height From People Where ID = ?", {id}),
             QStringLiteral("180 6ft"));
    QCOMPARE(b.box("tbWeight")->text(), QStringLiteral("180"));

    // The first window closes as the user leaves it, saving: the second one's change stays.
    a.click("comExit");
    QTRY_VERIFY(a.w.isNull());
    // The first window had read 5ft for the height and never changed it, so its closing save must
    // leave 6ft alone.
    QCOMPARE(text("Select Weight || ' ' || Height From People Where ID = ?", {id}),
             QStringLiteral("180 6ft"));
}

// Two ways of closing the print chooser, with the same outcome expected for both.
void TestRecordWindow::printedEntryStaysOnShow_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("chooser closed by Escape") << true;
    QTest::newRow("chooser closed by its Close button") << false;
}

// Two windows on one person in the workspace, as when the previous case opened at log-in and the
// person was then chosen again: a middle name typed in the second and printed. The print chooser,
// closed, leaves the person in the window typed in, which shows the name as saved; saving either
// window again keeps it.
void TestRecordWindow::printedEntryStaysOnShow() {
    QFETCH(bool, escape);
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Eva"), QStringLiteral("Stone"));
    WindowOpeners openers;
    openers.records = [](Session& session, Workspace& workspace, int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, testsupport::windowSections());
    };
    // Shared, because the opener function is copied into the main window and keeps the chooser
    // alive through its own copy, while the test still asks this one whether the chooser is open.
    auto chooser = std::make_shared<PrintChooserWindow>();
    openers.printForms = [chooser](Session& session, int peopleID) {
        return chooser->openForms(session, peopleID);
    };
    forMDIMain main(session(), openers);
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    // The checks on the focus widget below need an active window; without the wait they could run
    // before there is any focus.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    session().CurrentPeopleID = id;
    // Chosen twice, the entry opens two separate windows on the same person; an open one is not
    // reused.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 2);
    QWidget* first = windows.at(0)->widget();
    QWidget* typedIn = windows.at(1)->widget();
    const auto middleIn = [](QWidget* window) { return control<QLineEdit>(window, "tbMiddle"); };
    // Queries the table on each call, so it gives the state at that moment.
    const auto middleStored = [id] { return text("Select MiddleName From People Where ID = ?", {id}); };

    typeInto(middleIn(typedIn), QStringLiteral("Marie"));
    // Print saves first: the name is in the table while the chooser is still open, and the chooser
    // has become the active window.
    control<QPushButton>(typedIn, "comPrint")->click();
    QMdiSubWindow* printing = main.mdiArea()->activeSubWindow();
    QVERIFY(printing && qobject_cast<forPrint*>(printing->widget()));
    QCOMPARE(middleStored(), QStringLiteral("Marie"));
    if (escape) {
        // Makes sure the keys go to the chooser. Escape is sent to the widget that has the focus,
        // so it travels the way a real key press would.
        QVERIFY(printing->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        control<QPushButton>(printing->widget(), "comClose")->click();
    }
    QTRY_VERIFY(!chooser->ifOpen());
    // The same two windows in the same order: closing the chooser neither closed nor reopened a
    // record window.
    QCOMPARE(main.mdiArea()->subWindowList(), windows);

    // In front, with the keys: the window typed in, showing what is stored.
    QWidget* shown = main.mdiArea()->activeSubWindow()->widget();
    QCOMPARE(middleIn(shown)->text(), QStringLiteral("Marie"));
    QCOMPARE(shown, typedIn);
    // Being in front is not enough; the focus must be inside the window too, or the next keys
    // typed would go elsewhere.
    QVERIFY(typedIn->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(middleStored(), QStringLiteral("Marie"));

    // Saved again, from that window and from the other one, which left the name alone: the name
    // stays, and the other one shows it too.
    control<QPushButton>(typedIn, "comSave")->click();
    QCOMPARE(middleStored(), QStringLiteral("Marie"));
    // The other window still shows the empty name it read at the start. Saving it must not write
    // that empty value over "Marie", and the save refreshes the box from the row.
    QCOMPARE(middleIn(first)->text(), QString());
    control<QPushButton>(first, "comSave")->click();
    QCOMPARE(middleStored(), QStringLiteral("Marie"));
    QCOMPARE(middleIn(first)->text(), QStringLiteral("Marie"));
    QVERIFY2(env.boxes().shown.isEmpty(), qPrintable(env.boxes().texts().join('|')));

    // Closed from its frame, Yes to saving: the same.
    env.boxes().answers.enqueue(mb::IdYes);
    windows.at(0)->close();
    QCOMPARE(env.boxes().texts(), QStringList{QStringLiteral("Save Any Pending Changes?")});
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(middleStored(), QStringLiteral("Marie"));
    main.UnloadFromCode();
}

// Two windows change the same field: the second save asks, naming the field and both values, and
// does as answered; Cancel on closing keeps the window open with nothing written.
void TestRecordWindow::sameFieldChangedInTwoWindowsAsks() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Sam"), QStringLiteral("Same"), QStringLiteral(", Weight, City"),
                             QStringLiteral(", '150', 'Salem'"));
    // Both windows read 150 and Salem. These first-read values are what a save compares with the
    // row to find out who changed what.
    Window a(id);
    Window b(id);
    typeInto(a.box("tbWeight"), QStringLiteral("180"));
    a.click("comSave");

    typeInto(b.box("tbWeight"), QStringLiteral("175"));
    typeInto(b.box("tbCity"), QStringLiteral("Bend"));
    // The weight was read as 150, is now 180 in the row and 175 in this window, so both sides
    // changed it and the save asks. The city was changed in this window only, so it is not named
    // in the question.
    env.boxes().answers.enqueue(mb::IdNo);
    b.click("comSave");
    QCOMPARE(env.boxes().shown.size(), 1);
    const QString question = env.boxes().last().text;
    QVERIFY2(question.startsWith(
                 QStringLiteral("This person was changed on another screen after this window read it:") +
                 CrLf + CrLf + QStringLiteral("Weight: other screen \"180\", this window \"175\"") + CrLf +
                 CrLf),
             qPrintable(question));
    QVERIFY(!question.contains(QStringLiteral("City")));
    QCOMPARE(env.boxes().last().style, int(mb::YesNoCancel | mb::Question));
    QCOMPARE(env.boxes().last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    // No: their weight comes into this window; its own city is saved.
    QCOMPARE(b.box("tbWeight")->text(), QStringLiteral("180"));
    QCOMPARE(text("Select Weight || ' ' || City From People Where ID = ?", {id}), QStringLiteral("180 Bend"));

    // Now the second window knows 180: its own change of it is saved without a question.
    env.boxes().shown.clear();
    typeInto(b.box("tbWeight"), QStringLiteral("175"));
    // After the answer, 180 is the value this window knows. The row still holds it, so 175 is a
    // change by one side only and needs no question.
    b.click("comSave");
    QVERIFY(env.boxes().shown.isEmpty());
    QCOMPARE(text("Select Weight From People Where ID = ?", {id}), QStringLiteral("175"));

    // The first window, changed again and closed, asks; Cancel keeps it open and writes nothing.
    typeInto(a.box("tbWeight"), QStringLiteral("200"));
    env.boxes().answers.enqueue(mb::IdCancel);
    a.click("comExit");
    // The first window knew 180 from its own save, the row now holds 175 and the box says 200, so
    // the question appears on Exit as well, which otherwise closes without asking.
    QCOMPARE(env.boxes().shown.size(), 1);
    QVERIFY(env.boxes().last().text.contains(
        QStringLiteral("Weight: other screen \"175\", this window \"200\"")));
    QVERIFY(a.w);
    QCOMPARE(text("Select Weight From People Where ID = ?", {id}), QStringLiteral("175"));
    // Yes: its entry is saved over the other change, and the window closes.
    env.boxes().answers.enqueue(mb::IdYes);
    a.click("comExit");
    QTRY_VERIFY(a.w.isNull());
    // Yes decides about the weight only. The first window still held Salem from the start but
    // never changed it, so Bend, saved by the other window, stays.
    QCOMPARE(text("Select Weight || ' ' || City From People Where ID = ?", {id}), QStringLiteral("200 Bend"));
}

// One window deletes the person; the other one's save writes nothing, says why and offers to close;
// closing it does not make the person live again.
void TestRecordWindow::personRemovedInAnotherWindowStaysRemoved() {
    LoggedIn env;
    const int id = addPerson(QStringLiteral("Rae"), QStringLiteral("Removed"));
    Window a(id);
    Window b(id);
    // Answers the delete question of the first window. The second window has read the person as
    // live and is not told about the removal.
    env.boxes().answers.enqueue(mb::IdYes);
    a.click("comDelete");
    QTRY_VERIFY(a.w.isNull());
    env.boxes().shown.clear();

    typeInto(b.box("tbCity"), QStringLiteral("Salem"));
    // No keeps the window open, so the user can still read or copy what was typed.
    env.boxes().answers.enqueue(mb::IdNo);
    b.click("comSave");
    const QString removed =
        QStringLiteral("This person was removed on another screen, so nothing was saved.") + CrLf + CrLf +
        QStringLiteral("Close this window?");
    QCOMPARE(env.boxes().texts(), QStringList{removed});
    QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Exclamation));
    QVERIFY(b.w);
    QCOMPARE(number("Select Active From People Where ID = ?", {id}), 0);
    QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull());
    // The refusal is an expected outcome, told to the user and not recorded as an error.
    QCOMPARE(number("Select Count(*) From ErrorLog"), 0);

    // The close box: "Save Any Pending Changes?" Yes, then the same word; Yes closes unsaved.
    env.boxes().shown.clear();
    // Two answers for two boxes in a row: the first agrees to save, the second to close after the
    // save was refused. Unlike an unfinished entry, this refusal can end with the window closed.
    env.boxes().answers.enqueue(mb::IdYes);
    env.boxes().answers.enqueue(mb::IdYes);
    QVERIFY(b->close());
    QTRY_VERIFY(b.w.isNull());
    QCOMPARE(env.boxes().texts(), (QStringList{QStringLiteral("Save Any Pending Changes?"), removed}));
    QCOMPARE(number("Select Active From People Where ID = ?", {id}), 0);
    QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull());
}

// A window opened on a person already removed (a previous case, or the lookup's removed records):
// closing it does not make the person live again unasked; a save does when the user says so.
void TestRecordWindow::personOpenedWhileRemovedLivesAgainOnlyWhenAsked() {
    LoggedIn env;
    // Inserted with Active 0, so the window knows from its first read that the person is removed.
    // That is why the question differs from the one for a removal that happens while the window is
    // open.
    const int id = addPerson(QStringLiteral("Ray"), QStringLiteral("Removed"), QStringLiteral(", Active"),
                             QStringLiteral(", 0"));
    const QString question = QStringLiteral("This person was removed. Saving makes the person live again.") +
                             CrLf + CrLf + QStringLiteral("Save and make the person live again?");
    {
        Window w(id);
        typeInto(w.box("tbCity"), QStringLiteral("Closed"));
        // On Exit, No means closing without saving: the window goes, and the row stays inactive
        // with no city.
        env.boxes().answers.enqueue(mb::IdNo);
        w.click("comExit");
        QTRY_VERIFY(w.w.isNull());
        QCOMPARE(env.boxes().texts(), QStringList{question});
        QCOMPARE(env.boxes().last().style, int(mb::YesNo | mb::Question | mb::DefaultButton2));
        QCOMPARE(number("Select Active From People Where ID = ?", {id}), 0);
        QVERIFY(db().scalar("Select City From People Where ID = ?", {id}).isNull());
    }
    env.boxes().shown.clear();
    Window w(id);
    typeInto(w.box("tbCity"), QStringLiteral("Back"));
    // On Save, No only cancels the save. The window stays open with the entry, so the next Save
    // asks the same question again.
    env.boxes().answers.enqueue(mb::IdNo);
    w.click("comSave");
    QCOMPARE(number("Select Active From People Where ID = ?", {id}), 0);
    env.boxes().answers.enqueue(mb::IdYes);
    w.click("comSave");
    QCOMPARE(env.boxes().texts(), (QStringList{question, question}));
    // Active and City joined: 1 for the person living again, followed by the city "Back", both
    // written by the one save.
    QCOMPARE(text("Select Active || City From People Where ID = ?", {id}), QStringLiteral("1Back"));
    // Live again: later saves ask nothing.
    w.click("comSave");
    // Still the two boxes from before: once the person is live, the window no longer treats it as
    // removed.
    QCOMPARE(env.boxes().shown.size(), 2);
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc output
// is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
