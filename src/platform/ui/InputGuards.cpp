#include "InputGuards.h"

#include "BoxTip.h"
#include "ControlUtilities.h"
#include "InputRulePlaces.h"
#include "LeaveCheck.h"
#include "TextBoxes.h"

#include "platform/system/HiddenCharacters.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <optional>

namespace platform {

namespace {

constexpr const char* GuardedProperty = "kvHiddenCharacterGuard";
// A line box's length when none was set.
constexpr int DefaultMaxLength = 32767;

// The viewport of a multi-line box, where its mouse events go.
TextBox textBoxOfViewport(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport() == widget)
        return TextBoxOf(area);
    return {};
}

void tellLeftOut(QWidget* box) {
    ShowBoxTip(box, HiddenCharactersLeftOut);
}

// The clipboard's text for a paste, or nothing when it holds none.
std::optional<QString> clipboardText(QClipboard::Mode mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(mode) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    const QString text = data->text();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The characters a one-line box still takes (what is selected is replaced); -1 without a limit.
int roomIn(const QLineEdit* line) {
    if (!line || !line->inputMask().isEmpty() || line->maxLength() >= DefaultMaxLength)
        return -1;
    return std::max(0, line->maxLength() - int(line->text().size()) + int(line->selectedText().size()));
}

void tellFull(QLineEdit* line, bool pasted) {
    QString tip = BoxHoldsAtMost.arg(line->maxLength());
    if (pasted)
        tip += BoxHoldsAtMostPasted;
    ShowBoxTip(line, tip);
}

bool paste(const TextBox& box, QClipboard::Mode mode) {
    const std::optional<QString> text = clipboardText(mode);
    if (!text || box.readOnly())
        return true;
    const QString clean = box.guardsCharacters() ? WithoutHiddenCharacters(*text, box.lines()) : *text;
    // A text longer than the box holds is cut where the box ends, and the person is told.
    const int room = roomIn(box.line);
    if (room >= 0 && clean.size() > room) {
        box.insert(clean.left(room));
        tellFull(box.line, true);
        return true;
    }
    box.insert(clean);
    // Line breaks pasted into a one-line box become blanks without a word; anything else left out
    // is said.
    if (box.guardsCharacters() && WithoutHiddenCharacters(*text, TextLines::Many) != *text)
        tellLeftOut(box.widget);
    return true;
}

// A one-line box mends any edit the key handling did not see (the context menu's paste, a drop).
void guardLineEdits(QLineEdit* line) {
    if (line->property(GuardedProperty).toBool())
        return;
    line->setProperty(GuardedProperty, true);
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
        if (line->echoMode() != QLineEdit::Normal || !line->inputMask().isEmpty() ||
            !HasHiddenCharacters(text))
            return;
        const int caret = line->cursorPosition();
        const QString clean = WithoutHiddenCharacters(text, TextBoxOf(line).lines());
        if (clean == text)
            return; // a tab in a file name
        const int before = int(WithoutHiddenCharacters(text.left(caret), TextBoxOf(line).lines()).size());
        line->setText(clean);
        line->setCursorPosition(before);
        tellLeftOut(line);
    });
}

bool isEditingKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// Alt (without Ctrl or Meta) and a key that types a character.
bool isAltLetter(const QKeyEvent* key) {
    const auto modifiers = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = key->text();
    return modifiers == Qt::AltModifier && !text.isEmpty() && text.at(0).isPrint();
}

// Escape on the menu bar hands the keys back to where they were when its menu opened. A menu that
// opened while its window had no keys yet (a click on its title made again after a question) has
// nowhere to hand them: they go to the workspace window in front, where it had them, else to its
// first entry.
void menuBarLeft(QMenuBar* bar) {
    if (QApplication::focusWidget() != bar || QApplication::activePopupWidget())
        return;
    auto* area = bar->window()->findChild<QMdiArea*>();
    QMdiSubWindow* front = area ? area->activeSubWindow() : nullptr;
    QWidget* form = front ? front->widget() : nullptr;
    FocusLastEntry(form, Qt::MenuBarFocusReason);
}

QMdiSubWindow* workspaceChildOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// One control an access key can reach: a button to click, a field to focus, or a tab to show.
struct AccessTarget {
    QPointer<QWidget> widget;
    int tab = -1;
};

