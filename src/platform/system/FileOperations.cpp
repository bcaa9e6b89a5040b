#include "FileOperations.h"

#include "Error.h"
#include "ShellServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

using fileerr::FileAlreadyExists;
using fileerr::PathFileAccess;

QByteArray native(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

Error errnoError(int err, const QString& what, const QString& path) {
    return Error(numberForErrno(err),
                 QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err))));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

long numberForErrno(int err) {
    switch (err) {
    case ENOENT:
        return fileerr::FileNotFound;
    case EEXIST:
        return fileerr::FileAlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return fileerr::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return fileerr::DiskFull;
    case ETXTBSY:
    case EBUSY:
        return fileerr::FileInUse;
    default:
        return fileerr::PathFileAccess;
    }
}

NewFile::NewFile(const QString& path, unsigned mode) : m_path(path) {
    m_fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (m_fd < 0)
        throw errnoError(errno, QStringLiteral("Could not create"), path);
}

NewFile::~NewFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_finished)
        ::unlink(native(m_path).constData());
}

void NewFile::write(const char* data, qint64 size) {
    if (!writeAll(m_fd, data, size))
        throw errnoError(errno, QStringLiteral("Could not write"), m_path);
}

void NewFile::finish(Flush flush) {
    if (flush == Flush::Now && ::fsync(m_fd) != 0)
        throw errnoError(errno, QStringLiteral("Could not write"), m_path);
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0)
        throw errnoError(errno, QStringLiteral("Could not write"), m_path);
    m_finished = true;
}

Folder::Folder(const QString& path) : m_path(path) {
    // Opened only to name files in it: entering the folder is all it takes.
    m_fd = ::open(native(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw errnoError(errno, QStringLiteral("Could not open the folder"), path);
}

Folder::~Folder() {
    ::close(m_fd);
}

QString Folder::filePath(const QString& name) const {
    return QDir(m_path).filePath(name);
}

namespace {

// Gives an open file without a name the name `target` (which must not exist) in the folder `at`.
void linkNameless(int fd, int at, const QByteArray& target, const QString& shown) {
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, proc.constData(), at, target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return;
    int err = errno;
    if (err == ENOENT && !QFileInfo::exists(QStringLiteral("/proc/self/fd"))) {
        // Without /proc the descriptor itself is linked (which needs a privilege where /proc is missing).
        if (::linkat(fd, "", at, target.constData(), AT_EMPTY_PATH) == 0)
            return;
        err = errno;
    }
    throw errnoError(err, QStringLiteral("Could not keep"), shown);
}

} // namespace

PendingFile::PendingFile(const QString& fallbackPath, unsigned mode) : m_native(native(fallbackPath)) {
    create(native(QFileInfo(fallbackPath).absolutePath()), Start::Nameless, mode);
}

PendingFile::PendingFile(const Folder& folder, const QString& temporaryName, Start start, unsigned mode)
    : PendingFile(folder, native(temporaryName), start, mode) {}

PendingFile::PendingFile(const Folder& folder, const QByteArray& temporaryName, Start start, unsigned mode)
    : m_folder(&folder), m_native(temporaryName) {
    create(QByteArrayLiteral("."), start, mode);
}

QString PendingFile::temporaryName() const {
    return QFile::decodeName(m_native);
}

void PendingFile::create(const QByteArray& folder, Start start, unsigned mode) {
    const int at = m_folder ? m_folder->handle() : AT_FDCWD;
    if (start == Start::Nameless) {
        m_fd = ::openat(at, folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
        if (m_fd >= 0) {
            m_nameless = true;
            return;
        }
        // No nameless files on this file system (or this kernel): the temporary name instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw errnoError(errno, QStringLiteral("Could not create"), shownPath(temporaryName()));
    }
    m_fd = ::openat(at, m_native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (m_fd < 0)
        throw errnoError(errno, QStringLiteral("Could not create"), shownPath(temporaryName()));
    m_named = true;
}

PendingFile::~PendingFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_named && !m_placed)
        ::unlinkat(m_folder ? m_folder->handle() : AT_FDCWD, m_native.constData(), 0);
}

QString PendingFile::shownPath(const QString& name) const {
    return m_folder ? m_folder->filePath(name) : name;
}

void PendingFile::write(const char* data, qint64 size) {
    if (!writeAll(m_fd, data, size))
        throw errnoError(errno, QStringLiteral("Could not write"), shownPath(temporaryName()));
}

void PendingFile::finish(Flush flush) {
    if (flush == Flush::Now && ::fsync(m_fd) != 0)
        throw errnoError(errno, QStringLiteral("Could not write"), shownPath(temporaryName()));
}

void PendingFile::nameIt() {
    if (m_nameless) {
        linkNameless(m_fd, m_folder ? m_folder->handle() : AT_FDCWD, m_native, shownPath(temporaryName()));
        m_nameless = false;
        m_named = true;
    }
    if (m_fd >= 0) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0)
            throw errnoError(errno, QStringLiteral("Could not write"), shownPath(temporaryName()));
    }
}

