#pragma once

#include "platform/system/Error.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

struct PreferenceValues;

// Database maintenance without windows: the file names, and the operations of the database
// utilities, each of which works on a copy and puts it in place only when the copy opens with the
// key and passes the engine's integrity check. Whatever fails, the database file stays as it was.
// The database is shared through the engine's locking (copies of the program on several computers
// may have it open): an operation holds its write lock from the first read to the last write, and a
// new content goes into the live file through the engine, never by putting another file under its
// name, which would lose what other programs write to the old one. Temporary files carry the mark
// of the process that made them (files::processMark), by which the leftovers of a stopped run are
// known.
//
// Errors the windows turn into their own messages:
//   53 (file not found)     the file to copy from is missing;
//   3050 (file in use)      another program has the database open or is writing to it (busy: never
//                           a sign of damage);
//   ValidationError (9998)  a copy, backup or fix file was refused, or a folder could not be written
//                           (read-only, no permission, disk full); the description is the whole
//                           message for the user, says why in words and that the database was not
//                           changed.
//   MaintenanceCancelled    the user stopped the operation before it changed anything; nothing
//                           is left behind and nothing needs saying.
// Anything else is unexpected and goes to ReportError.

inline constexpr long MaintenanceCancelled = 9997;

// --- File names -------------------------------------------------------------------------------

// "KVHome" + the first letter of the selector + ".mdb": "KVHomeA.mdb" for "Active".
QString DatabaseFileNameFor(const QString& selector);
// The database name with "-backup" before its first ".": "KVHomeA-backup.mdb".
QString BackupFileName(const QString& databaseFileName);
// The database name + ".bak": the safety copy kept before the file is replaced.
QString SafetyCopyName(const QString& databaseFileName);
// Upper case, ".MDB" replaced by "-CPR.MDB": "KVHOMEA-CPR.MDB", the file as it was before compacting.
QString CompactionCopyName(const QString& databaseFileName);
// Lower case, ".mdb" replaced by "-Out.zip", then upper case: "KVHOMEA-OUT.ZIP" on the desktop.
QString DesktopArchiveName(const QString& databaseFileName);
// Lower case, ".mdb" replaced by ".zip": "kvhomea.zip", the database fix on the desktop.
QString DatabaseFixArchiveName(const QString& databaseFileName);
// The program fix on the desktop.
inline const QString MiscFixArchiveName = QStringLiteral("KVPFix.zip");

// The folder of the database as the maintenance windows work it out (the program folder).
QString MaintenanceDatabaseFolder();

// --- Operations -------------------------------------------------------------------------------

// Told which step runs and how far it has come (`done` of `total`; total 0 when unknown). Called
// on the thread that runs the operation.
using MaintenanceProgress = std::function<void(const QString& step, qint64 done, qint64 total)>;

// The user's request to stop an operation, made on one thread and honoured by the operation on
// another. It is honoured only while the operation has changed nothing: once the operation's files
// start taking their places it runs to its end, and a request comes too late.
class MaintenanceStop {
public:
    // Asks the operation to stop; false when it is already putting its files in place.
    bool request();
    bool requested() const { return m_state.load() == Requested; }
    // True once the operation has begun to put its files in place: a request comes too late.
    bool changing() const { return m_state.load() == Changing; }
    // Raises MaintenanceCancelled when a stop was asked.
    void check() const;
    // Called by the operation before it changes anything; raises MaintenanceCancelled when a stop
    // was asked first, and otherwise refuses every later request.
    void beginChanges();

private:
    enum State { Running, Requested, Changing };
    std::atomic<int> m_state{Running};
};

// Copies the database into the backup: into a temporary file in the backup folder first, which
// must open with `key` and pass the integrity check before it takes the backup's name. The backup
// it replaces is kept as the previous generation (PreviousBackupPath), replacing an older one.
// The database is held against writers from the first byte copied to its last write. The copy
// records the day of the backup ("Previous Date") before it takes the backup's name, so that a
// database restored from it knows when it was backed up; once it is in place the database records
// the same day. Returns that day as stored ("MM/dd/yyyy"). Refused in words, before anything is
// written, when the backup folder lacks the space.
QString BackupDatabaseFile(const QString& databasePath, const QString& backupPath, const QString& key,
                           const MaintenanceProgress& progress = {});

