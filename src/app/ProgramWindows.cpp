#include "ProgramWindows.h"

#include "codetables/forSetup.h"
#include "contacts/ContactsWindows.h"
#include "contacts/forDocumentsSimple.h"
#include "core/maintenance/MaintenanceWindows.h"
#include "core/services/Session.h"
#include "printing/PrintingWindows.h"
#include "printing/ReportDriver.h"
#include "printing/forPrint.h"
#include "records/RecordWindows.h"
#include "records/sections/SectionDescriptions.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDoList.h"

WindowOpeners ProgramWindows() {
    WindowOpeners o;
    o.records = [sections = records::sections::SectionInstallers()](Session& session, Workspace& workspace,
                                                                    int peopleID) {
        return OpenRecordWindow(session, workspace, peopleID, sections);
    };
    o.toDoList = [](Session& session, Workspace& workspace, int peopleID, const QDateTime& date) {
        return OpenToDoList(session, workspace, peopleID, date);
    };
    o.attachments = [](Session&, int peopleID) { return OpenAttachments(peopleID); };
    o.documents = [](Session&, const QString& type) { return OpenDocuments(type); };
    o.documentsOpen = DocumentsWindowOpen;
    o.contacts = [](Session&, Workspace& workspace) { return OpenContacts(workspace); };
    o.printChooser = [](Session& session, int peopleID) -> QWidget* {
        return OpenPrintChooser(session, peopleID);
    };
    o.printForms = [](Session& session, int peopleID) -> QWidget* {
        return OpenPrintChooserForms(session, peopleID);
    };

    o.codeTables = [](Session&, QWidget* parent) { ShowCodeTables(parent); };
    o.errorLogPrint = [](Session& session, QWidget* parent) { ShowPrintErrorLog(session, parent); };
    o.generalContactsPrint = [](Session& session, QWidget* parent, const QStringList& types) {
        ShowPrintGeneralContacts(session, parent, types);
    };
    o.caseNotesPrint = [](Session& session, int peopleID, const QStringList& categories,
                          const QString& category, QWidget* parent) {
        ShowPrintCaseNotes(session, peopleID, categories, category, parent);
    };
    o.databaseUtilities = ShowDatabaseUtilities;
    o.backupWarning = ShowBackupWarning;
    o.printReport = [](Session& session, int dest, const QString& reportFile, int peopleID,
                       const QString& extraSelection, const QString& reportTitle,
                       const QString& notesOption) {
        PrintReport(session, static_cast<short>(dest), reportFile, peopleID, extraSelection, reportTitle,
                    notesOption);
    };

    o.loadAlertPolling = [](Session& session, Workspace& workspace) {
        LoadAlertPolling(session, &workspace);
    };
    o.unloadAlertPolling = UnloadAlertPolling;
    o.unloadAlerts = UnloadAlertWindow;
    o.clearAlertHolds = [](Session& session) { ReleaseAlertHolds(session.connection()); };
    o.releaseAbandonedAlertHolds = ReleaseAbandonedHolds;
    return o;
}