void PendingFile::replaceUnflushed(const QString& target) {
    replaceUnflushed(native(target));
}

void PendingFile::placeUnflushedWhereNoneIs(const QString& target) {
    placeUnflushedWhereNoneIs(native(target));
}

void PendingFile::replaceUnflushed(const QByteArray& target) {
    // Named first (a rename cannot take a file without a name), then put in place in one step.
    nameIt();
    const int at = m_folder ? m_folder->handle() : AT_FDCWD;
    if (::renameat(at, m_native.constData(), at, target.constData()) != 0)
        throw errnoError(errno, QStringLiteral("Could not replace"), shownPath(QFile::decodeName(target)));
    m_placed = true;
}

void PendingFile::placeUnflushedWhereNoneIs(const QByteArray& to) {
    nameIt();
    const int at = m_folder ? m_folder->handle() : AT_FDCWD;
    if (::renameat2(at, m_native.constData(), at, to.constData(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // A file system without such renames: a second name, which is never made over a file;
        // without second names either, a rename after a look.
        if (err == EINVAL || err == ENOSYS) {
            if (::linkat(at, m_native.constData(), at, to.constData(), 0) == 0) {
                ::unlinkat(at, m_native.constData(), 0);
                m_placed = true;
                return;
            }
            err = errno;
            if (err != EEXIST) {
                struct stat there {};
                if (::fstatat(at, to.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
                    err = EEXIST;
                } else if (::renameat(at, m_native.constData(), at, to.constData()) == 0) {
                    m_placed = true;
                    return;
                } else {
                    err = errno;
                }
            }
        }
        throw errnoError(err, QStringLiteral("Could not put in place"), shownPath(QFile::decodeName(to)));
    }
    m_placed = true;
}

void copyFile(const QString& source, const QString& target, const Progress& progress) {
    Fd in;
    in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        throw errnoError(errno, QStringLiteral("Could not read"), source);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throw errnoError(errno, QStringLiteral("Could not read"), source);
    const qint64 total = st.st_size;

    NewFile out(target);
    constexpr qint64 Chunk = qint64(4) << 20;
    qint64 done = 0;
    bool kernelCopy = true;
    QByteArray buffer;
    if (progress)
        progress(0, total);
    while (done < total) {
        const qint64 want = std::min(Chunk, total - done);
        qint64 n = -1;
        if (kernelCopy) {
            // In-kernel copy: no trip through our memory, and shared blocks where the file system
            // offers them.
            n = ::copy_file_range(in.fd, nullptr, out.handle(), nullptr, size_t(want), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(want);
            n = ::read(in.fd, buffer.data(), size_t(want));
            if (n > 0)
                out.write(buffer.constData(), n);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw errnoError(errno, QStringLiteral("Could not copy to"), target);
        }
        if (n == 0)
            break; // the source became shorter while copying; what was read is the copy
        done += n;
        if (progress)
            progress(done, total);
    }
    out.finish();
}

void replaceFile(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw errnoError(errno, QStringLiteral("Could not replace"), to);
    syncFolder(QFileInfo(to).absolutePath());
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    // Without a name while it is written, where the file system offers that: a run stopped half way
    // leaves nothing beside the file.
    PendingFile file(freshTemporaryName(info.absolutePath(), info.fileName()));
    file.write(bytes.constData(), bytes.size());
    file.finish();
    file.replaceUnflushed(info.absoluteFilePath());
    syncFolder(info.absolutePath());
}

FileLock::~FileLock() {
    unlock();
}

bool FileLock::tryLock(const QString& path, int timeoutMs) {
    unlock();
    const QByteArray name = native(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &whole) == 0) {
            // The holder before removed the file it held: the lock is on the file under the name only.
            struct stat held {
            }, named{};
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int err = errno;
        ::close(fd);
        if ((err != EAGAIN && err != EACCES && err != EINTR) || waited.elapsed() >= timeoutMs)
            return false;
        ::usleep(10000);
    }
}

void FileLock::unlock() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that nothing is left beside what it guards; a process waiting on
    // the removed file finds it gone and takes a new one.
    ::unlink(native(m_path).constData());
    ::close(m_fd); // closing lets go of the lock
    m_fd = -1;
}

bool linkFile(const QString& source, const QString& target) {
    if (::link(native(source).constData(), native(target).constData()) == 0)
        return true;
    const int err = errno;
    if (err == EPERM || err == EXDEV || err == EMLINK || err == ENOSYS || err == EOPNOTSUPP)
        return false;
    throw errnoError(err, QStringLiteral("Could not keep a copy as"), target);
}

void linkOrCopyFile(const QString& source, const QString& target) {
    if (!linkFile(source, target))
        copyFile(source, target);
}

void removeFileIfExists(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw errnoError(errno, QStringLiteral("Could not remove"), path);
}

bool makePrivateFolders(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    if (!makePrivateFolders(QFileInfo(absolute).absolutePath()))
        return false;
    // Made meanwhile by another program is as good.
    return ::mkdir(native(absolute).constData(), 0700) == 0 ||
           (errno == EEXIST && QFileInfo(absolute).isDir());
}

void syncFolder(const QString& folder) {
    Fd dir;
    dir.fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0)
        ::fsync(dir.fd); // best effort: some file systems refuse to sync a folder
}

namespace {
std::function<qint64(const QString&)>& freeSpaceSource() {
    static std::function<qint64(const QString&)> source;
    return source;
}
} // namespace

qint64 freeSpace(const QString& folder) {
    if (freeSpaceSource())
        return freeSpaceSource()(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

void setFreeSpaceSource(std::function<qint64(const QString& folder)> source) {
    freeSpaceSource() = std::move(source);
}

namespace {

// The current boot of this computer: process IDs and start times are counted anew at each boot.
const QByteArray& bootId() {
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    return id;
}

// When a process started (clock ticks since the boot, as /proc gives it), or "" when no process of
// that ID runs. A process that has ended but whose parent has not yet collected it (a zombie, "Z",
// or one being taken down, "X") keeps its entry until then: it runs no more all the same.
QByteArray startTimeOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    constexpr int State = 0;          // field 3
    constexpr int StartTime = 22 - 3; // field 22, counted from field 3 (the state)
    if (fields.size() <= StartTime)
        return {};
    const QByteArray& state = fields.at(State);
    if (state == "Z" || state == "X" || state == "x")
        return {};
    return fields.at(StartTime);
}

QString stampOf(const QByteArray& startTime) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bootId() + ':' + startTime, QCryptographicHash::Sha1).toHex().left(8));
}

