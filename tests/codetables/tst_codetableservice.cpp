// The code-table service on a small database of code lists.
#include "CodeTableFixture.h"

#include "codetables/data/CodeTableService.h"
#include "platform/database/Recordset.h"
#include "platform/system/DialogService.h"
#include "services/Globals.h"

#include <QtTest>
#include <functional>

using codetablefixture::rowsOf;
using platform::db::Connection;

// Each test gets a code-list database of its own: init makes it and cleanup drops it, so a test
// may drop CodeTable or rewrite its rows and the next one still finds the first state.
class TestCodeTableService : public QObject {
    Q_OBJECT

    std::unique_ptr<codetablefixture::CodeListDatabase> m_db;
    // Dereferences m_db, so it may be used only between init and cleanup, which is where the tests
    // run.
    Connection& db() { return m_db->connection(); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows of one
    // table test do not see each other's changes.
    void init() { m_db = std::make_unique<codetablefixture::CodeListDatabase>(); }
    void cleanup() { m_db.reset(); }

    // The rows fix the rule of proper case: a letter is raised only at the start of the text or
    // straight after a blank, tab, line feed, carriage return, vertical tab, form feed or null.
    // Other letters are lowered.
    void properCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proper");
        QTest::newRow("hyphen is no break") << "X-RAY"
                                            << "X-ray";
        QTest::newRow("apostrophe is no break") << "DON'T CALL"
                                                << "Don't Call";
        // The digit holds the first place of the word, so the R behind it follows no break and is
        // lowered.
        QTest::newRow("digit first") << "3RD DEGREE"
                                     << "3rd Degree";
        QTest::newRow("lower case in") << "x-ray tech"
                                       << "X-ray Tech";
        // Capitals inside a word are lost: "mcDONALD" is lowered as a whole and only its first
        // letter raised.
        QTest::newRow("mixed") << "mcDONALD o'BRIEN"
                               << "Mcdonald O'brien";
        QTest::newRow("tab, line feed, carriage return")
            << QStringLiteral("ONE\tTWO\nTHREE\rFOUR") << QStringLiteral("One\tTwo\nThree\rFour");
        // The null sits in the middle of the text. The expected "Four" after it shows that the
        // conversion goes on past a null and counts it as a break.
        QTest::newRow("vertical tab, form feed, null")
            << QStringLiteral("ONE\vTWO\fTHREE") + QChar(0) + QStringLiteral("FOUR")
            << QStringLiteral("One\vTwo\fThree") + QChar(0) + QStringLiteral("Four");
        QTest::newRow("slash and point are no breaks") << "A/B C.D"
                                                       << "A/b C.d";
        // Both blanks stay: the conversion changes letters and does not tidy spacing.
        QTest::newRow("double blank") << "A  B"
                                      << "A  B";
        QTest::newRow("accented letters") << QStringLiteral("ÉCOLE ÉTÉ") << QStringLiteral("École Été");
        QTest::newRow("empty") << ""
                               << "";
    }
    // The same text goes through both ways in, so ToProperCase and ConvertCase with the ProperCase
    // code cannot drift apart.
    void properCase() {
        QFETCH(QString, text);
        QFETCH(QString, proper);
        QCOMPARE(ToProperCase(text), proper);
        QCOMPARE(ConvertCase(text, CodeTableService::ProperCase), proper);
    }

    void convertCaseCodes() {
        QCOMPARE(ConvertCase(QStringLiteral("Don't Call"), CodeTableService::UpperCase),
                 QStringLiteral("DON'T CALL"));
        QCOMPARE(ConvertCase(QStringLiteral("Don't Call"), CodeTableService::LowerCase),
                 QStringLiteral("don't call"));
        // The code 4 stands for no conversion. It has to raise rather than hand the text back
        // unchanged.
        const platform::Error e = testsupport::expectError([] { ConvertCase(QStringLiteral("x"), 4); });
        QCOMPARE(e.number(), 5L);
    }

