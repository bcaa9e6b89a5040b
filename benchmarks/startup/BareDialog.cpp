// A bare dialog, shown until it is painted: the yardstick of the program's start-up.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(480, 300);
    dialog.show();
    return QApplication::exec();
}
