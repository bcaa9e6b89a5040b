#pragma once

#include <QEvent>
#include <QPointF>
#include <QString>
#include <Qt>

class QAction;
class QCalendarWidget;
class QDialogButtonBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;
class QWindow;

// What the program reaches of the toolkit that the toolkit does not publish: the parts of its
// message box, month calendar and file dialog, found by the names the toolkit gives them, and the
// path a key takes from the window system into the program. Only this unit names them;
// tst_toolkitinternals fails when a new version of the toolkit renames or drops one. Each returns
// nullptr (or does nothing) when the part is not there.
namespace platform::toolkit {

// A message box's label of its text, and of its second (informative) text.
QLabel* messageTextLabel(const QMessageBox* box);
QLabel* messageInformativeLabel(const QMessageBox* box);

// The table of days of a month calendar.
QTableView* calendarDays(const QCalendarWidget* calendar);
// Gives up a date being typed on the calendar's days (shown in a small frame until a pause, Enter
// or Escape), as Escape does, and leaves everything else alone: the toolkit frees what it keeps for
// the typed date only then.
void dropTypedDate(QCalendarWidget* calendar);

// The parts of the toolkit's own file dialog.
QListView* fileList(const QFileDialog* dialog);           // the files as a list
QTreeView* fileDetails(const QFileDialog* dialog);        // the files with their sizes and dates
QLineEdit* fileNameBox(const QFileDialog* dialog);        // where the name is typed
QDialogButtonBox* fileButtons(const QFileDialog* dialog); // Open or Save, and Cancel
QToolButton* newFolderButton(const QFileDialog* dialog);
QSplitter* fileSplitter(const QFileDialog* dialog); // the places beside the files
QAction* showHiddenFilesAction(const QFileDialog* dialog);

// A key handed to `window` as the window system hands one over: the shortcuts are asked first, a
// window that a modal window blocks gets nothing, and the window gives it to its focus (or to an
// open pop-up). For keys the program held back and hands on in the order typed.
void deliverKey(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                const QString& text, bool autoRepeat, int count);

// A move, press or release of the mouse at `local` in `window`, as the window system hands one over
// (the window finds the control under it, a press gives the focus, a blocked window gets nothing),
// stamped at `timestamp` (a press within the double-click time of the last, at its place, is a
// double click).
void deliverMouse(QWindow* window, QEvent::Type type, const QPointF& local, const QPointF& global,
                  Qt::MouseButtons buttons, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                  ulong timestamp);

} // namespace platform::toolkit
