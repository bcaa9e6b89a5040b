#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class Session;
class forPrint;

// Opening the print windows: the main window's openers are these (src/app/ProgramWindows.cpp), and
// the other subsystems' windows reach them through the workspace.

// The one print chooser, loaded in `session` when none is open (one that is open keeps the session
// it was loaded in), set to the person and captioned; unshown.
forPrint* OpenPrintChooser(Session& session, int peopleID);
// The print chooser while it is loaded, else nullptr.
forPrint* PrintChooserIfOpen();
// The record window's Print: the chooser for the person on its "Forms" tab, unshown (the main
// window shows it modeless with the focus).
forPrint* OpenPrintChooserForms(Session& session, int peopleID);

// The modal print windows, printing in `session`; each returns when it is closed.
void ShowPrintCaseNotes(Session& session, int peopleID, const QStringList& categories,
                        const QString& category, QWidget* parent);
void ShowPrintErrorLog(Session& session, QWidget* parent);
void ShowPrintGeneralContacts(Session& session, QWidget* parent, const QStringList& types);
