#include "DatabaseMaintenance.h"

#include "MaintenanceErrors.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/FilePlacing.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/system/ZipArchive.h"
#include "schema/TableBuilder.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"
#include "services/RegistryPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

using platform::Error;
using platform::ValidationError;
namespace db = platform::db;
namespace files = platform::files;
namespace fileerr = platform::fileerr;
namespace dberr = platform::dberr;

namespace {

const QString CopyingStep = QStringLiteral("Copying the database...");
const QString CheckingStep = QStringLiteral("Checking the copy...");
const QString KeepingStep = QStringLiteral("Keeping a safety copy...");
const QString CompactingStep = QStringLiteral("Compacting the database...");
const QString ExtractingStep = QStringLiteral("Extracting the fix file...");
const QString ZippingStep = QStringLiteral("Zipping the database...");
const QString InstallingStep = QStringLiteral("Installing the files...");
const QString ReplacingStep = QStringLiteral("Writing the new content into the database...");

files::Progress stepProgress(const MaintenanceProgress& progress, const QString& step) {
    if (!progress)
        return {};
    return [progress, step](qint64 done, qint64 total) { progress(step, done, total); };
}

void announce(const MaintenanceProgress& progress, const QString& step) {
    if (progress)
        progress(step, 0, 0);
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// A temporary file beside `path`, hidden, removed again unless it was put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& besidePath)
        : m_path(files::freshTemporaryName(folderOf(besidePath), QLatin1Char('.') + fileName(besidePath))) {}
    ~TemporaryFile() {
        if (!m_kept) {
            QFile::remove(m_path);
            QFile::remove(m_path + QStringLiteral("-journal"));
        }
    }
    const QString& path() const { return m_path; }
    // Puts the file in the place of `target` in one step.
    void replace(const QString& target) {
        files::replaceFile(m_path, target);
        m_kept = true;
    }

private:
    QString m_path;
    bool m_kept = false;
};

QString shownPath(const QString& path) {
    return QStringLiteral("\"") + QDir::toNativeSeparators(path) + QStringLiteral("\"");
}

// A folder where the database file belongs: no operation replaces a folder, which may hold files of
// the user's.
Error folderInPlace(const QString& databasePath) {
    return Error(
        ValidationError,
        QStringLiteral("The database %1 is a folder, not a database file.").arg(shownPath(databasePath)) +
            platform::CrLf + platform::CrLf +
            QStringLiteral("Nothing was changed. Please rename or move that folder (it may hold files of "
                           "yours), then try again."));
}

// The database is busy: another program is writing to it, or maintenance runs on another computer.
// Never a reason to call it damaged, nor a file that may not be written.
Error databaseInUse(const Error& e) {
    return Error(dberr::FileInUse, e.description());
}

// Holds the database against writers for the whole operation, through the engine's locking. With
// `mayBeUnreadable`, a file that does not open with the key (damaged, or of another installation)
// gives no lock instead of an error: replacing such a file is what restore and the fix are for (and
// no program can be working on it).
std::unique_ptr<db::WriteLock> holdDatabase(const QString& databasePath, const QString& key,
                                            bool mayBeUnreadable) {
    const QFileInfo info(databasePath);
    if (info.exists() && !info.isFile())
        throw folderInPlace(databasePath);
    if (!info.exists())
        throw Error(
            ValidationError,
            QStringLiteral("The database file %1 is missing.").arg(shownPath(databasePath)) + platform::CrLf +
                platform::CrLf +
                QStringLiteral("Start Kestrova Home again to create a new, empty database, then restore "
                               "your backup into it."));
    // Other programs may have the database open, here or on other computers: the engine's lock
    // keeps their writes out for the whole run, and they read on.
    try {
        return std::make_unique<db::WriteLock>(databasePath, key);
    } catch (const Error& e) {
        if (e.number() == dberr::FileInUse)
            throw databaseInUse(e);
        if (mayBeUnreadable && (e.number() == dberr::NotValidPassword || e.number() == dberr::Unrecognized))
            return nullptr;
        throw;
    }
}

// A refused copy, backup or fix: the whole message for the user, what was refused, why, and what
// became of the database.
Error refusal(const QString& heading, const QString& reason, const QString& outcome) {
    return Error(ValidationError,
                 heading + platform::CrLf + reason + platform::CrLf + platform::CrLf + outcome);
}

// Runs `body` on an archive from outside; an archive that cannot be read (75) is refused.
template <typename F> auto refusingUnreadable(const QString& heading, const QString& outcome, F&& body) {
    try {
        return body();
    } catch (const Error& e) {
        if (e.number() != fileerr::PathFileAccess)
            throw;
        throw refusal(heading, e.description(), outcome);
    }
}

// What is wrong with a copy that did not pass the check, in words for the user.
QString whyRefused(const Error& e) {
    switch (e.number()) {
    case dberr::NotValidPassword:
        return QStringLiteral("It cannot be opened with this database's password: it may come from another "
                              "installation of Kestrova Home, or it is no database of Kestrova Home.");
    case dberr::FileNotFound:
        return QStringLiteral("The file is missing.");
    default:
        return e.description();
    }
}

// Opens the copy with the key and runs the integrity check; a copy that fails becomes a
// ValidationError whose text starts with `heading` and ends with `outcome`.
// The message speaks of `shownName` (the user's file), never of the temporary copy.
void verifyOrRefuse(const QString& path, const QString& shownName, const QString& key, const QString& heading,
                    const QString& outcome, const QMap<QString, qint64>* expectedRows = nullptr) {
    try {
        // A copy made byte for byte gets the quick check; a rewritten one (expectedRows) the full one.
        db::verifyDatabaseFile(path, key, expectedRows ? db::Check::Full : db::Check::Quick, expectedRows);
    } catch (const Error& e) {
        if (e.number() != dberr::NotValidPassword && e.number() != dberr::Unrecognized &&
            e.number() != dberr::FileNotFound)
            throw;
        QString reason = whyRefused(e);
        reason.replace(path, shownName).replace(fileName(path), shownName);
        throw refusal(heading, reason, outcome);
    }
}

// True when the open database does not pass the engine's quick check (a damaged page). A check
// that cannot run because the file is busy says nothing of damage: it leaves as "in use".
bool failsItsCheck(db::Connection& connection) {
    try {
        return db::integrityCheck(connection, db::Check::Quick) != QLatin1String("ok");
    } catch (const Error& e) {
        if (e.number() == dberr::FileInUse)
            throw databaseInUse(e);
        return e.number() == dberr::Unrecognized || e.number() == dberr::NotValidPassword ||
               e.number() == dberr::Generic;
    }
}

// A leftover journal beside the database belongs to the file being replaced: left there, the
// engine would play it into the new file. It goes with the file's safety copy.
void moveJournalAside(const QString& databasePath, const QString& safetyPath) {
    const QString journal = databasePath + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        files::replaceFile(journal, safetyPath + QStringLiteral("-journal"));
}

// Keeps the current file under `keptPath` (a copy of its own, replacing an older one), then puts the
// content of `incoming` into the database. With the lock, through the engine: other programs that
// have the database open keep working on it and read the new content, and their writes wait for the
// lock or are told that the database is busy. A file the engine cannot read whole (damaged, or
// keyed otherwise: `liveMayBeDamaged` asks for that check) cannot take a content through it: the
// new file takes its place, while the lock keeps the writers waiting; they are then told that the
// file was replaced and their change was not saved.
void replaceKeepingCurrent(const QString& databasePath, TemporaryFile& incoming, const QString& keptPath,
                           db::WriteLock* lock, bool liveMayBeDamaged, const QString& key,
                           const MaintenanceProgress& progress) {
    {
        TemporaryFile kept(keptPath);
        if (lock)
            lock->copyTo(kept.path(), stepProgress(progress, KeepingStep));
        else
            files::copyFile(databasePath, kept.path(), stepProgress(progress, KeepingStep));
        kept.replace(keptPath);
    }
    if (lock && !(liveMayBeDamaged && failsItsCheck(lock->connection()))) {
        lock->replaceContent(incoming.path(), key, stepProgress(progress, ReplacingStep));
        return;
    }
    moveJournalAside(databasePath, keptPath);
    incoming.replace(databasePath);
}

// A sentence of the words files:: gives: a capital first, a full stop last.
QString asSentence(QString words) {
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words + QLatin1Char('.');
}

void requireFolder(const QString& folder, const QString& heading, const QString& outcome) {
    if (!QFileInfo(folder).isDir())
        throw refusal(
            heading,
            QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)),
            outcome);
    // Written to find out: the permission bits do not tell of a read-only disk, a full one, or of
    // a user they do not stop.
    const QString why = files::whyFolderUnusable(folder);
    if (!why.isEmpty())
        throw refusal(heading, asSentence(why), outcome);
}

