// What Escape, Tab and the first keys do in the program's windows, pressed on a real keyboard
// through the window system: a real key comes to the window and asks the shortcuts before any
// widget sees it, which the offscreen tests, sending keys straight to a widget, never do.

#include "RealProgram.h"
#include "app/ProgramStart.h"

#include "../printing/RealReports.h"
#include "maintenance/ProgressRunner.h"
#include "platform/ui/DatePicker.h"
#include "printing/forPrint.h"
#include "services/Preferences.h"
#include "shell/forLogin.h"
#include "tasks/forToDo.h"
#include "tasks/forToDoList.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace testsupport;
using namespace realprogram;

namespace {

// The print chooser in front of the workspace, with the keys in it.
forPrint* chooserInFront(const Program& program) {
    QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
    auto* chooser = child ? qobject_cast<forPrint*>(child->widget()) : nullptr;
    return chooser && hasKeys(program.main) && chooser->isAncestorOf(QApplication::focusWidget()) ? chooser
                                                                                                  : nullptr;
}

// The to-do list of the person chosen in the lookup the toolbar opened, in front with the keys.
forToDoList* toDoListInFront(const Program& program) {
    QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
    auto* list = child ? qobject_cast<forToDoList*>(child->widget()) : nullptr;
    return list && hasKeys(program.main) && list->isAncestorOf(QApplication::focusWidget()) ? list : nullptr;
}

void openToDoList(Person& p, const Program& program) {
    p.click(
        p.onScreen<QPoint>([&] { return centreOf(program.main->toolbarButton(QStringLiteral("ToDo"))); }));
    p.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
    p.keys({QStringLiteral("Down"), QStringLiteral("Return")});
    p.waitFor(QStringLiteral("the to-do list"), [&] { return toDoListInFront(program) != nullptr; });
}

// The first entry field of each page of the record window, by tab and sub-tab (-1 for none).
struct FirstField {
    int tab;
    int subTab;
    const char* field;
};
const FirstField FirstFields[] = {
    {records::TabInsurance, -1, "tbInsuranceCompany"},
    {records::TabFamilyContacts, -1, "combFamilyRelationship"},
    {records::TabPhysicians, -1, "tbPhysicianPractice"},
    {records::TabOfficeVisits, -1, "tbOVPractice"},
    {records::TabHospitalizations, -1, "tbHospitalName"},
    {records::TabMedications, -1, "tbMedicationName"},
    {records::TabSpecialContacts, -1, "combSpecialCategory"},
    {records::TabNotes, -1, "combCaseNoteCategory"},
    {records::TabPersonalInformation, records::SubTabDemographic, "tbFirst"},
    {records::TabPersonalInformation, records::SubTabChildren, "tbChildName"},
    {records::TabPersonalInformation, records::SubTabEmployers, "tbEmployerCompany"},
    {records::TabPersonalInformation, records::SubTabAllergies, "combAllergy"},
    {records::TabPersonalInformation, records::SubTabFamilyMedicalHistory, "combFamilyMedicalFamilyRelation"},
    {records::TabPersonalInformation, records::SubTabImmunizations, "combImmunization"},
    {records::TabPersonalInformation, records::SubTabConditions, "combAssistiveItem"},
};

// Where a tab of the record window in front is clicked: a tab of its strip, or of the personal
// sub-tabs.
QPoint tabOnScreen(const Program& program, int tab, int subTab) {
    forRecords* record = recordInFront(program);
    if (!record)
        return {};
    if (subTab < 0) {
        auto* rows = record->findChild<platform::TabRows*>(QStringLiteral("sstRecordsBar"));
        return rows ? rows->mapToGlobal(rows->tabRect(tab).center()) : QPoint();
    }
    if (auto* rows = record->findChild<platform::TabRows*>(QStringLiteral("sstPersonalBar")))
        return rows->mapToGlobal(rows->tabRect(subTab).center());
    QTabBar* bar = record->findChild<QTabWidget*>(QStringLiteral("sstPersonal"))->tabBar();
    return bar->mapToGlobal(bar->tabRect(subTab).center());
}

} // namespace

class TestKeysInWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installWidgetDialogs();
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    // A list or calendar of the record window opened by its arrow, F4 or Alt+Down, then Escape: the
    // pop-up closes alone, no question comes, the window stays open with the keys in the box, and the
    // City typed before it (not saved yet) is there and saved by Save.
    void escapeOnAnOpenPopupClosesThePopupAlone_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("opening"); // "arrow", or the key that opens it
        for (const char* opening : {"arrow", "F4", "Alt+Down"})
            QTest::newRow(qPrintable(QStringLiteral("Relationship list, %1").arg(QLatin1String(opening))))
                << int(records::TabFamilyContacts) << "combFamilyRelationship" << opening;
        QTest::newRow("Religion list, F4") << int(records::TabPersonalInformation) << "combReligion"
                                           << "F4";
        QTest::newRow("Birth Date calendar, F4") << int(records::TabPersonalInformation) << "dtpBirthDate"
                                                 << "F4";
        QTest::newRow("Birth Date calendar, Alt+Down")
            << int(records::TabPersonalInformation) << "dtpBirthDate"
            << "Alt+Down";
    }
    void escapeOnAnOpenPopupClosesThePopupAlone() {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(QString, opening);
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            clickInto(p, [&] { return controlOf<QLineEdit>(program, "tbCity"); });
            p.type(QStringLiteral("Dover"), 20);
            // The person sees the City typed before turning the page (which the test turns from
            // inside the program, not by keys that would come after the letters).
            p.waitFor(QStringLiteral("the City typed"), [&] {
                return controlOf<QLineEdit>(program, "tbCity")->text() == QLatin1String("Dover");
            });
            // The page the control is on, and the control by a click, as the person reaches them.
            steps.showPage(page);
            if (opening == QLatin1String("arrow")) {
                openByArrow(p, [&] { return recordInFront(program)->findChild<QComboBox*>(control); });
            } else {
                p.click(p.onScreen<QPoint>([&] {
                    QWidget* widget = recordInFront(program)->findChild<QWidget*>(control);
                    if (auto* picker = qobject_cast<platform::DatePicker*>(widget))
                        return centreOf(picker->lineEdit());
                    return centreOf(widget);
                }));
                // The key that opens it, once the person sees the keys in the control.
                p.waitFor(QStringLiteral("the keys in the control"), [&] {
                    forRecords* record = recordInFront(program);
                    QWidget* widget = record ? record->findChild<QWidget*>(control) : nullptr;
                    return widget && (widget == QApplication::focusWidget() ||
                                      widget->isAncestorOf(QApplication::focusWidget()));
                });
                p.keys({opening});
            }
            p.waitFor(QStringLiteral("the pop-up open"),
                      [] { return QApplication::activePopupWidget() != nullptr; });
            p.keys({QStringLiteral("Escape")});
            p.waitFor(QStringLiteral("the pop-up closed"),
                      [] { return QApplication::activePopupWidget() == nullptr; });
            p.settle();
            const QString after = p.onScreen<QString>([&] {
                if (QApplication::activeModalWidget())
                    return QStringLiteral("a question came");
                forRecords* record = recordInFront(program);
                if (!record)
                    return QStringLiteral("the record window has no keys or is gone");
                QWidget* widget = record->findChild<QWidget*>(control);
                if (!widget->isAncestorOf(QApplication::focusWidget()) &&
                    QApplication::focusWidget() != widget)
                    return QStringLiteral("the keys left the box");
                return record->findChild<QLineEdit*>(QStringLiteral("tbCity"))->text();
            });
            if (after != QLatin1String("Dover"))
                p.fail(after);
            // Save keeps the City typed before.
            p.click(p.onScreen<QPoint>([&] { return centreOf(controlOf<QPushButton>(program, "comSave")); }));
            p.waitFor(QStringLiteral("the City saved"),
                      [&] { return program.personField("City") == "Dover"; });
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A report's preview and then the print chooser closed by Escape give the keys back, each to the
    // window beneath it, where no window manager does: what is typed next lands in the record
    // window's box.
    void keysComeBackAfterThePreviewAndTheChooserClose() {
        QTemporaryDir printed;
        const auto engine =
            installReportEngine(printed.path(), QStringLiteral("Ann"), QStringLiteral("Moss"));
        const auto noEngine = qScopeGuard([] { SetReportPrintEngine(nullptr); });
        Program program;
        copyReportFiles(program.folder);
        session().DatabaseSelector = QStringLiteral("Active"); // the reports read KVHomeA.mdb
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            p.keys({QStringLiteral("Alt+P")});
            p.waitFor(QStringLiteral("the print chooser"),
                      [&] { return chooserInFront(program) != nullptr; });
            // The first form chosen, and View.
            p.keys({QStringLiteral(" "), QStringLiteral("Alt+V")});
            p.waitFor(QStringLiteral("the preview with the keys"), [] {
                const QWidget* preview = QApplication::activeWindow();
                return preview && preview->objectName() == QLatin1String("reportPreview") && hasKeys(preview);
            });
            p.keys({QStringLiteral("Escape")});
            p.waitFor(QStringLiteral("the keys back in the chooser"),
                      [&] { return chooserInFront(program) != nullptr; });
            p.keys({QStringLiteral("Escape")});
            p.waitFor(QStringLiteral("the keys back in the record window"),
                      [&] { return recordInFront(program) != nullptr; });
            p.type(QStringLiteral("Zq"), 20);
            p.waitFor(QStringLiteral("the letters in a box of the record window"), [&] {
                auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return recordInFront(program) && box && box->text().contains(QLatin1String("Zq"));
            });
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A record opened from the lookup has the keys in First name with the name selected, however
    // quickly the person types on: the letter typed with the Enter replaces the name.
    void theFirstLetterReplacesTheName() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            for (int round = 0; round < 3; ++round) {
                p.keys({QStringLiteral("Ctrl+F1")});
                p.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
                p.keys({QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("X")});
                p.waitFor(QStringLiteral("the letter typed in the record window"), [&] {
                    auto* first = controlOf<QLineEdit>(program, QStringLiteral("tbFirst"));
                    return first && first->text() != QLatin1String("Eva");
                });
                p.settle();
                const QString name = p.onScreen<QString>(
                    [&] { return controlOf<QLineEdit>(program, QStringLiteral("tbFirst"))->text(); });
                if (name != QLatin1String("X"))
                    p.fail(QStringLiteral("First name held ") + name);
                steps.closeWithoutSaving();
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Shift+Tab from the record window's first box goes back to the control before it (round to the
    // window's last), as from every other box; Tab comes forward to the first box again.
    void shiftTabLeavesTheFirstBox() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            p.keys({QStringLiteral("Shift+Tab")});
            p.waitFor(QStringLiteral("the keys before the first name"), [&] {
                const QWidget* keys = QApplication::focusWidget();
                return recordInFront(program) && keys->objectName() != QLatin1String("tbFirst");
            });
            p.keys({QStringLiteral("Tab")});
            p.waitFor(QStringLiteral("the keys back in the first name"), [&] {
                return QApplication::focusWidget() == controlOf<QLineEdit>(program, "tbFirst");
            });
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A tab of the record window clicked a second time, after another, gives the keys to its
    // page's first entry field, as the first time and as Ctrl+Tab: what is typed next lands there.
    void aTabClickedAgainGivesItsFirstEntryTheKeys() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            for (const FirstField& page : FirstFields) {
                const bool personal = page.subTab >= 0;
                // The page, then another of its strip, then the page again.
                const int other = personal ? (page.subTab == 0 ? 1 : 0) : (page.tab == 1 ? 2 : 1);
                if (personal)
                    p.click(p.onScreen<QPoint>(
                        [&] { return tabOnScreen(program, records::TabPersonalInformation, -1); }));
                for (const int at :
                     {personal ? page.subTab : page.tab, other, personal ? page.subTab : page.tab}) {
                    p.click(p.onScreen<QPoint>(
                        [&] { return tabOnScreen(program, page.tab, personal ? at : -1); }));
                    p.settle();
                    if (!personal && at != page.tab)
                        continue;
                }
                const QString field = QLatin1String(page.field);
                p.type(QStringLiteral("Vq"), 20);
                p.waitFor(QStringLiteral("\"Vq\" typed on the page of ") + field, [&] {
                    QWidget* keys = QApplication::focusWidget();
                    auto* box = qobject_cast<QLineEdit*>(keys);
                    if (auto* combo = qobject_cast<QComboBox*>(keys); combo && combo->lineEdit())
                        box = combo->lineEdit();
                    return box && box->text().contains(QLatin1String("Vq"), Qt::CaseInsensitive);
                });
                const QString where = p.onScreen<QString>([] {
                    QWidget* keys = QApplication::focusWidget();
                    return keys ? keys->objectName() : QString();
                });
                if (where != field)
                    p.fail(QStringLiteral("the letters went to %1, not to %2").arg(where, field));
                // Taken back, so that no check of the box asks as the next page is clicked.
                p.keys({QStringLiteral("BackSpace"), QStringLiteral("BackSpace")});
                p.settle();
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The to-do editor: its Type list opened by F4 and closed by Escape, the letters typed next land
    // in Type, and Cancel asks only whether to drop the changes (the to-do list's dates beneath got
    // none of the letters, and have nothing to say about them). Round after round.
    void theToDoEditorKeepsItsKeysAfterEscapeOnItsList() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            openToDoList(p, program);
            const QStringList dates = p.onScreen<QStringList>([&] {
                forToDoList* list = toDoListInFront(program);
                return QStringList{list->findChild<platform::DatePicker*>(QStringLiteral("dtpFrom"))->text(),
                                   list->findChild<platform::DatePicker*>(QStringLiteral("dtpTo"))->text()};
            });
            for (int round = 1; round <= 8; ++round) {
                p.keys({QStringLiteral("Alt+n")});
                p.waitFor(QStringLiteral("the to-do editor with the keys in Type"), [] {
                    auto* editor = inFront<forToDo>();
                    QWidget* type =
                        editor ? editor->findChild<QWidget*>(QStringLiteral("combType")) : nullptr;
                    return type && (type == QApplication::focusWidget() ||
                                    type->isAncestorOf(QApplication::focusWidget()));
                });
                p.keys({QStringLiteral("F4")});
                p.waitFor(QStringLiteral("Type's list open"),
                          [] { return QApplication::activePopupWidget() != nullptr; });
                p.keys({QStringLiteral("Escape")});
                p.type(QStringLiteral("zq"), 20);
                p.waitFor(QStringLiteral("\"zq\" in Type"), [] {
                    auto* editor = inFront<forToDo>();
                    auto* type = editor ? editor->findChild<QComboBox*>(QStringLiteral("combType")) : nullptr;
                    return type && type->currentText().contains(QLatin1String("zq"), Qt::CaseInsensitive);
                });
                p.keys({QStringLiteral("Alt+c")});
                p.waitFor(QStringLiteral("Cancel's question"),
                          [] { return asking(QStringLiteral("Cancel All Changes?")); });
                p.keys({QStringLiteral("Alt+y")});
                p.waitFor(QStringLiteral("the editor closed"),
                          [&] { return toDoListInFront(program) != nullptr; });
                p.settle();
                const QString after = p.onScreen<QString>([&] {
                    if (anyQuestionLeft())
                        return QStringLiteral("a notice came");
                    forToDoList* list = toDoListInFront(program);
                    if (!list)
                        return QStringLiteral("the to-do list lost the keys to ") +
                               (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                            : QStringLiteral("nothing"));
                    const QStringList now{
                        list->findChild<platform::DatePicker*>(QStringLiteral("dtpFrom"))->text(),
                        list->findChild<platform::DatePicker*>(QStringLiteral("dtpTo"))->text()};
                    return now == dates ? QString()
                                        : QStringLiteral("the dates became ") + now.join(QLatin1Char(' '));
                });
                if (!after.isEmpty())
                    p.fail(QStringLiteral("round %1: %2").arg(round).arg(after));
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Keys typed while the program is busy opening a modal window (a lookup a click opens, a
    // question a command asks) land in that window once it shows, whole and in order: the window
    // system sent them to the window it then blocks, which the toolkit would drop them at.
    void keysTypedAheadOfAModalWindowLandInIt() {
        Program program;
        Person person;
        Steps steps{person, program};
        QPointer<QDialog> dialog;
        QPointer<QLineEdit> box;
        const QString failure = person.act([&](Person& p) {
            steps.start();
            for (int round = 1; round <= 3; ++round) {
                // The person types once the program is busy: what is typed before goes to the main
                // window, as it should.
                std::atomic<bool> busy{false};
                p.onScreen<int>([&] {
                    QTimer::singleShot(0, program.main, [&] {
                        busy = true;
                        QThread::msleep(400); // the work before the window shows
                        dialog = new QDialog(program.main);
                        box = new QLineEdit(dialog);
                        dialog->setModal(true);
                        dialog->show();
                    });
                    return 0;
                });
                while (!busy)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                p.type(QStringLiteral("Ab 1"), 10);
                p.waitFor(QStringLiteral("\"Ab 1\" in the new window's box"),
                          [&] { return box && box->text() == QLatin1String("Ab 1"); });
                p.type(QStringLiteral("de"), 10);
                p.waitFor(QStringLiteral("\"Ab 1de\" in the new window's box"),
                          [&] { return box && box->text() == QLatin1String("Ab 1de"); });
                p.onScreen<int>([&] {
                    delete dialog;
                    return 0;
                });
                p.waitFor(QStringLiteral("the main window with the keys"),
                          [&] { return hasKeys(program.main); });
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The program started as main() starts it, its log-in window first, and a person who logs in
    // with the keys alone, typing as soon as the log-in has the keys: what they type lands whole and
    // in order, also while the main window shows behind the log-in and the window system hands the
    // keys to it for a moment. The keys work in the main window at once (Ctrl+F1 opens the lookup,
    // what is typed lands in it, Escape closes it), and keep working.
    void theKeysWorkAtOnceAfterTheLogIn() {
        ProgramFolder folder;
        folder.installCompleteDatabase();
        folder.addUser(QStringLiteral("Ann"), hashOf(QStringLiteral("Pass1")));
        // No alert comes up meanwhile, and it closes without a reminder of a backup.
        for (const char* setting : {"Enable Alerts", "Warning Days"})
            WritePreference(folder.db(), PreferenceApplication, QString(), QLatin1String(setting),
                            QStringLiteral("0"), QStringLiteral("SYSTEM"));
        platform::setDialogs(nullptr);
        auto* main =
            new forMDIMain(session(), ProgramWindows(), nullptr, forMDIMain::Controls::AfterLogInShows);
        StartProgram(*main);
        Person person;
        const QString failure = person.act([&](Person& p) {
            p.waitFor(QStringLiteral("the log-in window with the keys"),
                      [] { return inFront<forLogin>() != nullptr; });
            p.type(QStringLiteral("ann"));
            p.keys({QStringLiteral("Tab")});
            p.type(QStringLiteral("Pass1"));
            p.waitFor(QStringLiteral("\"ann\" and \"Pass1\" in the log-in's boxes"), [] {
                auto* login = inFront<forLogin>();
                auto* name = login ? login->findChild<QLineEdit*>(QStringLiteral("tbFirstName")) : nullptr;
                auto* password = login ? login->findChild<QLineEdit*>(QStringLiteral("tbPassword")) : nullptr;
                return name && password &&
                       name->text().compare(QLatin1String("ann"), Qt::CaseInsensitive) == 0 &&
                       password->text() == QLatin1String("Pass1");
            });
            p.keys({QStringLiteral("Return")});
            p.waitFor(QStringLiteral("the main window with the keys"), [&] { return hasKeys(main); });
            for (int round = 1; round <= 2; ++round) {
                p.keys({QStringLiteral("Ctrl+F1")});
                p.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
                p.type(QStringLiteral("Sto"));
                p.waitFor(QStringLiteral("\"Sto\" in the lookup's box"), [] {
                    auto* lookup = inFront<forLookup>();
                    auto* box =
                        lookup ? lookup->findChild<QLineEdit*>(QStringLiteral("txtSearchCriteria")) : nullptr;
                    return box && box->text() == QLatin1String("Sto");
                });
                p.keys({QStringLiteral("Escape")});
                p.waitFor(QStringLiteral("the keys back in the main window"),
                          [&] { return QApplication::activeModalWidget() == nullptr && hasKeys(main); });
            }
        });
        platform::setDialogs(&folder.boxes);
        main->UnloadFromCode();
        delete main;
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Keys typed on at a dialog as its Return is handled, while the program is busy before it closes
    // it (a lookup whose choice opens a record): the window system sends them to the dialog, which
    // is gone and destroyed before the program reads them. They land in the window beneath, whole
    // and in order, before what is typed after; the toolkit would drop them, as it drops every key
    // for a window it no longer knows.
    void keysTypedAtADialogThatIsThenDestroyedLandBeneath() {
        class SlowToClose : public QDialog {
        public:
            using QDialog::QDialog;
            void accept() override {
                QThread::msleep(300); // the work its choice sets off
                QDialog::accept();
            }
        };
        Person person;
        QWidget window;
        auto* box = new QLineEdit(&window);
        std::atomic<bool> asking{false};
        const QString failure = person.act([&](Person& p) {
            for (int round = 1; round <= 3; ++round) {
                p.onScreen<int>([&] {
                    box->clear();
                    window.show();
                    window.activateWindow();
                    box->setFocus();
                    return 0;
                });
                p.waitFor(QStringLiteral("the window with the keys"),
                          [&] { return hasKeys(&window) && box->hasFocus(); });
                p.onScreen<int>([&] {
                    QTimer::singleShot(0, &window, [&] {
                        SlowToClose dialog(&window);
                        auto* choice = new QLineEdit(&dialog);
                        QObject::connect(choice, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
                        asking = true;
                        dialog.exec();
                        asking = false;
                    }); // the dialog is destroyed as its exec() returns
                    return 0;
                });
                p.waitFor(QStringLiteral("the dialog with the keys"), [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    return asking && modal && hasKeys(modal);
                });
                p.keys(QStringList{QStringLiteral("Return")} + Person::characters("Ab 1"), 10);
                p.type(QStringLiteral("de"), 10);
                p.waitFor(QStringLiteral("\"Ab 1de\" in the box beneath"),
                          [&] { return box->text() == QLatin1String("Ab 1de"); });
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A long operation's progress window that closes by itself while the person works in another
    // program: the keys stay with that program, and the program does not come forward.
    void aProgressWindowEndingBehindAnotherProgramLeavesItTheKeys() {
        Program program;
        Person person;
        Steps steps{person, program};
        std::atomic<bool> running{false};
        std::atomic<bool> done{false};
        const QString failure = person.act([&](Person& p) {
            // However the script ends, the operation ends with it.
            const std::shared_ptr<void> ends(nullptr, [&](void*) { done = true; });
            steps.start();
            QMetaObject::invokeMethod(
                program.main,
                [&] {
                    RunWithProgress(program.main, QStringLiteral("Compacting"),
                                    [&](const MaintenanceProgress&) {
                                        running = true;
                                        while (!done)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                    });
                },
                Qt::QueuedConnection);
            p.waitFor(QStringLiteral("the progress window with the keys"), [&] {
                return running && QApplication::activeModalWidget() &&
                       QApplication::activeWindow() == QApplication::activeModalWidget();
            });
            OtherProgram other;
            other.takeKeys();
            p.waitFor(QStringLiteral("the program without the keys"),
                      [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; });
            if (!other.hasKeys())
                p.fail(QStringLiteral("the other program never got the keys"));
            done = true;
            p.waitFor(QStringLiteral("the progress window gone"),
                      [] { return QApplication::activeModalWidget() == nullptr; });
            p.settle();
            p.pause(500);
            p.settle();
            if (!other.hasKeys())
                p.fail(QStringLiteral("the keys left the other program"));
            if (p.onScreen<bool>([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }))
                p.fail(QStringLiteral("the program took the keys back"));
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A window of the program that goes right after the person went to another program, before the
    // program has heard that the keys left it: the keys stay with the other program.
    void aWindowGoingAsTheKeysGoToAnotherProgramLeavesThemThere() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            QPointer<QDialog> dialog = p.onScreen<QDialog*>([&] {
                auto* shown = new QDialog(program.main);
                shown->setAttribute(Qt::WA_DeleteOnClose);
                shown->setWindowTitle(QStringLiteral("Working"));
                new QLineEdit(shown);
                shown->setModal(true);
                shown->show();
                return shown;
            });
            p.waitFor(QStringLiteral("the window with the keys"), [&] { return dialog && hasKeys(dialog); });
            OtherProgram other;
            // In one go on the program's own thread: the person goes to the other program, and the
            // window goes once the window system has given it the keys, before the program reads
            // that it lost them.
            const bool tookThem = p.onScreen<bool>([&] {
                other.takeKeys();
                const QDeadlineTimer late(5000);
                while (!other.hasKeys() && !late.hasExpired())
                    QThread::msleep(10);
                const bool took = other.hasKeys();
                if (dialog)
                    dialog->close();
                return took;
            });
            if (!tookThem)
                p.fail(QStringLiteral("the other program never got the keys"));
            p.settle();
            p.pause(500);
            p.settle();
            if (!other.hasKeys())
                p.fail(QStringLiteral("the keys left the other program"));
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A date typed into the to-do list's From and the list closed by its keys: typing on (and the
    // commands it gives) finds no check of a date whose window has gone.
    void aClosedWindowsDateIsCheckedNoMore() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            for (int round = 1; round <= 4; ++round) {
                openToDoList(p, program);
                p.click(p.onScreen<QPoint>([&] {
                    return centreOf(toDoListInFront(program)
                                        ->findChild<platform::DatePicker*>(QStringLiteral("dtpFrom"))
                                        ->lineEdit());
                }));
                p.keys({QStringLiteral("Ctrl+a")});
                p.type(QStringLiteral("03/22/2026"), 15);
                p.keys({QStringLiteral("Escape")});
                p.waitFor(QStringLiteral("the to-do list closed"), [&] {
                    return program.main->mdiArea()->subWindowList().isEmpty() &&
                           QApplication::activeWindow() == program.main;
                });
                // Typing on, a window opened and the keys moved by commands.
                p.keys({QStringLiteral("Ctrl+F1")});
                p.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
                p.type(QStringLiteral("St"), 15);
                p.keys({QStringLiteral("Tab"), QStringLiteral("Alt+i"), QStringLiteral("Escape")});
                p.waitFor(QStringLiteral("the main window"), [&] {
                    return !QApplication::activeModalWidget() && QApplication::activeWindow() == program.main;
                });
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Tab leaves the check-list's Category Note for the record window's next control, as from every
    // other note; the note keeps what was typed in it.
    void tabLeavesTheCategoryNote() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            steps.showPage(records::TabMedicalHistoryCheckList);
            p.click(p.onScreen<QPoint>([&] {
                auto* list = controlOf<QListWidget>(program, "lisMedicalHistoryCategory");
                return list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
            }));
            p.click(p.onScreen<QPoint>(
                [&] { return centreOf(controlOf<QWidget>(program, "tbMedicalHistoryNote")); }));
            p.waitFor(QStringLiteral("the keys in the note"), [&] {
                return QApplication::focusWidget() == controlOf<QWidget>(program, "tbMedicalHistoryNote");
            });
            p.type(QStringLiteral("Knee"), 20);
            p.keys({QStringLiteral("Tab")});
            p.waitFor(QStringLiteral("the keys on the next control of the record window"), [&] {
                const QWidget* keys = QApplication::focusWidget();
                return recordInFront(program) && keys != controlOf<QWidget>(program, "tbMedicalHistoryNote");
            });
            const QString note = p.onScreen<QString>(
                [&] { return controlOf<QPlainTextEdit>(program, "tbMedicalHistoryNote")->toPlainText(); });
            if (note != QLatin1String("Knee"))
                p.fail(QStringLiteral("the note held ") + note);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Two windows of the workspace, each chosen in turn from the Window menu by a click: the keys
    // go with the window chosen, back to the control it had them in. Round after round.
    void theWindowMenuGivesTheChosenWindowItsKeys() {
        Program program;
        Person person;
        Steps steps{person, program};
        const QString failure = person.act([&](Person& p) {
            steps.start();
            steps.openEva();
            p.click(p.onScreen<QPoint>(
                [&] { return centreOf(program.main->toolbarButton(QStringLiteral("Contacts"))); }));
            p.waitFor(QStringLiteral("the contacts window"), [&] {
                const QWidget* keys = QApplication::focusWidget();
                return hasKeys(program.main) && keys && keys->objectName() == QLatin1String("tbCompany");
            });
            const QStringList keysIn = {QStringLiteral("tbFirst"), QStringLiteral("tbCompany")};
            for (int round = 0; round < 12; ++round) {
                const int chosen = round % 2;
                p.click(p.onScreen<QPoint>([&] {
                    QMenuBar* bar = program.main->menuBar();
                    for (QAction* menu : bar->actions())
                        if (menu->menu() && menu->menu()->objectName() == QLatin1String("mnuWindow"))
                            return bar->mapToGlobal(bar->actionGeometry(menu).center());
                    return QPoint();
                }));
                p.waitFor(QStringLiteral("the Window menu"), [] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    return menu && menu->objectName() == QLatin1String("mnuWindow");
                });
                p.click(p.onScreen<QPoint>([&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    const QString item = QStringLiteral("&%1 ").arg(chosen + 1);
                    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                        if (action->text().startsWith(item))
                            return menu->mapToGlobal(menu->actionGeometry(action).center());
                    return QPoint();
                }));
                p.waitFor(QStringLiteral("the keys in ") + keysIn.at(chosen), [&] {
                    const QWidget* keys = QApplication::focusWidget();
                    return !QApplication::activePopupWidget() && hasKeys(program.main) && keys &&
                           keys->objectName() == keysIn.at(chosen);
                });
                p.settle();
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

KV_REAL_DISPLAY_MAIN(TestKeysInWindows)

#include "tst_keysinwindows.moc"
