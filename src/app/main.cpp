#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrovaHome"));
    QTextStream(stdout) << "Kestrova Home: the data layer is in place; there is no window to show yet.\n";
    return 0;
}
