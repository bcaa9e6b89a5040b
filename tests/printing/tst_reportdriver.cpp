// The report driver and its engine routines against the recording engine: the order of the
// engine calls, selections, parameters, formulas, window options, the subreport walk and the
// error messages.
#include "../core/ProgramFolderFixture.h"
#include "TestSupport.h"
#include "platform/printengine/RecordingEngine.h"
#include "printing/ReportDriver.h"
#include "printing/ReportEngineRoutines.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using platform::printengine::ParameterInfo;
namespace ParameterType = platform::printengine::ParameterType;
using platform::printengine::RecordingEngine;
using platform::printengine::sectionCode;
namespace errc = platform::printengine::errc;
namespace st = platform::printengine::SectionType;
using FakeReport = RecordingEngine::FakeReport;
using testsupport::expectError;

namespace {

// The type defaults to String, whose number is 4, and the current value is left alone. A test can
// therefore tell a parameter the driver wrote from one it passed over by looking at
// currentValueSet, which stays 0 until something is set.
ParameterInfo parameter(const QString& name, int type = ParameterType::String, const QString& dflt = {}) {
    ParameterInfo p;
    p.name = name;
    p.valueType = type;
    p.defaultValue = dflt;
    return p;
}

// A person report as the driver meets it: two tables, both parameters and the option formulas.
FakeReport personReport() {
    // Two tables are the least that show whether a step runs per table or once for the whole
    // report: relocation makes one call per table, while the log-on makes a single call that
    // spreads to both.
    FakeReport r = FakeReport::plain();
    r.tableLocations = {QStringLiteral("KVHomeA.mdb"), QStringLiteral("KVHomeA.mdb")};
    r.parameters = {parameter(QStringLiteral("PreparedBy")), parameter(QStringLiteral("Footer"))};
    // The two shading formulas have different names and serve different cases: with shading on the
    // driver writes enableshanding=true, with it off enableshading=false. Both start with the
    // opposite text, so a write to either one shows. Title starts as an empty literal, which a
    // print without a title leaves in place.
    r.formulas = {{QStringLiteral("SuppressCaseNotes"), QStringLiteral("true")},
                  {QStringLiteral("HideNotes"), QStringLiteral("true")},
                  {QStringLiteral("enableshading"), QStringLiteral("true")},
                  {QStringLiteral("enableshanding"), QStringLiteral("false")},
                  {QStringLiteral("Title"), QStringLiteral("\"\"")}};
    return r;
}

// Handed out as a shared pointer because that is how a FakeReport holds its subreports. A test can
// look through the main report after the print and see the table locations written while the
// subreport was open.
std::shared_ptr<FakeReport> subreport(int tables = 1) {
    auto s = std::make_shared<FakeReport>(FakeReport::plain());
    for (int i = 0; i < tables; ++i)
        s->tableLocations << QStringLiteral("KVHomeA.mdb");
    return s;
}

// Calls nest to build longer messages: crlf(crlf(a, b), c) gives three lines. The boxes and errors
// under test separate their lines with the pair, and formula texts treat it differently from a
// lone break, so the tests spell it out.
QString crlf(const QString& a, const QString& b) {
    return a + QStringLiteral("\r\n") + b;
}

// A logged-in program with the recording engine in place of the report engine.
struct Driver {
    // The session is shared by the whole program, so the fields the tests depend on are set again
    // for each Driver. A test that wants other values, such as shading or another database, has to
    // assign them after it makes the Driver and before it prints.
    Driver() {
        SetReportPrintEngine(&engine);
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().CurrentUserID = QStringLiteral("Jdoe");
        session().CurrentUserFirstName = QStringLiteral("Jane");
        session().CurrentUserLastName = QStringLiteral("Doe");
        session().DatabaseSelector = QStringLiteral("Active");
        session().PrefEnableShading = 0;
    }
    // The driver keeps a pointer to the engine, which is a member here and is destroyed right
    // after this body. Clearing the pointer first leaves nothing pointing at a dead engine between
    // two tests.
    ~Driver() { SetReportPrintEngine(nullptr); }
    QString path(const QString& file) const { return WorkOutInstallFolder() + file; }
    // Adds a report under its file name and prints it.
    void print(const QString& file, const FakeReport& report, short dest = 0, long peopleID = 12,
               const QString& extra = {}, const QString& title = {}) {
        // The report is registered under the full path, while PrintReport is given the bare file
        // name and puts the folder in front itself. Both sides use the install folder as it is at
        // this moment, so a test that changes the folder must do so before calling print.
        engine.addReport(path(file), report);
        PrintReport(session(), dest, file, peopleID, extra, title, QString());
    }
    // The arguments of each call of that name.
    QVector<QVariantList> args(const QString& name) const {
        // Most engine calls record the job as argument 0, which is why the tests read from index 1
        // or use mid(1). openPrintJob has no job yet, so its argument 0 is the path.
        QVector<QVariantList> out;
        for (const auto& c : engine.calls())
            if (c.name == name)
                out << c.args;
        return out;
    }
    // The formula texts set, as "name=text".
    QStringList formulasSet() const {
        // The list keeps the order of the calls and holds writes, not final texts. A formula the
        // driver skipped is absent, and a formula written with the text it already had still
        // appears.
        QStringList out;
        for (const QVariantList& a : args(QStringLiteral("setFormula")))
            out << a[1].toString() + u'=' + a[2].toString();
        return out;
    }
    QStringList boxes() const { return folder.boxes.texts(); }

    // Declared before the engine, so the folder and its recorded message boxes are built first and
    // destroyed last.
    testsupport::ProgramFolder folder;
    RecordingEngine engine;
};

} // namespace

// Tests that go through Driver::print see failures as message boxes, because PrintReport catches
// them and reports them. Tests that call the engine routines directly have to open the engine and
// the job themselves, and they catch the raised errors with expectError. Each test, and each data
// row, builds its own Driver, so no recorded call carries over.
class TestReportDriver : public QObject {
    Q_OBJECT
private slots:
    // Numbers are written in the regional form, so the expected "1,234.5" for "1234.5" holds only
    // with the separators of this locale. Qt Test runs init before each test and each data row.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void printsAPersonReportInTheEngineOrder() {
        Driver d;
        FakeReport r = personReport();
        // One subreport in a detail section is enough to make both walks open something: the first
        // walk relocates its tables, the second logs them on.
        r.sections[sectionCode(st::Details, 0, 0)].subreports = {QStringLiteral("Meds")};
        r.subreports.insert(QStringLiteral("Meds"), subreport());
        d.print(QStringLiteral("PersonalInformation.rpt"), r);

