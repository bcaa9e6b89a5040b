/*
 * Holds the one session object and the one preferences object of the process and binds the global
 * names to their members. A write through CurrentUserID and one through Session().CurrentUserID
 * therefore change the same text.
 */
#include "Session.h"

#include "Globals.h"
#include "Screen.h"

#include "platform/system/DialogService.h"

namespace {
// Objects at namespace scope, so that the names below are bound before any code runs.
SessionState session;
PreferenceValues preferences;
// The shared widgets caption their own notices with the program's title, as every box is.
[[maybe_unused]] const bool noticeCaptionSet = [] {
    // Hands over a function, not the text: AppTitle is still "" at this point, and the function
    // returns what it holds when called.
    platform::setNoticeCaption([] { return session.AppTitle; });
    return true;
}();
} // namespace

SessionState& Session() {
    return session;
}

PreferenceValues& Prefs() {
    return preferences;
}

void ResetSession() {
    ResetSharedConnection();
    ReleaseThisScreen();
    // Assigns new values to the existing objects, so the references below stay bound and read the
    // defaults at once.
    session = SessionState();
    preferences = PreferenceValues();
}

// A value read by its bare name needs three matching places: the member and the extern reference
// in Session.h, and the binding here.
QString& CurrentUserID = session.CurrentUserID;
int& CurrentUserKey = session.CurrentUserKey;
QString& CurrentUserFirstName = session.CurrentUserFirstName;
QString& CurrentUserLastName = session.CurrentUserLastName;
int& CurrentPeopleID = session.CurrentPeopleID;
QString& AppTitle = session.AppTitle;
QString& InstallFolder = session.InstallFolder;
QString& CommandLine = session.CommandLine;
QString& DatabaseSelector = session.DatabaseSelector;
bool& SkipPendingSaves = session.SkipPendingSaves;
bool& UserTableCreated = session.UserTableCreated;
bool& ErrorReportFlag = session.ErrorReportFlag;
int& RememberUserID = session.RememberUserID;
QString& RememberedUserID = session.RememberedUserID;

int& PrefOpenPreviousCase = preferences.PrefOpenPreviousCase;
int& PrefConfirmQuickAdd = preferences.PrefConfirmQuickAdd;
int& PrefPrefillLookup = preferences.PrefPrefillLookup;
int& PrefEnableShading = preferences.PrefEnableShading;
int& PrefEnableAlerts = preferences.PrefEnableAlerts;
int& PrefAudioAlert = preferences.PrefAudioAlert;
QString& PrefAudioFile = preferences.PrefAudioFile;
QString& PrefBackupPath = preferences.PrefBackupPath;
QString& PrefPreviousDate = preferences.PrefPreviousDate;
short& PrefWarningDays = preferences.PrefWarningDays;
