// The recording engine that tests of the report driver use: calls and arguments in order,
// answers from reports described in code, failures on request, and the report engine's refusals.
#include "platform/printengine/RecordingEngine.h"
#include "platform/printengine/ReportEngine.h"

#include <QTest>

#include <functional>

using namespace platform::printengine;

// A call on an engine, given a job and a subreport job of it; false when the engine refused it.
using EngineCall = std::function<bool(PrintEngine&, int job, int subreport)>;
// The table of refusesWhatTheReportEngineRefuses has a column of this type, and QtTest takes only
// column types declared to Qt's meta-object system.
Q_DECLARE_METATYPE(EngineCall)

class TestRecordingEngine : public QObject {
    Q_OBJECT
private slots:
    // Takes one job from a refused open to its close, and reads back after each step what the
    // engine kept, first in the job's own report and at the end in the list of calls.
    void recordsAndAnswers() {
        RecordingEngine engine;
        auto report = RecordingEngine::FakeReport::plain();
        report.tableLocations = {"a.mdb", "b.mdb"};
        report.formulas = {{"Title", "\"Old\""}};
        report.parameters = {ParameterInfo{ParameterType::String, 0, 0, "PreparedBy", "", "", "", ""}};
        auto sub = std::make_shared<RecordingEngine::FakeReport>();
        sub->tableLocations = {"c.mdb"};
        // The subreport is put in twice: under its name in the report, and by that name in the
        // section where it stands. The steps below find it through the section and then open it by
        // name.
        report.subreports.insert("Meds", sub);
        report.sections[sectionCode(SectionType::Details, 0, 0)].subreports = {"Meds"};
        engine.addReport("/r/List.rpt", report);

        QCOMPARE(engine.openPrintJob("/r/List.rpt"), 0); // engine closed
        QVERIFY(engine.openEngine());
        // Now the engine is open, so the 0 comes from the path. There is no job to ask about the
        // failure, so the error is read with job 0.
        QCOMPARE(engine.openPrintJob("/r/Missing.rpt"), 0);
        QCOMPARE(engine.errorCode(0), errc::ReportMissing);
        const int job = engine.openPrintJob("/r/List.rpt");
        QVERIFY(job);
        QCOMPARE(engine.tableCount(job), 2);
        // Tables count from 0, so index 1 changes "b.mdb" and must leave "a.mdb" as it was.
        QVERIFY(engine.setNthTableLocation(job, 1, TableLocation{"/db/KVHomeA.mdb"}));
        // Given for table 0 with true as the last argument, the log-on must reach table 1 as well,
        // which is where it is read back.
        QVERIFY(engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "KVHomeA.mdb", "", "secret"}, true));
        QCOMPARE(engine.jobReport(job).tableLocations, QStringList({"a.mdb", "/db/KVHomeA.mdb"}));
        QCOMPARE(engine.jobReport(job).logOns.value(1).databaseName, QStringLiteral("KVHomeA.mdb"));

        const int code = sectionCode(SectionType::Details, 0, 0);
        QCOMPARE(engine.subreportCountInSection(job, code), 1);
        SubreportInfo info;
        QVERIFY(engine.getSubreportInfo(job, engine.nthSubreportInSection(job, code, 0), info));
        // An open subreport has a job number of its own, which the table calls and closePrintJob
        // take like any other. What is set through it must still be in the parent job's report
        // after it is closed.
        const int s = engine.openSubreport(job, info.name);
        QVERIFY(engine.setNthTableLocation(s, 0, TableLocation{"/db/KVHomeA.mdb"}));
        QVERIFY(engine.closePrintJob(s));
        QCOMPARE(engine.jobReport(job).subreports["Meds"]->tableLocations, QStringList({"/db/KVHomeA.mdb"}));

        int handle = 0, length = 0;
        // The report names this formula "Title", so "title" shows that case does not matter in the
        // lookup. The call gives a handle and a length, and getHandleString turns these into the
        // text.
        QVERIFY(engine.getFormula(job, "title", handle, length));
        // The formula changes between taking the handle and reading it. The handle must still give
        // "Old", the text as it was when getFormula was called.
        QVERIFY(engine.setFormula(job, "Title", "\"New\""));
        QString old;
        QVERIFY(engine.getHandleString(handle, old, length));
        QCOMPARE(old, QStringLiteral("\"Old\""));
        // Setting a formula never adds one: a name that the report does not have is refused.
        QVERIFY(!engine.setFormula(job, "HideNotes", "true"));
        QCOMPARE(engine.errorCode(job), errc::NoSuchFormula);
        // The test decides here which formula texts are valid. setFormula still takes the bad
        // text, and only checkFormula turns it down, so a caller that skips the check hears of no
        // failure.
        engine.formulaValid = [](const QString&, const QString& text) { return text != "bad"; };
        QVERIFY(engine.setFormula(job, "Title", "bad"));
        QVERIFY(!engine.checkFormula(job, "Title"));

        QVERIFY(engine.outputToWindow(job, "cap", 20, 20, 500, 400, 0, nullptr));
        QVERIFY(engine.startPrintJob(job, true));
        QVERIFY(engine.closePrintJob(job));
        // The closed job can still be looked up, so a test can see where the output went after the
        // code it tests has closed everything.
        QCOMPARE(engine.job(job)->output, QStringLiteral("window"));
        QVERIFY(engine.job(job)->started);
        QCOMPARE(engine.openJobCount(), 0);

        // The log-on is recorded without its password.
        for (const auto& c : engine.calls())
            for (const QVariant& a : c.args)
                QVERIFY(a.toString() != QStringLiteral("secret"));
        const QStringList names = engine.callNames();
        QCOMPARE(names.first(), QStringLiteral("openPrintJob"));
        QCOMPARE(names.count("openSubreport"), 1);
        // calls() and callNames() run in step, so an index into one serves the other. indexOf
        // finds the first setNthTableLocation, the one for table 1 of the main job and not the
        // later one for the subreport.
        QCOMPARE(engine.calls()[names.indexOf("setNthTableLocation")].args,
                 QVariantList({job, 1, QStringLiteral("/db/KVHomeA.mdb")}));
    }

    // The third argument of failOn chooses which call fails: 2 spares the first and the third, 0
    // fails every one. A requested failure reports the code it was given.
    void failsOnRequest() {
        RecordingEngine engine;
        engine.addReport("r.rpt", RecordingEngine::FakeReport::plain());
        engine.openEngine();
        const int job = engine.openPrintJob("r.rpt");
        engine.failOn("sectionHeight", 777, 2); // the second call only
        int h = 0;
        QVERIFY(engine.sectionHeight(job, sectionCode(SectionType::Details, 0, 0), h));
        QVERIFY(!engine.sectionHeight(job, sectionCode(SectionType::Details, 0, 0), h));
        QCOMPARE(engine.errorCode(job), 777);
        QVERIFY(engine.sectionHeight(job, sectionCode(SectionType::Details, 0, 0), h));
        engine.failOn("setNthTableLogOnInfo", 530, 0); // every call
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{}, true));
        QVERIFY(!engine.setNthTableLogOnInfo(job, 0, LogOnInfo{}, true));
        // Job 0 gives the last failure too, though the refused call was made on a real job.
        QCOMPARE(engine.errorCode(0), 530);
        QCOMPARE(engine.groupCount(job), 0);
        // Without a third argument the next call fails, even though groupCount has already
        // answered once. A failed count is -1, since 0 is a true answer for a report without
        // groups.
        engine.failOn("groupCount", 5);
        QCOMPARE(engine.groupCount(job), -1);
        engine.failOn("startPrintJob", 9);
        // The output is chosen first because a start without output is refused anyway, and the
        // check below would then pass without failOn.
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(!engine.startPrintJob(job, true));
        QVERIFY(!engine.job(job)->started);
    }

    // What the report engine refuses, the recording engine refuses with the same code and words,
    // so that code tested against it meets what it meets in use. The recording engine's report
    // has the shape of the fixture Listing.rpt.
    void refusesWhatTheReportEngineRefuses_data() {
        using Call = EngineCall;
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("code");
        // The parameter type Call turns each lambda into an EngineCall before it goes into the
        // row. QtTest compares the type of every value with its column, and a bare lambda has a
        // type of its own.
        const auto row = [](const char* name, Call call, int code) { QTest::newRow(name) << call << code; };
        row(
            "no copies", [](PrintEngine& e, int j, int) { return e.outputToPrinter(j, 0); }, errc::BadValue);
        row(
            "subreport to the printer", [](PrintEngine& e, int, int s) { return e.outputToPrinter(s, 1); },
            errc::NotSupported);
        row(
            "window style",
            [](PrintEngine& e, int j, int) { return e.outputToWindow(j, "c", 0, 0, 9, 9, 1, nullptr); },
            errc::NotSupported);
        // Only one of the two sizes is 0, which is enough for a refusal.
        row(
            "window without a size",
            [](PrintEngine& e, int j, int) { return e.outputToWindow(j, "c", 0, 0, 0, 9, 0, nullptr); },
            errc::BadValue);
        row(
            "group tree",
            [](PrintEngine& e, int j, int) {
                WindowOptions o;
                o.groupTree = 1;
                return e.setWindowOptions(j, o);
            },
            errc::NotSupported);
        row(
            "started without output", [](PrintEngine& e, int j, int) { return e.startPrintJob(j, true); },
            errc::NoOutput);
        row(
            "subreport started", [](PrintEngine& e, int, int s) { return e.startPrintJob(s, true); },
            errc::NotSupported);
        // The length from getFormula is the least room that will do, so one less is refused.
        // Should getFormula itself fail, the call would also return false, but with another code,
        // and the row would fail.
        row(
            "text longer than the room",
            [](PrintEngine& e, int j, int) {
                int handle = 0, length = 0;
                QString text;
                return e.getFormula(j, "Title", handle, length) &&
                       e.getHandleString(handle, text, length - 1);
            },
            errc::BadValue);
        // A handle is good for one read. The first read gives it up, so the second finds no such
        // handle.
        row(
            "text read twice",
            [](PrintEngine& e, int j, int) {
                int handle = 0, length = 0;
                QString text;
                return e.getFormula(j, "Title", handle, length) && e.getHandleString(handle, text, length) &&
                       e.getHandleString(handle, text, length);
            },
            errc::NoSuchHandle);
        row(
            "no such formula", [](PrintEngine& e, int j, int) { return e.setFormula(j, "Nothing", "1"); },
            errc::NoSuchFormula);
        // The report has parameters 0 and 1, so 2 is the first index past the end.
        row(
            "no such parameter",
            [](PrintEngine& e, int j, int) {
                ParameterInfo p;
                return e.getNthParameterField(j, 2, p);
            },
            errc::IndexOutOfRange);
        // Builds a call that reads parameter 0, overwrites its type, name and value, and writes it
        // back, so the other fields stay as the engine gave them. The inner lambda captures by
        // copy because it runs long after this one has returned.
        const auto setParameter = [](int type, const char* name, const char* value) {
            return [=](PrintEngine& e, int j, int) {
                ParameterInfo p;
                e.getNthParameterField(j, 0, p);
                p.valueType = type;
                p.name = QString::fromLatin1(name);
                p.currentValue = QString::fromLatin1(value);
                p.currentValueSet = 1;
                return e.setNthParameterField(j, 0, p);
            };
        };
        row("parameter type", setParameter(7, "PreparedBy", "x"), errc::BadValue);
        // Footer is a parameter of the report, but at index 1. Writing it to index 0 is refused
        // because the name must belong to the parameter at that index.
        row("parameter of another name", setParameter(ParameterType::String, "Footer", "x"), errc::BadValue);
        row("number that is none", setParameter(ParameterType::Number, "preparedby", "abc"), errc::BadValue);
        row(
            "no such table",
            [](PrintEngine& e, int j, int) {
                TableLocation t;
                return e.getNthTableLocation(j, 1, t);
            },
            errc::IndexOutOfRange);
        // The location is a single space, so a blank one counts as none.
        row(
            "table without a location",
            [](PrintEngine& e, int j, int) { return e.setNthTableLocation(j, 0, TableLocation{" "}); },
            errc::BadValue);
        row(
            "no such section",
            [](PrintEngine& e, int j, int) {
                int h = 0;
                return e.sectionHeight(j, sectionCode(SectionType::Details, 0, 5), h);
            },
            errc::NoSuchSection);
        // openSubreport returns a job number, and 0 means refused, so the comparison makes it the
        // bool that the table expects.
        row(
            "no such subreport", [](PrintEngine& e, int j, int) { return e.openSubreport(j, "Notes") != 0; },
            errc::NoSuchSubreport);
        // The result of closing is not looked at. If the job stayed open, outputToPrinter would
        // succeed and the row would fail on that.
        row(
            "closed job",
            [](PrintEngine& e, int j, int) {
                e.closePrintJob(j);
                return e.outputToPrinter(j, 1);
            },
            errc::NoSuchJob);
    }
    // Each row gets two new engines with a job and a subreport job open, so nothing that one row
    // sets or closes reaches the next.
    void refusesWhatTheReportEngineRefuses() {
        QFETCH(EngineCall, call);
        QFETCH(int, code);
        const QString path = QStringLiteral(KV_TEST_FIXTURES_DIR "/Listing.rpt");
        ReportEngine real;
        RecordingEngine recording;
        // The rows count on this shape: one table, two parameters with PreparedBy first, a formula
        // Title and a subreport Meds. A change here or in the fixture has to be matched in the
        // other and in the indexes the rows use.
        auto fake = RecordingEngine::FakeReport::plain();
        fake.tableLocations = {"old.mdb"};
        fake.formulas = {{"Title", "\"Everyone\""}, {"enableshading", "false"}};
        fake.parameters = {
            ParameterInfo{ParameterType::String, 0, 0, "PreparedBy", "", "", "", ""},
            ParameterInfo{ParameterType::String, 1, 0, "Footer", "", "Default footer", "", ""}};
        fake.subreports.insert("Meds", std::make_shared<RecordingEngine::FakeReport>());
        fake.sections[sectionCode(SectionType::Details, 0, 0)].subreports = {"Meds"};
        recording.addReport(path, fake);
        QStringList texts;
        // The order matters: texts[0] holds the words of the report engine and texts[1] those of
        // the recording engine. The casts give both pointers one type, without which the braced
        // list has none.
        for (PrintEngine* engine :
             {static_cast<PrintEngine*>(&real), static_cast<PrintEngine*>(&recording)}) {
            QVERIFY(engine->openEngine());
            const int job = engine->openPrintJob(path);
            QVERIFY(job);
            const int subreport = engine->openSubreport(job, "Meds");
            QVERIFY(subreport);
            QVERIFY(!call(*engine, job, subreport));
            // The last failure of any call says what was refused.
            QCOMPARE(engine->errorCode(0), code);
            texts << engine->errorText(0);
        }
        // Two empty texts would be equal too, so the report engine must have said something before
        // the two are compared.
        QVERIFY(!texts[0].isEmpty());
        QCOMPARE(texts[1], texts[0]);
    }
};

QTEST_MAIN(TestRecordingEngine)
#include "tst_recordingengine.moc"