// Puts a copy of the shipped empty database where no database file is (the first start): copied
// beside it first and given its name only when complete, never over a file that appeared meanwhile.
void InstallEmptyDatabase(const QString& shippedPath, const QString& databasePath,
                          const MaintenanceProgress& progress = {});

// Where the backup before the latest one is kept: the backup path + ".bak".
QString PreviousBackupPath(const QString& backupPath);

// The number of persons in a database file (the blank person not counted; 0 without a People
// table), or -1 when the file cannot be read with `key`.
qint64 PersonCount(const QString& path, const QString& key);

// The day a backup file records as the day it was made ("Previous Date"), or an invalid date when
// it records none or cannot be read. Reads only.
QDate BackupFileDate(const QString& backupPath, const QString& key);
// A date as the maintenance messages write it: "January 15, 2026".
QString DateInWords(const QDate& date);

// Removes what maintenance runs that were stopped (the program killed, the computer turned off)
// left behind: their temporary files in the database folder, the backup folders and on the
// desktop (a folder may be ""), each recognised by the mark of the process that made it, never by
// its age: a run at work, here or on another computer, keeps its files. Also a kept copy of the
// database (".bak", "-CPR") that is a second name of the live file rather than a copy. A program
// fix stopped in the database folder is finished or undone first (RecoverMiscFix); while it cannot
// be, the temporary files of that folder stay.
void RemoveMaintenanceLeftovers(const QString& databasePath, const QStringList& backupFolders,
                                const QString& desktopFolder);
// The same for the start of the program or of the maintenance windows: the backup folders are the
// one of the settings in memory (`backupPathSetting`, "" when not read yet), the copy of that
// setting this computer keeps (read before the log-in), and the default one.
void RemoveLeftoversOfStoppedRuns(const QString& databasePath, const QString& backupPathSetting,
                                  const QString& desktopFolder);

// Puts the backup in the place of the database. The current file is first kept as the safety copy
// (database + ".bak", replacing an older one); the backup is copied next to the database, checked,
// and its content written into the database through the engine, under a lock held from the first
// read: a program that has the database open reads the restored content, and its writes wait or are
// refused as busy, never lost. A database file that is missing takes the backup's copy; a damaged
// one (which the engine cannot write through) is replaced by it. A missing backup raises 53 naming
// the file and folder looked in; a refused backup or too little space a ValidationError; either way
// the database stays as it was.
void RestoreDatabaseFile(const QString& databasePath, const QString& backupPath, const QString& key,
                         const MaintenanceProgress& progress = {});

// Compacts the database under a lock held from its first read to its last write: a compacted copy
// is written and checked (the same tables and rows), the file as it was stays beside it as the
// compaction copy (KVHOMEA-CPR.MDB, replacing an older one), and the compacted content is written
// into the database through the engine. Writes of other programs meanwhile wait or are refused as
// busy; none is lost. Refused in words when the folder lacks the space or the file is damaged.
void CompactDatabaseFile(const QString& databasePath, const QString& key,
                         const MaintenanceProgress& progress = {});

// Writes a new zip archive holding the database under its own name (an existing archive is
// replaced once the new one is complete). The database is held against writers meanwhile.
void ZipDatabaseFile(const QString& archivePath, const QString& databasePath, const QString& key,
                     const MaintenanceProgress& progress = {});

// Installs the database from a fix archive: the archive must hold exactly one file named like the
// database (in any folder of the archive, any letter case), which must open with `key` and pass the
// integrity check; the current file is kept as the safety copy (".bak") and the new content put in
// as a restore does.
// An archive with a name that leads out of its folder, an absolute name or a link is refused whole.
void LoadDatabaseFix(const QString& archivePath, const QString& databasePath, const QString& key,
                     const MaintenanceProgress& progress = {});

