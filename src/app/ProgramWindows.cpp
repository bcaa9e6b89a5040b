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
    o.toDoList = [](Session&, Workspace& workspace, int peopleID, const QDateTime& date) {
        return OpenToDoList(workspace, peopleID, date);
    };
    o.attachments = OpenAttachments;
    o.documents = OpenDocuments;
    o.documentsOpen = DocumentsWindowOpen;
    o.contacts = OpenContacts;
    o.printChooser = [](Session&, int peopleID) -> QWidget* { return OpenPrintChooser(peopleID); };
    o.printForms = [](Session&, int peopleID) -> QWidget* { return OpenPrintChooserForms(peopleID); };

    o.codeTables = ShowCodeTables;
    o.errorLogPrint = [](Session&, QWidget* parent) { ShowPrintErrorLog(parent); };
    o.generalContactsPrint = [](Session&, QWidget* parent, const QStringList& types) {
        ShowPrintGeneralContacts(parent, types);
    };
    o.caseNotesPrint = [](Session&, int peopleID, const QStringList& categories, const QString& category,
                          QWidget* parent) { ShowPrintCaseNotes(peopleID, categories, category, parent); };
    o.databaseUtilities = ShowDatabaseUtilities;
    o.backupWarning = ShowBackupWarning;
    o.printReport = [](Session&, int dest, const QString& reportFile, int peopleID,
                       const QString& extraSelection, const QString& reportTitle,
                       const QString& notesOption) {
        PrintReport(static_cast<short>(dest), reportFile, peopleID, extraSelection, reportTitle, notesOption);
    };

    o.loadAlertPolling = [](Session&, Workspace& workspace) { LoadAlertPolling(&workspace); };
    o.unloadAlertPolling = UnloadAlertPolling;
    o.unloadAlerts = UnloadAlertWindow;
    o.clearAlertHolds = [](Session&) { ReleaseAlertHolds(); };
    o.releaseAbandonedAlertHolds = ReleaseAbandonedHolds;
    return o;
}
