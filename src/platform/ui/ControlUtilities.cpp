/*
 * Finds the named controls of a window, sorts them into kinds, and clears, enables, reads or
 * focuses them by kind. The bulk actions start from WindowControls, which walks the widget tree;
 * inSection then chooses by container, index and exclusion, and KindOf decides what happens to
 * each control. The focus helpers follow Qt's focus chain instead, unless a page names its own
 * first entry. WhenNotBlocked puts an action off until no modal window is in its window's way.
 * What the functions know about a control is read from its name, its properties and its class at
 * each call.
 */
#include "ControlUtilities.h"

#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/TabRows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <cmath>
#include <utility>

using platform::Error;
using platform::passingOn;

namespace {

// Raised by GetLVData both for a caption no column has and for a row out of range.
constexpr long IndexOutOfBounds = 35600;

bool isPlainFrame(const QWidget* w) {
    // Labels, scroll areas and item views derive from QFrame too, so the exact class is compared:
    // a cast would take them for frames.
    return qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

bool isContainer(const QWidget* w) {
    // A tab widget holds controls as a frame does, but KindOf must not call it a Frame, hence the
    // two tests. Its pages are plain widgets, so a control lying directly on a page has the tab
    // widget as its container.
    return isPlainFrame(w) || qobject_cast<const QTabWidget*>(w);
}

// Widgets whose children are parts of one control rather than controls of their own.
bool isLeaf(const QWidget* w) {
    // A QScrollArea is also a QAbstractScrollArea, which counts as a leaf below; without this test
    // the controls inside it would never be collected.
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const platform::DatePicker*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QDialogButtonBox*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w);
}

bool isControl(const QWidget* w) {
    const QString name = w->objectName();
    // Names starting with "qt_" are those Qt gives its own inner widgets, such as the viewport of
    // a scroll area.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Goes depth first, so a container is listed before the controls in it. A child that is a window
// of its own, such as a dialog, is left out with all it holds.
void collect(QWidget* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (isControl(w))
            out << w;
        // Asked whether or not the widget was listed: an unnamed layout widget is skipped itself,
        // but the controls inside it are still found.
        if (!isLeaf(w))
            collect(w, out);
    }
}

// The present moment, from the replaceable clock so that tests can fix it.
QDateTime now() {
    return platform::systemServices().now();
}

void clearDatePicker(QWidget* control) {
    if (auto* picker = qobject_cast<platform::DatePicker*>(control)) {
        // Today as it is when the entry is offered, not when the window was built.
        picker->offerToday();
        // The empty value is set after today is offered, and only on a picker that shows its check
        // box.
        if (picker->isCheckBoxShown())
            picker->setValue(QVariant());
    } else if (auto* edit = qobject_cast<QDateTimeEdit*>(control)) {
        edit->setDateTime(now());
    }
}

// The section filter shared by ClearControls and SetControlsEnableProperty.
bool inSection(const QWidget* control, QWidget* window, const QString& containerName,
               const QString& exclusion, int containerIndex) {
    // The exclusion is one string that may list several names; a control is left out when its name
    // occurs in it, in upper or lower case.
    if (exclusion.contains(ControlName(control), Qt::CaseInsensitive))
        return false;
    const QWidget* container = ControlContainer(control, window);
    if (!containerName.isEmpty() && ControlName(container) != containerName)
        return false;
    // The index counts only where the container has one. A container named "fraDay_2" with index 2
    // goes by the name "fraDay" and passes for containerIndex 2 only; one without an index passes
    // whatever number is asked for.
    const auto index = ControlIndex(container);
    return !index || *index == containerIndex;
}

void setBackground(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    // The disabled group is needed as much as the others: SetControlsEnablePropertySub colours a
    // box it has just disabled, and Qt then paints it from that group.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
}

} // namespace

