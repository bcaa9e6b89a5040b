// The Preference rows: defaults written for missing rows without a modifier, a changed value
// stamped, an unchanged one left alone, and the ten values in memory.

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/system/SystemServices.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using platform::Error;
using platform::db::Connection;
using platform::db::Recordset;

namespace {

// A copy of the compared columns of one Preference row. The two modifier columns stay QVariant so
// that a null, meaning never changed, can be told from an empty value.
struct Row {
    QString value;
    QVariant dateModified;
    QVariant userIDModified;
    QString userID;
    QString application;
};

// Looks up by SettingName alone, without application or user, and takes the first match. It is
// therefore only meaningful while a name occurs once in the table. A missing row gives "<missing>"
// so that it cannot pass for a stored empty value. Its modifiers are null too, so a test for null
// modifiers should also compare the value.
Row rowOf(Connection& c, const QString& name) {
    Recordset rs(c, QStringLiteral("Select * From Preference Where SettingName = ?"), {name});
    if (rs.eof())
        return {QStringLiteral("<missing>"), {}, {}, {}, {}};
    return {rs.value(QStringLiteral("SettingValue")).toString(), rs.value(QStringLiteral("DateModified")),
            rs.value(QStringLiteral("UserIDModified")), rs.value(QStringLiteral("UserID")).toString(),
            rs.value(QStringLiteral("Application")).toString()};
}

int rowCount(Connection& c) {
    return c.scalar(QStringLiteral("Select Count(*) From Preference")).toInt();
}

} // namespace

// Checks the Preference table and the values in memory against each other. A typical test writes
// rows, reads them into a session, then compares the session's fields with the rows. Each test
// gets its own database with an empty table, but the session, the system services and the program
// folder override belong to the whole process, so whatever a test changes there has to be put
// back.
class TestPreferenceRows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    // Supplies the time for the DateModified stamps. It is not set back between tests, and one
    // test moves it on by three days, so compare stamps with fixedNow and not with a literal date.
    platform::FakeSystemServices m_clock;
    Connection& db() { return m_db->connection(); }

