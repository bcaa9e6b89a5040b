/*
 * Runs one report from file to printer or preview window through the print engine. PrintReport
 * opens the job, points its tables at the database, sets parameters, selection and formulas,
 * chooses the output and starts the job, in that order. Failures are raised as errors inside
 * HandleErrors, except a missing printer, which gets a message and an outcome of its own. The
 * engine is shared by the whole program and can be replaced through SetReportPrintEngine; PrintJob
 * closes the job on each way out.
 */
#include "ReportDriver.h"

#include "PrintSelections.h"
#include "ReportEngineRoutines.h"

#include "platform/printengine/PageModel.h"
#include "platform/printengine/ReportEngine.h"
#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <memory>

using platform::CrLf;
using platform::Error;
using platform::ProgramError;
namespace ParameterType = platform::printengine::ParameterType;
using platform::printengine::PrintEngine;
using platform::printengine::WindowOptions;
namespace mb = platform::mb;

namespace {

// Not owned here; null means that the program's own engine is used.
PrintEngine* g_engine = nullptr;

PrintEngine& ownEngine() {
    // Built on first use and kept until the program ends. The message handler is set within the
    // initialiser, so no caller gets the engine without it.
    static std::unique_ptr<platform::printengine::ReportEngine> engine = [] {
        auto e = std::make_unique<platform::printengine::ReportEngine>();
        // The report-function library's boxes are the program's boxes.
        e->setMessageHandler([](const QString& caption, const QString& text, int style) {
            // The handler receives the caption first, whereas MsgBox takes it last.
            platform::MsgBox(text, style, caption);
        });
        return e;
    }();
    return *engine;
}

// Reports whose record selection is the person's, by lower-cased file name.
const QStringList& personReports() {
    // Kept in lower case because SetReportSelections lowers the file name before looking it up; a
    // name added with a capital would not be found.
    static const QStringList names = {
        QStringLiteral("personalinformation.rpt"),
        QStringLiteral("familymedical.rpt"),
        QStringLiteral("insurance.rpt"),
        QStringLiteral("familycontact.rpt"),
        QStringLiteral("doctor.rpt"),
        QStringLiteral("officevisit.rpt"),
        QStringLiteral("hospital.rpt"),
        QStringLiteral("specialcontacts.rpt"),
        QStringLiteral("lisfacesheet.rpt"),
        QStringLiteral("medicalhistory.rpt"),
        QStringLiteral("medications.rpt"),
        QStringLiteral("lismedications.rpt"),
    };
    return names;
}

// Reports that take their whole selection from the caller.
const QStringList& callerSelectedReports() {
    // For these the person's condition stays empty, so the caller's text must be a complete
    // selection that does not start with " And ".
    static const QStringList names = {
        QStringLiteral("todo.rpt"),
        QStringLiteral("note01.rpt"),
        QStringLiteral("errorlog.rpt"),
        QStringLiteral("generalcontact01.rpt"),
    };
    return names;
}

// The inner quotes are part of the value: read as a formula, it is a string literal.
const QString FormulaErrorText = QStringLiteral("'Formula Error'");

// The preview fills the screen but for a margin.
QSize previewSize() {
    constexpr int margin = 35;
    // primaryScreen needs a QGuiApplication. Without one, or without a screen, 1024 by 768 is
    // assumed, which gives 989 by 733.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    return {size.width() - margin, size.height() - margin};
}

// Closes the print job when PrintReport ends, whichever way it ends.
class PrintJob {
public:
    explicit PrintJob(PrintEngine& engine) : m_engine(engine) {}
    // The handle is still 0 when the job could not be opened, and then there is nothing to close.
    ~PrintJob() {
        if (handle)
            m_engine.closePrintJob(handle);
    }
    // A copy would close the same job a second time.
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    int handle = 0;

private:
    PrintEngine& m_engine;
};

// The form's title as the report prints it: its formula "Title" where that is one text (the
// caller's title, or the report's own), else the report file's name.
QString FormTitle(PrintEngine& engine, int job, const QString& reportFile) {
    int handle = 0;
    int length = 0;
    QString text;
    // The engine gives the formula's text in two steps: getFormula yields a handle and a length,
    // and getHandleString reads the text with them. If either fails, or the formula is more than
    // one literal, the file name is used.
    if (engine.getFormula(job, QStringLiteral("Title"), handle, length) &&
        engine.getHandleString(handle, text, length))
        if (const auto value = FormulaStringValue(text); value && !value->simplified().isEmpty())
            return value->simplified();
    // Drops the last extension: "Note01.rpt" gives "Note01".
    return QFileInfo(reportFile).completeBaseName();
}

} // namespace

// An engine set from outside comes first; the program's own is not even created as long as one is
// set.
PrintEngine& ReportPrintEngine() {
    return g_engine ? *g_engine : ownEngine();
}

