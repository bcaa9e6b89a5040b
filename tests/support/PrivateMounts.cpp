/*
 * Gives the calling process mounts of its own and builds two kinds of refusing disk on them, a
 * size-limited tmpfs and a read-only bind mount. One shared reason string links the parts:
 * enterPrivateMounts empties it on success, and both constructors copy it and mount nothing while
 * it holds text. So enterPrivateMounts has to run before either class is constructed. Each object
 * records whether its mount took place, and its destructor detaches only then.
 */
#include "PrivateMounts.h"

#include "platform/system/FileOperations.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Starts out non-empty, so a program that never calls enterPrivateMounts is refused mounts too.
QString& unavailable() {
    static QString reason = QStringLiteral("the test did not enter a mount namespace of its own");
    return reason;
}

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The text goes out in a single write, as the kernel's ID map files require; a short write counts
// as failure.
bool writeFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

void enterPrivateMounts() {
    // Read before unshare: in a new user namespace without a map yet, both calls would return the
    // overflow ID.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace gives the right to mount in a mount namespace of its own. The
        // user keeps their own ID in it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            unavailable() = QStringLiteral("this process may not have mounts of its own (%1): it is not root "
                                           "and the system allows no user namespaces")
                                .arg(systemError(errno));
            return;
        }
        // The fields are ID inside, ID outside and count: user 1000 gives "1000 1000 1".
        const QByteArray uidMap = QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1";
        const QByteArray gidMap = QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1";
        // The order matters: without privileges outside, the kernel refuses gid_map until
        // setgroups is denied.
        if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uidMap) ||
            !writeFile("/proc/self/gid_map", gidMap)) {
            unavailable() =
                QStringLiteral("the user namespace could not be set up (%1)").arg(systemError(errno));
            return;
        }
    }
    // What is mounted here stays here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        unavailable() = QStringLiteral("the mounts could not be made private (%1)").arg(systemError(errno));
        return;
    }
    unavailable().clear();
}

QString privateMountsUnavailable() {
    return unavailable();
}

SmallFileSystem::SmallFileSystem(qint64 bytes) {
    m_failure = privateMountsUnavailable();
    if (!m_failure.isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("kvtest", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_failure = QStringLiteral("a small file system could not be mounted (%1)").arg(systemError(errno));
        return;
    }
    m_mounted = true;
}

// This body runs before m_dir is destroyed, so the mount is gone when the temporary folder is
// removed.
SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::fill() {
    QFile filler(path() + QStringLiteral("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray block(4096, 'f');
    // The flush pushes each block out of QFile's buffer, so that a full disk shows here.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last bytes, one at a time: the disk is full to the last one.
    filler.close();
    const int fd = ::open(QFile::encodeName(filler.fileName()).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(fd >= 0);
    while (::write(fd, "f", 1) == 1) {
    }
    // Checked before close, which could overwrite errno.
    QCOMPARE(errno, ENOSPC);
    ::close(fd);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : m_folder(QDir(folder).absolutePath()) {
    m_failure = privateMountsUnavailable();
    if (!m_failure.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_failure =
            QStringLiteral("the folder could not be mounted over itself (%1)").arg(systemError(errno));
        return;
    }
    // Set before the remount, so that the bind mount is detached even when making it read-only
    // fails.
    m_mounted = true;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        m_failure = QStringLiteral("the folder could not be made read-only (%1)").arg(systemError(errno));
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString SystemFolderRefusingFiles() {
    for (const QString& folder : {QStringLiteral("/sys/kernel"), QStringLiteral("/sys")}) {
        // The isDir check comes first because writing into a missing folder would fail as well.
        if (QFileInfo(folder).isDir() && platform::files::tryWritingIn(folder) != 0)
            return folder;
    }
    return {};
}

} // namespace testsupport
