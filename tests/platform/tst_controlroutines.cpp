// The control routines on real widgets: the section filter of ClearControls and
// SetControlsEnableProperty, what each kind of control gets, list cells by caption, durations,
// selection on focus and safe focusing.

#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using platform::DatePicker;
using platform::ListView;
using platform::MaskedEdit;

namespace {

// The moment the form's pickers start with. It has to differ from the fake clock's fixedNow, or a
// picker reset to the present could not be told from one left alone.
const QDateTime Earlier(QDate(2001, 5, 6), QTime(7, 8));

// The parent owns the widget, and the object name is what the control routines match their section
// and exclusion texts against. The widget joins a layout only if the parent already has one, so a
// container must get its layout before its first child is added.
template <typename T> T* add(QWidget* parent, const QString& name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// Builds one element of a control array: "fraRecords" with index 2 becomes an object named
// "fraRecords_2" whose "index" property is 2. ControlName is expected to give back "fraRecords"
// and ControlIndex the number. The layout is made here so that add() can place children in the
// frame at once.
QFrame* arrayFrame(QWidget* parent, const QString& name, int index) {
    auto* frame = add<QFrame>(parent, QStringLiteral("%1_%2").arg(name).arg(index));
    frame->setProperty("index", index);
    new QVBoxLayout(frame);
    return frame;
}

// A window with a control array of two frames (elements 2 and 3), a plain frame and a frame array
// element nested in element 2, a frame of its own, a tab control and loose controls.
struct Form {
    // Owns every widget below through Qt's parent chain; the raw pointers are valid just as long
    // as the Form that holds them.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* tbName;
    QLineEdit* tbNote;
    // Named so that it is a part of "tbNote", which the exclusion test relies on.
    QLineEdit* Note;
    QLineEdit *tbA2, *tbA3, *tbInner, *tbNestedArray, *tbOther;
    QComboBox *combDrop2, *combList2;
    MaskedEdit* mebPhone2;
    // dtpDate2 has no check box and so cannot be empty, while the two optional pickers can.
    // Clearing is expected to treat them differently.
    DatePicker *dtpDate2, *dtpOptional2, *dtpOptional3;
    QCheckBox *cbFlag2, *cbFlag3;
    QPlainTextEdit* tbMemo2;
    ListView* lvList2;
    QLabel* lblCaption2;
    QPushButton* butGo2;
    QGroupBox* fraInner;
    QTabWidget* tabs;

    Form() {
        window->setObjectName(QStringLiteral("frmTest"));
        new QVBoxLayout(window.get());
        tbName = add<QLineEdit>(window.get(), QStringLiteral("tbName"));
        tbNote = add<QLineEdit>(window.get(), QStringLiteral("tbNote"));
        Note = add<QLineEdit>(window.get(), QStringLiteral("Note"));
        QFrame* f2 = arrayFrame(window.get(), QStringLiteral("fraRecords"), 2);
        tbA2 = add<QLineEdit>(f2, QStringLiteral("tbA2"));
        combDrop2 = add<QComboBox>(f2, QStringLiteral("combDrop2"));
        // Editable, so its text can be blanked. combList2 below stays a plain drop-down list,
        // which clearing must not touch.
        combDrop2->setEditable(true);
        combDrop2->addItems({QStringLiteral("ONE"), QStringLiteral("TWO")});
        combList2 = add<QComboBox>(f2, QStringLiteral("combList2"));
        combList2->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        mebPhone2 = add<MaskedEdit>(f2, QStringLiteral("mebPhone2"));
        // The mask goes in before the value; the ten digits set further down fill its ten places,
        // and "_" is the character shown for an empty place.
        mebPhone2->setMask(QStringLiteral("(999) 999-9999;_"));
        dtpDate2 = add<DatePicker>(f2, QStringLiteral("dtpDate2"));
        dtpOptional2 = add<DatePicker>(f2, QStringLiteral("dtpOptional2"));
        dtpOptional2->setCheckBoxShown(true);
        cbFlag2 = add<QCheckBox>(f2, QStringLiteral("cbFlag2"));
        tbMemo2 = add<QPlainTextEdit>(f2, QStringLiteral("tbMemo2"));
        lvList2 = add<ListView>(f2, QStringLiteral("lvList2"));
        lblCaption2 = add<QLabel>(f2, QStringLiteral("lblCaption2"));
        butGo2 = add<QPushButton>(f2, QStringLiteral("butGo2"));
        fraInner = add<QGroupBox>(f2, QStringLiteral("fraInner"));
        new QVBoxLayout(fraInner);
        tbInner = add<QLineEdit>(fraInner, QStringLiteral("tbInner"));
        // An array element with index 0 inside the element with index 2. A call for index 2 must
        // pass it over although it lies within the section.
        QFrame* nested = arrayFrame(f2, QStringLiteral("fraNested"), 0);
        tbNestedArray = add<QLineEdit>(nested, QStringLiteral("tbNestedArray"));
        QFrame* f3 = arrayFrame(window.get(), QStringLiteral("fraRecords"), 3);
        tbA3 = add<QLineEdit>(f3, QStringLiteral("tbA3"));
        cbFlag3 = add<QCheckBox>(f3, QStringLiteral("cbFlag3"));
        dtpOptional3 = add<DatePicker>(f3, QStringLiteral("dtpOptional3"));
        dtpOptional3->setCheckBoxShown(true);
        auto* other = add<QGroupBox>(window.get(), QStringLiteral("fraOther"));
        new QVBoxLayout(other);
        tbOther = add<QLineEdit>(other, QStringLiteral("tbOther"));
        tabs = add<QTabWidget>(window.get(), QStringLiteral("sstTabs"));
        // The pages are created without a parent because addTab hands them to the tab control.
        tabs->addTab(new QWidget, QStringLiteral("One"));
        tabs->addTab(new QWidget, QStringLiteral("Two"));

        // All the line edits get the same text, so a test can tell a cleared box (empty) from an
        // untouched one ("text") without knowing which box it is.
        for (QLineEdit* box : {tbName, tbNote, Note, tbA2, tbA3, tbInner, tbNestedArray, tbOther})
            box->setText(QStringLiteral("text"));
        // A combo box selects its first item by itself when items are added, so the second is
        // chosen here: "No" in combList2 later proves that it was neither cleared nor set back to
        // the start.
        combDrop2->setCurrentIndex(1);
        combList2->setCurrentIndex(1);
        mebPhone2->setValue(QStringLiteral("5551234567"));
        for (DatePicker* p : {dtpDate2, dtpOptional2, dtpOptional3})
            p->setDateTime(Earlier);
        cbFlag2->setChecked(true);
        cbFlag3->setChecked(true);
        tbMemo2->setPlainText(QStringLiteral("memo"));
        lblCaption2->setText(QStringLiteral("caption"));
        // Leaves the second page in front, so that ResetTabsTo0 has something to change.
        tabs->setCurrentIndex(1);
    }
};

} // namespace

// Each test builds its own widgets, so no test depends on what another left behind. The only
// shared state is the fake clock, which is installed before each test function and which the
// expected "now" values are read from.
class TestControlRoutines : public QObject {
    Q_OBJECT

