#pragma once

#include <QString>

class Workspace;

// The to-do report: handed to the report driver's PrintReport(Dest, ReportFile, PeopleID,
// ExtraSelection, ReportTitle, NotesOption) through the workspace.
namespace tasks {

inline const QString PrintingNotAvailable = QStringLiteral("Printing is not available yet.");

// Hands the report to the driver, or tells the user that printing is not there (no workspace, or
// one without the report driver) in a box captioned `title`.
void PrintToDoReport(Workspace* workspace, int dest, int peopleID, const QString& selection,
                     const QString& title);

} // namespace tasks