// This computer's name as a mark holds it: letters and digits, anything else as "_".
QString computerPart() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return QStringLiteral("computer");
    QString text = QString::fromLocal8Bit(name).left(32);
    for (QChar& c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            c = QLatin1Char('_');
    }
    return text;
}

// base + "." + mark + "." + 6 hexadecimal digits + ".tmp", and what the engine or the zip library
// add to such a name for their own files.
const QRegularExpression& temporaryPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.+)\.([A-Za-z0-9_]+-[0-9]+-[0-9a-f]{8})\.[0-9a-f]{6}\.tmp(-journal|\.[A-Za-z0-9]{6})?$)"));
    return pattern;
}

// The bytes a temporary name may add to its base: "." and the mark (a computer's name of at most 32,
// a process ID of at most 10 digits, the stamp), "." and the number, ".tmp", and what the engine or
// the zip library add; and so the longest base a name keeps, so that the whole stays within the 255
// bytes a folder takes for a name. A file whose name the folder takes is never refused for its
// temporary name.
constexpr qsizetype TemporaryNameAddsAtMost = 1 + (32 + 1 + 10 + 1 + 8) + 1 + 6 + 4 + 8;
constexpr qsizetype LongestTemporaryBase = 255 - TemporaryNameAddsAtMost;

// `base` as a temporary name keeps it: whole, or its start of at most LongestTemporaryBase bytes
// (whole characters).
QString temporaryBase(const QString& base) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const char32_t c = base.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < base.size() && base.at(i + 1).isLowSurrogate();
        bytes += pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes > LongestTemporaryBase)
            return base.left(i);
        if (pair)
            ++i;
    }
    return base;
}

// Put together in one piece: a fix names thousands of them.
QString temporaryName(const QString& wholeBase, quint64 number) {
    static constexpr char Digits[] = "0123456789abcdef";
    const QString base = temporaryBase(wholeBase);
    const QString mark = processMark();
    QString name;
    name.reserve(base.size() + mark.size() + 12);
    name.append(base).append(QLatin1Char('.')).append(mark).append(QLatin1Char('.'));
    for (int shift = 20; shift >= 0; shift -= 4)
        name.append(QLatin1Char(Digits[(number >> shift) & 0xf]));
    name.append(QLatin1String(".tmp"));
    return name;
}

} // namespace

QString processMark() {
    static const QString mark = processMarkOf(::getpid());
    return mark;
}

QString processMarkOf(qint64 pid) {
    const QByteArray started = startTimeOf(pid);
    if (started.isEmpty())
        return {};
    return computerPart() + QLatin1Char('-') + QString::number(pid) + QLatin1Char('-') + stampOf(started);
}

