// Slots of a lock file: who holds one is seen by everybody else, in this process and in others, and
// a slot goes free when its owner lets go, ends or is killed.

#include "platform/system/SlotLock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SlotLock;

class TestSlotLock : public QObject {
    Q_OBJECT

private slots:
    void ownersInOneProcessStayApart();
    void killedOwnerLetsGo();
    void fileThatCannotBeReadTellsNothing();
    void theLockFileIsTheOwnersAlone();
};

void TestSlotLock::ownersInOneProcessStayApart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens"));
    QCOMPARE(SlotLock::isHeld(path, 1), std::optional<bool>(false)); // no file yet: nobody holds anything

    SlotLock first;
    SlotLock second;
    QCOMPARE(first.acquire(path), 1);
    QCOMPARE(second.acquire(path), 2);
    QCOMPARE(first.path(), path);
    QCOMPARE(SlotLock::isHeld(path, 1), std::optional<bool>(true));
    QCOMPARE(SlotLock::isHeld(path, 2), std::optional<bool>(true));
    QCOMPARE(SlotLock::isHeld(path, 3), std::optional<bool>(false));
    QCOMPARE(SlotLock::isHeld(path, 0), std::nullopt);

    // The first lets go: its slot is the next one taken.
    first.release();
    QCOMPARE(first.slot(), 0);
    QCOMPARE(SlotLock::isHeld(path, 1), std::optional<bool>(false));
    SlotLock third;
    QCOMPARE(third.acquire(path), 1);

    // Every slot taken: none is had.
    SlotLock fourth;
    QCOMPARE(fourth.acquire(path, 2), 0);
    // Taking again lets go of the slot held before.
    QCOMPARE(second.acquire(path), 2);
    {
        SlotLock scoped;
        QCOMPARE(scoped.acquire(path), 3);
    }
    QCOMPARE(SlotLock::isHeld(path, 3), std::optional<bool>(false));
}

void TestSlotLock::killedOwnerLetsGo() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens"));
    SlotLock mine;
    QCOMPARE(mine.acquire(path), 1);

    // Another program takes a slot and is killed without a chance to let go.
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        SlotLock theirs;
        const char slot = char(theirs.acquire(path));
        if (::write(report[1], &slot, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    char slot = 0;
    QCOMPARE(::read(report[0], &slot, 1), ssize_t(1));
    ::close(report[0]);
    QCOMPARE(int(slot), 2);
    QCOMPARE(SlotLock::isHeld(path, 2), std::optional<bool>(true));

    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(SlotLock::isHeld(path, 2), std::optional<bool>(false));
    QCOMPARE(SlotLock::isHeld(path, 1), std::optional<bool>(true));
}

void TestSlotLock::fileThatCannotBeReadTellsNothing() {
    QTemporaryDir dir;
    // A folder where the file would be: it can be neither made nor locked.
    const QString path = dir.filePath(QStringLiteral("screens"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("screens")));
    SlotLock lock;
    QCOMPARE(lock.acquire(path), 0);
    QCOMPARE(SlotLock::isHeld(path, 1), std::nullopt);
}

// The file beside the database names the screens at work: made for its owner alone, whatever the
// umask, and one left readable by everyone (by an older version) is made private when taken.
void TestSlotLock::theLockFileIsTheOwnersAlone() {
    QTemporaryDir dir;
    const mode_t before = ::umask(022);
    const auto permissions = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const QString path = dir.filePath(QStringLiteral("KVHomeA.mdb.screens"));
    SlotLock made;
    QCOMPARE(made.acquire(path), 1);
    QCOMPARE(permissions(path), 0600);

    const QString older = dir.filePath(QStringLiteral("older.screens"));
    QFile file(older);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(::chmod(QFile::encodeName(older).constData(), 0644) == 0);
    SlotLock taken;
    QCOMPARE(taken.acquire(older), 1);
    QCOMPARE(permissions(older), 0600);
    QCOMPARE(SlotLock::isHeld(older, 1), std::optional<bool>(true));
    ::umask(before);
}

QTEST_GUILESS_MAIN(TestSlotLock)
#include "tst_slotlock.moc"
