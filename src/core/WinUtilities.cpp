/*
 * Opens or prints documents through the platform's shell services and adjusts two widget settings,
 * the width of a combo box's drop-down list and a window's place on top of others. Shell result
 * codes become either a return value or an Error carrying the text for the code. The widget
 * helpers accept a null pointer and then do nothing.
 */
#include "WinUtilities.h"

#include "platform/ui/BusyPointer.h"

#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <cmath>

using platform::Error;

QString ShellResultText(int result) {
    static const QHash<int, QString> texts = {
        {2, QStringLiteral("File not found")},
        {3, QStringLiteral("Path not found")},
        {5, QStringLiteral("Access denied")},
        {8, QStringLiteral("Out of memory")},
        {11, QStringLiteral("Invalid EXE file or error in EXE image")},
        {26, QStringLiteral("A sharing violation occurred")},
        {27, QStringLiteral("Incomplete or invalid file association")},
        {28, QStringLiteral("DDE Time out")},
        {29, QStringLiteral("DDE transaction failed")},
        {30, QStringLiteral("DDE busy")},
        {31, QStringLiteral("No association for file extension")},
        {32, QStringLiteral("DLL not found")},
    };
    return texts.value(result, QStringLiteral("Unknown error"));
}

// Results up to and including 32 are failures: 2 raises "File not found", while 33 is returned to
// the caller.
int ShellOpenDocument(const QString& documentPath, bool print) {
    const platform::BusyPointer busy;
    auto& shell = platform::shellServices();
    const int result = print ? shell.printDocument(documentPath) : shell.openDocument(documentPath);
    if (result <= 32)
        throw Error(platform::ProgramError, ShellResultText(result));
    return result;
}

// A width above 0 is used as given, in pixels. Otherwise a box 200 pixels wide gets a list of at
// least 200 * 15 / 10 = 300.
bool SetComboDropWidth(QComboBox* box, int width) {
    if (!box || !box->view())
        return false;
    // A twip is a fifteenth of a pixel: the box's width in twips divided by 10, taken as pixels.
    const int pixels = width > 0 ? width : int(std::lround(box->width() * 15 / 10.0));
    box->view()->setMinimumWidth(pixels);
    return true;
}

void SetTopMost(QWidget* window, bool onTop) {
    if (!window)
        return;
    // Both are read before the flag changes, because that change hides the window. A window that
    // was hidden stays hidden.
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it; show it again where it was.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}
