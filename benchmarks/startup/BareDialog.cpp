// A bare dialog, shown until it is painted: the yardstick of the program's start-up. Given the
// picture of the program (a PNG file), it holds what the log-in window shows, made straight from Qt:
// the picture, two labelled boxes and four buttons, and the picture as the window's icon. Without
// it, it is empty.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    if (argc > 1) {
        const QPixmap picture(QString::fromLocal8Bit(argv[1]));
        QApplication::setWindowIcon(QIcon(picture));
        dialog.setWindowTitle(QStringLiteral("Welcome To Kestrova Home"));
        auto* grid = new QGridLayout(&dialog);
        auto* logo = new QLabel(&dialog);
        logo->setFixedSize(64, 64);
        logo->setScaledContents(true);
        logo->setPixmap(picture);
        grid->addWidget(logo, 0, 0, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("User Name:"), &dialog), 0, 1);
        grid->addWidget(new QLineEdit(&dialog), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Your Password:"), &dialog), 1, 1);
        auto* password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        grid->addWidget(password, 1, 2);
        auto* buttons = new QHBoxLayout;
        for (const char* caption : {"&Continue", "&Exit", "Database Utilities", "&Help"})
            buttons->addWidget(new QPushButton(QLatin1String(caption), &dialog));
        grid->addLayout(buttons, 2, 1, 1, 2);
    }
    dialog.resize(480, 210);
    dialog.show();
    return QApplication::exec();
}
