// The check-list's reads and writes without a window: a category's answers, one answer, one note.

#include "database/Database.h"
#include "platform/system/SystemServices.h"
#include "records/data/MedicalHistoryCheckList.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "services/PersonRecord.h"
#include "support/TestSupport.h"

#include <QtTest>

using platform::db::Connection;
using testsupport::TempDatabase;

namespace {

// The value passes through QVariant's toLongLong, so a null result or a missing row also comes
// back as 0. A check against 0 therefore doesn't prove that a row exists; tests that depend on the
// row pair it with a row count, or use ReadMHAnswer, whose optional tells the two apart.
int number(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(c.scalar(sql, params).toLongLong());
}

// Codes added here get System 'N', which keeps them out of queries that pick seeded codes by
// System = 'Y'. The new ID is found again by kind and code, so that pair must not be in the table
// already, or an older code's ID could be returned.
int addCode(Connection& c, const QString& kind, const QString& code, const QString& description,
            int active = 1) {
    c.execute(
        "Insert Into CodeTable (SystemType, Code, Description, System, Active) Values (?, ?, ?, 'N', ?)",
        {kind, code, description, active});
    return number(c, "Select ID From CodeTable Where SystemType = ? And Code = ?", {kind, code});
}

} // namespace

// QtTest runs init before and cleanup after each test function, and again for each data row, so
// every case starts from a new database with one saved person. Tests may delete rows or add codes
// and triggers without putting them back.
class TestMHCheckListData : public QObject {
    Q_OBJECT

private:
    // Filled by init and emptied by cleanup; c() dereferences it unchecked, so the connection may
    // be used only between those two.
    std::unique_ptr<TempDatabase> m_db;
    // Registered by address, so it has to stay alive until cleanupTestCase withdraws the pointer.
    platform::FakeSystemServices m_clock;
    int m_person = 0;
    Connection& c() { return m_db->connection(); }

private slots:
    void initTestCase() { platform::setSystemServices(&m_clock); }
    void cleanupTestCase() { platform::setSystemServices(nullptr); }
    // The order matters: the check-list codes must exist before the person is saved, because the
    // save gives the person one No row for each code known by then. Tests rely on those rows, and
    // PeopleID is taken only after the save.
    void init() {
        m_db = std::make_unique<TempDatabase>();
        UpdateDB(c(), records::SaveBlankPerson); // the check-lists and their categories
        session().CurrentUserID = QStringLiteral("Ann");
        records::PersonRecordData person;
        records::ReadPersonalInfo(c(), person);
        records::UpdateDB(c(), person);
        m_person = person.PeopleID;
    }
    void cleanup() { m_db.reset(); }

    // The twenty categories are the twenty seeded category descriptions, each naming a check-list.
    void categoriesMatchTheSeededCodes() {
        // Held by reference because the loop compares element addresses with the pointers
        // FindMHCategory returns; elements of a copy would have other addresses.
        const auto& categories = records::MHCategories();
        QCOMPARE(categories.size(), 20);
        for (const records::MHCategory& category : categories) {
            QVERIFY2(number(c(),
                            "Select Count(*) From CodeTable Where SystemType = 'MedicalHistoryCategory' "
                            "And Description = ?",
                            {category.caption}) == 1,
                     qPrintable(category.caption));
            QVERIFY2(number(c(), "Select Count(*) From CodeTable Where SystemType = ?", {category.kind}) > 0,
                     qPrintable(category.kind));
            // Compares pointers, not contents: each caption must lead back to its own entry, so a
            // caption used twice would fail for one of the two.
            QCOMPARE(records::FindMHCategory(category.caption), &category);
        }
        QCOMPARE(records::FindMHCategory("Family History")->question,
                 QStringLiteral("Has any blood relative ever had any of the above"));
        QVERIFY(records::FindMHCategory("Skin")->question.isEmpty());
        // Captions match exactly.
        QVERIFY(!records::FindMHCategory("general"));
        QVERIFY(!records::FindMHCategory("General "));
        QVERIFY(!records::FindMHCategory(""));
    }

