// The print chooser and the print windows for notes, the error log and general contacts,
// offscreen, printing to the recording engine: what each command hands the report driver, in
// which order, and what the windows look like before and after.
#include "../core/WindowFixture.h"
#include "RealReports.h"
#include "TestSupport.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/printengine/RecordingEngine.h"
#include "platform/ui/DatePicker.h"
#include "printing/PrintSelections.h"
#include "printing/PrintingWindows.h"
#include "printing/ReportDriver.h"
#include "printing/forPrint.h"
#include "printing/forPrintCaseNotes.h"
#include "printing/forPrintErrorLog.h"
#include "printing/forPrintGeneralContacts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

using platform::printengine::RecordingEngine;
using testsupport::whenModal;
using FakeReport = RecordingEngine::FakeReport;
namespace mb = platform::mb;

namespace {

const QString NothingSelected = QStringLiteral("Please select a report in the list to Print/Preview");

const QStringList& reportFiles() {
    static const QStringList files = {
        "lisFaceSheet.rpt",  "lisMedications.rpt",  "PersonalInformation.rpt",
        "FamilyMedical.rpt", "FamilyContact.rpt",   "Insurance.rpt",
        "Doctor.rpt",        "OfficeVisit.rpt",     "Medications.rpt",
        "Hospital.rpt",      "SpecialContacts.rpt", "MedicalHistory.rpt",
        "Note01.rpt",        "ErrorLog.rpt",        "GeneralContact01.rpt",
    };
    return files;
}

// A logged-in program on a complete database, printing to the recording engine, which knows every
// report file (all but those in `missing`).
struct Printing : testsupport::ProgramFolder {

    explicit Printing(const QStringList& missing = {}) {
        installCompleteDatabase();
        SharedConnection().open(databasePath(), DatabaseKey());
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().CurrentUserID = QStringLiteral("ann");
        session().DatabaseSelector = QStringLiteral("Active");
        SetReportPrintEngine(&engine);
        for (const QString& file : reportFiles()) {
            if (missing.contains(file))
                continue;
            FakeReport report = FakeReport::plain();
            report.tableLocations = {QStringLiteral("KVHomeA.mdb")};
            report.formulas = {{QStringLiteral("Title"), QStringLiteral("\"\"")},
                               {QStringLiteral("SuppressCaseNotes"), QStringLiteral("true")}};
            if (file == GeneralContactReport)
                report.formulas.append({QStringLiteral("ReportFilter"), QStringLiteral("\"\"")});
            engine.addReport(WorkOutInstallFolder() + file, report);
        }
    }
    ~Printing() {
        // A chooser left open goes while the engine is still ours (it closes the engine), and the
        // next test loads a fresh one.
        delete chooser.ifOpen();
        SetReportPrintEngine(nullptr);
    }

    int addPerson(const QString& first, const QString& last) {
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('ann', ?, ?)"),
            {first, last});
        return static_cast<int>(SharedConnection().lastInsertRowId());
    }

    // One line per print job: "file|output|selection", then "|title" when a Title or ReportFilter
    // formula was set. Calls are taken in order, each belonging to the job opened last.
    QStringList printed() const {
        QStringList out;
        QString file, output, selection, title;
        bool titled = false;
        const auto flush = [&] {
            if (!file.isEmpty())
                out << file + u'|' + output + u'|' + selection + (titled ? u'|' + title : QString());
        };
        for (const RecordingEngine::Call& call : engine.calls()) {
            if (call.name == QLatin1String("openPrintJob")) {
                flush();
                file = call.args.value(0).toString().mid(WorkOutInstallFolder().size());
                output.clear();
                selection.clear();
                title.clear();
                titled = false;
            } else if (call.name == QLatin1String("setSelectionFormula")) {
                selection = call.args.value(1).toString();
            } else if (call.name == QLatin1String("setFormula") &&
                       (call.args.value(1) == QLatin1String("Title") ||
                        call.args.value(1) == QLatin1String("ReportFilter"))) {
                title = call.args.value(2).toString();
                titled = true;
            } else if (call.name == QLatin1String("outputToPrinter")) {
                output = QStringLiteral("printer");
            } else if (call.name == QLatin1String("outputToWindow")) {
                output = QStringLiteral("window");
            }
        }
        flush();
        return out;
    }

