// Every file the program makes is its owner's alone from its first byte, and every folder too: each
// routine that makes one runs under the usual umask (022) in a folder watched through inotify, and
// every change of permissions in the process is seen as it happens (this test's own chmod and
// fchmod stand before the system's, also for the libraries the routines use). A file must end
// rw------- (a folder rwx------), and no file may have its permissions set after it was made: a
// file made readable by all and made private a moment later fails, and so does one made private
// and then set private again (by the routine or by a library it hands the file to).

#include "database/Database.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/printengine/PageModel.h"
#include "platform/printengine/ReportEngine.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RegistryFile.h"
#include "platform/system/SlotLock.h"
#include "platform/system/ZipArchive.h"
#include "schema/TableBuilder.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/RegAPI.h"
#include "support/TestSupport.h"
#include "support/ZipFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QtTest>
#include <fcntl.h>

#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The files whose permissions were set since the last look, as the calls named them.
QStringList& changed() {
    static QStringList files;
    return files;
}

void noteChange(const char* path, int fd, mode_t mode) {
    struct stat before {};
    const int found = path ? ::stat(path, &before) : ::fstat(fd, &before);
    if (found != 0)
        return;
    QString name = path ? QFile::decodeName(path) : QString();
    if (!path) {
        char link[4096] = {};
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link,
                                     sizeof link - 1);
        name = n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString("fd %1").arg(fd);
    }
    changed() << QString("%1 (%2 to %3)").arg(name).arg(before.st_mode & 0777, 0, 8).arg(mode & 0777, 0, 8);
}

} // namespace

// Every change of permissions the program's routines (and the libraries they use) ask for passes
// here first.
extern "C" int chmod(const char* path, mode_t mode) {
    noteChange(path, -1, mode);
    return int(::syscall(SYS_chmod, path, mode));
}
extern "C" int fchmod(int fd, mode_t mode) {
    noteChange(nullptr, fd, mode);
    return int(::syscall(SYS_fchmod, fd, mode));
}
extern "C" int fchmodat(int dirfd, const char* path, mode_t mode, int) {
    if (dirfd == AT_FDCWD || path[0] == '/')
        noteChange(path, -1, mode);
    return int(::syscall(SYS_fchmodat, dirfd, path, mode));
}

namespace {

// The names made or moved into a folder while a routine ran.
struct FolderEvents {
    QStringList made;
};

class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }
    bool watching() const { return m_fd >= 0 && m_wd >= 0; }
    FolderEvents events() const {
        FolderEvents seen;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                if (e->mask & (IN_CREATE | IN_MOVED_TO))
                    seen.made << name;
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        return seen;
    }

private:
    int m_fd = -1;
    int m_wd = -1;
};

int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

const QString Key = QStringLiteral("test key");

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

    mode_t m_umask = 0;