    // A category reads its codes by description, removed ones too, with the person's answers; a code
    // added after the person was saved gets its No row then, and nothing else is written.
    void loadReadsAnswersAndAddsOnlyMissingRows() {
        // The person was saved in init, before this code existed, so it has no answer row yet. The
        // prefixes Aaa and Zzz put the two added codes at the two ends of the description order.
        const int late = addCode(c(), "MHSkin", "AAA LATE", "Aaa late question");
        const int removed = addCode(c(), "MHSkin", "ZZZ GONE", "Zzz removed question", 0);
        c().execute("Delete From MedicalHistory Where CodeTableID = ?", {removed});
        const int skinCodes = number(c(), "Select Count(*) From CodeTable Where SystemType = 'MHSkin'");
        // Restricted to seeded codes so that it can be neither of the two just added; a seeded
        // code already has the person's row, which the update below needs.
        const int yes =
            number(c(), "Select Min(ID) From CodeTable Where SystemType = 'MHSkin' And System = 'Y'");
        // Written by plain SQL so the reading is tested apart from SetMHAnswer. The unusual stamp
        // lets the last check find exactly this row again.
        c().execute("Update MedicalHistory Set Response = 1, DateModified = '2025-05-05 05:05:05' "
                    "Where PeopleID = ? And CodeTableID = ?",
                    {m_person, yes});
        // Counts the rows of all people, so a row added for somebody else would show up too.
        const int rowsBefore = number(c(), "Select Count(*) From MedicalHistory");

        const records::MHCategoryAnswers shown = records::LoadMHCategory(c(), m_person, "MHSkin");
        QCOMPARE(shown.answers.size(), skinCodes);
        QCOMPARE(shown.answers.first().codeTableID, late);
        QCOMPARE(shown.answers.last().codeTableID, removed);
        QStringList descriptions;
        for (const records::MHAnswer& answer : shown.answers) {
            descriptions << answer.description;
            QCOMPARE(answer.response, answer.codeTableID == yes ? 1 : 0);
        }
        QStringList sorted = descriptions;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(descriptions, sorted);
        QVERIFY(shown.note.isEmpty());
        // The late code had no row for anybody, the removed one none for this person: two new rows.
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory"), rowsBefore + 2);
        // The count above has shown that the row was added, so this 0 is a stored No and not a
        // missing row.
        QCOMPARE(number(c(), "Select Response From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                        {m_person, late}),
                 0);

        // Showing it again writes nothing at all.
        c().execute(
            "Update MedicalHistory Set DateModified = '2025-01-01 00:00:00' Where DateModified Is Null");
        // Every empty stamp was filled just before, so a row added or rewritten without a stamp
        // during this second load would be found by the null count below.
        records::LoadMHCategory(c(), m_person, "MHSkin");
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory"), rowsBefore + 2);
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory Where DateModified Is Null"), 0);
        QCOMPARE(
            number(c(), "Select Count(*) From MedicalHistory Where DateModified = '2025-05-05 05:05:05'"), 1);
    }

    // 200 questions in one category: all of them, none cut off.
    void aLargeCategoryLoadsWhole() {
        // The numbers are padded to three digits so that text order equals number order: Question
        // 002 comes before Question 010, while an unpadded 10 would sort before 2. That is why
        // index 199 must hold Question 199.
        for (int i = 0; i < 200; ++i)
            addCode(c(), "MHBig", QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Question %1").arg(i, 3, 10, QLatin1Char('0')));
        const records::MHCategoryAnswers shown = records::LoadMHCategory(c(), m_person, "MHBig");
        QCOMPARE(shown.answers.size(), 200);
        QCOMPARE(shown.answers.at(199).description, QStringLiteral("Question 199"));
        // The codes are newer than the person, so all 200 rows come from the load itself, and for
        // this person only.
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory m Join CodeTable c On c.ID = m.CodeTableID "
                             "Where c.SystemType = 'MHBig'"),
                 200);
    }

