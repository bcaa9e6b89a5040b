/*
 * Builds small zip archives with writeZip, reads them back through zip::entries, zip::extractEntry
 * and zip::Reader, and compares names, bytes, check sums and error numbers with what went in. An
 * entry reaches the disk in one of two ways: straight to a target path, or through extractPlaced,
 * which fills a files::PendingFile and names it only once the extraction has succeeded. Each test
 * works in a temporary folder of its own, so nothing passes from one to the next.
 */
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "platform/system/FilePlacing.h"
#include "platform/system/ShellServices.h"
#include "platform/system/ZipArchive.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace platform;
using testsupport::expectError;
using testsupport::writeZip;
using testsupport::ZipDamage;
using testsupport::ZipFixtureEntry;

// Qt Test runs the private slots as tests and pairs a slot with its rows by name: the slot ending
// in _data must keep the name of the test it feeds, or QFETCH finds no columns.
class TestZipArchive : public QObject {
    Q_OBJECT
private slots:
    void refusesNamesThatLeaveTheFolder_data();
    void refusesNamesThatLeaveTheFolder();
    void extractsOneEntryIntoANewFile();
    void refusesWhatIsNoArchive();
    void readsEveryEntryOfAnArchiveLargerThanOneRead();
    void aDamagedEntryIsNeverTakenForWhole_data();
    void aDamagedEntryIsNeverTakenForWhole();
};

void TestZipArchive::refusesNamesThatLeaveTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("refused");
    // Compared only in rows that are not refused, so the refused ones leave it empty.
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    QTest::newRow("in folders") << "fix/2024/KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    // A backslash parts folders here on every platform; taken as an ordinary character, it would
    // leave the whole string as the base name.
    QTest::newRow("backslash folders") << "fix\\KVHomeA.mdb" << false << false << "KVHomeA.mdb";
    // Two dots count only as a whole part of the path: neither "a..b" nor "notes..rtf" climbs to a
    // parent.
    QTest::newRow("dots inside a name") << "a..b/notes..rtf" << false << false << "notes..rtf";
    // Nothing follows the last slash, so an accepted folder entry has an empty base name.
    QTest::newRow("folder entry") << "fix/" << false << false << "";
    QTest::newRow("parent") << "../KVHomeA.mdb" << false << true << "";
    // One folder down and two up ends above the starting folder, though the name does not begin
    // with dots.
    QTest::newRow("parent deeper") << "fix/../../KVHomeA.mdb" << false << true << "";
    QTest::newRow("parent with backslash") << "..\\KVHomeA.mdb" << false << true << "";
    QTest::newRow("absolute") << "/etc/KVHomeA.mdb" << false << true << "";
    QTest::newRow("absolute backslash") << "\\KVHomeA.mdb" << false << true << "";
    QTest::newRow("drive letter") << "C:\\KVHomeA.mdb" << false << true << "";
    // The same name as in the first row, so that only the link flag can be the cause of the
    // refusal.
    QTest::newRow("link") << "KVHomeA.mdb" << true << true << "";
}

void TestZipArchive::refusesNamesThatLeaveTheFolder() {
    QFETCH(QString, name);
    QFETCH(bool, link);
    QFETCH(bool, refused);
    QFETCH(QString, base);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fix.zip"));
    // A zip archive keeps a link's destination as the content of its entry, hence a path instead
    // of data in the link row.
    writeZip(archive, {ZipFixtureEntry{name, link ? QByteArray("/etc/passwd") : QByteArray("data"), link}});
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 1);
    // Listing must hand back the name as it was stored, backslashes and dots included, because the
    // refusal is judged from this entry and its reason must quote the name.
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
    // 3,145,733 bytes: an odd size, so reading in blocks of any even size ends with a partly
    // filled one.
    QByteArray big(3 * 1024 * 1024 + 5, 'q');
    writeZip(archive, {{QStringLiteral("docs/"), {}},
                       {QStringLiteral("docs/readme.txt"), "hello"},
                       {QStringLiteral("big.rpt"), big}});
    const QVector<zip::Entry> list = zip::entries(archive);
    QCOMPARE(list.size(), 3);
    QVERIFY(list[0].directory);
    QCOMPARE(list[2].size, big.size());

    const QString target = dir.filePath(QStringLiteral("out.bin"));
    // Keeps the count from the latest progress call, which must have reached the full size by the
    // end.
    qint64 last = 0;
    zip::extractEntry(archive, list[2], target, [&](qint64 done, qint64) { last = done; });
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), big);
    QCOMPARE(last, big.size());
    // Never over an existing file.
    QCOMPARE(expectError([&] { zip::extractEntry(archive, list[1], target); }).number(),
             fileerr::FileAlreadyExists);
    // Entry 1 holds the five bytes of "hello"; had it replaced or cut the file, the size would no
    // longer be that of the big entry.
    QCOMPARE(QFileInfo(target).size(), big.size());
}

void TestZipArchive::refusesWhatIsNoArchive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fix.zip"));
    // Nothing has been written at this path yet, so a missing archive is told apart from the
    // unreadable one below by its number.
    QCOMPARE(expectError([&] { zip::entries(path); }).number(), fileerr::FileNotFound);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Begins with the two letters that open a real zip archive, so a look at those alone would not
    // be enough to refuse it.
    f.write("PK this is not really an archive");
    f.close();
    const Error e = expectError([&] { zip::entries(path); });
    QCOMPARE(e.number(), fileerr::PathFileAccess);
    QVERIFY(e.description().contains(QStringLiteral("fix.zip")));
}