// True for the kinds of file a program fix may install: documents, reports and sounds.
bool IsMiscFixFileAllowed(const QString& fileName);
// The largest file of that kind a program fix installs (0 for a kind it does not install).
qint64 MiscFixLargestFile(const QString& fileName);
// Installs the files of a program fix into `programFolder`, without their stored folders,
// replacing files of the same name, whole or not at all. Refused whole in words (nothing installed,
// nothing written) when an entry is unsafe (as above, control characters in its name among them),
// is no document, report or sound, is larger than its kind allows (MiscFixLargestFile), two entries
// share a name, a file cannot take its place (its name too long for the file system, a folder of
// that name in the way), the folder cannot be written, another fix is being installed into it, or
// the files would leave less than a margin of free disk space. Every file is extracted into a file
// without a name first (where the file system offers them; else a temporary file); only when all
// are there do they take their places, as one change that the next start finishes or undoes when
// it is stopped (RecoverMiscFix). A stop asked through `stop` before that, or a failure, leaves
// nothing behind and raises (MaintenanceCancelled for the stop). Returns the names installed.
QStringList LoadMiscFix(const QString& archivePath, const QString& programFolder,
                        const MaintenanceProgress& progress = {}, MaintenanceStop* stop = nullptr);

// The folder a program fix installs into: the program's own folder (with "interactive", where the
// database lives in the fixed folder, the folder of the program file).
QString MiscFixFolder(const QString& commandLine);

// What RecoverMiscFix found and did.
enum class MiscFixRecovery {
    Nothing,  // no fix was stopped while its files took their places
    Finished, // one was, complete: its files were put in place
    Undone,   // one was, not complete: the files it replaced were put back
    Running,  // a fix is being installed into the folder by a program that runs
};
// Finishes or undoes a program fix that was stopped (the program killed, the computer turned off)
// while its files took their places in `programFolder`, so that the folder holds all the files it
// held before or all the fix's, and none of its temporary files; run at the start of the program,
// before anything reads those files, and before maintenance clears what stopped runs left. A fix
// whose every file was written whole is finished, any other undone (see files::Placing). Told
// through `progress` ("Finishing the program fix..." or "Undoing the program fix...", one report per
// file). A folder that does not let it is refused in words (ValidationError); the fix then stays
// for the next start.
MiscFixRecovery RecoverMiscFix(const QString& programFolder, const MaintenanceProgress& progress = {});
// What the start tells of a recovered fix ("" for nothing to tell).
QString MiscFixRecoveryMessage(MiscFixRecovery recovery);

// --- Settings of the database file --------------------------------------------------------------

// Reads the ten preferences of the database file (folder + file name) into `values` (those of the
// window's session) through a connection of its own. Errors are reported under "LoadDBSettings";
// returns false then.
bool LoadDBSettings(PreferenceValues& values, const QString& fileName, const QString& folder);
// The same without writing to the file (a database never logged in to gives the defaults), raising
// its errors: for a restore, which expects a file that may not be readable.
void ReadDBSettings(PreferenceValues& values, const QString& fileName, const QString& folder);
// Stores "Previous Date" = today ("MM/dd/yyyy", modifier "BKUP") in the database file. Errors are
// reported under "UpdateBackupDate"; returns false then.
bool UpdateBackupDate(const QString& fileName, const QString& folder);
// Stores "Warning Days" = "0" (modifier "BKUP"). Errors are reported under "TurnOffWarning".
bool TurnOffWarning(const QString& fileName, const QString& folder);

// The reminder's message for "Previous Date": "Warning - This Database Has Never Been Backed Up"
// for "N/A", otherwise how many calendar days lie between that date and today. Raises
// TypeMismatch (13) for a text that is neither.
QString BackupWarningText(const QString& previousDate, const QDate& today);