// The controls of `form` whose caption has `key` as its access key.
QList<AccessTarget> accessTargets(QWidget* form, const QKeySequence& key) {
    QList<AccessTarget> found;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == key)
                found.append({button, -1});
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            QWidget* buddy = label->buddy();
            if (buddy && buddy->isEnabled() && buddy->isVisible() &&
                QKeySequence::mnemonic(label->text()) == key)
                found.append({buddy, -1});
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isEnabled() && bar->isTabEnabled(i) &&
                    QKeySequence::mnemonic(bar->tabText(i)) == key)
                    found.append({bar, i});
            }
        }
    }
    return found;
}

void actOn(const AccessTarget& target) {
    QWidget* widget = target.widget;
    if (!widget || !LeaveCheck::mayLeaveFor(widget))
        return;
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        bar->setCurrentIndex(target.tab);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
    } else {
        widget->setFocus(Qt::ShortcutFocusReason);
        // Also when a question the leave asked had the keys meanwhile.
        TellKeysArrived(widget, Qt::ShortcutFocusReason);
    }
}

// Several controls share the letter: each press goes on to the next, as Qt does in a window.
void focusNextOf(const QList<AccessTarget>& targets) {
    QWidget* focused = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < targets.size(); ++i) {
        if (targets.at(i).widget == focused)
            at = i;
    }
    const AccessTarget& next = targets.at((at + 1) % targets.size());
    if (next.widget && LeaveCheck::mayLeaveFor(next.widget)) {
        next.widget->setFocus(Qt::ShortcutFocusReason);
        TellKeysArrived(next.widget, Qt::ShortcutFocusReason);
    }
}

// Ctrl+Tab, Ctrl+Page Down (forward) and Ctrl+Shift+Tab, Ctrl+Page Up (back): 1, -1 or 0.
int pageStep(const QKeyEvent* key) {
    const auto modifiers = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers != Qt::ControlModifier)
        return 0;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

// The window a control belongs to as the person sees it: its workspace child, else its window.
QWidget* formOf(QWidget* widget) {
    if (QMdiSubWindow* child = workspaceChildOf(widget))
        return child;
    return widget ? widget->window() : nullptr;
}

// The tab control that shows `widget` as (part of) one of its pages, inside `form`.
QTabWidget* tabControlAround(QWidget* widget, const QWidget* form) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w && w != form; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
    }
    return nullptr;
}

// One page as the keys reach it: the tab controls from the outermost in, each with its tab.
using PagePath = QList<QPair<QTabWidget*, int>>;

// Every page under `tabs`, in order: a page that holds tab controls of its own stands for their
// pages (the sub-tabs), one after the other.
void collectPages(QTabWidget* tabs, const QWidget* form, PagePath path, QList<PagePath>& pages) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
            continue;
        PagePath here = path;
        here.append({tabs, i});
        bool nested = false;
        for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>()) {
            if (tabControlAround(inner, form) == tabs && inner->count() > 0) {
                collectPages(inner, form, here, pages);
                nested = true;
            }
        }
        if (!nested)
            pages.append(here);
    }
}

// The page the person is on: the current tab of every tab control in the walk.
qsizetype currentPage(const QList<PagePath>& pages) {
    qsizetype best = -1;
    qsizetype bestDepth = -1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        qsizetype depth = 0;
        for (const auto& [tabs, index] : pages.at(i)) {
            if (tabs->currentIndex() != index)
                break;
            ++depth;
        }
        if (depth > bestDepth) {
            best = i;
            bestDepth = depth;
        }
    }
    return best;
}

// Turns the pages of the window that holds `focused` by `step`: through the tab controls and
// their sub-tabs as one sequence, round from the last page to the first. The control that holds
// the focus is asked first (its leave check may keep the page). The focus goes to the first entry
// of the page shown, where typing goes on. False when the window has no tab control to turn.
bool turnPage(QWidget* focused, int step) {
    QWidget* form = formOf(focused);
    if (!form)
        return false;
    // The outermost tab control around the focus, else the window's first one.
    QTabWidget* outer = nullptr;
    for (QTabWidget* tabs = tabControlAround(focused, form); tabs; tabs = tabControlAround(tabs, form))
        outer = tabs;
    if (!outer) {
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
            if (tabs->isVisible() && !tabControlAround(tabs, form)) {
                outer = tabs;
                break;
            }
        }
    }
    if (!outer)
        return false;
    QList<PagePath> pages;
    collectPages(outer, form, {}, pages);
    if (pages.size() < 2)
        return true;
    const qsizetype at = currentPage(pages);
    const PagePath& next = pages.at(((at + step) % pages.size() + pages.size()) % pages.size());
    QWidget* page = next.last().first->widget(next.last().second);
    if (!LeaveCheck::mayLeaveFor(page))
        return true;
    for (const auto& [tabs, index] : next)
        tabs->setCurrentIndex(index);
    // The page shown gives the keys to its entry: the tab control hands them to the control the
    // page had last, a command's button as well (Delete), where typing goes nowhere.
    FocusFirstEntry(page, Qt::TabFocusReason, EntryChoice::Anew);
    // Also when a question the leave asked had the keys meanwhile.
    if (QWidget* entry = page->window()->focusWidget(); entry && page->isAncestorOf(entry))
        TellKeysArrived(entry, Qt::TabFocusReason);
    return true;
}