    // Only the live codes of the one list, in the order the database gives them (by its key), as
    // codes or as descriptions; the list's name compares without regard to case.
    void codeListHoldsTheLiveCodesOfOneList_data() {
        QTest::addColumn<QString>("systemType");
        QTest::addColumn<bool>("useDescription");
        QTest::addColumn<QStringList>("codes");
        // The fixture's Ethnic list also holds "Old Code" with its live mark at 0, which must not
        // show up here.
        QTest::newRow("codes") << "Ethnic" << false << QStringList{"ASIAN", "CAUCASIAN", "DON'T CALL"};
        QTest::newRow("descriptions, name in another case")
            << "ethnic" << true << QStringList{"Asian", "Caucasian", "Don't call"};
        QTest::newRow("another list") << "Religion" << false << QStringList{"BUDDHIST"};
        // A list with only removed codes or none gives an empty result without an error, unlike a
        // read that fails.
        QTest::newRow("a list without live codes") << "EmployerType" << false << QStringList{};
    }
    void codeListHoldsTheLiveCodesOfOneList() {
        QFETCH(QString, systemType);
        QFETCH(bool, useDescription);
        QFETCH(QStringList, codes);
        platform::ScopedScriptedDialogs boxes;
        QStringList read;
        ReadCodeList(db(), systemType, useDescription, read);
        QCOMPARE(read, codes);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The service shows nothing: a failing read, check or quick add leaves as the database raised
    // it, so that the caller can tell a failure from a list without codes or a code not there.
    void failuresLeaveUnshown() {
        // Collects the message boxes in its shown list, so that the last check can prove that none
        // came up.
        platform::ScopedScriptedDialogs boxes;
        // With the table gone, each later statement that names CodeTable fails in the database
        // engine itself.
        db().execute(QStringLiteral("Drop Table CodeTable"));
        // Expects the operation to raise and checks that the text is the engine's own: it names
        // the table and lacks the "Error in ..." heading that RetrieveCodeTableRecord and
        // ChangeCase put in front. A failed check in here leaves only the lambda; the test goes on
        // with its next operation.
        const auto engineError = [&](const std::function<void()>& operation) {
            const platform::Error e = testsupport::expectError(operation);
            QVERIFY2(e.description().contains(QStringLiteral("CodeTable")), qPrintable(e.description()));
            QVERIFY(!e.description().startsWith(QStringLiteral("Error ")));
        };
        QStringList read;
        engineError([&] { ReadCodeList(db(), QStringLiteral("Ethnic"), false, read); });
        QVERIFY(read.isEmpty());
        QString code = QStringLiteral("ASIAN");
        engineError([&] { CodeTables().IsValidCode(db(), QStringLiteral("Ethnic"), code); });
        // QuickAddCode takes both texts by reference, so the description needs a variable of its
        // own.
        QString description = code;
        engineError([&] { CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description); });
        QCOMPARE(code, QStringLiteral("Asian")); // the caller's texts are converted all the same
        QVERIFY(boxes.shown.isEmpty());
    }

    void isValidCode_data() {
        QTest::addColumn<QString>("systemType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        // What the caller's text must be after the call, since IsValidCode trims it in place.
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("live code") << "Ethnic"
                                   << "ASIAN" << true << "ASIAN";
        // The match ignores letter case, but the typed case is kept: "  asian " comes back as
        // "asian", not as the stored "ASIAN".
        QTest::newRow("other letter case, blanks round it") << "Ethnic"
                                                            << "  asian " << true << "asian";
        QTest::newRow("list named in other case") << "ETHNIC"
                                                  << "Asian" << true << "Asian";
        QTest::newRow("apostrophe") << "Ethnic"
                                    << "don't call" << true << "don't call";
        // The code is in the list, stored as "Old Code", but marked as removed; the check counts
        // live codes only.
        QTest::newRow("removed code") << "Ethnic"
                                      << "OLD CODE" << false << "OLD CODE";
        QTest::newRow("code of another list") << "Ethnic"
                                              << "BUDDHIST" << false << "BUDDHIST";
        QTest::newRow("blanks only") << "Ethnic"
                                     << "   " << true << "";
        // Spliced into the statement, this text would close the quote and add a condition that is
        // true for each row. The answer false shows that it is compared as one plain value.
        QTest::newRow("quote trick stays a value") << "Ethnic"
                                                   << "x' Or '1'='1" << false << "x' Or '1'='1";
    }
    void isValidCode() {
        QFETCH(QString, systemType);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, trimmed);
        platform::ScopedScriptedDialogs boxes;
        // A copy, because the call trims the text it is given.
        QString code = typed;
        QCOMPARE(CodeTables().IsValidCode(db(), systemType, code), valid);
        QCOMPARE(code, trimmed);
        QVERIFY(boxes.shown.isEmpty());
    }

    // A blank needs no statement: it is valid even where no list can be read.
    void blankIsValidWithoutStatement() {
        platform::ScopedScriptedDialogs boxes;
        // Any read of CodeTable would raise from here on, so the plain answer true below shows
        // that no such statement ran.
        db().execute(QStringLiteral("Drop Table CodeTable"));
        QString code = QStringLiteral(" \t ");
        QVERIFY(CodeTables().IsValidCode(db(), QStringLiteral("Ethnic"), code));
        QVERIFY(code.isEmpty());
        QVERIFY(boxes.shown.isEmpty());
    }

