// A person who walks through the real program at random, with the keyboard and the mouse, under the
// window system itself (an X server of the test's own, with or without a window manager), and a
// ledger that checks after every step what must always hold wherever the keys went:
//
// - no key, click, shortcut or command reached a window that a modal window blocks;
// - at most one question is on the screen, and a question on the screen has the keys;
// - the keys are in a visible, enabled control of the active window; after a window or a pop-up
//   closed they are back in the control that held them before it opened, after a new window opened
//   in that window, after a tab was clicked on the first entry field of its page;
// - a marker typed after a step lands whole, once, in order, in the control that has the keys, and a
//   letter pressed with Alt that names nothing types nothing.
//
// The walk is seeded: KV_WALK_SEED (else a seed of its own, printed) and KV_WALK_STEPS. A failure
// prints its seed and the steps that led to it; the same seed walks the same way again.

#include "KeyLedger.h"
#include "RealProgram.h"

#include "../printing/RealReports.h"
#include "codetables/forSetup.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/TabRows.h"
#include "platform/ui/ToolkitInternals.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>
#include <random>

using namespace testsupport;
using namespace realprogram;
using keywalk::nameOf;

namespace {

// Commands the walk never gives: they leave the program, open other programs or the person's files
// through the desktop, or remove the people the walk works on.
bool forbidden(const QString& objectName, const QString& text) {
    static const QStringList names = {QStringLiteral("butOpenAttachment"),
                                      QStringLiteral("butPrintAttachment"), QStringLiteral("comDelete"),
                                      QStringLiteral("cmdSystemInfo")};
    static const QStringList texts = {QStringLiteral("Delete"),      QStringLiteral("Exit"),
                                      QStringLiteral("System Info"), QStringLiteral("Documents"),
                                      QStringLiteral("Web Links"),   QStringLiteral("Database Utilities"),
                                      QStringLiteral("DB Utils"),    QStringLiteral("Browse")};
    const QString plain = CaptionAsName(text);
    return names.contains(objectName) ||
           std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return plain.contains(t); });
}

// A file dialog's New Folder button while the dialog shows a folder outside the test's own home: the
// walk makes folders in its home only.
bool makesFolderOutsideHome(const QAbstractButton* button) {
    const auto* dialog = qobject_cast<const QFileDialog*>(button->window());
    if (!dialog || button != platform::toolkit::newFolderButton(dialog))
        return false;
    const QString home = QDir(QDir::homePath()).canonicalPath();
    const QString shown = dialog->directory().canonicalPath();
    return shown.isEmpty() || (shown != home && !shown.startsWith(home + QLatin1Char('/')));
}

// The menu items the walk may choose: windows of the program, never the desktop's.
bool menuItemAllowed(const QAction* action) {
    static const QStringList allowed = {QStringLiteral("mnuSetupCodeTables"),
                                        QStringLiteral("mnuSetupPreferences"),
                                        QStringLiteral("mnuSetupUserEditCurrent"),
                                        QStringLiteral("mnuSetupUserSelect"),
                                        QStringLiteral("mnuErrorLogPrint"),
                                        QStringLiteral("mnuWindowTileHorizontal"),
                                        QStringLiteral("mnuWindowTileVertical"),
                                        QStringLiteral("mnuWindowCascade"),
                                        QStringLiteral("mnuWindowArrangeIcons"),
                                        QStringLiteral("mnuFileSub_1"),
                                        QStringLiteral("mnuFileSub_2"),
                                        QStringLiteral("mnuFileSub_3"),
                                        QStringLiteral("mnuFileSub_4"),
                                        QStringLiteral("mnuFileSub_7"),
                                        QStringLiteral("mnuHelpAbout")};
    if (!action || action->isSeparator() || !action->isEnabled() || action->menu())
        return false;
    // A window of the Window menu's list brought forward.
    static const QRegularExpression windowItem(QStringLiteral("^&\\d "));
    return allowed.contains(action->objectName()) || windowItem.match(action->text()).hasMatch();
}

// The letter a caption gives its access key ("Clos&e" gives E), or a null character.
QChar accessLetter(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty())
        return {};
    const int key = mnemonic[0].key();
    return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(key) : QChar();
}

bool isQuestion(const QWidget* window) {
    return window && (qobject_cast<const QMessageBox*>(window) ||
                      window->property(platform::QuestionWindowProperty).toBool());
}

// A box the walk types its markers into: a plain one-line box or note that takes typing now, or
// the box of an editable drop-down; not a date, a masked box or a password, which take other text.
QWidget* markerBox(QWidget* focus) {
    if (!focus || !focus->isVisible() || !focus->isEnabled())
        return nullptr;
    for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<platform::DatePicker*>(w))
            return nullptr;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->isReadOnly() || !line->inputMask().isEmpty() || line->validator() ||
            line->echoMode() != QLineEdit::Normal)
            return nullptr;
        // Room for a marker of three letters.
        if (line->maxLength() - line->text().size() + line->selectedText().size() < 3)
            return nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(line->parentWidget()); combo && combo->validator())
            return nullptr;
        return line;
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return markerBox(combo->lineEdit());
    if (auto* note = qobject_cast<QPlainTextEdit*>(focus); note && !note->isReadOnly())
        return note;
    return nullptr;
}

QString textOf(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (auto* note = qobject_cast<const QPlainTextEdit*>(box))
        return note->toPlainText();
    return {};
}

// What the box shows once `typed` is typed at its caret, over what is selected.
QString afterTyping(const QWidget* box, const QString& typed) {
    if (auto* line = qobject_cast<const QLineEdit*>(box)) {
        QString text = line->text();
        if (line->hasSelectedText())
            return text.replace(line->selectionStart(), line->selectedText().size(), typed);
        return text.insert(line->cursorPosition(), typed);
    }
    if (auto* note = qobject_cast<const QPlainTextEdit*>(box)) {
        const QTextCursor cursor = note->textCursor();
        QString text = note->toPlainText();
        return text.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), typed);
    }
    return {};
}

// The window the person is in: the modal window in front, else the workspace window in front of
// the main window, else the active window.
QWidget* formNow(const forMDIMain* main) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active == main) {
        QMdiSubWindow* child = main->mdiArea()->activeSubWindow();
        return child && child->widget() ? child->widget() : active;
    }
    return active;
}

