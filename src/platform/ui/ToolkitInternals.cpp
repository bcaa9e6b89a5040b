#include "ToolkitInternals.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

// The toolkit's own entry to its key delivery, which its test library uses to press keys as the
// window system does (exported by the toolkit's GUI library; declared in no public header).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat,
                                    ushort count);

// The same for the mouse.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers modifiers, int timestamp);

namespace platform::toolkit {

QLabel* messageTextLabel(const QMessageBox* box) {
    return box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
}

QLabel* messageInformativeLabel(const QMessageBox* box) {
    return box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")) : nullptr;
}

QTableView* calendarDays(const QCalendarWidget* calendar) {
    return calendar ? calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"),
                                                       Qt::FindDirectChildrenOnly)
                    : nullptr;
}

void dropTypedDate(QCalendarWidget* calendar) {
    // The typed date is kept by the toolkit's helper that watches the keys of the day view. Handed
    // an Escape straight, that helper gives the typed date up and leaves everything else alone;
    // sent through the application, the key would also reach the program's own filters and, unused,
    // the window.
    QTableView* days = calendarDays(calendar);
    if (!days)
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    for (QObject* child : calendar->children()) {
        if (child->inherits("QCalendarTextNavigator"))
            child->eventFilter(days, &escape);
    }
}

QListView* fileList(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
}

QTreeView* fileDetails(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
}

QLineEdit* fileNameBox(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

QDialogButtonBox* fileButtons(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
}

QToolButton* newFolderButton(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton")) : nullptr;
}

QSplitter* fileSplitter(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QSplitter*>(QStringLiteral("splitter")) : nullptr;
}

QAction* showHiddenFilesAction(const QFileDialog* dialog) {
    return dialog ? dialog->findChild<QAction*>(QStringLiteral("qt_show_hidden_action")) : nullptr;
}

void deliverKey(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                const QString& text, bool autoRepeat, int count) {
    if (window)
        qt_handleKeyEvent(window, type, key, modifiers, text, autoRepeat, ushort(count));
}

void deliverMouse(QWindow* window, QEvent::Type type, const QPointF& local, const QPointF& global,
                  Qt::MouseButtons buttons, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                  ulong timestamp) {
    if (window)
        qt_handleMouseEvent(window, local, global, buttons, button, type, modifiers, int(timestamp));
}

} // namespace platform::toolkit
