// Many files put in place in one folder as one change (files::Placing): a placing that fails half
// way puts every file back at once; one that finds another change under way changes nothing, also
// when both run at once; a file that no one may replace is named before anything is placed; the
// kept files go only once one sync of the file system has put the new ones on the disk; and the
// start after a stop leaves a journal of a program that runs alone, and undoes one cut short. The
// placing killed at every step is shown by tests/core/tst_maintenancekills.

#include "TestSupport.h"

#include "platform/system/Error.h"
#include "platform/system/FilePlacing.h"
#include "platform/system/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::expectError;

namespace {

const QString Journal = QStringLiteral(".Fix.journal");
const QString NewBase = QStringLiteral(".Fix-new");
const QString KeptBase = QStringLiteral(".Fix-old");

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A folder with A.txt and B.txt ("old a", "old b"), and new files for A, B, C and D waiting to be
// placed ("new a" ...): two replace files, two are new to the folder. Given the folder of another
// fixture, a second change of that folder, whose files say `made` ("other a" ...).
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<files::Folder> open;
    std::unique_ptr<files::Placing> placing;
    std::vector<std::unique_ptr<files::PendingFile>> pending;
    const QStringList names = {QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("C.txt"),
                               QStringLiteral("D.txt")};

    explicit Fixture(const QString& into = {}, const QByteArray& made = "new")
        : folder(into.isEmpty() ? dir.path() : into) {
        if (into.isEmpty()) {
            writeBytes(folder + QStringLiteral("/A.txt"), "old a");
            writeBytes(folder + QStringLiteral("/B.txt"), "old b");
        }
        open = std::make_unique<files::Folder>(folder);
        placing = std::make_unique<files::Placing>(*open, Journal, KeptBase);
        files::TemporaryNames temporary;
        for (const QString& name : names) {
            const QByteArray content = made + ' ' + name.left(1).toLower().toUtf8();
            auto file = std::make_unique<files::PendingFile>(*open, temporary.next(NewBase),
                                                             files::PendingFile::Start::Nameless);
            file->write(content.constData(), content.size());
            file->finish(files::Flush::Lazily);
            placing->add(name, *file, content.size(), files::crc32(0, content.constData(), content.size()));
            pending.push_back(std::move(file));
        }
    }
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // The folder as it was: the old files, nothing else.
    void isAsBefore() const {
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt")}));
        QCOMPARE(bytesOf(path(QStringLiteral("A.txt"))), QByteArray("old a"));
        QCOMPARE(bytesOf(path(QStringLiteral("B.txt"))), QByteArray("old b"));
    }
    // What the folder holds: each place's content ("-" for none), the contents of the new files
    // waiting under their temporary names and of the kept files, and whether the journal is there.
    QString state() const {
        QStringList parts;
        for (const QString& name : names)
            parts << name + QLatin1Char('=') +
                         (QFile::exists(path(name)) ? QString::fromUtf8(bytesOf(path(name)))
                                                    : QStringLiteral("-"));
        for (const QString& base : {NewBase, KeptBase}) {
            QStringList contents;
            for (const QString& name : filesIn(folder)) {
                if (name.startsWith(base))
                    contents << QString::fromUtf8(bytesOf(path(name)));
            }
            contents.sort();
            parts << (base == NewBase ? QStringLiteral("waiting=") : QStringLiteral("kept=")) +
                         contents.join(QLatin1Char('+'));
        }
        if (QFile::exists(path(Journal)))
            parts << QStringLiteral("journal");
        return parts.join(QLatin1Char(' '));
    }
};

// Puts `sync` in the place of the flushes of every placing while it lives.
struct SyncWatch {
    explicit SyncWatch(std::function<int(files::Sync what, int fd)> sync) {
        files::setPlacingSync(std::move(sync));
    }
    ~SyncWatch() { files::setPlacingSync({}); }
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;
};

QString syncName(files::Sync what) {
    return what == files::Sync::FileSystem ? QStringLiteral("file system") : QStringLiteral("folder");
}

} // namespace

