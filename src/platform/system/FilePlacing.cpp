#include "FilePlacing.h"

#include "Error.h"
#include "FileOperations.h"
#include "ShellServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace platform::files {

quint32 crc32(quint32 crc, const char* data, qint64 size) {
    uLong value = crc;
    while (size > 0) {
        const uInt part = uInt(std::min<qint64>(size, qint64(1) << 30));
        value = ::crc32(value, reinterpret_cast<const Bytef*>(data), part);
        data += part;
        size -= part;
    }
    return quint32(value);
}

namespace {

using Entry = Placing::Entry;

const QByteArray JournalHeader = QByteArrayLiteral("placing 1");

Error errnoError(int err, const QString& what, const QString& name) {
    return Error(numberForErrno(err),
                 QStringLiteral("%1 '%2': %3").arg(what, name, QString::fromLocal8Bit(std::strerror(err))));
}

QString shown(const QByteArray& name) {
    return QFile::decodeName(name);
}

std::function<int(Sync, int)>& syncRoutine() {
    static std::function<int(Sync, int)> routine;
    return routine;
}

// Flushes through the routine tests may put in the system's place.
int flush(Sync what, int fd) {
    return syncRoutine() ? syncRoutine()(what, fd) : systemSync(what, fd);
}

// The mark by which the system keeps anyone from replacing or removing the file `name` of the
// folder `at`: "immutable" or "append-only" ("" when it has none, or is not there). A look that
// reads nothing of the file, asked of the files that are there only.
QString noReplaceMark(int at, const QByteArray& name) {
    struct statx st {};
    if (::statx(at, name.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0)
        return {};
    const quint64 marks = st.stx_attributes & st.stx_attributes_mask;
    if (marks & STATX_ATTR_IMMUTABLE)
        return QStringLiteral("immutable");
    if (marks & STATX_ATTR_APPEND)
        return QStringLiteral("append-only");
    return {};
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int d) : fd(d) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The folder opened for reading, which syncing it and the file system takes (a folder held only to
// name files in it cannot be synced).
int openFolderAt(int at, const QString& shownPath) {
    const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw errnoError(errno, QStringLiteral("Could not open the folder"), shownPath);
    return fd;
}

void renameIn(int at, const QByteArray& from, const QByteArray& to) {
    if (::renameat(at, from.constData(), at, to.constData()) != 0)
        throw errnoError(errno, QStringLiteral("Could not put in place"), shown(to));
}

// Removes a name when it is there.
void unlinkIn(int at, const QByteArray& name) {
    if (::unlinkat(at, name.constData(), 0) != 0 && errno != ENOENT)
        throw errnoError(errno, QStringLiteral("Could not remove"), shown(name));
}

bool existsIn(int at, const QByteArray& name) {
    struct stat st {};
    return ::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the file `name` is there with exactly `size` bytes whose check sum is `crc`.
bool wholeIn(int at, const QByteArray& name, qint64 size, quint32 crc) {
    Fd file(::openat(at, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size)
        return false;
    static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
    quint32 sum = 0;
    qint64 read = 0;
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        sum = crc32(sum, buffer.constData(), n);
        read += n;
    }
    return read == size && sum == crc;
}

// The names in the folder `at`, each with whether it is a folder, read once (a fix of thousands of
// files would otherwise look for each name on its own); with `among`, only those of its names that
// are there (the others, the temporary names of the files of a large change among them, are passed
// over without a copy).
QHash<QByteArray, bool> namesIn(int at, const QSet<QByteArray>* among = nullptr) {
    QHash<QByteArray, bool> names;
    const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw errnoError(errno, QStringLiteral("Could not read the folder"), QStringLiteral("."));
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        throw errnoError(err, QStringLiteral("Could not read the folder"), QStringLiteral("."));
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray there =
            QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (there == "." || there == ".." || (among && !among->contains(there)))
            continue;
        const QByteArray name(there.constData(), there.size()); // a copy of its own: the entry goes
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        names.insert(name, folder);
    }
    ::closedir(dir);
    return names;
}

// Appends `value` in digits of `base` (10 or 16, lower case), as QByteArray::number writes it.
void appendNumber(QByteArray& text, unsigned long long value, int base) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value, base).ptr;
    text.append(digits, end - digits);
}

// The journal: a header, the mark of the process that wrote it, one line per place (names
// separated by tabs, which no name placed holds) and a last line with the count of places and the
// check sum of everything before it, by which a journal cut short is known.
QByteArray journalText(const std::vector<Entry>& entries) {
    qsizetype length = 128;
    for (const Entry& e : entries)
        length += e.target.size() + e.fresh.size() + e.kept.size() + 40;
    QByteArray text;
    text.reserve(length);
    text.append(JournalHeader).append('\n').append(processMark().toLatin1()).append('\n');
    // Appended piece by piece: the journal of a large fix has thousands of lines.
    for (const Entry& e : entries) {
        text.append(e.target).append('\t').append(e.fresh).append('\t').append(e.kept).append('\t');
        appendNumber(text, qulonglong(e.size), 10);
        text.append('\t');
        appendNumber(text, e.crc, 16);
        text.append('\n');
    }
    const quint32 sum = crc32(0, text.constData(), text.size());
    text.append("end\t");
    appendNumber(text, qulonglong(entries.size()), 10);
    text.append('\t');
    appendNumber(text, sum, 16);
    text.append('\n');
    return text;
}

// Reads a journal written by journalText; false when it is not whole.
bool readJournal(const QByteArray& text, QString& mark, std::vector<Entry>& entries) {
    if (!text.endsWith('\n'))
        return false;
    const qsizetype lastStart = text.lastIndexOf('\n', text.size() - 2) + 1;
    const QList<QByteArray> last = text.mid(lastStart, text.size() - lastStart - 1).split('\t');
    if (last.size() != 3 || last.at(0) != "end")
        return false;
    bool ok = false;
    const quint32 sum = last.at(2).toUInt(&ok, 16);
    if (!ok || sum != crc32(0, text.constData(), lastStart))
        return false;
    const QList<QByteArray> lines = text.left(lastStart).split('\n');
    // The header, the mark, the places, and the empty part after the last line break.
    if (lines.size() < 3 || lines.at(0) != JournalHeader ||
        qsizetype(last.at(1).toULongLong()) != lines.size() - 3)
        return false;
    mark = QString::fromLatin1(lines.at(1));
    entries.clear();
    entries.reserve(size_t(lines.size()));
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines.at(i).split('\t');
        if (parts.size() != 5)
            return false;
        Entry e;
        e.target = parts.at(0);
        e.fresh = parts.at(1);
        e.kept = parts.at(2);
        e.size = parts.at(3).toLongLong(&ok);
        if (!ok)
            return false;
        e.crc = parts.at(4).toUInt(&ok, 16);
        if (!ok || e.target.isEmpty() || e.fresh.isEmpty())
            return false;
        entries.push_back(std::move(e));
    }
    return true;
}

