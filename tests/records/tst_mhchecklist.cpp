// The check-list tab of the record window offscreen: categories, answer boxes, Set All, the note,
// and what the screen shows when a write fails.

#include "../core/WindowFixture.h"

#include "codetables/data/CodeTableService.h"
#include "records/RecordWindowHost.h"
#include "records/forRecords.h"
#include "services/ErrorHandler.h"
#include "services/PersonRecord.h"
#include "support/TabWalk.h"
#include "support/TestSupport.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

using platform::db::Connection;
using records::MHAnswerBox;
namespace mb = platform::mb;
using testsupport::control;
using testsupport::ProgramFolder;

namespace {

Connection& db() {
    return SharedConnection();
}

int number(const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(db().scalar(sql, params).toLongLong());
}

struct LoggedIn {
    ProgramFolder program;
    LoggedIn() {
        program.installCompleteDatabase();
        SharedConnection().open(program.databasePath(), DatabaseKey());
        session().CurrentUserID = QStringLiteral("Ann");
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().PrefConfirmQuickAdd = 1;
    }
    platform::ScriptedDialogs& boxes() { return program.boxes; }
    void at(const QDateTime& when) { program.system.fixedNow = when; }
};

int addPerson(const QString& first, const QString& last) {
    db().execute(QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Zed', ?, ?)"),
                 {first, last});
    const int id = number(QStringLiteral("Select Max(ID) From People"));
    records::LoadMHForNewCase(db(), id);
    return id;
}

// The code IDs of a list in the order the check-list shows them.
QVector<int> codesOf(const QString& kind) {
    QVector<int> ids;
    platform::db::Statement s(db(), "Select ID From CodeTable Where SystemType = ? Order By Description, ID",
                              {kind});
    while (s.step())
        ids << static_cast<int>(s.value(0).toLongLong());
    return ids;
}

int answer(int person, int code) {
    return number("Select Response From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                  {person, code});
}

QString modified(int person, int code) {
    return db()
        .scalar("Select DateModified From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                {person, code})
        .toDateTime()
        .toString("yyyy-MM-dd HH:mm:ss");
}

// A record window on the check-list tab.
struct CheckList {
    QPointer<forRecords> w;
    explicit CheckList(int peopleID) {
        w = new forRecords(session(), peopleID);
        w->Form_Load();
        w->show();
        control<QTabWidget>(w.data(), "sstRecords")->setCurrentIndex(records::TabMedicalHistoryCheckList);
    }
    ~CheckList() { delete w.data(); }
    template <typename T = QWidget> T* c(const QString& name) const { return control<T>(w.data(), name); }
    QListWidget* categories() const { return c<QListWidget>("lisMedicalHistoryCategory"); }
    QPlainTextEdit* note() const { return c<QPlainTextEdit>("tbMedicalHistoryNote"); }
    QString question() const { return c<QLabel>("labMedicalHistory")->text(); }
    MHAnswerBox* box(int i) const { return c<MHAnswerBox>(QStringLiteral("cbMedicalHistory_%1").arg(i)); }
    void choose(const QString& caption) const {
        const auto found = categories()->findItems(caption, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(caption));
        categories()->setCurrentItem(found.first());
    }
    QString chosen() const {
        return categories()->currentItem() ? categories()->currentItem()->text() : QString();
    }
    // The boxes on show, in their order.
    QList<MHAnswerBox*> shown() const {
        QList<MHAnswerBox*> boxes;
        for (int i = 0;; ++i) {
            MHAnswerBox* b = w->findChild<MHAnswerBox*>(QStringLiteral("cbMedicalHistory_%1").arg(i));
            if (!b || b->isHidden())
                return boxes;
            boxes << b;
        }
    }
    QVector<int> shownCodes() const {
        QVector<int> ids;
        for (MHAnswerBox* b : shown())
            ids << b->codeTableID();
        return ids;
    }
    // A click on the box's check mark, once the grid is laid out.
    void leftClick(int i) const {
        QCoreApplication::sendPostedEvents();
        QTest::mouseClick(box(i), Qt::LeftButton, {}, QPoint(6, box(i)->height() / 2));
    }
    void rightClick(int i) const {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), box(i)->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(box(i), &event);
    }
    void leaveNote() const {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(note(), &out);
    }
};

} // namespace

class TestMHCheckList : public QObject {
    Q_OBJECT

private slots:
    // A new person is saved as the tab opens and answers No to everything; "General" shows.
    void newPersonIsSavedAndShowsGeneral() {
        LoggedIn env;
        CheckList list(NewPeopleID);
        const int person = list.w->fPeopleID();
        QVERIFY(person > 0);
        QCOMPARE(number("Select Count(*) From People Where ID = ?", {person}), 1);
        QCOMPARE(number("Select Count(*) From MedicalHistory Where PeopleID = ? And Response = 0", {person}),
                 number("Select Count(*) From CodeTable Where SystemType Like 'MH%'"));
        QCOMPARE(list.categories()->count(), 20);
        QCOMPARE(list.chosen(), QStringLiteral("General"));
        QCOMPARE(list.shownCodes(), codesOf("MHGeneral"));
        for (MHAnswerBox* b : list.shown())
            QCOMPARE(b->checkState(), Qt::Unchecked);
        QCOMPARE(list.question(), QStringLiteral("Has this person ever had any of the above"));
        QVERIFY(env.boxes().shown.isEmpty());
    }

