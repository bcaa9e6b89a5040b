#include "TestSupport.h"
#include "ZipFixtures.h"
#include "platform/system/ShellServices.h"
#include "platform/system/ZipArchive.h"

#include <QFile>
#include <QtTest>

using namespace platform;
using testsupport::expectError;
using testsupport::writeZip;
using testsupport::ZipFixtureEntry;

class TestZipArchive : public QObject {
    Q_OBJECT
private slots:
    void refusesNamesThatLeaveTheFolder_data();
    void refusesNamesThatLeaveTheFolder();
    void extractsOneEntryIntoANewFile();
    void refusesWhatIsNoArchive();
};

void TestZipArchive::refusesNamesThatLeaveTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    QTest::newRow("in folders") << "fix/2024/KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    QTest::newRow("backslash folders") << "fix\\KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    QTest::newRow("dots inside a name") << "a..b/notes..rtf" << false << false << "notes..rtf";
    QTest::newRow("folder entry") << "fix/" << false << false << "";
    QTest::newRow("parent") << "../KVHomeA.mdb" << false << true << "";
    QTest::newRow("parent deeper") << "fix/../../KVHomeA.mdb" << false << true << "";
    QTest::newRow("parent with backslash") << "..\\KVHomeA.mdb" << false << true << "";
    QTest::newRow("absolute") << "/etc/KVHomeA.mdb" << false << true << "";
    QTest::newRow("absolute backslash") << "\\KVHomeA.mdb" << false << true << "";
    QTest::newRow("drive letter") << "C:\\KVHomeA.mdb" << false << true << "";
    QTest::newRow("link") << "KVHomeA.mdb" << true << true << "";
}

void TestZipArchive::refusesNamesThatLeaveTheFolder() {
    QFETCH(QString, name);
    QFETCH(bool, link);
    QFETCH(bool, refused);
    QFETCH(QString, base);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fix.zip"));
    writeZip(archive, {ZipFixtureEntry{name, link ? QByteArray("/etc/passwd") : QByteArray("data"), link}});
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().name, name);
    QCOMPARE(list.first().link, link);
    const QString reason = zip::refusalReason(list.first());
    QCOMPARE(!reason.isEmpty(), refused);
    if (refused)
        QVERIFY(reason.contains(name));
    else
        QCOMPARE(zip::baseName(list.first()), base);
}

void TestZipArchive::extractsOneEntryIntoANewFile() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fix.zip"));
    QByteArray big(3 * 1024 * 1024 + 5, 'q');
    writeZip(archive, {{QStringLiteral("docs/"), {}},
                       {QStringLiteral("docs/readme.txt"), "hello"},
                       {QStringLiteral("big.rpt"), big}});
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 3);
    QVERIFY(list[0].directory);
    QCOMPARE(list[2].size, big.size());

    const QString target = dir.filePath(QStringLiteral("out.bin"));
    qint64 last = 0;
    zip::extractEntry(archive, list[2], target, [&](qint64 done, qint64) { last = done; });
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), big);
    QCOMPARE(last, big.size());
    // Never over an existing file.
    QCOMPARE(expectError([&] { zip::extractEntry(archive, list[1], target); }).number(),
             fileerr::FileAlreadyExists);
    QCOMPARE(QFileInfo(target).size(), big.size());
}

void TestZipArchive::refusesWhatIsNoArchive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fix.zip"));
    QCOMPARE(expectError([&] { zip::entries(path); }).number(), fileerr::FileNotFound);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK this is not really an archive");
    f.close();
    const Error e = expectError([&] { zip::entries(path); });
    QCOMPARE(e.number(), fileerr::PathFileAccess);
    QVERIFY(e.description().contains(QStringLiteral("fix.zip")));
}

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
