/*
 * Hands documents to the desktop to be opened or printed, puts failures into words, and adjusts a
 * combo box's list and a window's place above others. Both ways to open a document go through
 * runShell and count a result above 32 as success. ShellOpenDocument throws on failure, while
 * OpenDocumentForUser looks at the file first, then asks the shell, and tells the user of a
 * problem at either step.
 */
#include "WinUtilities.h"

#include "platform/ui/BusyPointer.h"
#include "platform/ui/Twips.h"

#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <cmath>

using platform::Error;

// A number that is not in the table, NoShellResult among them, gives "Unknown error".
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

namespace {
// The busy pointer lasts as long as this function, so it has ended before a caller throws or shows
// a message box.
int runShell(const QString& documentPath, bool print) {
    const platform::BusyPointer busy;
    auto& shell = platform::shellServices();
    return print ? shell.printDocument(documentPath) : shell.openDocument(documentPath);
}
} // namespace

int ShellOpenDocument(const QString& documentPath, bool print) {
    const int result = runShell(documentPath, print);
    // 32 is still a failure; 33 is the first result that counts as success.
    if (result <= 32)
        throw Error(platform::ProgramError, ShellResultText(result));
    return result;
}

namespace {
QString quoted(const QString& path) {
    return QStringLiteral("\"") + QDir::toNativeSeparators(path) + QStringLiteral("\"");
}
} // namespace

// The first check that matches decides, so the shell's result is read only when the file itself
// shows no problem. OpenDocumentForUser calls this before the shell with no result, and again with
// the result if the shell fails.
QString DocumentProblemText(const QString& documentPath, bool print, int shellResult) {
    const QFileInfo file(documentPath);
    const QString verb = print ? QStringLiteral("printed") : QStringLiteral("opened");
    if (documentPath.trimmed().isEmpty())
        return QStringLiteral("No file is named, so nothing could be %1.").arg(verb);
    // exists() follows a link to its target and is false for a broken one. The link test lets that
    // case through to its own message further down.
    if (!file.exists() && !file.isSymLink()) {
        if (!file.absoluteDir().exists())
            return QStringLiteral("The file %1 was not found: its folder %2 does not exist. It may have been "
                                  "moved, renamed or deleted, or it is on a drive that is not connected.")
                .arg(quoted(documentPath), quoted(file.absolutePath()));
        return QStringLiteral("The file %1 was not found. It may have been moved, renamed or deleted.")
            .arg(quoted(documentPath));
    }
    if (!file.exists())
        return QStringLiteral("The file %1 is a link to a file that is not there.").arg(quoted(documentPath));
    // Only printing is refused here; a folder to be opened goes on to the shell.
    if (print && file.isDir())
        return QStringLiteral("%1 is a folder, not a file: a folder cannot be printed.")
            .arg(quoted(documentPath));
    if (!file.isReadable())
        return QStringLiteral("You are not allowed to read the file %1.").arg(quoted(documentPath));
    switch (shellResult) {
    case NoShellResult:
        return {};
    // The file was there a moment ago, but it can vanish between the check above and the shell's
    // attempt.
    case platform::shellresult::FileNotFound:
    case platform::shellresult::PathNotFound:
        return QStringLiteral("The file %1 was not found. It may have been moved, renamed or deleted.")
            .arg(quoted(documentPath));
    case platform::shellresult::AccessDenied:
        return QStringLiteral("You are not allowed to read the file %1.").arg(quoted(documentPath));
    // 27, an incomplete or invalid association, gets the same advice as no association at all.
    case platform::shellresult::NoAssociation:
    case 27: {
        // suffix() is the part after the last dot, so report.tar.gz is named as a file of the kind
        // .gz.
        const QString kind = file.suffix().isEmpty() ? QStringLiteral("files without an extension")
                                                     : QStringLiteral("files of the kind .") + file.suffix();
        // All four values go into one arg call, which fills the places in a single pass. A path
        // that itself contains %1 therefore stays as it is.
        return QStringLiteral("There is no program on this computer for %1 %2, so %3 could not be %4. Please "
                              "install a program for such files.")
            .arg(print ? QStringLiteral("printing") : QStringLiteral("opening"), kind, quoted(documentPath),
                 verb);
    }
    // Result 8, for example, ends the sentence with "could not be opened: out of memory."
    default:
        return QStringLiteral("%1 could not be %2: %3.")
            .arg(quoted(documentPath), verb, ShellResultText(shellResult).toLower());
    }
}

bool OpenDocumentForUser(const QString& documentPath, bool print, const QString& title) {
    QString problem = DocumentProblemText(documentPath, print);
    if (problem.isEmpty()) {
        const int result = runShell(documentPath, print);
        if (result > 32)
            return true;
        problem = DocumentProblemText(documentPath, print, result);
    }
    platform::MsgBox(problem, platform::mb::Information, title);
    return false;
}

// A width of 0 or less takes the computed one. Where a pixel is 15 twips, a box 100 pixels wide
// measures 1500 twips and gets a list of at least 150 pixels. False means there was no box or no
// view to set.
bool SetComboDropWidth(QComboBox* box, int width) {
    if (!box || !box->view())
        return false;
    // The box's width in twips divided by 10, taken as pixels.
    const int pixels =
        width > 0 ? width : int(std::lround(box->width() / platform::pixelsPerTwip(box) / 10.0));
    box->view()->setMinimumWidth(pixels);
    return true;
}

void SetTopMost(QWidget* window, bool onTop) {
    if (!window)
        return;
    // Both are read before the flag changes, because afterwards the window is hidden. A window
    // that was hidden to begin with stays hidden.
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it; show it again where it was.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}