// The windows open now, each a window the person types in: top-level ones and the workspace's.
QList<QWidget*> windowsOpen(const forMDIMain* main) {
    QList<QWidget*> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == main)
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen)
            continue;
        open.append(window);
    }
    for (QMdiSubWindow* child : main->mdiArea()->subWindowList()) {
        if (child->widget() && child->isVisible())
            open.append(child->widget());
    }
    return open;
}

bool usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

// The section's first entry field of each page of the record window, by the frame that holds it.
QString recordFirstField(const QWidget* page) {
    static const QHash<QString, QString> fields = {
        {QStringLiteral("fraPersonal_0"), QStringLiteral("tbFirst")},
        {QStringLiteral("fraPersonal_1"), QStringLiteral("tbChildName")},
        {QStringLiteral("fraPersonal_2"), QStringLiteral("tbEmployerCompany")},
        {QStringLiteral("fraPersonal_3"), QStringLiteral("combAllergy")},
        {QStringLiteral("fraPersonal_4"), QStringLiteral("combFamilyMedicalFamilyRelation")},
        {QStringLiteral("fraPersonal_5"), QStringLiteral("combImmunization")},
        {QStringLiteral("fraPersonal_6"), QStringLiteral("combAssistiveItem")},
        {QStringLiteral("fraRecords_1"), QStringLiteral("tbInsuranceCompany")},
        {QStringLiteral("fraRecords_2"), QStringLiteral("combFamilyRelationship")},
        {QStringLiteral("fraRecords_3"), QStringLiteral("tbPhysicianPractice")},
        {QStringLiteral("fraRecords_4"), QStringLiteral("tbOVPractice")},
        {QStringLiteral("fraRecords_5"), QStringLiteral("tbHospitalName")},
        {QStringLiteral("fraRecords_6"), QStringLiteral("tbMedicationName")},
        {QStringLiteral("fraRecords_8"), QStringLiteral("combSpecialCategory")},
        {QStringLiteral("fraRecords_9"), QStringLiteral("combCaseNoteCategory")},
    };
    for (const QWidget* frame : page->findChildren<QWidget*>()) {
        if (frame->isVisible() && fields.contains(frame->objectName()))
            return fields.value(frame->objectName());
    }
    return {};
}

// The control a page that came forward gives the keys to.
QWidget* pageEntry(QWidget* page) {
    if (!page)
        return nullptr;
    if (const QString field = recordFirstField(page); !field.isEmpty())
        return page->findChild<QWidget*>(field);
    return FirstEntry(page);
}

// The visible page of every tab control in `form`, innermost last: the page the keys go to.
QWidget* shownPage(QTabWidget* tabs) {
    QWidget* page = tabs ? tabs->currentWidget() : nullptr;
    for (QTabWidget* inner : page ? page->findChildren<QTabWidget*>() : QList<QTabWidget*>()) {
        if (inner->isVisible())
            return shownPage(inner);
    }
    return page;
}

// One thing the person can do now, found on the screen.
struct Move {
    enum class Kind {
        Keys,   // strokes typed
        Hold,   // a key held down
        Click,  // a click at a place
        Marker, // a marker typed into the box with the keys
    };
    Kind kind = Kind::Keys;
    QString name;
    QStringList strokes;
    QPoint at;
    int weight = 1;
    // What must hold once it is done, looked at on the screen; empty when it passes, else why not.
    std::function<QString()> expect;
    bool leaves = false; // it may leave a box (a question may come of its check)
    bool mayAsk = true;  // a question may come of it
};

class Walk {
public:
    Walk(Person& person, Program& program, quint32 seed)
        : p(person), program(program), m_seed(seed), m_rng(seed) {}

    void run(int count) {
        Steps{p, program}.start();
        p.onScreen<bool>([this] {
            m_lastFocus = QApplication::focusWidget();
            for (QWidget* window : windowsOpen(program.main))
                m_known.append(window);
            m_ledger->faults.clear();
            return true;
        });
        for (m_step = 1; m_step <= count; ++m_step) {
            p.settle();
            check();
            const QList<Move> moves = p.onScreen<QList<Move>>([this] { return movesNow(); });
            if (moves.isEmpty())
                failNow(QStringLiteral("nothing to do: no window with the keys"));
            const Move move = choose(moves);
            log(move.name);
            if (m_traced)
                p.onScreen<bool>([this, &move] {
                    m_traced->append(QStringLiteral("step %1: %2").arg(m_step).arg(move.name));
                    return true;
                });
            perform(move);
            p.settle();
            const QString wrong = p.onScreen<QString>([this, &move] {
                this->steps.last() += QStringLiteral("  [then: %1]").arg(describe());
                return judge(move);
            });
            if (!wrong.isEmpty())
                failNow(move.name + QStringLiteral(": ") + wrong);
        }
        p.settle();
        check();
        closeEverything();
    }

    keywalk::Ledger* m_ledger = nullptr; // made and read on the program's thread
    QStringList* m_traced = nullptr;     // the trace, when one is kept
    QStringList steps;                   // what the person did, in order

private:
    Person& p;
    Program& program;
    quint32 m_seed;
    std::mt19937 m_rng;
    int m_step = 0;
    // Looked at and kept on the program's thread only.
    QPointer<QWidget> m_lastFocus;
    QList<QPointer<QWidget>> m_known;                 // the windows open at the last look
    QHash<QWidget*, QPointer<QWidget>> m_focusBefore; // the control that had the keys as each opened
    QHash<QWidget*, bool> m_cameOfLeave;              // the window came as a box was left
    QPointer<QWidget> m_opener;                       // the control whose pop-up is open
    bool m_answerWithReturn = false;                  // a held key's question: Return alone answers

