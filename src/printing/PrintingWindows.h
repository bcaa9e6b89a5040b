#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class Session;
class forPrint;

// Opening the print windows: the main window's openers are these (src/app/ProgramWindows.cpp), and
// the other subsystems' windows reach them through the workspace.

// The one print chooser, kept by its owner (the program's window openers).
class PrintChooserWindow {
public:
    // The chooser, loaded in `session` when none is open (one that is open keeps the session it was
    // loaded in), set to the person and captioned; unshown.
    forPrint* open(Session& session, int peopleID);
    // The record window's Print: the chooser for the person on its "Forms" tab, unshown (the main
    // window shows it modeless with the focus).
    forPrint* openForms(Session& session, int peopleID);
    // The chooser while it is loaded, else nullptr.
    forPrint* ifOpen() const;

private:
    QPointer<forPrint> m_chooser;
};

// The modal print windows, printing in `session`; each returns when it is closed.
void ShowPrintCaseNotes(Session& session, int peopleID, const QStringList& categories,
                        const QString& category, QWidget* parent);
void ShowPrintErrorLog(Session& session, QWidget* parent);
void ShowPrintGeneralContacts(Session& session, QWidget* parent, const QStringList& types);