    platform::FakeSystemServices m_clock;

private slots:
    // Qt Test runs init before and cleanup after every test function, and for each data row as
    // well. The clock must be in place before a routine asks for the present, and its pointer is
    // withdrawn before the test object, which owns it, is destroyed.
    void init() { platform::setSystemServices(&m_clock); }
    void cleanup() { platform::setSystemServices(nullptr); }

    void controlsAreFoundWithTheirArrays() {
        Form f;
        const QList<QWidget*> controls = WindowControls(f.window.get());
        QVERIFY(controls.contains(f.tbInner));
        QVERIFY(controls.contains(f.dtpOptional2));
        // The parts of a composite control are no controls of their own.
        QVERIFY(!controls.contains(f.dtpOptional2->checkBox()));
        // An editable combo box holds a line edit as a child widget; a plain search for children
        // would find it and treat it as a second control.
        QVERIFY(!controls.contains(f.combDrop2->lineEdit()));
        QWidget* element = f.tbA3->parentWidget();
        QCOMPARE(ControlName(element), QStringLiteral("fraRecords"));
        QCOMPARE(ControlIndex(element), std::optional<int>(3));
        // The index belongs to the frame alone. A control inside an element has none of its own
        // and is tied to the array through its container.
        QCOMPARE(ControlIndex(f.tbA3), std::nullopt);
        // The container is the nearest enclosing frame, here fraInner and not the array element
        // around it; a loose control falls back to the window. The cast gives both sides of
        // QCOMPARE the same type.
        QCOMPARE(ControlContainer(f.tbInner, f.window.get()), static_cast<QWidget*>(f.fraInner));
        QCOMPARE(ControlContainer(f.tbName, f.window.get()), f.window.get());
        QCOMPARE(KindOf(f.mebPhone2), ControlKind::MaskedEdit);
        QCOMPARE(KindOf(f.tbMemo2), ControlKind::RichTextBox);
        QCOMPARE(KindOf(f.lblCaption2), ControlKind::Other);
    }