// Whether an error is a write the system refused: the file or folder may not be written, the disk
// is full, or another program holds the file.
bool isRefusedWrite(long number) {
    switch (number) {
    case fileerr::PermissionDenied:
    case fileerr::DiskFull:
    case fileerr::FileInUse:
    case dberr::DiskFull:
    case dberr::ReadOnly:
        return true;
    default:
        return false;
    }
}

// Why a write in `folder` was refused, in words: what the folder itself says when written to now,
// else the cause the error names.
QString whyNotWritten(const QString& folder, const Error& e) {
    const QString why = files::whyFolderUnusable(folder);
    if (!why.isEmpty())
        return asSentence(why);
    const QString shown = QDir::toNativeSeparators(folder);
    switch (e.number()) {
    case fileerr::DiskFull:
    case dberr::DiskFull:
        return QStringLiteral("The folder %1 cannot be written: the disk that holds it is full.").arg(shown);
    case fileerr::FileInUse:
        return QStringLiteral("A file in the folder %1 is in use by another program.").arg(shown);
    default:
        return QStringLiteral("The folder %1 cannot be written: you are not allowed to write there.")
            .arg(shown);
    }
}

// Runs steps that write in `folder`; a write the system refuses there (read-only, no permission,
// disk full) is refused in words naming the folder and the cause, never told as a file in use.
// What the steps wrote is removed by their own temporary files.
template <typename F>
auto refusingUnwritable(const QString& folder, const QString& heading, const QString& outcome, F&& body) {
    try {
        return body();
    } catch (const Error& e) {
        if (!isRefusedWrite(e.number()))
            throw;
        throw refusal(heading, whyNotWritten(folder, e), outcome);
    }
}

// Entries of a fix archive, every one of them safe to extract; otherwise the whole archive is
// refused with a message that starts with `heading`.
void refuseUnsafe(const QVector<platform::zip::Entry>& list, const QString& heading, const QString& outcome) {
    for (const platform::zip::Entry& entry : list) {
        const QString reason = platform::zip::refusalReason(entry);
        if (reason.isEmpty())
            continue;
        // A control character is no way out of the folder, but no name of a file to keep either.
        const bool control = !entry.link && platform::zip::hasControlCharacters(entry);
        throw refusal(heading,
                      (control
                           ? QStringLiteral("It holds a file whose name cannot be used: ")
                           : QStringLiteral("It holds a file that could be written outside its folder: ")) +
                          reason + QLatin1Char('.'),
                      outcome);
    }
}

QVector<platform::zip::Entry> safeEntries(const QString& archivePath, const QString& heading,
                                          const QString& outcome) {
    const QVector<platform::zip::Entry> list =
        refusingUnreadable(heading, outcome, [&] { return platform::zip::entries(archivePath); });
    refuseUnsafe(list, heading, outcome);
    return list;
}

