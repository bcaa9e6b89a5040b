#pragma once

#include <QString>

// The program's process-wide values in one place: who is logged in and what the run has settled
// (SessionState), and the ten preference values of the database (PreferenceValues). The names the
// program reads (CurrentUserID, PrefConfirmQuickAdd, ...) are bound to the members below, so code
// reads as before; ResetSession() puts all of it back as a fresh start has it.

// Person IDs: a new record not yet saved (or none), the blank person used for blank forms.
inline constexpr int NewPeopleID = -1;
inline constexpr int BlankPeopleID = 0;

struct SessionState {
    // The logged-in user; CurrentUserID is "" exactly when nobody is logged in.
    QString CurrentUserID;
    int CurrentUserKey = 0;
    QString CurrentUserFirstName;
    QString CurrentUserLastName;
    // The previous case: the person last worked on.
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

SessionState& Session();
PreferenceValues& Prefs();

// Nobody logged in, the preference defaults, the shared connection closed, no screen of this
// process registered (Screen.h): the state of a fresh start. Log-out paths and tests call it; what tests
// install themselves (fakes, store files, hooks) they take back themselves.
void ResetSession();

extern QString& CurrentUserID;
extern int& CurrentUserKey;
extern QString& CurrentUserFirstName;
extern QString& CurrentUserLastName;
extern int& CurrentPeopleID;
extern QString& AppTitle;
extern QString& InstallFolder;
extern QString& CommandLine;
extern QString& DatabaseSelector;
extern bool& SkipPendingSaves;
extern bool& UserTableCreated;
extern bool& ErrorReportFlag;
extern int& RememberUserID;
extern QString& RememberedUserID;

extern int& PrefOpenPreviousCase;
extern int& PrefConfirmQuickAdd;
extern int& PrefPrefillLookup;
extern int& PrefEnableShading;
extern int& PrefEnableAlerts;
extern int& PrefAudioAlert;
extern QString& PrefAudioFile;
extern QString& PrefBackupPath;
extern QString& PrefPreviousDate;
extern short& PrefWarningDays;
