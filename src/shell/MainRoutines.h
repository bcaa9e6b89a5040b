#pragma once

#include "services/Session.h"

#include <QDate>
#include <QString>

class QWidget;
struct WindowOpeners;

// The main window's unit routines: its caption and the shut-down.

// The session's AppTitle becomes "Kestrova Home"; the caption of `mainWindow` (when given) is
// AppTitle, followed by " - " + CurrentUserID + " Currently Logged On" while someone is logged in.
void SetMainCaption(SessionState& session, QWidget* mainWindow);

// Whether the shut-down shows the backup reminder: never when `warningDays` is 0 or less; always
// for "N/A" (no backup yet); else when `previousDate` is a date at least `warningDays` calendar days
// before `today`. A text that is neither "N/A" nor a date gives no reminder.
bool BackupReminderDue(int warningDays, const QString& previousDate, const QDate& today);

// The shut-down, step by step; a failing step is reported under "CleanUp" and the next one runs:
// the alert windows unload; while the session's connection is open, the preferences are written,
// the user's previous case stored, the user's Login row for this computer deleted, the user's alert
// holds released and the backup reminder shown when due. Finally the connection is closed. The
// alert windows and the reminder are the `openers`'; the reminder shows over `mainWindow`.
void CleanUp(Session& session, const WindowOpeners& openers, QWidget* mainWindow);

// Opens the how-to documents folder ("How-To PDFs" in the program folder) with the desktop's
// file manager; what the shell answers is not looked at.
void OpenHowToFolder();

// Start-up's files: the database copied from "DBA.KVH" when no "KVHomeA.mdb" is in `folder`, and
// the "Backup" folder made when missing. A file of that name that holds no database is left alone
// (the log-in refuses it and offers the restore). Returns true when a new, empty database was
// made; raises a file error when either step fails.
bool PrepareProgramFolder(const QString& folder);

// Whether the program was used here before: a backup of the database in the backup folder (the
// one the settings name, or the program folder's), or settings stored at an earlier log-in. A first
// start finds neither.
bool EarlierUseFound(const QString& folder);

// What the user is told after start-up made a new, empty database at `path` where the program was
// used before (a first start is quiet).
QString NewDatabaseMessage(const QString& path);