        QCOMPARE(d.boxes(), QStringList());
        const QStringList calls = d.engine.callNames();
        // The preparation in its order, the walks reduced to their opens.
        QStringList main;
        // The calls dropped here depend on how many sections, groups, parameters and formulas are
        // looked at, so listing them would tie the test to the shape of the report. What remains
        // are the calls that change something, open or close something, or count tables and
        // parameters.
        for (const QString& c : calls)
            if (!QStringList{"sectionHeight", "subreportCountInSection", "groupCount",
                             "nthSubreportInSection", "getSubreportInfo", "getNthParameterField",
                             "getFormula", "checkFormula"}
                     .contains(c))
                main << c;
        // Tables are moved to the session's database before any log-on, first those of the main
        // report and then those of the subreport, whose job is closed before the next step. The
        // parameter count is asked anew for each of the two parameters. Three formulas are set and
        // not four, because an empty title writes no Title formula. Choosing the output and
        // starting the job come last, when the report is fully prepared.
        QCOMPARE(main, (QStringList{"openEngine",
                                    "openPrintJob",
                                    "tableCount",
                                    "setNthTableLocation",
                                    "setNthTableLocation",
                                    "openSubreport",
                                    "tableCount",
                                    "setNthTableLocation",
                                    "closePrintJob",
                                    "setNthTableLogOnInfo",
                                    "openSubreport",
                                    "setNthTableLogOnInfo",
                                    "closePrintJob",
                                    "parameterFieldCount",
                                    "setNthParameterField",
                                    "parameterFieldCount",
                                    "setNthParameterField",
                                    "setSelectionFormula",
                                    "checkSelectionFormula",
                                    "setFormula",
                                    "setFormula",
                                    "setFormula",
                                    "outputToPrinter",
                                    "startPrintJob",
                                    "closePrintJob"}));

