// The file routines: paths, existence tests, the empty archive and the zip copy, the computer's
// name and the desktop folder. They lie below the windows and run without a display.

#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "services/FileUtilities.h"
#include "services/RegAPI.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using platform::Error;

namespace {

// Opening with WriteOnly cuts an existing file to nothing before the bytes go in. The bytes are
// flushed and the file closed when the QFile leaves scope, so a routine called afterwards sees the
// whole content. A failed QVERIFY returns from this helper only; the calling test goes on with the
// failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, just as an empty file does. Comparing with
// the 22 bytes of EmptyArchive therefore also proves that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length is passed because the bytes contain zeros: without it the QByteArray would end at the
// first zero, after four bytes.
const QByteArray EmptyArchive("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);

} // namespace

class TestFileRoutines : public QObject {
    Q_OBJECT

private slots:
    // The position of the last separator decides the outcome: at index 0 the path is not split, at
    // index 2 it is. No row covers index 1. Where a split succeeds, the folder keeps its
    // separator, so folder and file name joined give the path again.
    void splittingPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file in a folder") << "/home/ann/AudioAlert.wav" << true << "AudioAlert.wav"
                                          << "/home/ann/";
        QTest::newRow("drive path") << "C:\\Data\\KVHomeA.mdb" << true << "KVHomeA.mdb"
                                    << "C:\\Data\\";
        QTest::newRow("bare name") << "KVHomeA.mdb" << false << ""
                                   << "";
        QTest::newRow("one leading separator") << "/KVHomeA.mdb" << false << ""
                                               << "";
        QTest::newRow("one leading backslash") << "\\KVHomeA.mdb" << false << ""
                                               << "";
        QTest::newRow("separator third") << "ab/c" << true << "c"
                                         << "ab/";
        // A split can succeed with an empty file name, so callers must look at the return value
        // and not at the name to learn whether the path was split.
        QTest::newRow("folder only") << "/home/ann/" << true << ""
                                     << "/home/ann/";
    }
    void splittingPaths() {
        QFETCH(QString, path);
        QFETCH(bool, split);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        // Both outputs start with a text that no row expects. A refused split must clear them: for
        // "KVHomeA.mdb" an untouched "old" would fail against the empty string.
        QString outName = QStringLiteral("old");
        QString outFolder = QStringLiteral("old");
        QCOMPARE(SplitFilePath(path, outName, outFolder), split);
        QCOMPARE(outName, fileName);
        QCOMPARE(outFolder, folder);
    }

