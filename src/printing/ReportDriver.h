#pragma once

// The report driver: the one way the windows print or preview a report.
//
//   PrintReport(session, dest, "Note01.rpt", peopleID, selection, title, "");
//
// `dest` 0 prints on the default printer, any other value previews (1 and above also set the
// preview's buttons); `peopleID` -1 for reports without a person, 0 (BlankPeopleID) for blank
// forms; `extraSelection` is appended to the record selection (the whole selection for ToDo.rpt,
// Note01.rpt, ErrorLog.rpt and GeneralContact01.rpt); `reportTitle` fills the formula "Title" (for
// GeneralContact01.rpt the formula "ReportFilter") and decides whether the face sheet shows the
// notes; `notesOption` is "" from every caller. The session printing gives the user who prepared it,
// the footer (its AppTitle), the database and the shading preference. A preview is titled with the
// form's title as it prints and the person's name (DocumentTitle), which its PDF export takes as its
// title and proposes as the file's name. PrintReport reports its own
// failures and returns normally, saying how it ended: a caller printing several reports stops at
// the first that finds no printer, so that one message stands for them all.
//
// Callers that put a value (a code, a type, a date text) into a selection quote it with
// FormulaStringLiteral (ReportEngineRoutines.h), so a quote in the value cannot change the selection.

#include "platform/printengine/PrintEngine.h"

#include <QString>

class Session;
struct SessionState;

// Report files the driver selects on by person.
inline const QString GeneralContactReport = QStringLiteral("GeneralContact01.rpt");

// How a PrintReport ended. Whatever it is, the user has been told what needs telling.
enum class PrintOutcome {
    Done,
    NoPrinter, // printing was asked for and no printer is set up: said in NoPrinterMessage, not logged
    Failed,    // reported as an error
};

PrintOutcome PrintReport(Session& session, short dest, const QString& reportFile, long peopleID,
                         const QString& extraSelection, const QString& reportTitle,
                         const QString& notesOption);

// What the user is told when there is no printer to print on: nothing was printed, and the preview
// (View) saves a report as a PDF file.
QString NoPrinterMessage();

// Sets the record selection: "{People.ID} = " + peopleID for the person reports, nothing for the
// reports that get their whole selection from the caller, then extraSelection. A name starting
// with "div" keeps the report's own selection.
void SetReportSelections(platform::printengine::PrintEngine& engine, int printJob, const QString& reportFile,
                         long peopleID, const QString& extraSelection);
// Sets "SuppressCaseNotes", "HideNotes" and the shading formula (`enableShading`: PrefEnableShading);
// formulas the report lacks are skipped.
void SetReportOptionFormulas(platform::printengine::PrintEngine& engine, int printJob,
                             const QString& reportTitle, const QString& notesOption, int enableShading);

// The folder the reports and the database they print from lie in, with a trailing separator.
QString ReportFolder();
// "PreparedBy": the logged-in user's name ("" for reports without a person).
QString PreparedByText(const SessionState& user, long peopleID);

// The program's report engine, made on first use. The print chooser closes it when it unloads
// (CloseReportEngine); PrintReport opens it again at every print.
platform::printengine::PrintEngine& ReportPrintEngine();
void CloseReportEngine();
// Puts another engine in place (tests install a recording engine); nullptr goes back to the
// program's own. The caller keeps ownership.
void SetReportPrintEngine(platform::printengine::PrintEngine* engine);