bool processMarkEnded(const QString& mark) {
    static const QRegularExpression shape(QStringLiteral(R"(^([A-Za-z0-9_]+)-([0-9]+)-([0-9a-f]{8})$)"));
    const QRegularExpressionMatch m = shape.match(mark);
    if (!m.hasMatch() || m.captured(1) != computerPart())
        return false;
    bool ok = false;
    const qint64 pid = m.captured(2).toLongLong(&ok);
    if (!ok)
        return false;
    const QByteArray started = startTimeOf(pid);
    return started.isEmpty() || stampOf(started) != m.captured(3);
}

QString freshTemporaryName(const QString& folder, const QString& base) {
    const QDir dir(folder);
    for (;;) {
        const QString name = temporaryName(base, QRandomGenerator::system()->generate());
        if (!QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}

TemporaryNames::TemporaryNames() : m_next(QRandomGenerator::system()->generate64()) {}

QString TemporaryNames::next(const QString& base) {
    return temporaryName(base, m_next++);
}

QByteArray TemporaryNames::nextNative(const QString& base) {
    static constexpr char Digits[] = "0123456789abcdef";
    if (m_prefix.isEmpty() || base != m_base) {
        // The name of number 0 without its number and ".tmp": the same start as temporaryName's.
        const QByteArray whole = QFile::encodeName(temporaryName(base, 0));
        m_prefix = whole.left(whole.size() - 10);
        m_base = base;
    }
    const quint64 number = m_next++;
    QByteArray name(m_prefix.size() + 10, Qt::Uninitialized);
    char* at = std::copy(m_prefix.cbegin(), m_prefix.cend(), name.data());
    for (int shift = 20; shift >= 0; shift -= 4)
        *at++ = Digits[(number >> shift) & 0xf];
    std::memcpy(at, ".tmp", 4);
    return name;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QStringList removeAbandonedTemporaries(const QString& folder, const QStringList& bases) {
    const QDir dir(folder);
    QStringList removed;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch m = temporaryPattern().match(entry.fileName());
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        const QString base = m.captured(1);
        const bool ours = std::any_of(bases.cbegin(), bases.cend(), [&](const QString& wanted) {
            return wanted.isEmpty() || base.compare(temporaryBase(wanted), Qt::CaseInsensitive) == 0;
        });
        if (!ours || !processMarkEnded(m.captured(2)))
            continue;
        if (::unlink(native(entry.absoluteFilePath()).constData()) == 0)
            removed.append(entry.fileName());
    }
    return removed;
}

int tryWritingIn(const QString& folder) {
    const QByteArray path = native(folder);
    // A block is written too: a full disk still makes empty files.
    static const char block[4096] = {};
    int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    QByteArray named;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        named = native(freshTemporaryName(folder, QStringLiteral(".write-check")));
        fd = ::open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return errno;
    const int err = writeAll(fd, block, sizeof block) ? 0 : errno;
    ::close(fd);
    if (!named.isEmpty())
        ::unlink(named.constData());
    return err;
}

QString whyFolderUnusable(const QString& folder) {
    // The nearest part of the path that is there says why.
    QFileInfo info(folder);
    bool missing = false;
    while (!info.exists() && !info.absoluteFilePath().isEmpty() && !info.isRoot()) {
        missing = true;
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    const QString name = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (!info.exists())
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    if (!info.isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(name);
    switch (const int err = tryWritingIn(info.absoluteFilePath())) {
    case 0:
        break;
    case EROFS:
        return QStringLiteral("the folder %1 cannot be written: it is read-only").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder %1 cannot be written: you are not allowed to write there")
            .arg(name);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the folder %1 cannot be written: the disk that holds it is full").arg(name);
    default:
        return QStringLiteral("the folder %1 cannot be written: %2")
            .arg(name, QString::fromLocal8Bit(std::strerror(err)).toLower());
    }
    if (missing)
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    return {};
}

QString whyFileNameUnusable(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("no file name was given");
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isAbsolute())
        return QStringLiteral("the name %1 does not say in which folder the file goes").arg(shown);
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("%1 names a folder, not a file").arg(shown);
    if (name.contains(QChar(0)))
        return QStringLiteral("a file name cannot hold the character NUL");
    const QString folder = info.absolutePath();
    long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = 255;
    const qsizetype bytes = QFile::encodeName(name).size();
    if (bytes > longest)
        return QStringLiteral("the name %1 is %2 bytes long, and the file system takes at most %3")
            .arg(name)
            .arg(bytes)
            .arg(longest);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a file").arg(shown);
    const QString why = whyFolderUnusable(folder);
    if (!why.isEmpty())
        return why;
    if (info.exists() && !info.isWritable())
        return QStringLiteral("the file %1 may not be written to").arg(shown);
    return {};
}

} // namespace platform::files
