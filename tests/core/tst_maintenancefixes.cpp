/*
 * Runs LoadDatabaseFix and LoadMiscFix against a throwaway installation and checks that a fix
 * either installs whole or leaves the program folder as it was. Most tests follow one path: build
 * the place, write an archive on its desktop, record the folder's contents, call the loader, then
 * compare files and error text. The refusal tests expect an Error with a number and a message, and
 * look at the disk as well. Data slots supply the rows, and the test slots fetch them by column
 * name. The free space source lives outside the tests, so the one test that replaces it must put
 * it back.
 */
#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/FileOperations.h"
#include "platform/system/ShellServices.h"
#include "platform/system/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <optional>

using namespace platform;
using namespace maintenancefixtures;
using testsupport::expectError;
using testsupport::TestKey;
using testsupport::writeZip;
using testsupport::ZipFixtureEntry;

// The fix archives from the desktop: the database fix and the program (misc) fix.
class TestMaintenanceFixes : public QObject {
    Q_OBJECT
private slots:
    void databaseFixIsInstalledSafely();
    // Qt Test runs a slot ending in _data ahead of the slot it is named after, then runs that one
    // once per row. The two names must change together, or the test loses its rows.
    void refusedDatabaseFixesChangeNothing_data();
    void refusedDatabaseFixesChangeNothing();
    void miscFixInstallsOnlyDocumentsReportsAndSounds_data();
    void miscFixInstallsOnlyDocumentsReportsAndSounds();
    void aStoppedMiscFixLeavesNothingBehind_data();
    void aStoppedMiscFixLeavesNothingBehind();
    void aStopComesTooLateOnceTheFilesTakeTheirPlaces();
    void aDamagedFileFailsTheWholeMiscFix_data();
    void aDamagedFileFailsTheWholeMiscFix();
    void aMiscFixMustLeaveAMarginOfFreeSpace_data();
    void aMiscFixMustLeaveAMarginOfFreeSpace();
    void aFileLargerThanItsKindTakesIsRefusedBeforeAnyWrite_data();
    void aFileLargerThanItsKindTakesIsRefusedBeforeAnyWrite();
    void aFixThatCannotTakeEveryPlaceTakesNone_data();
    void aFixThatCannotTakeEveryPlaceTakesNone();
};

namespace {
// A program fix of `count` small reports, the last of which replaces the program's ToDo.rpt.
struct MiscFixPlace : Place {
    // These initialisers read `desktop` and `program` of the base class, which works because a
    // base is constructed before the members of the derived class.
    QString archive = QDir(desktop).filePath(MiscFixArchiveName);
    QString oldReport = QDir(program).filePath(QStringLiteral("ToDo.rpt"));
    // Unpacked size of the entries together, which the free space test needs. For a count of 5 it
    // is 4 * 300 + 10 = 1210 bytes.
    qint64 total = 0;
    explicit MiscFixPlace(int count) : Place(templateDatabase()) {
        // Seeded with other content than the archive's entry, so that a test can tell a replaced
        // report from an untouched one.
        writeBytes(oldReport, "old report");
        QVector<ZipFixtureEntry> entries;
        for (int i = 1; i < count; ++i)
            entries.append(
                {QStringLiteral("Reports/Report%1.rpt").arg(i), QByteArray(300, char('a' + i % 26))});
        entries.append({QStringLiteral("Reports/ToDo.rpt"), "new report"});
        for (const ZipFixtureEntry& e : std::as_const(entries))
            total += e.content.size();
        writeZip(archive, entries);
    }
};
} // namespace

// Loads the same fix twice, first over a sound database and then over a ruined one.
void TestMaintenanceFixes::databaseFixIsInstalledSafely() {
    Place place(templateDatabase());
    // The fix: another copy of the database with other rows, stored in a folder and upper case.
    const QString fixDb = place.dir.filePath(QStringLiteral("fixed.mdb"));
    makeDatabase(fixDb, TestKey, 7, 1);
    const QString archive = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    // The entry differs from the installed name in both folder and case, so the load succeeds only
    // if the database is looked up regardless of either.
    testsupport::writeZipFromFile(archive, QStringLiteral("fix/KVHOMEA.MDB"), fixDb);
    // Must be read before the load, because the backup is compared with these bytes afterwards.
    const QByteArray current = bytesOf(place.database);

    LoadDatabaseFix(archive, place.database, TestKey);
    // Compared by rows, not bytes: what counts is that the installed database opens with the key
    // and holds the fix's data.
    QCOMPARE(rows(place.database), rows(fixDb));
    QCOMPARE(bytesOf(place.database + QStringLiteral(".bak")), current);
    // The exact list also shows that no temporary file stays behind and that the name in use is
    // the program's spelling, not the archive's KVHOMEA.MDB.
    QCOMPARE(filesIn(place.program),
             (QStringList{QStringLiteral("KVHomeA.mdb"), QStringLiteral("KVHomeA.mdb.bak")}));
    QVERIFY(QFile::exists(archive)); // removing it is the window's question

    // A damaged current database is exactly what a fix is for.
    writeBytes(place.database, QByteArray("damaged beyond use").repeated(100));
    // The loader cannot depend on opening the current database here. The backup of the first load
    // is still in the folder as well, so an existing .bak must not stop it.
    LoadDatabaseFix(archive, place.database, TestKey);
    QCOMPARE(rows(place.database), rows(fixDb));
}