    // What the walk left open goes without a question, so that the event loops of its windows
    // return and the test can end.
    void closeEverything() {
        for (int i = 0; i < 12; ++i) {
            const bool closing = p.onScreen<bool>([] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                    return true;
                }
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
                else if (modal)
                    QTimer::singleShot(0, modal, [modal] { modal->close(); });
                return modal != nullptr;
            });
            if (!closing)
                return;
            p.settle();
        }
    }

    void log(const QString& what) { steps.append(QStringLiteral("%1: %2").arg(m_step).arg(what)); }

    [[noreturn]] void failNow(const QString& why) {
        const QStringList last = steps.mid(std::max<qsizetype>(0, steps.size() - 60));
        p.fail(QStringLiteral("seed %1, step %2: %3\nthe steps (KV_WALK_SEED=%1 KV_WALK_STEPS=%2 walks them "
                              "again):\n%4")
                   .arg(m_seed)
                   .arg(m_step)
                   .arg(why, last.join(QLatin1Char('\n'))));
    }

    int random(int below) {
        return below <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, below - 1)(m_rng));
    }

    const Move& choose(const QList<Move>& moves) {
        int total = 0;
        for (const Move& move : moves)
            total += move.weight;
        int pick = random(total);
        for (const Move& move : moves) {
            if (pick < move.weight)
                return move;
            pick -= move.weight;
        }
        return moves.last();
    }

    void perform(const Move& move) {
        switch (move.kind) {
        case Move::Kind::Keys:
            p.keys(move.strokes, 25);
            break;
        case Move::Kind::Hold:
            p.hold(move.strokes.first(), 1500);
            break;
        case Move::Kind::Click:
            p.click(move.at);
            break;
        case Move::Kind::Marker:
            p.onScreen<bool>([this] {
                m_ledger->keys.clear();
                m_ledger->recordingKeys = true;
                return true;
            });
            p.keys(move.strokes, 15);
            break;
        }
    }

    // The invariants, after the program has come to rest.
    void check() {
        // A question that has just come gets the keys a moment later.
        const bool questionUp = p.onScreen<bool>([] { return keywalk::questionsOnScreen() > 0; });
        if (questionUp) {
            const QDeadlineTimer deadline(3000);
            while (!p.onScreen<bool>([] {
                return isQuestion(QApplication::activeWindow()) && QApplication::focusWidget() &&
                       QApplication::focusWidget()->window() == QApplication::activeWindow();
            })) {
                if (deadline.hasExpired())
                    failNow(QStringLiteral("a question is on the screen without the keys: ") +
                            p.onScreen<QString>([] { return describe(); }));
                p.pause(50);
            }
        }
        const QString wrong = p.onScreen<QString>([this] { return invariants(); });
        if (!wrong.isEmpty())
            failNow(wrong);
    }

    static QString describe() {
        return QStringLiteral("active %1, modal %2, popup %3, keys in %4")
            .arg(nameOf(QApplication::activeWindow()), nameOf(QApplication::activeModalWidget()),
                 nameOf(QApplication::activePopupWidget()), nameOf(QApplication::focusWidget()));
    }

    QString invariants() {
        QStringList wrong;
        wrong << m_ledger->faults;
        m_ledger->faults.clear();
        if (m_ledger->mostQuestionsAtOnce > 1)
            wrong << QStringLiteral("%1 questions were on the screen at once")
                         .arg(m_ledger->mostQuestionsAtOnce);
        m_ledger->resetQuestions();
        QWidget* focus = QApplication::focusWidget();
        QWidget* active = QApplication::activeWindow();
        QWidget* form = formNow(program.main);
        // An open pop-up or menu takes the keys itself.
        const bool bareMain = (form == program.main && !QApplication::activePopupWidget()) ||
                              qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An open pop-up or menu has the keys (it grabs them) whichever window counts as active.
        if (!active && !QApplication::activePopupWidget())
            wrong << QStringLiteral("no window of the program is active");
        else if (!bareMain && !usable(focus))
            wrong << QStringLiteral("the keys are in no control that takes them: ") + describe();
        else if (!bareMain && focus->window() != active &&
                 focus->window() != QApplication::activePopupWidget())
            wrong << QStringLiteral("the keys are in a window that is not active: ") + describe();
        // The windows that opened and went since the last look.
        const QList<QWidget*> now = windowsOpen(program.main);
        QList<QWidget*> appeared;
        QList<QWidget*> gone;
        for (QWidget* window : now) {
            if (!m_known.contains(window))
                appeared.append(window);
        }
        for (const QPointer<QWidget>& window : std::as_const(m_known)) {
            if (!window || !now.contains(window.data()))
                gone.append(window.data());
        }
        if (wrong.isEmpty() && !appeared.isEmpty() && !isQuestion(form) && form && appeared.contains(form) &&
            focus && !form->isAncestorOf(focus) && focus->window() != form)
            wrong << QStringLiteral("a new window opened without the keys: ") + describe();
        if (wrong.isEmpty() && appeared.isEmpty() && !gone.isEmpty()) {
            // The window that opened first of those that went hands the keys back to where they were.
            QWidget* first = nullptr;
            for (QWidget* window : gone) {
                if (m_focusBefore.contains(window)) {
                    first = window;
                    break;
                }
            }
            const QPointer<QWidget> before = m_focusBefore.value(first);
            const bool leave = m_cameOfLeave.value(first);
            if (first && before && usable(before) && !leave && !isQuestionKey(first)) {
                if (focus != before.data() && !before->isAncestorOf(focus))
                    wrong << QStringLiteral("the keys went to %1, not back to %2 where they were before the "
                                            "window opened: %3")
                                 .arg(nameOf(focus), nameOf(before), describe());
            } else if (first && before && usable(before) && focus && before->window() != focus->window() &&
                       !QApplication::activePopupWidget() && !isQuestion(focus->window())) {
                wrong << QStringLiteral(
                             "the keys went to another window than the one beneath the question: ") +
                             describe();
            }
        }
        for (QWidget* window : gone) {
            m_focusBefore.remove(window);
            m_cameOfLeave.remove(window);
            m_questionWindows.remove(window);
        }
        for (QWidget* window : appeared) {
            m_focusBefore.insert(window, m_lastFocus);
            m_cameOfLeave.insert(window, m_lastMoveLeaves);
            if (isQuestion(window))
                m_questionWindows.insert(window);
        }
        m_known.clear();
        for (QWidget* window : now)
            m_known.append(window);
        m_lastFocus = focus;
        return wrong.join(QStringLiteral("; "));
    }

    QSet<QWidget*> m_questionWindows;
    bool m_lastMoveLeaves = false;
    bool isQuestionKey(QWidget* window) const { return m_questionWindows.contains(window); }

    // What a move left behind, on the screen.
    QString judge(const Move& move) {
        m_lastMoveLeaves = move.leaves;
        if (move.kind == Move::Kind::Hold)
            m_answerWithReturn = true;
        m_ledger->recordingKeys = false;
        if (!move.mayAsk && keywalk::questionsOnScreen() > 0)
            return QStringLiteral("a question came: ") + describe();
        if (move.expect && keywalk::questionsOnScreen() == 0)
            return move.expect();
        return {};
    }

    // ---- the moves the person has now ------------------------------------------------------------

    QList<Move> movesNow() {
        QList<Move> moves;
        QWidget* form = formNow(program.main);
        QWidget* focus = QApplication::focusWidget();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(popup))
                menuMoves(menu, moves);
            else
                popupMoves(moves);
            return moves;
        }
        if (isQuestion(form)) {
            questionMoves(form, moves);
            return moves;
        }
        // A menu closed by Escape leaves the menu bar with the keys, its title chosen, as desktop
        // menus do: Escape again gives them back, the arrows open a menu.
        if (auto* bar = qobject_cast<QMenuBar*>(focus)) {
            Move escape;
            escape.strokes = {QStringLiteral("Escape")};
            escape.name = QStringLiteral("Escape on the menu bar");
            escape.weight = 4;
            escape.mayAsk = false;
            // The bare main window has nothing else to take them.
            const bool elsewhere = !program.main->mdiArea()->subWindowList().isEmpty();
            escape.expect = [elsewhere] {
                QWidget* now = QApplication::focusWidget();
                if (elsewhere && qobject_cast<QMenuBar*>(now))
                    return QStringLiteral("the menu bar kept the keys");
                return QString();
            };
            moves.append(escape);
            Move down;
            down.strokes = {QStringLiteral("Down")};
            down.name = QStringLiteral("Down on the menu bar");
            down.weight = 1;
            down.mayAsk = false;
            moves.append(down);
            Q_UNUSED(bar);
            return moves;
        }
        if (!form)
            return moves;
        if (m_answerWithReturn)
            m_answerWithReturn = false;
        const bool workspace = form != program.main && form->parentWidget() &&
                               qobject_cast<QMdiSubWindow*>(form->parentWidget());
        const bool bareMain = form == program.main;
        if (!bareMain) {
            typingMoves(focus, moves);
            tabMoves(focus, form, moves);
            pageMoves(form, moves);
            popupOpeningMoves(focus, form, moves);
            accessKeyMoves(focus, form, moves);
            closeMoves(form, workspace, moves);
            clickMoves(form, moves);
        }
        if (!QApplication::activeModalWidget())
            openingMoves(moves, bareMain);
        return moves;
    }

    // A marker typed where the keys are lands there whole; a date typed by hand into a date box.
    void typingMoves(QWidget* focus, QList<Move>& moves) {
        if (QWidget* box = markerBox(focus)) {
            Move move;
            move.kind = Move::Kind::Marker;
            const QString marker =
                QStringLiteral("q%1%2").arg(QChar('a' + m_step % 26)).arg(QChar('a' + (m_step / 26) % 26));
            move.strokes = Person::characters(marker);
            move.name = QStringLiteral("type \"%1\" into %2").arg(marker, nameOf(box));
            move.weight = 6;
            move.mayAsk = false;
            const QPointer<QWidget> target = box;
            const QString expected = afterTyping(box, marker);
            move.expect = [this, target, expected, marker] { return markerLanded(target, expected, marker); };
            moves.append(move);
            // Taken back as typed: an edit's own undo, or Backspace in a note.
            if (qobject_cast<QLineEdit*>(box) && !textOf(box).isEmpty()) {
                Move undo;
                undo.strokes = {QStringLiteral("Ctrl+z")};
                undo.name = QStringLiteral("Ctrl+Z in %1").arg(nameOf(box));
                undo.weight = 1;
                undo.mayAsk = false;
                moves.append(undo);
            }
        }
        auto* picker = focus ? qobject_cast<platform::DatePicker*>(focus->parentWidget()) : nullptr;
        if (picker && focus == picker->lineEdit() && focus->isEnabled()) {
            Move date;
            const bool notADate = !picker->hasAcceptableInput();
            const QString typed =
                random(4) == 0 && !notADate ? QStringLiteral("13/45/2024") : QStringLiteral("03/22/1957");
            date.strokes = QStringList{QStringLiteral("Ctrl+a")} + Person::characters(typed);
            date.name = QStringLiteral("type the date %1 into %2").arg(typed, nameOf(picker));
            date.weight = notADate ? 20 : 2;
            date.mayAsk = false;
            const QPointer<QLineEdit> box = picker->lineEdit();
            date.expect = [box, typed] {
                if (!box || box->text() != typed)
                    return QStringLiteral("the date box holds \"%1\", not \"%2\"")
                        .arg(box ? box->text() : QString(), typed);
                return QString();
            };
            moves.append(date);
        }
    }

    // The list of completions a box opens as it is typed into hands each key it gets on to the box.
    static bool completionsTake(const QWidget* box, const QWidget* to) {
        const auto* line = qobject_cast<const QLineEdit*>(box);
        const QWidget* completions = line && line->completer() ? line->completer()->popup() : nullptr;
        return to && completions && (to == completions || completions->isAncestorOf(to));
    }

    QString markerNow() const {
        return QStringLiteral("q%1%2").arg(QChar('a' + m_step % 26)).arg(QChar('a' + (m_step / 26) % 26));
    }

    // A move and a marker typed on at once, without waiting to see what the move did: the person
    // types on as a window opens or a question goes.
    Move typedOnAtOnce(Move move) {
        const QString marker = markerNow();
        move.kind = Move::Kind::Marker;
        move.strokes += Person::characters(marker);
        move.name += QStringLiteral(", and \"%1\" typed on at once").arg(marker);
        move.expect = [this, marker] { return markerFollowed(marker); };
        return move;
    }

    // Every key of the marker reached the control that has the keys once all is done (an open menu
    // or list, when the move opened one: a click on a menu made again after its question), and a
    // box there holds it whole.
    QString markerFollowed(const QString& marker) {
        QWidget* now = QApplication::focusWidget();
        if (QWidget* popup = QApplication::activePopupWidget())
            now = popup->focusWidget() ? popup->focusWidget() : popup;
        QStringList wrong;
        bool menuTook = false;
        for (const keywalk::Delivered& key : std::as_const(m_ledger->keys)) {
            auto* to = qobject_cast<QWidget*>(key.to.data());
            if (key.command || !to || !marker.contains(key.text))
                continue;
            menuTook = menuTook || key.openMenu;
            // A key an open menu does not take goes on to the menu bar and the window that opened it.
            bool owner = false;
            for (QWidget* w = now ? now->parentWidget() : nullptr; w && !owner; w = w->parentWidget())
                owner = QApplication::activePopupWidget() && w == to;
            // A key typed while a menu was open is the menu's, also when it chose an item that closed
            // the menu (a click on a menu made again after its question, then a letter of the marker).
            for (QWidget* w = key.openMenu; w && !owner; w = w->parentWidget())
                owner = w == to;
            // A control made of parts that hands its keys to one of them (a date's tick box and its
            // date): a key to one part is the control's, wherever it sends it on.
            const QWidget* whole = to->parentWidget();
            const bool samePart = whole && whole->focusProxy() && now && whole->isAncestorOf(now);
            if (!now || (to != now && !now->isAncestorOf(to) && !to->isAncestorOf(now) && !owner &&
                         !samePart && !completionsTake(now, to)))
                wrong << QStringLiteral("\"%1\" reached %2, while the keys are in %3")
                             .arg(key.text, nameOf(to), nameOf(now));
        }
        m_ledger->keys.clear();
        QWidget* box = menuTook ? nullptr : markerBox(now);
        if (box && !textOf(box).contains(marker, Qt::CaseInsensitive))
            wrong << QStringLiteral("%1, which has the keys, holds \"%2\"").arg(nameOf(box), textOf(box));
        return wrong.join(QStringLiteral("; "));
    }

    QString markerLanded(const QPointer<QWidget>& box, const QString& expected, const QString& marker) {
        if (!box)
            return QStringLiteral("the box typed into went away");
        QStringList wrong;
        // A box may take what is typed in capitals (a state).
        if (textOf(box).compare(expected, Qt::CaseInsensitive) != 0)
            wrong << QStringLiteral("%1 holds \"%2\", not \"%3\"").arg(nameOf(box), textOf(box), expected);
        QString landed;
        for (const keywalk::Delivered& key : std::as_const(m_ledger->keys)) {
            auto* to = qobject_cast<QWidget*>(key.to.data());
            // A window of the window system hands the key on to its widget.
            if (!marker.contains(key.text) || (key.to && key.to->isWindowType()))
                continue;
            if (to && (to == box.data() || to->isAncestorOf(box) || box->isAncestorOf(to) ||
                       completionsTake(box, to)))
                landed += key.text.toLower();
            else
                wrong << QStringLiteral("\"%1\" reached %2").arg(key.text, nameOf(to));
        }
        m_ledger->keys.clear();
        if (!landed.contains(marker))
            wrong << QStringLiteral("the keys that reached the box were \"%1\"").arg(landed);
        return wrong.join(QStringLiteral("; "));
    }

    // Tab and Shift+Tab move the keys to another control of the window.
    void tabMoves(QWidget* focus, QWidget* form, QList<Move>& moves) {
        for (const QString& key : {QStringLiteral("Tab"), QStringLiteral("Shift+Tab")}) {
            Move move;
            move.strokes = {key};
            move.name = key + QStringLiteral(" from ") + nameOf(focus);
            move.weight = 6;
            move.leaves = true;
            const QPointer<QWidget> from = focus;
            const QPointer<QWidget> in = form;
            move.expect = [from, in, key] {
                QWidget* now = QApplication::focusWidget();
                if (!in || !now)
                    return QString();
                if (now == from.data() && from && from->isVisible())
                    return QStringLiteral("the keys stayed in %1").arg(nameOf(from));
                if (now->window() != in->window() || (!in->isWindow() && !in->isAncestorOf(now)))
                    return QStringLiteral("the keys left the window for %1").arg(nameOf(now));
                return QString();
            };
            moves.append(move);
        }
    }

    // A tab of the window clicked, or Ctrl+Tab: the page's first entry field gets the keys.
    void pageMoves(QWidget* form, QList<Move>& moves) {
        // Where a tab is clicked; a tab cut off by a narrow workspace window is not there to click.
        const auto tabPlace = [form](QTabWidget* control, int index) -> std::optional<QPoint> {
            QWidget* strip = control->tabBar();
            QRect tab = control->tabBar()->tabRect(index);
            if (auto* rows =
                    form->findChild<platform::TabRows*>(control->objectName() + QStringLiteral("Bar"))) {
                strip = rows;
                tab = rows->tabRect(index);
            }
            const QPoint at = strip->mapToGlobal(tab.center());
            return strip->isVisible() && clickReaches(strip, at) ? std::optional(at) : std::nullopt;
        };
        QList<QPair<QTabWidget*, int>> tabs;
        bool anyTabs = false;
        for (QTabWidget* control : form->findChildren<QTabWidget*>()) {
            if (!control->isVisible())
                continue;
            for (int i = 0; i < control->count(); ++i) {
                anyTabs = true;
                if (control->isTabEnabled(i) && control->isTabVisible(i) && tabPlace(control, i))
                    tabs.append({control, i});
            }
        }
        if (!anyTabs)
            return;
        if (!tabs.isEmpty()) {
            const auto [control, index] = tabs.at(random(int(tabs.size())));
            Move click;
            click.kind = Move::Kind::Click;
            click.at = *tabPlace(control, index);
            const bool again = control->currentIndex() == index;
            click.name = QStringLiteral("click the tab \"%1\" of %2%3")
                             .arg(CaptionAsName(control->tabText(index)), nameOf(control),
                                  again ? QStringLiteral(" (shown already)") : QString());
            click.weight = 4;
            click.leaves = true;
            const QPointer<QTabWidget> tabControl = control;
            // The tab shown already, clicked again, leaves the keys where they are.
            if (!again)
                click.expect = [tabControl] { return onFirstEntry(tabControl); };
            moves.append(click);
        }
        for (const QString& key : {QStringLiteral("Ctrl+Tab"), QStringLiteral("Ctrl+Shift+Tab")}) {
            // In a note Ctrl+Tab types the tab that Tab no longer does.
            QWidget* keys = QApplication::focusWidget();
            if (key == QLatin1String("Ctrl+Tab") &&
                (qobject_cast<QPlainTextEdit*>(keys) || qobject_cast<QTextEdit*>(keys)))
                continue;
            Move turn;
            turn.strokes = {key};
            turn.name = key;
            turn.weight = 2;
            turn.leaves = true;
            const QPointer<QWidget> in = form;
            turn.expect = [in] {
                QWidget* now = QApplication::focusWidget();
                for (QTabWidget* control : in ? in->findChildren<QTabWidget*>() : QList<QTabWidget*>()) {
                    if (control->isVisible() && control->currentWidget() && now &&
                        control->currentWidget()->isAncestorOf(now))
                        return onFirstEntry(control);
                }
                return QString();
            };
            moves.append(turn);
        }
    }

    static QString onFirstEntry(const QPointer<QTabWidget>& control) {
        if (!control)
            return {};
        QWidget* page = shownPage(control);
        QWidget* entry = pageEntry(page);
        QWidget* now = QApplication::focusWidget();
        if (!entry || !usable(entry))
            return {};
        if (now != entry && !entry->isAncestorOf(now))
            return QStringLiteral("the page shown gave the keys to %1, not to its first entry %2")
                .arg(nameOf(now), nameOf(entry));
        return {};
    }

    // A list or calendar opened by F4, Alt+Down or its arrow.
    void popupOpeningMoves(QWidget* focus, QWidget* form, QList<Move>& moves) {
        QWidget* opener = nullptr;
        if (auto* combo = focus ? qobject_cast<QComboBox*>(focus) : nullptr)
            opener = combo;
        else if (auto* combo2 = focus ? qobject_cast<QComboBox*>(focus->parentWidget()) : nullptr)
            opener = combo2;
        else if (auto* picker = focus ? qobject_cast<platform::DatePicker*>(focus->parentWidget()) : nullptr;
                 picker && focus == picker->lineEdit())
            opener = picker;
        if (opener && opener->isEnabled()) {
            for (const QString& key : {QStringLiteral("F4"), QStringLiteral("Alt+Down")}) {
                Move open;
                open.strokes = {key};
                open.name = key + QStringLiteral(" on ") + nameOf(opener);
                open.weight = 2;
                open.mayAsk = false;
                moves.append(open);
            }
        }
        QList<QComboBox*> boxes;
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            if (usable(box) && box->count() > 0)
                boxes.append(box);
        }
        if (!boxes.isEmpty()) {
            QComboBox* box = boxes.at(random(int(boxes.size())));
            Move arrow;
            arrow.kind = Move::Kind::Click;
            arrow.at = arrowOf(box);
            arrow.name = QStringLiteral("click the arrow of ") + nameOf(box);
            arrow.weight = 2;
            arrow.leaves = true;
            moves.append(arrow);
        }
    }

    // An open list or calendar: Escape closes it alone and gives the keys back to its control.
    void popupMoves(QList<Move>& moves) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* opener = popup ? popup->parentWidget() : nullptr;
        // A drop-down's list lies in a frame of the drop-down's own.
        while (opener && !qobject_cast<QComboBox*>(opener) && !qobject_cast<platform::DatePicker*>(opener))
            opener = opener->parentWidget();
        const QPointer<QWidget> control = opener;
        const QPointer<QWidget> window = opener ? opener->window() : nullptr;
        Move escape;
        escape.strokes = {QStringLiteral("Escape")};
        escape.name = QStringLiteral("Escape on the open pop-up of ") + nameOf(opener);
        escape.weight = 8;
        escape.mayAsk = false;
        escape.expect = [control, window] {
            if (QApplication::activePopupWidget())
                return QStringLiteral("the pop-up is still open");
            QWidget* now = QApplication::focusWidget();
            if (control && usable(control) && now != control.data() && !control->isAncestorOf(now))
                return QStringLiteral("the keys went to %1, not back to %2: %3")
                    .arg(nameOf(now), nameOf(control), describe());
            if (window && QApplication::activeWindow() != window.data())
                return QStringLiteral("another window is active: ") + describe();
            return QString();
        };
        moves.append(escape);
        Move choose;
        choose.strokes = {QStringLiteral("Down"), QStringLiteral("Return")};
        choose.name = QStringLiteral("Down and Enter on the open pop-up of ") + nameOf(opener);
        choose.weight = 2;
        choose.leaves = true;
        moves.append(choose);
    }

    // A menu of the main window: an item of the program's windows chosen, or Escape.
    void menuMoves(QMenu* menu, QList<Move>& moves) {
        Move escape;
        escape.strokes = {QStringLiteral("Escape")};
        escape.name = QStringLiteral("Escape on the menu ") + CaptionAsName(menu->title());
        escape.weight = 3;
        escape.mayAsk = false;
        moves.append(escape);
        for (QAction* action : menu->actions()) {
            if (!menuItemAllowed(action) || !menu->actionGeometry(action).isValid())
                continue;
            Move item;
            item.kind = Move::Kind::Click;
            item.at = menu->mapToGlobal(menu->actionGeometry(action).center());
            item.name = QStringLiteral("choose the menu item ") + CaptionAsName(action->text());
            item.weight = 1;
            moves.append(item);
        }
    }

    // A question: answered by Enter, Escape, a button's access key or a click; what is typed at it
    // answers nothing.
    void questionMoves(QWidget* question, QList<Move>& moves) {
        const bool returnAlone = std::exchange(m_answerWithReturn, false);
        const QPointer<QWidget> asked = question;
        const auto answered = [asked] {
            if (asked && asked->isVisible())
                return QStringLiteral("the question is still there");
            return QString();
        };
        Move enter;
        enter.strokes = {QStringLiteral("Return")};
        enter.name = QStringLiteral("Enter at the question ") + questionText(question);
        enter.weight = returnAlone ? 1000 : 3;
        enter.expect = answered;
        moves.append(enter);
        if (returnAlone)
            return;
        moves.append(typedOnAtOnce(enter));
        Move escape;
        escape.strokes = {QStringLiteral("Escape")};
        escape.name = QStringLiteral("Escape at the question ") + questionText(question);
        escape.weight = 3;
        moves.append(escape);
        for (QAbstractButton* button : question->findChildren<QAbstractButton*>()) {
            if (!usable(button) || forbidden(button->objectName(), button->text()))
                continue;
            Move click;
            click.kind = Move::Kind::Click;
            click.at = centreOf(button);
            click.name = QStringLiteral("click %1 at the question %2")
                             .arg(CaptionAsName(button->text()), questionText(question));
            click.weight = 1;
            click.expect = answered;
            moves.append(click);
            if (const QChar letter = accessLetter(button->text()); !letter.isNull()) {
                Move key;
                key.strokes = {QStringLiteral("Alt+") + letter};
                key.name = QStringLiteral("Alt+%1 at the question %2").arg(letter, questionText(question));
                key.weight = 2;
                key.expect = answered;
                moves.append(key);
                Move onAtOnce = typedOnAtOnce(key);
                onAtOnce.weight = 1;
                moves.append(onAtOnce);
            }
        }
        if (qobject_cast<QMessageBox*>(question)) {
            Move typed;
            typed.kind = Move::Kind::Marker;
            typed.strokes = Person::characters(QStringLiteral("yn ok"));
            typed.name = QStringLiteral("type \"yn ok\" at the question ") + questionText(question);
            typed.weight = 1;
            typed.expect = [asked] {
                if (!asked || !asked->isVisible())
                    return QStringLiteral("typing answered the question");
                return QString();
            };
            moves.append(typed);
        }
    }

    static QString questionText(const QWidget* question) {
        if (auto* box = qobject_cast<const QMessageBox*>(question))
            return QLatin1Char('"') + box->text().left(50) + QLatin1Char('"');
        return nameOf(question);
    }

    // Alt and a letter: a button pressed, a field reached, or, where the letter names nothing, nothing
    // typed. An Add held down repeats.
    void accessKeyMoves(QWidget* focus, QWidget* form, QList<Move>& moves) {
        QHash<QChar, QList<QWidget*>> named;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            QString caption;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                caption = button->text();
            else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
                caption = label->text();
            else if (auto* bar = qobject_cast<QTabBar*>(w)) {
                // A tab's letter brings its page forward.
                for (int i = 0; i < bar->count(); ++i) {
                    if (const QChar letter = accessLetter(bar->tabText(i)); !letter.isNull())
                        named[letter].append(w);
                }
            }
            const QChar letter = accessLetter(caption);
            if (!letter.isNull())
                named[letter].append(w);
        }
        // In the workspace the main window's menus keep the letters no control of the window names.
        const bool workspace = form->parentWidget() && qobject_cast<QMdiSubWindow*>(form->parentWidget());
        QList<QChar> letters = named.keys();
        std::sort(letters.begin(), letters.end());
        QList<QChar> safe;
        for (const QChar letter : letters) {
            const QList<QWidget*>& widgets = named.value(letter);
            const bool risky = std::any_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
                auto* button = qobject_cast<const QAbstractButton*>(w);
                return button && forbidden(button->objectName(), button->text());
            });
            if (!risky)
                safe.append(letter);
        }
        if (!safe.isEmpty()) {
            const QChar letter = safe.at(random(int(safe.size())));
            Move key;
            key.strokes = {QStringLiteral("Alt+") + letter};
            key.name = QStringLiteral("Alt+%1 (%2)").arg(letter, nameOf(named.value(letter).first()));
            key.weight = 5;
            key.leaves = true;
            QWidget* only = named.value(letter).size() == 1 ? named.value(letter).first() : nullptr;
            if (auto* label = qobject_cast<QLabel*>(only); label && usable(label->buddy())) {
                const QPointer<QWidget> buddy = label->buddy();
                key.expect = [buddy] {
                    QWidget* now = QApplication::focusWidget();
                    if (buddy && now != buddy.data() && !buddy->isAncestorOf(now) &&
                        buddy->focusProxy() != now)
                        return QStringLiteral("the keys went to %1, not to %2")
                            .arg(nameOf(now), nameOf(buddy));
                    return QString();
                };
            }
            moves.append(key);
        }
        // A letter that names nothing on the window types nothing into the box with the keys.
        QList<QChar> unnamed;
        for (char c = 'A'; c <= 'Z'; ++c) {
            if (!named.contains(QChar(c)) && !(workspace && QStringLiteral("FSEWH").contains(QChar(c))) &&
                !(!workspace && form == program.main))
                unnamed.append(QChar(c));
        }
        QWidget* box = markerBox(focus);
        if (!unnamed.isEmpty() && box) {
            const QChar letter = unnamed.at(random(int(unnamed.size())));
            Move key;
            key.strokes = {QStringLiteral("Alt+") + letter};
            key.name = QStringLiteral("Alt+%1, which names nothing, in %2").arg(letter, nameOf(box));
            key.weight = 3;
            key.mayAsk = false;
            const QPointer<QWidget> target = box;
            const QString before = textOf(box);
            key.expect = [target, before, letter] {
                if (target && textOf(target) != before)
                    return QStringLiteral("Alt+%1 typed into %2: \"%3\"")
                        .arg(letter, nameOf(target), textOf(target));
                QWidget* now = QApplication::focusWidget();
                if (target && (!now || (now != target.data() && !now->isAncestorOf(target) &&
                                        !target->isAncestorOf(now))))
                    return QStringLiteral("the keys went to %1").arg(nameOf(now));
                return QString();
            };
            moves.append(key);
        }
        // An Add held down: its first press adds, the keyboard repeats it behind its question.
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            if (!usable(button) || CaptionAsName(button->text()) != QLatin1String("Add"))
                continue;
            Move hold;
            hold.kind = Move::Kind::Hold;
            hold.strokes = {QStringLiteral("Alt+a")};
            hold.name = QStringLiteral("Alt+A held down on ") + nameOf(button);
            hold.weight = 1;
            hold.leaves = true;
            hold.expect = [] { return QString(); };
            moves.append(hold);
            break;
        }
    }

    // The window closed by Escape, its close box or its Close or Cancel button.
    void closeMoves(QWidget* form, bool workspace, QList<Move>& moves) {
        Move escape;
        escape.strokes = {QStringLiteral("Escape")};
        escape.name = QStringLiteral("Escape in ") + nameOf(form);
        escape.weight = 2;
        escape.leaves = true;
        moves.append(escape);
        if (workspace) {
            auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            Move box;
            box.kind = Move::Kind::Click;
            box.at = program.main->mapToGlobal(
                titleBarButtonOf(child, program.main, QStyle::SC_TitleBarCloseButton));
            box.name = QStringLiteral("click the close box of ") + nameOf(form);
            box.weight = 1;
            box.leaves = true;
            moves.append(box);
        }
    }

    // A click on a box or a button of the window.
    void clickMoves(QWidget* form, QList<Move>& moves) {
        QList<QWidget*> targets;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!usable(w) || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (auto* button = qobject_cast<QAbstractButton*>(w);
                button && !forbidden(button->objectName(), button->text()) && !makesFolderOutsideHome(button))
                targets.append(w);
            else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                targets.append(w);
        }
        if (targets.isEmpty())
            return;
        QWidget* target = targets.at(random(int(targets.size())));
        if (!clickReaches(target, centreOf(target)))
            return;
        Move click;
        click.kind = Move::Kind::Click;
        click.at = centreOf(target);
        click.name = QStringLiteral("click ") + nameOf(target);
        click.weight = 4;
        click.leaves = true;
        if (!qobject_cast<QAbstractButton*>(target)) {
            const QPointer<QWidget> box = target;
            click.expect = [box] {
                QWidget* now = QApplication::focusWidget();
                if (box && usable(box) && now != box.data() && !box->isAncestorOf(now) &&
                    box->focusProxy() != now)
                    return QStringLiteral("the click gave the keys to %1, not to %2")
                        .arg(nameOf(now), nameOf(box));
                return QString();
            };
        }
        moves.append(click);
    }

    // The windows the main window opens, by their shortcuts, the toolbar and the menus.
    void openingMoves(QList<Move>& moves, bool bareMain) {
        const int open = int(program.main->mdiArea()->subWindowList().size());
        if (open < 4) {
            static const char* const shortcuts[] = {"Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4", "Ctrl+F7"};
            Move key;
            key.strokes = {QLatin1String(shortcuts[random(5)])};
            key.name = key.strokes.first();
            key.weight = bareMain ? 6 : 1;
            key.leaves = true;
            moves.append(key);
            static const char* const tags[] = {"AccessRecord", "ToDo", "Attachments", "Contacts"};
            if (QToolButton* button = program.main->toolbarButton(QLatin1String(tags[random(4)]));
                button && button->isEnabled()) {
                Move click;
                click.kind = Move::Kind::Click;
                click.at = centreOf(button);
                click.name = QStringLiteral("click the toolbar's ") + CaptionAsName(button->text());
                click.weight = bareMain ? 4 : 1;
                click.leaves = true;
                moves.append(click);
            }
        }
        QMenuBar* bar = program.main->menuBar();
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty()) {
            QAction* menu = menus.at(random(int(menus.size())));
            Move click;
            click.kind = Move::Kind::Click;
            click.at = bar->mapToGlobal(bar->actionGeometry(menu).center());
            click.name = QStringLiteral("click the menu ") + CaptionAsName(menu->text());
            click.weight = bareMain ? 3 : 1;
            click.leaves = true;
            moves.append(click);
        }
    }
};

} // namespace

class TestKeyWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installWidgetDialogs();
    }

    void walk() {
        bool seeded = false;
        quint32 seed = qEnvironmentVariable("KV_WALK_SEED").toUInt(&seeded);
        if (!seeded)
            seed = QRandomGenerator::system()->generate() % 1000000;
        const int steps =
            qEnvironmentVariableIsSet("KV_WALK_STEPS") ? qEnvironmentVariableIntValue("KV_WALK_STEPS") : 60;
        qInfo("walking %d steps with seed %u%s", steps, seed,
              RealDisplay::managed() ? " under a window manager" : "");
        // The ledger sees what the rules let through: it is installed before them.
        keywalk::Ledger ledger;
        QStringList traced;
        std::optional<keywalk::Trace> after;
        std::optional<keywalk::Trace> before;
        const bool tracing = qEnvironmentVariableIsSet("KV_WALK_TRACE");
        if (tracing)
            after.emplace(traced, "after the rules");
        platform::installInputRules();
        platform::installReadableBoxes();
        if (tracing)
            before.emplace(traced, "arriving");
        QTemporaryDir printed;
        const auto engine =
            installReportEngine(printed.path(), QStringLiteral("Ann"), QStringLiteral("Moss"));
        const auto noEngine = qScopeGuard([] { SetReportPrintEngine(nullptr); });
        Program program;
        copyReportFiles(program.folder);
        SharedConnection().execute(QStringLiteral("Insert Into People (UserID, FirstName, LastName, "
                                                  "MiddleName, City) Values ('Ann', 'Adam', 'Stone', "
                                                  "'Lee', 'Dover')"));
        Person person;
        Walk walk(person, program, seed);
        walk.m_ledger = &ledger;
        if (tracing)
            walk.m_traced = &traced;
        // The trace tells also where the keys went.
        if (tracing)
            QObject::connect(qApp, &QApplication::focusChanged, qApp, [&traced](QWidget* old, QWidget* now) {
                traced.append(QStringLiteral("  keys from %1 to %2")
                                  .arg(old ? nameOf(old) : QStringLiteral("nothing"),
                                       now ? nameOf(now) : QStringLiteral("nothing")));
            });
        const QString failure = person.act([&](Person&) { walk.run(steps); }, 60 * 60 * 1000);
        // A walk traced on purpose tells its steps also when it passes, to see the path a seed takes.
        if (tracing && failure.isEmpty())
            for (const QString& line : traced)
                qInfo("%s", qPrintable(line));
        if (!failure.isEmpty()) {
            for (const QString& line : traced.mid(std::max<qsizetype>(0, traced.size() - 300)))
                qWarning("%s", qPrintable(line));
            // The whole story, line by line: a test's failure message is cut short.
            for (const QString& line : failure.split(QLatin1Char('\n')))
                qWarning("%s", qPrintable(line));
        }
        if (!qEnvironmentVariableIsEmpty("KV_WALK_LOG")) {
            QFile log(qEnvironmentVariable("KV_WALK_LOG"));
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write((QStringLiteral("seed %1: %2\n")
                               .arg(seed)
                               .arg(failure.isEmpty() ? QStringLiteral("clean") : failure))
                              .toUtf8());
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure.section(QLatin1Char('\n'), 0, 0)));
    }
};

KV_REAL_DISPLAY_MAIN(TestKeyWalk)

#include "tst_keywalk.moc"
