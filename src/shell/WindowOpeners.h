#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class Session;
class Workspace;

// The windows of the main window that belong to the subsystems. The program's start makes this
// table (src/app/ProgramWindows.cpp) and hands it to the main window, which opens them through it,
// so the main window names none of those subsystems. A window with no opener has its toolbar button
// and menu items disabled; a print request without one tells the asking window that printing is
// not available.
//
// Openers of child windows create the window, set it up for the person given and return it
// unshown; the main window adds it to its workspace and shows it. Openers of single windows
// (contacts, print chooser) return the one instance each time. Modal openers show their dialog
// and return when it closes. A window that asks for other windows is given the workspace; every window is
// given the session it works in.
struct WindowOpeners {
    // Child windows, a new instance at every opening.
    std::function<QWidget*(Session& session, Workspace& workspace, int peopleID)>
        records; // forRecords, fPeopleID set
    std::function<QWidget*(Session& session, Workspace& workspace, int peopleID, const QDateTime& date)>
        toDoList; // forToDoList
    std::function<QWidget*(Session& session, Workspace& workspace, int peopleID)>
        attachments; // forAttachments
    std::function<QWidget*(Session& session, const QString& type)>
        documents; // forDocumentsSimple, "RTF" or "Word"
    // True while a documents window of that type is open (RTFDocumentsOpen, WordDocumentsOpen).
    std::function<bool(const QString& type)> documentsOpen;

    // Single child windows.
    std::function<QWidget*(Session& session, Workspace& workspace)> contacts; // forContacts
    std::function<QWidget*(Session& session, int peopleID)>
        printChooser; // forPrint: fPeopleID set, SetCaption done
    // The print chooser as the record window's Print opens it: its forms tab in front.
    std::function<QWidget*(Session& session, int peopleID)> printForms;

    // Modal dialogs.
    std::function<void(Session& session, QWidget* parent)> codeTables;    // forSetup
    std::function<void(Session& session, QWidget* parent)> errorLogPrint; // forPrintErrorLog
    // forPrintGeneralContacts, its type filter offering `types` and "<ALL>".
    std::function<void(Session& session, QWidget* parent, const QStringList& types)> generalContactsPrint;
    // forPrintCaseNotes (see Workspace::printCaseNotes).
    std::function<void(Session& session, int peopleID, const QStringList& categories, const QString& category,
                       QWidget* parent)>
        caseNotesPrint;
    std::function<void(Session& session, QWidget* parent, const QString& fDB)>
        databaseUtilities;                                                // forDatabaseUtilities
    std::function<void(Session& session, QWidget* parent)> backupWarning; // forBackupWarning

    // The report driver's PrintReport (see Workspace::printReport).
    std::function<void(Session& session, int dest, const QString& reportFile, int peopleID,
                       const QString& extraSelection, const QString& reportTitle, const QString& notesOption)>
        printReport;

    // Alerts: the hidden polling (forTimer), the alert window forAlerts and the release of alert
    // holds. Without them there are no alerts to show or release.
    // Starts the polling (loading it again changes nothing); the alert window it shows goes to a
    // to-do list through the workspace.
    std::function<void(Session& session, Workspace& workspace)> loadAlertPolling;
    std::function<void()> unloadAlertPolling;
    std::function<void()> unloadAlerts;
    // Frees the alerts this screen holds (at exit).
    std::function<void(Session& session)> clearAlertHolds;
    // Frees the alerts held by screens that are gone, and those an older version held for the
    // user (at start-up, after the log-in has forgotten the screens that are gone).
    std::function<void(Session& session)> releaseAbandonedAlertHolds;
};