class Guards : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            return shortcutOverride(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Shortcut:
            return accessKeyClicks(watched, static_cast<QShortcutEvent*>(event));
        case QEvent::InputMethod:
            inputMethod(watched, static_cast<QInputMethodEvent*>(event));
            return false;
        case QEvent::MouseButtonRelease:
            return middlePaste(watched, static_cast<QMouseEvent*>(event));
        case QEvent::EnabledChange:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                labelsFollow(widget);
            return false;
        case QEvent::Polish:
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy())
                label->setEnabled(label->buddy()->isEnabled());
            return false;
        case QEvent::FocusIn:
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                guardLineEdits(line);
            // Tab leaves a note as it leaves every other box (Ctrl+Tab types a tab there).
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                plain->setTabChangesFocus(true);
            else if (auto* rich = qobject_cast<QTextEdit*>(watched))
                rich->setTabChangesFocus(true);
            return false;
        default:
            return false;
        }
    }

private:
    // The labels that name `field` are greyed with it, and back again.
    static void labelsFollow(QWidget* field) {
        QWidget* window = field->window();
        if (!window || qobject_cast<QLabel*>(field))
            return;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy() == field && label->isEnabled() != field->isEnabled())
                label->setEnabled(field->isEnabled());
        }
    }

    static QList<AccessTarget> workspaceTargets(QObject* watched, const QKeyEvent* key) {
        const auto modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (modifiers != Qt::AltModifier || !widget)
            return {};
        QMdiSubWindow* child = workspaceChildOf(widget);
        if (!child || !child->widget())
            return {};
        return accessTargets(child->widget(),
                             QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->key()))));
    }

    // A button's access key presses it at once, as Enter and a click do, rather than showing it
    // pressed a moment first: what the person does next (a click, a key) comes after the command, and
    // a click on the window below a question it answered is not refused while the question is still
    // up. A letter that several controls share moves between them as before.
    static bool accessKeyClicks(QObject* watched, const QShortcutEvent* shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut->isAmbiguous() || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    bool shortcutOverride(QObject* watched, QKeyEvent* key) {
        // Escape on an open list, calendar or menu is the pop-up's own: it closes alone, and no
        // shortcut of the window below (its Escape that closes the window) acts on the same key. Qt's
        // own drop-down list closes on the key before the shortcuts are asked, without telling that
        // it took it; told here first, the key is taken whatever the pop-up does with it.
        if (key->matches(QKeySequence::Cancel) && withinOpenPopup(watched)) {
            key->accept();
            return false;
        }
        // Taken here, the key comes to the child window as a key press instead of opening a menu.
        if (workspaceTargets(watched, key).isEmpty())
            return false;
        key->accept();
        return true;
    }

    static bool withinOpenPopup(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const QWidget* popup = QApplication::activePopupWidget();
        return widget && popup && widget->window() == popup;
    }

    bool keyPress(QObject* watched, QKeyEvent* key) {
        if (auto* bar = qobject_cast<QMenuBar*>(watched); bar && key->key() == Qt::Key_Escape)
            QMetaObject::invokeMethod(
                bar, [bar] { menuBarLeft(bar); }, Qt::QueuedConnection);
        if (const QList<AccessTarget> targets = workspaceTargets(watched, key); !targets.isEmpty()) {
            if (targets.size() == 1)
                actOn(targets.first());
            else
                focusNextOf(targets);
            return true;
        }
        // A letter with Alt that reached a control names no command of its window (a command's would
        // have taken it as its shortcut): it is no typing either. X11 hands the letter's text along,
        // which a text box would type. AltGr, which types characters on some keyboards, is no Alt.
        if (isAltLetter(key) && watched->isWidgetType() && !withinOpenPopup(watched)) {
            key->accept();
            return true;
        }
        if (const int step = pageStep(key)) {
            // In a note Ctrl+Tab types the tab that Tab no longer does.
            const TextBox note = TextBoxOf(watched);
            if (note && !note.line && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
                if (!note.readOnly())
                    note.insert(QStringLiteral("\t"));
                return true;
            }
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && turnPage(widget, step))
                return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(watched); combo && !combo->isEditable())
            return typeToChoose(combo, nullptr, key);
        if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
            // The open list of a drop-down list: its own window inside the box's popup.
            QWidget* container = view->parentWidget();
            auto* combo = container ? qobject_cast<QComboBox*>(container->parentWidget()) : nullptr;
            if (combo && combo->view() == view && !combo->isEditable())
                return typeToChoose(combo, view, key);
        }
        const TextBox box = TextBoxOf(watched);
        if (!box)
            return false;
        if (key->matches(QKeySequence::Paste))
            return paste(box, QClipboard::Clipboard);
        if (isEditingKey(key->key()) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const QString text = key->text();
        // A full box takes no more: the person is told where it stops.
        if (!text.isEmpty() && text.at(0).isPrint() && roomIn(box.line) == 0 && !box.readOnly()) {
            tellFull(box.line, false);
            return true;
        }
        if (!box.guardsCharacters())
            return false;
        if (!HasHiddenCharacters(text))
            return false;
        const QString clean = WithoutHiddenCharacters(text, box.lines());
        if (clean == text)
            return false; // a tab or a line break typed into a note
        if (!box.readOnly() && !clean.isEmpty())
            box.insert(clean);
        tellLeftOut(box.widget);
        return true;
    }

    static void inputMethod(QObject* watched, QInputMethodEvent* input) {
        const TextBox box = TextBoxOf(watched);
        if (!box || !box.guardsCharacters() || !HasHiddenCharacters(input->commitString()))
            return;
        const QString clean = WithoutHiddenCharacters(input->commitString(), box.lines());
        if (clean == input->commitString())
            return;
        input->setCommitString(clean, input->replacementStart(), input->replacementLength());
        tellLeftOut(box.widget);
    }

    static bool middlePaste(QObject* watched, const QMouseEvent* mouse) {
        if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        TextBox box = textBoxOfViewport(watched);
        if (!box)
            box = TextBoxOf(watched);
        if (!box || box.readOnly())
            return false;
        // Qt's own paste of the selection is left to run only when there is text to paste.
        return !clipboardText(QClipboard::Selection);
    }

    bool typeToChoose(QComboBox* combo, QAbstractItemView* view, const QKeyEvent* key) {
        const QString text = key->text();
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        if (m_searchBox != combo || !m_searchTime.isValid() ||
            m_searchTime.elapsed() > QApplication::keyboardInputInterval())
            m_typed.clear();
        m_searchBox = combo;
        m_searchTime.start();
        m_typed += text;
        const int current = view ? view->currentIndex().row() : combo->currentIndex();
        const int found = TypedChoice(combo, m_typed, current);
        if (found < 0)
            return true;
        if (view) {
            view->setCurrentIndex(
                combo->model()->index(found, combo->modelColumn(), combo->rootModelIndex()));
        } else if (found != combo->currentIndex()) {
            combo->setCurrentIndex(found);
            emit combo->activated(found);
            emit combo->textActivated(combo->itemText(found));
        }
        return true;
    }

    QPointer<QComboBox> m_searchBox;
    QElapsedTimer m_searchTime;
    QString m_typed;
};

} // namespace

int TypedChoice(const QComboBox* box, const QString& typed, int current) {
    if (!box || typed.isEmpty() || box->count() == 0)
        return -1;
    // The same letter again goes on to the next item with it; a longer text may stay where it is.
    const bool repeated = typed.count(typed.at(0)) == typed.size();
    const QString prefix = repeated ? QString(typed.at(0)) : typed;
    const int count = box->count();
    const int start = repeated ? current + 1 : std::max(current, 0);
    for (int step = 0; step < count; ++step) {
        const int i = ((start + step) % count + count) % count;
        if (box->itemText(i).trimmed().startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void installInputGuards() {
    InstallInputRule<Guards>(InputRule::InputGuards);
}

} // namespace platform