    void setAnswer_data() {
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("yes, stamped") << 1 << true;
        QTest::newRow("unknown, stamped") << 2 << true;
        QTest::newRow("yes, as a mirror (no stamp)") << 1 << false;
    }
    // One answer changes, with or without its stamp; nobody else's, and no other code's.
    void setAnswer() {
        QFETCH(int, response);
        QFETCH(bool, stamp);
        // Lowest and highest ID give two different codes of one category; the second one shows
        // that its neighbour's answer stays as it was.
        const int code = number(c(), "Select Min(ID) From CodeTable Where SystemType = 'MHGeneral'");
        const int other = number(c(), "Select Max(ID) From CodeTable Where SystemType = 'MHGeneral'");
        // Whole seconds, because the stamp read back is compared for equality.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // A null QDateTime asks for the answer to be written without a stamp.
        QVERIFY(records::SetMHAnswer(c(), m_person, code, response, stamp ? when : QDateTime()));
        QCOMPARE(records::ReadMHAnswer(c(), m_person, code), std::optional<int>(response));
        const QVariant modified =
            c().scalar("Select DateModified From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                       {m_person, code});
        // The answer check above has proved that the row exists, so a null here means an empty
        // stamp and not a missing row.
        if (stamp)
            QCOMPARE(modified.toDateTime(), when);
        else
            QVERIFY(modified.isNull());
        // Counted over all people and codes: the saved rows start at 0, so the one non-zero answer
        // must be the one just set, whether it is 1 or 2.
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory Where Response <> 0"), 1);
        // The same answer again (another screen gave it already) writes nothing: its stamp stays.
        QVERIFY(records::SetMHAnswer(c(), m_person, code, response, when.addDays(1)));
        QCOMPARE(c().scalar("Select DateModified From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                            {m_person, code}),
                 modified);
        QCOMPARE(records::ReadMHAnswer(c(), BlankPeopleID, code), std::optional<int>(0));
        QCOMPARE(records::ReadMHAnswer(c(), m_person, other), std::optional<int>(0));

        // Clearing sets the answer back to 0 and keeps the row; had the row been deleted, the read
        // below would give an empty optional.
        QVERIFY(records::ClearMHAnswer(c(), m_person, code));
        QCOMPARE(records::ReadMHAnswer(c(), m_person, code), std::optional<int>(0));
    }

    // No row: nothing written, and the caller learns it. Inside a caller's transaction the write
    // goes with it.
    void answerWithoutRowOrInsideATransaction() {
        const int code = number(c(), "Select Min(ID) From CodeTable Where SystemType = 'MHEye'");
        c().execute("Delete From MedicalHistory Where PeopleID = ? And CodeTableID = ?", {m_person, code});
        const int rows = number(c(), "Select Count(*) From MedicalHistory");
        QVERIFY(!records::SetMHAnswer(c(), m_person, code, 1, m_clock.fixedNow));
        QCOMPARE(number(c(), "Select Count(*) From MedicalHistory"), rows);
        QVERIFY(!records::ReadMHAnswer(c(), m_person, code).has_value());

        // A different code from the one above, whose row has just been deleted.
        const int kept = number(c(), "Select Max(ID) From CodeTable Where SystemType = 'MHEye'");
        try {
            platform::db::inTransaction(c(), [&] {
                // A failing QVERIFY returns from the lambda only, not from the test function,
                // though the failure is still recorded.
                QVERIFY(records::SetMHAnswer(c(), m_person, kept, 1));
                // Thrown after the write has succeeded, so that the transaction is left by an
                // exception and must be rolled back.
                throw platform::Error(platform::ProgramError, "stop");
            });
        } catch (const platform::Error&) {
        }
        // Back to 0 although SetMHAnswer returned true inside: it did not commit on its own within
        // the caller's transaction.
        QCOMPARE(records::ReadMHAnswer(c(), m_person, kept), std::optional<int>(0));
    }

    void noteRoundTrip_data() {
        QTest::addColumn<QString>("before"); // "<none>": no note row yet
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "<none>": still no row
        QTest::newRow("first note adds the row") << "<none>"
                                                 << "Broke an arm in 1990"
                                                 << "Broke an arm in 1990";
        QTest::newRow("empty note without a row writes nothing") << "<none>"
                                                                 << ""
                                                                 << "<none>";
        QTest::newRow("blank note without a row writes nothing") << "<none>"
                                                                 << "  \n "
                                                                 << "<none>";
        // The quotes check that the text reaches the table as a value; pasted into the statement,
        // they would end the string early.
        QTest::newRow("a note is rewritten") << "old"
                                             << "new 'quoted' text"
                                             << "new 'quoted' text";
        QTest::newRow("an emptied note stays as empty text") << "old"
                                                             << ""
                                                             << "";
        QTest::newRow("several lines") << "<none>"
                                       << "line 1\nline 2"
                                       << "line 1\nline 2";
    }
    void noteRoundTrip() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        if (before != "<none>")
            c().execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHEar', ?)",
                        {m_person, before});
        // Another person's and another list's notes are not touched.
        c().execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHEar', 'blank person')",
                    {BlankPeopleID});
        c().execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHNose', 'nose')",
                    {m_person});

        records::SaveMHNote(c(), m_person, "MHEar", typed);
        const QVariant row =
            c().scalar("Select Note From [Note] Where PeopleID = ? And SystemType = 'MHEar'", {m_person});
        // The raw column is read because QString() equals an empty string in QCOMPARE, so
        // ReadMHNote alone can't tell a missing row from an emptied note.
        if (stored == "<none>") {
            QVERIFY(row.isNull());
            QCOMPARE(records::ReadMHNote(c(), m_person, "MHEar"), QString());
        } else {
            QVERIFY(!row.isNull());
            QCOMPARE(row.toString(), stored);
            QCOMPARE(records::ReadMHNote(c(), m_person, "MHEar"), stored);
            QCOMPARE(records::LoadMHCategory(c(), m_person, "MHEar").note, stored);
        }
        QCOMPARE(records::ReadMHNote(c(), BlankPeopleID, "MHEar"), QStringLiteral("blank person"));
        QCOMPARE(records::ReadMHNote(c(), m_person, "MHNose"), QStringLiteral("nose"));
        // Rewriting "old" must leave one row; a save that inserted instead of updating would give
        // 2.
        QCOMPARE(number(c(), "Select Count(*) From [Note] Where PeopleID = ? And SystemType = 'MHEar'",
                        {m_person}),
                 stored == "<none>" ? 0 : 1);
    }

    // Failures reach the caller with the routine's name before their description.
    void failuresArePassedOn() {
        // The trigger fires per updated row, so the failure needs a code whose row exists and an
        // answer that differs from the stored 0; otherwise no update would be refused. Being
        // temporary, it belongs to this connection and not to the database file.
        c().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.MedicalHistory "
                    "BEGIN SELECT RAISE(ABORT, 'answers are locked'); END");
        const int code = number(c(), "Select Min(ID) From CodeTable Where SystemType = 'MHEye'");
        const platform::Error e =
            testsupport::expectError([&] { records::SetMHAnswer(c(), m_person, code, 1, m_clock.fixedNow); });
        QVERIFY2(e.description().startsWith("Error In SetMHAnswer"), qPrintable(e.description()));
        QVERIFY(e.description().contains("answers are locked"));
        QCOMPARE(records::ReadMHAnswer(c(), m_person, code), std::optional<int>(0));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMHCheckListData)
#include "tst_mhchecklistdata.moc"