// The caller keeps ownership and must keep the engine alive while it is set. Passing nullptr
// returns to the program's own engine.
void SetReportPrintEngine(PrintEngine* engine) {
    g_engine = engine;
}

void CloseReportEngine() {
    // Acts on the engine in force at this moment, so an engine that was replaced earlier is not
    // reached from here.
    ReportPrintEngine().closeEngine();
}

QString ReportFolder() {
    // PrintReport puts file names directly behind this path, so it has to end with its separator.
    return WorkOutInstallFolder();
}

QString PreparedByText(const SessionState& user, long peopleID) {
    // Just -1 leaves the text empty; a person number of 0 still names the user.
    if (peopleID == -1)
        return {};
    // Trimming removes the joining space when one of the names is empty, and a user with neither
    // name is shown by the user ID.
    const QString name = (user.CurrentUserFirstName + u' ' + user.CurrentUserLastName).trimmed();
    return name.isEmpty() ? user.CurrentUserID : name;
}

void SetReportSelections(PrintEngine& engine, int printJob, const QString& reportFile, long peopleID,
                         const QString& extraSelection) {
    platform::passingOn(platform::errorIn(QStringLiteral("SetReportSelections")), [&] {
        // The returns below also leave the caller's extra selection unused for a "div" report.
        const QString lower = reportFile.toLower();
        // Reports named "div..." keep their own selection.
        if (lower.startsWith(QLatin1String("div")))
            return;
        QString clause;
        if (personReports().contains(lower))
            clause = QStringLiteral("{People.ID} = ") + QString::number(peopleID);
        else if (!callerSelectedReports().contains(lower))
            platform::MsgBox(QStringLiteral("New Selection Needed For ") + reportFile, mb::OkOnly);
        // lisMedications.rpt for person 12 with the active medications selection becomes
        // "{People.ID} = 12 And {@DateEnded} = ''". A report in neither list gets the message and
        // then goes on with the extra selection alone.
        SetSelectionFormula(engine, printJob, clause + extraSelection);
    });
}

void SetReportOptionFormulas(PrintEngine& engine, int printJob, const QString& reportTitle,
                             const QString& notesOption, int enableShading) {
    // The texts are formulas, so true and false stand without quotes: they are Boolean values
    // there, not strings. Both options are matched in lower case, so "Record Face Sheet With
    // Notes" as title sets SuppressCaseNotes to false.
    const auto set = [&](const QString& name, const QString& text) {
        SetReportFormula(engine, printJob, name, text, true, false, FormulaErrorText, false);
    };
    set(QStringLiteral("SuppressCaseNotes"), reportTitle.toLower().contains(QLatin1String("with notes"))
                                                 ? QStringLiteral("false")
                                                 : QStringLiteral("true"));
    set(QStringLiteral("HideNotes"), notesOption.toLower().contains(QLatin1String("notes"))
                                         ? QStringLiteral("false")
                                         : QStringLiteral("true"));
    // The two cases write two differently named formulas; the report files rely on both names.
    if (enableShading == 1)
        set(QStringLiteral("enableshanding"), QStringLiteral("true"));
    else
        set(QStringLiteral("enableshading"), QStringLiteral("false"));
}

QString NoPrinterMessage() {
    return platform::printengine::NoPrinterSetUp + CrLf + CrLf +
           QStringLiteral(
               "To keep a report, or to print it elsewhere, choose View: the preview's \"Export to "
               "PDF...\" saves it as a PDF file.");
}