// Whether the change can be finished: every new file waits whole, or is in its place already.
bool canFinish(int at, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (!wholeIn(at, e.fresh, e.size, e.crc) && !wholeIn(at, e.target, e.size, e.crc))
            return false;
    }
    return true;
}

// Once every new file is in its place the kept files are no more needed: one that cannot be
// removed stays as a temporary file for a later start to clear, and never undoes the change.
void removeKept(int at, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (!e.kept.isEmpty())
            ::unlinkat(at, e.kept.constData(), 0);
    }
}

// Every new file still waiting takes its place; then, once the file system is synced (the new
// files' content may have been waiting in memory since the process was stopped), the kept files go.
void finish(int at, int folder, const QString& folderPath, const std::vector<Entry>& entries,
            const RecoveryProgress& progress) {
    const qint64 total = qint64(entries.size());
    if (progress)
        progress(Recovery::Finished, 0, total);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (existsIn(at, entries[i].fresh))
            renameIn(at, entries[i].fresh, entries[i].target);
        if (progress)
            progress(Recovery::Finished, qint64(i) + 1, total);
    }
    if (flush(Sync::FileSystem, folder) != 0)
        throw errnoError(errno, QStringLiteral("Could not write"), folderPath);
    removeKept(at, entries);
}

// Every kept file goes back to its place, a file that was new to the folder is removed, and the
// new files still waiting go.
void undo(int at, int folder, const std::vector<Entry>& entries, const RecoveryProgress& progress) {
    const qint64 total = qint64(entries.size());
    if (progress)
        progress(Recovery::Undone, 0, total);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!e.kept.isEmpty()) {
            // A kept name of the file still in place is no change: the rename leaves both names.
            if (existsIn(at, e.kept))
                renameIn(at, e.kept, e.target);
            unlinkIn(at, e.kept);
        } else if (!existsIn(at, e.fresh) && existsIn(at, e.target)) {
            // Placed where no file was (its new file is gone from its temporary name only so),
            // whole or not.
            unlinkIn(at, e.target);
        }
        unlinkIn(at, e.fresh);
        if (progress)
            progress(Recovery::Undone, qint64(i) + 1, total);
    }
    flush(Sync::Folder, folder);
}