// The order of the tests matters wherever one class derives from another; the first match wins. A
// null control is Other, so callers that switch on the kind do nothing with it.
ControlKind KindOf(const QWidget* control) {
    if (!control)
        return ControlKind::Other;
    // An ordinary line edit with an input mask counts as masked too, so it is cleared through
    // ClearMEB like a platform::MaskedEdit.
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return qobject_cast<const platform::MaskedEdit*>(control) || !edit->inputMask().isEmpty()
                   ? ControlKind::MaskedEdit
                   : ControlKind::TextBox;
    if (qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        return ControlKind::RichTextBox;
    if (qobject_cast<const QComboBox*>(control))
        return ControlKind::ComboBox;
    if (qobject_cast<const platform::DatePicker*>(control) || qobject_cast<const QDateTimeEdit*>(control))
        return ControlKind::DatePicker;
    // Check boxes and radio buttons are QAbstractButtons as well, so they must be told apart
    // before the general button test below.
    if (qobject_cast<const QCheckBox*>(control))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(control))
        return ControlKind::OptionButton;
    if (qobject_cast<const QAbstractButton*>(control))
        return ControlKind::CommandButton;
    if (isPlainFrame(control))
        return ControlKind::Frame;
    if (qobject_cast<const QTreeView*>(control))
        return ControlKind::ListView;
    if (qobject_cast<const QTabWidget*>(control))
        return ControlKind::TabControl;
    return ControlKind::Other;
}

QString ControlName(const QWidget* control) {
    if (!control)
        return {};
    const QString name = control->objectName();
    const auto index = ControlIndex(control);
    // The suffix is taken off only when it agrees with the index property: "chkDay_3" with index 3
    // gives "chkDay", while "chkDay_3" with index 2, or with none, keeps its full name.
    const QString suffix = index ? QStringLiteral("_%1").arg(*index) : QString();
    return index && name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

std::optional<int> ControlIndex(const QWidget* control) {
    if (!control)
        return std::nullopt;
    // A dynamic property set on the widget. One that is missing or does not convert to a whole
    // number means the control has no index, which is not the same as index 0.
    const QVariant index = control->property("index");
    bool ok = false;
    const int value = index.toInt(&ok);
    if (!index.isValid() || !ok)
        return std::nullopt;
    return value;
}

QList<QWidget*> WindowControls(QWidget* window) {
    QList<QWidget*> controls;
    if (window)
        collect(window, controls);
    return controls;
}

QWidget* ControlContainer(const QWidget* control, QWidget* window) {
    // Climbs to the nearest group box, plain frame or tab widget, passing over layout widgets in
    // between. Where there is none, the window itself is the container; a null control gives the
    // window too.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == window || w->isWindow())
            return w;
        if (isContainer(w))
            return w;
    }
    return window;
}

void ShowChosenPath(QLineEdit* box, const QString& path) {
    box->setText(path);
    box->setFocus(Qt::OtherFocusReason);
    box->deselect();
    // With the caret at the end, a path longer than the box shows its last part, the file name,
    // and nothing is selected that the next key would replace.
    box->end(false);
}

void UpperCaseText(QLineEdit* box) {
    passingOn(QStringLiteral("UpperCaseText"), [&] {
        const QString upper = box->text().toUpper();
        // Text already in upper case is not set again. Where this runs from the box's own
        // textChanged signal, the nested call therefore finds no difference and the signals end
        // there.
        if (upper != box->text())
            box->setText(upper);
        // The length is read from the box again because upper case can be longer: "ß" becomes
        // "SS". The caret ends up behind the last character on every call.
        box->setCursorPosition(int(box->text().size()));
    });
}

void ClearMEB(QWidget* control) {
    passingOn(QStringLiteral("ClearMEB"), [&] {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit || KindOf(edit) != ControlKind::MaskedEdit)
            return;
        const QString mask = edit->inputMask();
        // The text is emptied while no mask applies, then the mask is put back, which lays its
        // blanks and separators over an empty text.
        edit->setInputMask(QString());
        edit->setText(QString());
        edit->setInputMask(mask);
    });
}

