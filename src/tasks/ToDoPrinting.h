#pragma once

#include <QString>

#include <functional>

// Where the to-do list hands its report: the report driver's PrintReport(Dest, ReportFile,
// PeopleID, ExtraSelection, ReportTitle, NotesOption). The printing subsystem fills it in when it
// starts; until it does, View and Print say that printing is not available.
namespace tasks {

using PrintReportFunction =
    std::function<void(int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                       const QString& reportTitle, const QString& notesOption)>;

PrintReportFunction& toDoPrintReport();

inline const QString PrintingNotAvailable = QStringLiteral("Printing is not available yet.");

// Hands the report to the driver, or tells the user that printing is not there yet.
void PrintToDoReport(int dest, int peopleID, const QString& selection);

} // namespace tasks
