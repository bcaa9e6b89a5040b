#include "platform/system/SystemServices.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    platform::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrovaHome"));
    QTextStream(stdout) << "Kestrova Home: the data layer is in place; there is no window to show yet.\n";
    return 0;
}