QString sizeInWords(qint64 bytes) {
    constexpr qint64 MB = qint64(1) << 20;
    if (bytes < MB)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 1023) / 1024));
    return QStringLiteral("%1 MB").arg((bytes + MB - 1) / MB);
}

// Room for `bytes` and a margin besides: a disk filled to the last byte leaves the database no
// room for its journal, and every other program none either. Refused in words before anything is
// written.
void requireSpace(const QString& folder, qint64 bytes, const QString& heading, const QString& outcome) {
    constexpr qint64 MinimumMargin = qint64(64) << 20;
    const qint64 margin = std::max(MinimumMargin, bytes / 10);
    const qint64 available = files::freeSpace(folder);
    if (available >= 0 && bytes + margin > available)
        throw refusal(
            heading,
            QStringLiteral("There is not enough free disk space: it needs about %1 in the folder %2, "
                           "and %3 are free.")
                .arg(sizeInWords(bytes + margin), shownPath(folder), sizeInWords(available)),
            outcome);
}

qint64 sizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// Stores the day of a backup ("Previous Date") in a database, as the backup routine of the
// preferences does; a database without its Preference table yet gets it.
void recordBackupDay(db::Connection& connection, const QString& day) {
    if (!connection.tableExists(QStringLiteral("Preference")))
        CreatePreference(connection);
    WritePreference(connection, PreferenceApplication, QString(), QStringLiteral("Previous Date"), day,
                    QStringLiteral("BKUP"));
}

QString replaceSuffix(const QString& name, const QString& suffix, const QString& replacement,
                      Qt::CaseSensitivity cs) {
    return name.endsWith(suffix, cs) ? name.left(name.size() - suffix.size()) + replacement : name;
}

} // namespace

// --- File names -------------------------------------------------------------------------------

QString DatabaseFileNameFor(const QString& selector) {
    return QStringLiteral("KVHome") + selector.left(1) + QStringLiteral(".mdb");
}

QString BackupFileName(const QString& databaseFileName) {
    const qsizetype dot = databaseFileName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return databaseFileName + QStringLiteral("-backup");
    return databaseFileName.left(dot) + QStringLiteral("-backup") + databaseFileName.mid(dot);
}

QString SafetyCopyName(const QString& databaseFileName) {
    return databaseFileName + QStringLiteral(".bak");
}

QString CompactionCopyName(const QString& databaseFileName) {
    return replaceSuffix(databaseFileName.toUpper(), QStringLiteral(".MDB"), QStringLiteral("-CPR.MDB"),
                         Qt::CaseSensitive);
}

QString DesktopArchiveName(const QString& databaseFileName) {
    return replaceSuffix(databaseFileName.toLower(), QStringLiteral(".mdb"), QStringLiteral("-Out.zip"),
                         Qt::CaseSensitive)
        .toUpper();
}

QString DatabaseFixArchiveName(const QString& databaseFileName) {
    return replaceSuffix(databaseFileName.toLower(), QStringLiteral(".mdb"), QStringLiteral(".zip"),
                         Qt::CaseSensitive);
}

QString MaintenanceDatabaseFolder() {
    return WorkOutInstallFolder();
}

// --- Operations -------------------------------------------------------------------------------

QString BackupDatabaseFile(const QString& databasePath, const QString& backupPath, const QString& key,
                           const MaintenanceProgress& progress) {
    const QString heading =
        QStringLiteral("Backup Aborted - the copy of the database did not pass the check:");
    // Only a backup that is there is said to be kept.
    const bool hadBackup = QFileInfo(backupPath).isFile();
    const QString kept = hadBackup ? QStringLiteral(" The previous backup was kept.") : QString();
    const QString outcome = QStringLiteral("The database file itself may be damaged.") + kept;
    const QString cannotWrite = QStringLiteral("Backup Aborted - the backup cannot be written:");
    const QString keptOutcome =
        (hadBackup ? QStringLiteral("Nothing was written, and the previous backup was kept.")
                   : QStringLiteral("Nothing was written.")) +
        QStringLiteral(" Please choose another backup location in Preferences, or mend this one, then try "
                       "again.");
    requireFolder(folderOf(backupPath), cannotWrite, keptOutcome);
    std::unique_ptr<db::WriteLock> lock = holdDatabase(databasePath, key, false);
    // The copy, and the copy of the backup it replaces, which stays as the previous generation.
    requireSpace(folderOf(backupPath), lock->size() + sizeOf(backupPath), cannotWrite,
                 (hadBackup ? QStringLiteral("The previous backup was kept. ") : QString()) +
                     QStringLiteral("Please free some space on that disk, or choose another backup "
                                    "location in Preferences."));
    const QString day = platform::systemServices().now().date().toString(QStringLiteral("MM/dd/yyyy"));
    TemporaryFile copy(backupPath);
    refusingUnwritable(folderOf(backupPath), cannotWrite, keptOutcome, [&] {
        lock->copyTo(copy.path(), stepProgress(progress, CopyingStep));
        announce(progress, CheckingStep);
        verifyOrRefuse(copy.path(), fileName(databasePath), key, heading, outcome);
        {
            // The backup knows its own day: a database restored from it does not ask for a backup
            // anew.
            db::Connection c;
            c.open(copy.path(), key);
            recordBackupDay(c, day);
        }
        // The backup being replaced stays as the previous generation, a file of its own, until the
        // next backup: a backup of a database that went wrong never takes the last good one with it.
        if (QFileInfo(backupPath).isFile()) {
            const QString previousPath = PreviousBackupPath(backupPath);
            TemporaryFile previous(previousPath);
            files::copyFile(backupPath, previous.path());
            previous.replace(previousPath);
        }
        copy.replace(backupPath);
    });
    // Only a backup that is in place gets its day in the database, still under the lock.
    recordBackupDay(lock->connection(), day);
    lock->commit();
    return day;
}

