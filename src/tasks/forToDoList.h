#pragma once

#include "tasks/data/ToDoData.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <memory>

class QMimeData;
namespace platform::db {
class Connection;
}
namespace Ui {
class forToDoList;
}
class Session;
class Workspace;

// The to-do list of one person, or of every person: a month calendar with the days that hold
// to-dos in bold, the list of the selected day or run of days under the filters, the commands that
// open the editor and remove a to-do, moving a to-do by dragging its row onto a day, and the to-do
// report for a range of dates. A new window opens at each request, for the person and the day it is
// made for; it loads when first shown. It reads and writes through the connection of the session
// it is given, and hands that session to the editor it opens. Its report goes to the report driver through
// the workspace; without one, View and Print say that printing is not available.
class forToDoList : public QWidget {
    Q_OBJECT

public:
    // The list of the person given, on the day of `date` (today when it is not valid).
    forToDoList(Session& session, int peopleID, const QDateTime& date, Workspace* workspace = nullptr,
                QWidget* parent = nullptr);
    ~forToDoList() override;

    int fPeopleID() const { return m_peopleID; }
    QDateTime fDate() const { return m_date; }
    // Whether it has read its to-dos (it loads when first shown).
    bool isLoaded() const { return m_loaded; }

    // The filters as the window's controls stand.
    tasks::ToDoFilter filter() const;

    // The drag data of a to-do, as the list hands it over; and the to-do ID in drag data, 0 when
    // it did not come from a to-do list of this program.
    static QMimeData* makeDragData(int toDoID);
    static int toDoInDragData(const QMimeData* data);

    // The commands and routines, public so that tests drive them as the events do.
    void Form_Load();
    void LoadlvToDo();
    void LoadBoldDays();
    void SetCaption();
    void SetUplvToDo();
    void comNewToDo();
    void comModifyToDo();
    void comRemoveToDo_Click();
    void mvToDo_DateClick();
    // Moves a dropped to-do to the day.
    void mvToDo_OLEDragDrop(int toDoID, const QDate& day);
    // What the list does at the end of a drag from it, dropped or not.
    void lvToDo_OLECompleteDrag();
    // The calendar's tooltip over a day.
    QString DayToolTip(const QDate& day);
    // Opens the editor on a to-do (0 for a new one) and reloads afterwards.
    void MaintainToDo(int peopleID, int toDoID);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The to-dos changed through this window (saved, removed, moved): its bold days follow, and
    // every other to-do list open shows the change too, its rows and its bold days.
    void toDosChanged();
    void startDrag();
    void closeWindow();
    void printReport(int dest, const QString& procedure);

    Session& m_session;
    Workspace* const m_workspace;
    // The person (a to-do opened for another reads that person's list once) and the first day.
    int m_peopleID;
    QDateTime m_date;
    std::unique_ptr<Ui::forToDoList> ui;
    QTimer timToDoBold;
    QDate m_remembered;
    QPoint m_pressPos;
    bool m_loaded = false;
};

// The to-do list as the main window opens it: a new window for the person and day, unshown.
QWidget* OpenToDoList(Session& session, Workspace& workspace, int peopleID, const QDateTime& date);

// Every to-do list open (but `except`) reads its rows and its bold days again: the to-dos or their
// alerts changed elsewhere (another list, the editor, the alert window's Clear or Postpone).
void ReadToDoListsAgain(const forToDoList* except = nullptr);