    // Each category shows its own codes (by description, removed ones too) with the stored answers,
    // its question and its note; switching writes nothing; a new visit of the tab shows "General".
    void choosingACategoryLoadsItsAnswers() {
        LoggedIn env;
        const int person = addPerson("Ada", "Lane");
        const QVector<int> family = codesOf("MHFamily");
        const QVector<int> skin = codesOf("MHSkin");
        db().execute("Update CodeTable Set Active = 0 Where ID = ?", {family.at(1)});
        db().execute("Update MedicalHistory Set Response = 1, DateModified = '2025-01-01 00:00:00' "
                     "Where PeopleID = ? And CodeTableID = ?",
                     {person, family.at(0)});
        db().execute("Update MedicalHistory Set Response = 2 Where PeopleID = ? And CodeTableID = ?",
                     {person, family.at(1)});
        db().execute(
            "Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHFamily', 'Father: diabetes')",
            {person});
        const int rows = number("Select Count(*) From MedicalHistory");

        CheckList list(person);
        list.choose("Family History");
        QCOMPARE(list.shownCodes(), family);
        QCOMPARE(list.box(0)->checkState(), Qt::Checked);
        QCOMPARE(list.box(1)->checkState(), Qt::PartiallyChecked); // its code was removed: still shown
        QCOMPARE(list.box(2)->checkState(), Qt::Unchecked);
        QCOMPARE(list.box(0)->text(),
                 db().scalar("Select Description From CodeTable Where ID = ?", {family.at(0)}).toString());
        QCOMPARE(list.question(), QStringLiteral("Has any blood relative ever had any of the above"));
        QCOMPARE(list.note()->toPlainText(), QStringLiteral("Father: diabetes"));

        list.choose("Skin");
        QCOMPARE(list.shownCodes(), skin);
        QCOMPARE(list.question(), QString());
        QCOMPARE(list.note()->toPlainText(), QString());
        for (MHAnswerBox* b : list.shown())
            QCOMPARE(b->checkState(), Qt::Unchecked);

        // Leaving the tab and coming back shows "General" again.
        control<QTabWidget>(list.w.data(), "sstRecords")->setCurrentIndex(records::TabMedications);
        control<QTabWidget>(list.w.data(), "sstRecords")
            ->setCurrentIndex(records::TabMedicalHistoryCheckList);
        QCOMPARE(list.chosen(), QStringLiteral("General"));
        QCOMPARE(list.shownCodes(), codesOf("MHGeneral"));

        QCOMPARE(number("Select Count(*) From MedicalHistory"), rows);
        QCOMPARE(number("Select Count(*) From MedicalHistory Where DateModified Is Not Null"), 1);
        QVERIFY(env.boxes().shown.isEmpty());
    }