    void clearingOneElementOfAFrameArray() {
        Form f;
        // The arguments after the window are the section's name, the exclusion text and the array
        // index. An empty exclusion text leaves nothing out.
        ClearControls(f.window.get(), QStringLiteral("fraRecords"), QString(), 3);
        QCOMPARE(f.tbA3->text(), QString());
        QVERIFY(!f.cbFlag3->isChecked());
        // A picker with a check box is cleared to null, not to the present.
        QVERIFY(f.dtpOptional3->isNull());
        // Element 2 and everything else keep their values.
        QCOMPARE(f.tbA2->text(), QStringLiteral("text"));
        QVERIFY(f.cbFlag2->isChecked());
        QCOMPARE(f.dtpOptional2->value(), QVariant(Earlier));
        QCOMPARE(f.tbName->text(), QStringLiteral("text"));
    }

    void clearingGivesEachKindItsEmptyValue() {
        Form f;
        ClearControls(f.window.get(), QStringLiteral("fraRecords"), QString(), 2);
        QCOMPARE(f.tbA2->text(), QString());
        QCOMPARE(f.combDrop2->currentText(), QString());
        QCOMPARE(f.combList2->currentText(), QStringLiteral("No")); // a drop-down list is left alone
        QCOMPARE(f.mebPhone2->value(), QString());
        // Clearing takes the digits but must keep the mask, so the display falls back to the bare
        // pattern with its blanks.
        QCOMPARE(f.mebPhone2->inputMask(), QStringLiteral("(999) 999-9999;_"));
        QCOMPARE(f.mebPhone2->displayText(), QStringLiteral("(___) ___-____"));
        // Without a check box there is no empty state, so the picker gets the clock's present
        // instead.
        QCOMPARE(f.dtpDate2->value(), QVariant(m_clock.fixedNow));
        QVERIFY(f.dtpOptional2->isNull());
        QVERIFY(!f.dtpOptional2->checkBox()->isChecked());
        QVERIFY(!f.cbFlag2->isChecked());
        QCOMPARE(f.tbMemo2->toPlainText(), QString());
        QCOMPARE(f.lblCaption2->text(), QStringLiteral("caption"));
        // A plain frame inside the section is cleared; an array element nested there is not.
        QCOMPARE(f.tbInner->text(), QString());
        QCOMPARE(f.tbNestedArray->text(), QStringLiteral("text"));
        // Element 3 and the rest of the window are untouched.
        QCOMPARE(f.tbA3->text(), QStringLiteral("text"));
        QCOMPARE(f.tbOther->text(), QStringLiteral("text"));
        QCOMPARE(f.tbName->text(), QStringLiteral("text"));
    }

