/*
 * Splits and normalizes paths, tests whether files and folders exist, finds the desktop folder,
 * and writes one-file zip archives. The path helpers work on the text alone, while the existence
 * tests, desktop lookup and zip routines go to the file system or the platform services. The
 * desktop functions share one lookup, so the folder used and the one named in the message agree.
 * Zip failures are thrown as numbered errors; the path and lookup functions answer with false or
 * an empty string instead.
 */
#include "FileUtilities.h"

#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using platform::Error;
using platform::passingOn;
namespace fileerr = platform::fileerr;

namespace {

// Takes the later of the two kinds, so mixed paths work: in "C:\a/b" the positions are 2 and 4,
// giving 4. With neither kind present the result is -1, which SplitFilePath's minimum also
// rejects.
qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

} // namespace

bool SplitFilePath(const QString& path, QString& fileName, QString& folder) {
    fileName.clear();
    folder.clear();
    const qsizetype position = lastSeparator(path);
    // "C:\x.txt" has its separator at 2 and is split into "C:\" and "x.txt"; "a/b" has it at 1 and
    // leaves both outputs cleared.
    if (position < 2)
        return false;
    fileName = path.mid(position + 1);
    folder = path.left(position + 1);
    return true;
}

QString SetTrailingBackslash(const QString& path, bool add) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return add ? QStringLiteral("/") : QString();
    if (add && !endsWithSeparator(trimmed))
        return trimmed + QLatin1Char('/');
    // Removes one separator only, so "/a//" becomes "/a/".
    if (!add && endsWithSeparator(trimmed))
        return trimmed.chopped(1);
    return trimmed;
}

bool DoesFileExist(const QString& path, bool isFolder) {
    if (path.trimmed().isEmpty())
        return false;
    if (isFolder)
        return QFileInfo(SetTrailingBackslash(path, true)).isDir();
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A pattern is matched against the names in its own folder; wildcards in the folder part are
    // not expanded.
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        // Ordinary files only: hidden ones do not count, as they would not be listed.
        return !info.dir().entryList({name}, QDir::Files).isEmpty();
    }
    return info.isFile() && !info.isHidden();
}

QString GetComputerNameText() {
    return platform::systemServices().computerName().left(15);
}

QString GetDesktopFolder() {
    const QString desktop = DesktopFolderLookedFor();
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QString();
}

QString DesktopFolderLookedFor() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString DesktopNotFoundWords() {
    const QString place = DesktopFolderLookedFor();
    // An empty place means the system names no desktop location, a different case from a named
    // folder that does not exist.
    if (place.isEmpty())
        return QStringLiteral("This account has no desktop folder set.");
    return QStringLiteral("No desktop folder was found at \"") + QDir::toNativeSeparators(place) +
           QStringLiteral("\".");
}

void CreateEmptyZip(const QString& archivePath) {
    passingOn(QStringLiteral("CreateEmptyZip"), [&] {
        // The end-of-central-directory record of an archive without entries.
        static const char emptyArchive[22] = {'P', 'K', 5, 6};
        QFile file(archivePath);
        // The archive will hold health records: only its owner may read it, from its first byte (the
        // files added to it keep the archive's permissions).
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // The missing folder is tested first, so that it gets its own error number instead of
            // the general one at the end.
            if (!QFileInfo(archivePath).absoluteDir().exists())
                throw Error(fileerr::PathNotFound, QStringLiteral("Path not found"));
            if (file.error() == QFileDevice::PermissionsError)
                throw Error(fileerr::PermissionDenied, QStringLiteral("Permission denied"));
            throw Error(fileerr::PathFileAccess, QStringLiteral("Path/File access error"));
        }
        // One there before, readable by others, is made the owner's before anything goes into it.
        if (file.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                   QFileDevice::WriteUser))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(emptyArchive, sizeof emptyArchive) != qint64(sizeof emptyArchive))
            throw Error(fileerr::PathFileAccess, QStringLiteral("Path/File access error"));
    });
}

void CompressFile(const QString& archivePath, const QString& filePath) {
    passingOn(QStringLiteral("CompressFile"), [&] {
        // Runs before the path check, so an existing archive is emptied even when the call then
        // throws.
        CreateEmptyZip(archivePath);
        if (filePath.isEmpty())
            throw Error(platform::ProgramError,
                        QStringLiteral("Compressing Multiple Files Is Not Currently Implemented"));
        // The entry gets the bare file name: "/home/ann/a.pdf" is passed as "a.pdf", without its
        // folders.
        platform::shellServices().addFileToZip(archivePath, filePath, QFileInfo(filePath).fileName());
    });
}
