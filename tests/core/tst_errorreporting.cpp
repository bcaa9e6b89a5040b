// Reporting an error: the ErrorLog row written before the box, the table created when missing,
// the chain of procedures, a failing log shown first, no key in a box or the log, the handler trap,
// and unfinished entries shown on their tab.

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "schema/TableBuilder.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/RegAPI.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

using platform::Error;
using platform::db::Recordset;

namespace {

// Counts the ErrorLog rows at the moment each box shows.
class CountingDialogs : public platform::ScopedScriptedDialogs {
public:
    // One entry for each box, in the order shown. -1 stands for no open connection or no log
    // table, which keeps that case apart from 0, an existing but empty log.
    QVector<int> rowsWhenShown;
    // Counts before handing on to the scripted dialogs, so the entry tells what was in the log
    // when the box was asked for. A report that wrote its row only after the box would give one
    // less.
    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override {
        auto& c = SharedConnection();
        rowsWhenShown << (c.isOpen() && c.tableExists(QStringLiteral("ErrorLog"))
                              ? c.scalar(QStringLiteral("Select Count(*) From ErrorLog")).toInt()
                              : -1);
        return ScriptedDialogs::messageBox(text, style, caption);
    }
};

} // namespace

// Every test starts from a fresh temporary database with no log table, a known user and a known
// program title. The shared connection is opened by the tests that need it, so the others show
// what reporting does without a database. Most tests read the result in two places: the recorded
// boxes and the rows of ErrorLog.
class TestErrorReporting : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    // One object for the whole run: init installs its address and cleanup takes it away again. A
    // value put in it, such as fixedNow, is still there for the tests that follow.
    platform::FakeSystemServices m_system;

    // Left out of init because the test of the time before log-in needs the connection closed.
    void connect() { SharedConnection().open(m_db->path(), testsupport::TestKey); }

