#include "FileOperations.h"

#include "Error.h"
#include "ShellServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

using fileerr::FileAlreadyExists;
using fileerr::FileNotFound;
using fileerr::PathFileAccess;
using fileerr::PermissionDenied;

QByteArray native(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

Error errnoError(int err, const QString& what, const QString& path) {
    long number = PathFileAccess;
    if (err == ENOENT)
        number = FileNotFound;
    else if (err == EEXIST)
        number = FileAlreadyExists;
    else if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY)
        number = PermissionDenied;
    return Error(number,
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

} // namespace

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

void replaceFileUnflushed(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw errnoError(errno, QStringLiteral("Could not replace"), to);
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

QString freshTemporaryName(const QString& folder, const QString& base) {
    const QDir dir(folder);
    for (;;) {
        const QString name = base + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
                             QStringLiteral(".tmp");
        if (!QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}

TemporaryNames::TemporaryNames() : m_next(QRandomGenerator::system()->generate64()) {}

QString TemporaryNames::next(const QString& folder, const QString& base) {
    // Twelve hexadecimal digits, as freshTemporaryName gives, so leftovers are found the same way.
    const quint64 number = m_next++ & 0xffffffffffffULL;
    return QDir(folder).filePath(base + QLatin1Char('.') +
                                 QStringLiteral("%1").arg(number, 12, 16, QLatin1Char('0')) +
                                 QStringLiteral(".tmp"));
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QStringList removeAbandonedTemporaries(const QString& folder, const QStringList& bases, qint64 idleSeconds) {
    // The shape freshTemporaryName gives: base + "." + 12 hexadecimal digits + ".tmp".
    static const QRegularExpression temporary(QStringLiteral(R"(^(.+)\.[0-9a-f]{12}\.tmp(-journal)?$)"));
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList removed;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch m = temporary.match(entry.fileName());
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        const QString base = m.captured(1);
        const bool ours = std::any_of(bases.cbegin(), bases.cend(), [&](const QString& wanted) {
            return wanted.isEmpty() || base.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (!ours || entry.lastModified().toUTC().secsTo(now) < idleSeconds)
            continue;
        if (::unlink(native(entry.absoluteFilePath()).constData()) == 0)
            removed.append(entry.fileName());
    }
    return removed;
}

QList<qint64> processesUsingFile(const QString& path) {
    QList<qint64> pids;
    struct stat target {};
    if (::stat(native(path).constData(), &target) != 0)
        return pids;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent* p = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(p->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const QByteArray fdDir = QByteArray("/proc/") + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.constData());
        if (!fds)
            continue; // gone, or not ours to look into
        while (dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.')
                continue;
            struct stat st {};
            const QByteArray link = fdDir + '/' + f->d_name;
            if (::stat(link.constData(), &st) == 0 && st.st_dev == target.st_dev &&
                st.st_ino == target.st_ino) {
                pids.append(pid);
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return pids;
}

} // namespace platform::files
