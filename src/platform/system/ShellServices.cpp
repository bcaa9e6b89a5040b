/*
 * Opens, prints and zips files for the program through one replaceable object, which shellServices
 * hands out and setShellServices swaps. Opening and printing first check the path and answer with
 * a shellresult number, while zipping reports failure by throwing an Error with a fileerr number.
 * The recording variant notes each call and answers with a preset result, passing only zip calls
 * on to the real code.
 */
#include "ShellServices.h"

#include "Error.h"
#include "ZipArchive.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <zip.h>

namespace platform {
namespace {

ShellServices realShell;
// Never null, so shellServices can hand out a reference without a check.
ShellServices* current = &realShell;

// With the last second after a kill, printDocument can block its caller for about 36 seconds: 5 to
// start, 30 to finish and 1 to end.
constexpr int PrintStartTimeoutMs = 5000;
constexpr int PrintFinishTimeoutMs = 30000;

// Why a path cannot be handed to a program, or 0 when it can.
int pathProblem(const QString& path) {
    // A blank path is caught here, since QFileInfo would take it as a name relative to the working
    // folder.
    if (path.trimmed().isEmpty())
        return shellresult::FileNotFound;
    const QFileInfo info(path);
    // Existence is tested before readability, because a missing file is not readable either and
    // would be reported as access denied. For a missing a/b.txt the answer is FileNotFound when
    // folder a exists and PathNotFound when it does not.
    if (!info.exists())
        return info.absoluteDir().exists() ? shellresult::FileNotFound : shellresult::PathNotFound;
    if (!info.isReadable())
        return shellresult::AccessDenied;
    // UnknownFailure is 0 as well, so it must not be used as a reason here: the callers would take
    // it for no problem.
    return 0;
}

// Only a missing archive keeps a number of its own; the other libzip codes share PathFileAccess,
// and the text carries the detail.
Error zipError(const QString& what, int zipCode, const QString& detail) {
    const long number = zipCode == ZIP_ER_NOENT ? fileerr::FileNotFound : fileerr::PathFileAccess;
    return Error(number, what + QStringLiteral(": ") + detail);
}

} // namespace

int ShellServices::openDocument(const QString& path) {
    if (const int problem = pathProblem(path))
        return problem;
    // The desktop's services need the windowing part of the program.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return shellresult::NoAssociation;
    // The full path makes the link independent of this program's working folder.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Qt answers only yes or no, so a refusal is reported as NoAssociation whatever its cause.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)) ? shellresult::Started
                                                                    : shellresult::NoAssociation;
}

int ShellServices::printDocument(const QString& path) {
    if (const int problem = pathProblem(path))
        return problem;
    // pathProblem lets folders through because openDocument can open them; lp prints files only.
    if (QFileInfo(path).isDir())
        return shellresult::NoAssociation;
    QProcess lp;
    // "--" ends the options, so a file name that begins with "-" stays a file name.
    lp.start(QStringLiteral("lp"), {QStringLiteral("--"), QFileInfo(path).absoluteFilePath()});
    // This is where a system without lp ends up.
    if (!lp.waitForStarted(PrintStartTimeoutMs))
        return shellresult::NoAssociation;
    if (!lp.waitForFinished(PrintFinishTimeoutMs)) {
        // Ends a hanging lp and gives it a second to go, so that the QProcess is not destroyed
        // with its program still running.
        lp.kill();
        lp.waitForFinished(1000);
        return shellresult::UnknownFailure;
    }
    // Started here means that lp ran to its end and reported success. The exit code counts only
    // after a normal exit, so that is tested first.
    return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0 ? shellresult::Started
                                                                         : shellresult::UnknownFailure;
}

bool ShellServices::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void ShellServices::addFileToZip(const QString& archivePath, const QString& filePath,
                                 const QString& entryName) {
    const QFileInfo file(filePath);
    // Turns away folders as well as missing files, before the archive is opened.
    if (!file.isFile())
        throw Error(fileerr::FileNotFound, QStringLiteral("File not found: ") + filePath);
    int code = 0;
    // Written through a file of the program's own, private from its creation.
    zip_t* za = zip::openForWriting(archivePath, false, code);
    if (!za)
        throw zipError(QStringLiteral("Cannot open the archive ") + archivePath, code,
                       zip::openErrorText(code));
    const QByteArray source = QFile::encodeName(file.absoluteFilePath());
    // Start 0 and length -1 take the whole file. libzip reads it only when the archive is closed,
    // so it has to stay in place until then.
    zip_source_t* src = zip_source_file(za, source.constData(), 0, -1);
    zip_int64_t index = -1;
    if (src)
        index = zip_file_add(za, entryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // index is still -1 if the source could not be made, so a failure of any of the three steps is
    // handled in this one block.
    if (index < 0 || zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                      zip::PrivateFileAttributes) < 0) {
        if (index >= 0)
            src = nullptr; // the archive owns it now
        // Code and text are copied out first, because zip_discard frees the archive they belong
        // to.
        const int failure = zip_error_code_zip(zip_get_error(za));
        const QString text = QString::fromLocal8Bit(zip_strerror(za));
        // Needed only when the add failed; a source already taken over would otherwise be freed
        // twice.
        if (src)
            zip_source_free(src);
        zip_discard(za);
        throw zipError(QStringLiteral("Cannot add ") + filePath + QStringLiteral(" to the archive"), failure,
                       text);
    }
    // Closing writes the archive to a new file, flushes it and renames it over the old one.
    if (zip_close(za) < 0) {
        // A failed zip_close leaves the archive open, so its error can still be read and it has to
        // be discarded by hand.
        const int failure = zip_error_code_zip(zip_get_error(za));
        const QString text = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        throw zipError(QStringLiteral("Cannot write the archive ") + archivePath, failure, text);
    }
}

ShellServices& shellServices() {
    return *current;
}
void setShellServices(ShellServices* services) {
    current = services ? services : &realShell;
}

// The path is not checked, so a test can use names of files that do not exist.
int RecordingShellServices::openDocument(const QString& path) {
    calls.append({QStringLiteral("open"), path, {}});
    return result;
}

int RecordingShellServices::printDocument(const QString& path) {
    calls.append({QStringLiteral("print"), path, {}});
    return result;
}

bool RecordingShellServices::openUrl(const QUrl& url) {
    calls.append({QStringLiteral("url"), url.toString(), {}});
    // Turns the preset number into yes or no by the shell's rule: 42 gives true, 31 gives false.
    return result > 32;
}

void RecordingShellServices::addFileToZip(const QString& archivePath, const QString& filePath,
                                          const QString& entryName) {
    // Recorded before the real work, so a call that then throws is still in the list.
    calls.append({QStringLiteral("zip"), archivePath, filePath});
    if (!recordZipOnly)
        ShellServices::addFileToZip(archivePath, filePath, entryName);
}

} // namespace platform