    void trailingSeparators_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("result");
        QTest::newRow("added") << "/home/ann" << true << "/home/ann/";
        QTest::newRow("already there") << "/home/ann/" << true << "/home/ann/";
        // Blanks around the path are trimmed before the separator is looked for; otherwise the
        // blank at the end would hide it.
        QTest::newRow("removed") << " /home/ann/ " << false << "/home/ann";
        QTest::newRow("nothing to remove") << "/home/ann" << false << "/home/ann";
        QTest::newRow("backslash removed") << "C:\\Data\\" << false << "C:\\Data";
        // A backslash counts as a separator already present, so no slash is put after it.
        QTest::newRow("backslash kept when adding") << "C:\\Data\\" << true << "C:\\Data\\";
        // The blank is trimmed away first and the separator is then added to an empty path, which
        // gives the root folder.
        QTest::newRow("one blank, adding") << " " << true << "/";
        QTest::newRow("empty, removing") << "" << false << "";
    }
    void trailingSeparators() {
        QFETCH(QString, path);
        QFETCH(bool, add);
        QFETCH(QString, result);
        QCOMPARE(SetTrailingBackslash(path, add), result);
    }

    void filesAndFoldersExist() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("empty"));
        writeFile(dir.filePath(QStringLiteral("KVHomeA.mdb")), "x");
        // This is the only .wav file in the folder, so the pattern *.wav below can match nothing
        // but a hidden file, and must report none.
        writeFile(dir.filePath(QStringLiteral(".hidden.wav")), "x");
        const QString folder = dir.filePath(QStringLiteral("empty"));
        // The second argument chooses what is asked for: true accepts only a folder, false only a
        // file. An existing path of the other kind counts as missing.
        QVERIFY(DoesFileExist(folder, true));
        QVERIFY(DoesFileExist(folder + QLatin1Char('/'), true));
        QVERIFY(!DoesFileExist(folder, false));
        QVERIFY(DoesFileExist(dir.filePath(QStringLiteral("KVHomeA.mdb")), false));
        QVERIFY(!DoesFileExist(dir.filePath(QStringLiteral("KVHomeA.mdb")), true));
        QVERIFY(!DoesFileExist(dir.filePath(QStringLiteral(".hidden.wav")), false));
        QVERIFY(DoesFileExist(dir.filePath(QStringLiteral("*.mdb")), false));
        QVERIFY(!DoesFileExist(dir.filePath(QStringLiteral("*.wav")), false));
        QVERIFY(!DoesFileExist(dir.filePath(QStringLiteral("missing")), false));
        QVERIFY(!DoesFileExist(QString(), false));
        QVERIFY(!DoesFileExist(QStringLiteral("   "), true));
    }

    void theEmptyArchiveReplacesAWholeFile() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        // The old content is longer than the 22 bytes that replace it. Writing over its start
        // without cutting the file would leave 978 bytes of it behind, and the comparison would
        // fail.
        writeFile(archive, QByteArray(1000, 'z'));
        CreateEmptyZip(archive);
        QCOMPARE(readFile(archive), EmptyArchive);
        // The parent folders do not exist and the routine is expected not to create them. The
        // error keeps its number while the routine's name is put before its text.
        const Error e = testsupport::expectError(
            [&] { CreateEmptyZip(dir.filePath(QStringLiteral("no/folder/x.zip"))); });
        QCOMPARE(e.number(), platform::fileerr::PathNotFound);
        QVERIFY(e.description().startsWith(QStringLiteral("Error In CreateEmptyZip\r\n")));
    }

    void compressingOneFile() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("KVHOMEA-OUT.ZIP"));
        writeFile(dir.filePath(QStringLiteral("KVHomeA.mdb")), "database bytes");
        // The older file is no zip at all, so the routine has to replace it instead of adding an
        // entry to it.
        writeFile(archive, "an older archive");
        CompressFile(archive, dir.filePath(QStringLiteral("KVHomeA.mdb")));
        int error = 0;
        // ZIP_CHECKCONS makes libzip check the archive's structure more strictly while opening, so
        // a damaged archive fails here and not only at the entry checks.
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        QVERIFY(za);
        QCOMPARE(zip_get_num_entries(za, 0), zip_int64_t(1));
        // The entry carries the bare file name, without the temporary folder's path.
        QCOMPARE(QString::fromUtf8(zip_get_name(za, 0, 0)), QStringLiteral("KVHomeA.mdb"));
        zip_close(za);
        // A file that is not there: the error names the routine, the empty archive stays.
        const Error e = testsupport::expectError(
            [&] { CompressFile(archive, dir.filePath(QStringLiteral("gone.mdb"))); });
        QCOMPARE(e.number(), platform::fileerr::FileNotFound);
        QVERIFY(e.description().startsWith(QStringLiteral("Error In CompressFile\r\n")));
        // The good archive from the first half is gone: a failed call leaves the empty archive and
        // not the previous result.
        QCOMPARE(readFile(archive), EmptyArchive);
    }

    void compressingNothingLeavesTheEmptyArchive() {
        QTemporaryDir dir;
        // Both recorders have to be in place before the call, so that the empty lists at the end
        // prove that no dialog was shown and no shell call made.
        platform::ScopedScriptedDialogs dialogs;
        platform::ScopedRecordingShell shell;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        const Error e = testsupport::expectError([&] { CompressFile(archive, QString()); });
        QCOMPARE(e.description(), QStringLiteral("Error In CompressFile\r\n"
                                                 "Compressing Multiple Files Is Not Currently Implemented"));
        QCOMPARE(readFile(archive), EmptyArchive);
        QVERIFY(dialogs.shown.isEmpty()); // the caller tells the user, not the routine
        QVERIFY(shell.calls.isEmpty());
    }

    void theComputersName() {
        platform::FakeSystemServices system;
        platform::setSystemServices(&system);
        system.name = QStringLiteral("A-VERY-LONG-HOSTNAME-INDEED");
        // The name is cut to its first 15 characters: 27 go in, and the cut falls inside HOSTNAME.
        QCOMPARE(GetComputerNameText(), QStringLiteral("A-VERY-LONG-HOS"));
        system.name = QStringLiteral("PC1");
        QCOMPARE(GetComputerNameText(), QStringLiteral("PC1"));
        // The fake is a local object, so the pointer to it must be withdrawn before the function
        // ends. The calls after this line get the name without the fake; it differs between
        // machines, so only its limits are checked.
        platform::setSystemServices(nullptr);
        QVERIFY(GetComputerNameText().size() <= 15);
        QVERIFY(!GetComputerNameText().isEmpty());
    }

    void theDesktopFolderComesFromTheUserDirectories() {
        QTemporaryDir home;
        const QString desktop = home.filePath(QStringLiteral("Schreibtisch"));
        QDir().mkpath(desktop);
        QDir().mkpath(home.filePath(QStringLiteral(".config")));
        writeFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        // The variables belong to the whole process, so they are saved here and put back before
        // the first check. A failing QCOMPARE returns at once and would otherwise leave later code
        // with the temporary home.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        const QString found = GetDesktopFolder();
        // The configuration still names the folder after it is removed. The second call must
        // therefore notice that the folder itself is missing and give an empty string.
        QDir(desktop).removeRecursively();
        const QString missing = GetDesktopFolder();
        qputenv("HOME", oldHome);
        // qgetenv returns an empty array for a variable that is not set, so an empty old value is
        // restored by unsetting it.
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(found, desktop);
        QCOMPARE(missing, QString());
    }
};

QTEST_GUILESS_MAIN(TestFileRoutines)
#include "tst_fileroutines.moc"
