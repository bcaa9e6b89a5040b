#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class forPrint;

// Opening the print windows. The main window reaches them through its openers (registered here);
// the record window and the to-do list through their printing hooks, which the program start
// points at the functions below.
void RegisterPrintingWindows();

// The one print chooser, loaded when none is open, set to the person and captioned; unshown.
forPrint* OpenPrintChooser(int peopleID);
// The print chooser while it is loaded, else nullptr.
forPrint* PrintChooserIfOpen();
// The record window's Print: the chooser for the person on its "Forms" tab, shown modeless in the
// main window with the focus.
void ShowPrintChooserForms(int peopleID);

// The modal print windows; each returns when it is closed.
void ShowPrintCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                        QWidget* parent);
void ShowPrintErrorLog(QWidget* parent);
void ShowPrintGeneralContacts(QWidget* parent, const QStringList& types);
