// Kestrova Home: puts the database in place, logs a user in and runs the main window until it
// closes. With the argument "interactive" the program works on the fixed folder /opt/KestrovaHome/.
#include "ProgramWindows.h"
#include "core/forMDIMain.h"
#include "core/services/Globals.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputGuards.h"

#include <QApplication>
#include <QIcon>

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
