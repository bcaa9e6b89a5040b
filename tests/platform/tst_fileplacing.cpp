// Many files put in place in one folder as one change (files::Placing): a placing that fails half
// way puts every file back at once; one that finds another change under way changes nothing; and
// the start after a stop leaves a journal of a program that runs alone, and undoes one cut short.
// The placing killed at every step is shown by tests/core/tst_maintenancekills.

#include "TestSupport.h"

#include "platform/system/Error.h"
#include "platform/system/FilePlacing.h"
#include "platform/system/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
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
// placed ("new a" ...): two replace files, two are new to the folder.
struct Fixture {
    QTemporaryDir dir;
    QString folder = dir.path();
    std::unique_ptr<files::Folder> open;
    std::unique_ptr<files::Placing> placing;
    std::vector<std::unique_ptr<files::PendingFile>> pending;
    const QStringList names = {QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("C.txt"),
                               QStringLiteral("D.txt")};

    Fixture() {
        writeBytes(folder + QStringLiteral("/A.txt"), "old a");
        writeBytes(folder + QStringLiteral("/B.txt"), "old b");
        open = std::make_unique<files::Folder>(folder);
        placing = std::make_unique<files::Placing>(*open, Journal, KeptBase);
        files::TemporaryNames temporary;
        for (const QString& name : names) {
            const QByteArray content = "new " + name.left(1).toLower().toUtf8();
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
};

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
};

QTEST_GUILESS_MAIN(TestFilePlacing)
#include "tst_fileplacing.moc"