    // Left click: No to Yes to No, Unknown to Yes; right click: Unknown. Each change is stored at once
    // with its time; a right click on Unknown stores nothing.
    void tickingWritesAtOnce() {
        LoggedIn env;
        const int person = addPerson("Bo", "Tick");
        const QVector<int> general = codesOf("MHGeneral");
        CheckList list(person);

        struct Step {
            const char* what;
            bool right;
            Qt::CheckState state;
            int stored;
            int minute; // the time of the step, which the stored answer carries when it changed
            int stampMinute;
        };
        const Step steps[] = {
            {"left click on No", false, Qt::Checked, 1, 1, 1},
            {"left click on Yes", false, Qt::Unchecked, 0, 2, 2},
            {"right click on No", true, Qt::PartiallyChecked, 2, 3, 3},
            {"right click on Unknown", true, Qt::PartiallyChecked, 2, 4, 3},
            {"left click on Unknown", false, Qt::Checked, 1, 5, 5},
            {"right click on Yes", true, Qt::PartiallyChecked, 2, 6, 6},
        };
        for (const Step& step : steps) {
            env.at(QDateTime(QDate(2026, 2, 1), QTime(9, step.minute)));
            step.right ? list.rightClick(3) : list.leftClick(3);
            QVERIFY2(list.box(3)->checkState() == step.state, step.what);
            QVERIFY2(answer(person, general.at(3)) == step.stored, step.what);
            QVERIFY2(modified(person, general.at(3)) ==
                         QStringLiteral("2026-02-01 09:%1:00").arg(step.stampMinute, 2, 10, QLatin1Char('0')),
                     step.what);
        }
        // Nothing else changed.
        QCOMPARE(number("Select Count(*) From MedicalHistory Where DateModified Is Not Null"), 1);
        QVERIFY(env.boxes().shown.isEmpty());

        // Answers of two categories survive closing the window and show in a new one.
        list.choose("Eyes");
        list.leftClick(0);
        list.w->comExit_Click();
        CheckList again(person);
        QCOMPARE(again.box(3)->checkState(), Qt::PartiallyChecked);
        again.choose("Eyes");
        QCOMPARE(again.box(0)->checkState(), Qt::Checked);
        QCOMPARE(answer(person, codesOf("MHEye").at(0)), 1);
    }

