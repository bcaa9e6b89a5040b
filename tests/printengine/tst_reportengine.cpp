// The report engine on a fixture database: report files, relocation and log-on, selection,
// subreports, formulas, parameters, layout, PDF, printer redirect, trace, preview and the
// report-function library.
#include "TestSupport.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/printengine/ReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolBar>

#include <sys/stat.h>

using namespace platform::printengine;
using testsupport::TempDatabase;
using testsupport::TestKey;

namespace {

// Reads a fixture whole from the folder compiled in as KV_TEST_FIXTURES_DIR. QFile gives an empty
// array when the file could not be opened, so a missing fixture shows up later as a report the
// engine refuses to open.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(KV_TEST_FIXTURES_DIR "/%1").arg(QLatin1String(name)));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The world of one test: a fixture database, a folder for report files beside it, and the calls
// that bring a job to the point where it can print. Each test function builds its own, so changes
// one makes to the rows are not seen by another.
class EngineTest {
public:
    EngineTest() {
        auto& c = db.connection();
        // The ids follow the order of insertion: Smith is 1, Brown 2 and Young 3. The medications
        // point at them through PeopleID, so Smith has Insulin and Aspirin, Young has Zinc and
        // Brown has Iron. Several tests count on these numbers, such as {P.ID} = 3 for Young.
        c.executeScript(
            QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName VARCHAR(50), "
                           "FirstName VARCHAR(50), Active INTEGER, Note LONGTEXT);"
                           "CREATE TABLE Medication (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, "
                           "Name VARCHAR(50));"
                           "INSERT INTO People (LastName, FirstName, Active) VALUES ('Smith', 'John', 1), "
                           "('Brown', 'Ann', 0), "
                           "('Young', 'Zed', 1);"
                           "INSERT INTO Medication (PeopleID, Name) VALUES (1, 'Insulin'), (1, 'Aspirin'), "
                           "(3, 'Zinc'), (2, 'Iron');"));
        // The engine opens the database by itself, so this connection is shut first. A test that
        // wants other rows opens it again with the path and TestKey, and closes it before it
        // prints.
        c.close();
    }
    // Puts a report beside the database and gives its full path. WriteOnly empties an existing
    // file first, so writing the same name again replaces the earlier report.
    QString write(const QString& name, const QByteArray& json) {
        QFile f(db.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return f.fileName();
    }
    // Opens a job and points its tables and its subreports' tables at the fixture database.
    int open(ReportEngine& engine, const QString& path, bool logOnSubreports = true) {
        // Harmless to repeat: tests call open several times on one engine, so this runs again
        // while the engine is already open.
        engine.openEngine();
        const int job = engine.openPrintJob(path);
        if (!job)
            return 0;
        relocate(engine, job);
        // Only the subreports of the first details section are moved to the fixture database. A
        // fixture with a subreport in another section would need its own relocation, or its run
        // would fail at the log-on.
        int code = sectionCode(SectionType::Details, 0, 0);
        const int subs = engine.subreportCountInSection(job, code);
        for (int i = 0; i < subs && logOnSubreports; ++i) {
            SubreportInfo info;
            // A subreport is reached in steps: its position gives a handle, the handle gives its
            // name, and the name opens a job of its own. That job can be closed at once, because
            // the new location and log-on stay with the parent job.
            engine.getSubreportInfo(job, engine.nthSubreportInSection(job, code, i), info);
            const int sub = engine.openSubreport(job, info.name);
            relocate(engine, sub);
            engine.closePrintJob(sub);
        }
        return job;
    }
    void relocate(ReportEngine& engine, int job) {
        // Locations come first, since the log-on tries the file a table points at and fails while
        // that is still the report's old one. One log-on for table 0 is enough: the last argument
        // passes it on to the other tables.
        for (int t = 0; t < engine.tableCount(job); ++t)
            engine.setNthTableLocation(job, t, TableLocation{db.path()});
        engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", TestKey}, true);
    }
    QString text(ReportEngine& engine, int job) {
        // The pages are null when the job has no finished run. The loop then does not start and
        // the result is an empty string, which makes a test's search for a text fail rather than
        // crash.
        const PageModel* pages = engine.lastPages(job);
        QStringList out;
        for (int p = 0; pages && p < pages->pages.size(); ++p)
            out << pages->pageText(p);
        return out.join(u'\n');
    }
    // Gives John Smith (person 1) a note, prints him alone from a fixture report and gives the
    // pages (null, with the engine's words as a failure, when the print fails).
    const PageModel* printSmithWithNote(ReportEngine& engine, const char* report, const QString& note) {
        // The note is bound as a parameter, so it may hold quotes or line breaks. The connection
        // is closed again before the engine reads the row.
        db.connection().open(db.path(), TestKey);
        db.connection().execute(QStringLiteral("UPDATE People SET Note = ? WHERE ID = 1"), {note});
        db.connection().close();
        const int job = open(engine, write(QString::fromLatin1(report), fixture(report)));
        if (!job || !engine.setSelectionFormula(job, QStringLiteral("{P.ID} = 1")) ||
            !engine.outputToPrinter(job, 1) || !engine.startPrintJob(job, true)) {
            // QVERIFY leaves a function with a bare return, which does not compile in one that
            // returns a pointer. The failure is therefore recorded by hand and the caller checks
            // for null.
            QTest::qFail(qPrintable(engine.errorText(job)), __FILE__, __LINE__);
            return nullptr;
        }
        return engine.lastPages(job);
    }
    // Runs a job to the printer redirected into a folder and gives the pages.
    QString runToPdf(ReportEngine& engine, int job) {
        // A failed run comes back as a text with the error code and message in place of the pages.
        // A test that prints the text with its failed check then shows the engine's own reason.
        if (!engine.outputToPrinter(job, 1) || !engine.startPrintJob(job, true))
            return QStringLiteral("<failed %1: %2>").arg(engine.errorCode(job)).arg(engine.errorText(job));
        return text(engine, job);
    }

    // Also the source of file paths: reports are written next to the database through its
    // filePath.
    TempDatabase db;
};

// Reads a PDF back as text through the external program pdftotext, so the check covers what a
// reader of the file would get and not only the page model. The "-" sends the text to standard
// output. Without the program the result is empty and the checks that look for a text fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Folders are left out and the names come sorted, so the result can be compared with a fixed list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A fixture report with its formulas replaced and its one field's expression set.
QByteArray faultyReport(const QJsonArray& formulas, const QString& expression) {
    // Qt's JSON objects and arrays are values: each step down gives a copy. The changed field
    // therefore has to be put back level by level, from the objects array through the section, the
    // details array and the areas to the report. Leaving out one step would silently lose the
    // change.
    QJsonObject report = QJsonDocument::fromJson(fixture("Faulty.rpt")).object();
    report[QStringLiteral("formulas")] = formulas;
    QJsonObject areas = report[QStringLiteral("areas")].toObject();
    QJsonArray details = areas[QStringLiteral("details")].toArray();
    QJsonObject section = details[0].toObject();
    QJsonArray objects = section[QStringLiteral("objects")].toArray();
    QJsonObject field = objects[0].toObject();
    field[QStringLiteral("expression")] = expression;
    objects[0] = field;
    section[QStringLiteral("objects")] = objects;
    details[0] = section;
    areas[QStringLiteral("details")] = details;
    report[QStringLiteral("areas")] = areas;
    return QJsonDocument(report).toJson();
}

// Builds one entry in the form the report's "formulas" list uses.
QJsonObject formula(const QString& name, const QString& text) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("text"), text}};
}