void ClearControl(QWidget* control) {
    switch (KindOf(control)) {
    case ControlKind::TextBox:
        static_cast<QLineEdit*>(control)->setText(QString());
        break;
    case ControlKind::RichTextBox:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            plain->clear();
        else
            static_cast<QTextEdit*>(control)->clear();
        break;
    case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(control);
        // Only a box that can be typed into is emptied; a plain drop-down list keeps its choice.
        if (combo->isEditable()) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        }
        break;
    }
    case ControlKind::MaskedEdit:
        ClearMEB(control);
        break;
    case ControlKind::DatePicker:
        clearDatePicker(control);
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(control)->setCheckState(Qt::Unchecked);
        break;
    // Option buttons, push buttons, lists, frames and tab controls keep their state.
    default:
        break;
    }
}

void ClearControls(QWidget* window, const QString& containerName, const QString& exclusion,
                   int containerIndex) {
    passingOn(QStringLiteral("ClearControls"), [&] {
        for (QWidget* control : WindowControls(window)) {
            if (!inSection(control, window, containerName, exclusion, containerIndex))
                continue;
            if (KindOf(control) == ControlKind::Frame) {
                // With no container named, the controls inside a frame are in this very pass, so
                // the frame needs nothing. Inside a named container, only its direct controls pass
                // inSection, so each inner frame gets a pass of its own. A frame named like its
                // container is not entered, as that call would repeat itself without end.
                if (!containerName.isEmpty() && ControlName(control) != containerName)
                    ClearControls(window, ControlName(control), exclusion, -1);
            } else {
                ClearControl(control);
            }
        }
    });
}

void SetControlsEnableProperty(QWidget* window, bool enabled, const QString& containerName,
                               const QString& exclusion, int containerIndex) {
    passingOn(QStringLiteral("SetControlsEnableProperty"), [&] {
        for (QWidget* control : WindowControls(window)) {
            if (!inSection(control, window, containerName, exclusion, containerIndex))
                continue;
            // Unlike in ClearControls, the frame itself is switched too, since Qt disables
            // everything inside a disabled frame. The boxes in it still need their own call for
            // their background colour.
            SetControlsEnablePropertySub(control, enabled);
            // Without a container every control is in this pass already; a frame inside a named
            // container brings its own controls, as in ClearControls.
            if (KindOf(control) == ControlKind::Frame && !containerName.isEmpty() &&
                ControlName(control) != containerName)
                SetControlsEnableProperty(window, enabled, ControlName(control), exclusion, -1);
        }
    });
}

void KeepSelectionVisible(QWidget* list) {
    QPalette palette = list->palette();
    // Qt paints from the inactive group while another window is active. With the active colours
    // copied there, the chosen row stays as easy to see.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list->setPalette(palette);
}

void SetControlsEnablePropertySub(QWidget* control, bool enabled) {
    passingOn(QStringLiteral("SetControlsEnablePropertySub"), [&] {
        switch (KindOf(control)) {
        case ControlKind::TextBox:
        case ControlKind::RichTextBox:
        case ControlKind::ComboBox:
        case ControlKind::MaskedEdit:
        case ControlKind::ListView: {
            control->setEnabled(enabled);
            // Taken from the application and not from the control, whose own base colour an
            // earlier call here has already replaced; enabling could not find the normal colour
            // there.
            const QPalette system = QApplication::palette();
            setBackground(control, enabled ? system.color(QPalette::Active, QPalette::Base)
                                           : system.color(QPalette::Active, QPalette::Button));
            break;
        }
        case ControlKind::Frame:
        case ControlKind::CommandButton:
        case ControlKind::OptionButton:
        case ControlKind::CheckBox:
        case ControlKind::DatePicker:
            control->setEnabled(enabled);
            break;
        // Tab controls and kinds such as labels are left alone, so the pages of a tab control can
        // still be turned while the controls on them are disabled.
        default:
            break;
        }
    });
}

