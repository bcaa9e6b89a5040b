#pragma once

#include "RowMerge.h"
#include "Session.h"
#include "platform/database/Connection.h"

#include <QString>
#include <QVariant>

// The ten settings of the Preference table, one row each with Application "KestrovaHome" and an
// empty UserID: they belong to the database, not to a user. ReadPreferences loads them into the
// session's preference values at log-in (writing the default of a missing row); every part of the
// program reads the value in memory (PreferenceValues in Session.h), but the backup reminder at
// exit, which reads the last backup's date and its days again when it asks (ReadBackupState).

inline const QString PreferenceApplication = QStringLiteral("KestrovaHome");

// The settings that name a file or folder of the program folder ("Audio File", "Path") store it with
// this mark in place of the program folder ("%ProgramFolder%/AudioAlert.wav"): they follow the
// program folder when the database is restored into another one, or the folder is moved.
inline const QString ProgramFolderMark = QStringLiteral("%ProgramFolder%/");
// The path a stored setting stands for: the mark made this program folder, anything else as it is.
QString PathFromStored(const QString& stored);
// How a path is stored: one inside the program folder with the mark, anything else as it is.
QString StoredPathOf(const QString& path);

// The program folder's "Backup" folder: the backup folder until another is chosen.
QString DefaultBackupFolder();
// The backup folder a stored "Path" stands for: the value when it is an absolute path, else the
// default. An empty or relative value would name a folder below whatever folder the program
// happened to be started from.
QString BackupFolderFor(const QString& storedPath);
// Whether `folder` may become the backup folder: "" when it may, else the message that says why not
// (it must be the absolute path of an existing folder that files can be written to: a small file is
// written there and removed to find out).
QString BackupFolderProblem(const QString& folder);

// Inserts or updates one row. A new row stores no modifier; an existing row whose value differs
// gets the value, DateModified now and UserIDModified = modifier; an equal value writes nothing.
void WritePreference(platform::db::Connection& connection, const QString& application, const QString& userID,
                     const QString& settingName, const QString& value, const QString& modifier);
// The stored text, or (for a missing row, which is then written with modifier "SYSTEM") the
// default unchanged.
QVariant ReadPreference(platform::db::Connection& connection, const QString& application,
                        const QString& userID, const QString& settingName, const QVariant& defaultValue);
// Loads the ten values into `values`. A flag or "Warning Days" that is no number fails; an empty or
// relative "Path" gives the default backup folder. "Audio File" and "Path" stored with the program
// folder's mark name this program folder; ones a former version stored with a former program
// folder's whole path (recognised by the shipped sound, no longer there) are read as this one's.
void ReadPreferences(platform::db::Connection& connection, PreferenceValues& values);
// The same without writing anything (the connection may be read-only): a missing row, or a missing
// Preference table, gives the default.
void ReadPreferencesWithoutWriting(platform::db::Connection& connection, PreferenceValues& values);
// The last backup's date ("Previous Date") and the days after it at which the reminder comes
// ("Warning Days") as the database holds them now, into `values`: a backup made, or the reminder
// turned off, on another screen since the log-in counts. A missing row leaves its value as it is;
// nothing is written. A "Warning Days" that is no number fails.
void ReadBackupState(platform::db::Connection& connection, PreferenceValues& values);
// Stores nine of the values with `modifier` (the logged-in user) as modifier; "Previous Date" is
// written by the backup only.
void WritePreferences(platform::db::Connection& connection, const PreferenceValues& values,
                      const QString& modifier);
// Stores the nine values the preferences window edits, as the save of rows several screens may
// edit (RowMerge.h): `read` holds the values as the window showed them, `mine` as it holds them
// now. Only the settings the window changed are written (DateModified now, UserIDModified
// `modifier`), so that another screen's change of another setting stays; a setting changed there
// too is asked about (`ask`) with nothing written, and an answer that takes the other screen's value
// takes it into `mine` (then `settled` runs, with each conflict's column the setting's name). A
// missing row is added. All of them in one transaction.
rowmerge::Saved WritePreferences(platform::db::Connection& connection, const PreferenceValues& read,
                                 PreferenceValues& mine, const QString& modifier,
                                 const rowmerge::Questions& ask, const rowmerge::Settled& settled = {});
