#pragma once

#include "WindowOpeners.h"
#include "services/Workspace.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class Session;

namespace Ui {
class forMDIMain;
}
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

// The main window: the workspace of every record, to-do, attachments, documents and contacts
// window, with the toolbar tlbMain and the File, Setup, Error Log, Window and Help menus. Its
// start-up (MDIForm_Load) puts the database in place and logs a user in; closing it closes the
// child windows and runs the shut-down (CleanUp). It opens the subsystems' windows through the
// openers it is given, and is the workspace through which those windows ask for each other.
class forMDIMain : public QMainWindow, public Workspace {
    Q_OBJECT

public:
    // One toolbar button: its caption, its tag (which decides what it does) and its drop-down menu
    // (text and tag of each item; an empty text is a separator line).
    struct MenuItem {
        QString text;
        QString tag;
    };
    struct ToolbarButton {
        QString caption;
        QString tag;
        QVector<MenuItem> menu;
    };
    // The nine buttons, in order; File item k does what button k does.
    static const QVector<ToolbarButton>& ToolbarButtons();

    // When its controls are made: at once, or, for the program's start, once its log-in window has
    // been painted (the start-up makes them then, before the window shows), so that they do not
    // hold the log-in up.
    enum class Controls { Now, AfterLogInShows };

    explicit forMDIMain(Session& session, WindowOpeners openers = {}, QWidget* parent = nullptr,
                        Controls controls = Controls::Now);
    ~forMDIMain() override;

    // The start-up. True when a user logged in and the program runs on; false when the program ends
    // (nobody logged in: the window has unloaded; or a failure, reported under "MDIForm_Load").
    bool MDIForm_Load();

    // Opens the how-to documents folder (the Help menu; the log-in window's help too).
    void mnuHelpHowTo_Click();
    void ButtonContacts();
    void ButtonAccessRecord(bool Previous, bool Lookup, bool Create);
    // A null or zero ToDoDate means now, and is replaced by it.
    void ButtonToDo(bool Previous, bool Lookup, QDateTime& ToDoDate);

    // A toolbar button's click and a click on an item of its menu, by tag.
    void tlbMain_ButtonClick(const QString& tag);
    void tlbMain_ButtonMenuClick(const QString& parentTag, const QString& menuTag);

    // Unloads the window as the Exit button does: no pending-changes question.
    void UnloadFromCode();

    // Enables the buttons and items whose windows have an opener, disables the others.
    void RefreshEntryPoints();

    QMdiArea* mdiArea() const;
    // The child windows, the print chooser not counted.
    short CountMDIChildren() const;
    // Adds a child window to the workspace (once) and shows and activates it. A new one opens at
    // the size it gave itself, at the top left of the workspace, one step lower and to the right of
    // a window of its kind already there (a second record window on one person). It stays whole
    // inside the workspace: made smaller where it can be, and at the top left where a step would
    // push it out. Escape closes it as its close box does.
    QMdiSubWindow* ShowChild(QWidget* child);

    QToolButton* toolbarButton(const QString& tag) const;

    // Workspace
    bool printForms(int peopleID) override;
    bool printCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                        QWidget* parent) override;
    bool printGeneralContacts(QWidget* parent, const QStringList& types) override;
    bool printReport(int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                     const QString& reportTitle, const QString& notesOption) override;
    // The one place the session's previous case is written while the program runs.
    void setCurrentPerson(int peopleID) override;
    void showToDoList(int peopleID, const QDateTime& date) override;
    void placeInside(QWidget* window) override;

signals:
    // The window has closed and the shut-down has run: the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Finishes or undoes a program fix stopped while its files took their places, and says so.
    void FinishStoppedMiscFix();
    // Makes the controls, once.
    void makeControls();
    void setUpToolbar();
    // Shows the main window, finished (its pictures too), behind the log-in window once that is
    // painted.
    void showBehind(QWidget& login);
    // The toolbar's pictures: once, after the log-in window has shown, which does not wait for
    // them.
    void setUpToolbarIcons();
    void setUpMenus();
    void fillWindowMenu();
    QPoint placeForNewChild(const QMdiSubWindow* window) const;

    // ButtonToDo for `peopleID` in place of the current person (a lookup still chooses another).
    void openToDoList(int peopleID, bool Previous, bool Lookup, QDateTime& ToDoDate);
    void ButtonAttachments(bool Previous, bool Lookup);
    void ButtonPrintRecord(bool Previous, bool Lookup, bool Blank);
    void ButtonOnlineLinks(const QString& Tag);
    void ButtonDocuments(bool RTF, bool Word);
    void WindowArrange(int Mode);
    void ButtonMenuAccess(const QString& tag);
    void ButtonMenuToDo(const QString& tag);
    void ButtonMenuAttachments(const QString& tag);
    void ButtonMenuPrint(const QString& tag);
    void ButtonMenuDocuments(const QString& tag);
    void ButtonDatabase();
    // The person lookup of the button procedures: the person chosen, none when nothing was. The
    // command hands the person to the window it opens, and makes it the previous case.
    std::optional<int> LookupPerson();
    // The person a command opens a window for: `person` (the previous case), or the one chosen in
    // the lookup with `Lookup`. A `Previous` command without a previous case says `noPrevious` and
    // gives none, or asks the lookup instead with `lookUpWhenNone`. None when nothing was chosen.
    std::optional<int> commandPerson(int person, bool Previous, bool Lookup, const QString& noPrevious,
                                     bool lookUpWhenNone = false);

    void mnuSetupUser(const QString& userID);
    void mnuSetupUserSelect_Click();
    void openUrl(const QString& address);
    // Starts or stops the alert polling (the preferences' "Enable Alerts").
    void setAlertPolling(bool on);

    const WindowOpeners m_openers;
    Session& m_session;
    std::unique_ptr<Ui::forMDIMain> ui;
    QVector<QAction*> m_windowListActions;
    bool m_closingFromCode = false;
    bool m_cleanedUp = false;
    bool m_toolbarIconsSet = false;
    bool m_controlsMade = false;
};