namespace {
// A file that cannot be opened gives an empty array, which fails the comparison with any content
// that is not empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that do not compress: an entry's content stored takes about as much room in the archive.
QByteArray noise(qsizetype size, quint32 seed) {
    // The same size and seed always give the same bytes, so a failure can be repeated.
    QRandomGenerator random(seed);
    // Left uninitialized because the loop below sets each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Extracts `entry` through `reader` into a new file `name` of `folder`; the check sum it tells.
quint32 extractPlaced(zip::Reader& reader, const files::Folder& folder, const zip::Entry& entry,
                      const QString& name) {
    // The file carries its .tmp name from the start. If the extraction throws, placing is never
    // reached and the file is dropped with this scope.
    files::PendingFile file(folder, name + QStringLiteral(".tmp"), files::PendingFile::Start::Named);
    const quint32 crc = reader.extract(entry, file, {}, files::Flush::Lazily);
    file.placeUnflushedWhereNoneIs(name);
    return crc;
}
} // namespace

// The archive is read a large piece at a time: entries that lie across the pieces, ones larger
// than a piece, empty ones, and entries read in any order come out whole, each with its check sum.
void TestZipArchive::readsEveryEntryOfAnArchiveLargerThanOneRead() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fix.zip"));
    QVector<ZipFixtureEntry> entries;
    const qsizetype sizes[] = {0, 1, 70000, 300000, 5, 2600000, 130000, 0, 900000, 17, 1048576, 250000};
    // A seed for each entry gives each its own bytes, so content taken from a neighbour would not
    // match.
    for (qsizetype i = 0; i < qsizetype(std::size(sizes)); ++i)
        entries.append({QStringLiteral("part%1.bin").arg(i), noise(sizes[i], quint32(i + 1))});
    writeZip(archive, entries);
    // The sizes add up to 5,298,599 bytes against the 5,242,880 asked for here. That holds only
    // because noise does not shrink, and dropping the entry of 70,000 would already bring the sum
    // below the limit.
    QVERIFY(QFileInfo(archive).size() > 5 * 1024 * 1024);

    zip::Reader reader(archive);
    const QVector<zip::Entry> list = reader.entries();
    QCOMPARE(list.size(), entries.size());
    const files::Folder folder(dir.path());
    // Last to first, then the first again: every read goes back in the archive.
    QList<qsizetype> order;
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        order.append(i);
    order.append(0);
    for (qsizetype k = 0; k < order.size(); ++k) {
        const qsizetype i = order.at(k);
        // The position k keeps the two extractions of entry 0 apart, as "out11-0" and "out12-0";
        // with i alone the second would meet the name of the first.
        const QString name = QStringLiteral("out%1-%2").arg(k).arg(i);
        const QByteArray& content = entries.at(i).content;
        // The expected sum is computed from the fixture's own bytes, not taken from the archive's
        // listing.
        QCOMPARE(extractPlaced(reader, folder, list.at(i), name),
                 files::crc32(0, content.constData(), content.size()));
        QCOMPARE(bytesOf(dir.filePath(name)), content);
    }
}

void TestZipArchive::aDamagedEntryIsNeverTakenForWhole_data() {
    QTest::addColumn<bool>("checkSum"); // the check sum changed rather than the content
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("a changed byte, small") << false << qsizetype(5000);
    QTest::newRow("a changed byte, larger than a read") << false << qsizetype(3 * 1024 * 1024);
    QTest::newRow("a changed check sum, small") << true << qsizetype(5000);
    QTest::newRow("a changed check sum, larger than a read") << true << qsizetype(3 * 1024 * 1024);
    // An empty entry has no byte of content to change, so only its check sum can be damaged.
    QTest::newRow("a changed check sum, empty") << true << qsizetype(0);
}

// A damaged entry fails its extraction, however it is extracted, and leaves no file; the entries
// beside it still come out whole.
void TestZipArchive::aDamagedEntryIsNeverTakenForWhole() {
    QFETCH(bool, checkSum);
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fix.zip"));
    const QByteArray good = noise(4000, 7);
    writeZip(archive, {{QStringLiteral("before.rpt"), good},
                       {QStringLiteral("damaged.rpt"), noise(size, 8)},
                       {QStringLiteral("after.rpt"), good}});
    testsupport::damageZipEntry(archive, QStringLiteral("damaged.rpt"),
                                checkSum ? ZipDamage::CheckSum : ZipDamage::Content);

    zip::Reader reader(archive);
    const QVector<zip::Entry> list = reader.entries();
    // The damage does not hinder the listing; it comes to light only when the entry is extracted.
    QCOMPARE(list.size(), 3);
    const files::Folder folder(dir.path());
    const QString target = dir.filePath(QStringLiteral("damaged.rpt"));
    const Error viaPending =
        expectError([&] { extractPlaced(reader, folder, list.at(1), QStringLiteral("damaged.rpt")); });
    QCOMPARE(viaPending.number(), fileerr::PathFileAccess);
    QVERIFY2(viaPending.description().contains(QStringLiteral("damaged")),
             qPrintable(viaPending.description()));
    // Uses the same target name as the attempt above. Had that one left a file, this could fail
    // because the name is taken and not because of the damage.
    const Error viaPath = expectError([&] { reader.extract(list.at(1), target); });
    QCOMPARE(viaPath.number(), fileerr::PathFileAccess);
    QVERIFY2(viaPath.description().contains(QStringLiteral("damaged")), qPrintable(viaPath.description()));
    // Only the archive may remain, neither the target nor a temporary file; hidden files are
    // listed so that one with a leading dot would show as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("fix.zip")});

    // The same reader goes on after two failed extractions, which must not spoil its place in the
    // archive.
    extractPlaced(reader, folder, list.at(2), QStringLiteral("after.rpt"));
    QCOMPARE(bytesOf(dir.filePath(QStringLiteral("after.rpt"))), good);
}

// Runs without a display, on a core application only. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
