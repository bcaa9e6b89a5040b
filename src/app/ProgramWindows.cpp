#include "ProgramWindows.h"

#include "codetables/forSetup.h"
#include "contacts/ContactsWindows.h"
#include "contacts/forDocumentsSimple.h"
#include "core/maintenance/MaintenanceWindows.h"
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
    o.toDoList = OpenToDoList;
    o.attachments = OpenAttachments;
    o.documents = OpenDocuments;
    o.documentsOpen = DocumentsWindowOpen;
    o.contacts = OpenContacts;
    o.printChooser = [](int peopleID) -> QWidget* { return OpenPrintChooser(peopleID); };
    o.printForms = [](int peopleID) -> QWidget* { return OpenPrintChooserForms(peopleID); };

    o.codeTables = ShowCodeTables;
    o.errorLogPrint = ShowPrintErrorLog;
    o.generalContactsPrint = ShowPrintGeneralContacts;
    o.caseNotesPrint = ShowPrintCaseNotes;
    o.databaseUtilities = ShowDatabaseUtilities;
    o.backupWarning = ShowBackupWarning;
    o.printReport = [](int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                       const QString& reportTitle, const QString& notesOption) {
        PrintReport(static_cast<short>(dest), reportFile, peopleID, extraSelection, reportTitle, notesOption);
    };

    o.loadAlertPolling = [](Workspace& workspace) { LoadAlertPolling(&workspace); };
    o.unloadAlertPolling = UnloadAlertPolling;
    o.unloadAlerts = UnloadAlertWindow;
    o.clearAlertHolds = ReleaseAlertHolds;
    o.releaseAbandonedAlertHolds = ReleaseAbandonedHolds;
    return o;
}
