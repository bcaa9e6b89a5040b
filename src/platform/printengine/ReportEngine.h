#pragma once

#include "EngineRules.h"
#include "FunctionLibrary.h"
#include "PageModel.h"
#include "PrintEngine.h"
#include "ReportRun.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

namespace platform::printengine {

struct JobReport;
class PreviewWindow;

// The engine that reads our report files, reads their rows from the program's database files
// (read-only) and prints them, writes them to PDF or shows them in a preview window.
class ReportEngine : public PrintEngine {
public:
    ReportEngine();
    ~ReportEngine() override;

    // Options the host sets in code.
    // The folder the report-function library is loaded from; by default "ReportFunctions" beside
    // the program.
    void setFunctionLibraryFolder(const QString& folder) { m_libraryFolder = folder; }
    QString functionLibraryFolder() const { return m_libraryFolder; }
    // Message boxes the report-function library asks for.
    void setMessageHandler(MessageHandler handler) { m_messages = std::move(handler); }

    // The pages of the last run of a job (empty before it ran).
    const PageModel* lastPages(int job) const;
    // The pages of the most recent run of any job, also after its job was closed.
    std::shared_ptr<const PageModel> lastRun() const { return m_lastRun; }
    // The preview windows still open.
    QList<PreviewWindow*> previewWindows() const;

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

private:
    struct Job;
    Job* job(int handle);
    bool fail(int job, int code, const QString& message);
    bool fail(int job, const FormulaError& error);
    bool fail(int job, const rules::Refusal& refusal);
    void trace(const QString& call, const QStringList& args);
    std::shared_ptr<FunctionLibrary> library(QString& error);

    bool m_open = false;
    int m_nextJob = 1;
    int m_nextHandle = 1;
    std::map<int, std::unique_ptr<Job>> m_jobs;
    QHash<int, QString> m_texts; // formula text handles
    struct SubreportRef {
        std::shared_ptr<JobReport> parent;
        QString name;
    };
    QHash<int, SubreportRef> m_subreportHandles;
    int m_lastError = 0;
    QString m_lastErrorText;
    QString m_libraryFolder;
    MessageHandler m_messages;
    std::shared_ptr<FunctionLibrary> m_library;
    QString m_tracePath;
    QString m_pdfFolder;
    QList<QPointer<PreviewWindow>> m_previews;
    std::shared_ptr<const PageModel> m_lastRun;
    // Read-only connections shared by the log-ons, checks and runs of the jobs while the engine is open.
    ConnectionCache m_connections;
};

} // namespace platform::printengine
