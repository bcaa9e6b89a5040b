// Kestrova Home: makes the session of the run, puts the database in place, logs a user in and runs
// the main window until it closes. With the argument "interactive" the program works on the fixed
// folder /opt/KestrovaHome/.
#include "ProgramStart.h"
#include "ProgramWindows.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FontConfigurationReader.h"
#include "platform/ui/InputRules.h"
#include "platform/ui/ReadableBoxes.h"
#include "services/Globals.h"
#include "shell/forMDIMain.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char* argv[]) {
    platform::prepareProcess();
    const platform::FontConfigurationReader fonts; // meanwhile: the log-in window shows text
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrovaHome"));
    // From the picture itself: an icon named by its file would read the file again to learn its sizes.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/icons/KestrovaHome.png"))));
    QApplication::setDesktopFileName(QStringLiteral("KestrovaHome"));
    platform::installWidgetDialogs();
    // Every rule for keys and input, in the order platform/ui/InputRulePlaces.h gives.
    platform::installInputRules();
    // How the boxes read: texts from their start, long words in messages broken, whole frames.
    platform::installReadableBoxes();

    // The run's log-in state, preferences and shared connection; it outlives every window.
    Session session;
    const Session::Use inUse(session);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    session.CommandLine = arguments.join(QLatin1Char(' '));

    forMDIMain main(session, ProgramWindows(), nullptr, forMDIMain::Controls::AfterLogInShows);
    QObject::connect(&main, &forMDIMain::unloaded, &app, &QCoreApplication::quit);
    StartProgram(main);
    return QApplication::exec();
}