// `kind` selects how the test builds the archive, and `says` is a part of the message that tells
// this refusal from the others.
void TestMaintenanceFixes::refusedDatabaseFixesChangeNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("parent folder name") << "../"
                                        << "outside its folder";
    // The archive holds a good database first and the escaping name second. One bad entry must
    // refuse the whole archive, even though the file that is wanted could be used.
    QTest::newRow("deeper parent name") << "deep../"
                                        << "outside its folder";
    QTest::newRow("absolute name") << "absolute"
                                   << "outside its folder";
    QTest::newRow("link") << "link"
                          << "outside its folder";
    QTest::newRow("no database in it") << "none"
                                       << "no file named KVHomeA.mdb";
    // The two entries sit in different folders and differ in case, yet both match the database's
    // name, so there is no telling which one is meant.
    QTest::newRow("two databases in it") << "two"
                                         << "more than one file";
    QTest::newRow("one name stored twice") << "stored twice"
                                           << "'kvhomea.zip' holds more than one file named \"KVHomeA.mdb\".";
    QTest::newRow("keyed differently") << "other key"
                                       << "password";
    QTest::newRow("truncated database") << "truncated"
                                        << "damaged";
    QTest::newRow("no zip at all") << "not zip"
                                   << "not a zip archive";
}

// Builds one faulty archive per row, then applies the same checks to each: error number, the row's
// words, the fixed start and end of the message, and a folder with nothing changed or added.
void TestMaintenanceFixes::refusedDatabaseFixesChangeNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    Place place(templateDatabase());
    const QString archive = QDir(place.desktop).filePath(QStringLiteral("kvhomea.zip"));
    const QString goodDb = place.dir.filePath(QStringLiteral("good.mdb"));
    // A valid database with the right key, so that the rows using it whole are refused for the
    // archive's shape and not for its content.
    makeDatabase(goodDb, TestKey, 3, 1);
    const QByteArray good = bytesOf(goodDb);
    // For the link, the entry's content is the path of the current database. The last branch
    // serves "not zip": it starts with the signature of a zip entry and goes on with plain text,
    // so looking at the first four bytes is not enough to recognise an archive.
    if (kind == QLatin1String("../"))
        writeZip(archive, {{QStringLiteral("../KVHomeA.mdb"), good}});
    else if (kind == QLatin1String("deep../"))
        writeZip(archive,
                 {{QStringLiteral("KVHomeA.mdb"), good}, {QStringLiteral("a/../../../evil.rtf"), "x"}});
    else if (kind == QLatin1String("absolute"))
        writeZip(archive, {{QStringLiteral("/tmp/KVHomeA.mdb"), good}});
    else if (kind == QLatin1String("link"))
        writeZip(archive, {{QStringLiteral("KVHomeA.mdb"), place.database.toUtf8(), true}});
    else if (kind == QLatin1String("none"))
        writeZip(archive, {{QStringLiteral("readme.txt"), "hello"}});
    else if (kind == QLatin1String("two"))
        writeZip(archive, {{QStringLiteral("a/KVHomeA.mdb"), good}, {QStringLiteral("b/kvhomea.mdb"), good}});
    else if (kind == QLatin1String("stored twice"))
        writeZip(archive, {{QStringLiteral("KVHomeA.mdb"), good}, {QStringLiteral("KVHomeA.mdb"), good}});
    else if (kind == QLatin1String("other key")) {
        // The entry has the right name and is a whole database, so only opening it with the
        // installation's key can reveal the mismatch.
        const QString other = place.dir.filePath(QStringLiteral("other.mdb"));
        makeDatabase(other, QStringLiteral("another-installation"), 3, 1);
        testsupport::writeZipFromFile(archive, DbName, other);
    } else if (kind == QLatin1String("truncated"))
        writeZip(archive, {{QStringLiteral("KVHomeA.mdb"), good.left(good.size() / 2)}});
    else
        writeBytes(archive, "PK\x03\x04 broken");
    const QByteArray before = bytesOf(place.database);

    const Error e = expectError([&] { LoadDatabaseFix(archive, place.database, TestKey); });
    // The refusals share one number, so the message has to say which of them it was.
    QCOMPARE(e.number(), ValidationError);
    QVERIFY2(e.description().contains(says), qPrintable(e.description()));
    QVERIFY(e.description().startsWith(QStringLiteral("Load Aborted")));
    QVERIFY(e.description().endsWith(QStringLiteral("Your database was not changed.")));
    QCOMPARE(bytesOf(place.database), before);
    // The list has no .bak either: a refused fix must not leave a backup that suggests something
    // was replaced.
    QCOMPARE(filesIn(place.program), QStringList{QStringLiteral("KVHomeA.mdb")});
    // The names that point outside the program folder are looked for there too, since the folder's
    // own list would not show them.
    QVERIFY(!QFile::exists(place.dir.filePath(QStringLiteral("evil.rtf"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/KVHomeA.mdb")));
}

// A row with an `installed` list must succeed with exactly those names; a row without one must
// fail with `says` in its message. The lists have to be written in sorted order, because the test
// sorts the result before comparing.
void TestMaintenanceFixes::miscFixInstallsOnlyDocumentsReportsAndSounds_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("installed"); // empty: refused whole
    QTest::addColumn<QString>("says");
    // Five names but four installed files: "docs/" is a folder entry and adds nothing, and the
    // other files lose their folders, so RTF/Consent.rtf arrives as Consent.rtf.
    QTest::newRow("documents, reports, sounds")
        << QStringList{"RTF/Consent.rtf", "ToDo.rpt", "AudioAlert.wav", "How-To PDFs/Initial Setup.PDF",
                       "docs/"}
        << QStringList{"AudioAlert.wav", "Consent.rtf", "Initial Setup.PDF", "ToDo.rpt"} << "";
    QTest::newRow("a program") << QStringList{"ToDo.rpt", "KestrovaHome"} << QStringList{}
                               << "not a document";
    QTest::newRow("a library") << QStringList{"ToDo.rpt", "lib/libCRUFLKV.so"} << QStringList{}
                               << "not a document";
    QTest::newRow("a windows program") << QStringList{"UnZip.Exe"} << QStringList{} << "not a document";
    QTest::newRow("a script") << QStringList{"fix.sh"} << QStringList{} << "not a document";
    QTest::newRow("the database") << QStringList{"KVHomeA.mdb"} << QStringList{} << "not a document";
    QTest::newRow("the settings") << QStringList{"KestrovaHome.ini"} << QStringList{} << "not a document";
    QTest::newRow("parent folder") << QStringList{"ToDo.rpt", "../ToDo.rpt"} << QStringList{}
                                   << "outside its folder";
    QTest::newRow("same name twice") << QStringList{"a/ToDo.rpt", "b/ToDo.rpt"} << QStringList{}
                                     << "more than one";
    QTest::newRow("same name twice, in other cases")
        << QStringList{"a/ToDo.rpt", "b/TODO.RPT"} << QStringList{} << "more than one";
    // The names differ only in case, Ä against ä and rzte against RZTE. Folding only the ASCII
    // letters would take them for two files.
    QTest::newRow("same name twice, in other cases beyond ASCII")
        << QStringList{QString::fromUtf8("a/\u00c4rzte.rtf"), QString::fromUtf8("b/\u00e4RZTE.rtf")}
        << QStringList{} << "more than one";
    // The counterpart of the row above: Ä and A are different letters, so both files install. In
    // the sorted list Arzte.rtf comes first because A (U+0041) precedes Ä (U+00C4).
    QTest::newRow("names that differ beyond ASCII")
        << QStringList{QString::fromUtf8("a/\u00c4rzte.rtf"), QStringLiteral("b/Arzte.rtf")}
        << QStringList{QStringLiteral("Arzte.rtf"), QString::fromUtf8("\u00c4rzte.rtf")} << "";
    // The suffix is matched without regard to case, while the installed name keeps the case it has
    // in the archive.
    QTest::newRow("suffixes in mixed case") << QStringList{"Alert.wAv", "Notes.Docx", "Music.MP3"}
                                            << QStringList{"Alert.wAv", "Music.MP3", "Notes.Docx"} << "";
    // A letter of another script that looks like one of the suffix is another letter.
    QTest::newRow("a suffix beyond ASCII")
        << QStringList{QString::fromUtf8("Alert.w\u00e5v")} << QStringList{} << "not a document";
    // ".wavx" starts with an accepted suffix, so the whole suffix must match and not just its
    // beginning.
    QTest::newRow("a suffix that holds a longer one")
        << QStringList{"Alert.wavx"} << QStringList{} << "not a document";
    QTest::newRow("a suffix alone") << QStringList{".rpt"} << QStringList{} << "not a document";
    // The zip library refuses it as a file that "already exists": the name tells instead.
    QTest::newRow("one name stored twice")
        << QStringList{"Reports/ToDo.rpt", "Reports/Consent.rtf", "Reports/ToDo.rpt"} << QStringList{}
        << "Load Aborted - the Misc Fix file KVPFix.zip cannot be used:\r\n'KVPFix.zip' holds more than one "
           "file named \"Reports/ToDo.rpt\".\r\n\r\nNothing was installed.";
}

void TestMaintenanceFixes::miscFixInstallsOnlyDocumentsReportsAndSounds() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, installed);
    QFETCH(QString, says);
    Place place(templateDatabase());
    writeBytes(QDir(place.program).filePath(QStringLiteral("ToDo.rpt")), "old report");
    const QStringList before = filesIn(place.program);
    QVector<ZipFixtureEntry> entries;
    // The content repeats the full stored name, folder included, so the later comparison shows
    // which entry a file came from.
    for (const QString& name : names)
        entries.append({name, ("content of " + name).toUtf8()});
    const QString archive = QDir(place.desktop).filePath(MiscFixArchiveName);
    writeZip(archive, entries);

    if (installed.isEmpty()) {
        const Error e = expectError([&] { LoadMiscFix(archive, place.program); });
        QCOMPARE(e.number(), ValidationError);
        QVERIFY2(e.description().contains(says), qPrintable(e.description()));
        QVERIFY(e.description().endsWith(QStringLiteral("Nothing was installed.")));
        QCOMPARE(filesIn(place.program), before);
        QCOMPARE(bytesOf(QDir(place.program).filePath(QStringLiteral("ToDo.rpt"))), QByteArray("old report"));
        QVERIFY(!QFile::exists(place.dir.filePath(QStringLiteral("ToDo.rpt"))));
        return;
    }
    QStringList got = LoadMiscFix(archive, place.program);
    // The order in which the loader returns the names is not part of what is tested.
    got.sort();
    QCOMPARE(got, installed);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const QString target = QDir(place.program).filePath(QFileInfo(name).fileName());
        QCOMPARE(bytesOf(target), ("content of " + name).toUtf8());
        QCOMPARE(QFile::permissions(target) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::ReadOwner | QFile::WriteOwner);
    }
    // The file of the RTF folder was installed by its bare name, so the folder itself must not
    // appear.
    QVERIFY(!QDir(place.program).exists(QStringLiteral("RTF")));
}

