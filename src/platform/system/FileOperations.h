#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace platform::files {

// Told how far a long file operation has come: `done` of `total` units (bytes as a rule). It may
// raise an error to stop the operation; the operation then cleans up what it started.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Whether finishing a file waits until it is on the disk (Now), or leaves that to the system's own
// writing back (Lazily): for many small files that can be written again, where a flush per file
// would cost more than writing them.
enum class Flush { Now, Lazily };

// A new file being written: created only where no file is (never over one), readable by its owner
// alone unless told otherwise (health records), flushed to the disk by finish(). Removed again
// unless finished.
class NewFile {
public:
    // Raises 58 when the file exists, 70 or 75 when it cannot be made. `mode`: its permissions.
    explicit NewFile(const QString& path, unsigned mode = 0600);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(const char* data, qint64 size);
    // Flushes (unless told Flush::Lazily) and closes; the file stays.
    void finish(Flush flush = Flush::Now);
    int handle() const { return m_fd; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_finished = false;
};

// A folder held open while many files are made and put in place in it: each file is named by its
// name alone, so the system does not walk the folder's path again for every one, and all of them
// land in the folder that was opened, even if its path is renamed meanwhile.
class Folder {
public:
    // Raises 53 when the folder is missing, 70 when it may not be entered, 75 otherwise.
    explicit Folder(const QString& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const QString& path() const { return m_path; }
    // The path of the file `name` in the folder, for messages.
    QString filePath(const QString& name) const;
    int handle() const { return m_fd; }

private:
    QString m_path;
    int m_fd = -1;
};

// A file being made that has no name until it is complete, where the file system offers such files:
// a run stopped at any moment, even killed, leaves nothing of it behind. Where the file system has
// none it is written under its temporary name (a fresh one, see freshTemporaryName or
// TemporaryNames), removed again unless placed, and left only by a run that is killed (which the
// next start clears, see removeAbandonedTemporaries). Readable by its owner alone unless told
// otherwise.
class PendingFile {
public:
    // Raises as NewFile does. `fallbackPath`: the temporary name with its folder.
    explicit PendingFile(const QString& fallbackPath, unsigned mode = 0600);
    // Whether a file in a folder starts without a name, or under its temporary name at once (one of
    // more files than may be held open nameless, which would be named before it is placed anyway).
    enum class Start { Nameless, Named };
    // The same in an open folder, which must stay open while this lives; `temporaryName` has no folder.
    PendingFile(const Folder& folder, const QString& temporaryName, Start start, unsigned mode = 0600);
    // The same with `temporaryName` as the system takes it (QFile::encodeName): for many files, named
    // without converting every name again.
    PendingFile(const Folder& folder, const QByteArray& temporaryName, Start start, unsigned mode = 0600);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void write(const char* data, qint64 size);
    // Flushes (unless told Flush::Lazily). A nameless file stays open and nameless until placed.
    void finish(Flush flush = Flush::Now);
    // Gives the finished file its temporary name and closes it: for holding more finished files
    // than may be kept open. A stop after this leaves the file for the next start to clear.
    void nameIt();
    // Puts the finished file in the place of `target` in one step (replacing a file there), without
    // flushing the folder; `target` is a name in the folder the file was made in (or a path, for a
    // file made by its path). Raises 75 (or the cause's number) on failure; the file then stays
    // pending.
    void replaceUnflushed(const QString& target);
    // The same where no file may be: raises 58, the file staying pending, when `target` is there.
    void placeUnflushedWhereNoneIs(const QString& target);
    // The same two with `target` as the system takes it (QFile::encodeName).
    void replaceUnflushed(const QByteArray& target);
    void placeUnflushedWhereNoneIs(const QByteArray& target);
    bool nameless() const { return m_nameless; }
    // The temporary name it has (or takes) in its folder, or its path when made by its path.
    QString temporaryName() const;
    // The same as the system takes it.
    const QByteArray& nativeTemporaryName() const { return m_native; }

private:
    void create(const QByteArray& folder, Start start, unsigned mode);
    QString shownPath(const QString& name) const;