PrintOutcome PrintReport(Session& session, short dest, const QString& reportFile, long peopleID,
                         const QString& extraSelection, const QString& reportTitle,
                         const QString& notesOption) {
    // Taken once, so that the whole job, its closing included, uses the same engine even if
    // another is set meanwhile.
    PrintEngine& engine = ReportPrintEngine();
    // Declared outside the error handling, so the job is still open when the code below asks the
    // engine for its error number and words, and is closed when the function returns.
    PrintJob job(engine);
    bool noPrinter = false;
    // No printer is no fault of the program's: said in words, once, and not logged.
    const auto printerMissing = [&] {
        // A preview is ruled out at once, and another printing fault gives false too, so the
        // caller goes on to raise it as an error.
        if (dest != 0 || engine.errorCode(job.handle) != platform::printengine::errc::NoPrinter)
            return false;
        // The early return that follows raises no error, so this flag is what tells the case apart
        // from a finished report.
        noPrinter = true;
        platform::MsgBox(NoPrinterMessage(), mb::Information, session.AppTitle);
        return true;
    };
    const bool done = HandleErrors(QStringLiteral("PrintReport"), session.AppTitle, [&] {
        platform::passingOn(platform::errorIn(QStringLiteral("PrintReport")), [&] {
            if (!engine.openEngine())
                throw Error(ProgramError, QStringLiteral("The Print Engine is not available."));

            const QString folder = ReportFolder();
            const QString reportPath = folder + reportFile;
            // The first character of the selector picks the database file: a selector "Abc" gives
            // KVHomeA.mdb.
            const QString databaseName =
                QStringLiteral("KVHome") + session.DatabaseSelector.left(1) + QStringLiteral(".mdb");
            const QString databasePath = folder + databaseName;

            job.handle = engine.openPrintJob(reportPath);
            // A handle of 0 means that the engine could not open the report; PrintJob then has
            // nothing to close.
            if (job.handle == 0)
                throw Error(ProgramError,
                            reportPath + CrLf + QStringLiteral("Appears To Be Missing Or Corrupt."));

            // Subreports have tables of their own, so both the location and the log-on are done
            // once for the main report and once for them.
            SetAllTableLocations(engine, job.handle, databasePath, true);
            SetSubreportTableLocations(engine, job.handle, databasePath, true);
            const QString key = DatabaseKey();
            LogOnTable(engine, job.handle, QString(), databaseName, QString(), key);
            LogOnSubreportTables(engine, job.handle, QString(), databaseName, QString(), key);

            SetReportParameter(engine, job.handle, QStringLiteral("PreparedBy"), ParameterType::String,
                               PreparedByText(session, peopleID), true, false);
            SetReportParameter(engine, job.handle, QStringLiteral("Footer"), ParameterType::String,
                               session.AppTitle, true, false);
            SetReportSelections(engine, job.handle, reportFile, peopleID, extraSelection);
            SetReportOptionFormulas(engine, job.handle, reportTitle, notesOption, session.PrefEnableShading);

            // Titles go into the formulas as string literals: a quote in them prints as a quote.
            QString title = reportTitle;
            // In this report the caller's title describes the filter and goes into the
            // "ReportFilter" formula. Clearing it keeps the step below from replacing the report's
            // own "Title".
            if (reportFile == GeneralContactReport) {
                SetReportFormula(engine, job.handle, QStringLiteral("ReportFilter"),
                                 FormulaStringLiteral(title), false, false, FormulaErrorText, false);
                title.clear();
            }
            // With no title from the caller the report's own formula stays as it is, and FormTitle
            // reads that one.
            if (!title.isEmpty())
                SetReportFormula(engine, job.handle, QStringLiteral("Title"), FormulaStringLiteral(title),
                                 true, false, FormulaErrorText, false);

            bool output = false;
            // This chooses where the pages go; the job itself runs at startPrintJob below.
            if (dest == 0) {
                output = engine.outputToPrinter(job.handle, 1);
            } else {
                const QSize size = previewSize();
                // FormTitle reads the "Title" formula back from the job, so this must come after
                // the formula has been set, or the caller's title would be missing from the
                // preview.
                const QString document =
                    DocumentTitle(session.connection(), FormTitle(engine, job.handle, reportFile), peopleID);
                output = engine.outputToWindow(job.handle, document, 20, 20, size.width(), size.height(), 0,
                                               nullptr);
            }
            // Asked before the error is raised, since a missing printer is to end the report
            // quietly after its message.
            if (!output && printerMissing())
                return;
            if (!output)
                throw Error(ProgramError, QStringLiteral("The Print Engine Output Function Falied - ") +
                                              QString::number(engine.errorCode(job.handle)) +
                                              EngineFault(engine, job.handle));

            if (dest >= 1) {
                WindowOptions options;
                // The present options are read first and then changed, so settings not named below
                // keep the engine's values.
                engine.getWindowOptions(job.handle, options);
                options.groupTree = 0;
                options.drillDown = 0;
                options.navigation = 1;
                options.cancelButton = 1;
                options.printButton = 1;
                options.exportButton = 1;
                options.zoom = 1;
                options.closeButton = 1;
                options.progress = 1;
                options.searchButton = 1;
                options.printSetupButton = 1;
                options.refreshButton = 1;
                engine.setWindowOptions(job.handle, options);
            }

            // The engine's words say which report, formula, table or file failed and why.
            const bool started = engine.startPrintJob(job.handle, true);
            // Choosing the printer may succeed and the lack of one show up only at the start, so
            // the question is asked again here.
            if (!started && printerMissing())
                return;
            if (!started)
                throw Error(ProgramError, QStringLiteral("The Print Engine Failed - ") +
                                              QString::number(engine.errorCode(job.handle)) +
                                              EngineFault(engine, job.handle));
        });
    });
    // Comes before `done`, which reflects errors alone and would not show that the printer was
    // missing.
    if (noPrinter)
        return PrintOutcome::NoPrinter;
    return done ? PrintOutcome::Done : PrintOutcome::Failed;
}
