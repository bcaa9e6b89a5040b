// Kestrova Home: puts the database in place, logs a user in and runs the main window until it
// closes. With the argument "interactive" the program works on the fixed folder /opt/KestrovaHome/.
#include "codetables/forSetup.h"
#include "contacts/ContactsWindows.h"
#include "core/WindowOpeners.h"
#include "core/forMDIMain.h"
#include "core/maintenance/MaintenanceWindows.h"
#include "core/services/Globals.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputGuards.h"
#include "printing/PrintingWindows.h"
#include "printing/ReportDriver.h"
#include "records/RecordPrinting.h"
#include "records/RecordWindows.h"
#include "records/sections/SectionDescriptions.h"
#include "tasks/ToDoPrinting.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDoList.h"

#include <QApplication>
#include <QIcon>

namespace {

// Subsystems built on the core register their windows here (see core/WindowOpeners.h); until a
// subsystem does, the main window keeps its buttons and menu items disabled.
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

} // namespace

int main(int argc, char* argv[]) {
    platform::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrovaHome"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/KestrovaHome.png")));
    QApplication::setDesktopFileName(QStringLiteral("KestrovaHome"));
    platform::installWidgetDialogs();
    platform::installInputGuards();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CommandLine = arguments.join(QLatin1Char(' '));

    RegisterSubsystemWindows();

    forMDIMain main;
    QObject::connect(&main, &forMDIMain::unloaded, &app, &QCoreApplication::quit);
    if (!main.MDIForm_Load())
        return 0;
    return QApplication::exec();
}
