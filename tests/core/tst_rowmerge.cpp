// The save of a row several screens edit (rowmerge::SaveRow, RemoveRow, SaveAsking), on two real
// connections to one database file: what each screen wrote, what clashes, rows and persons removed
// elsewhere, rows found by a key of their own, and saves that change nothing.

#include "database/Database.h"
#include "platform/system/SystemServices.h"
#include "services/RowMerge.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using rowmerge::Field;
using rowmerge::Outcome;
using rowmerge::RowWrite;
using rowmerge::Stored;

namespace {

// Two screens on one file: `a` saves, `b` changes the rows meanwhile.
struct TwoScreens {
    testsupport::TempDatabase file;
    Connection& a = file.connection();
    Connection b;
    platform::FakeSystemServices clock;
    TwoScreens() {
        platform::setSystemServices(&clock);
        CreateTables(a);
        b.openSameAs(a);
        a.execute("Insert Into People (ID, UserID, FirstName, LastName, Active) Values (7, 'ann', 'Ann', "
                  "'Lee', 1)");
        a.execute("Insert Into GeneralContact (ID, Company, Address, City, Note) "
                  "Values (1, 'Acme', 'Main 0', 'Bern', 'first line')");
        a.execute("Insert Into CaseNote (ID, PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
                  "Values (5, 7, 'GENERAL', '2024-01-02 00:00:00', 'n', 'ann', 1)");
    }
    ~TwoScreens() { platform::setSystemServices(nullptr); }

    QString contact(const QString& columns = "Company || '|' || Coalesce(Address, '') || '|' || "
                                             "Coalesce(City, '') || '|' || Coalesce(Note, '')") {
        return a.scalar("Select " + columns + " From GeneralContact Where ID = 1").toString();
    }
};

// The contact as a window read it, with its Address and City as now in the window.
RowWrite contactWrite(const QString& address, const QString& city) {
    RowWrite w;
    w.table = "GeneralContact";
    w.key = {{"ID", 1}};
    w.fields = {rowmerge::MakeField("Company", "Company", "Acme", "Acme"),
                rowmerge::MakeField("Address", "Address", "Main 0", address, Stored::AsTyped),
                rowmerge::MakeField("City", "City", "Bern", city, Stored::AsTyped)};
    w.onChange = {{"DateModified", QDateTime(QDate(2026, 2, 1), QTime(9, 0))}};
    return w;
}

RowWrite noteWrite(const QString& text) {
    RowWrite w;
    w.table = "CaseNote";
    w.key = {{"ID", 5}};
    w.liveColumn = "Status";
    w.owner.peopleID = 7;
    w.fields = {rowmerge::MakeField("Note", "Note", "n", text, Stored::AsTyped)};
    return w;
}

} // namespace

class TestRowMerge : public QObject {
    Q_OBJECT

private slots:
    // What the other screen changed meanwhile, and what each field's answer leaves in the row.
    void twoScreensOnOneRow_data() {
        QTest::addColumn<QString>("other");     // the other screen's change, as SQL
        QTest::addColumn<QString>("address");   // this window's Address (read "Main 0")
        QTest::addColumn<int>("outcome");       // of the first SaveRow
        QTest::addColumn<QString>("conflicts"); // column:theirs:yours, joined
        QTest::addColumn<QString>("stored");    // the row after it
        QTest::newRow("other field: both kept") << "Update GeneralContact Set City = 'Basel'"
                                                << "Main 1" << int(Outcome::Written) << ""
                                                << "Acme|Main 1|Basel|first line";
        QTest::newRow("same field, other value: asked, nothing written")
            << "Update GeneralContact Set Address = 'Side 2'"
            << "Main 1" << int(Outcome::Conflicts) << "Address:Side 2:Main 1"
            << "Acme|Side 2|Bern|first line";
        QTest::newRow("same field, same value: no clash, nothing to write")
            << "Update GeneralContact Set Address = 'Main 1'"
            << "Main 1" << int(Outcome::Unchanged) << ""
            << "Acme|Main 1|Bern|first line";
        QTest::newRow("nothing changed here: nothing written")
            << "Update GeneralContact Set Address = 'Side 2'"
            << "Main 0" << int(Outcome::Unchanged) << ""
            << "Acme|Side 2|Bern|first line";
    }
    void twoScreensOnOneRow() {
        QFETCH(QString, other);
        QFETCH(QString, address);
        QFETCH(int, outcome);
        QFETCH(QString, conflicts);
        QFETCH(QString, stored);
        TwoScreens t;
        t.b.execute(other);
        const rowmerge::Saved saved = rowmerge::SaveRow(t.a, contactWrite(address, "Bern"));
        QCOMPARE(int(saved.outcome), outcome);
        QStringList named;
        for (const rowmerge::FieldConflict& c : saved.conflicts)
            named << c.column + ":" + c.theirs + ":" + c.yours;
        QCOMPARE(named.join(","), conflicts);
        QCOMPARE(t.contact(), stored);
        // The stamp moves only with a write.
        QCOMPARE(t.a.scalar("Select DateModified Is Not Null From GeneralContact").toBool(),
                 saved.outcome == Outcome::Written);
    }

