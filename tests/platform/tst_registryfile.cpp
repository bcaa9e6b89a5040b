// The keyed settings store behind the registry class: typed values survive a round trip through
// the file, keys and names ignore case, and the file is always whole.

#include "platform/system/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::RegistryFile;
using platform::RegistryValue;
namespace regtype = platform::regtype;

// Lets the data table carry a RegistryValue in a QVariant, from addColumn to QFETCH.
Q_DECLARE_METATYPE(platform::RegistryValue)

class TestRegistryFile : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run and goes with the test object. Tests therefore pick
    // different file names to stay apart.
    QTemporaryDir m_dir;
    // Only builds a path and creates nothing, so a test can also start without a file.
    QString fresh(const QString& name) { return m_dir.filePath(name); }

private slots:
    void roundTripsEachType_data() {
        QTest::addColumn<RegistryValue>("value");
        QTest::newRow("text") << RegistryValue::text(QStringLiteral("Smith"));
        QTest::newRow("empty text") << RegistryValue::text(QString());
        QTest::newRow("text with quotes, backslashes and = ")
            << RegistryValue::text(QStringLiteral(R"(C:\a "b" = [c] ;d)"));
        // Line breaks, a tab and a control character would split or spoil a line-based file if
        // they were written as they are.
        QTest::newRow("text over lines") << RegistryValue::text(QStringLiteral("one\r\ntwo\tthree\x01"));
        QTest::newRow("non-ASCII text") << RegistryValue::text(QStringLiteral("Zoë Ångström ✓"));
        QTest::newRow("number 0") << RegistryValue::number(0);
        QTest::newRow("number 1") << RegistryValue::number(1);
        QTest::newRow("negative number") << RegistryValue::number(-5);
        // The upper end of a signed 32-bit number.
        QTest::newRow("largest number") << RegistryValue::number(2147483647);
        // The length is given because the first byte is zero, which would otherwise end the array
        // at once.
        QTest::newRow("bytes") << RegistryValue::bytes(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("no bytes") << RegistryValue::bytes(QByteArray());
        // A type number other than those the factories above set must come back unchanged, with
        // its data as raw bytes.
        QTest::newRow("other type") << RegistryValue{7, QByteArray("ab")};
    }
    void roundTripsEachType() {
        QFETCH(RegistryValue, value);
        // The data rows share this file, so each one also replaces the value, and often the type,
        // that the row before it left.
        const QString path = fresh(QStringLiteral("types.ini"));
        RegistryFile writer(path);
        // The key has to exist first: setValue() does not create it.
        QVERIFY(writer.createKey(QStringLiteral("Software\\Maker\\App\\General")));
        QVERIFY(
            writer.setValue(QStringLiteral("Software\\Maker\\App\\General"), QStringLiteral("Value"), value));
        // A second object reads the file as it is now.
        const auto read = RegistryFile(path).value(QStringLiteral("Software\\Maker\\App\\General"),
                                                   QStringLiteral("Value"));
        QVERIFY(read.has_value());
        QCOMPARE(read->type, value.type);
        QCOMPARE(read->data, value.data);
        // QVariant compares numbers by value across types, so an int that came back as a 64-bit
        // number would pass the check above. This one catches it.
        QCOMPARE(read->data.typeId(), value.data.typeId());
    }

    void theFileIsTheOwnersAlone() {
        // The machine settings may hold the database key.
        const QString path = fresh(QStringLiteral("private.ini"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[Software]\n");
        }
        // The file starts out readable by group and others, so the check below proves that writing
        // through the store took those rights away.
        QFile::setPermissions(path,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        RegistryFile store(path);
        QVERIFY(store.createKey(QStringLiteral("Software\\Maker")));
        QVERIFY(store.setValue(QStringLiteral("Software\\Maker"), QStringLiteral("Key"),
                               RegistryValue::text(QStringLiteral("secret"))));
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const QString fresh2 = fresh(QStringLiteral("new.ini"));
        QVERIFY(RegistryFile(fresh2).createKey(QStringLiteral("Software")));
        QCOMPARE(QFile::permissions(fresh2) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The folders made for a new store are the owner's alone, the ones there before stay as they
        // were.
        const QString nested = fresh(QStringLiteral("config/Kestrova/settings.ini"));
        QVERIFY(RegistryFile(nested).createKey(QStringLiteral("Software")));
        // A folder needs the execute right to be entered, which is why ownerOnly includes it and
        // the settings file, checked last, must not have it.
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Used as a mask: permissions() can also report the rights of the current user as separate
        // flags, which would upset a plain comparison.
        const QFile::Permissions anyone = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(fresh(QStringLiteral("config"))) & anyone, ownerOnly);
        QCOMPARE(QFile::permissions(fresh(QStringLiteral("config/Kestrova"))) & anyone, ownerOnly);
        QCOMPARE(QFile::permissions(nested) & anyone, QFile::ReadOwner | QFile::WriteOwner);
    }

    void keysAndNamesIgnoreCaseAndKeepTheirSpelling() {
        RegistryFile store(fresh(QStringLiteral("case.ini")));
        // Leading, doubled and trailing backslashes are ignored, so this makes three nested keys.
        // The ones above the last are created along the way.
        QVERIFY(store.createKey(QStringLiteral("\\Software\\\\Orvanta\\KestrovaHome\\")));
        QVERIFY(store.keyExists(QStringLiteral("software\\orvanta")));
        QVERIFY(store.keyExists(QStringLiteral("SOFTWARE\\ORVANTA\\KESTROVAHOME")));
        QVERIFY(store.setValue(QStringLiteral("software\\orvanta\\kestrovahome"), QStringLiteral("User ID"),
                               RegistryValue::text(QStringLiteral("Ann"))));
        // The same key and name in other letters, so this must replace "Ann" and not add a second
        // value.
        QVERIFY(store.setValue(QStringLiteral("Software\\Orvanta\\KestrovaHome"), QStringLiteral("USER ID"),
                               RegistryValue::text(QStringLiteral("Bob"))));
        const auto values = store.values(QStringLiteral("Software\\Orvanta\\KestrovaHome"));
        QCOMPARE(values.size(), 1);
        // The spelling of the first write stays, while the data is that of the second.
        QCOMPARE(values.first().first, QStringLiteral("User ID"));
        QCOMPARE(values.first().second.data.toString(), QStringLiteral("Bob"));
        // An empty path stands for the root. Only direct sub-keys are listed, in the spelling they
        // were created with.
        QCOMPARE(store.subKeys(QString()), QStringList{QStringLiteral("Software")});
        QCOMPARE(store.subKeys(QStringLiteral("software")), QStringList{QStringLiteral("Orvanta")});
    }

    void missingKeysAndValuesStayMissing() {
        RegistryFile store(fresh(QStringLiteral("missing.ini")));
        QVERIFY(!store.value(QStringLiteral("A"), QStringLiteral("x")).has_value());
        // Setting a value under a missing key fails and leaves the key missing.
        QVERIFY(!store.setValue(QStringLiteral("A"), QStringLiteral("x"), RegistryValue::number(1)));
        // Neither a lookup nor a refused change creates the file.
        QVERIFY(!QFile::exists(store.filePath()));
        QVERIFY(store.keyExists(QString())); // the root always exists
        // The root takes values without a createKey() before it.
        QVERIFY(store.setValue(QString(), QStringLiteral("AtRoot"), RegistryValue::number(3)));
        QCOMPARE(store.value(QString(), QStringLiteral("atroot"))->data.toInt(), 3);
    }

    void deletingKeysAndValues() {
        RegistryFile store(fresh(QStringLiteral("delete.ini")));
        QVERIFY(store.createKey(QStringLiteral("App\\General\\Inner")));
        QVERIFY(
            store.setValue(QStringLiteral("App\\General"), QStringLiteral("a"), RegistryValue::number(1)));
        QVERIFY(
            store.setValue(QStringLiteral("App\\General"), QStringLiteral("b"), RegistryValue::number(2)));
        // Refused because of Inner; the same call succeeds further down, once Inner is gone.
        QVERIFY(!store.deleteKey(QStringLiteral("App\\General"))); // it has a sub-key
        QVERIFY(!store.deleteKey(QString()));                      // never the root
        QVERIFY(store.deleteKey(QStringLiteral("app\\general\\inner")));
        // The value was stored as "a". The second call returns false, as there is nothing left to
        // delete.
        QVERIFY(store.deleteValue(QStringLiteral("App\\General"), QStringLiteral("A")));
        QVERIFY(!store.deleteValue(QStringLiteral("App\\General"), QStringLiteral("A")));
        QCOMPARE(store.values(QStringLiteral("App\\General")).size(), 1);
        // The value "b" is still in the key: values do not stop a key from being deleted, sub-keys
        // do. The parent App stays.
        QVERIFY(store.deleteKey(QStringLiteral("App\\General")));
        QVERIFY(!store.keyExists(QStringLiteral("App\\General")));
        QVERIFY(store.keyExists(QStringLiteral("App")));
    }

    void theFileIsAlwaysWhole() {
        QTemporaryDir dir;
        // Neither folder exists yet, so the store has to make both before its first write.
        const QString path = dir.filePath(QStringLiteral("sub/folder/store.ini"));
        RegistryFile store(path);
        QVERIFY(store.createKey(QStringLiteral("K")));
        // Twenty separate changes, n0 to n19, give any leftover of a single write the chance to
        // show in the folder.
        for (int i = 0; i < 20; ++i)
            QVERIFY(
                store.setValue(QStringLiteral("K"), QStringLiteral("n%1").arg(i), RegistryValue::number(i)));
        // Nothing but the store itself is left beside it: no temporary copy, no lock.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub/folder"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("store.ini")});
        QCOMPARE(store.values(QStringLiteral("K")).size(), 20);
    }

    void unreadableLinesAreSkippedNotGuessed() {
        const QString path = fresh(QStringLiteral("hand.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // App appears twice and its values are merged. Of the entries, "Bad line" has no name and
        // value, and xyz is not a hexadecimal number, which leaves Good, Text and More.
        file.write("; edited by hand\n[App]\n\"Good\"=dword:0000000a\nBad line\n\"Broken\"=dword:xyz\n"
                   "\"Text\"=\"ok\"\n[App]\n\"More\"=hex:01,02\n");
        // Closing writes out what is buffered, so that the store reads the complete text.
        file.close();
        RegistryFile store(path);
        const auto values = store.values(QStringLiteral("App"));
        QCOMPARE(values.size(), 3);
        // The digits after dword: are hexadecimal, so 0000000a is 10.
        QCOMPARE(store.value(QStringLiteral("App"), QStringLiteral("Good"))->data.toInt(), 10);
        QCOMPARE(store.value(QStringLiteral("App"), QStringLiteral("More"))->data.toByteArray(),
                 QByteArray("\x01\x02"));
        // A value that cannot be read is reported as missing, not as 0.
        QVERIFY(!store.value(QStringLiteral("App"), QStringLiteral("Broken")).has_value());
    }

    void aStoreThatCannotBeWrittenRefusesChanges() {
        // A folder cannot be made below an ordinary file.
        const QString blocker = fresh(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path treats the file as a folder, so the store can neither read nor create anything
        // there.
        RegistryFile store(blocker + QStringLiteral("/store.ini"));
        QVERIFY(!store.createKey(QStringLiteral("App")));
        // The failed change must not live on in memory either, or the program would see a key that
        // was never saved.
        QVERIFY(!store.keyExists(QStringLiteral("App")));
    }
};

QTEST_GUILESS_MAIN(TestRegistryFile)
#include "tst_registryfile.moc"