    // A control is spared when its name occurs anywhere in the exclusion text, regardless of case.
    // The search runs that way round: "tbNote" is found in "TBNOTE tbOther", and so is the shorter
    // "Note", but "tbName" is not and gets cleared.
    void theExclusionTextIsASubstringTest() {
        Form f;
        ClearControls(f.window.get(), QString(), QStringLiteral("TBNOTE tbOther"), 0);
        QCOMPARE(f.tbName->text(), QString());
        QCOMPARE(f.tbNote->text(), QStringLiteral("text"));
        QCOMPARE(f.Note->text(), QStringLiteral("text")); // "Note" is a part of "TBNOTE"
        QCOMPARE(f.tbOther->text(), QStringLiteral("text"));
        // With any container, controls of array elements other than the index are skipped.
        QCOMPARE(f.tbA2->text(), QStringLiteral("text"));
        QCOMPARE(f.tbA3->text(), QStringLiteral("text"));
    }

    void enablingASection() {
        Form f;
        const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
        const QColor entry = QApplication::palette().color(QPalette::Active, QPalette::Base);
        // If the two colours were the same in the current style, the colour checks below would
        // pass whatever the routine did.
        QVERIFY(face != entry);
        const QColor labelBase = f.lblCaption2->palette().color(QPalette::Base);
        SetControlsEnableProperty(f.window.get(), false, QStringLiteral("fraRecords"), QString(), 2);
        // The element type is spelled out because the pointers are of different classes and a bare
        // brace list could not be deduced.
        for (QWidget* w :
             std::initializer_list<QWidget*>{f.tbA2, f.combDrop2, f.mebPhone2, f.lvList2, f.tbMemo2}) {
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
            // The Active group is named because a disabled widget's palette would otherwise answer
            // with its Disabled colours. Entry controls take on the button colour when they are
            // disabled.
            QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), face);
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{f.butGo2, f.cbFlag2, f.dtpDate2, f.fraInner, f.tbInner}) {
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        }
        // The grey background is for entry controls only; a button is disabled but keeps its own
        // colours.
        QCOMPARE(f.butGo2->palette().color(QPalette::Active, QPalette::Base), labelBase);
        // The label sits in the same frame as the disabled controls. That it is still enabled
        // shows that the controls are switched off one by one and not through the frame, since Qt
        // disables all children of a disabled parent.
        QVERIFY(f.lblCaption2->isEnabled());
        QVERIFY(f.tbA3->isEnabled());
        // The exclusion text works for enabling too: tbA2 stays disabled from the first call,
        // while the combo box is enabled and gets its entry colour back.
        SetControlsEnableProperty(f.window.get(), true, QStringLiteral("fraRecords"), QStringLiteral("tbA2"),
                                  2);
        QVERIFY(!f.tbA2->isEnabled());
        QVERIFY(f.combDrop2->isEnabled());
        QCOMPARE(f.combDrop2->palette().color(QPalette::Active, QPalette::Base), entry);
    }

    void selectingTheWholeEntry() {
        QLineEdit box;
        box.setMaxLength(30);
        box.setText(QStringLiteral("Smith"));
        SelectText(&box);
        QCOMPARE(box.selectionStart(), 0);
        QCOMPARE(box.selectedText(), QStringLiteral("Smith"));

        QPlainTextEdit longRich;
        // Eleven characters are left unselected in a plain text edit, while the two of "Hi" below
        // are selected. The line edit and the combo box select their whole text.
        longRich.setPlainText(QStringLiteral("eleven char"));
        SelectText(&longRich);
        QVERIFY(!longRich.textCursor().hasSelection());
        QPlainTextEdit shortRich;
        shortRich.setPlainText(QStringLiteral("Hi"));
        SelectText(&shortRich);
        QCOMPARE(shortRich.textCursor().selectedText(), QStringLiteral("Hi"));

        QComboBox combo;
        combo.setEditable(true);
        combo.setEditText(QStringLiteral("ABC"));
        SelectText(&combo);
        QCOMPARE(combo.lineEdit()->selectedText(), QStringLiteral("ABC"));
    }

    void entryBoxesSelectOnFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(QStringLiteral("first"));
        auto* second = new QLineEdit(QStringLiteral("second"));
        layout->addWidget(first);
        layout->addWidget(second);
        SelectTextOnFocus(second);
        window.show();
        // Focus events reach a widget only in the active window, so the test must wait for
        // activation before it moves the focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY(second->hasFocus());
        QTRY_COMPARE(second->selectedText(), QStringLiteral("second"));
        // A click puts the caret first; the selection follows once the click is done.
        first->setFocus();
        // The click lands near the left edge, where it would leave only a caret, so a full
        // selection must come from the routine.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(3, second->height() / 2));
        QTRY_COMPARE(second->selectedText(), QStringLiteral("second"));
        // Keys typed straight after Tab are kept, however fast they come.
        first->setFocus();
        // The X replaces the selected "second". A selection that ran late, in processEvents, would
        // then mark the "x", and Y would overwrite it, leaving "y" instead of "xy".
        QTest::keyClick(first, Qt::Key_Tab);
        QTest::keyClick(second, Qt::Key_X);
        QCoreApplication::processEvents();
        QTest::keyClick(second, Qt::Key_Y);
        QCOMPARE(second->text(), QStringLiteral("xy"));
        // Keys typed straight after a click, before the program has got round to the click's end
        // (it was busy), replace the text, and all of them are kept.
        second->setText(QStringLiteral("Paris"));
        first->setFocus();
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(3, second->height() / 2));
        // The keys arrive before the event loop runs again. The first must replace "Paris", and no
        // later selection may swallow the letters already typed.
        QTest::keyClicks(second, QStringLiteral("Dover"));
        QCoreApplication::processEvents();
        QCOMPARE(second->text(), QStringLiteral("Dover"));
    }

    void upperCasingAState() {
        QLineEdit state;
        state.setText(QStringLiteral("ny"));
        // setText leaves the caret at the end, so it is moved to the front first; position 2
        // afterwards is then the work of UpperCaseText.
        state.setCursorPosition(0);
        UpperCaseText(&state);
        QCOMPARE(state.text(), QStringLiteral("NY"));
        QCOMPARE(state.cursorPosition(), 2);
    }

    void listCellsByCaption() {
        ListView list;
        list.addColumn(QStringLiteral("ID"), 0);
        list.addColumn(QStringLiteral("Date Entered"));
        list.addRow({QStringLiteral("11"), QStringLiteral("01/02/2024")});
        list.addRow({QStringLiteral("12"), QStringLiteral("03/04/2024")});
        // Captions are matched regardless of case and columns count from 0, with -1 for an unknown
        // caption. Rows in GetLVData count from 1, so row 2 is the one with ID "12".
        QCOMPARE(GetLVColIndex(&list, QStringLiteral("date entered")), 1);
        QCOMPARE(GetLVColIndex(&list, QStringLiteral("ID")), 0);
        QCOMPARE(GetLVColIndex(&list, QStringLiteral("Missing")), -1);
        QCOMPARE(GetLVData(&list, 2, QStringLiteral("id")), QStringLiteral("12"));
        QCOMPARE(GetLVData(&list, 1, QStringLiteral("Date Entered")), QStringLiteral("01/02/2024"));
        // The three ways to miss a cell: an unknown caption, a row after the last of two, and row
        // 0, which lies before the first. All must raise the same error.
        for (const auto& [index, caption] :
             {std::pair{1, QStringLiteral("Missing")}, std::pair{3, QStringLiteral("ID")},
              std::pair{0, QStringLiteral("ID")}}) {
            try {
                GetLVData(&list, index, caption);
                QFAIL("no error for a cell that does not exist");
            } catch (const platform::Error& e) {
                QCOMPARE(e.number(), 35600L);
                QCOMPARE(e.description(), QStringLiteral("Error In GetLVData\r\nIndex out of bounds"));
            }
        }
    }

    void durationsAsMinutes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("hours") << "2h"
                               << "120";
        QTest::newRow("upper-case hours") << "3H"
                                          << "180";
        QTest::newRow("fraction with a blank") << "1.5 h"
                                               << "90";
        // A day counts as 24 hours: 2 × 24 × 60 = 2880.
        QTest::newRow("days") << "2d"
                              << "2880";
        QTest::newRow("minutes") << "45"
                                 << "45";
        QTest::newRow("no number") << "abc"
                                   << "0";
        QTest::newRow("empty") << ""
                               << "0";
        // A number with no unit is taken as minutes already, and its fraction is not rounded away.
        QTest::newRow("fraction kept") << "2.5"
                                       << "2.5";
        QTest::newRow("blanks inside the number") << "1 5 min"
                                                  << "15";
        // 0.1 has no exact binary form, so this also checks that 0.1 × 60 is written as a plain
        // "6".
        QTest::newRow("tenth of an hour") << "0.1 hours"
                                          << "6";
        // The text contains both an "h" and a "d"; read as days it would give 1440.
        QTest::newRow("hours win over days") << "1 hour a day"
                                             << "60";
    }
    void durationsAsMinutes() {
        QFETCH(QString, typed);
        QFETCH(QString, minutes);
        QLineEdit box;
        box.setText(typed);
        // MinuteField writes its result back into the box it reads from.
        MinuteField(&box);
        QCOMPARE(box.text(), minutes);
    }

    void yesAndNo() {
        // The second argument decides how an unticked box reads: "No" when true, an empty text
        // when false. A ticked box is "Yes" even with false.
        QCOMPARE(CheckBoxToYesNo(0, true), QStringLiteral("No"));
        QCOMPARE(CheckBoxToYesNo(0, false), QString());
        QCOMPARE(CheckBoxToYesNo(1, false), QStringLiteral("Yes"));
        QCheckBox grayed;
        grayed.setTristate(true);
        grayed.setCheckState(Qt::PartiallyChecked);
        // Any state but unticked counts as yes, the grayed one included.
        QCOMPARE(CheckBoxToYesNo(&grayed, false), QStringLiteral("Yes"));
        QCOMPARE(YesNoToFlag(QStringLiteral("Yes")), short(1));
        // "y" alone is enough, in either case; an empty text counts as no.
        QCOMPARE(YesNoToFlag(QStringLiteral("y")), short(1));
        QCOMPARE(YesNoToFlag(QStringLiteral("YES")), short(1));
        QCOMPARE(YesNoToFlag(QStringLiteral("No")), short(0));
        QCOMPARE(YesNoToFlag(QString()), short(0));
    }

    void resettingPickersAndTabs() {
        Form f;
        // Takes no section or index, so the pickers of both array elements are reset in one call.
        ResetDTPControls(f.window.get());
        QCOMPARE(f.dtpDate2->value(), QVariant(m_clock.fixedNow));
        QVERIFY(f.dtpOptional2->isNull());
        QVERIFY(f.dtpOptional3->isNull());
        // A null picker still holds a date underneath, and that one is moved to the present as
        // well, away from Earlier.
        QCOMPARE(f.dtpOptional3->dateTime(), m_clock.fixedNow);
        ResetTabsTo0(f.window.get());
        QCOMPARE(f.tabs->currentIndex(), 0);
    }

    void focusingSafely() {
        Form f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->showMinimized();
        QTRY_VERIFY(f.window->isMinimized());
        // Called on a minimized window, which it must restore first.
        FocusControl(f.window.get(), f.tbOther);
        QVERIFY(!f.window->isMinimized());
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Called again now that the window is active, because only then can the box really hold
        // the focus.
        FocusControl(f.window.get(), f.tbOther);
        QTRY_VERIFY(f.tbOther->hasFocus());
        f.tbName->setEnabled(false);
        FocusControl(f.window.get(), f.tbName); // nothing happens, nothing is raised
        QVERIFY(f.tbOther->hasFocus());
        // Passing no window and no control must do nothing and not crash.
        FocusControl(nullptr, nullptr);
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestControlRoutines)
#include "tst_controlroutines.moc"