// The text items of a page, by their first line.
const PageItem* itemStarting(const Page& page, const QString& text) {
    // The first match in page order wins. value(0) gives an empty string for an item without
    // lines, where indexing would assert. The pointer leads into the page's own list, so it holds
    // only as long as the page does.
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Text && item.lines.value(0).startsWith(text))
            return &item;
    return nullptr;
}

} // namespace

// Qt Test calls the private slots one by one, with init before each test and before each row of a
// data table. A slot whose name ends in _data is not a test but fills the table for the slot of
// the same name. Most tests follow one path: open a job, choose an output, start it, then read the
// pages, the error code or the files.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A fixed locale keeps numbers and other formatted values the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A new folder for each test, and the old one goes with its files when the pointer is
        // replaced. The tests that compare the folder's whole list of files need it to start
        // empty.
        m_pdfDir = std::make_unique<QTemporaryDir>();
        qputenv("KV_PRINTENGINE_PDF_DIR", m_pdfDir->path().toUtf8());
        // A failed check leaves a test early, before its own cleaning up, so the trace variable is
        // cleared here rather than trusting the test that set it.
        qunsetenv("KV_PRINTENGINE_TRACE");
    }

    void reportFilesThatCannotBeRead() {
        EngineTest t;
        ReportEngine engine;
        // Listing.rpt has not been written either, so the code shows which check comes first: a
        // closed engine is reported before the file is looked for.
        QCOMPARE(engine.openPrintJob(t.db.filePath("Listing.rpt")), 0); // engine not open yet
        // A failed open gives no job number, so its error is read under job 0.
        QCOMPARE(engine.errorCode(0), errc::EngineNotOpen);
        engine.openEngine();
        QCOMPARE(engine.openPrintJob(t.db.filePath("Missing.rpt")), 0);
        QCOMPARE(engine.errorCode(0), errc::ReportMissing);
        // These files exist but are no reports the engine can take: no JSON at all, well-formed
        // JSON of another format, and two fixtures that differ in their content. All give
        // ReportUnreadable, apart from the ReportMissing of a file that is not there.
        const struct {
            const char* name;
            QByteArray json;
        } bad[] = {{"garbage", "not json"},
                   {"other json", "{\"format\": \"something else\", \"version\": 1}"},
                   {"unknown object", fixture("UnknownObject.rpt")},
                   {"bad link", fixture("BadLink.rpt")}};
        for (const auto& b : bad) {
            QCOMPARE(engine.openPrintJob(t.write("Bad.rpt", b.json)), 0);
            QVERIFY2(engine.errorCode(0) == errc::ReportUnreadable, b.name);
        }
    }

    void relocationAndLogOn() {
        // The steps of EngineTest::open are done by hand here, because each of them, and each
        // failure on the way, is what the test is about.
        EngineTest t;
        const QString path = t.write("Listing.rpt", fixture("Listing.rpt"));
        ReportEngine engine;
        engine.openEngine();
        const int job = engine.openPrintJob(path);
        QVERIFY(job);
        QCOMPARE(engine.tableCount(job), 1);
        TableLocation where;
        QVERIFY(engine.getNthTableLocation(job, 0, where));
        QCOMPARE(where.location, QStringLiteral("old.mdb"));
        // Table indexes start at 0, so with one table index 1 is already out of range.
        QVERIFY(!engine.getNthTableLocation(job, 1, where));
        QCOMPARE(engine.errorCode(job), errc::IndexOutOfRange);

        // The report's own location does not exist: the log-on fails and creates nothing.
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "old.mdb", "", TestKey}, true));
        // A failed log-on is read under job 0 although the job exists. The run further down
        // reports the same code under the job itself.
        QCOMPARE(engine.errorCode(0), errc::LogOnFailed);
        QVERIFY(!QFile::exists(t.db.filePath("old.mdb")));
        const QString missing = t.db.filePath("elsewhere/KVHomeA.mdb");
        // Setting a location does not look at the file, so even a path in a folder that does not
        // exist is accepted. The log-on after it is the call that fails, and it must not create
        // the database it did not find.
        QVERIFY(engine.setNthTableLocation(job, 0, TableLocation{missing}));
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "KVHomeA.mdb", "", TestKey}, true));
        QVERIFY(!QFile::exists(missing));
        // A wrong key fails the same way; the right one works.
        QVERIFY(engine.setNthTableLocation(job, 0, TableLocation{t.db.path()}));
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", "wrong"}, true));
        QCOMPARE(engine.errorCode(0), errc::LogOnFailed);
        QVERIFY(engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", TestKey}, true));

        // The subreport's tables still point at the old file: the run fails until they are moved.
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(!engine.startPrintJob(job, true));
        QCOMPARE(engine.errorCode(job), errc::LogOnFailed);
        // Relocating and logging on through a subreport job stays with the parent job.
        const int sub = engine.openSubreport(job, QStringLiteral("meds"));
        QVERIFY(sub);
        t.relocate(engine, sub);
        QVERIFY(engine.closePrintJob(sub));
        // The output chosen before the failed start is still in force, so the same job can simply
        // be started again once the subreport's tables are moved.
        QVERIFY(engine.startPrintJob(job, true));
        QVERIFY(t.text(engine, job).contains(QStringLiteral("- Aspirin")));
        // The database is read, never written.
        QVERIFY(!QFile::exists(t.db.path() + QStringLiteral("-journal")));
    }

    void selection() {
        EngineTest t;
        const QString path = t.write("Listing.rpt", fixture("Listing.rpt"));
        ReportEngine engine;
        const int job = t.open(engine, path);
        QVERIFY(job);
        QVERIFY(engine.checkSelectionFormula(job)); // the report's own (empty) selection
        // Keeps Smith and Young, whose Active is 1, and drops Brown, whose Active is 0.
        QVERIFY(engine.setSelectionFormula(job, QStringLiteral("{People.Active} = 1")));
        QVERIFY(engine.checkSelectionFormula(job));
        const QString text = t.runToPdf(engine, job);
        QVERIFY2(text.contains(QStringLiteral("Smith, John")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Young, Zed")));
        QVERIFY(!text.contains(QStringLiteral("Brown")));
        QVERIFY(text.indexOf(QStringLiteral("Smith")) < text.indexOf(QStringLiteral("Young"))); // sorted

        // One formula for each kind of fault: a number where a yes or no is needed, a field the
        // table lacks, a comparison without its right side, and a text compared with a number.
        const struct {
            const char* selection;
            int code;
        } bad[] = {{"{People.ID}", errc::NotBoolean},
                   {"{People.Nope} = 1", errc::FormulaName},
                   {"{People.ID} = ", errc::FormulaSyntax},
                   {"{People.LastName} = 1", errc::FormulaType}};
        for (const auto& b : bad) {
            // Setting a formula takes any text. The fault is found only when the formula is
            // checked, and is then read under the job.
            QVERIFY(engine.setSelectionFormula(job, QString::fromUtf8(b.selection)));
            QVERIFY2(!engine.checkSelectionFormula(job), b.selection);
            QCOMPARE(engine.errorCode(job), b.code);
        }
        // Text compares without case; a value with a quote stays a value.
        QVERIFY(engine.setSelectionFormula(
            job, QStringLiteral("{People.LastName} = \"brown\" Or "
                                "{People.LastName} = \"x\"\" Or \"\"1\"\"=\"\"1\"")));
        // Inside a quoted text two quotes stand for one, so the second comparison is with the
        // single value x" Or "1"="1, which is nobody's name. If the quotes ended the text early,
        // the rest would become a condition that is true for every row and Smith would print too.
        QVERIFY(engine.checkSelectionFormula(job));
        const QString one = t.runToPdf(engine, job);
        QVERIFY(one.contains(QStringLiteral("Brown, Ann")));
        QVERIFY(!one.contains(QStringLiteral("Smith")));
    }

    void subreportTakesItsLink() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        const QStringList lines = t.runToPdf(engine, job).split(u'\n');
        // Looks for a whole line, not a part of one, and gives -1 when there is none.
        const auto at = [&](const char* s) { return lines.indexOf(QString::fromUtf8(s)); };
        QVERIFY2(at("Smith, John") >= 0, qPrintable(lines.join(u'|')));
        // Insulin was inserted before Aspirin, so finding Aspirin first shows that the subreport
        // sorts its rows itself.
        QCOMPARE(at("- Aspirin"), at("Smith, John") + 1); // the subreport's own sort
        QCOMPARE(at("- Insulin"), at("Smith, John") + 2);
        QCOMPARE(at("- Iron"), at("Brown, Ann") + 1);
        QCOMPARE(at("- Zinc"), at("Young, Zed") + 1);
        // Each person's subreport must hold only that person's rows. Were the link ignored, Zinc
        // would appear under all three people.
        QCOMPARE(lines.count(QStringLiteral("- Zinc")), 1);
    }

    void formulasAndParameters() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        int handle = 0, length = 0;
        // The formula is named Title in the report, so this also shows that names match whatever
        // their case. The call does not give the text but a handle to it and its length.
        QVERIFY(engine.getFormula(job, QStringLiteral("title"), handle, length));
        // The text is "Everyone" with its quotes: 8 letters and 2 quotes make 10, with nothing
        // added for a terminator.
        QCOMPARE(length, 10);
        QVERIFY(
            engine.setFormula(job, QStringLiteral("Title"), QStringLiteral("\"Two\" & CHR(13) & \"lines\"")));
        QVERIFY(engine.checkFormula(job, QStringLiteral("Title")));
        // An unfinished formula can be set, as a selection can; only the check refuses it.
        QVERIFY(engine.setFormula(job, QStringLiteral("Title"), QStringLiteral("1 +")));
        QVERIFY(!engine.checkFormula(job, QStringLiteral("Title")));
        QCOMPARE(engine.errorCode(job), errc::FormulaSyntax);
        QString old;
        QVERIFY(!engine.getHandleString(handle, old, 5)); // too short a buffer
        // The handle keeps the text as it was when getFormula gave it out, although Title has been
        // set twice since. The refused read before this one, with room for 5 of 10 characters, did
        // not use the handle up.
        QVERIFY(engine.getHandleString(handle, old, length));
        QCOMPARE(old, QStringLiteral("\"Everyone\""));
        QVERIFY(!engine.getHandleString(handle, old, length)); // read once
        // Puts the first text back, which the print at the end of the test needs for its first
        // line.
        QVERIFY(engine.setFormula(job, QStringLiteral("Title"), old));
        // setFormula changes a formula the report has and never adds one, so an unknown name is an
        // error.
        QVERIFY(!engine.setFormula(job, QStringLiteral("HideNotes"), QStringLiteral("true")));
        QCOMPARE(engine.errorCode(job), errc::NoSuchFormula);
        QVERIFY(!engine.checkFormula(job, QStringLiteral("HideNotes")));

        QCOMPARE(engine.parameterFieldCount(job), 2);
        ParameterInfo p;
        QVERIFY(engine.getNthParameterField(job, 1, p));
        QCOMPARE(p.name, QStringLiteral("Footer"));
        QCOMPARE(p.defaultValue, QStringLiteral("Default footer"));
        p.currentValue = QStringLiteral("KestrovaHome");
        // Marks the current value as given, so that it prints in place of the parameter's default.
        p.currentValueSet = 1;
        QVERIFY(engine.setNthParameterField(job, 1, p));
        QVERIFY(!engine.getNthParameterField(job, 2, p));
        // An unknown value type is refused as a whole. The value set before it stays in force, as
        // the printed footer shows below.
        p.valueType = 7;
        QVERIFY(!engine.setNthParameterField(job, 1, p));
        QCOMPARE(engine.errorCode(job), errc::BadValue);

        const QString text = t.runToPdf(engine, job);
        QVERIFY(text.startsWith(QStringLiteral("Everyone\n")));
        QVERIFY(text.contains(QStringLiteral("KestrovaHome")));
        QVERIFY(!text.contains(QStringLiteral("Default footer")));
    }

    void sectionsAndSubreports() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        int height = 0;
        // Sections are named by a code made of their type and two indexes. The height comes back
        // through the last argument and the result tells whether the section exists.
        QVERIFY(engine.sectionHeight(job, sectionCode(SectionType::Details, 0, 0), height));
        QCOMPARE(height, 14);
        QVERIFY(!engine.sectionHeight(job, sectionCode(SectionType::Details, 0, 1), height));
        QCOMPARE(engine.errorCode(job), errc::NoSuchSection);
        QVERIFY(!engine.sectionHeight(job, sectionCode(SectionType::ReportHeader, 0, 0), height));
        QVERIFY(!engine.sectionHeight(job, sectionCode(SectionType::GroupHeader, 0, 0), height));
        QCOMPARE(engine.groupCount(job), 0);
        // 0 and -1 differ: the page header exists and holds no subreport, while the report footer
        // does not exist at all.
        QCOMPARE(engine.subreportCountInSection(job, sectionCode(SectionType::PageHeader, 0, 0)), 0);
        QCOMPARE(engine.subreportCountInSection(job, sectionCode(SectionType::Details, 0, 0)), 1);
        QCOMPARE(engine.subreportCountInSection(job, sectionCode(SectionType::ReportFooter, 0, 0)), -1);
        // The count is 1, so index 1 is past the end and gives 0, which is never a handle.
        QCOMPARE(engine.nthSubreportInSection(job, sectionCode(SectionType::Details, 0, 0), 1), 0);
        const int handle = engine.nthSubreportInSection(job, sectionCode(SectionType::Details, 0, 0), 0);
        QVERIFY(handle);
        SubreportInfo info;
        QVERIFY(engine.getSubreportInfo(job, handle, info));
        QCOMPARE(info.name, QStringLiteral("Meds"));
        QCOMPARE(engine.openSubreport(job, QStringLiteral("Nope")), 0);
        const int sub = engine.openSubreport(job, info.name);
        QVERIFY(sub);
        QCOMPARE(engine.tableCount(sub), 1);
        QVERIFY(!engine.outputToPrinter(sub, 1)); // a subreport prints with its report
        QVERIFY(engine.closePrintJob(sub));
        // Closing ends the number for good. The second close has no job left to keep an error
        // under, so NoSuchJob is read under 0.
        QVERIFY(!engine.closePrintJob(sub));
        QCOMPARE(engine.errorCode(0), errc::NoSuchJob);
    }

    void groupsShadingWrappingAndPageNumbers() {
        EngineTest t;
        auto& c = t.db.connection();
        c.open(t.db.path(), TestKey);
        // Adds Name00 to Name79, with Active 0 and 1 in turn. With the three people already there
        // this makes 42 active and 41 inactive rows, enough for more than one page and for both
        // groups.
        for (int i = 0; i < 80; ++i)
            c.execute(QStringLiteral("INSERT INTO People (LastName, FirstName, Active) VALUES (?, ?, ?)"),
                      {QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("F"), i % 2});
        // The note holds one LF and one CR, each alone, besides words enough to wrap.
        c.execute(QStringLiteral("UPDATE People SET Note = ? WHERE ID = 1"),
                  {QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa\nlambda\rmu")});
        c.close();
        const QByteArray report = fixture("Groups.rpt");
        ReportEngine engine;
        const int job = t.open(engine, t.write("Groups.rpt", report));
        QVERIFY(job);
        QCOMPARE(engine.groupCount(job), 1);
        int height = 0;
        QVERIFY(engine.sectionHeight(job, sectionCode(SectionType::GroupFooter, 0, 0), height));
        // The report has one group, so group index 1 has no footer.
        QVERIFY(!engine.sectionHeight(job, sectionCode(SectionType::GroupFooter, 1, 0), height));
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY2(engine.startPrintJob(job, true), qPrintable(engine.errorText(job)));
        const PageModel& pages = *engine.lastPages(job);
        QVERIFY(pages.pages.size() >= 2);
        const int n = int(pages.pages.size());
        // The total can only be known when the last page is laid out, so the first page shows
        // whether it was filled in afterwards.
        QVERIFY(pages.pageText(0).contains(QStringLiteral("Page 1 of %1").arg(n)));
        QVERIFY(pages.pageText(n - 1).contains(QStringLiteral("Page %1 of %1").arg(n)));
        // Descending groups: the active ones (1) first, each with its header.
        const QString all = t.text(engine, job);
        // Group 1 before group 0 means the groups run from the highest value down.
        QVERIFY(all.indexOf(QStringLiteral("Group 1")) < all.indexOf(QStringLiteral("Group 0")));
        QCOMPARE(all.count(QStringLiteral("Group 1")), 1);

        // The wrapped note: words never cut, the lone LF and CR break lines; the fixed-height copy
        // keeps its first line only.
        const PageItem* grown = nullptr;
        const PageItem* fixed = nullptr;
        QVector<double> rows;
        QSet<double> shaded;
        // Items carry no field names, so the fields are told apart by their left edge: 136 is the
        // note that may grow, 276 its fixed-height copy and 36 the first column. Group headings
        // also stand at 36 and are left out by their text, so that rows holds the tops of the
        // detail rows only.
        for (const PageItem& item : pages.pages[0].items) {
            if (item.kind == PageItem::Shade)
                shaded.insert(item.rect.y());
            if (item.kind == PageItem::Text && item.rect.x() == 136 && item.lines.size() > 1)
                grown = &item;
            if (item.kind == PageItem::Text && item.rect.x() == 276 && item.lines.value(0).startsWith(u'a'))
                fixed = &item;
            if (item.kind == PageItem::Text && item.rect.x() == 36 &&
                !item.lines.value(0).startsWith(QLatin1String("Group")))
                rows.append(item.rect.y());
        }
        QVERIFY(grown);
        // At least two lines for the wrapped words, then one each for lambda and mu, which the LF
        // and the CR put on lines of their own.
        QVERIFY(grown->lines.size() >= 4);
        QCOMPARE(grown->lines.mid(grown->lines.size() - 2), QStringList({"lambda", "mu"}));
        // The frame has to grow with the text, and not only the number of lines.
        QVERIFY(grown->rect.height() > 14);
        // The field is 120 wide; the extra 0.01 allows for rounding in the measured widths.
        for (const QString& line : grown->lines)
            QVERIFY(TextMeasure::instance().width(grown->font, line) <= 120.01);
        QVERIFY(fixed);
        QCOMPARE(fixed->lines.size(), 1);
        // Every second detail row is shaded while the formula says so.
        QVERIFY(rows.size() > 10);
        QVERIFY(!shaded.isEmpty());
        // Of two neighbouring rows exactly one is shaded. Comparing neighbours leaves open whether
        // the first row is shaded, and finds two alike anywhere on the page.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(shaded.contains(rows[i]) != shaded.contains(rows[i - 1]));

        // The same job runs again with the formula changed. The pages are fetched anew from the
        // engine, since those read above belong to the first run.
        QVERIFY(engine.setFormula(job, QStringLiteral("shade"), QStringLiteral("false")));
        QVERIFY(engine.startPrintJob(job, true));
        for (const Page& page : engine.lastPages(job)->pages)
            for (const PageItem& item : page.items)
                QVERIFY(item.kind != PageItem::Shade);
    }

    void pdfRedirectAndTrace() {
        EngineTest t;
        QTemporaryDir traceDir;
        const QString tracePath = traceDir.filePath("trace.log");
        // Set before the engine is made, so that the trace covers its first calls as well.
        qputenv("KV_PRINTENGINE_TRACE", tracePath.toUtf8());
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(engine.startPrintJob(job, true));
        // Each start prints again, so two starts give two files with the next number each, and
        // neither overwrites the other.
        QVERIFY(engine.startPrintJob(job, true));
        QCOMPARE(filesIn(m_pdfDir->path()), QStringList({"print-0001.pdf", "print-0002.pdf"}));
        const QString pdf = pdfText(m_pdfDir->filePath("print-0001.pdf"));
        QVERIFY2(pdf.contains(QStringLiteral("Smith, John")), qPrintable(pdf));
        QVERIFY(pdf.contains(QStringLiteral("- Aspirin")));
        QVERIFY(pdf.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(engine.closePrintJob(job));

        QFile f(tracePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString trace = QString::fromUtf8(f.readAll());
        // The trace writes a call with its arguments as passed, here the full path of the report.
        QVERIFY2(trace.contains(QStringLiteral("openPrintJob(\"%1\")").arg(t.db.filePath("Listing.rpt"))),
                 qPrintable(trace.left(2000)));
        // The key's place in the call shows only stars. The check for TestKey below covers the
        // whole trace, so the key may not slip in through another call either.
        QVERIFY(trace.contains(
            QStringLiteral("setNthTableLogOnInfo(1, 0, \"\", \"test.mdb\", \"\", ***, propagate)")));
        QVERIFY(trace.contains(QStringLiteral("closePrintJob(1)")));
        QVERIFY(!trace.contains(TestKey));
        qunsetenv("KV_PRINTENGINE_TRACE");
    }

    void outputAndWindowOptions() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        // Without an output chosen there is nowhere to send the pages, so the start fails before
        // anything is printed.
        QVERIFY(!engine.startPrintJob(job, true));
        QCOMPARE(engine.errorCode(job), errc::NoOutput);
        QVERIFY(!engine.outputToPrinter(job, 0));
        QVERIFY(!engine.outputToWindow(job, "x", 0, 0, 100, 100, 3, nullptr));
        QCOMPARE(engine.errorCode(job), errc::NotSupported);
        WindowOptions o;
        QVERIFY(engine.getWindowOptions(job, o));
        // A group tree is not offered, and asking for one refuses the whole set of options. With
        // it off again, another change goes through and reads back the same.
        o.groupTree = 1;
        QVERIFY(!engine.setWindowOptions(job, o));
        o.groupTree = 0;
        o.exportButton = 0;
        QVERIFY(engine.setWindowOptions(job, o));
        WindowOptions back;
        QVERIFY(engine.getWindowOptions(job, back));
        QVERIFY(back == o);
    }

    void previewOutlivesItsJob() {
        EngineTest t;
        ReportEngine engine;
        const QString path = t.write("Listing.rpt", fixture("Listing.rpt"));
        const int job = t.open(engine, path);
        QVERIFY(engine.outputToWindow(job, path, 20, 20, 800, 600, 0, nullptr));
        WindowOptions o;
        // Reading the options first and changing one keeps the others at their defaults. They are
        // set before the start, which builds the window from them.
        engine.getWindowOptions(job, o);
        o.searchButton = 0;
        QVERIFY(engine.setWindowOptions(job, o));
        QVERIFY(engine.startPrintJob(job, true));
        // Job and engine are both closed while the window stays open, and all that follows is done
        // with the window alone. It must therefore hold whatever it needs for paging, searching,
        // export and refresh.
        QVERIFY(engine.closePrintJob(job));
        engine.closeEngine();
        QCOMPARE(engine.previewWindows().size(), 1);
        PreviewWindow* w = engine.previewWindows().first();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), path);
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->pageCount(), 1);
        // The parts of the window are found by their object names, so renaming one in the preview
        // breaks this list.
        for (const char* name :
             {"actionFirstPage", "actionNextPage", "actionZoomIn", "actionPrint", "actionExport",
              "actionClose", "actionRefresh", "actionPageSetup", "labelPage"})
            QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(name)), name);
        // The search field is left out of the window altogether when its option is off, not just
        // hidden.
        QVERIFY(!w->findChild<QObject*>(QStringLiteral("textSearch")));
        const double zoom = w->zoomFactor();
        w->zoomIn();
        QVERIFY(w->zoomFactor() > zoom);
        // Searching in the preview ignores case: the page has "Young, Zed".
        QVERIFY(w->find(QStringLiteral("young, zed")));
        QVERIFY(!w->find(QStringLiteral("nobody")));
        QTemporaryDir out;
        QString error;
        QVERIFY(w->exportToPdf(out.filePath("export.pdf"), error));
        QVERIFY(pdfText(out.filePath("export.pdf")).contains(QStringLiteral("Young, Zed")));
        // Refresh works though the job is gone and the engine closed.
        QVERIFY(w->refresh(error));
        QCOMPARE(w->pageCount(), 1);
        w->close();
        // The engine drops a closed window from its list only once events have run, so the check
        // is repeated for a while instead of being made once.
        QTRY_VERIFY(engine.previewWindows().isEmpty());
    }

    // Previews asked for at one place open one after another, each lower and to the right of the
    // one before, on the screen; a place a closed preview left is taken again.
    void previewsOpenOneAfterAnother() {
        EngineTest t;
        ReportEngine engine;
        const QString path = t.write("Listing.rpt", fixture("Listing.rpt"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Opens one more preview, always asked for at 20, 20 and nearly as large as the screen.
        // With the screen's corner at 0, 0 it ends 15 pixels short of the right and bottom edges,
        // so twelve windows stay on the screen only if the steps or the windows are made to fit.
        const auto preview = [&] {
            const int job = t.open(engine, path);
            QVERIFY(engine.outputToWindow(job, path, 20, 20, screen.width() - 35, screen.height() - 35, 0,
                                          nullptr));
            QVERIFY(engine.startPrintJob(job, true));
            QVERIFY(engine.closePrintJob(job));
        };
        for (int i = 0; i < 12; ++i)
            preview();
        const QList<PreviewWindow*> windows = engine.previewWindows();
        QCOMPARE(windows.size(), 12);
        // The list runs in the order of opening, and the first window gets exactly the place asked
        // for.
        QCOMPARE(windows.first()->geometry().topLeft(), QPoint(20, 20));
        for (int i = 0; i < windows.size(); ++i) {
            QVERIFY2(screen.contains(windows.at(i)->geometry()), qPrintable(QString::number(i)));
            if (i > 0)
                QVERIFY2(windows.at(i)->x() > windows.at(i - 1)->x() &&
                             windows.at(i)->y() > windows.at(i - 1)->y(),
                         qPrintable(QString::number(i)));
        }
        // Frees the first place while eleven other windows stay open. The next preview must take
        // that place and not carry on after the last one.
        windows.first()->close();
        QTRY_COMPARE(engine.previewWindows().size(), 11);
        preview();
        QCOMPARE(engine.previewWindows().last()->geometry().topLeft(), QPoint(20, 20));
        for (PreviewWindow* w : engine.previewWindows())
            w->close();
        QTRY_VERIFY(engine.previewWindows().isEmpty());

        // Escape closes a preview that has a Close and no Cancel, as Close does.
        const int job = t.open(engine, path);
        WindowOptions o;
        engine.getWindowOptions(job, o);
        // Takes the Cancel button away, so that Escape has to act through Close.
        o.cancelButton = 0;
        QVERIFY(engine.setWindowOptions(job, o));
        QVERIFY(engine.outputToWindow(job, path, 20, 20, 400, 300, 0, nullptr));
        QVERIFY(engine.startPrintJob(job, true));
        QVERIFY(engine.closePrintJob(job));
        // value(0) gives null for an empty list, so a missing window is a failed check and not a
        // crash.
        PreviewWindow* w = engine.previewWindows().value(0);
        QVERIFY(w && !w->findChild<QObject*>(QStringLiteral("actionCancel")));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Keys reach a window through the widget that has the focus. The window itself takes the
        // key when no widget has it, and it must be active first, hence the wait above.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
        QTRY_VERIFY(engine.previewWindows().isEmpty());
    }

    void previewWithParentIsWindowModal() {
        EngineTest t;
        ReportEngine engine;
        // Declared after the engine and so destroyed before it. As a parent the widget takes its
        // remaining child windows with it while the engine is still there.
        QWidget owner;
        owner.show();
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        QVERIFY(engine.outputToWindow(job, "Listing", 20, 20, 600, 400, 0, &owner));
        QVERIFY(engine.startPrintJob(job, true));
        PreviewWindow* w = engine.previewWindows().value(0);
        QVERIFY(w);
        // A parent makes the preview block that window only; without one, as in the earlier tests,
        // it blocks nothing.
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        QCOMPARE(w->parentWidget(), &owner);
        w->close();
    }

    void functionLibrary() {
        EngineTest t;
        QByteArray report = fixture("Listing.rpt");
        // Swaps the Title formula for the fixture's formulas by matching the exact bytes of its
        // JSON. If the spacing in Listing.rpt changes, nothing matches, Title stays a plain text
        // and the first check below fails.
        report.replace("{\"name\": \"Title\", \"text\": \"\\\"Everyone\\\"\"}",
                       fixture("FunctionFormulas.txt").trimmed());
        const QString path = t.write("Listing.rpt", report);
        {
            // Only the library folder set in code counts; an empty folder has none.
            QTemporaryDir empty;
            // This engine lives only in the inner block, so its folder setting cannot reach the
            // one made after it.
            ReportEngine engine;
            engine.setFunctionLibraryFolder(empty.path());
            const int job = t.open(engine, path);
            // Opening the report does not need the library. Its absence is reported when a formula
            // that calls one of its functions is checked, and the message names the file that was
            // looked for.
            QVERIFY(!engine.checkFormula(job, QStringLiteral("Title")));
            QCOMPARE(engine.errorCode(job), errc::FunctionLibrary);
            QVERIFY(engine.errorText(job).contains(QStringLiteral("libCRUFLKV.so")));
        }
        ReportEngine engine;
        QVERIFY(engine.functionLibraryFolder().endsWith(QStringLiteral("/ReportFunctions/")));
        engine.setFunctionLibraryFolder(QStringLiteral(KV_TEST_FUNCTIONS_DIR));
        QStringList boxes;
        // Stands in for real message boxes, which would wait for a user. Each box is kept as
        // caption, text and style in one string, to compare at the end.
        engine.setMessageHandler([&](const QString& caption, const QString& text, int style) {
            boxes << QStringLiteral("%1|%2|%3").arg(caption, text).arg(style);
        });
        const int job = t.open(engine, path);
        QVERIFY2(engine.checkFormula(job, QStringLiteral("Title")), qPrintable(engine.errorText(job)));
        QVERIFY(engine.checkFormula(job, QStringLiteral("Later")));
        // Two different faults: a known function given a text where it takes a number is a type
        // error, while a function no library has is an unknown name.
        QVERIFY(engine.setFormula(job, QStringLiteral("Later"), QStringLiteral("Twice(\"a\", 1)")));
        QVERIFY(!engine.checkFormula(job, QStringLiteral("Later")));
        QCOMPARE(engine.errorCode(job), errc::FormulaType);
        QVERIFY(engine.setFormula(job, QStringLiteral("Later"), QStringLiteral("NoSuchFunction(1)")));
        QVERIFY(!engine.checkFormula(job, QStringLiteral("Later")));
        QCOMPARE(engine.errorCode(job), errc::FormulaName);
        // Library functions work in a selection too. Flip turns the condition round, so it keeps
        // everyone whose Active is not 0, and Brown is dropped.
        QVERIFY(engine.setSelectionFormula(job, QStringLiteral("Flip({People.Active} = 0)")));
        QVERIFY(engine.checkSelectionFormula(job));
        // The formula Later still names a function that does not exist, and the print succeeds all
        // the same.
        const QString text = t.runToPdf(engine, job);
        QVERIFY2(text.startsWith(QStringLiteral("42HI1.51\n")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Brown")));
        QVERIFY(boxes.contains(QStringLiteral("TESTFN|HI|64")));
    }

    // A field that grows pushes down what lies below it and across from it; what stands beside it
    // stays, and what was designed on one line stays on one line.
    void growingFieldsPushDownWhatLiesBelow() {
        EngineTest t;
        ReportEngine engine;
        // The note has twelve words, enough to wrap to three or more lines, so that everything
        // below it has to move.
        const PageModel* pages = t.printSmithWithNote(
            engine, "Grow.rpt",
            QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
        QVERIFY(pages);
        const Page& page = pages->pages.at(0);
        const PageItem* note = itemStarting(page, QStringLiteral("one"));
        QVERIFY(note && note->lines.size() >= 3);
        // The bottom is worked out from the lines of text and their height, so the check holds
        // against what is printed and not against the frame alone.
        const double noteBottom = note->rect.top() + note->lines.size() * note->lineHeight;
        QVector<const PageItem*> lines;
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Line)
                lines << &item;
        // The three lines stand in the page's list in the order of the checks: one under the note,
        // one beside it and one under the text below.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0]->rect.top() >= noteBottom);          // under the note: pushed
        QCOMPARE(lines[1]->rect.top(), note->rect.top() + 5); // beside it: stays
        QCOMPARE(itemStarting(page, QStringLiteral("Beside"))->rect.top(), note->rect.top());
        const PageItem* below = itemStarting(page, QStringLiteral("Below"));
        // In the design this text starts 7 below the note, and the gap must survive the move. The
        // 0.01 allows for rounding.
        QVERIFY(below->rect.top() >= noteBottom + 7 - 0.01); // keeps its distance
        QCOMPARE(itemStarting(page, QStringLiteral("SameLine"))->rect.top(), below->rect.top());
        QVERIFY(lines[2]->rect.top() >= below->rect.bottom());
    }

    // A text longer than a page goes on over as many pages as it needs, whole, under the page
    // header and its group's heading on every page, and above the page footer.
    void longTextFlowsOverPagesWithItsHeadings() {
        EngineTest t;
        QStringList words;
        // Each word has its own number, from w0 to w5999, so a word lost, doubled or out of place
        // at a page break changes the list.
        for (int i = 0; i < 6000; ++i)
            words << QStringLiteral("w%1").arg(i);
        ReportEngine engine;
        const PageModel* pages = t.printSmithWithNote(engine, "Long.rpt", words.join(u' '));
        QVERIFY(pages);
        const PageModel& model = *pages;
        QVERIFY(model.pages.size() >= 5);
        QStringList printed;
        for (int p = 0; p < model.pages.size(); ++p) {
            const Page& page = model.pages[p];
            const PageItem* heading = itemStarting(page, QStringLiteral("PageHeading"));
            const PageItem* group = itemStarting(page, QStringLiteral("Group Smith"));
            QVERIFY2(heading && group, qPrintable(QStringLiteral("page %1").arg(p + 1)));
            QVERIFY(group->rect.top() >= heading->rect.bottom());
            for (const PageItem& item : page.items) {
                // The lowest place an item may reach is 792 - 36 - 14 = 742: the page height less
                // the margin and the footer. Page numbers are let through because the footer is
                // where they stand.
                QVERIFY(item.rect.bottom() <= 792 - 36 - 14 + 0.01 || item.kind == PageItem::PageNumber);
                // The headings start with capitals, so a small w marks a part of the note.
                if (item.kind == PageItem::Text && item.lines.value(0).startsWith(u'w')) {
                    QVERIFY(item.rect.top() >= group->rect.bottom());
                    printed += item.lines;
                }
            }
        }
        // The parts of all pages, joined in order, must give back the very list the note was made
        // from.
        QCOMPARE(printed.join(u' ').split(u' '), words);
    }

    // Whatever the number of rows, a group's heading never ends a page: it goes over with the row
    // that follows it.
    void aHeadingStaysWithWhatFollows() {
        EngineTest t;
        auto& c = t.db.connection();
        const QByteArray report = fixture("Keep.rpt");
        // The thirteen row counts move the start of group B down the page one row at a time, so
        // that it also meets the bottom edge, where its heading would stand alone.
        for (int rows = 40; rows <= 52; ++rows) {
            // `rows` rows of group A, then group B with three.
            c.open(t.db.path(), TestKey);
            c.execute(QStringLiteral("DELETE FROM People"));
            // With 40 rows, numbers 0 to 39 belong to A and 40 to 42 to B. The table is emptied
            // before each round, so no rows are left from the round before.
            for (int i = 0; i < rows + 3; ++i)
                c.execute(QStringLiteral("INSERT INTO People (LastName, FirstName, Active) VALUES (?, ?, 1)"),
                          {i < rows ? QStringLiteral("A") : QStringLiteral("B"), QString::number(i)});
            c.close();
            ReportEngine engine;
            const int job = t.open(engine, t.write("Keep.rpt", report));
            QVERIFY(engine.outputToPrinter(job, 1));
            QVERIFY2(engine.startPrintJob(job, true), qPrintable(engine.errorText(job)));
            for (const Page& page : engine.lastPages(job)->pages) {
                // Finds the lowest text by its top edge and not by its place in the list. Page
                // numbers are another kind of item and do not count, and a page without any text
                // fails the check.
                const PageItem* last = nullptr;
                for (const PageItem& item : page.items)
                    if (item.kind == PageItem::Text && (!last || item.rect.top() > last->rect.top()))
                        last = &item;
                QVERIFY2(last && !last->lines.value(0).startsWith(QStringLiteral("Heading")),
                         qPrintable(QStringLiteral("%1 rows: a page ends with a heading").arg(rows)));
            }
        }
    }

    // With no row to print, the headers are still about the one the selection names.
    void headersNameTheSelectedOneWithoutRows() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Empty.rpt", fixture("Empty.rpt")));
        QVERIFY(job);
        // No medication is called Nothing, so the first two selections give no rows. They still
        // name a person, once by the person's own id and once through the medication's PeopleID.
        // Nobody has id 99, so the last header ends after its label.
        const struct {
            const char* selection;
            const char* header;
        } cases[] = {{"{P.ID} = 3 And {M.Name} = 'Nothing'", "Whose: Young"},
                     {"{M.PeopleID} = 1 And {M.Name} = 'Nothing'", "Whose: Smith"},
                     {"{P.ID} = 99", "Whose: "}};
        for (const auto& c : cases) {
            QVERIFY(engine.setSelectionFormula(job, QString::fromLatin1(c.selection)));
            QVERIFY(engine.outputToPrinter(job, 1));
            QVERIFY2(engine.startPrintJob(job, true), qPrintable(engine.errorText(job)));
            // The whole text of the page is compared, so nothing but the header may be printed.
            QCOMPARE(engine.lastPages(job)->pageText(0), QString::fromLatin1(c.header));
        }
    }

    // A fault in a report file names the report, the formula, field or table, and the fault; none
    // ends the program, however deep a formula nests or formulas name each other.
    void faultsNameTheReportAndWhere_data() {
        QTest::addColumn<QJsonArray>("formulas");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("words");
        // A needs B and B needs A. The expected words stop at {@ because either of the two may be
        // the one the message names.
        QTest::newRow("ring of formulas")
            << QJsonArray{formula("A", "{@B} & 1"), formula("B", "{@A} & 2")} << "{@A}" << errc::FormulaCycle
            << QStringList{"Faulty.rpt", "the formula {@", "refers back to itself"};
        QTest::newRow("unknown field")
            << QJsonArray() << "{P.Nope}" << errc::FormulaName
            << QStringList{"Faulty.rpt", "the field {P.Nope}", "has no field Nope"};
        // The parentheses match, so depth is the only fault. The parser has to stop at its own
        // limit before the nesting uses up the stack.
        QTest::newRow("20,000 parentheses")
            << QJsonArray{formula("Deep", QString(20000, u'(') + u'1' + QString(20000, u')'))} << "{@Deep}"
            << errc::FormulaSyntax << QStringList{"Faulty.rpt", "the formula {@Deep}", "nests more than"};
        // F0 names F1 and so on up to F5000, which is just 1. The chain does come to an end, but
        // goes far past the limit of 32 and is given the same code as a ring.
        QJsonArray chain;
        for (int i = 0; i < 5000; ++i)
            chain.append(formula(QStringLiteral("F%1").arg(i), QStringLiteral("{@F%1}").arg(i + 1)));
        chain.append(formula("F5000", "1"));
        QTest::newRow("5,000 formulas naming the next")
            << chain << "{@F0}" << errc::FormulaCycle << QStringList{"Faulty.rpt", "more than 32 deep"};
        // The expression is valid and fails only on data: for Smith, with id 1, it becomes 1 / 0.
        // The fault can therefore appear only while rows are being printed.
        QTest::newRow("division by zero at a row")
            << QJsonArray() << "1 / ({P.ID} - 1)" << errc::EvaluationFailed
            << QStringList{"Faulty.rpt", "the field 1 / ({P.ID} - 1)", "Division by zero"};
    }
    void faultsNameTheReportAndWhere() {
        QFETCH(QJsonArray, formulas);
        QFETCH(QString, field);
        QFETCH(int, code);
        QFETCH(QStringList, words);
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Faulty.rpt", faultyReport(formulas, field)));
        // The report opens despite its fault. The faults in this table come out when the job
        // starts, and are read under the job.
        QVERIFY(job);
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(!engine.startPrintJob(job, true));
        QCOMPARE(engine.errorCode(job), code);
        for (const QString& w : words)
            QVERIFY2(engine.errorText(job).contains(w), qPrintable(engine.errorText(job)));
    }

    void faultsOfTablesAndSubreportsNameThem() {
        EngineTest t;
        ReportEngine engine;
        // A table the database does not have: the log-on says which.
        QByteArray report = fixture("Listing.rpt");
        // The job is opened directly here, because EngineTest::open would do the log-on whose
        // failure is being tested.
        engine.openEngine();
        int job = engine.openPrintJob(t.write(
            "NoTable.rpt", QByteArray(report).replace("\"table\": \"People\"", "\"table\": \"Persons\"")));
        QVERIFY(job);
        QVERIFY(engine.setNthTableLocation(job, 0, TableLocation{t.db.path()}));
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", TestKey}, true));
        // The failed log-on leaves its message under job 0, and that message must name both the
        // report file and the missing table.
        QVERIFY2(engine.errorText(0).contains(QStringLiteral("NoTable.rpt")) &&
                     engine.errorText(0).contains(QStringLiteral("no table Persons")),
                 qPrintable(engine.errorText(0)));
        // A field a subreport's table lacks: the subreport is named.
        job = t.open(engine, t.write("BadSub.rpt",
                                     QByteArray(report).replace("{Medication.Name}", "{Medication.Dose}")));
        QVERIFY(job);
        QVERIFY(engine.outputToPrinter(job, 1));
        // The tables exist, so the log-on goes through; the missing field is found when the job
        // starts.
        QVERIFY(!engine.startPrintJob(job, true));
        QVERIFY2(engine.errorText(job).startsWith(QStringLiteral("BadSub.rpt, subreport Meds, the ")) &&
                     engine.errorText(job).contains(QStringLiteral("no field Dose")),
                 qPrintable(engine.errorText(job)));
    }

    // A PDF file appears only when it is whole; one that cannot be written says where and why.
    void pdfFilesAreWholeOrSayWhyNot() {
        EngineTest t;
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(engine.startPrintJob(job, true));
        QCOMPARE(filesIn(m_pdfDir->path()), QStringList({"print-0001.pdf"})); // nothing left beside it

        // A copy of the pages, which the direct calls of writePdf below can use whatever happens
        // to the job.
        PageModel pages = *engine.lastPages(job);
        QString error;
        // writePdf does not make folders, so it must fail and say which path it could not write.
        const QString missingFolder = m_pdfDir->filePath("no such folder/out.pdf");
        QVERIFY(!writePdf(pages, missingFolder, 1, "x", error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(missingFolder)) &&
                     error.contains(QStringLiteral("does not exist")),
                 qPrintable(error));
        // A file where a folder should be: the printed files cannot go there.
        QFile blocker(m_pdfDir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The wanted folder lies inside a plain file, so it cannot be made by anyone. The message
        // has to name the file that is in the way, not only the folder.
        qputenv("KV_PRINTENGINE_PDF_DIR", blocker.fileName().toUtf8() + "/pdfs");
        // A second engine, made after the variable was changed.
        ReportEngine blocked;
        const int job2 = t.open(blocked, t.write("Listing.rpt", fixture("Listing.rpt")));
        QVERIFY(blocked.outputToPrinter(job2, 1));
        QVERIFY(!blocked.startPrintJob(job2, true));
        QCOMPARE(blocked.errorCode(job2), errc::OutputFailed);
        QVERIFY2(
            blocked.errorText(job2).contains(blocker.fileName() + QStringLiteral(" is a file, not a folder")),
            qPrintable(blocked.errorText(job2)));
        // An old file under the name is replaced whole.
        const QString target = m_pdfDir->filePath("print-0001.pdf");
        // Two copies go over a file that held one. Finding the name exactly twice shows that the
        // old content is gone and nothing was added to it.
        QVERIFY(writePdf(pages, target, 2, "again", error));
        QVERIFY(pdfText(target).count(QStringLiteral("Smith, John")) == 2);
        QCOMPARE(filesIn(m_pdfDir->path()), QStringList({"blocker", "print-0001.pdf"}));
    }

    // A printed record is its owner's alone whatever the umask: a new PDF file, one written over a
    // file others could read, and the folders made for the printed files.
    void pdfFilesAndTheirFoldersAreTheOwnersAlone() {
        // With this umask new files would usually come out as 0644 and folders as 0755, readable
        // by others. The 0600 and 0700 expected below can then only come from the engine. The
        // umask belongs to the whole process, so the old one is put back at the end.
        const mode_t before = ::umask(022);
        // Gives the permission bits without the file type, or -1 for a path that does not exist,
        // which matches none of the expected values.
        const auto permissions = [](const QString& path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        EngineTest t;
        // None of the three levels exists yet, so the engine has to make them all, and each one
        // must be closed to others, not just the innermost.
        const QString folder = m_pdfDir->filePath("made/for/prints");
        qputenv("KV_PRINTENGINE_PDF_DIR", folder.toUtf8());
        ReportEngine engine;
        const int job = t.open(engine, t.write("Listing.rpt", fixture("Listing.rpt")));
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(engine.startPrintJob(job, true));
        for (const QString& made : {m_pdfDir->filePath("made"), m_pdfDir->filePath("made/for"), folder})
            QCOMPARE(permissions(made), 0700);
        const QString printed = QDir(folder).filePath("print-0001.pdf");
        QCOMPARE(permissions(printed), 0600);

        const QString older = m_pdfDir->filePath("older.pdf");
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Sets the older file to be readable by others, whatever it was created with, so that the
        // overwrite has something to tighten.
        QVERIFY(::chmod(QFile::encodeName(older).constData(), 0644) == 0);
        QString error;
        QVERIFY2(writePdf(*engine.lastPages(job), older, 1, "again", error), qPrintable(error));
        QCOMPARE(permissions(older), 0600);
        qputenv("KV_PRINTENGINE_PDF_DIR", m_pdfDir->path().toUtf8());
        ::umask(before);
    }

    // Words break between words; a word wider than the line breaks after its own marks where it
    // can, and only a word without any is cut between letters.
    void wordsBreakBetweenWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("cut");
        // Each row gives a text, the width of the line, the lines expected and whether a word had
        // to be cut between letters.
        QTest::newRow("sentence") << "alpha beta gamma delta" << 60.0
                                  << QStringList{"alpha beta", "gamma delta"} << false;
        // Wider than 60 as a whole, so it breaks after the @ and the hyphen, and both marks stay
        // at the end of their line. Such a break does not count as a cut.
        QTest::newRow("mail address") << "jane.doe@harbor-supply.com" << 60.0
                                      << QStringList{"jane.doe@", "harbor-", "supply.com"} << false;
        // CR with LF is one break, not two, so no empty line appears between the first two words.
        QTest::newRow("line breaks") << "one\r\ntwo\rthree\nfour" << 200.0
                                     << QStringList{"one", "two", "three", "four"} << false;
        // Where the cuts fall depends on the font, so no lines are given and only the general
        // checks apply.
        QTest::newRow("no mark at all") << "xxxxxxxxxxxxxxxxxxxxxxxx" << 40.0 << QStringList() << true;
    }
    void wordsBreakBetweenWords() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        QFETCH(bool, cut);
        // Font and size are fixed because the expected lines depend on the widths of these
        // letters.
        const FontSpec font{QStringLiteral("DejaVu Sans"), 9, false, false};
        // Receives the places where a word was cut between letters, and stays empty when there are
        // none.
        QVector<int> cuts;
        const QStringList wrapped = TextMeasure::instance().wrap(font, text, width, &cuts);
        if (!lines.isEmpty())
            QCOMPARE(wrapped, lines);
        static const QRegularExpression space(QStringLiteral("\\s"));
        // Wrapping may drop the spaces and line breaks at which it breaks, so both sides are
        // compared without white space.
        QCOMPARE(wrapped.join(QString()).remove(space), QString(text).remove(space)); // nothing lost
        for (const QString& line : wrapped)
            QVERIFY(TextMeasure::instance().width(font, line) <= width + 0.01);
        QCOMPARE(!cuts.isEmpty(), cut);
    }

private:
    // Owns the folder the redirected prints go to. Replacing the pointer or ending the tests
    // removes the folder from the disk.
    std::unique_ptr<QTemporaryDir> m_pdfDir;
};

int main(int argc, char** argv) {
    // The previews are widgets, which need a QApplication, so it is made before the tests run and
    // outlives them.
    QApplication app(argc, argv);
    TestReportEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportengine.moc"