// There is one report of progress per file and then one more before the files take their places.
// With 12 files the reports 1 to 12 follow the files and 13 is the last chance to stop; with 300
// files that is 301.
void TestMaintenanceFixes::aStoppedMiscFixLeavesNothingBehind_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("stopAtReport"); // the report of progress at which the user stops it
    QTest::newRow("after the first file") << 12 << 1;
    QTest::newRow("half way") << 12 << 6;
    QTest::newRow("after the last file") << 12 << 12;
    QTest::newRow("as the files are about to take their places") << 12 << 13; // "Installing the files..."
    // More files than wait open without a name: the later ones wait under temporary names.
    QTest::newRow("many files, past those held without a name") << 300 << 290;
    QTest::newRow("many files, about to take their places") << 300 << 301;
}

// Stops the fix from inside its own progress callback, checks that the folder is as before, then
// loads the same archive again to show that the stopped run left nothing in the way.
void TestMaintenanceFixes::aStoppedMiscFixLeavesNothingBehind() {
    QFETCH(int, files);
    QFETCH(int, stopAtReport);
    MiscFixPlace place(files);
    const QStringList before = filesIn(place.program);
    MaintenanceStop stop;
    int reports = 0;
    const auto progress = [&](const QString&, qint64, qint64) {
        // At each tested report the changes have not begun yet, so the request must still be
        // accepted. Counting goes on after it, which lets the test notice any report made after
        // the stop.
        if (++reports == stopAtReport)
            QVERIFY(stop.request());
    };

    const Error e = expectError([&] { LoadMiscFix(place.archive, place.program, progress, &stop); });
    QCOMPARE(e.number(), MaintenanceCancelled);
    QCOMPARE(reports, stopAtReport); // it stopped at once
    // No new file, no temporary file, and the report it would have replaced as it was.
    QCOMPARE(filesIn(place.program), before);
    QCOMPARE(bytesOf(place.oldReport), QByteArray("old report"));
    // A stopped fix can be tried again, so its archive has to stay on the desktop.
    QVERIFY(QFile::exists(place.archive));

    // Run again without a stop, the same fix installs completely.
    QCOMPARE(LoadMiscFix(place.archive, place.program).size(), files);
    QCOMPARE(bytesOf(place.oldReport), QByteArray("new report"));
}