private slots:
    void initTestCase() { m_umask = ::umask(022); }
    void cleanupTestCase() { ::umask(m_umask); }

    void madePrivate_data() {
        QTest::addColumn<QString>("name");
        // Makes its files in the folder it is given; `source` is a database there to read from.
        using Make = std::function<void(const QString& folder, const QString& source)>;
        QTest::addColumn<Make>("make");
        QTest::newRow("settings and their lock")
            << "settings" << Make([](const QString& folder, const QString&) {
                   platform::RegistryFile settings(folder + "/KestrovaHome.ini");
                   QVERIFY(settings.createKey("Software\\General"));
                   QVERIFY(settings.setValue("Software\\General", "User ID",
                                             platform::RegistryValue::text("ann")));
               });
        QTest::newRow("print trace") << "trace" << Make([](const QString& folder, const QString&) {
            qputenv("KV_PRINTENGINE_TRACE", QFile::encodeName(folder + "/trace.log"));
            platform::printengine::ReportEngine engine;
            engine.openEngine();
            engine.closeEngine();
            qunsetenv("KV_PRINTENGINE_TRACE");
        });
        QTest::newRow("printed PDF") << "pdf" << Make([](const QString& folder, const QString&) {
            QString error;
            QVERIFY2(platform::printengine::writePdf(platform::printengine::PageModel(),
                                                     folder + "/Printed.pdf", 1, "Printed", error),
                     qPrintable(error));
        });
        QTest::newRow("empty zip") << "zip" << Make([](const QString& folder, const QString&) {
            CreateEmptyZip(folder + "/Empty.zip");
        });
        QTest::newRow("new database and its journal")
            << "database" << Make([](const QString& folder, const QString&) {
                   platform::db::Connection::create(folder + "/New.mdb", Key);
                   platform::db::Connection c;
                   c.open(folder + "/New.mdb", Key);
                   c.execute("Create Table T (A Integer)");
                   c.beginTransaction();
                   c.execute("Insert Into T Values (1)");
                   c.commit();
               });
        QTest::newRow("compacted copy")
            << "compact" << Make([](const QString& folder, const QString& source) {
                   platform::db::exportDatabase(source, Key, folder + "/Compacted.mdb");
               });
        QTest::newRow("copy and whole file")
            << "copy" << Make([](const QString& folder, const QString& source) {
                   platform::files::copyFile(source, folder + "/Copy.mdb");
                   platform::files::writeWholeFile(folder + "/Whole.txt", "text");
                   platform::files::writeWholeFile(folder + "/Whole.txt", "again");
               });
        // Zip To Desktop: the zip library writes into a file made by the program.
        QTest::newRow("database archive")
            << "archive" << Make([](const QString& folder, const QString& source) {
                   ZipDatabaseFile(folder + "/Desktop-Out.zip", source, Key, {});
               });
        // An archive written again by the zip library, through a new file beside it.
        QTest::newRow("file added to a zip")
            << "added" << Make([](const QString& folder, const QString& source) {
                   CompressFile(folder + "/Compressed.zip", source);
                   QCOMPARE(platform::zip::entries(folder + "/Compressed.zip").size(), 1);
               });
        // A log row the database refuses: the log file beside the user's settings.
        QTest::newRow("error log fallback")
            << "errorlog" << Make([](const QString& folder, const QString& source) {
                   CRegAPI::SetStoreFiles(folder + "/machine.ini", folder + "/user.ini");
                   SharedConnection().open(source, Key);
                   CreateErrorLog(SharedConnection());
                   SharedConnection().execute("Create Trigger refuse Before Insert On ErrorLog "
                                              "Begin Select Raise(Abort, 'log refused'); End");
                   QVERIFY(!WriteErrorLog("butSave_Click", 91, "Object variable not set"));
                   SharedConnection().close();
                   CRegAPI::SetStoreFiles({}, {});
                   QVERIFY(QFile::exists(folder + "/ErrorLog.txt"));
               });
        // More files than wait open without a name, so that some wait under temporary names.
        QTest::newRow("program fix") << "fix" << Make([](const QString& folder, const QString&) {
            QVector<testsupport::ZipFixtureEntry> entries;
            for (int i = 0; i < 300; ++i)
                entries.append({QString("Reports/Report%1.rpt").arg(i), QByteArray(100, 'r')});
            const QString archive = folder + "/../" + MiscFixArchiveName;
            testsupport::writeZip(archive, entries);
            QCOMPARE(LoadMiscFix(archive, folder).size(), 300);
        });
        QTest::newRow("slot lock") << "slots" << Make([](const QString& folder, const QString&) {
            platform::SlotLock lock;
            QCOMPARE(lock.acquire(folder + "/Slots.lock", 3), 1);
        });
        QTest::newRow("folders") << "folders" << Make([](const QString& folder, const QString&) {
            QVERIFY(platform::files::makePrivateFolders(folder + "/Backup/Older"));
        });
    }
    void madePrivate() {
        QFETCH(QString, name);
        using Make = std::function<void(const QString& folder, const QString& source)>;
        QFETCH(Make, make);
        testsupport::TempDatabase source;
        CreateTables(source.connection());
        source.connection().close();
        // The source gets the key of the test's own files.
        QTemporaryDir dir;
        const QString sourceCopy = dir.filePath("Source.mdb");
        {
            platform::db::Connection::create(sourceCopy, Key);
            platform::db::Connection c;
            c.open(sourceCopy, Key);
            c.execute("Create Table Kept (A Integer)");
            c.execute("Insert Into Kept Values (1)");
        }
        const QString folder = dir.filePath(name);
        QVERIFY(QDir().mkdir(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755); // as the user's folders commonly are
        FolderWatch watch(folder);
        QVERIFY(watch.watching());
        changed().clear();
        make(folder, sourceCopy);
        const FolderEvents seen = watch.events();
        QVERIFY2(!seen.made.isEmpty(), "the routine made nothing to look at");
        QVERIFY2(changed().isEmpty(), qPrintable("made, then its permissions set: " + changed().join(", ")));
        // What stays is its owner's alone (a temporary name put in place is gone).
        for (const QString& made : seen.made) {
            const QString path = folder + "/" + made;
            const int mode = modeOf(path);
            if (mode < 0)
                continue;
            const int expected = QFileInfo(path).isDir() ? 0700 : 0600;
            QVERIFY2(mode == expected, qPrintable(QString("%1 is %2").arg(made).arg(mode, 0, 8)));
        }
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
