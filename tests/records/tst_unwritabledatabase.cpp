// The record window while the database cannot be written: its disk is full, or its folder is
// mounted read-only (which stops root as well). Save, Print and Close of a person not yet saved each
// show one box in words, like the busy database's: what happened, that nothing changed and what was
// entered is still there. No box about the error log follows: the entry goes to the log file
// beside the user's settings. Nothing is written, and once the disk or the folder is mended, the
// same entry saves.

#include "PrivateMounts.h"
#include "SectionFixture.h"

#include "services/ErrorHandler.h"

#include <QtTest>

#include <functional>
#include <memory>

using platform::CrLf;
namespace mb = platform::mb;

namespace {

using sectiontest::number;
using Window = sectiontest::RecordWindow;

// The database of a logged-in program moved to `folder`: the shared connection works on it there.
void moveDatabaseTo(const QString& folder) {
    SharedConnection().close();
    const QString moved = QDir(folder).filePath(DatabaseFileName);
    QVERIFY(QFile::copy(WorkOutInstallFolder() + DatabaseFileName, moved));
    SharedConnection().open(moved, DatabaseKey());
}

QStringList fallbackLog() {
    QFile file(ErrorLogFallbackPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestUnwritableDatabase : public QObject {
    Q_OBJECT
private slots:
    void saveExitAndPrintTellOnceAndLoseNothing_data();
    void saveExitAndPrintTellOnceAndLoseNothing();
    void theWordsNameTheCauseAndThePlace();
};

void TestUnwritableDatabase::saveExitAndPrintTellOnceAndLoseNothing_data() {
    QTest::addColumn<bool>("full"); // else read-only
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << true << "the disk that holds its folder";
    QTest::newRow("read-only folder") << false << "is read-only, or you are not allowed to write there";
}

void TestUnwritableDatabase::saveExitAndPrintTellOnceAndLoseNothing() {
    QFETCH(bool, full);
    QFETCH(QString, cause);
    sectiontest::LoggedIn env;
    std::unique_ptr<testsupport::SmallFileSystem> disk;
    QTemporaryDir plainFolder;
    std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
    QString folder;
    if (full) {
        disk = std::make_unique<testsupport::SmallFileSystem>(qint64(16) << 20);
        if (!disk->failure().isEmpty())
            QSKIP(qPrintable(disk->failure()));
        folder = disk->path();
    } else {
        if (!testsupport::privateMountsUnavailable().isEmpty())
            QSKIP(qPrintable(testsupport::privateMountsUnavailable()));
        folder = plainFolder.path();
    }
    moveDatabaseTo(folder);
    const int people = number(QStringLiteral("Select Count(*) From People"));
    const int logRows = number(QStringLiteral("Select Count(*) From ErrorLog"));
    const QStringList logBefore = fallbackLog();

    Window w(NewPeopleID, records::RecordPlace::personal(records::SubTabDemographic));
    w.type(QStringLiteral("tbFirst"), QStringLiteral("Nell"));
    w.type(QStringLiteral("tbLast"), QStringLiteral("Unsaved"));
    w.type(QStringLiteral("tbCity"), QStringLiteral("Salem"));
    // Now the disk fills up, or the folder becomes read-only.
    if (full) {
        disk->fill();
    } else {
        readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
        QVERIFY2(readOnly->failure().isEmpty(), qPrintable(readOnly->failure()));
    }
    const QString words =
        DatabaseUnwritableMessage(full ? platform::dberr::DiskFull : platform::dberr::ReadOnly);
    QVERIFY2(words.contains(cause), qPrintable(words));

    // Save, Print (which saves first) and Close (likewise): each one box, the same, and nothing else.
    for (const QString& command :
         {QStringLiteral("comSave"), QStringLiteral("comPrint"), QStringLiteral("comExit")}) {
        w.click(command);
        QCoreApplication::processEvents();
        QCOMPARE(env.shown(), QStringList{words});
        QVERIFY2(w.w, qPrintable(command)); // still open
        QCOMPARE(w.box(QStringLiteral("tbLast"))->text(), QStringLiteral("Unsaved"));
        QCOMPARE(w.box(QStringLiteral("tbCity"))->text(), QStringLiteral("Salem"));
    }
    QCOMPARE(number(QStringLiteral("Select Count(*) From People")), people);
    QCOMPARE(number(QStringLiteral("Select Count(*) From ErrorLog")), logRows);
    // Each failure is in the log file, under the procedure that met it.
    const QStringList logged = fallbackLog().mid(logBefore.size());
    QCOMPARE(logged.size(), 3);
    for (const QString& line : logged)
        QCOMPARE(line.section(QLatin1Char('\t'), 5, 5).toLong(),
                 full ? platform::dberr::DiskFull : platform::dberr::ReadOnly);

    // Mended: the same entry saves.
    if (full)
        QVERIFY(QFile::remove(disk->path() + QStringLiteral("filler")));
    else
        readOnly.reset();
    w.click(QStringLiteral("comSave"));
    QVERIFY(env.quiet());
    QCOMPARE(
        number(QStringLiteral("Select Count(*) From People Where LastName = 'Unsaved' And City = 'Salem'")),
        1);
    SharedConnection().close();
}

// The one box says what happened, where, that nothing changed and what to do; never the error's
// number, nor the error log.
void TestUnwritableDatabase::theWordsNameTheCauseAndThePlace() {
    sectiontest::LoggedIn env;
    const QString folder = QDir::toNativeSeparators(QFileInfo(SharedConnection().path()).absolutePath());
    QCOMPARE(DatabaseUnwritableMessage(platform::dberr::DiskFull),
             QStringLiteral("The database cannot be written: the disk that holds its folder \"") + folder +
                 QStringLiteral("\" is full.") + CrLf + CrLf +
                 QStringLiteral("Nothing was changed, and what you entered is still here. Please free some "
                                "space on that disk, then try again."));
    QCOMPARE(DatabaseUnwritableMessage(platform::dberr::ReadOnly),
             QStringLiteral("The database cannot be written: its file KVHomeA.mdb or its folder \"") +
                 folder + QStringLiteral("\" is read-only, or you are not allowed to write there.") + CrLf +
                 CrLf +
                 QStringLiteral("Nothing was changed, and what you entered is still here. Please ask the "
                                "person who looks after this computer to let you write there, then try "
                                "again."));
    // Reported, it is information, captioned with the title, and logged without a word about it.
    ReportError(QStringLiteral("comSave_Click"), platform::dberr::DiskFull, QStringLiteral("disk full"),
                QStringLiteral("Kestrova Home"), true, mb::Critical);
    QCOMPARE(env.boxes().texts(), QStringList{DatabaseUnwritableMessage(platform::dberr::DiskFull)});
    QCOMPARE(env.boxes().last().style, int(mb::Information));
    QCOMPARE(env.boxes().last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
    QCOMPARE(number(QStringLiteral("Select Count(*) From ErrorLog Where SubName = 'comSave_Click'")), 1);
}

KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestUnwritableDatabase)
#include "tst_unwritabledatabase.moc"