void TestMaintenanceFixes::aDamagedFileFailsTheWholeMiscFix_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("damaged");   // the number of the report damaged
    QTest::addColumn<bool>("checkSum"); // its check sum changed rather than its content
    QTest::newRow("the first file") << 12 << 1 << false;
    QTest::newRow("the first file, its check sum") << 12 << 1 << true;
    // The file before it wait open without a name; past those, under temporary names.
    QTest::newRow("past the files held without a name") << 300 << 290 << false;
    QTest::newRow("past the files held without a name, its check sum") << 300 << 290 << true;
}

// A damaged file of a fix is found as it is extracted: the fix is refused whole, and nothing of it
// is left in the folder.
void TestMaintenanceFixes::aDamagedFileFailsTheWholeMiscFix() {
    QFETCH(int, files);
    QFETCH(int, damaged);
    QFETCH(bool, checkSum);
    MiscFixPlace place(files);
    // The archive was written whole by the constructor above, so the damage has to be done here,
    // before the load.
    testsupport::damageZipEntry(place.archive, QStringLiteral("Reports/Report%1.rpt").arg(damaged),
                                checkSum ? testsupport::ZipDamage::CheckSum
                                         : testsupport::ZipDamage::Content);
    // Listed after the archive is damaged and before the load, so any file left by the extraction
    // of the entries ahead of the damaged one would show as a difference.
    const QStringList before = filesIn(place.program);

    const Error e = expectError([&] { LoadMiscFix(place.archive, place.program); });
    QCOMPARE(e.number(), ValidationError);
    // The same wording is expected whether the content or the check sum was changed, and it gives
    // the entry's full stored name.
    QVERIFY2(e.description().contains(
                 QStringLiteral("\"Reports/Report%1.rpt\" in 'KVPFix.zip' is damaged").arg(damaged)),
             qPrintable(e.description()));
    QVERIFY2(e.description().endsWith(QStringLiteral("Nothing was installed.")), qPrintable(e.description()));
    QCOMPARE(filesIn(place.program), before);
    QCOMPARE(bytesOf(place.oldReport), QByteArray("old report"));
}