    RecordingEngine engine;
    // The one chooser, as the program's openers keep it.
    PrintChooserWindow chooser;
};

template <typename T> T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

void click(QWidget* w, const QString& name) {
    child<QPushButton>(w, name)->click();
}

QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QList<int> selectedRows(QListWidget* list) {
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << i;
    return out;
}

void select(QListWidget* list, const QList<int>& rows) {
    for (int row : rows)
        list->item(row)->setSelected(true);
}

QStringList boxItems(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Deletes a window that closed itself with deferred deletion.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestPrintWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { testsupport::cancelPendingModalHandlers(); }

    void chooserLoadsItsListsTabsAndCaption() {
        Printing p;
        const int jane = p.addPerson(QStringLiteral("Jane"), QStringLiteral("Doe"));
        forPrint* w = p.chooser.open(session(), jane);
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));

        QStringList listings, forms;
        for (const PrintListItem& item : ListingReports())
            listings << item.text;
        for (const PrintListItem& item : FormReports())
            forms << item.text;
        QCOMPARE(items(child<QListWidget>(w, "lisListings")), listings);
        QCOMPARE(items(child<QListWidget>(w, "lisFormal")), forms);
        QCOMPARE(child<QListWidget>(w, "lisFormal")->selectionMode(), QAbstractItemView::MultiSelection);

        // "Listings" open; only the visible tab's frame takes the focus, also after switching.
        auto* tabs = child<QTabWidget>(w, "sstPrint");
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(child<QWidget>(w, "fraPrint_0")->isEnabled());
        QVERIFY(!child<QWidget>(w, "fraPrint_1")->isEnabled());
        tabs->setCurrentIndex(1);
        QVERIFY(!child<QWidget>(w, "fraPrint_0")->isEnabled());
        QVERIFY(child<QWidget>(w, "fraPrint_1")->isEnabled());

        // Blank forms; then activation follows a person changed meanwhile.
        w->setFPeopleID(BlankPeopleID);
        w->SetCaption(SharedConnection());
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Blank Forms: "));
        w->setFPeopleID(jane);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &activate);
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));

        // A person without a row: reported under SetCaption, the caption stays.
        w->setFPeopleID(99999);
        w->SetCaption(SharedConnection());
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));
        QCOMPARE(p.boxes.shown.size(), 1);
        QVERIFY(p.boxes.last().text.startsWith(QStringLiteral("Unexpected Error ")));
        QVERIFY(p.boxes.last().text.contains(QStringLiteral(" In SetCaption")));
        QCOMPARE(p.boxes.last().style, mb::Critical);
    }

    // Selected items print in list order, whatever order they were picked in, and end unselected;
    // a second press finds nothing and says so.
    void listingsPrintInListOrderAndDeselect() {
        Printing p;
        const int jane = p.addPerson(QStringLiteral("Jane"), QStringLiteral("Doe"));
        forPrint* w = p.chooser.open(session(), jane);
        auto* list = child<QListWidget>(w, "lisListings");
        select(list, {3, 0});
        click(w, "comPrint_1");
        const QString person = QStringLiteral("{People.ID} = %1").arg(jane);
        QCOMPARE(p.printed(), (QStringList{
                                  "lisFaceSheet.rpt|window|" + person + "|\"Record Face Sheet\"",
                                  "lisMedications.rpt|window|" + person +
                                      " And {@DateEnded} = ''|\"Medications Listing - Active\"",
                              }));
        QCOMPARE(selectedRows(list), QList<int>{});
        QCOMPARE(p.boxes.texts(), QStringList{});

        p.engine.clearCalls();
        click(w, "comPrint_0");
        QCOMPARE(p.printed(), QStringList{});
        QCOMPARE(p.boxes.texts(), QStringList{NothingSelected});
        QCOMPARE(p.boxes.last().style, mb::Information);
        QCOMPARE(p.boxes.last().caption, std::optional<QString>(session().AppTitle));

        // The face sheet with notes shows them: its title says so.
        p.engine.clearCalls();
        select(list, {1});
        click(w, "comPrint_0");
        QCOMPARE(p.printed(),
                 QStringList{"lisFaceSheet.rpt|printer|" + person + "|\"Record Face Sheet With Notes\""});
        QVERIFY(p.engine.calls().size() > 0);
        bool notesShown = false;
        for (const auto& c : p.engine.calls())
            notesShown |= c.name == QLatin1String("setFormula") &&
                          c.args.value(1) == QLatin1String("SuppressCaseNotes") &&
                          c.args.value(2) == QLatin1String("false");
        QVERIFY(notesShown);
    }

    // Only the open tab prints; the other keeps its selection. Select All prints every form in
    // list order for the blank person; Unselect All clears.
    void formsPrintOnlyFromTheirOwnTab() {
        Printing p;
        forPrint* w = p.chooser.open(session(), BlankPeopleID);
        auto* forms = child<QListWidget>(w, "lisFormal");
        select(forms, {6});
        click(w, "comPrint_0");
        QCOMPARE(p.printed(), QStringList{});
        QCOMPARE(p.boxes.texts(), QStringList{NothingSelected});
        QCOMPARE(selectedRows(forms), QList<int>{6});

        child<QTabWidget>(w, "sstPrint")->setCurrentIndex(forPrint::TabForms);
        click(w, "butlisFormalSelect_1");
        QCOMPARE(selectedRows(forms), QList<int>{});
        click(w, "butlisFormalSelect_1"); // on nothing: nothing changes
        QCOMPARE(selectedRows(forms), QList<int>{});
        click(w, "butlisFormalSelect_0");
        QCOMPARE(selectedRows(forms).size(), forms->count());
        auto* listings = child<QListWidget>(w, "lisListings");
        select(listings, {2});
        click(w, "comPrint_0");

        const QString blank = QStringLiteral("{People.ID} = 0");
        QStringList expected;
        for (const PrintListItem& item : FormReports())
            expected << item.baseName + ".rpt|printer|" + blank + FormExtraSelection(item.text);
        QCOMPARE(p.printed(), expected);
        QCOMPARE(expected.at(6), "Medications.rpt|printer|" + blank + " And {@DateEnded} = ''");
        QCOMPARE(expected.at(7), "Medications.rpt|printer|" + blank);
        QCOMPARE(expected.at(11),
                 "MedicalHistory.rpt|printer|" + blank + " And {MedicalHistory.Response} = 1");
        QCOMPARE(selectedRows(forms), QList<int>{});
        QCOMPARE(selectedRows(listings), QList<int>{2}); // the hidden tab is left alone
    }

    // PrintReport reports a missing report itself; the walk goes on and the failed item is
    // deselected like a printed one.
    void aFailedReportDoesNotStopTheWalk() {
        Printing p({QStringLiteral("lisFaceSheet.rpt")});
        forPrint* w = p.chooser.open(session(), BlankPeopleID);
        auto* list = child<QListWidget>(w, "lisListings");
        select(list, {0, 2});
        click(w, "comPrint_1");
        QCOMPARE(p.printed(), (QStringList{"lisFaceSheet.rpt||", "lisMedications.rpt|window|{People.ID} = 0|"
                                                                 "\"Medications Listing - All\""}));
        QCOMPARE(p.boxes.shown.size(), 1);
        QVERIFY(p.boxes.last().text.contains(QStringLiteral(" In PrintReport")));
        QVERIFY(p.boxes.last().text.contains(QStringLiteral("Appears To Be Missing Or Corrupt.")));
        QCOMPARE(selectedRows(list), QList<int>{});
    }

    // Without a printer, Print on a whole selection says so once, in words that point to View and
    // its Export to PDF; nothing is logged, the selection stays for View, and View works.
    void withoutAPrinterTheSelectionIsToldOnceAndKeptForView() {
        Printing p;
        forPrint* w = p.chooser.open(session(), BlankPeopleID);
        auto* list = child<QListWidget>(w, "lisListings");
        click(w, "butlisListingsSelect_0");
        QVERIFY(selectedRows(list).size() >= 4);
        // The engine's own refusal when the system has no printer.
        p.engine.failOn(QStringLiteral("startPrintJob"), platform::printengine::errc::NoPrinter, 1,
                        QStringLiteral("There is no default printer to print on."));
        click(w, "comPrint_0");
        QCOMPARE(p.boxes.texts(), QStringList{NoPrinterMessage()});
        QCOMPARE(p.boxes.last().style, mb::Information);
        QVERIFY(NoPrinterMessage().contains(QStringLiteral("Export to PDF")));
        QCOMPARE(p.printed().size(), 1); // the first found no printer; the rest were not tried
        QCOMPARE(selectedRows(list).size(), list->count());
        QCOMPARE(SharedConnection().scalar(QStringLiteral("SELECT count(*) FROM ErrorLog")).toInt(), 0);

        p.boxes.shown.clear();
        p.engine.clearCalls();
        click(w, "comPrint_1");
        QCOMPARE(p.boxes.texts(), QStringList());
        QCOMPARE(p.printed().size(), list->count());
        for (const QString& job : p.printed())
            QCOMPARE(job.section(QLatin1Char('|'), 1, 1), QStringLiteral("window"));
    }

    // The same with the real engine on a system without a printer: the report is laid out, finds
    // no printer, and the one message says so.
    void theRealEngineFindsNoPrinter() {
        Printing p;
        testsupport::copyReportFiles(p);
        // No print server: the system offers no printer.
        qputenv("CUPS_SERVER", p.path(QStringLiteral("no-print-server")).toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("CUPS_SERVER"); });
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this system still has a default printer; the test would print on it");
        qunsetenv("KV_PRINTENGINE_PDF_DIR");
        platform::printengine::ReportEngine engine;
        engine.setFunctionLibraryFolder(QStringLiteral(KV_PROGRAM_DIR "/ReportFunctions/"));
        SetReportPrintEngine(&engine);
        forPrint* w = p.chooser.open(session(), BlankPeopleID);
        auto* list = child<QListWidget>(w, "lisListings");
        click(w, "butlisListingsSelect_0");
        click(w, "comPrint_0");
        QCOMPARE(p.boxes.texts(), QStringList{NoPrinterMessage()});
        QCOMPARE(selectedRows(list).size(), list->count());
        QCOMPARE(SharedConnection().scalar(QStringLiteral("SELECT count(*) FROM ErrorLog")).toInt(), 0);
        delete p.chooser.ifOpen(); // closes the engine while it is still in place
        SetReportPrintEngine(&p.engine);
    }

    // One chooser serves every request while it is open: the record window's request moves it to
    // the forms and to its person and keeps the selections; closing it closes the engine, and the
    // next request loads it afresh.
    void oneChooserUntilClosedAndClosingClosesTheEngine() {
        Printing p;
        const int jane = p.addPerson(QStringLiteral("Jane"), QStringLiteral("Doe"));
        const int bob = p.addPerson(QStringLiteral("Bob"), QStringLiteral("Roe"));
        QPointer<forPrint> w = p.chooser.open(session(), jane);
        select(child<QListWidget>(w, "lisListings"), {1});
        click(w, "comPrint_1"); // the engine is opened by the print
        QVERIFY(p.engine.isOpen());
        select(child<QListWidget>(w, "lisListings"), {2});

        QCOMPARE(p.chooser.openForms(session(), bob), w.data());
        QCOMPARE(p.chooser.open(session(), bob), w.data());
        // Shown as the main window shows it: its frame goes, and the chooser with it, when closed.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QCOMPARE(child<QTabWidget>(w, "sstPrint")->currentIndex(), int(forPrint::TabForms));
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Roe, Bob (ID# %1)").arg(bob));
        QCOMPARE(selectedRows(child<QListWidget>(w, "lisListings")), QList<int>{2});
        QVERIFY(p.engine.isOpen());

        click(w, "comClose");
        flushDeletes();
        QVERIFY(w.isNull());
        QVERIFY(!p.engine.isOpen());
        QCOMPARE(p.engine.callNames().last(), QStringLiteral("closeEngine"));

        forPrint* fresh = p.chooser.open(session(), jane);
        QCOMPARE(child<QTabWidget>(fresh, "sstPrint")->currentIndex(), int(forPrint::TabListings));
        QCOMPARE(selectedRows(child<QListWidget>(fresh, "lisListings")), QList<int>{});
    }

    // The notes window: the record window's filter entries, sorted, showing its text; all dates to
    // begin with; each command hands Note01.rpt its selection for the person and stays open.
    void notesWindowPrintsThePersonsNotes() {
        Printing p;
        QStringList seen;
        whenModal<forPrintCaseNotes>([&](forPrintCaseNotes* d) {
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); }); // also when a check fails
            QCOMPARE(d->windowTitle(), QStringLiteral("Print Notes"));
            QCOMPARE(d->windowModality(), Qt::WindowModal);
            auto* box = child<QComboBox>(d, "combCaseNoteCategoryFilter");
            QVERIFY(!box->isEditable());
            seen = boxItems(box);
            QCOMPARE(box->currentText(), QStringLiteral("GENERAL"));
            auto* all = child<QCheckBox>(d, "cbAllDates");
            auto* first = child<platform::DatePicker>(d, "dtpDateRange_0");
            auto* last = child<platform::DatePicker>(d, "dtpDateRange_1");
            QVERIFY(all->isChecked());
            QCOMPARE(first->date(), QDate(2026, 1, 15));
            QCOMPARE(last->dateTime(), QDateTime(QDate(2026, 1, 15), QTime(0, 0)));
            // Month first whatever the locale (German here).
            QCOMPARE(first->text(), QStringLiteral("01/15/2026"));
            QVERIFY(!first->isEnabled() && !last->isEnabled());

            click(d, "comView");
            all->click();
            QVERIFY(first->isEnabled() && last->isEnabled());
            first->setDateTime(QDateTime(QDate(2011, 3, 8), QTime(0, 0)));
            last->setDateTime(QDateTime(QDate(2011, 3, 8), QTime(0, 0)));
            click(d, "comPrint");
            last->setDateTime(QDateTime(QDate(2011, 4, 1), QTime(0, 0)));
            box->setCurrentIndex(box->findText(AllEntries));
            click(d, "comView");
            QVERIFY(d->isVisible());
            click(d, "comClose");
        });
        ShowPrintCaseNotes(session(), 12, {AllEntries, "MEDICAL", "GENERAL", "DR'S"}, "GENERAL", nullptr);
        QCOMPARE(seen, (QStringList{AllEntries, "DR'S", "GENERAL", "MEDICAL"}));
        QCOMPARE(p.printed(),
                 (QStringList{
                     "Note01.rpt|window|{CaseNote.PeopleID} = 12 And {CaseNote.Category} = 'GENERAL'",
                     "Note01.rpt|printer|{CaseNote.PeopleID} = 12 And {CaseNote.Category} = 'GENERAL' And "
                     "DateValue({CaseNote.NoteDate}) = Date(2011,3,8)",
                     "Note01.rpt|window|{CaseNote.PeopleID} = 12 And DateValue({CaseNote.NoteDate}) in "
                     "Date(2011,3,8) To Date(2011,4,1)",
                 }));
        QCOMPARE(p.boxes.texts(), QStringList{});
    }

    // The preview opened from the notes window takes the keyboard: Escape closes the preview and
    // leaves the notes window open behind it.
    void escapeClosesThePreviewNotTheWindowBehindIt() {
        testsupport::ProgramFolder folder;
        folder.installCompleteDatabase();
        testsupport::copyReportFiles(folder);
        QTemporaryDir pdfs;
        const auto engine = testsupport::installReportEngine(pdfs.path(), QStringLiteral("Ann"), QString());
        const auto restore = qScopeGuard([] { SetReportPrintEngine(nullptr); });
        bool previewClosed = false;
        bool notesStayed = false;
        whenModal<forPrintCaseNotes>([&](forPrintCaseNotes* d) {
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); });
            click(d, "comView");
            QCOMPARE(engine->previewWindows().size(), 1);
            QPointer<QWidget> preview = engine->previewWindows().first();
            // In front of the notes window, which it blocks while it is open; not blocked by it.
            QCOMPARE(QApplication::activeModalWidget(), preview.data());
            QTRY_COMPARE(QApplication::activeWindow(), preview.data());
            QTest::keyClick(QApplication::activeWindow()->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!preview);
            previewClosed = true;
            notesStayed = d->isVisible();
        });
        ShowPrintCaseNotes(session(), BlankPeopleID, {AllEntries}, AllEntries, nullptr);
        QVERIFY2(folder.boxes.shown.isEmpty(), qPrintable(folder.boxes.texts().join(u'\n')));
        QVERIFY(previewClosed);
        QVERIFY(notesStayed);
    }

    // Without categories from the opener (a record window without a notes filter) the box still
    // offers "<ALL>" rather than nothing, and prints every note of the person.
    void notesWindowAlwaysOffersAll() {
        Printing p;
        QStringList seen;
        whenModal<forPrintCaseNotes>([&](forPrintCaseNotes* d) {
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); });
            seen = boxItems(child<QComboBox>(d, "combCaseNoteCategoryFilter"));
            click(d, "comView");
        });
        ShowPrintCaseNotes(session(), 7, {}, QString(), nullptr);
        QCOMPARE(seen, QStringList{AllEntries});
        QCOMPARE(p.printed(), QStringList{"Note01.rpt|window|{CaseNote.PeopleID} = 7"});
    }

    // The error log opens on today's errors; "All Dates" prints the whole log, and the pickers keep
    // their dates while disabled.
    void errorLogWindowPrintsByDateOfEntry() {
        Printing p;
        whenModal<forPrintErrorLog>([&](forPrintErrorLog* d) {
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); }); // also when a check fails
            QCOMPARE(d->windowTitle(), QStringLiteral("Print Error Log"));
            auto* all = child<QCheckBox>(d, "cbAllDates");
            auto* first = child<platform::DatePicker>(d, "dtpDateRange_0");
            QVERIFY(!all->isChecked());
            QVERIFY(first->isEnabled());
            click(d, "comView");
            first->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
            click(d, "comView");
            all->click();
            QVERIFY(!first->isEnabled());
            QCOMPARE(first->date(), QDate(2026, 1, 1));
            click(d, "comPrint");
            d->reject(); // Escape
        });
        ShowPrintErrorLog(session(), nullptr);
        QCOMPARE(p.printed(),
                 (QStringList{
                     "ErrorLog.rpt|window|DateValue({ErrorLog.DateEntered}) = Date(2026,1,15)",
                     "ErrorLog.rpt|window|DateValue({ErrorLog.DateEntered}) in Date(2026,1,1) To "
                     "Date(2026,1,15)",
                     "ErrorLog.rpt|printer|",
                 }));
    }

    // General contacts: the contacts window's types and "<ALL>", showing "<ALL>"; the filter label
    // reaches the report as its "ReportFilter" formula, a quote in it doubled.
    void generalContactsWindowPrintsByType() {
        Printing p;
        QStringList seen;
        whenModal<forPrintGeneralContacts>([&](forPrintGeneralContacts* d) {
            const auto closeAtEnd = qScopeGuard([d] { d->reject(); }); // also when a check fails
            QCOMPARE(d->windowTitle(), QStringLiteral("Print General Contacts"));
            auto* box = child<QComboBox>(d, "combGeneralContactTypeFilter");
            seen = boxItems(box);
            QCOMPARE(box->currentText(), AllEntries);
            click(d, "comView");
            box->setCurrentIndex(box->findText(QStringLiteral("SUPPLIER")));
            click(d, "comPrint");
            box->setCurrentIndex(box->findText(QStringLiteral("O\"NEIL'S")));
            click(d, "comView");
            click(d, "comClose");
        });
        ShowPrintGeneralContacts(session(), nullptr, {"SUPPLIER", "O\"NEIL'S", "doctor"});
        QCOMPARE(seen, (QStringList{AllEntries, "doctor", "O\"NEIL'S", "SUPPLIER"}));
        QCOMPARE(p.printed(),
                 (QStringList{
                     "GeneralContact01.rpt|window||\"\"",
                     "GeneralContact01.rpt|printer| {GeneralContact.GeneralContactType} = 'SUPPLIER'|"
                     "\"Type Is Equal To 'SUPPLIER'\"",
                     "GeneralContact01.rpt|window| {GeneralContact.GeneralContactType} = 'O\"NEIL''S'|"
                     "\"Type Is Equal To 'O\"\"NEIL'S'\"",
                 }));
        QCOMPARE(p.boxes.texts(), QStringList{});
    }

    // Windows made in a session of their own caption through its connection and print as its user,
    // under its title and from its database; the session in use, whose connection is closed, takes
    // no part.
    void windowsPrintInTheSessionTheyAreHanded() {
        Printing p;
        const int jane = p.addPerson(QStringLiteral("Jane"), QStringLiteral("Doe"));
        Session other;
        other.connection().open(p.databasePath(), DatabaseKey());
        other.AppTitle = QStringLiteral("Other Home");
        other.CurrentUserID = QStringLiteral("bea");
        other.CurrentUserFirstName = QStringLiteral("Bea");
        other.CurrentUserLastName = QStringLiteral("Ray");
        other.DatabaseSelector = QStringLiteral("Backup");
        SharedConnection().close();
        // Reports that show who prepared them and the footer.
        for (const QString& file : {QStringLiteral("lisFaceSheet.rpt"), ErrorLogReport}) {
            FakeReport report = FakeReport::plain();
            report.tableLocations = {QStringLiteral("KVHomeA.mdb")};
            for (const QString& name : {QStringLiteral("PreparedBy"), QStringLiteral("Footer")}) {
                platform::printengine::ParameterInfo parameter;
                parameter.name = name;
                report.parameters << parameter;
            }
            p.engine.addReport(WorkOutInstallFolder() + file, report);
        }

        forPrint* w = p.chooser.open(other, jane);
        const auto closeAtEnd = qScopeGuard([&p] { delete p.chooser.ifOpen(); }); // before `other` goes
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));
        click(w, "comPrint_1");
        QCOMPARE(p.boxes.texts(), QStringList{NothingSelected});
        QCOMPARE(p.boxes.last().caption, std::optional<QString>(QStringLiteral("Other Home")));
        select(child<QListWidget>(w, "lisListings"), {0});
        click(w, "comPrint_1");
        whenModal<forPrintErrorLog>([](forPrintErrorLog* d) {
            click(d, "comView");
            d->reject();
        });
        ShowPrintErrorLog(other, nullptr);

        QCOMPARE(p.boxes.shown.size(), 1);
        QCOMPARE(p.printed().size(), 2);
        for (const int job : {1, 2}) {
            const FakeReport& printed = p.engine.jobReport(job);
            QCOMPARE(printed.tableLocations, QStringList{WorkOutInstallFolder() + "KVHomeB.mdb"});
            QCOMPARE(printed.parameters.at(0).currentValue, QStringLiteral("Bea Ray"));
            QCOMPARE(printed.parameters.at(1).currentValue, QStringLiteral("Other Home"));
        }
    }

    // The main window's opener: the one chooser, set to the person and captioned.
    void chooserOpenerSetsUpTheOneChooser() {
        Printing p;
        const int jane = p.addPerson(QStringLiteral("Jane"), QStringLiteral("Doe"));
        QWidget* w = p.chooser.open(session(), jane);
        QCOMPARE(w->objectName(), QStringLiteral("forPrint"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));
        QCOMPARE(p.chooser.open(session(), 0), w);
    }
};

QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