QString CheckBoxToYesNo(int value, bool sayNo) {
    // Every value but 0 reads "Yes", so the 2 of a partly checked box does as well. For 0 the
    // answer is "No", or an empty text when sayNo is false.
    if (value != 0)
        return QStringLiteral("Yes");
    return sayNo ? QStringLiteral("No") : QString();
}

QString CheckBoxToYesNo(const QCheckBox* box, bool sayNo) {
    const int value = box->checkState() == Qt::Checked            ? 1
                      : box->checkState() == Qt::PartiallyChecked ? 2
                                                                  : 0;
    return CheckBoxToYesNo(value, sayNo);
}

short YesNoToFlag(const QString& text) {
    // One "y" in either case is enough: "Yes" and "y" give 1, "No" and an empty text give 0.
    return text.contains(QLatin1Char('y'), Qt::CaseInsensitive) ? 1 : 0;
}

int GetLVColIndex(const QTreeWidget* list, const QString& caption) {
    return passingOn(QStringLiteral("GetLVColIndex"), [&] {
        const QTreeWidgetItem* header = list->headerItem();
        // Columns count from 0 here, and where two share a caption the first is taken. The caption
        // is compared without regard to case.
        for (int i = 0; i < list->columnCount(); ++i)
            if (header->text(i).compare(caption, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    });
}

QString GetLVData(const QTreeWidget* list, int itemIndex, const QString& caption) {
    return passingOn(QStringLiteral("GetLVData"), [&] {
        const int column = GetLVColIndex(list, caption);
        // Rows count from 1 for the caller and from 0 in Qt: itemIndex 3 reads topLevelItem(2).
        // Past the last row Qt returns a null pointer, which raises the same error as an unknown
        // caption.
        const QTreeWidgetItem* item = itemIndex >= 1 ? list->topLevelItem(itemIndex - 1) : nullptr;
        if (column < 0 || !item)
            throw Error(IndexOutOfBounds, QStringLiteral("Index out of bounds"));
        return item->text(column);
    });
}

QString PlainNumberText(double value) {
    // Fifteen significant digits, as the number would be shown, so 1.1 * 60 reads "66".
    const double shown = QString::number(value, 'g', 15).toDouble();
    // Below 1e15 a whole number fits a long long with room to spare, so the conversion is exact
    // and the text has no decimal point.
    if (std::floor(shown) == shown && std::abs(shown) < 1e15)
        return QString::number(static_cast<long long>(shown));
    QString text = QString::number(shown, 'f', 15);
    // The decimal point stops this loop, so zeros of the whole part survive: 2.5 goes from
    // "2.500000000000000" to "2.5", and 1e15 is cut back to its point, which the next step
    // removes.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void MinuteField(QLineEdit* box) {
    passingOn(QStringLiteral("MinuteField"), [&] {
        const QString text = box->text().toLower();
        // Only the number at the start counts, and the unit is told by a letter anywhere in the
        // text, "h" before "d". So "2 h" gives 120, "2 days" gives 2 * 24 * 60 = 2880, and "45"
        // stays 45 minutes.
        double minutes = conv::leadingNumber(text);
        if (text.contains(QLatin1Char('h')))
            minutes *= 60;
        else if (text.contains(QLatin1Char('d')))
            minutes *= 24 * 60;
        box->setText(PlainNumberText(minutes));
    });
}

void ResetDTPControls(QWidget* window) {
    passingOn(QStringLiteral("ResetDTPControls"), [&] {
        // Takes the whole window, without the container and exclusion choice of ClearControls.
        for (QWidget* control : WindowControls(window))
            if (KindOf(control) == ControlKind::DatePicker)
                clearDatePicker(control);
    });
}

void ResetTabsTo0(QWidget* window) {
    passingOn(QStringLiteral("ResetTabsTo0"), [&] {
        // Tab controls inside the pages of others are reached too, since the walk does not stop at
        // a tab control. One without pages has no page 0 to show and is skipped.
        for (QWidget* control : WindowControls(window))
            if (auto* tabs = qobject_cast<QTabWidget*>(control); tabs && tabs->count() > 0)
                tabs->setCurrentIndex(0);
    });
}

namespace {

// A control the person types into or chooses from, inside `window` and usable there.
bool isEntry(const QWidget* w, const QWidget* window) {
    // A control that hands its focus on (a tab control to its tab strip) is judged by its parts.
    return w && window->isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
           w->isEnabled() && w->isVisibleTo(window) && !qobject_cast<const QAbstractButton*>(w) &&
           !qobject_cast<const QTabBar*>(w) && !qobject_cast<const platform::TabRows*>(w);
}

bool isEmptyList(const QWidget* w) {
    const auto* view = qobject_cast<const QAbstractItemView*>(w);
    // Rows are counted under the view's root index, as a view may show only a branch of its model.
    // A view without a model does not count as empty.
    return view && view->model() && view->model()->rowCount(view->rootIndex()) == 0;
}

// A check box or an option the person sets, inside `window` and usable there.
bool isSetting(const QWidget* w, const QWidget* window) {
    // isVisibleTo asks whether the control would show once the window does, so the choice can be
    // made before the window is on the screen. A control on a hidden tab page fails the test.
    return w && (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) &&
           window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
           w->isVisibleTo(window);
}

} // namespace

QWidget* FirstEntry(QWidget* window) {
    if (!window)
        return nullptr;
    // The window comes first, so an entry it names itself goes before those its pages name.
    QList<QWidget*> named{window};
    named += window->findChildren<QWidget*>();
    for (const QWidget* page : std::as_const(named)) {
        const QString name = page->property(FirstEntryProperty).toString();
        if (name.isEmpty() || !page->isVisibleTo(window))
            continue;
        // A named entry that is missing, disabled or hidden is passed over, and the search goes on
        // with the next page.
        if (auto* entry = page->findChild<QWidget*>(name); entry && isEntry(entry, window))
            return entry;
    }
    // A list without rows takes no typing: the first box after it does, when there is one. A page
    // of settings alone starts on its first check box, which Space sets.
    QWidget* emptyList = nullptr;
    QWidget* setting = nullptr;
    // The focus chain is a ring, so reaching the window again means every control was seen.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!setting && isSetting(w, window))
            setting = w;
        if (!isEntry(w, window))
            continue;
        if (!isEmptyList(w))
            return w;
        if (!emptyList)
            emptyList = w;
    }
    // For a check box, an empty list and a text box in this order, the text box was returned
    // above. Without the text box the list is chosen, and the check box only when there is no list
    // either. The result is null when the window has none of them.
    return emptyList ? emptyList : setting;
}

void FocusFirstEntry(QWidget* window, Qt::FocusReason reason, EntryChoice choice) {
    if (!window)
        return;
    // A list without rows is no choice of the window's own (the toolkit gives a window's first
    // control the keys as it shows): nothing typed there goes anywhere.
    QWidget* entry = window->focusWidget();
    // Unless the choice is to be made anew, the control the window remembers is kept as long as it
    // is a usable entry and no empty list. With no remembered control, isEntry is false and
    // FirstEntry decides.
    const bool anew = choice == EntryChoice::Anew || !isEntry(entry, window) || isEmptyList(entry);
    if (anew)
        entry = FirstEntry(window);
    if (!entry)
        return;
    // The window's own choice is only remembered until its window is active: it is given now.
    if (!entry->hasFocus()) {
        entry->setFocus(reason);
        // A box given the keys anew shows its text selected, as Tab gives it, also where its window
        // gets the keys only later (it opened while a dialog was going): what is typed first replaces
        // the text. The box the person was in keeps their caret and selection.
        if (anew)
            SelectText(entry);
    }
    // Done also when the list had the focus already, so that the arrow keys have a row to start
    // from.
    if (auto* view = qobject_cast<QAbstractItemView*>(entry))
        ChooseFirstRow(view);
}

void ChooseFirstRow(QAbstractItemView* view) {
    QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    // A row that is current already is left as it is.
    if (!selection || !view->model() || view->currentIndex().isValid())
        return;
    // An empty list gives an invalid index here, and nothing is chosen.
    const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
    if (!first.isValid())
        return;
    // Where choosing rows is what the list is for (several may be chosen), the row is only marked.
    if (view->selectionMode() == QAbstractItemView::MultiSelection ||
        view->selectionMode() == QAbstractItemView::NoSelection)
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    else
        view->setCurrentIndex(first);
}

bool CloseWindowFrame(QWidget* window) {
    // A window inside an MDI area is closed through the sub-window that frames it. The result is
    // false when the window refuses to close.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub->close();
    return window->close();
}

namespace {

// Waits, for WhenNotBlocked, until the modal window in the way has gone.
class WaitForModal : public QObject {
public:
    // The window is its parent, so a window destroyed while waiting takes this object with it and
    // the action never runs.
    WaitForModal(QWidget* window, std::function<void()> act) : QObject(window), m_act(std::move(act)) {}

    // Runs the action when nothing blocks the window any more, else waits for the modal window on
    // top to go.
    void tryNow() {
        if (!m_act)
            return; // ran already
        auto* window = static_cast<QWidget*>(parent());
        QWidget* modal = QApplication::activeModalWidget();
        if (!BlockedByModal(window) || !modal) {
            // The action may destroy the window and with it this object. It is therefore moved
            // into a local first, deletion is arranged before the call, and no member is touched
            // after it.
            const std::function<void()> act = std::move(m_act);
            deleteLater();
            act();
            return;
        }
        m_modal = modal;
        modal->installEventFilter(this);
        // Covers a modal window that is destroyed, beside the Hide event the filter watches for.
        connect(modal, &QObject::destroyed, this, &WaitForModal::again, Qt::UniqueConnection);
        // The answer it waits for comes first: it is shown over everything.
        modal->raise();
        modal->activateWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_modal && event->type() == QEvent::Hide)
            again();
        // The event is only watched; the modal window still handles its own hiding.
        return false;
    }

private:
    // Judged once the modal window has left the modal ones.
    void again() {
        // Null when the modal window was destroyed, as Qt has then dropped the filter and
        // connection itself. Otherwise both are removed, so that hiding and a later destruction do
        // not start two tries.
        if (m_modal) {
            m_modal->removeEventFilter(this);
            disconnect(m_modal, nullptr, this, nullptr);
        }
        // tryNow then runs from the event loop, after the Hide event is dealt with. If another
        // modal window blocks by then, it waits for that one in turn.
        QTimer::singleShot(0, this, &WaitForModal::tryNow);
    }

    std::function<void()> m_act;
    QPointer<QWidget> m_modal;
};

} // namespace

// Runs the action before returning when nothing blocks the window; otherwise the call returns at
// once and the action follows later. Callers must not count on it having run, and what it captures
// has to live until then.
void WhenNotBlocked(QWidget* window, std::function<void()> act) {
    if (!window || !act)
        return;
    (new WaitForModal(window, std::move(act)))->tryNow();
}

void FocusLastEntry(QWidget* window, Qt::FocusReason reason) {
    if (!window)
        return;
    // Any control that can still be used is taken back here, buttons included, whereas
    // FocusFirstEntry would accept only an entry.
    if (QWidget* last = window->focusWidget(); last && last->isVisible() && last->isEnabled())
        last->setFocus(reason);
    else
        FocusFirstEntry(window, reason);
}

void FocusControl(QWidget* window, QWidget* control) {
    try {
        if (window) {
            QWidget* frame = window;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                frame = sub;
            // Restored before the control is looked at, because the visibility test below judges
            // the window as it stands then.
            if (frame->isMinimized())
                frame->showNormal();
        }
        // A null control is allowed: the call then only restores a minimized window.
        if (control && control->isEnabled() && control->isVisible())
            control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        // A control that cannot take the focus leaves things as they are.
    }
}