    // Set All changes the boxes of the category shown that differ, and stores only those.
    void setAllStoresOnlyWhatChanges() {
        LoggedIn env;
        const int person = addPerson("Cy", "All");
        const QVector<int> eyes = codesOf("MHEye");
        const QVector<int> ears = codesOf("MHEar");
        db().execute("Update MedicalHistory Set Response = 1 Where PeopleID = ? And CodeTableID In (?, ?)",
                     {person, eyes.at(0), ears.at(0)});
        db().execute("Update MedicalHistory Set Response = 2, DateModified = '2025-01-01 00:00:00' "
                     "Where PeopleID = ? And CodeTableID = ?",
                     {person, eyes.at(1)});
        CheckList list(person);
        list.choose("Eyes");

        env.at(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        control<QPushButton>(list.w.data(), "butSetAll_1")->click(); // Set All To Unknown
        for (MHAnswerBox* b : list.shown())
            QCOMPARE(b->checkState(), Qt::PartiallyChecked);
        for (int code : eyes)
            QCOMPARE(answer(person, code), 2);
        QCOMPARE(modified(person, eyes.at(1)), QStringLiteral("2025-01-01 00:00:00")); // already Unknown
        QCOMPARE(modified(person, eyes.at(0)), QStringLiteral("2026-03-01 08:00:00"));

        control<QPushButton>(list.w.data(), "butSetAll_0")->click(); // Set All To No
        for (MHAnswerBox* b : list.shown())
            QCOMPARE(b->checkState(), Qt::Unchecked);
        QCOMPARE(number("Select Count(*) From MedicalHistory m Join CodeTable c On c.ID = m.CodeTableID "
                        "Where m.PeopleID = ? And c.SystemType = 'MHEye' And m.Response <> 0",
                        {person}),
                 0);
        // Another category is untouched.
        QCOMPARE(answer(person, ears.at(0)), 1);
        QCOMPARE(number("Select Count(*) From MedicalHistory m Join CodeTable c On c.ID = m.CodeTableID "
                        "Where c.SystemType <> 'MHEye' And m.DateModified Is Not Null"),
                 0);
    }

    // Codes added to a list after the person was saved show as No (their row added as they show);
    // a category has as many boxes as codes, in a scrolling grid.
    void quickAddGrowsTheCategory() {
        LoggedIn env;
        const int person = addPerson("Di", "Grow");
        CheckList list(person);
        const int before = list.shown().size();

        QString code = QStringLiteral("AAA GROWN QUESTION");
        QString description = code;
        QVERIFY(CodeTables().QuickAddCode(db(), "MHGeneral", code, description));
        const int added =
            number("Select ID From CodeTable Where SystemType = 'MHGeneral' And Code = ?", {code});
        QCOMPARE(number("Select Count(*) From MedicalHistory Where CodeTableID = ?", {added}), 0);
        list.choose("Skin");
        list.choose("General");
        QCOMPARE(list.shown().size(), before + 1);
        QCOMPARE(list.box(0)->codeTableID(), added);
        QCOMPARE(list.box(0)->text(), QStringLiteral("Aaa Grown Question"));
        QCOMPARE(list.box(0)->checkState(), Qt::Unchecked);
        QCOMPARE(answer(person, added), 0);
        list.leftClick(0);
        QCOMPARE(answer(person, added), 1);

        // Far more codes than the old 33 boxes: every one shows and answers.
        for (int i = 0; i < 60; ++i)
            db().execute(
                "Insert Into CodeTable (SystemType, Code, Description, System) Values ('MHNose', ?, ?, 'N')",
                {QStringLiteral("N%1").arg(i), QStringLiteral("Nose question %1").arg(i + 100)});
        list.choose("Nose");
        const QVector<int> nose = codesOf("MHNose");
        QCOMPARE(list.shownCodes(), nose);
        QVERIFY(nose.size() > 60);
        // The answers run down three columns of eleven, one column after the other; the codes
        // beyond 33 go on in further blocks below.
        list.c<QWidget>("grdMedicalHistory")->layout()->activate();
        const auto at = [&](int i) { return list.box(i)->geometry().topLeft(); };
        for (int i = 1; i < nose.size(); ++i) {
            const int inBlock = i % 33;
            QCOMPARE(at(i).x(), at(inBlock / 11 * 11).x());
            if (i % 11 != 0)
                QVERIFY2(at(i).y() > at(i - 1).y(), qPrintable(QString::number(i)));
        }
        QCOMPARE(at(11).y(), at(0).y());
        QCOMPARE(at(22).y(), at(0).y());
        QVERIFY(at(0).x() < at(11).x() && at(11).x() < at(22).x());
        QCOMPARE(at(33).x(), at(0).x());
        QVERIFY(at(33).y() > at(10).y());
        QVERIFY(list.c<QScrollArea>("scrMedicalHistory")->isAncestorOf(list.box(nose.size() - 1)));
        list.leftClick(nose.size() - 1);
        QCOMPARE(answer(person, nose.last()), 1);
        // Back to a small category: the extra boxes hide.
        list.choose("Eyes");
        QCOMPARE(list.shown().size(), codesOf("MHEye").size());
        QVERIFY(list.box(nose.size() - 1)->isHidden());
        QVERIFY(env.boxes().shown.isEmpty());
    }

    // The note is stored under the category it was typed for, when its box is left or another
    // category is chosen, and shows again in a new window.
    void noteRoundTrip() {
        LoggedIn env;
        const int person = addPerson("Ed", "Note");
        {
            CheckList list(person);
            list.choose("Injuries");
            list.note()->setPlainText("Fell off a ladder, 2019");
            list.note()->document()->setModified(true);
            list.choose("Surgeries"); // the note goes with the category it was typed for
            QCOMPARE(list.note()->toPlainText(), QString());
            QTest::keyClicks(list.note(), "Appendix out");
            list.leaveNote();
            // An empty note on a category without one writes nothing.
            list.choose("Throat");
            QTest::keyClicks(list.note(), "x");
            QTest::keyClick(list.note(), Qt::Key_Backspace);
            list.leaveNote();
            list.w->comExit_Click();
        }
        auto noteOf = [&](const char* kind) {
            return db().scalar("Select Note From [Note] Where PeopleID = ? And SystemType = ?",
                               {person, kind});
        };
        QCOMPARE(noteOf("MHInjury").toString(), QStringLiteral("Fell off a ladder, 2019"));
        QCOMPARE(noteOf("MHSurgery").toString(), QStringLiteral("Appendix out"));
        QVERIFY(noteOf("MHThroat").isNull());
        QCOMPARE(number("Select Count(*) From [Note]"), 2);

        CheckList again(person);
        again.choose("Surgeries");
        QCOMPARE(again.note()->toPlainText(), QStringLiteral("Appendix out"));
        // Emptying a stored note keeps its row with an empty text.
        QTest::keyClick(again.note(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(again.note(), Qt::Key_Delete);
        again.choose("Injuries");
        QCOMPARE(again.note()->toPlainText(), QStringLiteral("Fell off a ladder, 2019"));
        QCOMPARE(noteOf("MHSurgery").toString(), QString(""));
        QVERIFY(!noteOf("MHSurgery").isNull());
        QVERIFY(env.boxes().shown.isEmpty());
    }

    // A note that cannot be stored is reported and stays in its box, so leaving it again stores it;
    // a note never takes more than 65000 characters.
    void noteFailureKeepsTheTextAndNotesHaveALimit() {
        LoggedIn env;
        const int person = addPerson("Fay", "Keep");
        CheckList list(person);
        db().execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.[Note] "
                     "BEGIN SELECT RAISE(ABORT, 'notes are locked'); END");
        QTest::keyClicks(list.note(), "Seen by Dr. Ames");
        list.leaveNote();
        QCOMPARE(env.boxes().shown.size(), 1);
        QVERIFY(env.boxes().last().text.contains(" In tbMedicalHistoryNote_LostFocus"));
        QCOMPARE(list.note()->toPlainText(), QStringLiteral("Seen by Dr. Ames"));
        QCOMPARE(number("Select Count(*) From [Note]"), 0);
        db().execute("DROP TRIGGER temp.refuse");
        list.leaveNote();
        QCOMPARE(
            db().scalar("Select Note From [Note] Where PeopleID = ? And SystemType = 'MHGeneral'", {person})
                .toString(),
            QStringLiteral("Seen by Dr. Ames"));

        list.note()->insertPlainText(QString(records::MHNoteMaxLength, QLatin1Char('x'))); // a paste
        QCOMPARE(list.note()->toPlainText().size(), records::MHNoteMaxLength);
        list.leaveNote();
        QCOMPARE(number("Select Length(Note) From [Note] Where PeopleID = ? And SystemType = 'MHGeneral'",
                        {person}),
                 records::MHNoteMaxLength);
        QCOMPARE(env.boxes().shown.size(), 1);
    }

    void failedWriteLeavesBoxAndDatabaseAgreeing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("byRightClick");
        QTest::newRow("write refused, left click") << "refuse" << false;
        QTest::newRow("write refused, right click") << "refuse" << true;
        QTest::newRow("answer row deleted meanwhile") << "deleted" << false;
    }
    // A failed write is reported, an answer row gone is not written again unasked, and the box shows
    // what the database holds.
    void failedWriteLeavesBoxAndDatabaseAgreeing() {
        QFETCH(QString, fault);
        QFETCH(bool, byRightClick);
        LoggedIn env;
        const int person = addPerson("Flo", "Fail");
        const QVector<int> general = codesOf("MHGeneral");
        CheckList list(person);
        // Stored meanwhile: an answer other than the one the click gives, so that the click writes.
        const int stored = byRightClick ? 1 : 2;
        db().execute("Update MedicalHistory Set Response = ? Where PeopleID = ? And CodeTableID = ?",
                     {stored, person, general.at(2)});
        if (fault == "refuse")
            db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.MedicalHistory "
                         "BEGIN SELECT RAISE(ABORT, 'answers are locked'); END");
        else
            db().execute("Delete From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                         {person, general.at(2)});

        // The answer stored meanwhile is another screen's: this click is asked about first, and Yes
        // keeps it. A row gone meanwhile is asked about adding again, and No adds nothing.
        env.boxes().answers.enqueue(fault == "refuse" ? mb::IdYes : mb::IdNo);
        byRightClick ? list.rightClick(2) : list.leftClick(2);

        if (fault == "refuse") {
            QCOMPARE(env.boxes().shown.size(), 2);
            QVERIFY(env.boxes().shown.first().text.startsWith("This answer was changed on another screen"));
            QVERIFY2(env.boxes().last().text.startsWith("Unexpected Error "),
                     qPrintable(env.boxes().last().text));
            QVERIFY(env.boxes().last().text.contains(" In cbMedicalHistory_Click"));
            QCOMPARE(number("Select Count(*) From ErrorLog Where SubName = 'cbMedicalHistory_Click'"), 1);
        } else {
            QCOMPARE(env.boxes().shown.size(), 1);
            QVERIFY2(env.boxes().last().text.startsWith("This answer was removed on another screen"),
                     qPrintable(env.boxes().last().text));
            QCOMPARE(number("Select Count(*) From ErrorLog"), 0);
        }
        if (fault == "refuse") {
            // It was shown as No; the database holds another answer, and so does the box now.
            QCOMPARE(answer(person, general.at(2)), stored);
            QCOMPARE(list.box(2)->checkState(), stored == 1 ? Qt::Checked : Qt::PartiallyChecked);
            QVERIFY(list.box(2)->isEnabled());
        } else {
            // No answer is held: the box shows none and takes none until the category shows again.
            QCOMPARE(number("Select Count(*) From MedicalHistory Where PeopleID = ? And CodeTableID = ?",
                            {person, general.at(2)}),
                     0);
            QCOMPARE(list.box(2)->checkState(), Qt::Unchecked);
            QVERIFY(!list.box(2)->isEnabled());
            list.choose("Skin");
            list.choose("General");
            QVERIFY(list.box(2)->isEnabled());
            QCOMPARE(answer(person, general.at(2)), 0);
        }
    }

    void anAnswerGivenOnAnotherScreenIsAskedAboutByItsName_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("stored"); // the answer the database holds afterwards
        QTest::addColumn<int>("shown");  // the answer the box shows afterwards
        // This window gives Unknown (a right click); another screen gave Yes meanwhile.
        QTest::newRow("Yes keeps this window's") << mb::IdYes << 2 << 2;
        QTest::newRow("No takes the other screen's") << mb::IdNo << 1 << 1;
        QTest::newRow("Cancel saves nothing and keeps this window's on show") << mb::IdCancel << 1 << 2;
    }
    // The question names the condition as the box shows it, with both answers, as every window names
    // its field; Cancel keeps the window's answer on show, as every window keeps its entry.
    void anAnswerGivenOnAnotherScreenIsAskedAboutByItsName() {
        QFETCH(int, reply);
        QFETCH(int, stored);
        QFETCH(int, shown);
        LoggedIn env;
        const int person = addPerson("Ada", "Ames");
        const QVector<int> general = codesOf("MHGeneral");
        CheckList list(person);
        const QString condition = list.box(2)->text();
        QVERIFY(!condition.isEmpty());
        db().execute("Update MedicalHistory Set Response = 1 Where PeopleID = ? And CodeTableID = ?",
                     {person, general.at(2)});
        env.boxes().answers.enqueue(reply);
        list.rightClick(2);
        QCOMPARE(env.boxes().shown.size(), 1);
        const QString asked = env.boxes().last().text;
        QVERIFY2(
            asked.contains(condition + QStringLiteral(": other screen \"Yes\", this window \"Unknown\"")),
            qPrintable(asked));
        QCOMPARE(answer(person, general.at(2)), stored);
        const auto stateOf = [](int response) {
            return response == 1 ? Qt::Checked : response == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
        };
        QCOMPARE(list.box(2)->checkState(), stateOf(shown));
        QVERIFY(list.box(2)->isEnabled());
        if (reply == mb::IdCancel) {
            // Given again, the answer is asked about again, and Yes stores it.
            env.boxes().answers.enqueue(mb::IdYes);
            list.rightClick(2);
            QCOMPARE(env.boxes().shown.size(), 2);
            QCOMPARE(answer(person, general.at(2)), 2);
            QCOMPARE(list.box(2)->checkState(), Qt::PartiallyChecked);
        }
    }

