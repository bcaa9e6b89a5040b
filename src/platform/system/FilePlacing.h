#pragma once

#include "FileOperations.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform::files {

// The CRC-32 of `size` bytes, the check sum zip archives keep, continuing `crc` (0 to begin).
quint32 crc32(quint32 crc, const char* data, qint64 size);

// Many new files put in the places of files of one folder as one change: whenever it is stopped
// (the process killed, the computer turned off), recoverPlacing() at the next start finishes it or
// undoes it, so that the folder holds all the old files or all the new ones, and no temporary name.
//
// The steps: the change first claims the folder with its journal (a small file in the folder that
// names this process), so that no other change reads or changes the folder while this one does.
// Then every new file is finished under a temporary name; every file it replaces is kept under a
// name of its own (a second name of it, so that it never leaves its place; where the file system
// has no second names it is moved aside just before it is replaced). The journal is written anew,
// under a temporary name, and put in the place of the claim: it lists each place with the new
// file's temporary name, the kept name, and the new content's size and check sum. Then one sync of
// the whole file system puts the journal, the content of every new file and every name on the disk
// before the first file takes its place. The new files are not flushed one by one (for many small
// files that costs more than writing them): that one sync is the flush of the change. Once all are
// in place, the folder is flushed, and only then are the kept files and the journal removed.
//
// Finish or undo (recoverPlacing): the change is finished when every place can be finished, each
// new file either still waiting whole under its temporary name or already in its place whole (the
// size and check sum the journal lists). After a stop of the process that always holds: every file
// was written before the journal. When a new file is missing or not whole (its content had not
// reached the disk when the computer was turned off, or the journal itself is cut short) the change
// is undone instead: every kept file goes back to its place, a file that was new to the folder is
// removed, and the waiting ones with it. A change it finishes is synced the same way, once, before
// its kept files go: its new files may have waited in memory since the process was stopped. Neither
// way ever takes a step the other cannot follow or that changes the decision, so a stop during
// either is followed by the same way again at the next start, until the journal is removed. A
// journal that lists no place yet (a claim) is undone: nothing was placed.
class Placing {
public:
    // `journalName`: the journal's name in the folder; `keptBase`: the base of the temporary names
    // the replaced files are kept under (see TemporaryNames).
    Placing(const Folder& folder, const QString& journalName, const QString& keptBase);
    ~Placing();
    Placing(const Placing&) = delete;
    Placing& operator=(const Placing&) = delete;

    // Why a new file cannot take the name `target` in the folder, in words ("" when it can): the
    // name or its path is longer than the file system takes, a folder has that name, or the file
    // of that name may not be replaced by anyone (marked immutable or append-only). Asked of every
    // file before the first is written.
    QString whyUnplaceable(const QString& target) const;
    // A finished file (made in the folder) that is to take the name `target`; `size` and `crc`:
    // its content's. The file must live until place() returns.
    void add(const QString& target, PendingFile& file, qint64 size, quint32 crc);
    // The same two with `target` as the system takes it (QFile::encodeName): for a change of many
    // files, each name converted once.
    QString whyUnplaceable(const QByteArray& target) const;
    void add(const QByteArray& target, PendingFile& file, qint64 size, quint32 crc);
    // Puts every file added in its place as above; `progress` is told before the first file takes
    // its place (0 of n) and after each (1 to n). Raises on failure: before the journal nothing
    // was changed; after it, what was placed is undone at once (restored() is then true), or, when
    // that fails too, left with its journal for recoverPlacing. Raises 55 when another change's
    // journal is in the folder (nothing changed), 70 naming the file when a file it replaces may
    // not be replaced (nothing changed), 58 when a file appeared meanwhile in a place where none
    // was (undone), and undoes the change when a sync fails.
    void place(const Progress& progress = {});
    bool restored() const { return m_restored; }
    // Whether a failed place() left the folder changed (for recoverPlacing at the next start).
    bool leftChanged() const { return m_journaled && !m_restored; }

    struct Entry {
        QByteArray target; // names in the folder, as the system takes them
        QByteArray fresh;  // the new file's temporary name
        QByteArray kept;   // the replaced file's kept name, "" when no file was there
        qint64 size = 0;
        quint32 crc = 0;
        bool moveAside = false; // kept by moving it, not by a second name
    };

private:
    const Folder& m_folder;
    QByteArray m_journal;
    QString m_keptBase;
    std::vector<Entry> m_entries;
    std::vector<PendingFile*> m_files;
    mutable long m_longestName = 0; // the longest name the file system takes, once asked
    mutable qsizetype m_folderPathLength = -1;
    // The folder's names (true: a folder), once read.
    mutable std::unique_ptr<QHash<QByteArray, bool>> m_names;
    bool m_journaled = false;
    bool m_restored = false;
};

// The flushes to the disk a placing and its finishing make: everything written on the file system
// that holds the folder (FileSystem: the journal, the new files' content and their names, once for
// the whole change), and the names in the folder (Folder: the places taken or given back).
enum class Sync { FileSystem, Folder };
// The system's flush: syncfs(2) of the file system of `fd` for FileSystem, fsync(2) of the folder
// for Folder. 0, or -1 with errno set.
int systemSync(Sync what, int fd);
// Replaces how placings flush (tests watch the order of the steps, or fail a flush, this way);
// nullptr goes back to systemSync. Set while no placing runs.
void setPlacingSync(std::function<int(Sync what, int fd)> sync);

// What recoverPlacing found and did.
enum class Recovery {
    Nothing,  // no journal: no change was stopped
    Finished, // a stopped change was finished: the new files are in place
    Undone,   // a stopped change was undone: the old files are back
    Running,  // the change is at work in a process that runs (here or on another computer)
};
using RecoveryProgress = std::function<void(Recovery way, qint64 done, qint64 total)>;

// Finishes or undoes a change that Placing began in `folder` under `journalName` and that was
// stopped (its process ended), as decided above; afterwards neither its journal nor any of its
// temporary files (of `bases`, see removeAbandonedTemporaries) is left. `progress` is told which
// way it goes, before the first file and after each. Raises (75, or the cause's number) when the
// folder does not let it; the journal then stays for the next try.
Recovery recoverPlacing(const QString& folder, const QString& journalName, const QStringList& bases,
                        const RecoveryProgress& progress = {});

} // namespace platform::files
