#pragma once

#include "tasks/data/ToDoData.h"

#include <QDialog>

#include <memory>

namespace Ui {
class forToDo;
}
class Session;

// The modal editor of one to-do: its type, date, start, duration and description, whether and how
// long before its start an alert comes up, and its completion. Saving writes the to-do and its
// alert row in one transaction, through the connection of the session it is given and as that
// session's user. Set fToDoID (0 for a new to-do) and fPeopleID, call Form_Load, then show it modally.
class forToDo : public QDialog {
    Q_OBJECT

public:
    explicit forToDo(Session& session, QWidget* parent = nullptr);
    ~forToDo() override;

    int fToDoID = 0;
    int fPeopleID = 0;

    // Loads the window for fToDoID and fPeopleID. A window whose loading failed never saves.
    void Form_Load();
    bool loadFailed() const { return m_loadFailed; }

    // The date field (the to-do list sets it to its selected day for a new to-do).
    void setDate(const QDateTime& date);

    // The entries as they would be saved.
    tasks::ToDoEntry entry() const;

    // The commands.
    void comExit_Click();
    void comClearFields_Click();
    void comCancel_Click();
    bool UpdateDB();

    // The leave checks of the fields; false keeps the focus in the field.
    bool checkStartTime();
    bool checkAlertMinutes();
    bool checkDuration();

    // Escape and the close box ask as Cancel does.
    void reject() override;

private:
    void SetCaption();
    void LoadToDo();
    // Takes the user's answer about fields changed here and on another screen into the to-do as read
    // (and, for the other screen's values, into the entries).
    void takeConflicts(const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer);
    // Shows a field's stored value in its entry.
    void putStored(int field, const QVariant& value);
    // A message box captioned with the session's title.
    int notice(const QString& text);
    int notice(const QString& text, int style);

    Session& m_session;
    std::unique_ptr<Ui::forToDo> ui;
    bool m_loadFailed = false;
    tasks::ToDoValues m_asRead; // the stored to-do's fields as read; empty for a new one
    bool m_personLive = true;   // the to-do's person was live (or none) when the editor was opened
};

// Opens the editor modally on a to-do and returns when it has closed. For a new to-do (ID below 1)
// the date field starts on `date`.
void ShowToDoEditor(Session& session, QWidget* parent, int peopleID, int toDoID, const QDate& date);