QString PreviousBackupPath(const QString& backupPath) {
    return SafetyCopyName(backupPath);
}

qint64 PersonCount(const QString& path, const QString& key) {
    try {
        db::Connection c;
        c.open(path, key);
        if (!c.tableExists(QStringLiteral("People")))
            return 0;
        // The blank person used for blank forms is no one's record.
        return c.scalar(QStringLiteral("SELECT count(*) FROM People WHERE ID <> ?"), {BlankPeopleID})
            .toLongLong();
    } catch (const Error&) {
        return -1;
    }
}

QDate BackupFileDate(const QString& backupPath, const QString& key) {
    try {
        db::Connection c;
        c.openReadOnly(backupPath, key);
        if (!c.tableExists(QStringLiteral("Preference")))
            return {};
        const QVariant day =
            c.scalar(QStringLiteral(
                         "SELECT SettingValue FROM Preference WHERE Application = ? AND SettingName = ? AND "
                         "UserID = ?"),
                     {PreferenceApplication, QStringLiteral("Previous Date"), QString()});
        const std::optional<QDateTime> when = conv::toDateTime(day.toString());
        return when && !conv::isTimeOnly(*when) ? when->date() : QDate();
    } catch (const Error&) {
        return {};
    }
}

QString DateInWords(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d, yyyy"));
}

namespace {

// A copy of `source` beside the database, checked before anything else happens.
void copyCheckedBeside(const QString& source, TemporaryFile& incoming, const QString& key,
                       const MaintenanceProgress& progress, const QString& heading, const QString& outcome) {
    files::copyFile(source, incoming.path(), stepProgress(progress, CopyingStep));
    announce(progress, CheckingStep);
    verifyOrRefuse(incoming.path(), fileName(source), key, heading, outcome);
}

// Puts a checked new file where no database file is: never over one that appeared meanwhile.
void placeWhereNoneIs(TemporaryFile& incoming, const QString& databasePath) {
    const Error appeared(fileerr::FileAlreadyExists,
                         QStringLiteral("A database file %1 appeared meanwhile; it was left alone.")
                             .arg(shownPath(databasePath)));
    bool linked = false;
    try {
        linked = files::linkFile(incoming.path(), databasePath);
    } catch (const Error& e) {
        if (e.number() == fileerr::FileAlreadyExists)
            throw appeared;
        throw;
    }
    if (!linked) {
        if (QFileInfo::exists(databasePath))
            throw appeared;
        incoming.replace(databasePath);
    }
    files::syncFolder(folderOf(databasePath));
}

} // namespace

void RestoreDatabaseFile(const QString& databasePath, const QString& backupPath, const QString& key,
                         const MaintenanceProgress& progress) {
    const QString heading =
        QStringLiteral("Restore Aborted - the backup file %1 cannot be used:").arg(fileName(backupPath));
    const QString outcome = QStringLiteral("Your database was not changed.");
    const QFileInfo database(databasePath);
    if (database.exists() && !database.isFile())
        throw folderInPlace(databasePath);
    if (!QFileInfo(backupPath).isFile())
        throw Error(fileerr::FileNotFound, QStringLiteral("No backup file %1 was found in the folder %2.")
                                               .arg(fileName(backupPath), shownPath(folderOf(backupPath))));
    const QString folder = folderOf(databasePath);
    const QString safetyPath = SafetyCopyName(databasePath);
    const QString cannotWrite = QStringLiteral("Restore Aborted - the database cannot be written:");

    if (!database.exists()) {
        // Nothing to keep: the backup takes the empty place.
        requireSpace(folder, sizeOf(backupPath), heading, outcome);
        TemporaryFile incoming(databasePath);
        refusingUnwritable(folder, cannotWrite, outcome, [&] {
            copyCheckedBeside(backupPath, incoming, key, progress, heading, outcome);
            placeWhereNoneIs(incoming, databasePath);
        });
        return;
    }

    std::unique_ptr<db::WriteLock> lock = holdDatabase(databasePath, key, true);
    // The safety copy, the backup's copy, and the journal of the replacement.
    requireSpace(folder, 2 * sizeOf(databasePath) + sizeOf(backupPath), heading, outcome);
    TemporaryFile incoming(databasePath);
    refusingUnwritable(folder, cannotWrite, outcome, [&] {
        copyCheckedBeside(backupPath, incoming, key, progress, heading, outcome);
        replaceKeepingCurrent(databasePath, incoming, safetyPath, lock.get(), true, key, progress);
    });
}

void CompactDatabaseFile(const QString& databasePath, const QString& key,
                         const MaintenanceProgress& progress) {
    const QString heading =
        QStringLiteral("Compression Aborted - the compacted copy did not pass the check:");
    const QString outcome = QStringLiteral("Your database was not changed.");
    const auto damaged = [&] {
        return refusal(QStringLiteral("Compression Aborted - the database file %1 is damaged:")
                           .arg(fileName(databasePath)),
                       QStringLiteral("Part of it cannot be read, so it cannot be compacted."),
                       QStringLiteral("Your database was not changed. Restoring your latest backup replaces "
                                      "the damaged file."));
    };
    std::unique_ptr<db::WriteLock> lock = holdDatabase(databasePath, key, false);
    const QString cannotCompact =
        QStringLiteral("Compression Aborted - the database cannot be compacted now:");
    // The kept copy, the compacted copy, and the journal of the replacement.
    requireSpace(folderOf(databasePath), 3 * lock->size(), cannotCompact,
                 QStringLiteral("Your database was not changed. Please free some space on that disk and try "
                                "again."));
    refusingUnwritable(folderOf(databasePath), cannotCompact, outcome, [&] {
        TemporaryFile compacted(databasePath);
        QMap<QString, qint64> rows;
        try {
            rows = db::tableRowCounts(lock->connection());
            db::exportDatabase(databasePath, key, compacted.path(), stepProgress(progress, CompactingStep));
        } catch (const Error& e) {
            if (e.number() == dberr::FileInUse)
                throw databaseInUse(e);
            // A damaged page stops the rewrite: say so in words, not in the engine's. A full disk or
            // a folder that may not be written is no damage.
            if (isRefusedWrite(e.number()) ||
                (e.number() != dberr::Unrecognized && !failsItsCheck(lock->connection())))
                throw;
            throw damaged();
        }
        announce(progress, CheckingStep);
        verifyOrRefuse(compacted.path(), fileName(databasePath), key, heading, outcome, &rows);

        // The file as it was stays beside the new one as the compaction copy, replacing an older one;
        // the compacted content goes into the database itself.
        const QString copyPath =
            QDir(folderOf(databasePath)).filePath(CompactionCopyName(fileName(databasePath)));
        replaceKeepingCurrent(databasePath, compacted, copyPath, lock.get(), false, key, progress);
    });
}

