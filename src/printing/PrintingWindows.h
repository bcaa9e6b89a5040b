#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class forPrint;

// Opening the print windows: the main window's openers are these (src/app/ProgramWindows.cpp), and
// the other subsystems' windows reach them through the workspace.

// The one print chooser, loaded when none is open, set to the person and captioned; unshown.
forPrint* OpenPrintChooser(int peopleID);
// The print chooser while it is loaded, else nullptr.
forPrint* PrintChooserIfOpen();
// The record window's Print: the chooser for the person on its "Forms" tab, unshown (the main
// window shows it modeless with the focus).
forPrint* OpenPrintChooserForms(int peopleID);

// The modal print windows; each returns when it is closed.
void ShowPrintCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                        QWidget* parent);
void ShowPrintErrorLog(QWidget* parent);
void ShowPrintGeneralContacts(QWidget* parent, const QStringList& types);