// Exercises MaintenanceStop by itself. A request and the beginning of the changes exclude each
// other, and whichever comes first decides.
void TestMaintenanceFixes::aStopComesTooLateOnceTheFilesTakeTheirPlaces() {
    MaintenanceStop stop;
    QVERIFY(!stop.requested());
    stop.check(); // nothing asked: no error
    stop.beginChanges();
    QVERIFY(stop.changing());
    // Refused because the changes have begun. The refused request must leave no trace either, or
    // the check that follows would raise the cancellation halfway through replacing files.
    QVERIFY(!stop.request());
    stop.check();

    // Asked before the changes begin, the stop wins.
    MaintenanceStop early;
    QVERIFY(early.request());
    QVERIFY(early.request()); // asking twice is still asking
    // beginChanges raises the cancellation itself, so a request made after the last check is still
    // honoured. It must also leave the object not changing, as the next line verifies.
    QCOMPARE(expectError([&] { early.beginChanges(); }).number(), MaintenanceCancelled);
    QVERIFY(!early.changing());
}

// The rows move around the limit one byte at a time: Margin - 1 is refused and Margin is accepted,
// so free space equal to the files plus the margin is enough. Unknown free space does not hold up
// a fix.
void TestMaintenanceFixes::aMiscFixMustLeaveAMarginOfFreeSpace_data() {
    constexpr qint64 Margin = qint64(64) << 20;     // at least 64 MB stay free
    QTest::addColumn<qint64>("freeBeyondTheFiles"); // free space minus what the files take
    QTest::addColumn<bool>("unknown");              // the file system does not say
    QTest::addColumn<bool>("installs");
    QTest::newRow("a full disk") << -qint64(1) << false << false;
    QTest::newRow("room for the files alone") << qint64(0) << false << false;
    QTest::newRow("one byte short of the margin") << Margin - 1 << false << false;
    QTest::newRow("the margin exactly") << Margin << false << true;
    QTest::newRow("free space unknown") << qint64(0) << true << true;
}