private slots:
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        // The settings files lie in the temporary database's folder, which also decides where the
        // fallback log file is expected.
        CRegAPI::SetStoreFiles(m_db->filePath(QStringLiteral("machine.ini")),
                               m_db->filePath(QStringLiteral("user.ini")));
        platform::setSystemServices(&m_system);
        session().CurrentUserID = QStringLiteral("Smith");
        session().AppTitle = QStringLiteral("Kestrova Home");
    }
    void cleanup() {
        // Undoes init in reverse order, so the temporary database and its folder go last, after
        // everything that refers to them.
        session().reset();
        platform::setSystemServices(nullptr);
        CRegAPI::SetStoreFiles({}, {});
        m_db.reset();
    }

    void beforeLogInTheBoxShowsAndNothingIsLogged() {
        CountingDialogs dialogs;
        ReportError(QStringLiteral("cmdContinue_Click"), 3024, QStringLiteral("Could not find file."),
                    QString(), true, 16);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("Unexpected Error 3024 In cmdContinue_Click\r\n\r\nCould not find file."));
        QCOMPARE(dialogs.last().style, 16);
        QCOMPARE(dialogs.last().caption,
                 std::optional<QString>(QString())); // an empty title, not the program's name
        // The box came although there was no log to write to: a missing connection must not keep
        // an error from being shown.
        QCOMPARE(dialogs.rowsWhenShown, QVector<int>{-1});
    }

    void theFirstReportCreatesTheLogAndWritesItsRow() {
        connect();
        // Makes sure that the table found later was created by the report itself.
        QVERIFY(!SharedConnection().tableExists(QStringLiteral("ErrorLog")));
        CountingDialogs dialogs;
        ReportError(QStringLiteral("butSave_Click"), 3022, QStringLiteral("The changes were not successful."),
                    session().AppTitle, session().ErrorReportFlag, 16);
        // The row is there before the box shows.
        QCOMPARE(dialogs.rowsWhenShown, QVector<int>{1});
        QCOMPARE(dialogs.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        // The query needs no condition, since the log holds just this one row.
        Recordset row(SharedConnection(), QStringLiteral("Select * From ErrorLog"));
        QCOMPARE(row.value(QStringLiteral("UserID")).toString(), QStringLiteral("Smith"));
        QCOMPARE(row.value(QStringLiteral("ComputerName")).toString(), QStringLiteral("TESTPC"));
        QCOMPARE(row.value(QStringLiteral("KVPVersion")).toString(), ProgramVersion());
        QVERIFY(QRegularExpression(QStringLiteral("^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$"))
                    .match(ProgramVersion())
                    .hasMatch());
        QCOMPARE(row.value(QStringLiteral("SubName")).toString(), QStringLiteral("butSave_Click"));
        QCOMPARE(row.value(QStringLiteral("ErrorNumber")).toLongLong(), 3022);
        QCOMPARE(row.value(QStringLiteral("ErrorDescription")).toString(),
                 QStringLiteral("The changes were not successful."));
        // Braces around 36 characters: 32 upper-case hexadecimal digits and the 4 hyphens between
        // their groups.
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                    .match(row.value(QStringLiteral("GUID")).toString())
                    .hasMatch());
        QVERIFY(!row.value(QStringLiteral("DateEntered")).isNull());
        // Each report is one more row.
        ReportError(QStringLiteral("Form_Load"), 5, QString(), session().AppTitle, session().ErrorReportFlag,
                    16);
        // The inner parentheses are needed: the macro would otherwise take the comma between 1 and
        // 2 as the start of another argument.
        QCOMPARE(dialogs.rowsWhenShown, (QVector<int>{1, 2}));
    }

    void longTextsAreCutToTheirColumns() {
        connect();
        session().CurrentUserID =
            QStringLiteral("Alexandra-Montgomery-Smithers"); // 29 characters, the log keeps 10
        CountingDialogs dialogs;
        // Ten characters more than the 50 that the log keeps of a procedure's name.
        const QString procedure = QString(60, QLatin1Char('p'));
        ReportError(procedure, 5, QStringLiteral("x"), session().AppTitle, session().ErrorReportFlag, 16);
        QCOMPARE(dialogs.rowsWhenShown, QVector<int>{1}); // no log-failure box first
        QCOMPARE(dialogs.shown.size(), 1);
        Recordset row(SharedConnection(), QStringLiteral("Select UserID, SubName From ErrorLog"));
        // Nine letters and the hyphen make the ten characters kept.
        QCOMPARE(row.value(QStringLiteral("UserID")).toString(), QStringLiteral("Alexandra-"));
        QCOMPARE(row.value(QStringLiteral("SubName")).toString(), procedure.left(50));
    }

    // The error passes two routines on its way out. SetFields puts its line before "Field too
    // small.", then UpdateRecord puts its own before that, so the outermost routine stands first.
    // The number stays that of the original error, 3163.
    void theBoxListsTheChainOfProcedures() {
        connect();
        CreateErrorLog(SharedConnection());
        CountingDialogs dialogs;
        const auto inner = [] {
            platform::passingOn(QStringLiteral("SetFields"), [] {
                throw Error(platform::dberr::FieldTooSmall, QStringLiteral("Field too small."));
            });
        };
        try {
            platform::passingOn(QStringLiteral("UpdateRecord"), inner);
        } catch (const Error& e) {
            // The handler's own name is not part of the chain; it goes into the first line of the
            // box and the SubName column.
            ReportError(QStringLiteral("comSave_Click"), e, session().AppTitle, session().ErrorReportFlag,
                        16);
        }
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("Unexpected Error 3163 In comSave_Click\r\n\r\n"
                                "Error In UpdateRecord\r\nError In SetFields\r\nField too small."));
        // The log stores the chain without the box's first line, which holds the number and the
        // handler's name.
        QCOMPARE(
            SharedConnection().scalar(QStringLiteral("Select ErrorDescription From ErrorLog")).toString(),
            QStringLiteral("Error In UpdateRecord\r\nError In SetFields\r\nField too small."));
    }

    // Passing an error on: the context each routine gives it, and what becomes of the rest.
    void passingOnAddsItsContext_data() {
        QTest::addColumn<int>("context");
        QTest::addColumn<int>("kind");
        // The column is a long, so the plain numbers below carry an L: Qt Test does not accept an
        // int for it.
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("description");
        // context: 0 a procedure's name, 1 the print routines' words, 2 a prefix of one's own;
        // kind: 0 a database error, 1 an unfinished entry, 2 a standard exception.
        QTest::newRow("name") << 0 << 0 << 3022L << QStringLiteral("Error In Save\r\nDuplicate.");
        // A procedure's name is not added to an unfinished entry, so the user reads the plain
        // request; a prefix of one's own, in the last row, is added even there.
        QTest::newRow("name, unfinished entry unchanged")
            << 0 << 1 << platform::ValidationError << QStringLiteral("Please enter a Name");
        // A standard exception has no number of its own: it leaves as an Error with ProgramError
        // and its what() text as the description.
        QTest::newRow("name, standard exception")
            << 0 << 2 << platform::ProgramError << QStringLiteral("Error In Save\r\nbad index");
        // Differs from the first row only in the small "in", the wording of errorIn.
        QTest::newRow("print words") << 1 << 0 << 3022L << QStringLiteral("Error in Save\r\nDuplicate.");
        QTest::newRow("own prefix, unfinished entry too")
            << 2 << 1 << platform::ValidationError << QStringLiteral("Unexpected: Please enter a Name");
    }
    void passingOnAddsItsContext() {
        QFETCH(int, context);
        QFETCH(int, kind);
        QFETCH(long, number);
        QFETCH(QString, description);
        // Every path throws, yet the return type is int, so passingOn wraps a body with a result
        // here, as in the last check of the test.
        const auto body = [kind]() -> int {
            if (kind == 0)
                throw Error(3022, QStringLiteral("Duplicate."));
            if (kind == 1)
                throw Error(platform::ValidationError, QStringLiteral("Please enter a Name"));
            throw std::out_of_range("bad index");
        };
        try {
            const QString save = QStringLiteral("Save");
            if (context == 0)
                platform::passingOn(save, body);
            else if (context == 1)
                platform::passingOn(platform::errorIn(save), body);
            else
                platform::passingOn(platform::prefixedWith(QStringLiteral("Unexpected: ")), body);
            // Reached only if passingOn swallowed the error; without it such a row would pass with
            // nothing compared.
            QFAIL("the error did not leave");
        } catch (const Error& e) {
            // Only an Error is caught here, so a standard exception that came through unconverted
            // would not reach these comparisons.
            QCOMPARE(e.number(), number);
            QCOMPARE(e.description(), description);
        }
        // A body that ends gives its value through.
        QCOMPARE(platform::passingOn(QStringLiteral("Save"), [] { return 7; }), 7);
    }

    // A log row the database refuses goes to the log file beside the user's settings instead; the
    // log is never the subject of a box of its own: the error's one box shows, as always.
    void aLogThatCannotBeWrittenGoesToTheFileWithoutABox() {
        connect();
        CreateErrorLog(SharedConnection());
        CountingDialogs dialogs;
        // The table refuses every row.
        SharedConnection().execute(QStringLiteral("Create Trigger refuse Before Insert On ErrorLog "
                                                  "Begin Select Raise(Abort, 'log refused'); End"));
        // A fixed clock, so that the time column of the file can be compared as text.
        m_system.fixedNow = QDateTime(QDate(2026, 1, 15), QTime(9, 30));
        ReportError(QStringLiteral("butDelete_Click"), 91, QStringLiteral("Object variable\r\nnot set"),
                    session().AppTitle, true, 16);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text,
                 QStringLiteral("Unexpected Error 91 In butDelete_Click\r\n\r\nObject variable\r\nnot set"));
        // The refused insert left nothing behind, so the entry is in the file only.
        QCOMPARE(SharedConnection().scalar(QStringLiteral("Select Count(*) From ErrorLog")).toInt(), 0);
        // init put user.ini in this folder, and the fallback file has to follow it there.
        QCOMPARE(ErrorLogFallbackPath(), m_db->filePath(QStringLiteral("ErrorLog.txt")));
        QFile file(ErrorLogFallbackPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line although the description holds a line break: the break is written as " | ",
        // which keeps one entry to one line.
        QCOMPARE(lines.size(), 1);
        const QStringList columns = lines.first().split(QLatin1Char('\t'));
        // Tabs part the columns, so the count also shows that no field brought a tab of its own
        // into the line.
        QCOMPARE(columns.size(), 7);
        QCOMPARE(columns[0], QStringLiteral("2026-01-15 09:30:00"));
        QCOMPARE(columns[1], QStringLiteral("Smith"));
        QCOMPARE(columns[4], QStringLiteral("butDelete_Click"));
        QCOMPARE(columns[5], QStringLiteral("91"));
        QCOMPARE(columns[6], QStringLiteral("Object variable | not set"));
        // Neither the group nor others may read the file, since it holds user names and error
        // texts. The mask leaves just these two bits, and both must be off.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The next one is added below it.
        ReportError(QStringLiteral("comSave_Click"), 13, QStringLiteral("Type mismatch"), session().AppTitle,
                    true, 16);
        QCOMPARE(dialogs.shown.size(), 2);
        // The file is still open and was read to its end, so it is read again from the start. Each
        // entry ends with a line feed: two of them mean that the second report was appended and
        // did not replace the first.
        file.seek(0);
        QCOMPARE(QString::fromUtf8(file.readAll()).count(QLatin1Char('\n')), 2);
    }

    void anErrorInATransactionIsLoggedAfterTheRollback() {
        connect();
        auto& c = SharedConnection();
        // Created before the transaction begins, so that the rollback takes back the row but not
        // the table.
        c.execute(QStringLiteral("Create Table Work (ID INTEGER PRIMARY KEY, Name VARCHAR(10))"));
        platform::ScopedScriptedDialogs dialogs;
        c.beginTransaction();
        try {
            c.execute(QStringLiteral("Insert Into Work (Name) Values (?)"), {QStringLiteral("half done")});
            throw Error(platform::ProgramError, QStringLiteral("Error in Update DB"));
        } catch (const Error& e) {
            // The rollback has to come before the report. A log row written inside the open
            // transaction would be undone together with the half-done work.
            c.rollback();
            ReportError(QStringLiteral("butSave_Click"), e, session().AppTitle, session().ErrorReportFlag,
                        16);
        }
        QCOMPARE(c.transactionLevel(), 0);
        // The two counts belong together: the work is gone and its error is kept.
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Work")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From ErrorLog")).toInt(), 1);
    }

    void noKeyReachesABoxOrTheLog() {
        connect();
        platform::ScopedScriptedDialogs dialogs;
        // The text carries one value twice, behind a "Password=" label and bare in another letter
        // case, and a second value after the word "library". Masking the labelled one alone would
        // not be enough.
        ReportError(QStringLiteral("butCompressDB_Click"), 3031,
                    QStringLiteral(
                        "Not a valid password: Password=QX_rune_2908; or QX_RUNE_2908; library QWzrkTB2861"),
                    session().AppTitle, true, 16);
        const QString logged =
            SharedConnection().scalar(QStringLiteral("Select ErrorDescription From ErrorLog")).toString();
        // The box and the log are checked alike, because a text masked in one could still stand in
        // full in the other.
        for (const QString& text : {dialogs.last().text, logged}) {
            // Ignoring case covers both spellings of the first value with one check.
            QVERIFY2(!text.contains(QStringLiteral("rune_2908"), Qt::CaseInsensitive), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("QWzrkTB2861")), qPrintable(text));
            // The label and the semicolon stay and only the value gives way to asterisks, so the
            // message can still be understood.
            QVERIFY(text.contains(QStringLiteral("Password=*****;")));
        }
    }

    // The handler trap: what each kind of error shows, and that nothing shows when the body ends.
    void theHandlerTrapShowsWhatItCaught_data() {
        // Kinds: 0 throws nothing, 1 a numbered error, 2 an unfinished entry, 3 a standard
        // exception.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("caption");
        QTest::newRow("body ends") << 0 << true << QString() << 0 << QString();
        QTest::newRow("error") << 1 << false
                               << QStringLiteral("Unexpected Error 3022 In butSave_Click\r\n\r\nNot saved.")
                               << 16 << QStringLiteral("Codes");
        // Unlike the errors around it, an unfinished entry shows its bare text, without number or
        // procedure, in the style 64 instead of 16, and under the session's title instead of the
        // one given to the trap.
        QTest::newRow("unfinished entry") << 2 << false << QStringLiteral("Please enter a Last Name") << 64
                                          << QStringLiteral("Later Title");
        QTest::newRow("standard exception")
            << 3 << false << QStringLiteral("Unexpected Error 9999 In butSave_Click\r\n\r\nout of range")
            << 16 << QStringLiteral("Codes");
    }
    void theHandlerTrapShowsWhatItCaught() {
        QFETCH(int, kind);
        QFETCH(bool, finished);
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, caption);
        platform::ScopedScriptedDialogs dialogs;
        QStringList steps;
        // The trap returns true when the body ends and false when it caught something. Its last
        // argument is called only after an error, before the report, which gives a window the
        // chance to roll back.
        const bool ran = HandleErrors(
            QStringLiteral("butSave_Click"), QStringLiteral("Codes"),
            [&] {
                // The notice of an unfinished entry takes the title as it is when the error comes.
                session().AppTitle = QStringLiteral("Later Title");
                if (kind == 1)
                    throw Error(3022, QStringLiteral("Not saved."));
                if (kind == 2)
                    throw Error(platform::ValidationError, QStringLiteral("Please enter a Last Name"));
                if (kind == 3)
                    throw std::out_of_range("out of range");
                // Reached only for kind 0; for the other kinds this step must be missing from the
                // list.
                steps << QStringLiteral("body ended");
            },
            [&] { steps << QStringLiteral("before report %1").arg(dialogs.shown.size()); });
        QCOMPARE(ran, finished);
        // When the body ends, the function for the error case must not run either, so "body ended"
        // is the only step.
        if (finished) {
            QVERIFY(dialogs.shown.isEmpty());
            QCOMPARE(steps, QStringList{QStringLiteral("body ended")});
            return;
        }
        // The number in the step is the count of boxes shown at that moment; 0 proves that the
        // function ran before the box.
        QCOMPARE(steps, QStringList{QStringLiteral("before report 0")}); // before anything shows
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.last().text, text);
        QCOMPARE(dialogs.last().style, style);
        QCOMPARE(dialogs.last().caption, std::optional<QString>(caption));
    }

    void theTrapWithoutATitleTakesTheProgramsTitleWhenTheErrorComes() {
        platform::ScopedScriptedDialogs dialogs;
        QVERIFY(!HandleErrors(QStringLiteral("Form_Load"), [] {
            // Changed inside the body, after the trap was entered: a title read at the call would
            // be the older one and fail the comparison below.
            session().AppTitle = QStringLiteral("Set By Log-In");
            throw Error(5, QStringLiteral("x"));
        }));
        QCOMPARE(dialogs.last().caption, std::optional<QString>(QStringLiteral("Set By Log-In")));
        // A body that ends gives true and adds no box, so the count stays at the one box from
        // before.
        QVERIFY(HandleErrors(QStringLiteral("Form_Load"), [] {}));
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void theTrapRollsBackBeforeTheLogRowIsWritten() {
        connect();
        auto& c = SharedConnection();
        c.execute(QStringLiteral("Create Table Work (ID INTEGER PRIMARY KEY, Name VARCHAR(10))"));
        CountingDialogs dialogs;
        // This form takes no title but does take the function for the error case.
        HandleErrors(
            QStringLiteral("butSave_Click"),
            [&] {
                c.beginTransaction();
                c.execute(QStringLiteral("Insert Into Work (Name) Values (?)"),
                          {QStringLiteral("half done")});
                throw Error(platform::ProgramError, QStringLiteral("Error in Update DB"));
            },
            [&] { c.rollback(); });
        // Level 0 and an empty Work table show that the rollback function ran and took effect.
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Work")).toInt(), 0);
        // The row was there when the box showed, and the next check finds it still there at the
        // end. Had it been written before the rollback, it would have gone with the transaction.
        QCOMPARE(dialogs.rowsWhenShown, QVector<int>{1});
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From ErrorLog")).toInt(), 1);
    }

    // A write refused because another connection holds the database: whichever way a window reports
    // it (the handler trap, with or without a title and a rollback, or ReportError itself), it is an
    // information box in words under the window's title, after the rollback, and no log row (the log
    // would be refused as well, after another wait).
    void aBusyDatabaseIsToldAsInformationEverywhere_data() {
        // The path picks the branch in the test: 0 and 1 go through the two forms of the trap, 2
        // catches the error itself.
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("trap with a title and a rollback") << 0 << QStringLiteral("Codes");
        // No title is given on this path, so the one that init put in the session is expected.
        QTest::newRow("trap with the program's title") << 1 << QStringLiteral("Kestrova Home");
        QTest::newRow("ReportError from a window's own catch") << 2 << QStringLiteral("Codes");
    }
    void aBusyDatabaseIsToldAsInformationEverywhere() {
        QFETCH(int, path);
        QFETCH(QString, caption);
        connect();
        auto& c = SharedConnection();
        c.execute(QStringLiteral("Create Table Work (ID INTEGER PRIMARY KEY, Name VARCHAR(10))"));
        // Made before the lock is taken, so that the count at the end has a table to read and an
        // empty log means that no row was written.
        CreateErrorLog(c);
        // No waiting: the refused write fails at once, where a longer timeout would hold up each
        // of the three rows.
        c.setBusyTimeout(0);
        platform::db::Connection other;
        other.openSameAs(c);
        // An immediate transaction takes the write lock as it begins, so the other connection
        // already holds the database before the shared one tries to write.
        other.beginTransaction(platform::db::Connection::Begin::Immediate);
        other.execute(QStringLiteral("Insert Into Work (Name) Values ('theirs')"));

        CountingDialogs dialogs;
        QStringList steps;
        const auto write = [&] {
            c.beginTransaction();
            c.execute(QStringLiteral("Insert Into Work (Name) Values ('mine')"));
        };
        const auto rollback = [&] {
            // Notes how many boxes had shown when the rollback ran, which fixes the order of the
            // two.
            steps << QStringLiteral("rollback %1").arg(dialogs.shown.size());
            c.rollbackAll();
        };
        if (path == 0) {
            QVERIFY(!HandleErrors(QStringLiteral("butSave_Click"), caption, write, rollback));
        } else if (path == 1) {
            QVERIFY(!HandleErrors(QStringLiteral("comSave_Click"), write, rollback));
        } else {
            // ReportError takes no rollback function, so a window with its own catch must roll
            // back first and report afterwards, as this branch does.
            try {
                write();
                QFAIL("the write went through");
            } catch (const Error& e) {
                // The refusal arrives under the program's own number for a file in use, not as a
                // general database error.
                QCOMPARE(e.number(), platform::dberr::FileInUse);
                rollback();
                // The style passed is 16, as for any error, yet the box must come out as
                // information: the busy case overrides what the caller asks for.
                ReportError(QStringLiteral("comSave_Click"), e, caption, session().ErrorReportFlag, 16);
            }
        }
        // Exactly one rollback, with no box shown before it, on each of the three paths.
        QCOMPARE(steps, QStringList{QStringLiteral("rollback 0")});
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(dialogs.texts(), QStringList{DatabaseBusyMessage()});
        QCOMPARE(dialogs.last().style, int(platform::mb::Information));
        QCOMPARE(dialogs.last().caption, std::optional<QString>(caption));
        // Ends the other transaction, so that its row becomes visible to the shared connection for
        // the last check.
        other.commit();
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From ErrorLog")).toInt(), 0);
        // The names are joined into one text, so a row left over from the refused write would show
        // beside "theirs".
        QCOMPARE(c.scalar(QStringLiteral("Select Group_Concat(Name) From Work")).toString(),
                 QStringLiteral("theirs"));
    }
};

// Runs without a graphical application: the scripted dialogs record the boxes, and no window is
// opened.
QTEST_GUILESS_MAIN(TestErrorReporting)
#include "tst_errorreporting.moc"
