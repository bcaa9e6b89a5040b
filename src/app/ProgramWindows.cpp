/*
 * Fills the table of functions through which windows, reports and alert polling are started, so
 * that its user needs none of the headers included here. Some entries are plain functions; others
 * are lambdas that adapt the arguments or carry an object that must live on between calls. Such
 * objects are held by shared pointers captured by value, so they last as long as any copy of an
 * entry that uses them.
 */
#include "ProgramWindows.h"

#include "codetables/forSetup.h"
#include "contacts/ContactsWindows.h"
#include "contacts/forDocumentsSimple.h"
#include "maintenance/MaintenanceWindows.h"
#include "printing/PrintingWindows.h"
#include "printing/ReportDriver.h"
#include "printing/forPrint.h"
#include "records/RecordWindows.h"
#include "records/sections/SectionDescriptions.h"
#include "services/Session.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDoList.h"

#include <memory>

WindowOpeners ProgramWindows() {
    WindowOpeners o;
    // The installers are made once, when this entry is set, and passed to every record window
    // opened through it.
    o.records = [sections = records::sections::SectionInstallers()](Session& session, Workspace& workspace,
                                                                    int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, sections);
    };
    o.toDoList = OpenToDoList;
    o.attachments = OpenAttachments;
    // The windows one of a kind at a time belong to the openers, which the program keeps for its run.
    auto contacts = std::make_shared<ContactsWindows>();
    // Shares one ContactsWindows with the next two entries, so documentsOpen asks the same object
    // that opened the documents.
    o.documents = [contacts](Session& session, const QString& type) {
        return contacts->openDocuments(session, type);
    };
    o.documentsOpen = [contacts](const QString& type) { return contacts->documentsWindowOpen(type); };
    o.contacts = [contacts](Session& session, Workspace& workspace) {
        return contacts->openContacts(session, workspace);
    };
    auto chooser = std::make_shared<PrintChooserWindow>();
    // Both print entries use the same chooser object; separate ones would not know of each other's
    // window.
    o.printChooser = [chooser](Session& session, int peopleID) { return chooser->open(session, peopleID); };
    o.printForms = [chooser](Session& session, int peopleID) {
        return chooser->openForms(session, peopleID);
    };

    o.codeTables = ShowCodeTables;
    o.errorLogPrint = ShowPrintErrorLog;
    o.generalContactsPrint = ShowPrintGeneralContacts;
    o.caseNotesPrint = ShowPrintCaseNotes;
    o.databaseUtilities = ShowDatabaseUtilities;
    o.backupWarning = ShowBackupWarning;
    o.printReport = [](Session& session, int dest, const QString& reportFile, int peopleID,
                       const QString& extraSelection, const QString& reportTitle,
                       const QString& notesOption) {
        // The destination is narrowed from int, so it must fit in a short.
        PrintReport(session, static_cast<short>(dest), reportFile, peopleID, extraSelection, reportTitle,
                    notesOption);
    };

    // The alert window and its polling belong to the openers, which the program keeps for its run.
    auto alerts = std::make_shared<AlertWatch>();
    // The three alert entries must share one AlertWatch, so that unloading reaches the polling and
    // the window that loading started.
    o.loadAlertPolling = [alerts](Session& session, Workspace& workspace) {
        alerts->loadPolling(session, &workspace);
    };
    o.unloadAlertPolling = [alerts] { alerts->unloadPolling(); };
    o.unloadAlerts = [alerts] { alerts->unloadWindow(); };
    o.clearAlertHolds = [](Session& session) { ReleaseAlertHolds(session.connection()); };
    // The user is read from the session at each call, not when the entry is made, so this follows
    // whoever is current by then.
    o.releaseAbandonedAlertHolds = [](Session& session) {
        ReleaseAbandonedHolds(session.connection(), session.CurrentUserID);
    };
    return o;
}