void TestMaintenanceFixes::aMiscFixMustLeaveAMarginOfFreeSpace() {
    QFETCH(qint64, freeBeyondTheFiles);
    QFETCH(bool, unknown);
    QFETCH(bool, installs);
    // Four reports of 300 bytes and one of 10 give a total of 1210, so the row "a full disk"
    // offers 1209 bytes.
    MiscFixPlace place(5);
    const QStringList before = filesIn(place.program);
    QStringList asked;
    files::setFreeSpaceSource([&](const QString& folder) {
        asked.append(QDir(folder).absolutePath());
        // -1 stands for "unknown" here, so a computed amount is kept at 0 or above. Otherwise a
        // row far below the files' size could be mistaken for it.
        return unknown ? qint64(-1) : std::max<qint64>(0, place.total + freeBeyondTheFiles);
    });
    // A failing QCOMPARE or QVERIFY2 returns from the function at once, so the reset cannot simply
    // stand at the end. Without the guard the source would keep references to `asked` and `place`
    // after they are gone.
    const auto restore = qScopeGuard([] { files::setFreeSpaceSource({}); });

    if (installs) {
        QCOMPARE(LoadMiscFix(place.archive, place.program).size(), 5);
        QCOMPARE(bytesOf(place.oldReport), QByteArray("new report"));
    } else {
        const Error e = expectError([&] { LoadMiscFix(place.archive, place.program); });
        QCOMPARE(e.number(), ValidationError);
        // In words: how much is needed where, and how much is free.
        const QString text = e.description();
        // Only the start, the folder and the end are compared, so the test does not depend on how
        // the amounts are written.
        QVERIFY2(
            text.startsWith(QStringLiteral("Load Aborted - the Misc Fix file KVPFix.zip cannot be used:\r\n"
                                           "There is not enough free disk space: it needs about ")),
            qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(place.program)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" are free.\r\n\r\nNothing was installed.")), qPrintable(text));
        QCOMPARE(filesIn(place.program), before);
        QCOMPARE(bytesOf(place.oldReport), QByteArray("old report"));
    }
    // The space asked about is where the files go.
    QCOMPARE(asked, QStringList{QDir(place.program).absolutePath()});
}

// The limits are 4 MB for a report, 16 MB for a sound and 64 MB for a document. Sizes in the
// message are rounded up: 4 MB and one byte reads as 5 MB, so the text never claims that a file of
// 4 MB exceeds 4 MB.
void TestMaintenanceFixes::aFileLargerThanItsKindTakesIsRefusedBeforeAnyWrite_data() {
    constexpr qint64 MB = qint64(1) << 20;
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal"); // "" when it installs
    QTest::newRow("a report at its limit") << "ToDo.rpt" << 4 * MB << "";
    QTest::newRow("a report a byte over") << "ToDo.rpt" << 4 * MB + 1
                                          << "\"Reports/ToDo.rpt\" unpacks to 5 MB, and a report file may be "
                                             "at most 4 MB.";
    QTest::newRow("a sound over") << "Chime.wav" << 16 * MB + 1
                                  << "\"Reports/Chime.wav\" unpacks to 17 MB, and a sound file may be at "
                                     "most 16 MB.";
    QTest::newRow("a document over") << "Guide.pdf" << 64 * MB + 1
                                     << "\"Reports/Guide.pdf\" unpacks to 65 MB, and a document file may be "
                                        "at most 64 MB.";
    QTest::newRow("a document well within") << "Guide.pdf" << 10 * MB << "";
}

// The sizes the archive's directory tells are checked before anything is extracted: a small
// archive that unpacks to a huge report is refused whole, nothing written, the old files kept.
void TestMaintenanceFixes::aFileLargerThanItsKindTakesIsRefusedBeforeAnyWrite() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);
    Place place(templateDatabase());
    writeBytes(QDir(place.program).filePath(QStringLiteral("ToDo.rpt")), "old report");
    const QStringList before = filesIn(place.program);
    const QString archive = QDir(place.desktop).filePath(MiscFixArchiveName);
    // The same byte over and over: the archive stays small, whatever it unpacks to.
    writeZip(archive, {{QStringLiteral("Reports/Consent.rtf"), "a document"},
                       {QStringLiteral("Reports/") + name, QByteArray(size, 'x')}});
    // Confirms the premise of the test: for the report at its limit, 4194304 bytes, the archive
    // must be smaller than 41943 bytes. Its size on disk therefore gives no hint of what it
    // unpacks to.
    QVERIFY(QFileInfo(archive).size() < size / 100);
    QStringList steps;
    const auto progress = [&](const QString& step, qint64, qint64) { steps.append(step); };

    if (refusal.isEmpty()) {
        QCOMPARE(LoadMiscFix(archive, place.program, progress).size(), 2);
        QCOMPARE(QFileInfo(QDir(place.program).filePath(name)).size(), size);
        return;
    }
    const Error e = expectError([&] { LoadMiscFix(archive, place.program, progress); });
    QCOMPARE(e.number(), ValidationError);
    QCOMPARE(e.description(),
             QStringLiteral("Load Aborted - the Misc Fix file KVPFix.zip cannot be used:\r\n") + refusal +
                 QStringLiteral("\r\n\r\nNothing was installed."));
    // The acceptable Consent.rtf stands ahead of the oversized file, so an empty list shows that
    // the sizes were checked for the whole archive first and not entry by entry.
    QCOMPARE(steps, QStringList()); // no extraction began
    QCOMPARE(filesIn(place.program), before);
    QCOMPARE(bytesOf(QDir(place.program).filePath(QStringLiteral("ToDo.rpt"))), QByteArray("old report"));
    // Ties the limit to the message. It holds because the refused rows are exactly one byte over;
    // a new refused row has to keep to that.
    QCOMPARE(MiscFixLargestFile(name), size - 1);
}

