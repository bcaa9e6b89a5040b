#pragma once

#include <QString>
#include <QStringList>

class QDateTime;
class QWidget;

// What a window of one subsystem asks of the program's other windows: the print windows, the
// to-do list the alert window goes to, and the person worked on. The main window answers, from the windows
// the program hands it at its start (shell/WindowOpeners.h); a subsystem reaches the main window, and the
// windows of the subsystems beside and above it, only through here. A window made without a main window (a
// test's) is given none.
//
// A request gives false when the program has no such window; the asking window then says that
// printing is not available.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The print chooser for the person, its forms tab in front, shown modeless with the focus.
    virtual bool printForms(int peopleID) = 0;
    // The notes print window for the person, its category filter given the items and the text of
    // the record window's filter box; modal, returns when it closes.
    virtual bool printCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                                QWidget* parent) = 0;
    // The general contacts print window, its type filter offering `types` and "<ALL>"; modal.
    virtual bool printGeneralContacts(QWidget* parent, const QStringList& types) = 0;
    // A report through the report driver: PrintReport(Dest, ReportFile, PeopleID, ExtraSelection,
    // ReportTitle, NotesOption).
    virtual bool printReport(int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                             const QString& reportTitle, const QString& notesOption) = 0;

    // The person a window now works on becomes the program's previous case (the session's
    // CurrentPeopleID, which "Previous" opens and the log-out keeps for the next log-in): a record
    // window that became active or was saved (0 when its person was deleted), an attachments window
    // that became active, the alert window's go-to. Only the main window writes it.
    virtual void setCurrentPerson(int peopleID) = 0;

    // The to-do list of the person on `date`, as the main window's "Access ToDos For Most Recent
    // Record" opens it for the current person (a person below 1 is told that there is none). While a
    // dialog over the main window waits for an answer, it opens once that is answered.
    virtual void showToDoList(int peopleID, const QDateTime& date) = 0;

    // Places a window that stands apart from the workspace's own (the alert window, kept above the
    // others) inside the main window, over the workspace: clear of the menu and the toolbar, in
    // the middle, and made smaller where it is larger than the workspace.
    virtual void placeInside(QWidget* window) = 0;
};

// Set (true) on a child window while the main window closes it as it shuts down, so that the child
// can tell that close from the user's own close of it (which may ask a question).
inline constexpr char UnloadByCodeProperty[] = "unloadByCode";
