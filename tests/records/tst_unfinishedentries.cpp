// The walk over the record window's unfinished entries, without a window.

#include "records/data/UnfinishedEntries.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace records;

class TestUnfinishedEntries : public QObject {
    Q_OBJECT

private slots:
    // Whatever order the sections register in, the walk goes by its own order and stops at the
    // first unfinished entry; the error carries the entry's tab and sub-tab.
    void walkOrderAndError_data() {
        QTest::addColumn<QList<int>>("unfinished");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("helpFile");
        QTest::newRow("nothing") << QList<int>{} << QString() << QString() << QString();
        QTest::newRow("children and insurance")
            << QList<int>{wip::Children, wip::Insurance} << "Please Complete Insurance Record"
            << "1"
            << "-1";
        QTest::newRow("family history before insurance")
            << QList<int>{wip::Insurance, wip::FamilyMedicalHistory}
            << "Please Complete Family Medical History Record"
            << "0"
            << "4";
        QTest::newRow("notes before assistive items")
            << QList<int>{wip::AssistiveItems, wip::Notes} << "Please Complete Note Record"
            << "9"
            << "-1";
        QTest::newRow("assistive items alone")
            << QList<int>{wip::AssistiveItems} << "Please Complete Assistive Item Record"
            << "0"
            << "6";
        QTest::newRow("the name first")
            << QList<int>{wip::AssistiveItems, wip::Name} << "Please enter a valid Name"
            << "0"
            << "0";
    }
    void walkOrderAndError() {
        QFETCH(QList<int>, unfinished);
        QFETCH(QString, message);
        QFETCH(QString, source);
        QFETCH(QString, helpFile);
        UnfinishedEntryRegistry registry;
        QList<int> asked;
        // Every place of the walk, registered from the last to the first.
        const QVector<UnfinishedEntrySlot>& walk = UnfinishedEntrySlots();
        for (auto slot = walk.rbegin(); slot != walk.rend(); ++slot) {
            const int order = slot->order;
            registry.add(order, [&asked, &unfinished, order] {
                asked << order;
                return unfinished.contains(order);
            });
        }
        QCOMPARE(registry.entries().size(), 15);
        for (int i = 0; i < registry.entries().size(); ++i)
            QCOMPARE(registry.entries().at(i).order, i + 1);

        const platform::Error e = testsupport::expectError([&] { registry.check(); });
        if (message.isEmpty()) {
            QCOMPARE(e.number(), -1L); // nothing raised
            QCOMPARE(asked.size(), 15);
            return;
        }
        QCOMPARE(e.number(), platform::ValidationError);
        QCOMPARE(e.description(), message);
        QCOMPARE(e.source(), source);
        QCOMPARE(e.helpFile(), helpFile);
        // Nothing after the failing test is asked.
        QCOMPARE(asked.last(), *std::min_element(unfinished.begin(), unfinished.end()));
    }

    void registering() {
        UnfinishedEntryRegistry registry;
        int first = 0;
        int second = 0;
        registry.add(wip::Medications, [&] { return ++first, true; });
        registry.add(wip::Medications, [&] { return ++second, true; }); // set up again: replaces
        QCOMPARE(registry.entries().size(), 1);
        QCOMPARE(registry.firstUnfinished()->message, QStringLiteral("Please Complete Medications Record"));
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        // A section may bring its own message and tab for a place of the walk.
        registry.add(UnfinishedEntry{wip::Allergies, RecordPlace::personal(3), QStringLiteral("Own text"),
                                     [] { return true; }});
        QCOMPARE(registry.firstUnfinished()->order, wip::Medications);
        registry.remove(wip::Medications);
        QVERIFY(!registry.contains(wip::Medications));
        QCOMPARE(registry.firstUnfinished()->message, QStringLiteral("Own text"));

        // Places outside the walk and tests without a predicate are refused.
        QCOMPARE(testsupport::expectError([&] { registry.add(16, [] { return true; }); }).number(),
                 platform::ProgramError);
        QCOMPARE(testsupport::expectError([&] { registry.add(wip::Notes, {}); }).number(),
                 platform::ProgramError);
        QCOMPARE(registry.entries().size(), 1);
    }

    // The error of an unfinished entry tells the window its tab, and the message it shows: the
    // name's entry is cancelled, any other cleared.
    void anUnfinishedEntryShowsOnItsTab_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<int>("mainTab");
        QTest::addColumn<int>("personalTab");
        QTest::addColumn<QString>("ending");
        const QString clear = QStringLiteral("\r\nOr select 'Clear Fields' to discard changes.");
        QTest::newRow("the name") << "0"
                                  << "0" << 0 << 0 << "\r\n Or 'Cancel' changes.";
        QTest::newRow("another personal sub-tab") << "0"
                                                  << "2" << 0 << 2 << clear;
        QTest::newRow("no sub-tab") << "0"
                                    << "-1" << 0 << -1 << clear;
        QTest::newRow("another main tab, its help-file field unread") << "3"
                                                                      << "x" << 3 << -1 << clear;
    }
    void anUnfinishedEntryShowsOnItsTab() {
        QFETCH(QString, source);
        QFETCH(QString, helpFile);
        QFETCH(int, mainTab);
        QFETCH(int, personalTab);
        QFETCH(QString, ending);
        const UnfinishedEntryShowing shown = ShowingOfUnfinishedEntry(platform::Error(
            platform::ValidationError, QStringLiteral("Please enter a last name."), source, helpFile));
        QCOMPARE(shown.mainTab, mainTab);
        QCOMPARE(shown.personalTab, personalTab);
        QCOMPARE(shown.message, QStringLiteral("Please enter a last name.") + ending);
    }

    // A tab that is no number is the caller's failure.
    void aTabThatIsNoNumber() {
        for (const auto& [source, helpFile] : {std::pair{QStringLiteral("tab"), QStringLiteral("0")},
                                               std::pair{QStringLiteral("0"), QStringLiteral("sub")}}) {
            const platform::Error e = testsupport::expectError([&] {
                ShowingOfUnfinishedEntry(
                    platform::Error(platform::ValidationError, QStringLiteral("x"), source, helpFile));
            });
            QCOMPARE(e.number(), 13L);
        }
    }
};

QTEST_GUILESS_MAIN(TestUnfinishedEntries)
#include "tst_unfinishedentries.moc"