// The name the journal takes only when it is whole; never over another change's journal. Without
// second names on the file system, a rename that refuses to replace, and failing that one after a
// look.
void nameJournal(int at, const QByteArray& written, const QByteArray& journal) {
    if (::linkat(at, written.constData(), at, journal.constData(), 0) == 0) {
        unlinkIn(at, written);
        return;
    }
    int err = errno;
    if (err == EPERM || err == EMLINK || err == ENOSYS || err == EOPNOTSUPP) {
        if (::renameat2(at, written.constData(), at, journal.constData(), RENAME_NOREPLACE) == 0)
            return;
        err = errno;
        if (err == EINVAL || err == ENOSYS) {
            if (existsIn(at, journal))
                err = EEXIST;
            else if (::renameat(at, written.constData(), at, journal.constData()) == 0)
                return;
            else
                err = errno;
        }
    }
    ::unlinkat(at, written.constData(), 0);
    if (err == EEXIST)
        throw Error(fileerr::FileInUse,
                    QStringLiteral("Another change of the folder is under way: its journal '%1' is there.")
                        .arg(shown(journal)));
    throw errnoError(err, QStringLiteral("Could not write"), shown(journal));
}

// Writes `text` as the new file `written` of the folder (a fresh temporary name of the journal),
// unflushed; removed again on failure.
void writeJournalFile(int at, const QByteArray& written, const QByteArray& text, const QByteArray& journal) {
    Fd file(::openat(at, written.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.fd < 0)
        throw errnoError(errno, QStringLiteral("Could not create"), shown(journal));
    if (!writeAll(file.fd, text.constData(), text.size())) {
        const int err = errno;
        ::unlinkat(at, written.constData(), 0);
        throw errnoError(err, QStringLiteral("Could not write"), shown(journal));
    }
}

} // namespace

Placing::Placing(const Folder& folder, const QString& journalName, const QString& keptBase)
    : m_folder(folder), m_journal(QFile::encodeName(journalName)), m_keptBase(keptBase) {}

Placing::~Placing() = default;

QString Placing::whyUnplaceable(const QString& target) const {
    return whyUnplaceable(QFile::encodeName(target));
}

