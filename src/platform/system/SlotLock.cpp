#include "SlotLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Locks that belong to the open file (so that two owners in one process stay apart); where the
// system has none, the older locks of the process.
bool ofdLocks = true;

int lockCommand(bool test) {
    if (ofdLocks)
        return test ? F_OFD_GETLK : F_OFD_SETLK;
    return test ? F_GETLK : F_SETLK;
}

struct flock slotRange(int slot, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = slot;
    range.l_len = 1;
    range.l_pid = 0; // required by the open-file locks
    return range;
}

// Runs one lock command; falls back to the process's locks when the open-file ones are unknown.
int lock(int fd, bool test, struct flock& range) {
    int result = ::fcntl(fd, lockCommand(test), &range);
    if (result != 0 && errno == EINVAL && ofdLocks) {
        ofdLocks = false;
        result = ::fcntl(fd, lockCommand(test), &range);
    }
    return result;
}

} // namespace

SlotLock::~SlotLock() {
    release();
}

int SlotLock::acquire(const QString& path, int maxSlots) {
    release();
    // The owner's alone, as every file beside the database; one made readable to all by an older
    // version is made private when it is ours.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 0700);
    for (int slot = 1; slot <= maxSlots; ++slot) {
        struct flock range = slotRange(slot, F_WRLCK);
        if (lock(fd, false, range) == 0) {
            m_fd = fd;
            m_slot = slot;
            m_path = path;
            return slot;
        }
        if (errno != EAGAIN && errno != EACCES)
            break; // no lock can be had on this file at all
    }
    ::close(fd);
    return 0;
}

void SlotLock::release() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the file lets go of its lock
    m_fd = -1;
    m_slot = 0;
    m_path.clear();
}

std::optional<bool> SlotLock::isHeld(const QString& path, int slot) {
    if (slot < 1)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt; // not a lock file of ours
    }
    struct flock range = slotRange(slot, F_WRLCK);
    const int result = lock(fd, true, range);
    ::close(fd);
    if (result != 0)
        return std::nullopt;
    return range.l_type != F_UNLCK;
}

} // namespace platform