    void quickAddNewCode() {
        platform::ScopedScriptedDialogs boxes;
        // Blanks on both sides and capitals throughout: the call has to trim the code and put it
        // in proper case, and to hand the result back through the reference.
        QString code = QStringLiteral("  X-RAY TECH ");
        QString description = QStringLiteral("X-RAY TECH");
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description));
        QCOMPARE(code, QStringLiteral("X-ray Tech"));
        QCOMPARE(description, QStringLiteral("X-ray Tech"));
        // A row reads code, description, a Y or N mark and the live mark. A quickly added code
        // gets N and 1.
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("X-ray Tech|X-ray Tech|N|1")));
        // The two conditions give 1 when true: the entry date is set and the modification date is
        // still empty for a new row.
        const QVariantList dates = {
            db().scalar(QStringLiteral("Select DateEntered Is Not Null From CodeTable "
                                       "Where Code = 'X-ray Tech'")),
            db().scalar(QStringLiteral("Select DateModified Is Null From CodeTable "
                                       "Where Code = 'X-ray Tech'"))};
        QCOMPARE(dates, (QVariantList{1LL, 1LL}));

        // An apostrophe and a quote trick are stored as typed, in proper case.
        code = description = QStringLiteral("DON'T ASK");
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Religion"), code, description));
        // Proper case reaches inside the text too, so "CodeTable" is stored as "Codetable". That
        // the list can still be read below shows that the text was not run as a statement.
        code = description = QStringLiteral("x'); Drop Table CodeTable; --");
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Religion"), code, description));
        QCOMPARE(rowsOf(db(), QStringLiteral("Religion")),
                 (QStringList{"BUDDHIST|Buddhist|Y|1", "Don't Ask|Don't Ask|N|1",
                              "X'); Drop Table Codetable; --|X'); Drop Table Codetable; --|N|1"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A removed code comes back exactly as stored; a live one is saved again unchanged; neither is
    // duplicated.
    void quickAddRevives() {
        platform::ScopedScriptedDialogs boxes;
        const QStringList before = rowsOf(db(), QStringLiteral("Ethnic"));
        QString code = QStringLiteral("OLD CODE");
        QString description = QStringLiteral("OLD CODE");
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description));
        // The expected rows differ from the first state in one mark, 0 to 1. The stored
        // description "Old description" must outlive the typed "OLD CODE". The text looked for has
        // to match the fixture's row exactly, since replace needs a valid index.
        QStringList expected = before;
        expected.replace(before.indexOf(QStringLiteral("Old Code|Old description|Y|0")),
                         QStringLiteral("Old Code|Old description|Y|1"));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")), expected);

        // Proper case makes this "Caucasian" while the list holds "CAUCASIAN". The match ignores
        // case, so no second row appears and the stored spelling stays.
        code = description = QStringLiteral("caucasian");
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")), expected);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Two kinds of refusal: a blank code gives false without a word, while a text that is too long
    // raises a ValidationError with a message for the user.
    void quickAddRefusesBlankAndLongCodes() {
        platform::ScopedScriptedDialogs boxes;
        const QStringList before = rowsOf(db(), QStringLiteral("Ethnic"));
        QString code = QStringLiteral("   ");
        QString description = code;
        QVERIFY(!CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description));
        QVERIFY(boxes.shown.isEmpty());

        // A refusal that the asking window shows as a notice.
        code = description = QString(31, QLatin1Char('A'));
        platform::Error e = testsupport::expectError(
            [&] { CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description); });
        QCOMPARE(e.number(), platform::ValidationError);
        // The variable is read after the call, so the message must quote the code in the form in
        // which the call left it.
        QCOMPARE(e.description(),
                 QStringLiteral("'") + code +
                     QStringLiteral("' was not added: a code may have at most 30 characters."));
        code = QStringLiteral("Short");
        description = QString(300, QLatin1Char('D'));
        e = testsupport::expectError(
            [&] { CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description); });
        QCOMPARE(e.number(), platform::ValidationError);
        // Only the words before the number are compared, so the test does not depend on the width
        // of the description column.
        QVERIFY(e.description().startsWith(
            QStringLiteral("'Short' was not added: its description may have at most ")));
        // Three refused adds have gone by, and the list must be just as it was read at the start.
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")), before);
        QVERIFY(boxes.shown.isEmpty());

        // Thirty characters is the limit itself and must still pass; 31 was refused above.
        code = description = QString(30, QLatin1Char('B'));
        QVERIFY(CodeTables().QuickAddCode(db(), QStringLiteral("Ethnic"), code, description));
        QCOMPARE(code.size(), 30);
    }

    void retrieveCodeTableRecord() {
        platform::db::Recordset record(db());
        // Finds the stored "Old Code" without regard to case and although it is removed, which
        // IsValidCode would not accept.
        CodeTables().RetrieveCodeTableRecord(db(), QStringLiteral("Ethnic"), QStringLiteral("old code"),
                                             record);
        QVERIFY(record.isOpen());
        QCOMPARE(record.value(QStringLiteral("Description")).toString(), QStringLiteral("Old description"));
        // The record is still open on the row found before. BUDDHIST belongs to another list, so
        // the call must leave the record closed; otherwise a caller could read the earlier row as
        // the answer.
        CodeTables().RetrieveCodeTableRecord(db(), QStringLiteral("Ethnic"), QStringLiteral("BUDDHIST"),
                                             record);
        QVERIFY(!record.isOpen());

        db().execute(QStringLiteral("Drop Table CodeTable"));
        const platform::Error e = testsupport::expectError([&] {
            CodeTables().RetrieveCodeTableRecord(db(), QStringLiteral("Ethnic"), QStringLiteral("ASIAN"),
                                                 record);
        });
        // This method puts its own name in front of the engine's text, whereas ReadCodeList,
        // IsValidCode and QuickAddCode pass the error on as it is.
        QVERIFY(e.description().startsWith(QStringLiteral("Error in RetrieveCodeTableRecord\r\n\r\n")));
    }

    void changeCase() {
        // The two flags choose the codes and the descriptions. With true and false only the codes
        // change: "Old Code" becomes "OLD CODE", though removed, and "Don't call" stays.
        CodeTables().ChangeCase(db(), QStringLiteral("Ethnic"), CodeTableService::UpperCase, true, false);
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")),
                 (QStringList{"ASIAN|Asian|Y|1", "CAUCASIAN|Caucasian|Y|1", "DON'T CALL|Don't call|N|1",
                              "OLD CODE|Old description|Y|0"}));
        CodeTables().ChangeCase(db(), QStringLiteral("Ethnic"), CodeTableService::ProperCase, true, true);
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")),
                 (QStringList{"Asian|Asian|Y|1", "Caucasian|Caucasian|Y|1", "Don't Call|Don't Call|N|1",
                              "Old Code|Old Description|Y|0"}));
        // The conversion keeps to the list named; the one row of Religion is still in capitals.
        QCOMPARE(rowsOf(db(), QStringLiteral("Religion")), (QStringList{"BUDDHIST|Buddhist|Y|1"}));

        const platform::Error e = testsupport::expectError(
            [&] { CodeTables().ChangeCase(db(), QStringLiteral("Ethnic"), 9, true, true); });
        // The error number comes through from the case conversion, and only the description gains
        // the method's heading.
        QCOMPARE(e.number(), 5L);
        QVERIFY(e.description().startsWith(QStringLiteral("Error in ChangeCase\r\n\r\n")));
    }

    // Works on a whole column of a table, not on one list: Ethnic is not named, and the change
    // shows in Religion. Table and column are given in lower case and are still found.
    void changeCaseOfColumn() {
        CodeTables().ChangeCaseDataTableField(db(), CodeTableService::LowerCase, QStringLiteral("codetable"),
                                              QStringLiteral("description"));
        QCOMPARE(rowsOf(db(), QStringLiteral("Religion")), (QStringList{"BUDDHIST|buddhist|Y|1"}));

        // Names are checked against the file before anything runs.
        const struct {
            const char* table;
            const char* column;
        } refused[] = {{"NoSuchTable", "Code"},
                       {"CodeTable", "NoSuchColumn"},
                       {"CodeTable] Set Code = 'x'; --", "Code"},
                       {"CodeTable", "Code\" = 'x' --"}};
        // Two names that do not exist and two that carry SQL behind a real name must end alike, as
        // ItemNotFound, because the whole text is looked up as a name.
        for (const auto& names : refused) {
            const platform::Error e = testsupport::expectError([&] {
                CodeTables().ChangeCaseDataTableField(db(), CodeTableService::UpperCase,
                                                      QString::fromUtf8(names.table),
                                                      QString::fromUtf8(names.column));
            });
            QCOMPARE(e.number(), platform::dberr::ItemNotFound);
            QVERIFY(e.description().startsWith(QStringLiteral("Error in ChangeCaseDataTableField\r\n\r\n")));
        }
        // Had one of the four calls run, its upper case would show in the description, which is
        // still "buddhist".
        QCOMPARE(rowsOf(db(), QStringLiteral("Religion")), (QStringList{"BUDDHIST|buddhist|Y|1"}));
    }

    // The same 30 that QuickAddCode uses as its limit for a code.
    void codeSize() { QCOMPARE(CodeTables().CodeSize(db()), 30); }
};

// Runs on a QCoreApplication without a window system, which is enough because no test here makes a
// widget.
QTEST_GUILESS_MAIN(TestCodeTableService)
#include "tst_codetableservice.moc"
