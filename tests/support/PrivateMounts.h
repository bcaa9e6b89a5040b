#pragma once

// Disks that refuse a write, made real for a test: a small file system that fills up, and a folder
// mounted read-only (a read-only mount stops root as well, whom permission bits do not). They are
// mounted in a mount namespace of the test process's own, so that nothing is left mounted when the
// process ends, however it ends; as root directly, otherwise through a user namespace where the
// system allows those. A test that needs them and finds them unavailable skips with the reason.
//
//   KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestClass)          instead of QTEST_MAIN(TestClass)
//   KV_TEST_GUILESS_MAIN_WITH_PRIVATE_MOUNTS(TestClass)  instead of QTEST_GUILESS_MAIN(TestClass)

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

// Enters the mount namespace; first thing in main, before any thread starts.
void enterPrivateMounts();
// "" when mounts can be made, else why not (for QSKIP).
QString privateMountsUnavailable();

// A file system of `bytes` in memory, mounted on a folder of its own; unmounted again at the end.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // "" when mounted, else why not.
    const QString& failure() const { return m_failure; }
    // The mounted folder, with a trailing "/".
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    // Fills the file system to its last byte with a file of its own ("filler").
    void fill();

private:
    QTemporaryDir m_dir;
    QString m_failure;
    bool m_mounted = false;
};

// Mounts an existing folder read-only over itself until the object goes: its files stay as they
// were, and nothing can be made, changed or removed there, by root neither.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // "" when mounted, else why not.
    const QString& failure() const { return m_failure; }

private:
    QString m_folder;
    QString m_failure;
    bool m_mounted = false;
};

// A folder of the system's that no program may make files in, as root neither: one of the kernel's
// own (sysfs), which refuses new files as read-only or as not permitted. "" when there is none.
QString SystemFolderRefusingFiles();

} // namespace testsupport

#define KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestObject)                                                         \
    QTEST_MAIN_WRAPPER(TestObject, testsupport::enterPrivateMounts(); QTEST_MAIN_SETUP())
#define KV_TEST_GUILESS_MAIN_WITH_PRIVATE_MOUNTS(TestObject)                                                 \
    QTEST_MAIN_WRAPPER(TestObject, testsupport::enterPrivateMounts(); QTEST_QAPP_SETUP(QCoreApplication))
