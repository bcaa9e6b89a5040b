#pragma once

#include "MHCheckList.h"
#include "RecordWindowHost.h"
#include "records/data/RecordSave.h"
#include "services/ErrorHandler.h"

#include <QVector>
#include <QWidget>
#include <memory>

namespace Ui {
class forRecords;
}
class QComboBox;
class Workspace;

namespace records {
// What Print says when the program has no print windows.
inline const QString PrintingNotAvailable = QStringLiteral("Printing is not available yet.");
} // namespace records

// The record window: one person's record, a child window of the main window's workspace. The
// first tab holds the personal information with its sub-tabs; the other tabs and sub-tabs are the
// pages of the detail sections, which plug in through RecordWindowHost. Saving the person runs in
// one transaction after the unfinished-entry walk.
class forRecords : public QWidget, public records::RecordWindowHost {
    Q_OBJECT

public:
    // The window of the person given (NewPeopleID for a new one). It tells the workspace when its
    // person becomes the previous case: as it becomes active, once it is saved, 0 once deleted.
    // Print asks the workspace for the print windows; without one it says printing is not there.
    // The sections' installers run in their order as the window is made.
    forRecords(Session& session, int peopleID, Workspace* workspace = nullptr,
               const QVector<records::SectionInstaller>& sections = {}, QWidget* parent = nullptr);
    ~forRecords() override;

    // The person shown (NewPeopleID, BlankPeopleID or a saved People.ID): the one it was made
    // for, or the new person once saved.
    int fPeopleID() const { return m_person.PeopleID; }

    // Places the window, fills its code lists and loads the shown tab. Failures are reported.
    void Form_Load();
    // False for the window of the blank person, which is never shown and never saves as it closes.
    bool isInUse() const { return m_inUse; }
    // Whether the personal information was read (TabLoaded(0)) and whether that read failed.
    bool isTabLoaded(int tab) const { return m_tabLoaded.value(tab); }
    bool personalLoadFailed() const { return m_personalLoadFailed; }

    // The check-list tab.
    records::MHCheckList& medicalHistoryCheckList() { return *m_checkList; }

    // Closes the window as its own commands do: no question.
    void UnloadFromCode();

    // RecordWindowHost
    QWidget* window() override { return this; }
    QWidget* page(records::RecordPlace place) override;
    int peopleID() const override { return m_person.PeopleID; }
    Session& session() override { return m_session; }
    platform::db::Connection& connection() override;
    bool UpdateDB(platform::db::Connection& ADOCon) override;
    bool personalEntriesAccepted() override;
    int SavePersonFirst() override;
    bool WriteForPerson(const std::function<void(platform::db::Connection&)>& write) override;
    void PersonWasRemoved() override;
    void ClearFields(int tab, int subTab) override;
    std::unique_ptr<platform::BusyPointer> busyPointer() override;
    void addTabLoader(records::TabLoader loader) override;
    void addClearFieldsStep(records::RecordPlace place, std::function<void()> step) override;
    records::UnfinishedEntryRegistry& unfinishedEntries() override { return m_unfinished; }

    // The window's commands, as its buttons run them.
    void comSave_Click();
    void comCancel_Click();
    void comExit_Click();
    void comClearFields_Click();
    void comDelete_Click();
    void comPrint_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetupForm(platform::db::Connection& ADOCon);
    void LoadTabFields(platform::db::Connection& ADOCon);
    void LoadTabPersonalInfo(platform::db::Connection& ADOCon);
    void runLoaders(platform::db::Connection& ADOCon, int tab, bool personalOnce);
    void SetCaption();
    void ResolveWIP();
    // A person opened while removed is made live again by a save only when the user says so: true
    // to save (nothing asked for a live person).
    bool mayRevive();
    // The save itself, with the question about fields changed elsewhere; false when nothing was saved.
    bool savePerson(platform::db::Connection& ADOCon);
    // The question when fields were changed here and on another screen since the window read them.
    records::ConflictAnswer askAboutConflict(const QVector<records::FieldConflict>& conflicts);
    // Says that the person was removed on another screen; true when the user chose to close.
    bool closeForRemovedPerson();
    void Form_Activate();
    // Shows an unfinished or invalid entry (a ValidationError) on its tab, with its message. A
    // source or help-file field that is no number raises TypeMismatch to the caller; a failure
    // while showing is reported under "ProcessWipError".
    void ProcessWipError(const platform::Error& error);
    // Restores the window when it is minimised and gives it the focus.
    void restoreAndFocus();
    // The tab page on show (the personal sub-tab's page on the personal tab).
    QWidget* shownPage() const;
    // Makes the window's person the previous case, through the workspace.
    void tellCurrentPerson();
    // Form_Unload: saves unless discarding; false when the save failed and the close is to stop.
    bool Form_Unload();

    void sstRecords_Click(int previousTab);
    void sstPersonal_Click(int previousTab);
    void cbVeteran_Click();
    void showTabCommands();

    void putPersonalInfo(const records::PersonalInfo& p);
    records::PersonalInfo personalInfo() const;
    // The frame of a tab of the strip named (fraRecords, fraPersonal).
    QWidget* tabFrame(const QString& array, int index) const;
    void setUpEntryBoxes();

    Session& m_session;
    Workspace* const m_workspace;
    std::unique_ptr<Ui::forRecords> ui;
    records::PersonRecordData m_person; // PeopleID is fPeopleID
    QVector<bool> m_tabLoaded;          // TabLoaded: 0 personal information, then the records tabs
    bool m_discardChanges = false;      // DiscardChanges
    bool m_inUse = true;
    bool m_personalLoadFailed = false;
    bool m_unloadFromCode = false;
    bool m_placed = false;
    int m_currentTab = 0;
    int m_currentSubTab = 0;
    QVector<records::TabLoader> m_loaders;
    QVector<QPair<records::RecordPlace, std::function<void()>>> m_clearSteps;
    records::UnfinishedEntryRegistry m_unfinished;
    // Last, so that it goes first: its event filters leave before the controls it watches.
    std::unique_ptr<records::MHCheckList> m_checkList;
};
