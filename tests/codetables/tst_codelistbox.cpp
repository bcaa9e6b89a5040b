// The code-list box: its fill, its leave check and the quick-add question, driven by mouse and keys
// on a small window.
#include "CodeTableFixture.h"
#include "EventsHandled.h"
#include "RealClick.h"

#include "codetables/CodeListBox.h"
#include "codetables/data/CodeTableService.h"
#include "platform/ui/BoxTip.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputGuards.h"
#include "platform/ui/LeaveCheck.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "ui_PromotedCodeListBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QtTest>

using codetablefixture::rowsOf;
using platform::db::Connection;
namespace mb = platform::mb;

namespace {

// A window as a record section has it: a code-list box, an entry box, a command and a Cancel.
struct Window {
    QWidget window;
    CodeListBox* box;
    QLineEdit* other;
    QPushButton* save;
    QPushButton* cancel;
    int saves = 0;

    explicit Window(Connection& db) {
        auto* layout = new QVBoxLayout(&window);
        box = new CodeListBox(&window);
        box->setObjectName(QStringLiteral("combEthnic"));
        // What a promoted box in a .ui file gets: dynamic properties set by name.
        box->setProperty("systemType", QStringLiteral("Ethnic"));
        box->setConnection(&db);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("tbOther"));
        save = new QPushButton(QStringLiteral("&Save"), &window);
        cancel = new QPushButton(QStringLiteral("Cance&l"), &window);
        layout->addWidget(box);
        layout->addWidget(other);
        layout->addWidget(save);
        layout->addWidget(cancel);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        platform::LeaveCheck::exempt(cancel);
        box->reload(QString());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
    }

    void type(const QString& text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
};

const QString Question = QStringLiteral("'X-RAY TECH' was not found.  Quick Add");

// Answers the question and, while it is open, tries what a user or a command could do then: move
// the focus and run the check again.
class ReenteringDialogs : public platform::ScriptedDialogs {
public:
    QWidget* focusTo = nullptr;
    CodeListBox* box = nullptr;
    bool checkedInside = true;
    bool checkingInside = false;
    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override {
        checkingInside = platform::LeaveCheck::isChecking();
        if (focusTo)
            focusTo->setFocus();
        if (box)
            checkedInside = box->checkEntry() && CodeListBox::checkFocused();
        return ScriptedDialogs::messageBox(text, style, caption);
    }
};

} // namespace

class TestCodeListBox : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    Connection& db() { return m_db->connection(); }

