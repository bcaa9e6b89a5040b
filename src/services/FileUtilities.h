#pragma once

#include <QString>

// Paths, files and the few system facts the program asks for. Paths use "/" as separator; a
// backslash is accepted wherever a path is split or its trailing separator is looked at.

// Splits a path at its last separator into the folder (with the separator) and the file name.
// True when the separator stands after the path's second character; otherwise both outputs are ""
// (a bare name, or a name right after a single leading separator).
bool SplitFilePath(const QString& path, QString& fileName, QString& folder);
// The trimmed path with a trailing separator added (add) or removed (!add). An empty path gives
// "/" when adding and "" when removing.
QString SetTrailingBackslash(const QString& path, bool add);
// True when a folder (isFolder) or an ordinary, not hidden file of that path exists. A file name
// with "*" or "?" acts as a pattern. Never fails: a path that cannot be read gives False.
bool DoesFileExist(const QString& path, bool isFolder);
// This computer's name, at most 15 characters.
QString GetComputerNameText();
// The current user's desktop folder (from the XDG user directories), or "" when it does not exist.
QString GetDesktopFolder();
// Where the desktop folder is looked for (whether or not it exists), for the message that says it
// was not found: "No desktop folder was found at "/home/ann/Desktop"."
QString DesktopFolderLookedFor();
QString DesktopNotFoundWords();

// Writes an empty zip archive (its 22-byte end record) at the path, replacing any file there.
void CreateEmptyZip(const QString& archivePath);
// Writes a new archive at `archivePath` holding the one file `filePath`; the archive is complete
// when this returns. An empty file path leaves the empty archive and raises that several files
// cannot be compressed yet.
void CompressFile(const QString& archivePath, const QString& filePath);