void ZipDatabaseFile(const QString& archivePath, const QString& databasePath, const QString& key,
                     const MaintenanceProgress& progress) {
    std::unique_ptr<db::WriteLock> lock = holdDatabase(databasePath, key, false);
    const qint64 size = lock->size();
    const QString cannotWrite =
        QStringLiteral("Zip Aborted - the zip file %1 cannot be written:").arg(fileName(archivePath));
    requireSpace(folderOf(archivePath), size, cannotWrite,
                 QStringLiteral("Nothing was written. Please free some space on that disk and try again."));
    refusingUnwritable(folderOf(archivePath), cannotWrite, QStringLiteral("Nothing was written."), [&] {
        TemporaryFile archive(archivePath);
        // Read through the lock: opening the file a second time and closing it would drop the lock.
        platform::zip::writeSingleEntry(
            archive.path(), fileName(databasePath), size,
            [&](qint64 offset, char* data, qint64 length) { lock->read(offset, data, length); },
            stepProgress(progress, ZippingStep));
        // The archive must hold the whole file under its own name before it replaces an older one.
        const QVector<platform::zip::Entry> list = platform::zip::entries(archive.path());
        if (list.size() != 1 || list.first().name != fileName(databasePath) || list.first().size != size)
            throw Error(fileerr::PathFileAccess,
                        QStringLiteral("The zip file %1 came out incomplete.").arg(fileName(archivePath)));
        // It holds the health records: the owner's alone from its creation (writeSingleEntry).
        archive.replace(archivePath);
    });
}