    // An answer Cancel left on show but not stored is marked as not saved, stays so when its category
    // shows again, and is asked about again at the next answer given here (to another condition)
    // and as the window closes: never stored, nor lost, without a word.
    void anUnsavedAnswerIsMarkedAndAskedAboutAgain_data() {
        QTest::addColumn<QString>("then"); // "another answer", "Set All" or "Close"
        QTest::addColumn<int>("reply");    // to the second question about it
        QTest::addColumn<int>("stored");   // what the database holds for it afterwards
        QTest::addColumn<bool>("unsaved"); // still marked as not saved
        QTest::addColumn<bool>("closed");
        QTest::newRow("another answer, Yes stores it")
            << "another answer" << mb::IdYes << 2 << false << false;
        QTest::newRow("another answer, No takes the other screen's")
            << "another answer" << mb::IdNo << 1 << false << false;
        QTest::newRow("another answer, Cancel again keeps it")
            << "another answer" << mb::IdCancel << 1 << true << false;
        QTest::newRow("Set All of another category, Yes stores it")
            << "Set All" << mb::IdYes << 2 << false << false;
        QTest::newRow("Close, Yes stores it and closes") << "Close" << mb::IdYes << 2 << false << true;
        QTest::newRow("Close, No takes the other screen's and closes")
            << "Close" << mb::IdNo << 1 << false << true;
        QTest::newRow("Close, Cancel keeps the window open") << "Close" << mb::IdCancel << 1 << true << false;
    }
    void anUnsavedAnswerIsMarkedAndAskedAboutAgain() {
        QFETCH(QString, then);
        QFETCH(int, reply);
        QFETCH(int, stored);
        QFETCH(bool, unsaved);
        QFETCH(bool, closed);
        LoggedIn env;
        const int person = addPerson("Ula", "Unsaved");
        const QVector<int> general = codesOf("MHGeneral");
        const QVector<int> skin = codesOf("MHSkin");
        CheckList list(person);
        const QString condition = list.box(2)->text();
        // Another screen answers Yes; this window gives Unknown, and the question is answered Cancel.
        db().execute("Update MedicalHistory Set Response = 1 Where PeopleID = ? And CodeTableID = ?",
                     {person, general.at(2)});
        env.boxes().answers.enqueue(mb::IdCancel);
        list.rightClick(2);
        QCOMPARE(env.boxes().shown.size(), 1);
        QCOMPARE(answer(person, general.at(2)), 1);
        QCOMPARE(list.box(2)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(list.box(2)->text(), condition + records::MHNotSavedMark);
        // Shown again with its category, it is still there, and still marked.
        list.choose("Skin");
        QVERIFY(!list.box(2)->text().endsWith(records::MHNotSavedMark));
        list.choose("General");
        QCOMPARE(list.box(2)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(list.box(2)->text(), condition + records::MHNotSavedMark);
        QCOMPARE(env.boxes().shown.size(), 1);

        env.boxes().answers.enqueue(reply);
        if (then == QLatin1String("another answer")) {
            list.leftClick(4);
            QCOMPARE(answer(person, general.at(4)), 1); // the new answer is stored all the same
        } else if (then == QLatin1String("Set All")) {
            list.choose("Skin");
            control<QPushButton>(list.w.data(), "butSetAll_1")->click();
            QCOMPARE(answer(person, skin.at(0)), 2);
            list.choose("General");
        } else {
            list.w->comExit_Click();
        }
        QCOMPARE(env.boxes().shown.size(), 2);
        const QString asked = env.boxes().last().text;
        QVERIFY2(
            asked.contains(condition + QStringLiteral(": other screen \"Yes\", this window \"Unknown\"")),
            qPrintable(asked));
        QCOMPARE(answer(person, general.at(2)), stored);
        if (closed) {
            QTRY_VERIFY(list.w.isNull());
            return;
        }
        QVERIFY(list.w->isVisible());
        QCOMPARE(list.box(2)->checkState(), stored == 1 && !unsaved ? Qt::Checked : Qt::PartiallyChecked);
        QCOMPARE(list.box(2)->text().endsWith(records::MHNotSavedMark), unsaved);
        // Clear Fields gives up what was not stored: the box shows what is.
        if (unsaved) {
            control<QPushButton>(list.w.data(), "comClearFields")->click();
            QCOMPARE(list.box(2)->checkState(), Qt::Checked);
            QCOMPARE(list.box(2)->text(), condition);
            list.w->comExit_Click();
            QTRY_VERIFY(list.w.isNull());
            QCOMPARE(env.boxes().shown.size(), 2);
        }
    }

    // Set All stops at its first failed write; what it stored before shows, the rest is unchanged.
    void setAllStopsAtAFailedWrite() {
        LoggedIn env;
        const int person = addPerson("Gil", "Stop");
        const QVector<int> eyes = codesOf("MHEye");
        QVERIFY(eyes.size() >= 3);
        CheckList list(person);
        list.choose("Eyes");
        db().execute(
            "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.MedicalHistory WHEN old.CodeTableID = " +
            QString::number(eyes.at(1)) + " BEGIN SELECT RAISE(ABORT, 'locked'); END");
        control<QPushButton>(list.w.data(), "butSetAll_1")->click();
        QCOMPARE(env.boxes().shown.size(), 1);
        QVERIFY(env.boxes().last().text.contains(" In butSetAll_Click"));
        for (int i = 0; i < eyes.size(); ++i) {
            const int stored = answer(person, eyes.at(i));
            QCOMPARE(stored, i == 0 ? 2 : 0);
            QCOMPARE(list.box(i)->response(), stored);
        }
    }

    // Clear Fields on this tab puts back what is stored; it never writes.
    void clearFieldsShowsTheStoredAnswers() {
        LoggedIn env;
        const int person = addPerson("Hal", "Clear");
        const QVector<int> general = codesOf("MHGeneral");
        db().execute("Update MedicalHistory Set Response = 1 Where PeopleID = ? And CodeTableID = ?",
                     {person, general.at(0)});
        db().execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHGeneral', 'kept')",
                     {person});
        CheckList list(person);
        control<QPushButton>(list.w.data(), "comClearFields")->click();
        QCOMPARE(list.box(0)->checkState(), Qt::Checked);
        QCOMPARE(list.note()->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(answer(person, general.at(0)), 1);
        QCOMPARE(number("Select Count(*) From MedicalHistory Where DateModified Is Not Null"), 0);
    }

    // A category added by the users is listed, but is not one of the check-list's: choosing it only
    // says so, and what was shown stays usable.
    void unknownCategorySaysNewSelection() {
        LoggedIn env;
        const int person = addPerson("Ida", "New");
        db().execute("Insert Into CodeTable (SystemType, Code, Description, System) "
                     "Values ('MedicalHistoryCategory', 'TEETH', 'Teeth', 'N')");
        CheckList list(person);
        QCOMPARE(list.categories()->count(), 21);
        list.choose("Eyes");
        const QVector<int> eyes = list.shownCodes();
        list.choose("Teeth");
        QCOMPARE(env.boxes().shown.size(), 1);
        QCOMPARE(env.boxes().last().text, QStringLiteral("New Selection Teeth"));
        QCOMPARE(env.boxes().last().style, platform::mb::OkOnly);
        QVERIFY(!env.boxes().last().caption.has_value()); // the program's name
        QCOMPARE(list.shownCodes(), eyes);
        list.leftClick(0);
        QCOMPARE(answer(person, eyes.at(0)), 1);
    }

    // Tab goes from the category list through the answers in the order of the list, down each column
    // and then the next column to the right, each once, and then to Set All To No, Set All To Unknown
    // and the note: for "General", whose answers fill three columns, and for a smaller category shown
    // after it.
    void tabTakesTheAnswersAsTheyStand() {
        LoggedIn env;
        const int person = addPerson("Ada", "Lane");
        CheckList list(person);
        list.w->resize(1200, 900);
        list.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.w));
        for (const QString& category : {QStringLiteral("General"), QStringLiteral("Skin")}) {
            list.choose(category);
            QCoreApplication::sendPostedEvents(); // the grid laid out
            const QList<MHAnswerBox*> shown = list.shown();
            QVERIFY(shown.size() > 1);
            if (category == QLatin1String("General"))
                QVERIFY(shown.last()->x() > shown.first()->x()); // in more than one column
            list.categories()->setFocus(Qt::TabFocusReason);
            const QVector<testsupport::KeyStop> stops =
                testsupport::walkByTab([&list](QWidget* reached) { return reached != list.note(); });
            QStringList names;
            for (const testsupport::KeyStop& stop : stops)
                names << stop.widget->objectName();
            QVERIFY2(stops.size() == shown.size() + 3, qPrintable(names.join(", ")));
            QCOMPARE(names.mid(shown.size()),
                     QStringList({"butSetAll_0", "butSetAll_1", "tbMedicalHistoryNote"}));
            QList<MHAnswerBox*> visited;
            for (int i = 0; i < shown.size(); ++i)
                visited << qobject_cast<MHAnswerBox*>(stops.at(i).widget.data());
            QCOMPARE(visited, shown);
            const testsupport::KeyStop start = testsupport::keyStop(list.categories());
            QVERIFY2(testsupport::againstLayout(start, stops.first()).isEmpty(),
                     qPrintable(testsupport::againstLayout(start, stops.first())));
            for (int i = 0; i + 1 < stops.size(); ++i)
                QVERIFY2(
                    testsupport::againstLayout(stops.at(i), stops.at(i + 1)).isEmpty(),
                    qPrintable(category + ": " + testsupport::againstLayout(stops.at(i), stops.at(i + 1))));
        }
        QVERIFY(env.boxes().shown.isEmpty());
    }
};

QTEST_MAIN(TestMHCheckList)
#include "tst_mhchecklist.moc"
