// Writes the system refuses, made real: a folder mounted read-only, a small file system filled to
// its last byte, a folder of the kernel's. Each failure carries the number of its real cause (not
// allowed, disk full, missing), never "in use"; a folder says in words why it cannot be written; the
// database says whether its disk is full or its folder read-only. And a file being made has no
// name until it is placed, so that a run stopped at any moment leaves nothing behind; its temporary
// name never makes a name the folder takes fail.

#include "PrivateMounts.h"
#include "TestSupport.h"

#include "platform/database/Connection.h"
#include "platform/system/Error.h"
#include "platform/system/FileOperations.h"
#include "platform/system/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

using namespace platform;
using testsupport::expectError;

namespace {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A folder in the state a row names, or a reason to skip.
struct Unwritable {
    QTemporaryDir plain;
    std::unique_ptr<testsupport::SmallFileSystem> disk;
    std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
    QString folder;
    QString skip;

    explicit Unwritable(const QString& kind) {
        if (kind == QLatin1String("read-only")) {
            folder = plain.path();
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
            skip = readOnly->failure();
        } else if (kind == QLatin1String("full")) {
            disk = std::make_unique<testsupport::SmallFileSystem>(qint64(256) << 10);
            skip = disk->failure();
            if (skip.isEmpty()) {
                disk->fill();
                folder = QDir(disk->path()).absolutePath();
            }
        } else if (kind == QLatin1String("system")) {
            folder = testsupport::SystemFolderRefusingFiles();
            if (folder.isEmpty())
                skip = QStringLiteral("this system has no folder of the kernel's that refuses files");
        } else if (kind == QLatin1String("missing")) {
            folder = plain.filePath(QStringLiteral("no such folder"));
        } else {
            folder = plain.path();
        }
    }
};

} // namespace