void TestMaintenanceFixes::aFixThatCannotTakeEveryPlaceTakesNone_data() {
    QTest::addColumn<QString>("name");   // the entry beside ten small reports
    QTest::addColumn<bool>("dosName");   // stored without the archive's UTF-8 mark
    QTest::addColumn<QString>("folder"); // a folder of the program folder, "" for none
    QTest::addColumn<QString>("marked"); // the file of the name there marked so: "immutable", "append-only"
    QTest::addColumn<QString>("says");   // "" when the fix installs
    // 251 letters and the 4 characters of ".rpt" make 255. The letters are ASCII, so characters
    // and bytes agree, and one more "n" in a later row gives the 256 of its message.
    const QString longest = QString(251, QLatin1Char('n')) + QStringLiteral(".rpt");
    QTest::newRow("a name as long as the file system takes") << longest << false << ""
                                                             << ""
                                                             << "";
    // Its temporary name does not hold it: any name the folder takes fits.
    QTest::newRow("a name of 249 characters") << QString(245, QLatin1Char('n')) + ".rpt" << false << ""
                                              << ""
                                              << "";
    QTest::newRow("a name longer than the file system takes")
        << QStringLiteral("n") + longest << false << ""
        << ""
        << "its name is 256 bytes long, and the file system takes at most 255.";
    QTest::newRow("a folder in the way") << "Guide.pdf" << false << "Guide.pdf"
                                         << ""
                                         << "a folder of that name is in the way.";
    // Found before anything is extracted, not when its turn to be replaced comes, and named.
    QTest::newRow("a file no one may replace (immutable)")
        << "Guide.pdf" << false << ""
        << "immutable"
        << "the file of that name there is marked immutable, so that no one may replace it.";
    QTest::newRow("a file no one may replace (append-only)")
        << "Guide.pdf" << false << ""
        << "append-only"
        << "the file of that name there is marked append-only, so that no one may replace it.";
    // Read as the DOS code page, the byte 1 is the sign "☺": the bytes as stored tell.
    QTest::newRow("a control character, no UTF-8 mark")
        << "bad\x01name.txt" << true << ""
        << ""
        << "It holds a file whose name cannot be used: \"Fix/bad?name.txt\" has control characters in its "
           "name.";
    QTest::newRow("a tab, no UTF-8 mark") << "bad\tname.txt" << true << ""
                                          << ""
                                          << "It holds a file whose name cannot be used: "
                                             "\"Fix/bad?name.txt\" has control characters in its name.";
    // U+007F to U+009F are control characters that a check for values below 32 would miss. The
    // rows take both sides of the upper end: U+009F is refused and U+00A0 installs.
    QTest::newRow("a control character of UTF-8")
        << QString::fromUtf8("bad\u0085name.txt") << false << ""
        << ""
        << "It holds a file whose name cannot be used: \"Fix/bad?name.txt\" has control characters in its "
           "name.";
    QTest::newRow("the last control character of UTF-8")
        << QString::fromUtf8("bad\u009fname.txt") << false << ""
        << ""
        << "It holds a file whose name cannot be used: \"Fix/bad?name.txt\" has control characters in its "
           "name.";
    QTest::newRow("a delete character of UTF-8")
        << QString::fromUtf8("bad\u007fname.txt") << false << ""
        << ""
        << "It holds a file whose name cannot be used: \"Fix/bad?name.txt\" has control characters in its "
           "name.";
    QTest::newRow("the first character past them") << QString::fromUtf8("no\u00a0break.txt") << false << ""
                                                   << ""
                                                   << "";
    // U+200B is invisible, but Unicode classes it as a format character, so a test for control
    // characters must let it pass.
    QTest::newRow("a character that is a format, not a control")
        << QString::fromUtf8("zero\u200bwidth.txt") << false << ""
        << ""
        << "";
    QTest::newRow("a DOS name without control characters") << "Caf\x82.rtf" << true << ""
                                                           << ""
                                                           << "";
}