private slots:
    void initTestCase() { platform::installInputGuards(); }
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        codetablefixture::fill(db());
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().PrefConfirmQuickAdd = 1;
    }
    void cleanup() {
        m_db.reset();
        session().AppTitle.clear();
        session().PrefConfirmQuickAdd = 1;
    }

    void fillsWithoutCompletionOrInsertion() {
        platform::ScopedScriptedDialogs boxes;
        Window w(db());
        QCOMPARE(w.box->systemType(), QStringLiteral("Ethnic"));
        QVERIFY(w.box->isEditable());
        QVERIFY(!w.box->completer());
        QCOMPARE(w.box->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(w.box->count(), 3);
        QCOMPARE(w.box->currentText(), QString());

        // Typing the start of a code completes nothing; Enter adds nothing to the items.
        QTest::keyClicks(w.box->lineEdit(), QStringLiteral("CAU"));
        QCOMPARE(w.box->currentText(), QStringLiteral("CAU"));
        QTest::keyClick(w.box->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.box->count(), 3);

        w.box->reload(QStringLiteral("ASIAN"));
        QCOMPARE(w.box->currentText(), QStringLiteral("ASIAN"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Leaving by a click: the question names the upper-cased text; Yes stores the code in proper
    // case, refills the box and keeps the typed text; the focus moves on.
    void clickAwayYesAdds() {
        platform::ScopedScriptedDialogs boxes;
        boxes.answers.enqueue(mb::IdYes);
        Window w(db());
        QSignalSpy added(w.box, &CodeListBox::codeAdded);
        w.type(QStringLiteral("x-ray tech"));
        codetablefixture::realClick(w.other);

        QCOMPARE(boxes.texts(), QStringList{Question});
        QCOMPARE(boxes.last().style, mb::YesNo | mb::Question);
        QCOMPARE(boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("X-ray Tech|X-ray Tech|N|1")));
        QCOMPARE(w.box->currentText(), QStringLiteral("X-RAY TECH"));
        QCOMPARE(w.box->count(), 4);
        QVERIFY(w.box->findText(QStringLiteral("X-ray Tech")) >= 0);
        QTRY_VERIFY(w.other->hasFocus());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("X-ray Tech"));
    }

    // No keeps the focus in the box with the upper-cased text, and the clicked command never acts.
    void clickAwayNoKeepsFocus() {
        platform::ScopedScriptedDialogs boxes;
        boxes.answers.enqueue(mb::IdNo);
        Window w(db());
        const QStringList before = rowsOf(db(), QStringLiteral("Ethnic"));
        w.type(QStringLiteral("x-ray tech"));
        codetablefixture::realClick(w.save);

        QCOMPARE(boxes.texts(), QStringList{Question});
        QCOMPARE(w.saves, 0);
        QVERIFY(w.box->hasFocus());
        QCOMPARE(w.box->currentText(), QStringLiteral("X-RAY TECH"));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")), before);

        // The same by Tab, and by the command's access key.
        boxes.answers.enqueue(mb::IdNo);
        QTest::keyClick(w.box->lineEdit(), Qt::Key_Tab);
        QVERIFY(w.box->hasFocus());
        boxes.answers.enqueue(mb::IdNo);
        QTest::keyClick(&w.window, Qt::Key_S, Qt::AltModifier);
        // An access key presses its button and clicks it a moment later: the key has been handled
        // once no button is down and nothing it set going is left.
        QVERIFY(testsupport::waitUntilEventsHandled());
        QTRY_VERIFY(!w.save->isDown());
        QVERIFY(testsupport::waitUntilEventsHandled());
        QCOMPARE(w.saves, 0);
        QVERIFY(w.box->hasFocus());
        QCOMPARE(boxes.shown.size(), 3);

        // Cancel runs no check.
        codetablefixture::realClick(w.cancel);
        QCOMPARE(boxes.shown.size(), 3);
        QVERIFY(w.cancel->hasFocus());
    }

    // The press that led to the question does what it was for once Yes lets the focus go, and
    // nothing of the question is left over: the next press acts at once, whether or not the
    // release of the first ever came (on screen it goes to the question's box).
    void aClickThatAskedActsOnceAfterYes() {
        platform::ScopedScriptedDialogs boxes;
        boxes.answers.enqueue(mb::IdYes);
        Window w(db());
        w.type(QStringLiteral("x-ray tech"));
        codetablefixture::realClick(w.save);
        QTRY_COMPARE(w.saves, 1);
        QVERIFY(w.save->hasFocus());
        QVERIFY(!w.save->isDown());
        codetablefixture::realClick(w.save);
        QCOMPARE(w.saves, 2);
        QCOMPARE(boxes.shown.size(), 1);

        // The release lost to the box: only the press reaches the window.
        boxes.answers.enqueue(mb::IdYes);
        w.box->setFocus();
        w.type(QStringLiteral("new tech"));
        QWindow* top = w.window.windowHandle();
        QTest::mousePress(top, Qt::LeftButton, {}, w.save->mapTo(&w.window, w.save->rect().center()));
        QTRY_COMPARE(w.saves, 3);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        codetablefixture::realClick(w.save);
        QCOMPARE(w.saves, 4);
        QCOMPARE(boxes.shown.size(), 2);
    }

    void validAndBlankEntriesPass_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("live code in lower case") << "asian"
                                                 << "ASIAN";
        QTest::newRow("apostrophe") << "don't call"
                                    << "DON'T CALL";
        QTest::newRow("blank") << "   "
                               << "   ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void validAndBlankEntriesPass() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        platform::ScopedScriptedDialogs boxes;
        Window w(db());
        w.box->setEditText(typed);
        codetablefixture::realClick(w.save);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(w.box->currentText(), shown);
        QCOMPARE(w.saves, 1);
        QVERIFY(w.save->hasFocus());
    }

    // A blank box is accepted without any look-up: even a list that cannot be read is no matter.
    void blankNeedsNoLookup() {
        platform::ScopedScriptedDialogs boxes;
        Window w(db());
        db().execute(QStringLiteral("Drop Table CodeTable"));
        w.box->setEditText(QStringLiteral("  "));
        QVERIFY(w.box->checkEntry());
        QVERIFY(boxes.shown.isEmpty());
    }

    void withoutConfirmationAddsAtOnce() {
        platform::ScopedScriptedDialogs boxes;
        session().PrefConfirmQuickAdd = 0;
        Window w(db());
        w.type(QStringLiteral("new one"));
        QTest::keyClick(w.box->lineEdit(), Qt::Key_Tab);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("New One|New One|N|1")));
        QCOMPARE(w.box->currentText(), QStringLiteral("NEW ONE"));
        QVERIFY(!w.box->hasFocus());
    }

    // A box handed a session works on that session's connection, asks as that session's "Confirm
    // Quick Add" says and titles the question with that session's title: the session in use (here
    // with no connection open and confirmation off) has no say.
    void followsTheSessionItIsHanded() {
        platform::ScopedScriptedDialogs boxes;
        Session other;
        other.connection().open(m_db->path(), testsupport::TestKey);
        other.AppTitle = QStringLiteral("Other Title");
        other.PrefConfirmQuickAdd = 1;
        session().PrefConfirmQuickAdd = 0;
        CodeListBox box(QStringLiteral("Ethnic"));
        box.setSession(other);
        box.reload(QString());
        QCOMPARE(box.count(), 3);

        boxes.answers.enqueue(mb::IdYes);
        box.setEditText(QStringLiteral("x-ray tech"));
        QVERIFY(box.checkEntry());
        QCOMPARE(boxes.texts(), QStringList{Question});
        QCOMPARE(boxes.last().caption, std::optional<QString>(QStringLiteral("Other Title")));
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic")).contains(QStringLiteral("X-ray Tech|X-ray Tech|N|1")));
    }

    // A code removed from its list: the one the record holds is not asked about while the box shows
    // it; typed, it is named as removed and comes back only on Yes (unchanged, without a copy),
    // whatever "Confirm Quick Add" says.
    void removedCode() {
        platform::ScopedScriptedDialogs boxes;
        session().PrefConfirmQuickAdd = 0;
        const QString removed = QStringLiteral("'OLD CODE' ") + RemovedCodeQuestion;
        {
            Window held(db());
            held.box->showHeld(QStringLiteral("OLD CODE"));
            QVERIFY(held.box->checkEntry());
            codetablefixture::realClick(held.save);
            QCOMPARE(held.saves, 1);
            QVERIFY(boxes.shown.isEmpty());
            // Once the box was cleared (a row done with), the same text is asked about as any other.
            held.box->setEditText(QString());
            held.box->setEditText(QStringLiteral("old code"));
            boxes.answers.enqueue(mb::IdNo);
            QVERIFY(!held.box->checkEntry());
            QCOMPARE(boxes.texts(), QStringList{removed});
            boxes.shown.clear();
        }
        Window w(db());
        w.type(QStringLiteral("old code"));
        boxes.answers.enqueue(mb::IdNo);
        codetablefixture::realClick(w.save);
        QCOMPARE(boxes.texts(), QStringList{removed});
        QCOMPARE(w.saves, 0);
        QVERIFY(w.box->hasFocus());
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")).filter(QStringLiteral("Old")),
                 QStringList{QStringLiteral("Old Code|Old description|Y|0")});
        boxes.answers.enqueue(mb::IdYes);
        QVERIFY(w.box->checkEntry());
        QCOMPARE(boxes.texts(), QStringList(2, removed));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")).filter(QStringLiteral("Old")),
                 QStringList{QStringLiteral("Old Code|Old description|Y|1")});
        QCOMPARE(w.box->currentText(), QStringLiteral("OLD CODE"));
    }

    // A box holds no more than a code, and no more than its column: what is typed beyond stays out
    // with the tip of every full box, and the list gets what the box shows. A code of the list
    // longer than the box holds is not offered: chosen, it would be stored cut.
    void holdsWhatItsColumnHolds() {
        platform::ScopedScriptedDialogs boxes;
        Window w(db());
        QCOMPARE(w.box->holds(), 30);
        w.box->setColumn(QStringLiteral("FamilyContact"), QStringLiteral("Relationship"));
        QCOMPARE(w.box->holds(), 20);
        QCOMPARE(w.box->lineEdit()->maxLength(), 20);
        w.type(QStringLiteral("great-grandstepdaughter")); // 23 characters
        QCOMPARE(w.box->currentText(), QStringLiteral("great-grandstepdaugh"));
        QCOMPARE(platform::ShownBoxTipText(), platform::BoxHoldsAtMost.arg(20));
        boxes.answers.enqueue(mb::IdYes);
        QVERIFY(w.box->checkEntry());
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("'GREAT-GRANDSTEPDAUGH' was not found.  Quick Add")});
        QVERIFY(rowsOf(db(), QStringLiteral("Ethnic"))
                    .contains(QStringLiteral("Great-grandstepdaugh|Great-grandstepdaugh|N|1")));
        QCOMPARE(w.box->currentText(), QStringLiteral("GREAT-GRANDSTEPDAUGH"));

        db().execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                    "Values ('Ethnic', 'Twenty-One Characters', 'Long', 'N')"));
        w.box->reload();
        QCOMPARE(w.box->findText(QStringLiteral("Twenty-One Characters")), -1);
        QVERIFY(w.box->findText(QStringLiteral("Great-grandstepdaugh")) >= 0);
    }

    // The explicit check for commands that take no focus; the question itself moves the focus and
    // tries to check again: nothing is asked twice.
    void explicitCheckAndReentry() {
        ReenteringDialogs boxes;
        platform::setDialogs(&boxes);
        Window w(db());
        boxes.focusTo = w.other;
        boxes.box = w.box;
        boxes.answers.enqueue(mb::IdNo);
        w.type(QStringLiteral("x-ray tech"));
        QVERIFY(!CodeListBox::checkFocused());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.checkingInside);
        QVERIFY(!boxes.checkedInside);
        QVERIFY(w.box->hasFocus());
        QVERIFY(!platform::LeaveCheck::isChecking());

        boxes.focusTo = nullptr;
        boxes.box = nullptr;
        boxes.answers.enqueue(mb::IdYes);
        QVERIFY(w.box->checkEntry());
        QCOMPARE(boxes.shown.size(), 2);
        platform::setDialogs(nullptr);

        // No code-list box holds the focus: nothing to check.
        w.other->setFocus();
        QVERIFY(CodeListBox::checkFocused());
    }

    // A box promoted from a QComboBox in a form file takes its list from the form, and holds a code.
    void promotedFromForm() {
        platform::ScopedScriptedDialogs boxes;
        QWidget form;
        Ui::PromotedCodeListBox ui;
        ui.setupUi(&form);
        QCOMPARE(ui.combReligion->systemType(), QStringLiteral("Religion"));
        QCOMPARE(ui.combReligion->holds(), 30);
        QVERIFY(ui.combReligion->upperCaseOnLeave());
        ui.combReligion->setConnection(&db());
        ui.combReligion->reload(QString());
        QCOMPARE(ui.combReligion->count(), 1);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!ui.combReligion->completer());
        ui.combReligion->setFocus();
        ui.combReligion->setEditText(QStringLiteral("buddhist"));
        codetablefixture::realClick(ui.tbNext);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(ui.combReligion->currentText(), QStringLiteral("BUDDHIST"));
        QTRY_VERIFY(ui.tbNext->hasFocus());
    }

    // A list that cannot be read when the box is left: the code-table service's failing check is
    // reported in an untitled box under its own name; the check stops at the next step that fails,
    // reported under the box's name; nothing is stored, and the focus goes on.
    void unreadableListIsReportedStepByStep() {
        platform::ScopedScriptedDialogs boxes;
        session().PrefConfirmQuickAdd = 0;
        Window w(db());
        db().execute(QStringLiteral("Alter Table CodeTable Rename To Elsewhere"));
        w.type(QStringLiteral("asian"));
        codetablefixture::realClick(w.other);
        QStringList steps;
        for (const auto& shown : boxes.shown) {
            QCOMPARE(shown.style, int(mb::Critical));
            steps << shown.text.section(QStringLiteral(" In "), 1).section(QLatin1Char('\r'), 0, 0) +
                         QLatin1Char('|') + shown.caption.value_or(QStringLiteral("(none)"));
        }
        QCOMPARE(steps, (QStringList{QStringLiteral("IsValidCode|"),
                                     QStringLiteral("combEthnic_Validate|Kestrova Home")}));
        db().execute(QStringLiteral("Alter Table Elsewhere Rename To CodeTable"));
        QCOMPARE(rowsOf(db(), QStringLiteral("Ethnic")).size(), 4);
        QTRY_VERIFY(w.other->hasFocus());
    }

    // A failure of the check is reported under the box's name and lets the focus go.
    void failureLetsTheFocusGo() {
        platform::ScopedScriptedDialogs boxes;
        Window w(db());
        w.box->setSystemType(QString());
        w.type(QStringLiteral("anything"));
        codetablefixture::realClick(w.other);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unexpected Error 9999 In combEthnic_Validate")));
        QTRY_VERIFY(w.other->hasFocus());
    }
};

QTEST_MAIN(TestCodeListBox)
#include "tst_codelistbox.moc"