        const QString db = d.path(QStringLiteral("KVHomeA.mdb"));
        // Job numbers start at 1 with the main report, and the engine keeps a job's report
        // readable after the job is closed. That is why the result can be checked once PrintReport
        // has returned.
        FakeReport& job = d.engine.jobReport(1);
        QCOMPARE(job.tableLocations, (QStringList{db, db}));
        QCOMPARE(job.subreports[QStringLiteral("Meds")]->tableLocations, QStringList{db});
        // Log-on: empty server and user, the bare file name, a key; spread over every table.
        for (const QVariantList& a : d.args(QStringLiteral("setNthTableLogOnInfo")))
            QCOMPARE(a.mid(1),
                     (QVariantList{0, QString(), QStringLiteral("KVHomeA.mdb"), QString(), true, true}));
        QCOMPARE(d.args(QStringLiteral("outputToPrinter")).first(), (QVariantList{1, 1}));
        QCOMPARE(d.args(QStringLiteral("startPrintJob")).first(), (QVariantList{1, true}));
        // Subreports are opened as jobs of their own, so a count of zero shows that the subreport
        // jobs of both walks were closed as well as the main one.
        QCOMPARE(d.engine.openJobCount(), 0);
        QVERIFY(d.engine.isOpen()); // the engine stays open for the next print
    }

    void selectionsByReportFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("peopleID");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QVariant>("selection"); // null: no selection set
        QTest::addColumn<QStringList>("boxes");
        // The extra text brings its own leading " And ", because the driver puts it straight
        // behind the person's clause: "{People.ID} = 12" and this text give "{People.ID} = 12 And
        // {@DateEnded} = ''". Without the blank the two would run together.
        const QString active = QStringLiteral(" And {@DateEnded} = ''");
        // Ten person reports printed without an extra text must all end up with the bare person
        // clause for number 12.
        for (const char* f : {"PersonalInformation.rpt", "FamilyMedical.rpt", "FamilyContact.rpt",
                              "Insurance.rpt", "Doctor.rpt", "OfficeVisit.rpt", "Hospital.rpt",
                              "SpecialContacts.rpt", "MedicalHistory.rpt", "lisFaceSheet.rpt"})
            QTest::newRow(f) << QString::fromLatin1(f) << 12 << QString() << QVariant("{People.ID} = 12")
                             << QStringList();
        QTest::newRow("active medications")
            << "Medications.rpt" << 12 << active << QVariant("{People.ID} = 12" + active) << QStringList();
        // Person 0 stands for the blank form and is a real value here: the clause "{People.ID} =
        // 0" is still written, and it is not treated as a missing person.
        QTest::newRow("medication listing, blank form")
            << "lisMedications.rpt" << 0 << active << QVariant("{People.ID} = 0" + active) << QStringList();
        QTest::newRow("check-list yes")
            << "MedicalHistory.rpt" << 12 << " And {MedicalHistory.Response} = 1"
            << QVariant("{People.ID} = 12 And {MedicalHistory.Response} = 1") << QStringList();
        QTest::newRow("case of the name ignored")
            << "LISFACESHEET.RPT" << 7 << QString() << QVariant("{People.ID} = 7") << QStringList();
        // This text names the person itself, so the driver uses it as it stands and adds no
        // {People.ID} clause. The notes and general contacts rows work the same way, and the
        // leading blank of the contacts text is kept.
        const QString todo = QStringLiteral("{ToDoList.Active} = 1 And {ToDoList.PeopleID} = 12");
        QTest::newRow("to-do") << "ToDo.rpt" << 12 << todo << QVariant(todo) << QStringList();
        QTest::newRow("notes") << "Note01.rpt" << 12 << "{CaseNote.PeopleID} = 12"
                               << QVariant("{CaseNote.PeopleID} = 12") << QStringList();
        // An empty selection is not the same as no selection: the driver still makes the call with
        // an empty text, which replaces the selection stored in the report, so the whole log is
        // printed.
        QTest::newRow("error log, whole")
            << "ErrorLog.rpt" << 0 << QString() << QVariant("") << QStringList();
        QTest::newRow("general contacts")
            << "GeneralContact01.rpt" << -1 << " {GeneralContact.GeneralContactType} = 'SUPPLIER'"
            << QVariant(" {GeneralContact.GeneralContactType} = 'SUPPLIER'") << QStringList();
        // An extra text is passed on purpose and has to be ignored: for this report the driver
        // makes no selection call, and the one stored in the report stays in force.
        QTest::newRow("div keeps its own") << "DivExtra.rpt" << 12 << active << QVariant() << QStringList();
        // A report the driver has no rule for gets the extra text unchanged and a box that names
        // the file. The box is a notice and does not stop the print, so the job is started in this
        // row too.
        QTest::newRow("unlisted") << "Other.rpt" << 12 << " And x" << QVariant(" And x")
                                  << QStringList{"New Selection Needed For Other.rpt"};
    }
    void selectionsByReportFile() {
        QFETCH(QString, file);
        QFETCH(int, peopleID);
        QFETCH(QString, extra);
        QFETCH(QVariant, selection);
        QFETCH(QStringList, boxes);
        Driver d;
        FakeReport r = personReport();
        // The general contacts report fails without this formula, so it is added for all rows to
        // let the one that needs it get through.
        r.formulas << std::pair{QStringLiteral("ReportFilter"), QStringLiteral("\"\"")};
        // A stored selection makes the two outcomes tell apart: it must be replaced in the rows
        // that expect a call and survive in the row that expects none.
        r.selection = QStringLiteral("{People.Active} = 1");
        d.print(file, r, 0, peopleID, extra);
        const auto set = d.args(QStringLiteral("setSelectionFormula"));
        if (selection.isNull()) {
            QVERIFY(set.isEmpty());
            QCOMPARE(d.engine.jobReport(1).selection, QStringLiteral("{People.Active} = 1"));
        } else {
            QCOMPARE(set.size(), 1);
            QCOMPARE(set.first()[1].toString(), selection.toString());
        }
        QCOMPARE(d.boxes(), boxes);
        if (!boxes.isEmpty()) // the program's own title, not AppTitle, and no icon
            QCOMPARE(d.folder.boxes.shown.first().caption, std::optional<QString>());
        QCOMPARE(d.engine.job(1)->started, true);
    }

    void preparedByAndFooter_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("peopleID");
        QTest::addColumn<QString>("preparedBy");
        QTest::newRow("name") << "Jane"
                              << "Doe" << 12 << "Jane Doe";
        // The first and last name are joined with a blank and then trimmed, so an empty first name
        // leaves "Doe" without a blank in front.
        QTest::newRow("last name only") << ""
                                        << "Doe" << 0 << "Doe";
        // An empty first name and a blank last name leave nothing after trimming, and only then
        // does the log-in name take the place of the full name.
        QTest::newRow("no name: the log-in name") << ""
                                                  << " " << 12 << "Jdoe";
        // With person -1 the parameter is still set, but to an empty text. It cannot be skipped,
        // since the test counts two parameter calls in each row.
        QTest::newRow("no person") << "Jane"
                                   << "Doe" << -1 << "";
    }
    void preparedByAndFooter() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, peopleID);
        QFETCH(QString, preparedBy);
        Driver d;
        session().CurrentUserFirstName = first;
        session().CurrentUserLastName = last;
        FakeReport r = personReport();
        // The names stand in another order than the driver sets them, and one is in capitals. This
        // shows that a parameter is found by its name, ignoring case, and not by its position:
        // PreparedBy is set first although it sits at index 2.
        r.parameters = {parameter(QStringLiteral("Other")), parameter(QStringLiteral("Footer")),
                        parameter(QStringLiteral("PREPAREDBY"))};
        d.print(QStringLiteral("Doctor.rpt"), r, 0, peopleID);
        QCOMPARE(d.boxes(), QStringList());
        const FakeReport& job = d.engine.jobReport(1);
        QCOMPARE(job.parameters[2].currentValue, preparedBy);
        QCOMPARE(job.parameters[1].currentValue, QStringLiteral("Kestrova Home"));
        QCOMPARE(job.parameters[0].currentValueSet, 0); // untouched
        const auto set = d.args(QStringLiteral("setNthParameterField"));
        QCOMPARE(set.size(), 2);
        // index, name, type, default-set flag, current-set flag, prompt
        QCOMPARE(set[0].mid(1, 6), (QVariantList{2, "PREPAREDBY", 4, 2, 1, QString()}));
    }

    void reportsWithoutParametersOrFormulasPrint() {
        Driver d;
        // A plain report has neither parameters nor formulas. A title is passed all the same, to
        // show that a report without a Title formula prints without it and raises nothing.
        FakeReport r = FakeReport::plain();
        r.tableLocations = {QStringLiteral("x.mdb")};
        d.print(QStringLiteral("Hospital.rpt"), r, 1, 12, {}, QStringLiteral("A Title"));
        QCOMPARE(d.boxes(), QStringList());
        QVERIFY(!d.engine.callNames().contains(QStringLiteral("setNthParameterField")));
        QVERIFY(d.engine.job(1)->started);
        QCOMPARE(d.engine.openJobCount(), 0);
    }

    void setReportParameterValues_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("boxes");
        // Texts are limited to 255 characters. One of 300 is cut to 252 and gets three dots, which
        // makes 255 again, while one of exactly 255 goes through whole.
        const QString x300(300, u'x');
        const QString y255(255, u'y');
        QTest::newRow("long text cut") << 4 << x300 << QString(252, u'x') + "..." << QStringList();
        QTest::newRow("255 whole") << 4 << y255 << y255 << QStringList();
        QTest::newRow("string trimmed") << 4 << "  a b  "
                                        << "a b" << QStringList();
        // Type 2 is handed on untouched, blanks included, whereas strings are trimmed and numbers
        // are read and written anew.
        QTest::newRow("boolean as given") << 2 << " 1"
                                          << " 1" << QStringList();
        QTest::newRow("number with letters") << 0 << "12abc"
                                             << "12" << QStringList();
        // Blanks inside a number are skipped and the letter behind it does not count, so " 1 2.5x"
        // becomes 12.5 and not 1. A text without any digits, as in the next row, gives 0.
        QTest::newRow("number with blanks") << 0 << " 1 2.5x"
                                            << "12.5" << QStringList();
        QTest::newRow("number empty") << 0 << ""
                                      << "0" << QStringList();
        QTest::newRow("number in the regional form") << 0 << "1234.5"
                                                     << "1,234.5" << QStringList();
        // The engine takes no such type: after the box, setting it fails as it would in use.
        QTest::newRow("unknown type") << 7 << "v"
                                      << "engine's" << QStringList{"New Parameter Type"};
    }
    void setReportParameterValues() {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, current);
        QFETCH(QStringList, boxes);
        Driver d;
        FakeReport r = personReport();
        r.parameters = {parameter(QStringLiteral("P"))};
        // A value is in place beforehand so that the unknown type can show that a refused call
        // leaves the parameter as it was.
        r.parameters[0].currentValue = QStringLiteral("engine's");
        d.engine.addReport(QStringLiteral("r"), r);
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));
        // For this type the box comes first and does not end the routine. The value still goes to
        // the engine, whose refusal is raised with its own code and words.
        if (type == 7) {
            const platform::Error e = expectError(
                [&] { SetReportParameter(d.engine, job, QStringLiteral(" p "), type, value, false, false); });
            QCOMPARE(e.number(), EngineErrorBase + errc::BadValue);
            QVERIFY2(e.description().contains(QStringLiteral("Parameter type 7 is not offered")),
                     qPrintable(e.description()));
        } else {
            // The name is passed in lower case with blanks around it and must still find "P", so
            // names are trimmed and compared without regard to case.
            SetReportParameter(d.engine, job, QStringLiteral(" p "), type, value, false, false);
        }
        QCOMPARE(d.engine.jobReport(job).parameters[0].currentValue, current);
        QCOMPARE(d.boxes(), boxes);
    }

    void setReportParameterNamesAndFailures() {
        Driver d;
        FakeReport r = personReport();
        // The parameter at index 0 has an empty name, so a plain comparison would match it when an
        // empty name is looked for further down. The one at index 1 carries a default value that
        // differs from the values passed.
        r.parameters = {parameter(QString()), parameter(QStringLiteral("A"), 4, QStringLiteral("dflt"))};
        d.engine.addReport(QStringLiteral("r"), r);
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));

        // A number for a name is questioned, then looked for like any name.
        SetReportParameter(d.engine, job, QStringLiteral("12"), 4, QStringLiteral("v"), true, false);
        QCOMPARE(d.boxes(), QStringList{"Need To Verify You Are Passing A Parameter Name, Not Number"});
        QCOMPARE(d.folder.boxes.last().style, 48);
        // The default value on request.
        SetReportParameter(d.engine, job, QStringLiteral("a"), 4, QStringLiteral("v"), false, true);
        QCOMPARE(d.engine.jobReport(job).parameters[1].currentValue, QStringLiteral("dflt"));

        // An empty name never matches.
        platform::Error e =
            expectError([&] { SetReportParameter(d.engine, job, QString(), 4, {}, false, false); });
        QCOMPARE(e.description(), QStringLiteral("Unable To Locate Parameter  In Report."));

        // Occurrences are counted from this call on, not from the start of the test, which has
        // already read parameters several times. The second read is index 1, and that is the
        // number in the message. "B" exists nowhere, so the search is sure to get that far.
        d.engine.failOn(QStringLiteral("getNthParameterField"), errc::IndexOutOfRange, 2);
        e = expectError([&] { SetReportParameter(d.engine, job, QStringLiteral("B"), 4, {}, true, false); });
        QCOMPARE(e.number(), EngineErrorBase + errc::IndexOutOfRange);
        QCOMPARE(e.description(), QStringLiteral("Error Retrieving Parameter Info For 1"));

        // Here the search succeeds and the write fails, so the message names the parameter and not
        // its index. The engine's code travels in the error number, as the base plus the code, and
        // not in the text.
        d.engine.failOn(QStringLiteral("setNthParameterField"), errc::BadValue);
        e = expectError([&] { SetReportParameter(d.engine, job, QStringLiteral("A"), 4, {}, true, false); });
        QCOMPARE(e.number(), EngineErrorBase + errc::BadValue);
        QCOMPARE(e.description(), QStringLiteral("Error Setting Report Parameter A."));

        d.engine.failOn(QStringLiteral("parameterFieldCount"), errc::NoSuchJob);
        e = expectError([&] { SetReportParameter(d.engine, job, QStringLiteral("A"), 4, {}, true, false); });
        QCOMPARE(e.description(), QStringLiteral("Error Retrieving Parameter Count"));

        // No parameters at all: nothing to find and nothing raised, even when one is required.
        FakeReport none = personReport();
        // With a count of zero the routine returns before it searches, so the flag that would
        // raise an error for a missing name has no effect.
        none.parameters.clear();
        d.engine.addReport(QStringLiteral("none"), none);
        const int bare = d.engine.openPrintJob(QStringLiteral("none"));
        SetReportParameter(d.engine, bare, QStringLiteral("Missing"), 4, {}, false, false);
    }

    void optionFormulas_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("shading");
        QTest::addColumn<QStringList>("formulas");
        // The title decides whether case notes appear: this one turns SuppressCaseNotes to false,
        // while "Record Face Sheet" in the next row leaves it true. HideNotes is written as true
        // in all four rows.
        QTest::newRow("face sheet with notes")
            << "Record Face Sheet With Notes" << 0
            << QStringList{"SuppressCaseNotes=false", "HideNotes=true", "enableshading=false",
                           "Title=\"Record Face Sheet With Notes\""};
        // With shading on the driver writes enableshanding and leaves enableshading alone. One of
        // the two is written per print, and which one depends on the preference.
        QTest::newRow("face sheet, shading on")
            << "Record Face Sheet" << 1
            << QStringList{"SuppressCaseNotes=true", "HideNotes=true", "enableshanding=true",
                           "Title=\"Record Face Sheet\""};
        // Shading counts as on for the value 1 and not for other non-zero values. The empty title
        // also shows that no Title formula is written, which leaves three texts here.
        QTest::newRow("shading 2 counts as off")
            << "" << 2 << QStringList{"SuppressCaseNotes=true", "HideNotes=true", "enableshading=false"};
        // Quotes are doubled first and the whole is put in quotes. The line break then closes the
        // literal, adds CHR(13) and opens a new literal. The two blanks at the end survive the
        // trimming because the closing quote stands behind them.
        QTest::newRow("quote and line break in a title")
            << "Jane's \"big\"\r\nlist  " << 0
            << QStringList{"SuppressCaseNotes=true", "HideNotes=true", "enableshading=false",
                           "Title=\"Jane's \"\"big\"\"\" & CHR(13) & \"list  \""};
    }
    void optionFormulas() {
        QFETCH(QString, title);
        QFETCH(int, shading);
        QFETCH(QStringList, formulas);
        Driver d;
        // Must come after the Driver is made, because its constructor sets the preference back to
        // 0.
        session().PrefEnableShading = shading;
        d.print(QStringLiteral("lisFaceSheet.rpt"), personReport(), 1, 12, {}, title);
        QCOMPARE(d.boxes(), QStringList());
        QCOMPARE(d.formulasSet(), formulas);
    }

    void formulasTheReportLacksAreSkipped() {
        Driver d;
        session().PrefEnableShading = 1;
        FakeReport r = personReport();
        // Only the off-case shading formula: it keeps its own text while shading is on.
        r.formulas = {{QStringLiteral("enableshading"), QStringLiteral("true")}};
        d.print(QStringLiteral("lisFaceSheet.rpt"), r, 0, 12, {}, QStringLiteral("T"));
        QCOMPARE(d.boxes(), QStringList());
        QCOMPARE(d.engine.jobReport(1).formulas.first().second, QStringLiteral("true"));
        QVERIFY(d.engine.job(1)->started);
    }

    void generalContactsGetTheFilterAndNoTitle() {
        Driver d;
        FakeReport r = personReport();
        r.formulas << std::pair{QStringLiteral("ReportFilter"), QStringLiteral("\"\"")};
        // For this report the title argument is the filter label and goes into ReportFilter. The
        // report has a Title formula as well, so its absence from the calls shows that the driver
        // chose to leave it alone.
        d.print(QStringLiteral("GeneralContact01.rpt"), r, 1, -1, {}, QStringLiteral("Type Is Equal To 'X'"));
        QCOMPARE(d.formulasSet().last(), QStringLiteral("ReportFilter=\"Type Is Equal To 'X'\""));
        QVERIFY(!d.formulasSet().join(u'|').contains(QStringLiteral("Title=")));

        // The name is compared exactly: another spelling is an ordinary report with a title.
        Driver other;
        // Making a second Driver puts its engine in place of the first one's, so from here on d
        // can be inspected but no longer printed with. The selection rules ignore the case of a
        // file name, but this rule does not.
        other.print(QStringLiteral("generalcontact01.rpt"), r, 1, -1, {}, QStringLiteral("F"));
        QCOMPARE(other.formulasSet().last(), QStringLiteral("Title=\"F\""));

        // Without the formula the print fails, and the engine's words say which formula.
        Driver missing;
        // Unlike the option formulas, ReportFilter is required: a list printed without its filter
        // label would not say what it leaves out. The box nests three parts: the driver's heading,
        // the failed step with code 510, and the engine's own explanation. The job is closed
        // without being started.
        missing.print(QStringLiteral("GeneralContact01.rpt"), personReport(), 1, -1, {}, QString());
        QCOMPARE(
            missing.boxes(),
            QStringList{"Unexpected Error " + QString::number(EngineErrorBase + errc::NoSuchFormula) +
                        " In PrintReport\r\n\r\n" +
                        crlf(crlf("Error in PrintReport", "Error Setting Formula For ReportFilter - 510"),
                             "The report has no formula ReportFilter")});
        QVERIFY(!missing.engine.job(1)->started);
        QCOMPARE(missing.engine.openJobCount(), 0);
    }

    void setReportFormulaOnAnInvalidText() {
        Driver d;
        FakeReport r = personReport();
        r.formulas = {{QStringLiteral("F"), QStringLiteral("old")}};
        d.engine.addReport(QStringLiteral("r"), r);
        // Rejects exactly "bad" and nothing else. The first call below passes the text with blanks
        // around it and is still refused, which shows that the text is trimmed before it is
        // checked.
        d.engine.formulaValid = [](const QString&, const QString& text) { return text != u"bad"; };
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));
        const auto text = [&] { return d.engine.jobReport(job).formulas.first().second; };

        // With the fallback and the error both switched off, an invalid text is dropped silently
        // and the formula keeps what it had.
        SetReportFormula(d.engine, job, QStringLiteral("F"), QStringLiteral(" bad "), false, false, "'E'",
                         false);
        QCOMPARE(text(), QStringLiteral("old"));
        // The flag before the fallback text switches the fallback on: the invalid text is replaced
        // by 'E'.
        SetReportFormula(d.engine, job, QStringLiteral("F"), QStringLiteral("bad"), false, true, "'E'",
                         false);
        QCOMPARE(text(), QStringLiteral("'E'"));
        // The last flag turns an invalid text into an error. The formula still keeps its previous
        // text, here the fallback from the call before, so a failed write leaves no half-made
        // state.
        const platform::Error e = expectError([&] {
            SetReportFormula(d.engine, job, QStringLiteral("F"), QStringLiteral("bad"), false, false, "'E'",
                             true);
        });
        QCOMPARE(e.number(), EngineErrorBase + errc::FormulaSyntax);
        QCOMPARE(e.description(), QStringLiteral("Invalid Formula Was Given For F - 511"));
        QCOMPARE(text(), QStringLiteral("'E'"));
        SetReportFormula(d.engine, job, QStringLiteral("F"), QStringLiteral("good"), false, false, "'E'",
                         true);
        QCOMPARE(text(), QStringLiteral("good"));
    }

    void formulaLineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // The result belongs inside a string literal. Each pair becomes a closing quote, CHR(13)
        // and an opening quote, so the caller has to supply the outermost quotes. Blanks at both
        // ends are trimmed.
        QTest::newRow("pair") << "  a\r\nb  "
                              << "a\" & CHR(13) & \"b";
        // Two pairs in a row leave an empty literal between them, which keeps the blank line in
        // the printed text.
        QTest::newRow("two pairs") << "a\r\n\r\nb"
                                   << "a\" & CHR(13) & \"\" & CHR(13) & \"b";
        QTest::newRow("lone breaks stay") << " a\rb\nc "
                                          << "a\rb\nc";
        QTest::newRow("plain") << "\"x\""
                               << "\"x\"";
    }
    void formulaLineBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(FormulaLineBreaks(text), result);
    }

    void formulaLineBreaksPositionsAre16Bit() {
        // The break stands at position 32767, counted from 1, which is the largest a signed 16-bit
        // number can hold. One more character in front moves it to 32768 and raises the overflow
        // error. The last 17 characters cover the replaced break with one letter on either side.
        QCOMPARE(FormulaLineBreaks(QString(32766, u'a') + "\r\nb").right(17),
                 QStringLiteral("a\" & CHR(13) & \"b"));
        const platform::Error e = expectError([] { FormulaLineBreaks(QString(32767, u'a') + "\r\nb"); });
        QCOMPARE(e.number(), OverflowErrorNumber);
    }

    void formulaStringLiteral() {
        // A quote inside the text is doubled, so it cannot end the literal early. An empty text
        // still gives a pair of quotes, which is a valid empty literal and not an empty formula.
        QCOMPARE(FormulaStringLiteral(QStringLiteral("O\"Brien")), QStringLiteral("\"O\"\"Brien\""));
        QCOMPARE(FormulaStringLiteral(QString()), QStringLiteral("\"\""));
    }

    void windowOptions_data() {
        QTest::addColumn<int>("dest");
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("options");
        QTest::newRow("print") << 0 << false << false;
        QTest::newRow("view") << 1 << true << true;
        QTest::newRow("to-do view") << 2 << true << true;
        // Any destination other than 0 opens a window in these rows, but the window options are
        // changed for 1 and 2 and not for -1.
        QTest::newRow("negative previews with the engine's options") << -1 << true << false;
    }
    void windowOptions() {
        QFETCH(int, dest);
        QFETCH(bool, window);
        QFETCH(bool, options);
        Driver d;
        d.print(QStringLiteral("Doctor.rpt"), personReport(), short(dest));
        QCOMPARE(d.boxes(), QStringList());
        const auto out = d.args(QStringLiteral("outputToWindow"));
        QCOMPARE(out.size(), window ? 1 : 0);
        QCOMPARE(d.args(QStringLiteral("outputToPrinter")).size(), window ? 0 : 1);
        if (window) {
            // The expected size is worked out from the screen the test runs on, because the driver
            // does the same: on a screen of 1920 by 1080 the last two measures are 1885 and 1045.
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            // Titled with what the pages are (the report's own title is empty here: its name),
            // never with the path of the report file.
            QCOMPARE(out.first().mid(1), (QVariantList{QStringLiteral("Doctor"), 20, 20, screen.width() - 35,
                                                       screen.height() - 35, 0, false}));
        }
        QCOMPARE(d.args(QStringLiteral("getWindowOptions")).size(), options ? 1 : 0);
        const auto set = d.args(QStringLiteral("setWindowOptions"));
        QCOMPARE(set.size(), options ? 1 : 0);
        if (options) // group tree and drill-down off, every other control on
            QCOMPARE(set.first().mid(1), (QVariantList{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        // The report must be complete before it runs, so the start has to come after the last
        // formula has been written.
        const QStringList calls = d.engine.callNames();
        QVERIFY(calls.indexOf(QStringLiteral("startPrintJob")) >
                calls.lastIndexOf(QStringLiteral("setFormula")));
    }

    void failuresAreReportedAndCloseEveryJob_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("description");
        // The number column is declared as long, and Qt Test requires the values of a row to have
        // the column's exact type. That is why the base is a long here and the plain numbers carry
        // an L.
        const long base = EngineErrorBase;
        // The data rows are built before there is a Driver, so the real folder is unknown at this
        // point. The test puts it in place of this marker before comparing.
        const QString path = QStringLiteral("<path>");
        QTest::newRow("engine") << "openEngine" << 1 << 9999L << "The Print Engine is not available.";
        QTest::newRow("report file") << "openPrintJob" << 1 << 9999L
                                     << crlf(path, "Appears To Be Missing Or Corrupt.");
        QTest::newRow("table count") << "tableCount" << 1 << 9999L << "Error Determing The Table Count - 502";
        QTest::newRow("table location")
            << "setNthTableLocation" << 1 << 9999L << "Error Setting Table Location - 502";
        // The second table count belongs to the subreport, the first to the main report. In the
        // same way the second log-on is the subreport's, and the second parameter written is
        // Footer, because PreparedBy goes first.
        QTest::newRow("subreport table count")
            << "tableCount" << 2 << 9999L << "Error Determing The Table Count - 502";
        QTest::newRow("subreport count")
            << "subreportCountInSection" << 1 << 9999L << "Retrieving Subreport Count - 502";
        QTest::newRow("group count") << "groupCount" << 1 << 9999L << "Retrieving Group Count - 502";
        QTest::newRow("subreport handle")
            << "nthSubreportInSection" << 1 << 9999L << "Retrieving SubReport Section Code Failed - 502";
        QTest::newRow("subreport name")
            << "getSubreportInfo" << 1 << 9999L << "Retrieving SubReport Section Name Failed - 502";
        QTest::newRow("subreport open") << "openSubreport" << 1 << 9999L << "Opening Subreport Failed.";
        QTest::newRow("log-on") << "setNthTableLogOnInfo" << 1 << 9999L
                                << "The Print Engine Log On Function Failed. - 502";
        QTest::newRow("subreport log-on")
            << "setNthTableLogOnInfo" << 2 << 9999L << "The Print Engine Log On Function Failed. - 502";
        // Steps that raise through the parameter and selection routines keep the engine's code in
        // the error number, here the base plus 502. The other steps use 9999 and, apart from the
        // opens, put the code at the end of the text.
        QTest::newRow("parameter count")
            << "parameterFieldCount" << 1 << base + 502 << "Error Retrieving Parameter Count";
        QTest::newRow("footer") << "setNthParameterField" << 2 << base + 502
                                << "Error Setting Report Parameter Footer.";
        QTest::newRow("selection") << "checkSelectionFormula" << 1 << base + 502
                                   << crlf("Error in SetReportSelections",
                                           crlf("502 - Error Setting Report Selection To",
                                                "{People.ID} = 12 And x"));
        QTest::newRow("output") << "outputToPrinter" << 1 << 9999L
                                << "The Print Engine Output Function Falied - 502";
        QTest::newRow("start") << "startPrintJob" << 1 << 9999L << "The Print Engine Failed - 502";
    }
    void failuresAreReportedAndCloseEveryJob() {
        QFETCH(QString, call);
        QFETCH(int, occurrence);
        QFETCH(long, number);
        QFETCH(QString, description);
        Driver d;
        FakeReport r = personReport();
        // The subreport sits in the report header so that the rows about subreport handles, names,
        // opening and log-on have something to fail on.
        r.sections[sectionCode(st::ReportHeader, 0, 0)].subreports = {QStringLiteral("S")};
        r.subreports.insert(QStringLiteral("S"), subreport());
        // Every row fails with the same code, 502, so the rows differ in the step that fails and
        // in how the driver words it. The failure has to be arranged before print, which runs the
        // whole job.
        d.engine.failOn(call, errc::NoSuchJob, occurrence);
        // The extra text ends in two blanks, and the selection row expects the formula in its
        // message without them.
        d.print(QStringLiteral("Insurance.rpt"), r, 0, 12, QStringLiteral(" And x  "));
        description.replace(QStringLiteral("<path>"), d.path(QStringLiteral("Insurance.rpt")));
        // Comparing the whole list also shows that a failure is told in one box and that no later
        // step adds another.
        QCOMPARE(d.boxes(),
                 QStringList{"Unexpected Error " + QString::number(number) + " In PrintReport\r\n\r\n" +
                             crlf("Error in PrintReport", description)});
        QCOMPARE(d.folder.boxes.last().style, 16);
        QCOMPARE(d.folder.boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        // Holds for failures inside a subreport too: both the subreport's job and the main job
        // have to be closed on the way out, or they would pile up in an engine that stays open.
        QCOMPARE(d.engine.openJobCount(), 0);
        QVERIFY(!d.engine.callNames().contains(QStringLiteral("startPrintJob")) || call == u"startPrintJob");
    }

    // The engine's own words for a failure follow its code: which file, formula or table, and why.
    void theEnginesWordsFollowItsCode_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("first");
        QTest::newRow("run") << "startPrintJob"
                             << "The Print Engine Failed - 562";
        QTest::newRow("output") << "outputToPrinter"
                                << "The Print Engine Output Function Falied - 562";
        QTest::newRow("log-on") << "setNthTableLogOnInfo"
                                << "The Print Engine Log On Function Failed. - 562";
        QTest::newRow("selection") << "checkSelectionFormula"
                                   << crlf("Error in SetReportSelections",
                                           crlf("562 - Error Setting Report Selection To",
                                                "{People.ID} = 12"));
    }
    void theEnginesWordsFollowItsCode() {
        QFETCH(QString, call);
        QFETCH(QString, first);
        Driver d;
        const QString words =
            QStringLiteral("The PDF file /out/print-0001.pdf could not be written: the folder "
                           "/out may not be written to.");
        // The failure carries a text of its own this time. Without one, as in the test before, the
        // message ends with the code or the step; with one, the text follows on a new line.
        d.engine.failOn(call, errc::OutputFailed, 1, words);
        d.print(QStringLiteral("Insurance.rpt"), personReport());
        QCOMPARE(d.boxes().size(), 1);
        // Only the end is compared, since the number and the heading in front differ from step to
        // step and are covered by the test before.
        QVERIFY2(d.boxes().first().endsWith(crlf(first, words)), qPrintable(d.boxes().first()));
    }

    void reportFolderAndDatabase() {
        Driver d;
        session().DatabaseSelector = QStringLiteral("Backup");
        d.print(QStringLiteral("Doctor.rpt"), personReport());
        // The selector picks the database file: "Active" gives KVHomeA.mdb and "Backup" gives
        // KVHomeB.mdb. The tables must be relocated and logged on to the same one, or the report
        // would open one file with the log-on of another.
        QCOMPARE(d.engine.jobReport(1).tableLocations.first(), d.path(QStringLiteral("KVHomeB.mdb")));
        QCOMPARE(d.args(QStringLiteral("setNthTableLogOnInfo")).first()[3].toString(),
                 QStringLiteral("KVHomeB.mdb"));

        Driver fixed;
        // This command line moves both the reports and the databases to a fixed folder. It is set
        // before print, so the report is registered under the path the driver will ask for. The
        // new Driver has put the selector back to "Active", hence KVHomeA.mdb again.
        session().CommandLine = QStringLiteral("interactive");
        fixed.print(QStringLiteral("Doctor.rpt"), personReport());
        QCOMPARE(fixed.args(QStringLiteral("openPrintJob")).first().first().toString(),
                 InteractiveFolder + QStringLiteral("Doctor.rpt"));
        QCOMPARE(fixed.engine.jobReport(1).tableLocations.first(),
                 InteractiveFolder + QStringLiteral("KVHomeA.mdb"));
    }

    void subreportWalkOrder() {
        Driver d;
        FakeReport r = personReport();
        r.groups = 2;
        // A subreport has to be entered twice: by name in its section, where the walk finds it,
        // and in the report's own table, from which it is opened.
        const auto place = [&](int type, int group, int section, QStringList names) {
            r.sections[sectionCode(type, group, section)].subreports = names;
            for (const QString& n : names)
                r.subreports.insert(n, subreport());
        };
        r.sections.clear();
        // The sections are filled in a different order from the walk, so the expected list can
        // come only from the walk itself.
        place(st::Details, 0, 0, {"D0a", "D0b"});
        place(st::Details, 0, 1, {"D1"});
        place(st::ReportHeader, 0, 0, {"RH"});
        place(st::PageFooter, 0, 0, {"PF"});
        place(st::PageHeader, 0, 0, {"PH"});
        place(st::ReportFooter, 0, 0, {"RF"});
        place(st::GroupFooter, 0, 0, {"GF0"});
        place(st::GroupHeader, 0, 0, {"GH0"});
        place(st::GroupHeader, 1, 0, {"GH1"});
        place(st::GroupFooter, 1, 0, {"GF1"});
        place(st::Details, 0, 3, {"Unreached"}); // after a gap: section 2 does not answer
        d.print(QStringLiteral("Doctor.rpt"), r);
        QCOMPARE(d.boxes(), QStringList());
        QStringList opened;
        for (const QVariantList& a : d.args(QStringLiteral("openSubreport")))
            opened << a[1].toString();
        // The areas that occur once come first, each header before its footer, then the detail
        // sections in order. Groups follow one at a time, header and footer of group 0 before
        // those of group 1.
        const QStringList walk{"RH", "RF", "PH", "PF", "D0a", "D0b", "D1", "GH0", "GF0", "GH1", "GF1"};
        QCOMPARE(opened, walk + walk); // once to relocate, once to log on
        QCOMPARE(d.engine.openJobCount(), 0);
    }

    void sectionCounts() {
        Driver d;
        FakeReport r = FakeReport::plain();
        // Section numbers repeat after 40, so numbers 40 to 44 land on the codes of sections 0 to
        // 4 and the report ends up with 40 distinct detail sections.
        for (int s = 0; s < 45; ++s)
            r.sections[sectionCode(st::Details, 0, s)] = {};
        r.groups = 26;
        // Group 25 shares its codes with group 0.
        r.sections[sectionCode(st::GroupHeader, 0, 0)].subreports = {QStringLiteral("G")};
        r.subreports.insert(QStringLiteral("G"), subreport());
        d.engine.addReport(QStringLiteral("r"), r);
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));
        // The count stops at 39 however many sections were filled in, which also keeps the walk
        // from running on forever through codes that repeat. An area without sections gives 0.
        QCOMPARE(GetSectionCount(d.engine, job, st::Details, 0), short(39));
        QCOMPARE(GetSectionCount(d.engine, job, st::GroupFooter, 3), short(0));
        d.engine.clearCalls();
        SetSubreportTableLocations(d.engine, job, QStringLiteral("/db.mdb"), true);
        // Groups are numbered 0 to 25, and 25 modulo 25 is 0, so group 25 finds the header of
        // group 0 again. Its one subreport is opened twice, which does no harm here because the
        // same location is written both times.
        QCOMPARE(d.args(QStringLiteral("openSubreport")).size(), 2); // groups 0 and 25

        // No groups and no subreports: the five areas are asked and nothing is opened.
        FakeReport bare = FakeReport::plain();
        d.engine.addReport(QStringLiteral("bare"), bare);
        const int plain = d.engine.openPrintJob(QStringLiteral("bare"));
        d.engine.clearCalls();
        LogOnSubreportTables(d.engine, plain, {}, QStringLiteral("KVHomeA.mdb"), {}, QStringLiteral("k"));
        QVERIFY(!d.engine.callNames().contains(QStringLiteral("openSubreport")));
        QVERIFY(!d.engine.callNames().contains(QStringLiteral("closePrintJob")));
        QCOMPARE(d.engine.callNames().count(QStringLiteral("subreportCountInSection")), 5);
    }

    void makeSectionCode_data() {
        QTest::addColumn<long>("type");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("code");
        QTest::newRow("details") << 4L << 0 << 0 << 4000;
        // The code is type times 1000 plus the group plus 25 times the section: 3000 + 3 + 50 =
        // 3053.
        QTest::newRow("group 3 section 2") << 3L << 3 << 2 << 3053;
        QTest::newRow("group 25 wraps") << 5L << 25 << 0 << 5000;
        // Sections are taken modulo 40 and groups modulo 25: section 41 becomes 1, which gives
        // 4000 + 25 = 4025.
        QTest::newRow("section 40 wraps") << 4L << 0 << 41 << 4025;
        // The remainder keeps the sign of the group, so -1 takes one off the type's thousand: 3000
        // - 1 = 2999.
        QTest::newRow("negative group keeps its sign") << 3L << -1 << 0 << 2999;
        // The highest group and section without wrapping add 24 + 975 = 999, so a code stays
        // within its type's thousand.
        QTest::newRow("largest") << 31L << 24 << 39 << 31999;
    }
    void makeSectionCode() {
        QFETCH(long, type);
        QFETCH(int, group);
        QFETCH(int, section);
        QFETCH(int, code);
        QCOMPARE(int(MakeSectionCode(type, short(group), short(section))), code);
        // The driver's routine and the engine's own function must agree, or the walk would ask for
        // the wrong sections. They are compared for types below 9 and groups from 0 up; in the
        // other rows this check repeats the one above.
        QCOMPARE(int(MakeSectionCode(type, short(group), short(section))),
                 type < 9 && group >= 0 ? sectionCode(int(type), group, section) : code);
    }
    void makeSectionCodeOverflows() {
        // 33 times 1000 is 33000, more than a signed 16-bit number holds, so an error is raised
        // instead of a wrapped code.
        const platform::Error e = expectError([] { MakeSectionCode(33, 0, 0); });
        QCOMPARE(e.number(), OverflowErrorNumber);
    }

    void tableLocationsKeepingFileNames() {
        Driver d;
        FakeReport r = FakeReport::plain();
        r.tableLocations = {QStringLiteral("/old/KVHomeA.mdb"), QStringLiteral("/x.mdb"),
                            QStringLiteral("bare.mdb")};
        d.engine.addReport(QStringLiteral("r"), r);
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));
        // With the flag off the new location is a folder and each table keeps its own file name,
        // so "/old/KVHomeA.mdb" becomes "/new/KVHomeA.mdb". The print itself uses the other form,
        // where the whole path is replaced.
        SetAllTableLocations(d.engine, job, QStringLiteral("/new/"), false);
        // A location without a separator past its second character goes to the folder alone.
        QCOMPARE(d.engine.jobReport(job).tableLocations, (QStringList{"/new/KVHomeA.mdb", "/new/", "/new/"}));
        // The folder and file start with a text so that the test can see them overwritten. A
        // location ending in a separator gives the folder in full and an empty file name.
        QString location, folder = QStringLiteral("kept"), file = QStringLiteral("kept");
        GetTableLocation(d.engine, job, 1, &location, &folder, &file);
        QCOMPARE(location, QStringLiteral("/new/"));
        QCOMPARE(folder, QStringLiteral("/new/"));
        QCOMPARE(file, QString());
        SetTableLocation(d.engine, job, 2, QStringLiteral("  /a/b.mdb  "));
        QCOMPARE(d.engine.jobReport(job).tableLocations[2], QStringLiteral("/a/b.mdb"));
        d.engine.failOn(QStringLiteral("getNthTableLocation"), errc::IndexOutOfRange);
        // The three results are optional and are left out here. The failed read raises the error
        // with code 520 at the end of the text.
        const platform::Error e = expectError([&] { GetTableLocation(d.engine, job, 9); });
        QCOMPARE(e.description(), QStringLiteral("Error Retrieving Table Location - 520"));
    }

    void logOnFailureGivesTheCodeOfJobZero() {
        Driver d;
        d.engine.addReport(QStringLiteral("r"), personReport());
        d.engine.openEngine();
        const int job = d.engine.openPrintJob(QStringLiteral("r"));
        d.engine.failOn(QStringLiteral("setNthTableLogOnInfo"), errc::LogOnFailed);
        // Clearing the recorded calls does not cancel the failure arranged just before, so the
        // list checked at the end holds the log-on attempt and what followed it.
        d.engine.clearCalls();
        const platform::Error e = expectError(
            [&] { LogOnTable(d.engine, job, {}, QStringLiteral("KVHomeA.mdb"), {}, QStringLiteral("k")); });
        QCOMPARE(e.number(), platform::ProgramError);
        QCOMPARE(e.description(), QStringLiteral("The Print Engine Log On Function Failed. - 530"));
        // After a failed log-on the code is asked for job 0 and not for the report's job, and it
        // is asked once. The engine answers with 530, the code of the failure.
        QCOMPARE(d.args(QStringLiteral("errorCode")), (QVector<QVariantList>{{0}}));
    }
};

// The application object created here must be a graphical one, because windowOptions measures the
// primary screen. The moc file is included below because the test class, with its Q_OBJECT, is
// declared in a source file and not in a header.
QTEST_MAIN(TestReportDriver)
#include "tst_reportdriver.moc"