void LoadDatabaseFix(const QString& archivePath, const QString& databasePath, const QString& key,
                     const MaintenanceProgress& progress) {
    const QString heading =
        QStringLiteral("Load Aborted - the Database Fix file %1 cannot be used:").arg(fileName(archivePath));
    const QString outcome = QStringLiteral("Your database was not changed.");
    const QString wanted = fileName(databasePath);
    const QFileInfo database(databasePath);
    if (database.exists() && !database.isFile())
        throw folderInPlace(databasePath);
    const QVector<platform::zip::Entry> list = safeEntries(archivePath, heading, outcome);
    const platform::zip::Entry* found = nullptr;
    for (const platform::zip::Entry& entry : list) {
        if (platform::zip::baseName(entry).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            throw refusal(heading, QStringLiteral("It holds more than one file named %1.").arg(wanted),
                          outcome);
        found = &entry;
    }
    if (!found)
        throw refusal(heading, QStringLiteral("It holds no file named %1.").arg(wanted), outcome);

    // Held from the start: the kept copy and the new content come from one and the same moment.
    std::unique_ptr<db::WriteLock> lock;
    if (database.exists())
        lock = holdDatabase(databasePath, key, true);
    requireSpace(folderOf(databasePath), found->size + 2 * sizeOf(databasePath), heading, outcome);

    TemporaryFile incoming(databasePath);
    refusingUnwritable(folderOf(databasePath),
                       QStringLiteral("Load Aborted - the database cannot be written:"), outcome, [&] {
                           refusingUnreadable(heading, outcome, [&] {
                               platform::zip::extractEntry(archivePath, *found, incoming.path(),
                                                           stepProgress(progress, ExtractingStep));
                           });
                           announce(progress, CheckingStep);
                           verifyOrRefuse(incoming.path(), wanted, key, heading, outcome);

                           if (!database.exists()) {
                               placeWhereNoneIs(incoming, databasePath);
                               return;
                           }
                           replaceKeepingCurrent(databasePath, incoming, SafetyCopyName(databasePath),
                                                 lock.get(), true, key, progress);
                       });
}

void InstallEmptyDatabase(const QString& shippedPath, const QString& databasePath,
                          const MaintenanceProgress& progress) {
    TemporaryFile copy(databasePath);
    files::copyFile(shippedPath, copy.path(), stepProgress(progress, CopyingStep));
    placeWhereNoneIs(copy, databasePath);
}

void RemoveMaintenanceLeftovers(const QString& databasePath, const QStringList& backupFolders,
                                const QString& desktopFolder) {
    const QString name = fileName(databasePath);
    const QString dot = QStringLiteral(".");
    // A program fix stopped while its files took their places is finished or undone first: its
    // temporary files are the new and the kept files. While it cannot be, or another program is at
    // it, they stay, and the rest of the folder's leftovers with them, until a later start.
    bool fixPending = true;
    try {
        fixPending = RecoverMiscFix(folderOf(databasePath)) == MiscFixRecovery::Running;
    } catch (const Error&) {
        // Told at the start of the program, which tries first.
    }
    // Every other temporary file in the database (program) folder is a maintenance run's.
    if (!fixPending)
        files::removeAbandonedTemporaries(folderOf(databasePath), {QString()});
    const QString backup = BackupFileName(name);
    QStringList done;
    for (const QString& folder : backupFolders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (folder.isEmpty() || canonical.isEmpty() || done.contains(canonical))
            continue;
        done.append(canonical);
        files::removeAbandonedTemporaries(folder, {dot + backup, dot + SafetyCopyName(backup)});
    }
    if (!desktopFolder.isEmpty())
        files::removeAbandonedTemporaries(desktopFolder, {dot + DesktopArchiveName(name)});
    // A kept copy that is the live file under a second name is no copy: it would change with it.
    const QDir folder(folderOf(databasePath));
    for (const QString& kept : {SafetyCopyName(name), CompactionCopyName(name)}) {
        const QString path = folder.filePath(kept);
        if (files::sameFile(path, databasePath))
            QFile::remove(path);
    }
}

void RemoveLeftoversOfStoppedRuns(const QString& databasePath, const QString& backupPathSetting,
                                  const QString& desktopFolder) {
    // Before the log-in the database's own setting is not read yet: the copy this computer keeps of
    // it stands in, and the folder of a database never logged in to.
    QStringList backupFolders;
    if (!backupPathSetting.isEmpty())
        backupFolders.append(backupPathSetting);
    try {
        backupFolders.append(ReadRegistryBackupFolder());
    } catch (const Error&) {
        // No copy of the setting: the default folder below is the one a new database uses.
    }
    backupFolders.append(DefaultBackupFolder());
    RemoveMaintenanceLeftovers(databasePath, backupFolders, desktopFolder);
}

bool MaintenanceStop::request() {
    int expected = Running;
    return m_state.compare_exchange_strong(expected, Requested) || expected == Requested;
}

void MaintenanceStop::check() const {
    if (requested())
        throw Error(MaintenanceCancelled, QStringLiteral("Stopped before anything was changed."));
}

void MaintenanceStop::beginChanges() {
    int expected = Running;
    if (!m_state.compare_exchange_strong(expected, Changing) && expected == Requested)
        check();
}

namespace {

constexpr qint64 MB = qint64(1) << 20;

// The kinds of file a program fix may install, and the largest file of each it takes: documents,
// reports and sounds, files the program opens or plays (never ones it runs). The limits stand well
// above any such file the program ships or a person would add, and far below a disk's worth.
struct MiscFixKind {
    QString words;
    QStringList extensions;
    qint64 largest;
};

const QVector<MiscFixKind>& miscFixKinds() {
    static const QVector<MiscFixKind> kinds = {
        {QStringLiteral("document"),
         {QStringLiteral("rtf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("pdf"),
          QStringLiteral("txt")},
         64 * MB},
        {QStringLiteral("report"), {QStringLiteral("rpt")}, 4 * MB},
        {QStringLiteral("sound"),
         {QStringLiteral("wav"), QStringLiteral("snd"), QStringLiteral("au"), QStringLiteral("aif"),
          QStringLiteral("aifc"), QStringLiteral("aiff"), QStringLiteral("wma"), QStringLiteral("mp3")},
         16 * MB},
    };
    return kinds;
}

// Whether `text` holds letters, digits and signs of ASCII alone.
bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The character as its lower case letter, for an ASCII one.
constexpr char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

const MiscFixKind* miscFixKindOf(const QString& fileName) {
    // The suffix after the last dot of the name without its folder, with a name before that dot.
    const QStringView name = QStringView(fileName).mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return nullptr;
    const QStringView suffix = name.mid(dot + 1);
    // The extensions are ASCII: an ASCII suffix is compared letter by letter, any other one in the
    // lower case Unicode gives it (a sign such as KELVIN's becomes an ASCII letter there).
    const QString lowered = isAscii(suffix) ? QString() : suffix.toString().toLower();
    const auto matches = [&](const QString& extension) {
        if (!lowered.isNull())
            return lowered == extension;
        return suffix.size() == extension.size() &&
               std::equal(suffix.begin(), suffix.end(), extension.begin(),
                          [](QChar c, QChar e) { return asciiLower(c.unicode()) == e.unicode(); });
    };
    for (const MiscFixKind& kind : miscFixKinds()) {
        if (std::any_of(kind.extensions.cbegin(), kind.extensions.cend(), matches))
            return &kind;
    }
    return nullptr;
}

// The name as two names that differ in case alone are compared: in lower case, an ASCII name
// letter by letter.
QString caseless(const QString& name) {
    if (!isAscii(name))
        return name.toLower();
    QString lowered = name;
    for (QChar& c : lowered)
        c = QChar(asciiLower(c.unicode()));
    return lowered;
}

// How many extracted files wait open and nameless for their turn to be installed: well below the
// files a process may have open. Past it, a finished file waits under its temporary name.
constexpr int NamelessFilesHeld = 256;

} // namespace

bool IsMiscFixFileAllowed(const QString& fileName) {
    return miscFixKindOf(fileName) != nullptr;
}

qint64 MiscFixLargestFile(const QString& fileName) {
    const MiscFixKind* kind = miscFixKindOf(fileName);
    return kind ? kind->largest : 0;
}

namespace {

// The journal of a program fix taking its places, in the folder it goes into, and the bases of the
// temporary names of its new files and of the files they replace (see files::Placing). The new
// files' temporary names do not hold their own names: any name the folder takes fits.
const QString MiscFixJournal = QStringLiteral(".KVPFix.journal");
const QString MiscFixNewBase = QStringLiteral(".KVPFix-new");
const QString MiscFixKeptBase = QStringLiteral(".KVPFix-old");

QStringList miscFixBases() {
    return {MiscFixJournal, MiscFixNewBase, MiscFixKeptBase};
}

const QString FinishingStep = QStringLiteral("Finishing the program fix...");
const QString UndoingStep = QStringLiteral("Undoing the program fix...");

// A name as a message shows it: a very long one by its start and its end, so that the box stays
// readable.
QString shownName(const QString& name) {
    constexpr qsizetype Longest = 64;
    if (name.size() <= Longest)
        return name;
    return name.left(Longest - 16) + QStringLiteral("\u2026") + name.right(15);
}

const QString MiscFixElsewhere =
    QStringLiteral("Another program fix is being installed into this folder, here or on another computer. "
                   "Please wait until it is done, then try again.");

} // namespace

QStringList LoadMiscFix(const QString& archivePath, const QString& programFolder,
                        const MaintenanceProgress& progress, MaintenanceStop* stop) {
    const QString heading =
        QStringLiteral("Load Aborted - the Misc Fix file %1 cannot be used:").arg(fileName(archivePath));
    const QString outcome = QStringLiteral("Nothing was installed.");
    // The archive is opened once: its directory is read once, whatever the number of entries.
    std::optional<platform::zip::Reader> reader;
    QVector<platform::zip::Entry> list;
    refusingUnreadable(heading, outcome, [&] {
        reader.emplace(archivePath);
        list = reader->entries();
    });
    refuseUnsafe(list, heading, outcome);
    QVector<platform::zip::Entry> wanted;
    wanted.reserve(list.size());
    QStringList wantedNames; // the name each wanted entry is installed under
    wantedNames.reserve(list.size());
    QSet<QString> names;
    names.reserve(list.size());
    qint64 total = 0;
    for (const platform::zip::Entry& entry : std::as_const(list)) {
        QString name = platform::zip::baseName(entry);
        if (name.isEmpty())
            continue; // a folder entry
        const MiscFixKind* kind = miscFixKindOf(name);
        if (!kind)
            throw refusal(heading,
                          QStringLiteral("\"%1\" is not a document, report or sound file.").arg(entry.name),
                          outcome);
        // Told by the archive's directory, before anything is written; the extraction never writes
        // more than the size told.
        if (entry.size > kind->largest)
            throw refusal(
                heading,
                QStringLiteral("\"%1\" unpacks to %2, and a %3 file may be at most %4.")
                    .arg(entry.name, sizeInWords(entry.size), kind->words, sizeInWords(kind->largest)),
                outcome);
        const qsizetype before = names.size();
        names.insert(caseless(name));
        if (names.size() == before)
            throw refusal(heading, QStringLiteral("It holds more than one file named %1.").arg(name),
                          outcome);
        wanted.append(entry);
        wantedNames.append(std::move(name));
        total += entry.size;
    }

    const QString cannotInstall = QStringLiteral("Load Aborted - the Misc Fix cannot be installed:");
    requireFolder(programFolder, cannotInstall, outcome);
    // A fix stopped earlier is finished or undone first; one at work elsewhere is waited for.
    if (RecoverMiscFix(programFolder) == MiscFixRecovery::Running)
        throw refusal(cannotInstall, MiscFixElsewhere, outcome);
    requireSpace(programFolder, total, heading, outcome);

    const auto checkStop = [stop] {
        if (stop)
            stop->check();
    };
    // Every place is looked at before anything is written: a fix that cannot take all of its
    // places takes none. Then everything is extracted; a stop or a failure until then leaves the
    // folder as it was. Each file is written without a name (where the file system offers that),
    // so that even a run that is killed leaves nothing behind; the finished ones wait open and
    // nameless, the first NamelessFilesHeld of them, the rest under their temporary names, which
    // the next start clears after a kill. They take their places as one change (files::Placing):
    // whenever it is stopped, the next start finishes or undoes it, and the folder holds all the
    // old files or all the new ones. The files are documents, reports and sounds the program reads,
    // its owner's alone as every file the program writes (the folder holds the database, so only
    // its owner runs the program from it). They are not flushed one by one (a flush costs more
    // than writing a small file): once all are written, one sync of the file system puts them on
    // the disk with the fix's journal before the first takes its place, so that no file they
    // replace, nor the journal, goes before them, and after a power cut too the next start finds
    // what it needs to finish or undo the fix. The folder is held open and every file made and
    // renamed in it by its name alone: the system does not walk the folder's path thousands of
    // times.
    constexpr unsigned OwnerOnly = 0600;
    files::TemporaryNames temporaryNames;
    refusingUnwritable(programFolder, cannotInstall, outcome, [&] {
        const files::Folder folder(programFolder);
        files::Placing placing(folder, MiscFixJournal, MiscFixKeptBase);
        // Every name as the system takes it, converted once.
        std::vector<QByteArray> nativeNames;
        nativeNames.reserve(size_t(wantedNames.size()));
        for (const QString& name : std::as_const(wantedNames)) {
            nativeNames.push_back(QFile::encodeName(name));
            const QString why = placing.whyUnplaceable(nativeNames.back());
            if (!why.isEmpty())
                throw refusal(cannotInstall,
                              QStringLiteral("\"%1\" cannot take its place in the folder %2: %3.")
                                  .arg(shownName(name), shownPath(QDir::cleanPath(programFolder)), why),
                              outcome);
        }
        // Declared after the folder: the files go (the unplaced ones removed) before it closes.
        std::vector<std::unique_ptr<files::PendingFile>> extracted;
        extracted.reserve(size_t(wanted.size()));
        qint64 done = 0;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            checkStop();
            const bool heldNameless = extracted.size() < size_t(NamelessFilesHeld);
            auto file = std::make_unique<files::PendingFile>(
                folder, temporaryNames.nextNative(MiscFixNewBase),
                heldNameless ? files::PendingFile::Start::Nameless : files::PendingFile::Start::Named,
                OwnerOnly);
            quint32 crc = 0;
            refusingUnreadable(heading, outcome, [&] {
                crc = reader->extract(
                    wanted[i], *file,
                    [&](qint64 part, qint64) {
                        checkStop();
                        if (progress)
                            progress(ExtractingStep, done + part, total);
                    },
                    files::Flush::Lazily);
            });
            if (!heldNameless)
                file->nameIt(); // closed: more files than may be held open
            done += wanted[i].size;
            placing.add(nativeNames[size_t(i)], *file, wanted[i].size, crc);
            extracted.push_back(std::move(file));
        }
        reader.reset();
        checkStop();
        announce(progress, InstallingStep);
        if (stop)
            stop->beginChanges();
        try {
            // Told again once the journal is written, then after each file placed.
            placing.place(stepProgress(progress, InstallingStep));
        } catch (const Error& e) {
            if (e.number() == fileerr::FileInUse && !placing.leftChanged())
                throw refusal(cannotInstall, MiscFixElsewhere, outcome);
            // A write the folder refuses is told by the folder; one file that may not be replaced
            // in a folder that takes files, by the file's name.
            if (isRefusedWrite(e.number()) && !placing.leftChanged() &&
                !files::whyFolderUnusable(programFolder).isEmpty())
                throw;
            throw refusal(cannotInstall, asSentence(e.description()),
                          placing.leftChanged()
                              ? QStringLiteral("Some files could not be put back yet: Kestrova Home puts "
                                               "back the files as they were when it starts next.")
                              : outcome);
        }
    });
    return wantedNames;
}

QString MiscFixFolder(const QString& commandLine) {
    if (commandLine == QLatin1String("interactive"))
        return QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return WorkOutInstallFolder();
}

MiscFixRecovery RecoverMiscFix(const QString& programFolder, const MaintenanceProgress& progress) {
    files::RecoveryProgress told;
    if (progress) {
        told = [&progress](files::Recovery way, qint64 done, qint64 total) {
            progress(way == files::Recovery::Finished ? FinishingStep : UndoingStep, done, total);
        };
    }
    try {
        switch (files::recoverPlacing(programFolder, MiscFixJournal, miscFixBases(), told)) {
        case files::Recovery::Nothing:
            return MiscFixRecovery::Nothing;
        case files::Recovery::Finished:
            return MiscFixRecovery::Finished;
        case files::Recovery::Undone:
            return MiscFixRecovery::Undone;
        case files::Recovery::Running:
            break;
        }
        return MiscFixRecovery::Running;
    } catch (const Error& e) {
        throw refusal(QStringLiteral("A program fix that was stopped while its files took their places "
                                     "cannot be finished now:"),
                      isRefusedWrite(e.number()) ? whyNotWritten(programFolder, e)
                                                 : asSentence(e.description()),
                      QStringLiteral("Its files stay as they are until Kestrova Home starts again. "
                                     "Please make the folder %1 writable, then start Kestrova Home again.")
                          .arg(shownPath(programFolder)));
    }
}

QString MiscFixRecoveryMessage(MiscFixRecovery recovery) {
    switch (recovery) {
    case MiscFixRecovery::Finished:
        return QStringLiteral("A program fix was being installed when Kestrova Home stopped. It was "
                              "complete, so its installation was finished: all of its files are in "
                              "place.");
    case MiscFixRecovery::Undone:
        return QStringLiteral("A program fix was being installed when Kestrova Home stopped, and it was "
                              "not complete. The files it was replacing were put back as they were, so "
                              "nothing of it is installed.") +
               platform::CrLf + platform::CrLf +
               QStringLiteral("To install it, choose Load Misc Fix in Database Utilities again.");
    default:
        return {};
    }
}

// --- Settings of the database file --------------------------------------------------------------

namespace {
// Opens a connection of its own on the database file, runs `body` on it and closes it.
template <typename F> void onPrivateConnection(const QString& fileName, const QString& folder, F&& body) {
    db::Connection connection;
    connection.open(QDir(folder).filePath(fileName), DatabaseKey());
    body(connection);
    connection.close();
}

// The same with an error reported under `procedure` (the database is not connected meanwhile, so
// nothing is logged).
template <typename F>
bool withPrivateConnection(const QString& procedure, const QString& fileName, const QString& folder,
                           F&& body) {
    return HandleErrors(procedure, [&] { onPrivateConnection(fileName, folder, body); });
}
} // namespace

bool LoadDBSettings(PreferenceValues& values, const QString& fileName, const QString& folder) {
    return HandleErrors(QStringLiteral("LoadDBSettings"), [&] { ReadDBSettings(values, fileName, folder); });
}

void ReadDBSettings(PreferenceValues& values, const QString& fileName, const QString& folder) {
    db::Connection connection;
    connection.openReadOnly(QDir(folder).filePath(fileName), DatabaseKey());
    ReadPreferencesWithoutWriting(connection, values);
}

bool UpdateBackupDate(const QString& fileName, const QString& folder) {
    return withPrivateConnection(QStringLiteral("UpdateBackupDate"), fileName, folder, [](db::Connection& c) {
        recordBackupDay(c, platform::systemServices().now().date().toString(QStringLiteral("MM/dd/yyyy")));
    });
}

bool TurnOffWarning(const QString& fileName, const QString& folder) {
    return withPrivateConnection(QStringLiteral("TurnOffWarning"), fileName, folder, [](db::Connection& c) {
        WritePreference(c, PreferenceApplication, QString(), QStringLiteral("Warning Days"),
                        QStringLiteral("0"), QStringLiteral("BKUP"));
    });
}

QString BackupWarningText(const QString& previousDate, const QDate& today) {
    if (previousDate == QLatin1String("N/A"))
        return QStringLiteral("Warning - This Database Has Never Been Backed Up");
    const std::optional<QDateTime> when = conv::toDateTime(previousDate);
    if (!when || conv::isTimeOnly(*when))
        throw Error(platform::dberr::TypeMismatch, QStringLiteral("Type mismatch"));
    const qint64 days = when->date().daysTo(today);
    if (days == 1)
        return QStringLiteral("Warning - It has been 1 day since your last backup");
    return QStringLiteral("Warning - It has been ") + QString::number(days) +
           QStringLiteral(" days since your last backup");
}
