#pragma once

// An engine for tests of code that drives one: it records every call with its arguments, answers
// from reports described in code, and fails the calls it is told to fail. It refuses what the
// report engine refuses, in the same words (EngineRules.h).

#include "EngineRules.h"
#include "PrintEngine.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

namespace platform::printengine {

class RecordingEngine : public PrintEngine {
public:
    struct Call {
        QString name; // the method's name, e.g. "setFormula"
        QVariantList args;
    };
    struct FakeSection {
        int height = 100;
        QStringList subreports; // names of the subreports placed in it
    };
    struct FakeReport {
        QVector<ParameterInfo> parameters;
        QVector<std::pair<QString, QString>> formulas; // name, text
        QStringList tableLocations;
        QVector<LogOnInfo> logOns; // per table, as logged on (filled by the engine)
        int groups = 0;
        QMap<int, FakeSection> sections; // by section code
        QString selection;
        QMap<QString, std::shared_ptr<FakeReport>> subreports; // by name
        // A report with sections for every area (one each) and no subreports.
        static FakeReport plain();
    };

    // Reports that openPrintJob knows, by path; any other path fails as a missing file.
    void addReport(const QString& path, const FakeReport& report);
    // The state of a job (also after it was closed) for checking what was set.
    FakeReport& jobReport(int job);

    // Fails the `occurrence`-th next call of that name (1 = the next one; 0 = every one from now)
    // with the code; errorCode then gives it, and errorText the text.
    void failOn(const QString& call, int code, int occurrence = 1, const QString& text = {});
    // Decides checkFormula and checkSelectionFormula; by default every text is valid.
    std::function<bool(const QString& name, const QString& text)> formulaValid;
    std::function<bool(const QString& selection)> selectionValid;

    const QVector<Call>& calls() const { return m_calls; }
    QStringList callNames() const;
    void clearCalls() { m_calls.clear(); }
    bool isOpen() const { return m_open; }
    int openJobCount() const;

    bool openEngine() override;
    void closeEngine() override;
    int openPrintJob(const QString& reportPath) override;
    bool closePrintJob(int job) override;
    bool outputToPrinter(int job, int copies) override;
    bool outputToWindow(int job, const QString& caption, int left, int top, int width, int height, int style,
                        QWidget* parent) override;
    bool getWindowOptions(int job, WindowOptions& options) override;
    bool setWindowOptions(int job, const WindowOptions& options) override;
    bool startPrintJob(int job, bool waitUntilDone) override;
    int errorCode(int job) override;
    QString errorText(int job) override;
    bool setSelectionFormula(int job, const QString& formula) override;
    bool checkSelectionFormula(int job) override;
    bool getFormula(int job, const QString& name, int& textHandle, int& textLength) override;
    bool getHandleString(int textHandle, QString& text, int maxLength) override;
    bool setFormula(int job, const QString& name, const QString& text) override;
    bool checkFormula(int job, const QString& name) override;
    int parameterFieldCount(int job) override;
    bool getNthParameterField(int job, int index, ParameterInfo& info) override;
    bool setNthParameterField(int job, int index, const ParameterInfo& info) override;
    int tableCount(int job) override;
    bool getNthTableLocation(int job, int table, TableLocation& location) override;
    bool setNthTableLocation(int job, int table, const TableLocation& location) override;
    bool setNthTableLogOnInfo(int job, int table, const LogOnInfo& logOn, bool propagate) override;
    int groupCount(int job) override;
    bool sectionHeight(int job, int sectionCode, int& height) override;
    int subreportCountInSection(int job, int sectionCode) override;
    int nthSubreportInSection(int job, int sectionCode, int index) override;
    bool getSubreportInfo(int job, int subreportHandle, SubreportInfo& info) override;
    int openSubreport(int job, const QString& name) override;

    // Per job: what output was chosen and whether it ran.
    struct JobState {
        std::shared_ptr<FakeReport> report;
        bool open = true;
        bool subreport = false;
        QString output; // "", "printer" or "window"
        WindowOptions options;
        bool started = false;
        int error = 0;
        QString errorText;
    };
    const JobState* job(int handle) const;

private:
    // Records the call; true when it is to fail (the code is then set).
    bool record(const QString& name, const QVariantList& args, int job);
    bool failJob(int job, int code, const QString& text = {});
    bool failJob(int job, const rules::Refusal& refusal) { return failJob(job, refusal.code, refusal.text); }
    JobState* live(int job);

    bool m_open = false;
    QVector<Call> m_calls;
    QHash<QString, FakeReport> m_reports;
    std::map<int, JobState> m_jobs;
    int m_nextJob = 1;
    int m_nextHandle = 1;
    QHash<int, QString> m_texts;
    QHash<int, std::pair<int, QString>> m_subreportHandles; // handle -> job, name
    struct Failure {
        QString call;
        int code;
        int countdown; // 0 = always
        QString text;
    };
    QVector<Failure> m_failures;
    int m_lastError = 0;
    QString m_lastErrorText;
};

} // namespace platform::printengine