    // The answers to a clash, through SaveAsking: Yes writes this window's value over the other,
    // No keeps the other's (this window's other change still written), Cancel writes nothing.
    void answersToAClash_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("outcome");
        QTest::newRow("yes") << int(rowmerge::ConflictAnswer::KeepMine) << "Acme|Main 1|Zug|first line"
                             << int(Outcome::Written);
        QTest::newRow("no") << int(rowmerge::ConflictAnswer::TakeTheirs) << "Acme|Side 2|Zug|first line"
                            << int(Outcome::Written);
        QTest::newRow("cancel") << int(rowmerge::ConflictAnswer::Cancel) << "Acme|Side 2|Bern|first line"
                                << int(Outcome::Cancelled);
    }
    void answersToAClash() {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(int, outcome);
        TwoScreens t;
        t.b.execute("Update GeneralContact Set Address = 'Side 2'");
        RowWrite w = contactWrite("Main 1", "Zug");
        int asked = 0;
        QStringList settled;
        rowmerge::Questions ask;
        ask.conflicts = [&](const QVector<rowmerge::FieldConflict>& c) {
            asked += int(c.size());
            // Asked outside any transaction: the other screen can write meanwhile.
            t.b.execute("Update GeneralContact Set Company = 'Acme'");
            return rowmerge::ConflictAnswer(answer);
        };
        const rowmerge::Saved saved = rowmerge::SaveAsking(
            t.a, w, ask, [&](const QVector<rowmerge::FieldConflict>& c, rowmerge::ConflictAnswer) {
                settled << c.value(0).theirsValue.toString();
            });
        QCOMPARE(asked, 1);
        QCOMPARE(int(saved.outcome), outcome);
        QCOMPARE(t.contact(), stored);
        QCOMPARE(settled,
                 answer == int(rowmerge::ConflictAnswer::Cancel) ? QStringList() : QStringList{"Side 2"});
    }

    // A row removed on the other screen is written only when the user adds it again: a deleted row
    // as a new one, a soft-removed one live again in its place. A row read removed (the removed
    // notes' view) is made live by its save, unasked.
    void rowsRemovedElsewhere() {
        TwoScreens t;
        t.b.execute("Delete From GeneralContact Where ID = 1");
        RowWrite w = contactWrite("Main 1", "Bern");
        QCOMPARE(int(rowmerge::SaveRow(t.a, w).outcome), int(Outcome::RowRemoved));
        QCOMPARE(t.a.scalar("Select Count(*) From GeneralContact").toInt(), 0);
        int asked = 0;
        rowmerge::Questions no;
        no.addAgain = [&] { return ++asked, false; };
        QCOMPARE(int(rowmerge::SaveAsking(t.a, w, no).outcome), int(Outcome::RowRemoved));
        QCOMPARE(asked, 1);
        QCOMPARE(t.a.scalar("Select Count(*) From GeneralContact").toInt(), 0);
        rowmerge::Questions yes;
        yes.addAgain = [&] { return ++asked, true; };
        const rowmerge::Saved again = rowmerge::SaveAsking(t.a, w, yes);
        QCOMPARE(int(again.outcome), int(Outcome::Written));
        QVERIFY(again.added);
        QVERIFY(again.id != 1);
        QCOMPARE(t.a.scalar("Select Company || '|' || Address || '|' || City From GeneralContact").toString(),
                 QStringLiteral("Acme|Main 1|Bern"));

        t.b.execute("Update CaseNote Set Status = 0 Where ID = 5");
        RowWrite note = noteWrite("changed");
        QCOMPARE(int(rowmerge::SaveRow(t.a, note).outcome), int(Outcome::RowRemoved));
        QCOMPARE(t.a.scalar("Select Note || Status From CaseNote Where ID = 5").toString(),
                 QStringLiteral("n0"));
        note.addAgain = true;
        const rowmerge::Saved revived = rowmerge::SaveRow(t.a, note);
        QCOMPARE(int(revived.outcome), int(Outcome::Written));
        QCOMPARE(revived.id, 5);
        QCOMPARE(t.a.scalar("Select Note || Status From CaseNote Where ID = 5").toString(),
                 QStringLiteral("changed1"));

        t.b.execute("Update CaseNote Set Status = 0 Where ID = 5");
        RowWrite readRemoved = noteWrite("changed");
        readRemoved.readLive = false;
        readRemoved.fields[0].read = "changed";
        QCOMPARE(int(rowmerge::SaveRow(t.a, readRemoved).outcome), int(Outcome::Written));
        QCOMPARE(t.a.scalar("Select Status From CaseNote Where ID = 5").toInt(), 1);
    }

    // A row of a person removed on the other screen is never written, nor removed; a person read
    // removed, whom the user agreed to make live, is made live with the write.
    void personRemovedElsewhere() {
        TwoScreens t;
        t.b.execute("Update People Set Active = 0 Where ID = 7");
        QCOMPARE(int(rowmerge::SaveRow(t.a, noteWrite("changed")).outcome), int(Outcome::PersonRemoved));
        RowWrite added = noteWrite("new");
        added.key.clear();
        added.onAdd = {{"PeopleID", 7},
                       {"Category", "GENERAL"},
                       {"NoteDate", QDateTime(QDate(2024, 1, 3), QTime())},
                       {"EnteredUserID", "ann"}};
        QCOMPARE(int(rowmerge::SaveRow(t.a, added).outcome), int(Outcome::PersonRemoved));
        rowmerge::RowRemoval removal;
        removal.table = "CaseNote";
        removal.key = {{"ID", 5}};
        removal.liveColumn = "Status";
        removal.owner.peopleID = 7;
        QCOMPARE(int(rowmerge::RemoveRow(t.a, removal)), int(Outcome::PersonRemoved));
        QCOMPARE(t.a.scalar("Select Count(*) || Min(Note) || Min(Status) From CaseNote").toString(),
                 QStringLiteral("1n1"));

        added.owner.readLive = false;
        QCOMPARE(int(rowmerge::SaveRow(t.a, added).outcome), int(Outcome::Written));
        QCOMPARE(t.a.scalar("Select Active From People Where ID = 7").toInt(), 1);
        QCOMPARE(t.a.scalar("Select Count(*) From CaseNote Where PeopleID = 7").toInt(), 2);

        t.b.execute("Delete From People Where ID = 7");
        QCOMPARE(int(rowmerge::SaveRow(t.a, added).outcome), int(Outcome::PersonRemoved));
        QCOMPARE(t.a.scalar("Select Count(*) From CaseNote").toInt(), 2);
    }

    // A row found by a key of its own (a person's note of a kind) that the window found missing: it
    // is added; one another screen added meanwhile is merged with, a different text asked about.
    void rowsFoundByAKeyOfTheirOwn() {
        TwoScreens t;
        auto note = [](const QString& text) {
            RowWrite w;
            w.table = "Note";
            w.key = {{"PeopleID", 7}, {"SystemType", "MHGeneral"}};
            w.rowWasRead = false;
            w.fields = {rowmerge::MakeField("Note", "Note", "", text, Stored::AsTyped)};
            return w;
        };
        t.b.execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (7, 'MHGeneral', 'from B')");
        const rowmerge::Saved clash = rowmerge::SaveRow(t.a, note("from A"));
        QCOMPARE(int(clash.outcome), int(Outcome::Conflicts));
        QCOMPARE(clash.conflicts.value(0).theirs, QStringLiteral("from B"));
        QCOMPARE(t.a.scalar("Select Note From [Note]").toString(), QStringLiteral("from B"));
        QCOMPARE(int(rowmerge::SaveRow(t.a, note("from B")).outcome), int(Outcome::Unchanged));

        t.b.execute("Delete From [Note]");
        QCOMPARE(int(rowmerge::SaveRow(t.a, note("from A")).outcome), int(Outcome::Written));
        QCOMPARE(t.a.scalar("Select Note || '|' || SystemType || '|' || PeopleID From [Note]").toString(),
                 QStringLiteral("from A|MHGeneral|7"));
    }

    // Values compare as their columns keep them: blanks around a text, an empty text against a null,
    // a date against the same day's midnight, a number against its text are no change.
    void valuesCompareAsKept_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("text, blanks") << int(Stored::Text) << QVariant(" Bern ") << QVariant("Bern") << true;
        QTest::newRow("text, null") << int(Stored::Text) << QVariant() << QVariant("") << true;
        QTest::newRow("text, letter case")
            << int(Stored::Text) << QVariant("bern") << QVariant("Bern") << false;
        QTest::newRow("as typed, blanks")
            << int(Stored::AsTyped) << QVariant(" Bern") << QVariant("Bern") << false;
        QTest::newRow("as typed, null") << int(Stored::AsTyped) << QVariant() << QVariant("") << true;
        QTest::newRow("date, midnight") << int(Stored::Value) << QVariant(QDate(2024, 3, 1))
                                        << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))) << true;
        QTest::newRow("date, other day")
            << int(Stored::Value) << QVariant(QDate(2024, 3, 1)) << QVariant(QDate(2024, 3, 2)) << false;
        QTest::newRow("number, kinds")
            << int(Stored::Value) << QVariant(int(3)) << QVariant(qlonglong(3)) << true;
        QTest::newRow("flag") << int(Stored::Value) << QVariant(true) << QVariant(1) << true;
        QTest::newRow("null, empty") << int(Stored::Value) << QVariant() << QVariant("") << true;
    }
    void valuesCompareAsKept() {
        QFETCH(int, stored);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        QCOMPARE(rowmerge::Comparable(a, Stored(stored)) == rowmerge::Comparable(b, Stored(stored)), same);
    }

    // A removal: gone already, or removed already, writes nothing; a mirror goes with the row or not
    // at all.
    void removals() {
        TwoScreens t;
        rowmerge::RowRemoval contact;
        contact.table = "GeneralContact";
        contact.key = {{"ID", 1}};
        int mirrored = 0;
        contact.beforeRemove = [&](Connection&) {
            ++mirrored;
            throw platform::Error(3021, "mirror failed");
        };
        testsupport::expectError([&] { rowmerge::RemoveRow(t.a, contact); });
        QCOMPARE(t.a.scalar("Select Count(*) From GeneralContact").toInt(), 1);
        contact.beforeRemove = [&](Connection&) { ++mirrored; };
        QCOMPARE(int(rowmerge::RemoveRow(t.a, contact)), int(Outcome::Written));
        QCOMPARE(int(rowmerge::RemoveRow(t.a, contact)), int(Outcome::RowRemoved));
        QCOMPARE(mirrored, 2);
        QCOMPARE(t.a.scalar("Select Count(*) From GeneralContact").toInt(), 0);

        rowmerge::RowRemoval note;
        note.table = "CaseNote";
        note.key = {{"ID", 5}};
        note.liveColumn = "Status";
        QCOMPARE(int(rowmerge::RemoveRow(t.a, note)), int(Outcome::Written));
        QCOMPARE(int(rowmerge::RemoveRow(t.a, note)), int(Outcome::RowRemoved));
        QCOMPARE(t.a.scalar("Select Count(*) || Status From CaseNote").toString(), QStringLiteral("10"));
    }
};

QTEST_GUILESS_MAIN(TestRowMerge)
#include "tst_rowmerge.moc"
