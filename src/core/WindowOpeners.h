#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The windows of the main window that belong to other subsystems. Each subsystem registers how to
// open its windows when the program starts (src/app/main.cpp); the main window and the log-in
// window call them through here, so the core links none of those subsystems. A window with no
// opener registered has its toolbar button and menu items disabled.
//
// Openers of child windows create the window, set it up for the person given and return it
// unshown; the main window adds it to its workspace and shows it. Openers of single windows
// (contacts, print chooser) return the one instance each time. Modal openers show their dialog
// and return when it closes.
struct WindowOpeners {
    // Child windows, a new instance at every opening.
    std::function<QWidget*(int peopleID)> records;                         // forRecords, fPeopleID set
    std::function<QWidget*(int peopleID, const QDateTime& date)> toDoList; // forToDoList
    std::function<QWidget*(int peopleID)> attachments;                     // forAttachments
    std::function<QWidget*(const QString& type)> documents; // forDocumentsSimple, "RTF" or "Word"
    // True while a documents window of that type is open (RTFDocumentsOpen, WordDocumentsOpen).
    std::function<bool(const QString& type)> documentsOpen;

    // Single child windows.
    std::function<QWidget*()> contacts;                 // forContacts
    std::function<QWidget*(int peopleID)> printChooser; // forPrint: fPeopleID set, SetCaption done

    // Modal dialogs.
    std::function<void(QWidget* parent)> codeTables;    // forSetup
    std::function<void(QWidget* parent)> errorLogPrint; // forPrintErrorLog
    // forPrintGeneralContacts, its type filter offering `types` and "<ALL>".
    std::function<void(QWidget* parent, const QStringList& types)> generalContactsPrint;
    std::function<void(QWidget* parent, const QString& fDB)> databaseUtilities; // forDatabaseUtilities
    std::function<void(QWidget* parent)> backupWarning;                         // forBackupWarning

    // Alerts: the alert window forAlerts and the release of alert holds (the hidden polling window
    // is loaded through SetAlertTimerHandlers). Without them there are no alerts to show or release.
    std::function<void()> unloadAlerts;
    // Frees the alerts this screen holds (at exit).
    std::function<void()> clearAlertHolds;
    // Frees the alerts held by screens that are gone, and those an older version held for the
    // user (at start-up, after the log-in has forgotten the screens that are gone).
    std::function<void(const QString& userID)> releaseAbandonedAlertHolds;
};

// Set (true) on a child window while the main window closes it as it shuts down, so that the child
// can tell that close from the user's own close of it (which may ask a question).
inline constexpr char UnloadByCodeProperty[] = "unloadByCode";

// The registered openers; empty members until a subsystem fills them in.
WindowOpeners& windowOpeners();
