#pragma once

#include "platform/system/Error.h"

#include <QString>

#include <functional>

// Reporting and logging errors. The handler that owns the user's action reports an unexpected
// failure with ReportError: one ErrorLog row (while the database is connected), then one critical
// box naming the procedure, the number and the description. Routines below the windows never
// report; they pass the error on (platform::passOn), so the box lists the chain of procedures.
//
// A handler that has a transaction open rolls it back before it reports, so that the log row is
// not rolled back with the work it describes.

// The words for a database another program holds: "The database is in use: another copy of Kestrova
// Home is writing to it, or database maintenance is running on this or another computer." With a
// file name, "The database file NAME is in use: ...".
QString DatabaseInUseWords(const QString& fileName = {});

// Whether an error is the database refusing the work because another program holds it (another
// screen's long write, or maintenance): no fault of the program's, and the work may be tried again.
bool IsDatabaseBusy(long number);

// What the user is told when the database refused the work because it was busy: the database in
// use, nothing changed, the entry still there, try again.
QString DatabaseBusyMessage();

// Whether an error is the database refusing to be written: the disk that holds it is full, or its
// file or folder may not be written (read-only, or no permission). No fault of the program's: the
// work may be done again once the disk or the folder is mended.
bool IsDatabaseUnwritable(long number);

// What the user is told then: the database cannot be written and why (naming the file or folder of
// the shared connection when it is open), nothing changed, the entry still there, what to do.
QString DatabaseUnwritableMessage(long number);

// Logs the error and shows "Unexpected Error " + number + " In " + procedure + two line breaks +
// description with the given buttons value and title ("" shows an empty title). `flag` is carried
// along by the callers and not read. A busy database (IsDatabaseBusy) is no unexpected error: it
// shows DatabaseBusyMessage as information with the title, and writes no log row (the log would
// be refused as well). Nor is a database that cannot be written (IsDatabaseUnwritable): it shows
// DatabaseUnwritableMessage as information, logged where the log can be written.
void ReportError(const QString& procedure, long number, const QString& description, const QString& title,
                 bool flag, int buttons);
// The same for an error object.
void ReportError(const QString& procedure, const platform::Error& error, const QString& title, bool flag,
                 int buttons);

// The handler error trap: runs a window's event handler (or a step that must not stop the next one)
// so that no error leaves it. An unfinished entry (ValidationError) shows as a notice captioned
// AppTitle; any other error is reported under the handler's name with `title` and the critical
// icon. Returns true when the body ran to its end, false when an error was trapped.
bool HandleErrors(const QString& procedure, const QString& title, const std::function<void()>& body);
// The same with AppTitle as the title, as most handlers pass it (read when the error comes, since
// log-in sets it).
bool HandleErrors(const QString& procedure, const std::function<void()>& body);
// The same for a handler that may leave work open: `beforeReport` runs first when an error is
// trapped (a rollback, say; it must not throw), so that the error's log row is not undone with the
// work it describes.
bool HandleErrors(const QString& procedure, const QString& title, const std::function<void()>& body,
                  const std::function<void()>& beforeReport);
bool HandleErrors(const QString& procedure, const std::function<void()>& body,
                  const std::function<void()>& beforeReport);

// Appends the ErrorLog row for an error (creating the table when it is missing). Only while the
// shared connection is open. When the database refuses the row (its disk is full, it may not be
// written), the entry goes into the text file ErrorLogFallbackPath() instead, and when that fails
// too it is lost: the log is never the subject of a box of its own, the error's own box says what
// happened. Returns whether the row reached the database.
bool WriteErrorLog(const QString& procedure, long number, const QString& description);

// The text file that takes the error log's entries the database refused: "ErrorLog.txt" beside the
// user's settings, one line per entry, its owner's alone.
QString ErrorLogFallbackPath();