    const Folder* m_folder = nullptr; // the folder it is made in by name, or none for a path
    QByteArray m_native;              // the temporary name (a path without m_folder), as the system takes it
    int m_fd = -1;
    bool m_nameless = false;
    bool m_named = false; // under m_native
    bool m_placed = false;
};

// The error number of a system error (errno): 53 missing, 58 exists, 70 not allowed (read-only or
// no permission), 61 disk full, 55 in use by another program, 75 anything else.
long numberForErrno(int err);

// Copies `source` into a new file `target` in chunks and flushes it to the disk before returning.
// The target must not exist (the caller picks a fresh temporary name), so a copy never overwrites
// anything; a failed copy removes its partial target. Raises 53 when the source is missing, 58
// when the target exists, 70 when either cannot be opened for lack of rights, 75 otherwise.
void copyFile(const QString& source, const QString& target, const Progress& progress = {});

// Puts `from` in the place of `to` in one step (a rename on the same file system), so `to` is at
// every moment either the old file or the new one. Raises 75 on failure; `from` then stays.
void replaceFile(const QString& from, const QString& to);

// Writes `bytes` as the whole of the file `path` in one step: a new file beside it (without a name
// until it is placed, where the file system offers that), its owner's alone from its first byte,
// flushed and put in the place of the old one (which is never half written). Raises as NewFile and
// replaceFile do; the new file is removed again on failure.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// A lock between processes on a lock file: the file is made its owner's alone from its first byte
// (never made private afterwards) and is removed again when the lock goes; the lock goes with the
// object, or with the process (then the file stays, and the next taker uses it).
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Takes the lock, waiting up to `timeoutMs`; false when it could not be had.
    bool tryLock(const QString& path, int timeoutMs);
    void unlock();

private:
    int m_fd = -1;
    QString m_path;
};

// Makes `target` a second name of `source` (a hard link) without opening the file. False when the
// file system has no such links; raises 58 when the target exists, 53 when the source is missing.
bool linkFile(const QString& source, const QString& target);

// Makes `target` a second name of `source` (a hard link), or a copy where the file system has no
// links. Used to keep the current file under a safety name without reading it. The target must
// not exist.
void linkOrCopyFile(const QString& source, const QString& target);

// Removes a file when it is there; raises 70 or 75 when it is there and cannot be removed.
void removeFileIfExists(const QString& path);

// Makes the folder `path` with every folder missing on the way to it, each one its owner's alone
// (rwx------); folders already there are left as they are. True when the folder is there at the end.
bool makePrivateFolders(const QString& path);

// Flushes a folder's entries (renames, new files) to the disk.
void syncFolder(const QString& folder);

// Bytes free for this user on the file system that holds `folder`, or -1 when unknown.
qint64 freeSpace(const QString& folder);
// Replaces what freeSpace reports (tests fill a disk this way); nullptr goes back to the file system.
void setFreeSpaceSource(std::function<qint64(const QString& folder)> source);

// This process as the temporary files it makes name it: the computer's name, the process ID and a
// stamp of the moment the process started ("LAPTOP_7-4711-1f3a9c2b"). A file whose process is gone
// is left over from a run that was stopped (the program killed, the computer turned off).
QString processMark();
// The mark of the process `pid` of this computer, or "" when no process of that ID runs (one that
// has ended counts as ended whether or not its parent has collected it yet).
QString processMarkOf(qint64 pid);
// Whether the process a mark names has ended: a mark of this computer whose process ID runs no
// more (gone, or ended and not yet collected by its parent), or runs a process started at another
// moment (the ID was given again). A mark of another computer never counts as ended here: only that
// computer can tell.
bool processMarkEnded(const QString& mark);

// A name for a temporary file in `folder` that does not exist yet: `base`, this process's mark and
// a random part. A long base is cut to its start, so that the name is never longer than a folder
// takes where the name of the file it stands for is not.
QString freshTemporaryName(const QString& folder, const QString& base);

// Names for many temporary files in one folder, of the same shape as freshTemporaryName's, without
// looking into the folder for each: a random start, counted up. A name taken meanwhile is refused
// (58) by the file made under it.
class TemporaryNames {
public:
    TemporaryNames();
    // The next name (without a folder) for a temporary file of `base`.
    QString next(const QString& base);
    // The same as the system takes it (QFile::encodeName), made from the start of the names of
    // `base`, which is kept from the last call.
    QByteArray nextNative(const QString& base);

private:
    quint64 m_next;
    QString m_base;      // the base of the last nextNative
    QByteArray m_prefix; // the start of its names: the base, the mark and the dots around it
};

// True when the two paths name one and the same file (two names of it, or the same name).
bool sameFile(const QString& a, const QString& b);

// Removes the temporary files in `folder` (names from freshTemporaryName, with the "-journal" of a
// database and the ".XXXXXX" of an archive being written under them) whose name starts with one
// of `bases` ("" for any) and whose process has ended (processMarkEnded): what a stopped run left
// behind. Files of a run still at work, here or on another computer, stay. Returns the names
// removed.
QStringList removeAbandonedTemporaries(const QString& folder, const QStringList& bases);

// Makes a small file in `folder` and removes it again (a nameless one where the file system offers
// them, so nothing shows): 0 when that worked, else the system's error number. Unlike the
// permission bits, this tells also for a read-only disk, a full one, and for a user (root) whom the
// bits do not stop.
int tryWritingIn(const QString& folder);

// Why files cannot be written in a folder, in words ("" when nothing stands in the way): it is
// missing, is a file, is read-only, may not be written by this user, or its disk is full. Found by
// writing there (tryWritingIn).
QString whyFolderUnusable(const QString& folder);
// Why a file that a person named cannot be written under that name, in words ("" when it can):
// the name must say its folder (a full path, never one taken from wherever the program runs), name
// a file rather than a folder, be no longer than the file system takes, and its folder must take
// files. Any other character the file system allows is part of the name as it stands.
QString whyFileNameUnusable(const QString& path);

// Writes all `size` bytes at `data` to the open descriptor `fd`, going on after a write that was
// interrupted or took only part; false with errno set when the system refused.
bool writeAll(int fd, const char* data, qint64 size);

} // namespace platform::files