QString Placing::whyUnplaceable(const QByteArray& name) const {
    if (m_longestName == 0) {
        m_longestName = ::fpathconf(m_folder.handle(), _PC_NAME_MAX);
        if (m_longestName <= 0)
            m_longestName = NAME_MAX;
    }
    const long longest = m_longestName;
    // The journal lists the names a line each, their parts separated by tabs.
    if (std::any_of(name.cbegin(), name.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return QStringLiteral("its name holds a control character");
    if (name.size() > longest)
        return QStringLiteral("its name is %1 bytes long, and the file system takes at most %2")
            .arg(name.size())
            .arg(longest);
    // Other programs open it by its whole path.
    if (m_folderPathLength < 0)
        m_folderPathLength = QFile::encodeName(m_folder.path()).size();
    if (m_folderPathLength + 1 + name.size() >= PATH_MAX)
        return QStringLiteral("its name with its folder is longer than the system takes (%1 bytes)")
            .arg(PATH_MAX - 1);
    if (!m_names)
        m_names = std::make_unique<QHash<QByteArray, bool>>(namesIn(m_folder.handle()));
    const auto there = m_names->constFind(name);
    if (there == m_names->cend())
        return {};
    if (there.value())
        return QStringLiteral("a folder of that name is in the way");
    const QString mark = noReplaceMark(m_folder.handle(), name);
    if (!mark.isEmpty())
        return QStringLiteral("the file of that name there is marked %1, so that no one may replace it")
            .arg(mark);
    return {};
}

void Placing::add(const QString& target, PendingFile& file, qint64 size, quint32 crc) {
    add(QFile::encodeName(target), file, size, crc);
}

void Placing::add(const QByteArray& target, PendingFile& file, qint64 size, quint32 crc) {
    Entry e;
    e.target = target;
    e.fresh = file.nativeTemporaryName();
    e.size = size;
    e.crc = crc;
    m_entries.push_back(std::move(e));
    m_files.push_back(&file);
}

void Placing::place(const Progress& progress) {
    const int at = m_folder.handle();
    Fd folder(openFolderAt(at, m_folder.path()));
    const auto freshJournalName = [this] {
        return QFile::encodeName(QFileInfo(freshTemporaryName(m_folder.path(), shown(m_journal))).fileName());
    };
    // The folder claimed before it is read: a change that read it before another one ran whole
    // would keep and put back the files of before that one. The claim is a journal of no place,
    // whole before it takes its name, so that a start that finds it reads the mark of this process;
    // it needs no flush, as nothing takes its place under it.
    {
        const QByteArray written = freshJournalName();
        writeJournalFile(at, written, journalText({}), m_journal);
        nameJournal(at, written, m_journal);
    }
    TemporaryNames keptNames;
    try {
        // Every new file under its temporary name, every file it replaces kept.
        for (PendingFile* file : m_files)
            file->nameIt();
        // A place where no file is now is taken only where none is then: one that appears meanwhile
        // stops the change, and it is undone.
        QSet<QByteArray> targets;
        targets.reserve(qsizetype(m_entries.size()));
        for (const Entry& e : m_entries)
            targets.insert(e.target);
        const QHash<QByteArray, bool> present = namesIn(at, &targets);
        for (Entry& e : m_entries) {
            if (!present.contains(e.target))
                continue;
            struct stat st {};
            if (::fstatat(at, e.target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    throw errnoError(errno, QStringLiteral("Could not look at"), shown(e.target));
                continue;
            }
            if (S_ISDIR(st.st_mode))
                throw Error(fileerr::PathFileAccess,
                            QStringLiteral("'%1' is a folder.").arg(m_folder.filePath(shown(e.target))));
            e.kept = QFile::encodeName(keptNames.next(m_keptBase));
            if (::linkat(at, e.target.constData(), at, e.kept.constData(), 0) == 0)
                continue;
            const int err = errno;
            if (err == EPERM) {
                // Marked since it was looked at: found before the first file takes its place.
                const QString mark = noReplaceMark(at, e.target);
                if (!mark.isEmpty())
                    throw Error(fileerr::PermissionDenied,
                                QStringLiteral("'%1' is marked %2, so that no one may replace it")
                                    .arg(m_folder.filePath(shown(e.target)), mark));
            }
            if (err != EPERM && err != EMLINK && err != ENOSYS && err != EOPNOTSUPP)
                throw errnoError(err, QStringLiteral("Could not keep"), shown(e.target));
            e.moveAside = true; // no second names here: moved aside when its turn comes
        }

        // The journal, whole, in the place of the claim. Then one sync of the file system puts it
        // on the disk with the content of every new file and every name it lists, before the first
        // file takes its place and so before anything kept can go: one sync for the whole change,
        // not a flush per file. A change that cannot be synced is undone.
        const QByteArray written = freshJournalName();
        writeJournalFile(at, written, journalText(m_entries), m_journal);
        if (::renameat(at, written.constData(), at, m_journal.constData()) != 0) {
            const int err = errno;
            ::unlinkat(at, written.constData(), 0);
            throw errnoError(err, QStringLiteral("Could not write"), shown(m_journal));
        }
        m_journaled = true;
        if (flush(Sync::FileSystem, folder.fd) != 0)
            throw errnoError(errno, QStringLiteral("Could not write"), m_folder.path());

        const qint64 total = qint64(m_entries.size());
        if (progress)
            progress(0, total);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            if (e.moveAside && ::renameat(at, e.target.constData(), at, e.kept.constData()) != 0)
                throw errnoError(errno, QStringLiteral("Could not replace"),
                                 m_folder.filePath(shown(e.target)));
            if (e.kept.isEmpty())
                m_files[i]->placeUnflushedWhereNoneIs(e.target);
            else
                m_files[i]->replaceUnflushed(e.target);
            if (progress)
                progress(qint64(i) + 1, total);
        }
        // Every file in its place on the disk before the first kept file or the journal goes.
        if (flush(Sync::Folder, folder.fd) != 0)
            throw errnoError(errno, QStringLiteral("Could not write"), m_folder.path());
    } catch (...) {
        if (!m_journaled) {
            // Nothing was replaced: the kept names go, and the claim; the new files with their
            // owners.
            for (const Entry& e : m_entries) {
                if (!e.kept.isEmpty() && !e.moveAside)
                    ::unlinkat(at, e.kept.constData(), 0);
            }
            ::unlinkat(at, m_journal.constData(), 0);
            throw;
        }
        try {
            undo(at, folder.fd, m_entries, {});
            unlinkIn(at, m_journal);
            m_restored = true;
        } catch (const Error&) {
            // Left with its journal: the next start puts the folder back together.
        }
        throw;
    }
    // The change is whole on the disk now: a journal that cannot be removed is finished again, with
    // nothing left to do, at the next start.
    removeKept(at, m_entries);
    ::unlinkat(at, m_journal.constData(), 0);
}

Recovery recoverPlacing(const QString& folderPath, const QString& journalName, const QStringList& bases,
                        const RecoveryProgress& progress) {
    Fd folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        if (errno == ENOENT)
            return Recovery::Nothing;
        throw errnoError(errno, QStringLiteral("Could not open the folder"), folderPath);
    }
    const int at = folder.fd;
    const QByteArray journalName8 = QFile::encodeName(journalName);
    const auto clearTemporaries = [&] { removeAbandonedTemporaries(folderPath, bases); };

    Fd journal(::openat(at, journalName8.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (journal.fd < 0) {
        if (errno != ENOENT)
            throw errnoError(errno, QStringLiteral("Could not read"), journalName);
        clearTemporaries();
        return Recovery::Nothing;
    }
    // One recovery at a time: two programs started at once must not both act on the journal.
    if (::flock(journal.fd, LOCK_EX | LOCK_NB) != 0)
        return Recovery::Running;
    struct stat held {};
    if (::fstat(journal.fd, &held) != 0 || held.st_nlink == 0)
        return Recovery::Nothing; // finished meanwhile by the one that held it
    QByteArray text;
    {
        QFile file;
        if (!file.open(journal.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            throw Error(fileerr::PathFileAccess, QStringLiteral("Could not read '%1'.").arg(journalName));
        text = file.readAll();
    }
    QString mark;
    std::vector<Entry> entries;
    if (!readJournal(text, mark, entries)) {
        // Not whole: a journal takes its name only once written whole, and placing begins only
        // once the one that lists the places is synced; cut short by a power cut before that.
        unlinkIn(at, journalName8);
        clearTemporaries();
        return Recovery::Undone;
    }
    if (!processMarkEnded(mark))
        return Recovery::Running;

    // A claim, with no place listed yet, placed nothing: undone.
    Recovery way = !entries.empty() && canFinish(at, entries) ? Recovery::Finished : Recovery::Undone;
    if (way == Recovery::Finished) {
        try {
            finish(at, folder.fd, folderPath, entries, progress);
        } catch (const Error&) {
            // A place that cannot take its file now: the old files go back instead.
            undo(at, folder.fd, entries, progress);
            way = Recovery::Undone;
        }
    } else {
        undo(at, folder.fd, entries, progress);
    }
    unlinkIn(at, journalName8);
    flush(Sync::Folder, folder.fd);
    clearTemporaries();
    return way;
}

int systemSync(Sync what, int fd) {
    return what == Sync::FileSystem ? ::syncfs(fd) : ::fsync(fd);
}

void setPlacingSync(std::function<int(Sync what, int fd)> sync) {
    syncRoutine() = std::move(sync);
}

} // namespace platform::files
