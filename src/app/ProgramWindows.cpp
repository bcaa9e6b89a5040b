#include "ProgramWindows.h"

#include "codetables/forSetup.h"
#include "contacts/ContactsWindows.h"
#include "core/WindowOpeners.h"
#include "core/maintenance/MaintenanceWindows.h"
#include "printing/PrintingWindows.h"
#include "printing/ReportDriver.h"
#include "records/RecordPrinting.h"
#include "records/RecordWindows.h"
#include "records/sections/SectionDescriptions.h"
#include "tasks/ToDoPrinting.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDoList.h"

// Until a subsystem registers its windows, the main window keeps its buttons and menu items
// disabled.
void RegisterSubsystemWindows() {
    RegisterMaintenanceWindows();
    windowOpeners().codeTables = ShowCodeTables;
    RegisterRecordWindows();
    records::sections::RegisterRecordSections();
    RegisterToDoWindows();
    RegisterAlertWindows();
    RegisterContactsWindows();
    RegisterPrintingWindows();
    // The record window and the to-do list print through the printing subsystem.
    records::recordPrinting() = {ShowPrintChooserForms, ShowPrintCaseNotes};
    tasks::toDoPrintReport() = [](int dest, const QString& reportFile, int peopleID,
                                  const QString& extraSelection, const QString& reportTitle,
                                  const QString& notesOption) {
        PrintReport(static_cast<short>(dest), reportFile, peopleID, extraSelection, reportTitle, notesOption);
    };
}
