#include "OpeningKeys.h"

#include "ControlUtilities.h"
#include "InputRulePlaces.h"
#include "QuestionKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

namespace platform {

namespace {

// The toolkit's own dialogs, which place their focus themselves.
bool toolkitDialog(const QObject* dialog) {
    static const char* const kinds[] = {"QMessageBox",     "QFileDialog",          "QInputDialog",
                                        "QProgressDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                                        "QColorDialog",    "QFontDialog",          "QErrorMessage"};
    for (const char* kind : kinds)
        if (dialog->inherits(kind))
            return true;
    // A question of the program's own keeps the keys on its answer's button, as a message box does:
    // a blank typed on it presses nothing, where it would set a check box.
    return dialog->property(QuestionWindowProperty).toBool();
}

constexpr const char* FollowedProperty = "kvPagesGiveKeys";
constexpr const char* ClickedProperty = "kvTabClicked";

// A page of `tabs` came forward. Clicked on its tab, it gives the keys to its first entry wherever
// they were, as Ctrl+Tab does. Otherwise, when the keys were in the tab control (on the page left,
// which the tab control hands them on from, or on the page itself), they go to the page's first
// entry, as a Tab gives them, unless they are on one of its entries already. On the tab strip they
// stay, where the arrows choose the tab.
void pageCameForward(QTabWidget* tabs) {
    QWidget* page = tabs->currentWidget();
    QWidget* keys = tabs->window()->focusWidget();
    if (tabs->property(ClickedProperty).toBool()) {
        tabs->setProperty(ClickedProperty, false);
        if (page)
            FocusFirstEntry(page, Qt::TabFocusReason, EntryChoice::Anew);
        return;
    }
    if (!page || !keys || qobject_cast<QTabBar*>(keys) || (keys != tabs && !tabs->isAncestorOf(keys)))
        return;
    FocusFirstEntry(page, Qt::TabFocusReason);
}

// The control Tab reaches first after a workspace window's frame in the window's order (`forward`),
// or Shift+Tab last before it; the frame itself when none takes the keys.
QWidget* nextControlOf(QMdiSubWindow* frame, bool forward) {
    for (QWidget* w = forward ? frame->nextInFocusChain() : frame->previousInFocusChain(); w && w != frame;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (frame->widget()->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    }
    return frame;
}

class Rules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched);
                dialog && dialog->isWindow() && !toolkitDialog(dialog))
                FocusFirstEntry(dialog);
            // After the window's own handling of a page change (a record window loads its tab).
            if (auto* tabs = qobject_cast<QTabWidget*>(watched);
                tabs && !tabs->property(FollowedProperty).toBool()) {
                tabs->setProperty(FollowedProperty, true);
                // A click on a tab is told before its page comes forward; one on the tab shown
                // changes nothing.
                QObject::connect(tabs, &QTabWidget::tabBarClicked, tabs, [tabs](int index) {
                    tabs->setProperty(ClickedProperty, index != tabs->currentIndex());
                });
                QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs] { pageCameForward(tabs); });
            }
            break;
        case QEvent::FocusIn: {
            // A workspace window that comes forward with the keys on its frame (its window came back
            // from a dialog before it) hands them to its entry; a press on its title bar keeps them
            // there, on the frame, as the person moves it.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(watched);
                frame && frame->widget() &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
                // Tab and Shift+Tab pass the frame on their way round the window: to the control after
                // it, or back to the window's last control.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                    nextControlOf(frame, reason == Qt::TabFocusReason)->setFocus(reason);
                else
                    FocusFirstEntry(frame->widget());
                break;
            }
            auto* view = qobject_cast<QAbstractItemView*>(watched);
            // A drop-down's list, a click and the toolkit's dialogs keep their own choice (a row
            // chosen in a file dialog's list of places goes there).
            if (view && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
                view->window()->windowType() != Qt::Popup && !toolkitDialog(view->window()))
                ChooseFirstRow(view);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installOpeningKeys() {
    InstallInputRule<Rules>(InputRule::OpeningKeys);
}

} // namespace platform