// Every place is looked at before anything is written: a fix that cannot take one place takes
// none, says which file and why, and leaves no file of its own; one that can takes them all.
void TestMaintenanceFixes::aFixThatCannotTakeEveryPlaceTakesNone() {
    QFETCH(QString, name);
    QFETCH(bool, dosName);
    QFETCH(QString, folder);
    QFETCH(QString, marked);
    QFETCH(QString, says);
    Place place(templateDatabase());
    const QString oldReport = QDir(place.program).filePath(QStringLiteral("Report1.rpt"));
    writeBytes(oldReport, "old report");
    if (!folder.isEmpty())
        QVERIFY(QDir(place.program).mkdir(folder));
    // Empty for the rows that mark nothing. It is declared after `place` and is therefore
    // destroyed before it, while the folder still exists.
    std::optional<testsupport::MarkedFile> mark;
    if (!marked.isEmpty()) {
        // The content has to be written first, since a file marked immutable can no longer be
        // written.
        writeBytes(QDir(place.program).filePath(name), "old content");
        mark.emplace(QDir(place.program).filePath(name), marked == QLatin1String("immutable")
                                                             ? testsupport::MarkedFile::Mark::Immutable
                                                             : testsupport::MarkedFile::Mark::AppendOnly);
        // Marking a file may be impossible where the test runs. The row is then skipped with the
        // reason instead of failing.
        if (!mark->whyNot().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no file can be marked here: ") + mark->whyNot()));
    }
    // Taken once the folder and the marked file are in place, so they count as the state that a
    // refusal must preserve.
    const QStringList before = filesIn(place.program);
    QVector<ZipFixtureEntry> entries;
    for (int i = 1; i <= 10; ++i)
        entries.append({QStringLiteral("Reports/Report%1.rpt").arg(i), "new report"});
    // Placed behind ten entries that could be installed. If places were checked one at a time
    // while installing, those ten would already have been written.
    entries.append({QStringLiteral("Fix/") + name, "its content", false, dosName});
    const QString archive = QDir(place.desktop).filePath(MiscFixArchiveName);
    writeZip(archive, entries);
    // Guards the premise of this row: the decoded name shows U+263A and no control character, so a
    // check of the decoded name alone would find nothing to refuse.
    if (name.contains(QLatin1Char('\x01')))
        QVERIFY(zip::entries(archive).last().name.contains(QChar(0x263a))); // as the issue saw it
    // Without the UTF-8 mark the letter depends on how the archive's name is decoded, so the
    // expected name is read back from the archive. mid(4) cuts off the four characters of "Fix/".
    if (name.startsWith(QLatin1String("Caf")))
        name = zip::entries(archive).last().name.mid(4); // the DOS code page's letter

    QStringList steps;
    const auto progress = [&](const QString& step, qint64, qint64) {
        if (!steps.contains(step))
            steps.append(step);
    };

    if (says.isEmpty()) {
        QCOMPARE(LoadMiscFix(archive, place.program, progress).size(), 11);
        QCOMPARE(bytesOf(QDir(place.program).filePath(name)), QByteArray("its content"));
        QCOMPARE(bytesOf(oldReport), QByteArray("new report"));
        // Report1.rpt is replaced and already listed in `before`, so only Report2 to Report10 and
        // the extra file are added. Sorting puts Report10.rpt ahead of Report2.rpt, as text is
        // compared and not numbers.
        QStringList after = before;
        for (int i = 2; i <= 10; ++i)
            after << QStringLiteral("Report%1.rpt").arg(i);
        after << name;
        after.sort();
        QCOMPARE(filesIn(place.program), after); // no journal, no temporary name
        return;
    }
    const Error e = expectError([&] { LoadMiscFix(archive, place.program, progress); });
    QCOMPARE(e.number(), ValidationError);
    QVERIFY2(e.description().startsWith(QStringLiteral("Load Aborted - the Misc Fix")),
             qPrintable(e.description()));
    QVERIFY2(e.description().contains(says), qPrintable(e.description()));
    QVERIFY2(e.description().endsWith(QStringLiteral("\r\n\r\nNothing was installed.")),
             qPrintable(e.description()));
    // Only these rows meet something already in the folder, and their message must open with the
    // file's name and the folder. The other refusals concern the name itself and are covered by
    // `says`.
    if (!folder.isEmpty() || !marked.isEmpty())
        QVERIFY2(e.description().startsWith(
                     QStringLiteral("Load Aborted - the Misc Fix cannot be installed:\r\n\"") + name +
                     QStringLiteral("\" cannot take its place in the folder \"") +
                     QDir::toNativeSeparators(place.program) + QStringLiteral("\": ")),
                 qPrintable(e.description()));
    QCOMPARE(steps, QStringList()); // refused before anything was extracted
    // A very long name is shown by its start and its end.
    if (name.size() > 64)
        QVERIFY2(e.description().contains("\"" + name.left(48) + QChar(0x2026) + name.right(15) + "\""),
                 qPrintable(e.description()));
    QCOMPARE(filesIn(place.program), before);
    QCOMPARE(bytesOf(oldReport), QByteArray("old report"));
    // Checked separately so that the obstacle is known to be still a folder, neither removed nor
    // replaced by the file.
    if (!folder.isEmpty())
        QVERIFY(QFileInfo(QDir(place.program).filePath(folder)).isDir());
    if (!marked.isEmpty())
        QCOMPARE(bytesOf(QDir(place.program).filePath(name)), QByteArray("old content"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include must follow
// the class, because its Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMaintenanceFixes)
#include "tst_maintenancefixes.moc"
