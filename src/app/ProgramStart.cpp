#include "ProgramStart.h"

#include "shell/forMDIMain.h"

#include <QApplication>
#include <QTimer>

void StartProgram(forMDIMain& main) {
    // The log-in shows before the main window does: its closing is not the last window closing.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, &main, [&main] {
        const bool loggedIn = main.MDIForm_Load();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        if (!loggedIn)
            QCoreApplication::exit(0);
    });
}
