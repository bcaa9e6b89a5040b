// The recording engine that tests of the report driver use: calls and arguments in order,
// answers from reports described in code, failures on request.
#include "platform/printengine/RecordingEngine.h"

#include <QTest>

using namespace platform::printengine;

class TestRecordingEngine : public QObject {
    Q_OBJECT
private slots:
    void recordsAndAnswers() {
        RecordingEngine engine;
        auto report = RecordingEngine::FakeReport::plain();
        report.tableLocations = {"a.mdb", "b.mdb"};
        report.formulas = {{"Title", "\"Old\""}};
        report.parameters = {ParameterInfo{ParameterType::String, 0, 0, "PreparedBy", "", "", "", ""}};
        auto sub = std::make_shared<RecordingEngine::FakeReport>();
        sub->tableLocations = {"c.mdb"};
        report.subreports.insert("Meds", sub);
        report.sections[sectionCode(SectionType::Details, 0, 0)].subreports = {"Meds"};
        engine.addReport("/r/List.rpt", report);

        QCOMPARE(engine.openPrintJob("/r/List.rpt"), 0); // engine closed
        QVERIFY(engine.openEngine());
        QCOMPARE(engine.openPrintJob("/r/Missing.rpt"), 0);
        QCOMPARE(engine.errorCode(0), errc::ReportMissing);
        const int job = engine.openPrintJob("/r/List.rpt");
        QVERIFY(job);
        QCOMPARE(engine.tableCount(job), 2);
        QVERIFY(engine.setNthTableLocation(job, 1, TableLocation{"/db/KVHomeA.mdb"}));
        QVERIFY(engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "KVHomeA.mdb", "", "secret"}, true));
        QCOMPARE(engine.jobReport(job).tableLocations, QStringList({"a.mdb", "/db/KVHomeA.mdb"}));
        QCOMPARE(engine.jobReport(job).logOns.value(1).databaseName, QStringLiteral("KVHomeA.mdb"));

        const int code = sectionCode(SectionType::Details, 0, 0);
        QCOMPARE(engine.subreportCountInSection(job, code), 1);
        SubreportInfo info;
        QVERIFY(engine.getSubreportInfo(job, engine.nthSubreportInSection(job, code, 0), info));
        const int s = engine.openSubreport(job, info.name);
        QVERIFY(engine.setNthTableLocation(s, 0, TableLocation{"/db/KVHomeA.mdb"}));
        QVERIFY(engine.closePrintJob(s));
        QCOMPARE(engine.jobReport(job).subreports["Meds"]->tableLocations, QStringList({"/db/KVHomeA.mdb"}));

        int handle = 0, length = 0;
        QVERIFY(engine.getFormula(job, "title", handle, length));
        QVERIFY(engine.setFormula(job, "Title", "\"New\""));
        QString old;
        QVERIFY(engine.getHandleString(handle, old, length));
        QCOMPARE(old, QStringLiteral("\"Old\""));
        QVERIFY(!engine.setFormula(job, "HideNotes", "true"));
        QCOMPARE(engine.errorCode(job), errc::NoSuchFormula);
        engine.formulaValid = [](const QString&, const QString& text) { return text != "bad"; };
        QVERIFY(engine.setFormula(job, "Title", "bad"));
        QVERIFY(!engine.checkFormula(job, "Title"));

        QVERIFY(engine.outputToWindow(job, "cap", 20, 20, 500, 400, 0, nullptr));
        QVERIFY(engine.startPrintJob(job, true));
        QVERIFY(engine.closePrintJob(job));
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
        QCOMPARE(engine.calls()[names.indexOf("setNthTableLocation")].args,
                 QVariantList({job, 1, QStringLiteral("/db/KVHomeA.mdb")}));
    }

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
        QCOMPARE(engine.errorCode(0), 530);
        QCOMPARE(engine.groupCount(job), 0);
        engine.failOn("groupCount", 5);
        QCOMPARE(engine.groupCount(job), -1);
        engine.failOn("startPrintJob", 9);
        QVERIFY(engine.outputToPrinter(job, 1));
        QVERIFY(!engine.startPrintJob(job, true));
        QVERIFY(!engine.job(job)->started);
    }
};

QTEST_MAIN(TestRecordingEngine)
#include "tst_recordingengine.moc"
