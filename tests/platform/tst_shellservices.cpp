// The desktop services: why a path cannot be opened or printed, the printer command receiving the
// path as one argument whatever it holds, and files added to zip archives.

#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <zip.h>

using platform::shellresult::AccessDenied;
using platform::shellresult::FileNotFound;
using platform::shellresult::PathNotFound;

namespace {

// Opening for writing empties a file that already exists, so a second call with the same path
// replaces the bytes. The destructor closes the file, so the data is on disk when the helper
// returns. A failed QVERIFY marks the test as failed but leaves only this helper; the caller runs
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeEmptyArchive(const QString& path) {
    // Four bytes are given and the language zeroes the other 18. The size is passed on explicitly
    // because the zeros would otherwise end the data after four bytes.
    static const char end[22] = {'P', 'K', 5, 6};
    writeFile(path, QByteArray(end, sizeof end));
}

// The entries of an archive with their contents, read back with the zip library.
QMap<QString, QByteArray> archiveEntries(const QString& path) {
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // An archive that cannot be opened, or fails the consistency check, comes back as an empty
    // map, so the caller's comparison of names fails.
    if (!za)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, i, 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // The name belongs to the open archive, so it is copied into a QString before zip_close.
        entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(za);
    return entries;
}

} // namespace

// Qt Test runs the private slots in the order declared. They share the process environment, so a
// slot that changes PATH has to put it back.
class TestShellServices : public QObject {
    Q_OBJECT

private slots:
    void pathsThatCannotBeHandedOn_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("print");
        QTest::addColumn<int>("expected");
        // A missing file in a folder that exists and a missing folder are told apart, with the
        // same codes for opening and printing.
        QTest::newRow("open a missing file") << "missing.pdf" << false << FileNotFound;
        QTest::newRow("open in a missing folder") << "nofolder/missing.pdf" << false << PathNotFound;
        QTest::newRow("print a missing file") << "missing.pdf" << true << FileNotFound;
        QTest::newRow("print in a missing folder") << "nofolder/x.rtf" << true << PathNotFound;
        QTest::newRow("open nothing") << "" << false << FileNotFound;
    }
    void pathsThatCannotBeHandedOn() {
        QFETCH(QString, relative);
        QFETCH(bool, print);
        QFETCH(int, expected);
        QTemporaryDir dir;
        // An empty name has to stay empty: dir.filePath would turn it into the path of the
        // temporary folder, which exists.
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        auto& shell = platform::shellServices();
        QCOMPARE(print ? shell.printDocument(path) : shell.openDocument(path), expected);
    }

    void anUnreadableFileIsRefused() {
        // Permission bits do not hold back the superuser, so the refusal could not be seen.
        if (geteuid() == 0)
            QSKIP("the superuser reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.txt"));
        writeFile(path, "x");
        // No permission is left, not even for the owner. The folder can still be cleaned up, since
        // deleting a file depends on the rights of its folder.
        QFile::setPermissions(path, QFileDevice::Permissions());
        QCOMPARE(platform::shellServices().openDocument(path), AccessDenied);
    }

    void printingPassesThePathAsOneArgument() {
        // A stand-in printer command records what it was given, one argument a line.
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("args.log"));
        writeFile(bin.filePath(QStringLiteral("lp")),
                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                      .arg(log)
                      .toUtf8());
        // A newly written file is not executable, and a search of PATH would pass over it.
        QFile::setPermissions(bin.filePath(QStringLiteral("lp")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

        QTemporaryDir docs;
        // Spaces, a command substitution, both kinds of quotes and a semicolon: a shell would
        // split or run this name. It holds no slash or line break, so it is one file and one line
        // of the log.
        const QString tricky = docs.filePath(QStringLiteral("-n 5 $(touch pwned) 'q' \"d\"; x.txt"));
        writeFile(tricky, "text");
        const int result = platform::shellServices().printDocument(tricky);
        // Restored before the checks, because a failing check returns at once and would leave the
        // changed PATH to later tests.
        qputenv("PATH", oldPath);

        QCOMPARE(result, platform::shellresult::Started);
        QFile recorded(log);
        // The log is read straight after the call, so the test counts on the command having ended
        // when printDocument returns.
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QStringList args =
            QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args, (QStringList{QStringLiteral("--"), tricky}));
        QVERIFY(!QFile::exists(docs.filePath(QStringLiteral("pwned"))));
        // A relative touch would write to the working directory of the command, so the test's own
        // directory is looked at as well.
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void aFailingPrinterIsReported() {
        QTemporaryDir bin;
        writeFile(bin.filePath(QStringLiteral("lp")), "#!/bin/sh\nexit 1\n");
        QFile::setPermissions(bin.filePath(QStringLiteral("lp")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        QTemporaryDir docs;
        writeFile(docs.filePath(QStringLiteral("a.txt")), "a");
        const int failed = platform::shellServices().printDocument(docs.filePath(QStringLiteral("a.txt")));
        QFile::remove(bin.filePath(QStringLiteral("lp")));
        const int missing = platform::shellServices().printDocument(docs.filePath(QStringLiteral("a.txt")));
        qputenv("PATH", oldPath);
        // Only the range is checked for a command that ran and failed; a command that is not there
        // has a code of its own.
        QVERIFY(failed <= 32);
        QCOMPARE(missing, platform::shellresult::NoAssociation);
    }

    void filesGoIntoArchives() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        writeEmptyArchive(archive);
        writeFile(dir.filePath(QStringLiteral("KVHomeA.mdb")), "first");
        writeFile(dir.filePath(QStringLiteral("notes.txt")), "notes");
        auto& shell = platform::shellServices();
        shell.addFileToZip(archive, dir.filePath(QStringLiteral("KVHomeA.mdb")),
                           QStringLiteral("KVHomeA.mdb"));
        shell.addFileToZip(archive, dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"));
        // Same name, new contents: adding it again must replace the first entry, leaving two
        // entries and "second" as the contents.
        writeFile(dir.filePath(QStringLiteral("KVHomeA.mdb")), "second");
        shell.addFileToZip(archive, dir.filePath(QStringLiteral("KVHomeA.mdb")),
                           QStringLiteral("KVHomeA.mdb"));
        const auto entries = archiveEntries(archive);
        // The map sorts its keys, so the order of entries inside the archive does not matter.
        QCOMPARE(entries.keys(), (QStringList{QStringLiteral("KVHomeA.mdb"), QStringLiteral("notes.txt")}));
        QCOMPARE(entries.value(QStringLiteral("KVHomeA.mdb")), QByteArray("second"));
        // Nothing is left beside the archive.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void zipFailuresRaiseErrors() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        writeEmptyArchive(archive);
        auto& shell = platform::shellServices();
        try {
            shell.addFileToZip(archive, dir.filePath(QStringLiteral("missing.mdb")),
                               QStringLiteral("missing.mdb"));
            // Reached only if nothing was thrown.
            QFAIL("a missing file was zipped");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), platform::fileerr::FileNotFound);
        }
        writeFile(dir.filePath(QStringLiteral("plain.zip")), "this is no archive at all");
        // The source exists this time, so the archive is the only cause of the error.
        writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
        try {
            shell.addFileToZip(dir.filePath(QStringLiteral("plain.zip")),
                               dir.filePath(QStringLiteral("a.txt")), QStringLiteral("a.txt"));
            QFAIL("a file that is no archive was written to");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), platform::fileerr::PathFileAccess);
        }
        // The refused file must keep its bytes.
        QFile plain(dir.filePath(QStringLiteral("plain.zip")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("this is no archive at all"));
    }

    void aRecordingShellStartsNothing() {
        platform::ScopedRecordingShell shell;
        // The recorder answers with this value whatever is on disk; for openUrl it comes out as
        // false.
        shell.result = platform::shellresult::NoAssociation;
        QCOMPARE(platform::shellServices().openDocument(QStringLiteral("/x/y.pdf")),
                 platform::shellresult::NoAssociation);
        QCOMPARE(platform::shellServices().printDocument(QStringLiteral("/x/z.rtf")),
                 platform::shellresult::NoAssociation);
        QVERIFY(!platform::shellServices().openUrl(QUrl(QStringLiteral("https://example.org/"))));
        // Checked before the indexing below, since a mismatch returns here.
        QCOMPARE(shell.calls.size(), 3);
        QCOMPARE(shell.calls[0].action, QStringLiteral("open"));
        QCOMPARE(shell.calls[1].target, QStringLiteral("/x/z.rtf"));
        QCOMPARE(shell.calls[2].action, QStringLiteral("url"));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestShellServices)
#include "tst_shellservices.moc"