class TestFilePlacing : public QObject {
    Q_OBJECT

private slots:
    void aPlacingThatCompletesLeavesOnlyTheNewFiles() {
        Fixture f;
        QVector<qint64> told;
        f.placing->place([&](qint64 done, qint64 total) {
            QCOMPARE(total, 4);
            told << done;
        });
        QCOMPARE(told, (QVector<qint64>{0, 1, 2, 3, 4}));
        QCOMPARE(filesIn(f.folder), f.names);
        QCOMPARE(bytesOf(f.path(QStringLiteral("D.txt"))), QByteArray("new d"));
        QCOMPARE(files::recoverPlacing(f.folder, Journal, {Journal, NewBase, KeptBase}),
                 files::Recovery::Nothing);
    }

    // A place that cannot take its file half way (a folder put there meanwhile): the files placed
    // before it go back at once, the rest go, and the journal with them.
    void aPlacingThatFailsHalfWayPutsEveryFileBack() {
        Fixture f;
        const Error e = expectError([&] {
            f.placing->place([&](qint64 done, qint64) {
                if (done == 3)
                    QVERIFY(QDir(f.folder).mkdir(QStringLiteral("D.txt")));
            });
        });
        QVERIFY2(e.description().contains(QStringLiteral("D.txt")), qPrintable(e.description()));
        QCOMPARE(e.number(), fileerr::FileAlreadyExists);
        QVERIFY(f.placing->restored());
        f.pending.clear();
        QCOMPARE(filesIn(f.folder),
                 (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("D.txt")}));
        QVERIFY(QFileInfo(f.path(QStringLiteral("D.txt"))).isDir());
        QCOMPARE(bytesOf(f.path(QStringLiteral("A.txt"))), QByteArray("old a"));
        QCOMPARE(bytesOf(f.path(QStringLiteral("B.txt"))), QByteArray("old b"));
    }

    // Another change's journal in the folder: nothing is replaced, nothing of this one is left.
    void anotherChangeUnderWayChangesNothing() {
        Fixture f;
        writeBytes(f.path(Journal), "another change");
        const Error e = expectError([&] { f.placing->place(); });
        QCOMPARE(e.number(), fileerr::FileInUse);
        QVERIFY(!f.placing->restored()); // nothing to put back
        f.pending.clear();
        QFile::remove(f.path(Journal));
        f.isAsBefore();
    }

    void theKeptFilesGoOnlyAfterOneSyncOfTheFileSystem_data() {
        QTest::addColumn<bool>("syncFails");
        QTest::newRow("the sync succeeds") << false;
        QTest::newRow("the sync fails: undone") << true;
    }

    // Once the last new file is written, and before the first takes its place, one sync of the
    // whole file system (no flush per file) puts their content on the disk with the journal; once
    // all are in place the folder is flushed, and only then do the kept files and the journal go.
    // A change that cannot be synced is undone.
    void theKeptFilesGoOnlyAfterOneSyncOfTheFileSystem() {
        QFETCH(bool, syncFails);
        Fixture f;
        const QString before = f.state();
        QStringList syncs; // each flush, with the folder as it was then
        const SyncWatch watch([&](files::Sync what, int fd) {
            syncs << syncName(what) + QStringLiteral(": ") + f.state();
            if (syncFails && what == files::Sync::FileSystem) {
                errno = EIO;
                return -1;
            }
            return files::systemSync(what, fd);
        });
        // The new files are written without a name until the placing names them.
        QCOMPARE(before, QStringLiteral("A.txt=old a B.txt=old b C.txt=- D.txt=- waiting= kept="));
        QVector<qint64> told;
        const auto progress = [&](qint64 done, qint64) {
            told << done;
            if (done == 0)
                syncs << QStringLiteral("first place");
        };
        const QStringList expected = {
            QStringLiteral(
                "file system: A.txt=old a B.txt=old b C.txt=- D.txt=- waiting=new a+new b+new c+new d "
                "kept=old a+old b journal"),
            QStringLiteral("first place"),
            QStringLiteral(
                "folder: A.txt=new a B.txt=new b C.txt=new c D.txt=new d waiting= kept=old a+old b "
                "journal")};
        if (!syncFails) {
            f.placing->place(progress);
            QCOMPARE(syncs, expected);
            QCOMPARE(f.state(),
                     QStringLiteral("A.txt=new a B.txt=new b C.txt=new c D.txt=new d waiting= kept="));
            QCOMPARE(filesIn(f.folder), f.names);
            return;
        }
        const Error e = expectError([&] { f.placing->place(progress); });
        QVERIFY2(e.description().contains(QStringLiteral("Input/output error")), qPrintable(e.description()));
        QCOMPARE(syncs.first(), expected.first());
        QCOMPARE(told, QVector<qint64>()); // no file took its place
        QVERIFY(f.placing->restored());
        f.pending.clear();
        f.isAsBefore();
    }

    // Two changes of one folder at once (two copies of the program): the one that comes while the
    // other has read the folder is refused and changes nothing, and the folder ends with the
    // other's files whole, never with old files the first kept put back among the second's.
    void twoPlacingsIntoOneFolderAtOnceEndWhole() {
        Fixture first;
        Fixture second(first.folder, "other");
        std::optional<long> secondRefused;
        bool secondPlaced = false;
        std::atomic<bool> sent{false};
        const std::thread::id firstThread = std::this_thread::get_id();
        // The second runs whole in a thread of its own at the first one's first flush: after the
        // first has read the folder and kept its files, before its first file takes its place.
        const SyncWatch watch([&](files::Sync what, int fd) {
            if (std::this_thread::get_id() == firstThread && !sent.exchange(true)) {
                std::thread([&] {
                    try {
                        second.placing->place();
                        secondPlaced = true;
                    } catch (const Error& e) {
                        secondRefused = e.number();
                    }
                }).join();
            }
            return files::systemSync(what, fd);
        });
        std::optional<long> firstRefused;
        try {
            first.placing->place();
        } catch (const Error& e) {
            firstRefused = e.number();
        }
        QVERIFY(sent);
        first.pending.clear();
        second.pending.clear();
        // One change's files whole, or the old ones; never a mix.
        const QString state = first.state();
        QVERIFY2(state == QStringLiteral("A.txt=new a B.txt=new b C.txt=new c D.txt=new d waiting= kept=") ||
                     state == QStringLiteral(
                                  "A.txt=other a B.txt=other b C.txt=other c D.txt=other d waiting= kept=") ||
                     state == QStringLiteral("A.txt=old a B.txt=old b C.txt=- D.txt=- waiting= kept="),
                 qPrintable(state));
        // The one that claimed the folder first wins.
        QCOMPARE(firstRefused, std::optional<long>());
        QVERIFY(!secondPlaced);
        QCOMPARE(secondRefused, std::optional<long>(fileerr::FileInUse));
        QVERIFY(!second.placing->leftChanged());
        QCOMPARE(state, QStringLiteral("A.txt=new a B.txt=new b C.txt=new c D.txt=new d waiting= kept="));
        QCOMPARE(filesIn(first.folder), first.names);
    }

    void aFileNoOneMayReplaceIsNamedBeforeAnyFileIsPlaced_data() {
        QTest::addColumn<bool>("appendOnly");
        QTest::newRow("immutable") << false;
        QTest::newRow("append-only") << true;
    }

    // B.txt marked so that no one may replace it (root neither), where the file's names were not
    // looked at before: the placing finds it before the first file takes its place, and names it;
    // nothing changed.
    void aFileNoOneMayReplaceIsNamedBeforeAnyFileIsPlaced() {
        QFETCH(bool, appendOnly);
        Fixture f;
        std::optional<testsupport::MarkedFile> marked;
        marked.emplace(f.path(QStringLiteral("B.txt")), appendOnly
                                                            ? testsupport::MarkedFile::Mark::AppendOnly
                                                            : testsupport::MarkedFile::Mark::Immutable);
        if (!marked->whyNot().isEmpty())
            QSKIP(qPrintable(QStringLiteral("B.txt cannot be marked here: ") + marked->whyNot()));
        QVector<qint64> told;
        const Error e = expectError([&] { f.placing->place([&](qint64 done, qint64) { told << done; }); });
        QCOMPARE(e.number(), fileerr::PermissionDenied);
        QCOMPARE(e.description(),
                 QStringLiteral("'%1' is marked %2, so that no one may replace it")
                     .arg(f.path(QStringLiteral("B.txt")),
                          appendOnly ? QStringLiteral("append-only") : QStringLiteral("immutable")));
        QCOMPARE(told, QVector<qint64>()); // no file took its place
        QVERIFY(!f.placing->leftChanged());
        f.pending.clear();
        marked.reset();
        f.isAsBefore();
    }

    // The journal of a program that runs (this one) is left alone; one cut short (it never took its
    // name whole) was never acted on: it goes with the temporary files of its ended run.
    void theStartLeavesARunningChangeAndUndoesOneCutShort() {
        QTemporaryDir dir;
        writeBytes(dir.filePath(QStringLiteral("A.txt")), "old a");
        writeBytes(dir.filePath(Journal), "placing 1\n" + files::processMark().toLatin1() + "\nA.txt\t");
        QCOMPARE(files::recoverPlacing(dir.path(), Journal, {Journal, NewBase, KeptBase}),
                 files::Recovery::Undone);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("A.txt")});
        QCOMPARE(bytesOf(dir.filePath(QStringLiteral("A.txt"))), QByteArray("old a"));

        // Whole, of this running program: left alone.
        Fixture f;
        f.placing->place([&](qint64 done, qint64) {
            if (done != 1)
                return;
            QCOMPARE(files::recoverPlacing(f.folder, Journal, {Journal, NewBase, KeptBase}),
                     files::Recovery::Running);
            QVERIFY(QFile::exists(f.path(Journal)));
        });
        QCOMPARE(filesIn(f.folder), f.names);
    }

    void temporaryNamesAsTheSystemTakesThemAreTheSameNames_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("ASCII") << NewBase;
        QTest::newRow("beyond ASCII") << QString::fromUtf8("\u00c4rzte-\u65b0");
        // Cut to its start in whole characters, as the temporary name keeps a long base.
        QTest::newRow("longer than a name keeps") << QString(120, QChar(0x00e9));
    }

    // The names made in the system's form for many files are the names TemporaryNames gives, counted
    // on from the same number, and a stopped run's leftovers under them are known and cleared.
    void temporaryNamesAsTheSystemTakesThemAreTheSameNames() {
        QFETCH(QString, base);
        files::TemporaryNames names;
        const QByteArray first = QFile::encodeName(names.next(base));
        const QByteArray second = names.nextNative(base);
        const QByteArray other = names.nextNative(KeptBase);
        const QByteArray fourth = names.nextNative(base);
        const QByteArray fifth = QFile::encodeName(names.next(base));
        QVERIFY(first.size() <= 255);
        const auto start = [](const QByteArray& name) { return name.left(name.size() - 10); };
        const auto number = [](const QByteArray& name) {
            return name.mid(name.size() - 10, 6).toUInt(nullptr, 16);
        };
        for (const QByteArray& name : {second, fourth, fifth}) {
            QCOMPARE(start(name), start(first));
            QVERIFY(name.endsWith(".tmp"));
        }
        QCOMPARE(start(other), start(QFile::encodeName(names.next(KeptBase))));
        QCOMPARE(number(second), (number(first) + 1) & 0xffffff);
        QCOMPARE(number(other), (number(first) + 2) & 0xffffff);
        QCOMPARE(number(fourth), (number(first) + 3) & 0xffffff);
        QCOMPARE(number(fifth), (number(first) + 4) & 0xffffff);

        QTemporaryDir dir;
        QString left = QFile::decodeName(second);
        left.replace(files::processMark(), testsupport::markOfEndedProcess());
        writeBytes(QDir(dir.path()).filePath(left), "left by a stopped run");
        QCOMPARE(files::removeAbandonedTemporaries(dir.path(), {base}), QStringList{left});
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFilePlacing)
#include "tst_fileplacing.moc"
