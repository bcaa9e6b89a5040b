#pragma once

#include "platform/database/Connection.h"

#include <QString>

// One run of the program: who is logged in and what the run has settled (SessionState), the ten
// preference values of the database (PreferenceValues) and the connection the windows share. main()
// makes the session and hands it to the main window, which hands it to every window it opens; a
// window reads it by the program's own names (m_session.CurrentUserID, m_session.PrefConfirmQuickAdd)
// and gives the routines below it the connection and the values they need. main() also puts it in
// use for the run (Session::Use) for what is process-wide: the error log and its boxes.

// Person IDs: a new record not yet saved (or none), the blank person used for blank forms.
inline constexpr int NewPeopleID = -1;
inline constexpr int BlankPeopleID = 0;

struct SessionState {
    // The logged-in user; CurrentUserID is "" exactly when nobody is logged in.
    QString CurrentUserID;
    int CurrentUserKey = 0;
    QString CurrentUserFirstName;
    QString CurrentUserLastName;
    // The previous case: the person last worked on, which "Previous" opens. The log-in reads it
    // from the user's row and the log-out stores it there; in between only the main window writes
    // it (forMDIMain::setCurrentPerson): for its own commands, and for the windows, which tell it
    // through the workspace (Workspace::setCurrentPerson). A window is handed its person instead.
    int CurrentPeopleID = NewPeopleID;
    // Caption of message boxes; "" until the first log-in of the run.
    QString AppTitle;
    // The program's folder, with a trailing separator.
    QString InstallFolder;
    // The program's arguments as one text; "interactive" selects the fixed program folder.
    QString CommandLine;
    // "Active" at every log-in; its first letter completes the database file name.
    QString DatabaseSelector;
    bool SkipPendingSaves = false;
    bool UserTableCreated = false;
    bool ErrorReportFlag = false;
    // The remembered-user values of the settings store: 1 fills in the last user's name at log-in;
    // the last logged-in name.
    int RememberUserID = 1;
    QString RememberedUserID;
};

// The ten settings of the Preference table as the program holds them between reads.
struct PreferenceValues {
    int PrefOpenPreviousCase = 1; // "Open Previous Case": 1 opens the previous case at log-in
    int PrefConfirmQuickAdd = 1;  // "Confirm Quick Add": 1 asks before a typed code is added
    int PrefPrefillLookup = 1;    // "Prefill Lookup": stored and edited only
    int PrefEnableShading = 1;    // "Enable Shading" of printed reports
    int PrefEnableAlerts = 1;     // "Enable Alerts": 1 runs the alert timer
    int PrefAudioAlert = 1;       // "Audio Alert": 1 plays the sound file with alerts
    QString PrefAudioFile;        // "Audio File"
    QString PrefBackupPath;       // "Path": the backup folder
    QString PrefPreviousDate = QStringLiteral("N/A"); // "Previous Date": "MM/dd/yyyy" of the last backup
    short PrefWarningDays = 2; // "Warning Days": days after a backup until the reminder; 0 never
};

class Session : public SessionState, public PreferenceValues {
public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The one connection that the windows share from log-in to shut-down (SharedConnection).
    platform::db::Connection& connection() { return m_connection; }

    // Nobody logged in, the preference defaults, the shared connection closed, no screen of this
    // process registered (Screen.h): the state of a fresh start. Log-out paths and tests call it;
    // what tests install themselves (fakes, store files, hooks) they take back themselves.
    void reset();

    // Puts a session in use as the program's for as long as the object lives; the session in use
    // before comes back after it.
    class Use {
    public:
        explicit Use(Session& session);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Session* m_before;
    };

private:
    platform::db::Connection m_connection;
};

// The session in use: the one main() made, or one a test put in use; before any is, the process's
// own, so that tools and tests of the routines below the windows run without making one.
Session& session();
