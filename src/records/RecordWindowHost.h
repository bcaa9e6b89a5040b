#pragma once

#include "data/RecordPlaces.h"
#include "data/UnfinishedEntries.h"
#include "platform/database/Connection.h"
#include "platform/ui/BusyPointer.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;
class Session;

// What the detail sections of the record window reach the window through. A section is installed
// into each new window (the window is made with the installers of its sections); it finds its controls by
// name under its page, loads through a tab loader, saves a person not yet saved before its own row, clears
// its entry area through ClearFields and registers its unfinished-entry test.
namespace records {

// When a tab's loader runs: once per window (the first visit; the personal sub-tabs' loaders at the
// window's load), or at every visit of its records tab (for a personal sub-tab, every visit of tab 0).
enum class LoadRule { OncePerWindow, EveryVisit };

struct TabLoader {
    RecordPlace place;
    LoadRule rule = LoadRule::OncePerWindow;
    QString name; // the loader's procedure name, for the error messages
    std::function<void(platform::db::Connection&)> load;
};

class RecordWindowHost {
public:
    virtual ~RecordWindowHost() = default;

    // The window; its controls are found by name below it.
    virtual QWidget* window() = 0;
    // The empty page of a records tab or of a personal sub-tab (the frame fraRecords(tab) or
    // fraPersonal(sub-tab)), with a vertical layout for the section's controls.
    virtual QWidget* page(RecordPlace place) = 0;

    // The person shown: NewPeopleID, BlankPeopleID or a saved People.ID (fPeopleID).
    virtual int peopleID() const = 0;
    // The session the window was made in: the logged-in user, the preferences, the title of the
    // window's messages.
    virtual Session& session() = 0;
    // The connection every routine of the window runs on (the session's).
    virtual platform::db::Connection& connection() = 0;
    // The window's save (the unfinished-entry check included); raises on failure, and gives false
    // when the user chose to save nothing after all.
    virtual bool UpdateDB(platform::db::Connection& connection) = 0;
    // Runs the checks of the person's own fields (code lists, dates) before the person is saved;
    // false when one refused (the person was told, the focus is in the field).
    virtual bool personalEntriesAccepted() = 0;
    // Saves a person not yet saved, before a section writes its first row for it, and returns the
    // person's ID. A person already saved is not saved again. Raises what the save raises.
    virtual int SavePersonFirst() = 0;
    // Runs `write` for the person in one write transaction that first makes sure the person is
    // live, so that no row is added to, changed or removed for a person removed on another screen:
    // then nothing is written, the window says so (and offers to close) and gives false. A person
    // the window opened while removed is asked about first, as its Save asks; No writes nothing and
    // gives false. Other failures are raised, with nothing written.
    virtual bool WriteForPerson(const std::function<void(platform::db::Connection&)>& write) = 0;
    // Tells the user that the person was removed on another screen, and offers to close the window
    // without saving.
    virtual void PersonWasRemoved() = 0;
    // Empties the entry area of a section (its tab, and its sub-tab on tab 0) after a save.
    virtual void ClearFields(int tab, int subTab) = 0;
    // The busy pointer for the time of the object.
    [[nodiscard]] virtual std::unique_ptr<platform::BusyPointer> busyPointer() = 0;

    // Registers a loader of a tab or sub-tab.
    virtual void addTabLoader(TabLoader loader) = 0;
    // Registers further clearing for a tab or sub-tab, run by ClearFields after its own resets.
    virtual void addClearFieldsStep(RecordPlace place, std::function<void()> step) = 0;
    // The unfinished-entry tests that the save walks.
    virtual UnfinishedEntryRegistry& unfinishedEntries() = 0;
};

// Installs a section into a new record window (before the window loads).
using SectionInstaller = std::function<void(RecordWindowHost& host)>;

} // namespace records