class TestWriteFailures : public QObject {
    Q_OBJECT
private slots:
    void aRefusedWriteCarriesItsCause_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("number");
        QTest::newRow("a folder mounted read-only") << "read-only" << fileerr::PermissionDenied;
        QTest::newRow("a full disk") << "full" << fileerr::DiskFull;
        QTest::newRow("a folder of the system's") << "system" << fileerr::PermissionDenied;
        QTest::newRow("a missing folder") << "missing" << fileerr::FileNotFound;
    }
    // A new file that cannot be made or written fails with the number of its cause, and nothing of
    // it stays.
    void aRefusedWriteCarriesItsCause() {
        QFETCH(QString, kind);
        QFETCH(long, number);
        Unwritable place(kind);
        if (!place.skip.isEmpty())
            QSKIP(qPrintable(place.skip));
        const QStringList before = filesIn(place.folder);
        const QString target = QDir(place.folder).filePath(QStringLiteral("new.pdf"));
        const Error e = expectError([&] {
            files::NewFile file(target);
            const QByteArray block(64 << 10, 'x');
            file.write(block.constData(), block.size());
            file.finish();
        });
        QCOMPARE(e.number(), number);
        QVERIFY2(e.description().contains(target), qPrintable(e.description()));
        QCOMPARE(filesIn(place.folder), before);
        // The same for a file being made without a name.
        const Error pending = expectError([&] {
            files::PendingFile file(files::freshTemporaryName(place.folder, QStringLiteral(".new.pdf")));
            const QByteArray block(64 << 10, 'x');
            file.write(block.constData(), block.size());
            file.finish();
            file.replaceUnflushed(target);
        });
        QCOMPARE(pending.number(), number);
        QCOMPARE(filesIn(place.folder), before);
    }

    void aFolderSaysWhyItCannotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // "<folder>" stands for the folder; "" for none
        QTest::newRow("a folder mounted read-only")
            << "read-only"
            << "the folder <folder> cannot be written: it is read-only";
        QTest::newRow("a full disk")
            << "full"
            << "the folder <folder> cannot be written: the disk that holds it is full";
        QTest::newRow("a folder of the system's") << "system"
                                                  << "the folder <folder> cannot be written: ";
        QTest::newRow("a missing folder") << "missing"
                                          << "the folder <folder> does not exist";
        QTest::newRow("a folder that takes files") << "plain"
                                                   << "";
    }
    // Found by writing, which the permission bits cannot tell for root or for a read-only disk.
    void aFolderSaysWhyItCannotBeWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        Unwritable place(kind);
        if (!place.skip.isEmpty())
            QSKIP(qPrintable(place.skip));
        const QStringList before = filesIn(place.folder);
        const QString said = files::whyFolderUnusable(place.folder);
        why.replace(QStringLiteral("<folder>"), place.folder);
        if (why.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.startsWith(why), qPrintable(said));
        if (kind == QLatin1String("system"))
            QVERIFY2(said.endsWith(QStringLiteral("it is read-only")) ||
                         said.endsWith(QStringLiteral("you are not allowed to write there")),
                     qPrintable(said));
        QCOMPARE(filesIn(place.folder), before); // the check leaves nothing
    }

    // The database's own refusals: a full disk, and a folder where it may not make its journal.
    void theDatabaseSaysWhyItCannotBeWritten_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("a full disk") << true;
        QTest::newRow("a folder mounted read-only") << false;
    }
    void theDatabaseSaysWhyItCannotBeWritten() {
        QFETCH(bool, full);
        testsupport::SmallFileSystem disk(qint64(4) << 20);
        if (!disk.failure().isEmpty())
            QSKIP(qPrintable(disk.failure()));
        const QString path = disk.path() + QStringLiteral("test.mdb");
        db::Connection::create(path, testsupport::TestKey);
        db::Connection c;
        c.open(path, testsupport::TestKey);
        c.execute(QStringLiteral("CREATE TABLE Note (ID INTEGER PRIMARY KEY, Text LONGTEXT)"));
        c.execute(QStringLiteral("INSERT INTO Note (Text) VALUES ('kept')"));
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        if (full) {
            disk.fill();
        } else {
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(disk.path());
            QVERIFY2(readOnly->failure().isEmpty(), qPrintable(readOnly->failure()));
        }
        const Error e = expectError([&] {
            c.execute(QStringLiteral("INSERT INTO Note (Text) VALUES (?)"), {QString(200000, u'n')});
        });
        QVERIFY2(e.number() == (full ? dberr::DiskFull : dberr::ReadOnly), qPrintable(e.description()));
        QVERIFY2(e.description().startsWith(full ? QStringLiteral("The disk that holds the database is full.")
                                                 : QStringLiteral("The database may not be written: ")),
                 qPrintable(e.description()));
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(Text) FROM Note")).toString(),
                 QStringLiteral("kept"));
        c.close();
    }

    // While it is written, a pending file has no name: the folder shows nothing until it is placed,
    // and a file dropped unplaced leaves nothing.
    void aFileBeingMadeHasNoNameUntilPlaced() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Guide.pdf"));
        {
            files::PendingFile dropped(files::freshTemporaryName(dir.path(), QStringLiteral(".Guide.pdf")));
            dropped.write("half", 4);
            if (!dropped.nameless())
                QSKIP("this file system has no files without a name");
            QCOMPARE(filesIn(dir.path()), QStringList());
        }
        QCOMPARE(filesIn(dir.path()), QStringList());

        files::PendingFile file(files::freshTemporaryName(dir.path(), QStringLiteral(".Guide.pdf")));
        file.write("whole", 5);
        file.finish(files::Flush::Lazily);
        QCOMPARE(filesIn(dir.path()), QStringList());
        file.replaceUnflushed(target);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Guide.pdf")});
        QFile placed(target);
        QVERIFY(placed.open(QIODevice::ReadOnly));
        QCOMPARE(placed.readAll(), QByteArray("whole"));
        QCOMPARE(placed.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Named to wait (more files than may stay open): then it shows under its temporary name,
        // which goes again if it is never placed.
        {
            const QString temporary = files::freshTemporaryName(dir.path(), QStringLiteral(".Other.pdf"));
            files::PendingFile waiting(temporary);
            waiting.write("x", 1);
            waiting.nameIt();
            QVERIFY(QFile::exists(temporary));
        }
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Guide.pdf")});
    }

    void everyNameTheFolderTakesCanBeWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("255 bytes") << QString(251, u'n') + QStringLiteral(".pdf");
        QTest::newRow("250 bytes, a hidden file") << QStringLiteral(".") + QString(249, u'h');
        // Two bytes each: the temporary name is cut between whole characters.
        QTest::newRow("255 bytes of letters with accents")
            << QString(124, u'\u00e9') + QStringLiteral("Zoe.pdf");
        // Four bytes each, cut anywhere a character of two halves would be split.
        QString faces;
        for (int i = 0; i < 63; ++i)
            faces += QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("252 bytes of characters of two halves") << faces;
        QTest::newRow("a short name") << QStringLiteral("Face sheet.pdf");
    }
    // Whatever name a folder takes, a whole file can be written under it, its owner's alone; a long
    // temporary name left by a run that was stopped is found and cleared by the name it stands for.
    void everyNameTheFolderTakesCanBeWritten() {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(name);
        QCOMPARE(files::whyFileNameUnusable(path), QString());
        files::writeWholeFile(path, "first");
        files::writeWholeFile(path, "whole");
        QCOMPARE(filesIn(dir.path()), QStringList{name});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("whole"));
        QCOMPARE(written.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // The temporary name of the name, as a run that was stopped left it, fits the folder too.
        const QString temporary = QFileInfo(files::freshTemporaryName(dir.path(), name)).fileName();
        QVERIFY2(QFile::encodeName(temporary).size() <= 255, qPrintable(temporary));
        QString left = temporary;
        left.replace(files::processMark(), testsupport::markOfEndedProcess());
        {
            QFile file(QDir(dir.path()).filePath(left));
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        }
        QCOMPARE(files::removeAbandonedTemporaries(dir.path(), {name}), QStringList{left});
        QCOMPARE(filesIn(dir.path()), QStringList{name});
    }
};

KV_TEST_GUILESS_MAIN_WITH_PRIVATE_MOUNTS(TestWriteFailures)
#include "tst_writefailures.moc"