private slots:
    // Only the table is made here, without rows; the defaults appear when a test first calls
    // ReadPreferences. "Smith" is the user whom later stamps are expected to name.
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        CreatePreference(db());
        platform::setSystemServices(&m_clock);
        session().CurrentUserID = QStringLiteral("Smith");
    }
    void cleanup() {
        // Comes first because reset() also closes the shared connection, which some tests open on
        // the file of m_db. The file should not be in use any more when m_db goes.
        session().reset();
        platform::setSystemServices(nullptr);
        m_db.reset();
    }

    // One reset brings back a fresh start: the logged-in state and every preference value.
    void resetBringsBackAFreshStart() {
        ReadPreferences(db(), session());
        // From here on the values are set away from their defaults, since a field that already
        // held its default would not show whether reset() had touched it.
        session().PrefOpenPreviousCase = session().PrefConfirmQuickAdd = session().PrefPrefillLookup =
            session().PrefEnableShading = 0;
        session().PrefEnableAlerts = session().PrefAudioAlert = 0;
        session().PrefAudioFile = QStringLiteral("/tmp/a.wav");
        session().PrefBackupPath = QStringLiteral("/tmp/");
        session().PrefPreviousDate = QStringLiteral("01/02/2026");
        session().PrefWarningDays = 9;
        session().CurrentUserKey = 4;
        session().CurrentPeopleID = 12;
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().RememberUserID = 0;
        session().RememberedUserID = QStringLiteral("Smith");
        // Opens a second connection to the same file, so that the closing by reset() can be seen
        // at the end of the test.
        SharedConnection().open(m_db->path(), testsupport::TestKey);

        session().reset();

        const PreferenceValues fresh;
        // Taken from a newly made PreferenceValues, while the following fields are compared with
        // literal values. Changing a default there therefore means changing this test as well.
        QCOMPARE(session().PrefOpenPreviousCase, fresh.PrefOpenPreviousCase);
        QCOMPARE(session().PrefConfirmQuickAdd, 1);
        QCOMPARE(session().PrefPrefillLookup, 1);
        QCOMPARE(session().PrefEnableShading, 1);
        QCOMPARE(session().PrefEnableAlerts, 1);
        QCOMPARE(session().PrefAudioAlert, 1);
        QCOMPARE(session().PrefAudioFile, QString());
        QCOMPARE(session().PrefBackupPath, QString());
        QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
        // QCOMPARE wants both sides of the same type, and the field is a short.
        QCOMPARE(session().PrefWarningDays, short(2));
        QCOMPARE(session().CurrentUserID, QString());
        QCOMPARE(session().CurrentUserKey, 0);
        QCOMPARE(session().CurrentPeopleID, NewPeopleID);
        QCOMPARE(session().AppTitle, QString());
        QCOMPARE(session().RememberUserID, 1);
        QCOMPARE(session().RememberedUserID, QString());
        QVERIFY(!SharedConnection().isOpen());
    }

    // A session put in use is the program's until it goes: its own state and its own connection,
    // and the one in use before comes back after.
    void aSessionInUseIsTheProgramsForItsTime() {
        session().CurrentUserID = QStringLiteral("Before");
        Session* before = &session();
        {
            Session mine;
            // Declared after the session it refers to, so it is destroyed first: the former
            // session is back in use before "mine" goes.
            const Session::Use use(mine);
            QCOMPARE(&session(), &mine);
            // SharedConnection() is not one fixed object but the connection of whichever session
            // is in use, so a reference kept from before a switch still means the old one.
            QCOMPARE(&SharedConnection(), &mine.connection());
            QCOMPARE(session().CurrentUserID, QString());
            session().CurrentUserID = QStringLiteral("Mine");
            SharedConnection().open(m_db->path(), testsupport::TestKey);
        }
        QCOMPARE(&session(), before);
        QCOMPARE(session().CurrentUserID, QStringLiteral("Before"));
        // The connection opened inside the block belonged to the other session. The one seen now
        // was never opened, which shows that the two did not mix.
        QVERIFY(!SharedConnection().isOpen());
        session().reset();
    }

    void aNewDatabaseGetsTheTenDefaults() {
        // Values that are no defaults, so that the 1s and the 2 checked later must have been set
        // by ReadPreferences and were not simply left over.
        session().PrefOpenPreviousCase = session().PrefConfirmQuickAdd = session().PrefEnableAlerts = 7;
        session().PrefWarningDays = 99;
        ReadPreferences(db(), session());
        QCOMPARE(rowCount(db()), 10);
        // Ends with a slash, as the file and folder names are appended to it directly below.
        const QString folder = WorkOutInstallFolder();
        const QList<QPair<QString, QString>> expected = {
            {"Open Previous Case", "1"},
            {"Confirm Quick Add", "1"},
            {"Prefill Lookup", "1"},
            {"Enable Shading", "1"},
            {"Enable Alerts", "1"},
            {"Audio Alert", "1"},
            // Files of the program folder are stored as such: they follow it.
            {"Audio File", "%ProgramFolder%/AudioAlert.wav"},
            {"Path", "%ProgramFolder%/Backup/"},
            {"Previous Date", "N/A"},
            {"Warning Days", "2"},
        };
        for (const auto& [name, value] : expected) {
            const Row row = rowOf(db(), name);
            QCOMPARE(row.value, value);
            QCOMPARE(row.userID, QString());
            QCOMPARE(row.application, QStringLiteral("KestrovaHome"));
            // A default written by the program is not a change made by a user, so neither the
            // modifier nor the date is filled, although a user is logged in.
            QVERIFY2(row.userIDModified.isNull(), qPrintable(name));
            QVERIFY2(row.dateModified.isNull(), qPrintable(name));
        }
        QCOMPARE(session().PrefOpenPreviousCase, 1);
        QCOMPARE(session().PrefConfirmQuickAdd, 1);
        QCOMPARE(session().PrefEnableAlerts, 1);
        QCOMPARE(session().PrefWarningDays, short(2));
        // The row holds %ProgramFolder%/AudioAlert.wav, while memory holds the whole path. The
        // marker is replaced on reading, so code that uses the session never meets it.
        QCOMPARE(session().PrefAudioFile, folder + "AudioAlert.wav");
        QCOMPARE(session().PrefBackupPath, folder + "Backup/");
        QCOMPARE(session().PrefPreviousDate, QStringLiteral("N/A"));
        // A second read finds every row and writes none.
        ReadPreferences(db(), session());
        QCOMPARE(rowCount(db()), 10);
    }

    // A database restored into another program folder, or a program folder moved: the sound and the
    // backup folder of the program folder are this folder's; a file elsewhere stays where it is.
    void fileSettingsFollowTheProgramFolder() {
        QTemporaryDir first;
        QTemporaryDir second;
        // The override is given with its closing slash, which path() does not supply.
        SetProgramFolderOverride(first.path() + QLatin1Char('/'));
        // A failing QCOMPARE returns from the function at once. The guard clears the override even
        // then, so that later tests do not work with a folder that has been deleted.
        const auto restore = qScopeGuard([] { SetProgramFolderOverride(QString()); });
        ReadPreferences(db(), session());
        QCOMPARE(session().PrefAudioFile, first.path() + QStringLiteral("/AudioAlert.wav"));
        // A sound chosen in a folder of the program folder, a backup folder elsewhere.
        session().PrefAudioFile = first.path() + QStringLiteral("/Sounds/Bell.wav");
        session().PrefBackupPath = QStringLiteral("/srv/backups/");
        // The way back: a path under the program folder is stored with the marker in place of the
        // folder, and subfolders such as Sounds are kept. A path elsewhere is stored as it is.
        WritePreferences(db(), session(), QStringLiteral("Smith"));
        QCOMPARE(rowOf(db(), QStringLiteral("Audio File")).value,
                 QStringLiteral("%ProgramFolder%/Sounds/Bell.wav"));
        QCOMPARE(rowOf(db(), QStringLiteral("Path")).value, QStringLiteral("/srv/backups/"));

        SetProgramFolderOverride(second.path() + QLatin1Char('/'));
        // A new session, so that no path read under the first folder can be left in it and hide a
        // value that was not read.
        Session restored;
        ReadPreferences(db(), restored);
        QCOMPARE(restored.PrefAudioFile, second.path() + QStringLiteral("/Sounds/Bell.wav"));
        QCOMPARE(restored.PrefBackupPath, QStringLiteral("/srv/backups/"));
        // Read without writing (a restore's first look at the file) gives the same.
        Session looked;
        // Must resolve the marker just as ReadPreferences does, although it leaves the table
        // alone.
        ReadPreferencesWithoutWriting(db(), looked);
        QCOMPARE(looked.PrefAudioFile, restored.PrefAudioFile);
        // The defaults, too.
        WritePreference(db(), PreferenceApplication, QString(), QStringLiteral("Path"),
                        QStringLiteral("%ProgramFolder%/Backup/"), QStringLiteral("Smith"));
        ReadPreferences(db(), restored);
        QCOMPARE(restored.PrefBackupPath, second.path() + QStringLiteral("/Backup/"));
    }

    // Rows a former version stored with the whole path of the program folder it ran from: when the
    // shipped sound is no longer in that folder, the folder is a former program folder, and both
    // settings under it are this one's. A backup folder alone never moves (a drive not plugged in).
    void settingsOfAFormerProgramFolderAreThisOnes_data() {
        // The first two columns are the stored rows, the last two what should be in memory after
        // reading.
        QTest::addColumn<QString>("audio"); // "<here>" stands for this program folder
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("audioRead");
        QTest::addColumn<QString>("pathRead");
        QTest::newRow("the former folder is gone") << "/gone/KestrovaHome/AudioAlert.wav"
                                                   << "/gone/KestrovaHome/Backup/"
                                                   << "<here>AudioAlert.wav"
                                                   << "<here>Backup/";
        QTest::newRow("a backup folder elsewhere stays") << "/gone/KestrovaHome/AudioAlert.wav"
                                                         << "/media/usb/Backup/"
                                                         << "<here>AudioAlert.wav"
                                                         << "/media/usb/Backup/";
        // The sound is found where the row says, so nothing points to a former program folder. The
        // backup path is kept even though its last folders look like those of a program folder.
        QTest::newRow("a backup folder alone tells nothing") << "<here>AudioAlert.wav"
                                                             << "/media/unplugged/KestrovaHome/Backup/"
                                                             << "<here>AudioAlert.wav"
                                                             << "/media/unplugged/KestrovaHome/Backup/";
        // Here the sound file is missing as well, but it is not AudioAlert.wav. Only the shipped
        // sound marks a former program folder, so the backup path beside it stays too.
        QTest::newRow("a sound of another name stays") << "/gone/KestrovaHome/Bell.wav"
                                                       << "/gone/KestrovaHome/Backup/"
                                                       << "/gone/KestrovaHome/Bell.wav"
                                                       << "/gone/KestrovaHome/Backup/";
    }
    void settingsOfAFormerProgramFolderAreThisOnes() {
        QFETCH(QString, audio);
        QFETCH(QString, path);
        QFETCH(QString, audioRead);
        QFETCH(QString, pathRead);
        QTemporaryDir here;
        SetProgramFolderOverride(here.path() + QLatin1Char('/'));
        const auto restore = qScopeGuard([] { SetProgramFolderOverride(QString()); });
        // Takes its text by value, so replace() changes a copy. "<here>AudioAlert.wav" becomes the
        // temporary folder, a slash and AudioAlert.wav; a text without the marker comes back
        // unchanged.
        const auto inHere = [&](QString text) {
            return text.replace(QStringLiteral("<here>"), here.path() + QLatin1Char('/'));
        };
        // Opening for writing creates the file, so the shipped sound exists in this program folder
        // and is missing only under /gone.
        QFile shipped(inHere(QStringLiteral("<here>AudioAlert.wav")));
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        // Written row by row and not through WritePreferences, which would put the marker in place
        // of this folder's path. The test needs the whole path in the table.
        WritePreference(db(), PreferenceApplication, QString(), QStringLiteral("Audio File"), inHere(audio),
                        QString());
        WritePreference(db(), PreferenceApplication, QString(), QStringLiteral("Path"), inHere(path),
                        QString());
        ReadPreferences(db(), session());
        QCOMPARE(session().PrefAudioFile, inHere(audioRead));
        QCOMPARE(session().PrefBackupPath, inHere(pathRead));
    }

    // "Smith" is handed over but not stored: the modifier and the date are for changes to a row
    // that already exists.
    void aNewRowStoresNoModifier() {
        WritePreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("Warning Days"),
                        QStringLiteral("5"), QStringLiteral("Smith"));
        const Row row = rowOf(db(), QStringLiteral("Warning Days"));
        QCOMPARE(row.value, QStringLiteral("5"));
        QVERIFY(row.userIDModified.isNull());
        QVERIFY(row.dateModified.isNull());
    }

    void aChangedValueIsStampedAndAnUnchangedOneLeftAlone() {
        WritePreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("Path"),
                        QStringLiteral("/a/"), QStringLiteral("Smith"));
        // The second write under the same application, user and name changes the row just made.
        // This is the first real change, so it is the one that gets stamped.
        WritePreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("Path"),
                        QStringLiteral("/b/"), QStringLiteral("BKUP"));
        Row row = rowOf(db(), QStringLiteral("Path"));
        QCOMPARE(row.value, QStringLiteral("/b/"));
        QCOMPARE(row.userIDModified.toString(), QStringLiteral("BKUP"));
        QCOMPARE(row.dateModified.toDateTime(), m_clock.fixedNow);
        // The same value again: neither stamp moves.
        m_clock.fixedNow = m_clock.fixedNow.addDays(3);
        WritePreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("Path"),
                        QStringLiteral("/b/"), QStringLiteral("Smith"));
        row = rowOf(db(), QStringLiteral("Path"));
        QCOMPARE(row.userIDModified.toString(), QStringLiteral("BKUP"));
        // The clock stands three days later by now. Taking those days off gives the time of the
        // earlier change, so the stamp has not moved.
        QCOMPARE(row.dateModified.toDateTime(), m_clock.fixedNow.addDays(-3));
        // A change of letter case is a change.
        WritePreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("Path"),
                        QStringLiteral("/B/"), QStringLiteral("Smith"));
        row = rowOf(db(), QStringLiteral("Path"));
        QCOMPARE(row.value, QStringLiteral("/B/"));
        QCOMPARE(row.userIDModified.toString(), QStringLiteral("Smith"));
        // Four writes and still one row: a changed value replaces the old one, and no history is
        // kept.
        QCOMPARE(rowCount(db()), 1);
    }

    // Of the ten preferences, WritePreferences leaves out "Previous Date". A value set for it in
    // memory is not stored and is lost at the next read.
    void writingTheWindowsNineValues() {
        // Lays down the ten rows without stamps, so that each DateModified found later comes from
        // a write of this test.
        ReadPreferences(db(), session());
        // Unchanged values write nothing.
        WritePreferences(db(), session(), session().CurrentUserID);
        QCOMPARE(db().scalar(QStringLiteral("Select Count(*) From Preference Where DateModified Is Not Null"))
                     .toInt(),
                 0);
        // "Warning Days" to 0 is stamped with the user; "Previous Date" is the backup's to write.
        session().PrefWarningDays = 0;
        session().PrefPreviousDate = QStringLiteral("01/01/2026");
        WritePreferences(db(), session(), session().CurrentUserID);
        const Row days = rowOf(db(), QStringLiteral("Warning Days"));
        QCOMPARE(days.value, QStringLiteral("0"));
        QCOMPARE(days.userIDModified.toString(), QStringLiteral("Smith"));
        QCOMPARE(days.dateModified.toDateTime(), m_clock.fixedNow);
        QCOMPARE(rowOf(db(), QStringLiteral("Previous Date")).value, QStringLiteral("N/A"));
        // Exactly one stamped row: of the values written, only "Warning Days" differed from what
        // was stored.
        QCOMPARE(db().scalar(QStringLiteral("Select Count(*) From Preference Where DateModified Is Not Null"))
                     .toInt(),
                 1);
    }

    // The values handed are the ones read and written, whichever were read before: two sessions of
    // one process never share their preferences.
    void eachReadAndWriteUsesTheValuesHanded() {
        ReadPreferences(db(), session());
        Session other;
        ReadPreferences(db(), other);
        QCOMPARE(other.PrefAudioFile, session().PrefAudioFile);
        // Both values differ from the ones in session(), so a write that used the session in use
        // and not the one handed over would leave 2 and 1 in the table.
        other.PrefWarningDays = 9;
        other.PrefEnableShading = 0;
        WritePreferences(db(), other, QStringLiteral("Jones"));
        // Writing from "other" changes the table only. The session in use keeps its 2 and 1 until
        // it reads again.
        QCOMPARE(session().PrefWarningDays, short(2));
        QCOMPARE(session().PrefEnableShading, 1);
        const Row days = rowOf(db(), QStringLiteral("Warning Days"));
        QCOMPARE(days.value, QStringLiteral("9"));
        QCOMPARE(days.userIDModified.toString(), QStringLiteral("Jones"));
        // Only this read brings the 9 and the 0 into the session in use. A session does not notice
        // by itself that another one has written.
        ReadPreferences(db(), session());
        QCOMPARE(session().PrefWarningDays, short(9));
        QCOMPARE(session().PrefEnableShading, 0);
    }

    // A missing row gives back the default in its own type, here the int 5, and is written at the
    // same time as the text "5". After that the stored text is returned as a string and the
    // default no longer counts, so callers must be ready for both types.
    void readingAStoredValueOrTheDefault() {
        QCOMPARE(
            ReadPreference(db(), QStringLiteral("Other"), QStringLiteral("Ann"), QStringLiteral("It's"), 5),
            QVariant(5));
        QCOMPARE(rowOf(db(), QStringLiteral("It's")).value, QStringLiteral("5"));
        QCOMPARE(rowOf(db(), QStringLiteral("It's")).userID, QStringLiteral("Ann"));
        // The quote and the semicolon are part of the value. They have to come back exactly as
        // written, and the table must still be there for the next read.
        WritePreference(db(), QStringLiteral("Other"), QStringLiteral("Ann"), QStringLiteral("It's"),
                        QStringLiteral("O'Brien; Drop Table Preference"), QStringLiteral("Ann"));
        QCOMPARE(
            ReadPreference(db(), QStringLiteral("Other"), QStringLiteral("Ann"), QStringLiteral("It's"), 5),
            QVariant(QStringLiteral("O'Brien; Drop Table Preference")));
        // Rows of another application or user are not the program's.
        QCOMPARE(ReadPreference(db(), QStringLiteral("KestrovaHome"), QString(), QStringLiteral("It's"), 6),
                 QVariant(6));
        // One row for each owner of the name: that of "Other" and "Ann", and the one the last read
        // wrote with its default 6.
        QCOMPARE(rowCount(db()), 2);
    }

    void storedValuesAreConvertedOrRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        // A long with literals such as 13L, because QFETCH needs the exact type of the column. 0
        // means that the read should succeed.
        QTest::addColumn<long>("error");
        QTest::newRow("a flag off") << "Enable Alerts"
                                    << "0" << 0L;
        QTest::newRow("warning days") << "Warning Days"
                                      << "7" << 0L;
        QTest::newRow("a flag that is no number") << "Enable Alerts"
                                                  << "abc" << 13L;
        // 40000 is a number but does not fit a 16-bit short, whose largest value is 32767. It is
        // refused with a different error from text that is no number, and not cut down to a wrong
        // value.
        QTest::newRow("warning days too large") << "Warning Days"
                                                << "40000" << 6L;
        // An empty text is not read as 0 or replaced by the default: the row exists, so its value
        // has to be a number.
        QTest::newRow("warning days empty") << "Warning Days"
                                            << "" << 13L;
    }
    void storedValuesAreConvertedOrRefused() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(long, error);
        // The row is stored before the first read, so ReadPreferences finds it and does not write
        // its default for this name.
        WritePreference(db(), PreferenceApplication, QString(), name, stored, QString());
        if (error == 0) {
            ReadPreferences(db(), session());
            QCOMPARE(name == QLatin1String("Warning Days") ? int(session().PrefWarningDays)
                                                           : session().PrefEnableAlerts,
                     stored.toInt());
            return;
        }
        // One bad row makes the whole read fail, so a caller cannot count on the values in memory
        // after such an error.
        const Error e = testsupport::expectError([&] { ReadPreferences(db(), session()); });
        QCOMPARE(e.number(), error);
        QVERIFY2(e.description().startsWith(QStringLiteral("Error In ReadPreferences\r\n")),
                 qPrintable(e.description()));
    }

    // Unlike a bad number, an unusable path is no error: reading goes on with the Backup folder of
    // the program folder.
    void aBackupPathThatIsNoWholePathGivesTheDefault_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a whole path") << "/srv/backups/" << true;
        // Kept exactly as stored, without a slash added. Code that appends a file name to
        // PrefBackupPath has to allow for that.
        QTest::newRow("a whole path without the last slash") << "/srv/backups" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "  " << false;
        QTest::newRow("a bare folder name") << "Backup" << false;
        QTest::newRow("relative to the working folder") << "./Backup/" << false;
        // Where drive letters are unknown this is a relative path, so it would lead to a folder
        // below the working folder.
        QTest::newRow("a drive letter of another system") << "C:\\Backups\\" << false;
    }
    void aBackupPathThatIsNoWholePathGivesTheDefault() {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        WritePreference(db(), PreferenceApplication, QString(), QStringLiteral("Path"), stored, QString());
        ReadPreferences(db(), session());
        QCOMPARE(session().PrefBackupPath,
                 kept ? stored : WorkOutInstallFolder() + QStringLiteral("Backup/"));
        // The rule behind all the cases: after a read the backup path is absolute, whatever the
        // row held.
        QVERIFY(QDir::isAbsolutePath(session().PrefBackupPath));
        // The row itself is left as it was.
        QCOMPARE(rowOf(db(), QStringLiteral("Path")).value, stored);
    }

    void failuresNameTheirRoutines() {
        // Without its table the very first row written fails, inside the inner routine.
        db().execute(QStringLiteral("Drop Table Preference"));
        const Error e =
            testsupport::expectError([&] { WritePreferences(db(), session(), session().CurrentUserID); });
        // Each routine puts its name in front of the text it receives, so the outermost stands
        // first and the description reads like a call path down to the cause.
        QVERIFY2(e.description().startsWith(
                     QStringLiteral("Error In WritePreferences\r\nError In WritePreference\r\n")),
                 qPrintable(e.description()));
    }
};

// The tests run one after the other in one process. They rely on that, since they share the
// session, the clock and the folder override.
QTEST_GUILESS_MAIN(TestPreferenceRows)
#include "tst_preferencerows.moc"
