#pragma once

// The report engine as the program drives it: print jobs opened on report files, prepared
// (tables, log-on, parameters, selection, formulas), sent to the printer or a preview window and
// run. Every call answers honestly: a call the engine cannot carry out fails, and errorCode()
// says why. Nothing is accepted and ignored.
//
// Handles: print jobs and opened subreports are small positive numbers; 0 is never a job. A
// subreport job works on the subreport inside its parent job, so relocations, log-ons, formulas
// and selections made through it stay with the parent after it is closed.
//
// Section codes: type * 1000 + (group mod 25) + (section mod 40) * 25, with the area types of
// SectionType. Group 0 of a non-group area is the area itself.
//
// Checking seams, read when an engine is made:
//   KV_PRINTENGINE_TRACE=<file>    appends one line per engine call with its arguments to the
//                                  file; passwords and keys show as "***".
//   KV_PRINTENGINE_PDF_DIR=<folder> sends printer output to numbered PDF files in the folder
//                                  ("print-0001.pdf", "print-0002.pdf", ...) instead of a printer.

#include <QString>

class QWidget;

namespace platform::printengine {

// Engine error codes (errorCode()). 0 means no error.
namespace errc {
inline constexpr int None = 0;
inline constexpr int EngineNotOpen = 501;
inline constexpr int NoSuchJob = 502;
inline constexpr int ReportMissing = 503;    // the report file does not exist
inline constexpr int ReportUnreadable = 504; // not a report file of ours, or damaged
inline constexpr int NoSuchFormula = 510;
inline constexpr int FormulaSyntax = 511;   // a formula or selection that does not parse
inline constexpr int FormulaName = 512;     // an unknown field, formula, parameter or function
inline constexpr int FormulaType = 513;     // operands or arguments of the wrong type
inline constexpr int NotBoolean = 514;      // a selection or condition that is not true/false
inline constexpr int FormulaCycle = 515;    // formulas that refer to each other in a ring
inline constexpr int NoSuchHandle = 516;    // a text handle that is unknown or was read already
inline constexpr int IndexOutOfRange = 520; // a table or parameter number the report lacks
inline constexpr int BadValue = 521;        // a parameter value or type the engine cannot take
inline constexpr int LogOnFailed = 530;     // the database could not be opened with the log-on
inline constexpr int NoSuchSection = 540;
inline constexpr int NoSuchSubreport = 541;
inline constexpr int NotSupported = 550;     // an option or style this engine does not offer
inline constexpr int NoOutput = 560;         // started without an output set
inline constexpr int NoPrinter = 561;        // no default printer
inline constexpr int OutputFailed = 562;     // the printer or the PDF file refused the pages
inline constexpr int DataFailed = 570;       // reading the rows failed
inline constexpr int EvaluationFailed = 571; // a formula failed on a row (e.g. a division by 0)
inline constexpr int FunctionLibrary = 580;  // the report-function library could not be used
} // namespace errc

// Areas of a report, as used in section codes.
namespace SectionType {
inline constexpr int ReportHeader = 1;
inline constexpr int PageHeader = 2;
inline constexpr int GroupHeader = 3;
inline constexpr int Details = 4;
inline constexpr int GroupFooter = 5;
inline constexpr int PageFooter = 7;
inline constexpr int ReportFooter = 8;
} // namespace SectionType

// Value types of report parameters.
namespace ParameterType {
inline constexpr int Number = 0;
inline constexpr int Boolean = 2;
inline constexpr int String = 4;
} // namespace ParameterType

// Which controls a preview window offers. 1 shows, 0 hides.
struct WindowOptions {
    int groupTree = 0; // not offered by this engine: setting 1 fails
    int drillDown = 0; // not offered by this engine: setting 1 fails
    int navigation = 1;
    int cancelButton = 1; // a Cancel button closes the window (Escape too, as with Close)
    int printButton = 1;
    int exportButton = 1;
    int zoom = 1;
    int closeButton = 1;
    int progress = 1; // "Page n of m"
    int searchButton = 1;
    int printSetupButton = 1;
    int refreshButton = 1;
    bool operator==(const WindowOptions&) const = default;
};

// One report parameter. `valueType` is a ParameterType; the set flags are 1 when a value is
// there, 2 when it was handed in by the program.
struct ParameterInfo {
    int valueType = ParameterType::String;
    int defaultValueSet = 0;
    int currentValueSet = 0;
    QString name;
    QString prompt;
    QString defaultValue;
    QString currentValue;
    QString reportName; // "" for the main report
};

struct TableLocation {
    QString location; // the database file of the table: a full path, or one relative to the report
};

struct LogOnInfo {
    QString serverName;
    QString databaseName;
    QString userId;
    QString password; // the database key; never traced, shown or stored
};

struct SubreportInfo {
    QString name;
};

class PrintEngine {
public:
    virtual ~PrintEngine() = default;

