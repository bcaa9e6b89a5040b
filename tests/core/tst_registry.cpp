// The registry class over its two store files: value types and defaults, roots and key paths,
// the remembered-user values, and the keys kept as machine settings.

#include "platform/system/Error.h"
#include "platform/system/RegistryFile.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Ends in a backslash because the registry class puts the application name straight behind it:
// prefix, then "KestrovaHome", then "\General" gives the key Software\Orvanta\KestrovaHome\General
// that the tests look up in the files.
const QString Prefix = QStringLiteral("Software\\Orvanta\\");
}

// Drives the settings routines against two store files in a temporary folder, one for the machine
// root and one for the user root. Tests mostly write through CRegAPI or the routines above it and
// then look into the files with RegistryFile, or plant values in the files and read them through
// the routines, so the two sides check each other. The store paths, SharedRegistry() and session()
// outlive a single test, which is why init() sets the paths and the shared object afresh and
// several tests check that the shared root was put back.
class TestRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The folders "program" and "config/Orvanta" do not exist in the new temporary folder, so the
    // first write has to make them too.
    QString machineFile() const { return m_dir->filePath(QStringLiteral("program/KestrovaHome.ini")); }
    QString userFile() const { return m_dir->filePath(QStringLiteral("config/Orvanta/KestrovaHome.ini")); }
    // Builds a new object at each call, so a check does not lean on an object kept from before the
    // write.
    platform::RegistryFile machine() const { return platform::RegistryFile(machineFile()); }
    platform::RegistryFile user() const { return platform::RegistryFile(userFile()); }