    // Makes the engine ready; true also when it already was.
    virtual bool openEngine() = 0;
    // Closes every job still open. Preview windows stay until their user closes them.
    virtual void closeEngine() = 0;

    // Opens a job on a report file; 0 when the engine is closed or the file is missing or unreadable.
    virtual int openPrintJob(const QString& reportPath) = 0;
    virtual bool closePrintJob(int job) = 0;

    // Where the job goes when it runs.
    virtual bool outputToPrinter(int job, int copies) = 0;
    // A preview window at the given place and size (pixels); style 0 is the only style; a parent
    // makes the window modal to that window alone, none makes it a window of its own.
    virtual bool outputToWindow(int job, const QString& caption, int left, int top, int width, int height,
                                int style, QWidget* parent) = 0;
    virtual bool getWindowOptions(int job, WindowOptions& options) = 0;
    virtual bool setWindowOptions(int job, const WindowOptions& options) = 0;

    // Reads the data, lays the report out and prints it or fills the preview. With waitUntilDone
    // it returns when that is finished (this engine always finishes before returning).
    virtual bool startPrintJob(int job, bool waitUntilDone) = 0;

    // The code of the last failure of a job; job 0 gives the last failure of any call.
    virtual int errorCode(int job) = 0;
    // That failure in words: the report, the formula, table or file, and what is wrong ("" when
    // the engine has nothing to add to the code).
    virtual QString errorText(int job) = 0;

    virtual bool setSelectionFormula(int job, const QString& formula) = 0;
    // True when the selection parses, its names resolve and it gives true or false.
    virtual bool checkSelectionFormula(int job) = 0;

    // A handle on a copy of the present text of a formula, and its length; the copy is read once
    // with getHandleString.
    virtual bool getFormula(int job, const QString& name, int& textHandle, int& textLength) = 0;
    virtual bool getHandleString(int textHandle, QString& text, int maxLength) = 0;
    // Replaces the text of a formula that the report defines (names compare without case).
    virtual bool setFormula(int job, const QString& name, const QString& text) = 0;
    virtual bool checkFormula(int job, const QString& name) = 0;

    // -1 on failure.
    virtual int parameterFieldCount(int job) = 0;
    virtual bool getNthParameterField(int job, int index, ParameterInfo& info) = 0;
    virtual bool setNthParameterField(int job, int index, const ParameterInfo& info) = 0;

    // -1 on failure.
    virtual int tableCount(int job) = 0;
    virtual bool getNthTableLocation(int job, int table, TableLocation& location) = 0;
    virtual bool setNthTableLocation(int job, int table, const TableLocation& location) = 0;
    // Logs a table on; with propagate, every table of the job. The engine opens each table's
    // database file read-only with the password as key, so a wrong location or key fails here.
    virtual bool setNthTableLogOnInfo(int job, int table, const LogOnInfo& logOn, bool propagate) = 0;

    // -1 on failure.
    virtual int groupCount(int job) = 0;
    // False when the report has no such section.
    virtual bool sectionHeight(int job, int sectionCode, int& height) = 0;
    // -1 on failure.
    virtual int subreportCountInSection(int job, int sectionCode) = 0;
    // A subreport handle, 0 on failure.
    virtual int nthSubreportInSection(int job, int sectionCode, int index) = 0;
    virtual bool getSubreportInfo(int job, int subreportHandle, SubreportInfo& info) = 0;
    // A job on a subreport of `job`, 0 on failure.
    virtual int openSubreport(int job, const QString& name) = 0;
};

// Section code of an area section; see the top of this file.
inline int sectionCode(int type, int group, int section) {
    return type * 1000 + group % 25 + (section % 40) * 25;
}

} // namespace platform::printengine