private slots:
    // Runs before each test and each data row. The folder comes first because both path helpers
    // read m_dir. Prefix and root are reset because a test may leave them changed, as the last one
    // does with the prefix.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        CRegAPI::SetStoreFiles(machineFile(), userFile());
        SharedRegistry().KeyPrefix.clear();
        SharedRegistry().Root = HKEY_LOCAL_MACHINE;
    }
    // Runs after a failed test as well. Empty paths bring back the usual places, which the first
    // test relies on.
    void cleanup() { CRegAPI::SetStoreFiles({}, {}); }

    // The one test that works with the real store places: it asks for the paths and writes nothing
    // there. Only the ends are compared, since the folders before them depend on the machine and
    // the account.
    void theStoresLieWhereTheProgramExpectsThem() {
        CRegAPI::SetStoreFiles({}, {});
        QVERIFY(CRegAPI::StoreFile(HKEY_LOCAL_MACHINE).endsWith(QStringLiteral("/KestrovaHome.ini")));
        QVERIFY(CRegAPI::StoreFile(HKEY_CURRENT_USER).endsWith(QStringLiteral("/Orvanta/KestrovaHome.ini")));
        // A root that is neither of the two has no file, told by an empty path.
        QCOMPARE(CRegAPI::StoreFile(0x80000003L), QString());
    }

    void savingChoosesTheTypeAndKeepsIt_data() {
        QTest::addColumn<QVariant>("setting");
        // The type handed to SaveSetting, where 0 lets it choose from the value. The numbers are
        // those of the registry: 1 is text, 3 is bytes, 4 is a 32-bit number.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("storedType");
        QTest::addColumn<QVariant>("readBack");
        // Text that reads as a number is stored as type 4 and comes back as the integer 1, not as
        // "1". Whoever needs the text must ask for type 1, as the fourth row does.
        QTest::newRow("numeric text chooses a number") << QVariant("1") << 0 << 4 << QVariant(1);
        QTest::newRow("number chooses a number") << QVariant(42) << 0 << 4 << QVariant(42);
        QTest::newRow("text chooses a text") << QVariant("abc") << 0 << 1 << QVariant("abc");
        QTest::newRow("numeric text as text") << QVariant("1") << 1 << 1 << QVariant("1");
        QTest::newRow("number as text") << QVariant(7) << 1 << 1 << QVariant("7");
        // 2.5 lies midway between 2 and 3 and goes to the even 2; rounding halves up would give 3.
        QTest::newRow("half rounds to even") << QVariant(2.5) << 4 << 4 << QVariant(2);
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << 3 << 3
                               << QVariant(QByteArray("\x01\x02", 2));
        // A stored 0 must not be taken for a missing value, or the read would give "default".
        QTest::newRow("zero stays zero") << QVariant(0) << 4 << 4 << QVariant(0);
    }
    void savingChoosesTheTypeAndKeepsIt() {
        QFETCH(QVariant, setting);
        QFETCH(int, type);
        QFETCH(int, storedType);
        QFETCH(QVariant, readBack);
        CRegAPI reg;
        reg.KeyPrefix = Prefix;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("Value"),
                        setting, type);
        // Looks into the file itself, because GetSetting returns the value without the type it was
        // stored under.
        const auto stored = machine().value(QStringLiteral("Software\\Orvanta\\KestrovaHome\\General"),
                                            QStringLiteral("Value"));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->type, storedType);
        const QVariant got = reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                            QStringLiteral("Value"), QStringLiteral("default"));
        QCOMPARE(got, readBack);
        // QVariant calls numbers of different types equal when their values match, so a 64-bit 42
        // would pass the comparison above; the type is therefore compared as well.
        QCOMPARE(got.typeId(), readBack.typeId());
    }

    void defaultsStandInForWhatIsNotThere() {
        CRegAPI reg;
        reg.KeyPrefix = Prefix;
        QCOMPARE(reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                QStringLiteral("Missing"), 5),
                 QVariant(5));
        // An empty text is stored, yet reading it gives the caller's default, 9, just as for a
        // missing value.
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("Empty"),
                        QString(), REG_SZ);
        QCOMPARE(reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                QStringLiteral("Empty"), 9),
                 QVariant(9));
        // A number that cannot be stored leaves nothing behind.
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("Bad"),
                        QStringLiteral("abc"), REG_DWORD);
        // 5e12 is far above 4294967295, the largest number 32 bits hold. It is dropped, not cut
        // down to its low bits, so the read below gives the default 1.
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("Big"),
                        QVariant(5e12), REG_DWORD);
        QCOMPARE(reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                QStringLiteral("Bad"), 1),
                 QVariant(1));
        QCOMPARE(reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                QStringLiteral("Big"), 1),
                 QVariant(1));
        // A type of no known kind stores nothing.
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("Odd"), 3,
                        7);
        // Asks the store directly, since a default from GetSetting could hide a value written in a
        // form it cannot read.
        QVERIFY(!machine().value(QStringLiteral("Software\\Orvanta\\KestrovaHome\\General"),
                                 QStringLiteral("Odd")));
        // An unknown root reads nothing and writes nothing.
        reg.Root = 0x80000003L;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("X"), 1);
        // The default 2 differs from the 1 just saved, so a value that had been kept somewhere
        // would show.
        QCOMPARE(
            reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("X"), 2),
            QVariant(2));
    }

    void keyPathsAndRoots() {
        CRegAPI reg;
        QCOMPARE(reg.Root, HKEY_LOCAL_MACHINE);
        QCOMPARE(reg.KeyPrefix, QString());
        // No prefix and no section: the value lies in key "App" under the root.
        machine().createKey(QStringLiteral("App"));
        // Planted in the file under the bare name "App", so the read succeeds only if empty parts
        // add no stray backslash to the path.
        machine().setValue(QStringLiteral("App"), QStringLiteral("X"), platform::RegistryValue::number(11));
        QCOMPARE(reg.GetSetting(QStringLiteral("App"), QString(), QStringLiteral("X"), 5), QVariant(11));
        // The user's root is a file of its own.
        reg.KeyPrefix = Prefix;
        reg.Root = HKEY_CURRENT_USER;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("User ID"),
                        QStringLiteral("Smith"), REG_SZ);
        QCOMPARE(
            user()
                .value(QStringLiteral("Software\\Orvanta\\KestrovaHome\\General"), QStringLiteral("User ID"))
                ->data,
            QVariant(QStringLiteral("Smith")));
        reg.Root = HKEY_LOCAL_MACHINE;
        // The same path under the machine root gives the default: a value missing there is not
        // looked for in the user's file.
        QCOMPARE(reg.GetSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"),
                                QStringLiteral("User ID"), QStringLiteral("none")),
                 QVariant(QStringLiteral("none")));
        {
            // Switches the root for this block; the check after the block shows that leaving it
            // puts the former root back.
            const RegistryRootScope scope(reg, HKEY_CURRENT_USER);
            // QueryValue takes the whole key path and does not add KeyPrefix, which is still set
            // here. The value was saved as "User ID", so names are matched without regard to case.
            QCOMPARE(reg.QueryValue(QStringLiteral("Software\\Orvanta\\KestrovaHome\\General"),
                                    QStringLiteral("user id")),
                     QVariant(QStringLiteral("Smith")));
        }
        QCOMPARE(reg.Root, HKEY_LOCAL_MACHINE);
    }

    void listingAndDeleting() {
        CRegAPI reg;
        reg.KeyPrefix = Prefix;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("A"), 1);
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("B"),
                        QStringLiteral("two"));
        reg.CreateKey(Prefix + QStringLiteral("KestrovaHome\\Database"));
        const auto all = reg.GetAllSettings(QStringLiteral("KestrovaHome"), QStringLiteral("General"));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0], (QPair<QString, QVariant>(QStringLiteral("A"), 1)));
        QCOMPARE(all[1], (QPair<QString, QVariant>(QStringLiteral("B"), QStringLiteral("two"))));
        // An empty section lists the keys right below the application. They come in the order they
        // were made, General before Database, not by the alphabet.
        QCOMPARE(reg.GetAllKeys(QStringLiteral("KestrovaHome"), QString()),
                 (QStringList{QStringLiteral("General"), QStringLiteral("Database")}));
        QVERIFY(reg.GetAllSettings(QStringLiteral("Nothing"), QString()).isEmpty());
        reg.DeleteSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QStringLiteral("A"));
        QCOMPARE(reg.GetAllSettings(QStringLiteral("KestrovaHome"), QStringLiteral("General")).size(), 1);
        // Key "" deletes the section's key itself.
        reg.DeleteSetting(QStringLiteral("KestrovaHome"), QStringLiteral("General"), QString());
        // The key goes although value B was still in it; its neighbour Database stays.
        QCOMPARE(reg.GetAllKeys(QStringLiteral("KestrovaHome"), QString()),
                 QStringList{QStringLiteral("Database")});
        // Low-level reads of a value that is not there leave the value alone.
        QVariant kept(QStringLiteral("kept"));
        // The key exists and just the value is missing, yet the result is ERROR_SUCCESS. A caller
        // learns of the gap from the untouched variable, not from the result code.
        QCOMPARE(reg.QueryValueEx(RegKey{HKEY_LOCAL_MACHINE, Prefix + QStringLiteral("KestrovaHome")},
                                  QStringLiteral("None"), kept),
                 ERROR_SUCCESS);
        QCOMPARE(kept, QVariant(QStringLiteral("kept")));
    }

    void theRememberedUser() {
        QVERIFY(!QFile::exists(machineFile()));
        // With no store file yet, the flag gets its default 1 and the name stays empty.
        ReadRegistryPreferences(session());
        QCOMPARE(session().RememberUserID, 1);
        QCOMPARE(session().RememberedUserID, QString());
        QCOMPARE(SharedRegistry().Root, HKEY_LOCAL_MACHINE);
        session().RememberUserID = 0;
        session().RememberedUserID = QStringLiteral("Smith");
        WriteRegistryPreferences(session());
        QCOMPARE(SharedRegistry().Root, HKEY_LOCAL_MACHINE);
        const QString key = QStringLiteral("Software\\Orvanta\\KestrovaHome\\General");
        // The two values part ways: the flag goes to the machine's file as a number, the name to
        // the user's file as text and not to the machine's.
        QCOMPARE(machine().value(key, QStringLiteral("Remember User ID"))->type, platform::regtype::Dword);
        QCOMPARE(machine().value(key, QStringLiteral("Remember User ID"))->data, QVariant(0));
        QCOMPARE(user().value(key, QStringLiteral("User ID"))->type, platform::regtype::Sz);
        QVERIFY(!machine().value(key, QStringLiteral("User ID")));
        // 5 is neither the stored 0 nor the default 1, and the name is emptied, so the checks pass
        // only if both were really read again.
        session().RememberUserID = 5;
        session().RememberedUserID.clear();
        ReadRegistryPreferences(session());
        QCOMPARE(session().RememberUserID, 0); // a stored 0 is not replaced by the default
        QCOMPARE(session().RememberedUserID, QStringLiteral("Smith"));
        // A flag that is no number is refused with the routine's name.
        machine().setValue(key, QStringLiteral("Remember User ID"),
                           platform::RegistryValue::text(QStringLiteral("yes")));
        try {
            ReadRegistryPreferences(session());
            QFAIL("a flag that is no number was read");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 13L);
            QVERIFY(e.description().startsWith(QStringLiteral("Error In ReadRegistryPreferences\r\n")));
        }
        // The root must be back even when the read ends in an exception, or later users of the
        // shared object would work on the wrong store.
        QCOMPARE(SharedRegistry().Root, HKEY_LOCAL_MACHINE);
    }

    void theBackupFolderKnownWithoutTheDatabase() {
        const QString key = QStringLiteral("Software\\Orvanta\\KestrovaHome\\General");
        const QString value = QStringLiteral("Backup Location");
        // The install folder is joined without a separator, so it has to end in one.
        const QString byDefault = WorkOutInstallFolder() + QStringLiteral("Backup/");
        struct Case {
            const char* name;
            QString machineValue; // "" leaves it out
            QString userValue;
            QString found;
        };
        // The rows fix the order of search: the user's value, then the machine's, then the folder
        // beside the program. A relative path counts as not stored, so "Backup" for the user gives
        // way to "/srv/all/" of the machine.
        const QVector<Case> cases = {
            {"nothing stored", {}, {}, byDefault},
            {"the user's", QStringLiteral("/srv/all/"), QStringLiteral("/home/ann/backups/"),
             QStringLiteral("/home/ann/backups/")},
            {"the machine's", QStringLiteral("/srv/all/"), {}, QStringLiteral("/srv/all/")},
            {"a relative one is passed over", QStringLiteral("/srv/all/"), QStringLiteral("Backup"),
             QStringLiteral("/srv/all/")},
            {"both relative", QStringLiteral("backups"), QStringLiteral("./Backup/"), byDefault},
        };
        for (const Case& c : cases) {
            // init() does not run between these rows, so both files are removed here. Otherwise
            // the user's folder from the second row would still be found in the third.
            QFile::remove(machineFile());
            QFile::remove(userFile());
            if (!c.machineValue.isEmpty()) {
                machine().createKey(key);
                machine().setValue(key, value, platform::RegistryValue::text(c.machineValue));
            }
            if (!c.userValue.isEmpty()) {
                user().createKey(key);
                user().setValue(key, value, platform::RegistryValue::text(c.userValue));
            }
            QVERIFY2(ReadRegistryBackupFolder() == c.found, c.name);
            QCOMPARE(SharedRegistry().Root, HKEY_LOCAL_MACHINE);
        }
        // The copy is kept for the user, never for the whole machine.
        QFile::remove(machineFile());
        // The user's file still holds "./Backup/" from the last row, which this call must replace.
        // The machine's file was just removed, so its absence below shows that nothing was written
        // there.
        WriteRegistryBackupFolder(QStringLiteral("/media/usb/backups/"));
        QCOMPARE(user().value(key, value)->data, QVariant(QStringLiteral("/media/usb/backups/")));
        QCOMPARE(user().value(key, value)->type, platform::regtype::Sz);
        QVERIFY(!QFile::exists(machineFile()));
        QCOMPARE(ReadRegistryBackupFolder(), QStringLiteral("/media/usb/backups/"));
        QCOMPARE(SharedRegistry().Root, HKEY_LOCAL_MACHINE);
    }

    void theKeysAreMachineSettingsWithDefaults() {
        QCOMPARE(DatabaseKey(), QStringLiteral("QX_rune_2908"));
        QCOMPARE(ReportLibraryKey(), QStringLiteral("QWzrkTB2861"));
        // Reading them writes nothing.
        QVERIFY(!QFile::exists(machineFile()));
        CRegAPI reg;
        reg.KeyPrefix = Prefix;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("Database"),
                        QStringLiteral("Database Password"), QStringLiteral("another key"), REG_SZ);
        // The default was read a moment ago, so this passes only if the store is asked at each
        // call and the first answer is not kept.
        QCOMPARE(DatabaseKey(), QStringLiteral("another key"));
        QCOMPARE(ReportLibraryKey(), QStringLiteral("QWzrkTB2861"));
        // The per-user store does not hold machine settings.
        reg.Root = HKEY_CURRENT_USER;
        reg.SaveSetting(QStringLiteral("KestrovaHome"), QStringLiteral("Database"),
                        QStringLiteral("Report Library Password"), QStringLiteral("user's"), REG_SZ);
        QCOMPARE(ReportLibraryKey(), QStringLiteral("QWzrkTB2861"));
        // Reading a key leaves the shared registry object as its last user set it.
        SharedRegistry().KeyPrefix = QStringLiteral("Other\\");
        // The result is dropped on purpose: what counts is that the prefix set above survives the
        // call.
        DatabaseKey();
        QCOMPARE(SharedRegistry().KeyPrefix, QStringLiteral("Other\\"));
    }
};

// Needs no display: the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
