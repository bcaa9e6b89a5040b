#pragma once

#include "platform/database/Connection.h"
#include "platform/system/HiddenCharacters.h"
#include "services/Session.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Opening the shared connection, checking a user, and the Login rows that record who is logged in
// on which computer. User IDs and computer names always reach SQL as bound values; passwords are
// checked against their stored hashes and never compared in SQL.

// The path of a database file in the program folder ("KVHomeA.mdb" for an empty name).
QString DatabaseFilePath(const QString& fileName = {});

// What stands in the way of using the database file, found at log-in before anything is written
// to it.
enum class DatabaseProblem {
    None,
    Missing,  // no file under its name
    Folder,   // a folder under its name
    NoAccess, // the file may not be read and written by this user
    Busy,     // another program writes to it, or maintenance runs: try again; never "damaged"
    NotOurs,  // empty, not a database, or keyed with another password
    Damaged,  // opens, but part of it cannot be read (the engine's quick check fails)
    Foreign,  // holds tables the program does not know: another program's, or a newer version's
};
struct DatabaseCheck {
    DatabaseProblem problem = DatabaseProblem::None;
    QString detail; // what the engine or the file said, for the message
};

// Checks the database file before anything is written to it: it is a file this user may read and
// write, it opens with `key`, passes the engine's quick check and holds only tables of the
// program. The check is not repeated for a file that is as this process last checked or wrote it.
DatabaseCheck CheckDatabaseFile(const QString& path, const QString& key);
// The one message for a problem (empty for None). It names the file and says what is wrong and
// that nothing was changed; where a restore helps it ends in the question whether to restore the
// backup now (DatabaseProblemOffersRestore).
QString DatabaseProblemMessage(const DatabaseCheck& check, const QString& path);
bool DatabaseProblemOffersRestore(DatabaseProblem problem);

// Told the words for long work before it starts (the window shows and paints them), and "" once
// it has ended.
using LongWorkNotice = std::function<void(const QString& words)>;

// A build that indexes at least this many rows anew is said in words first (some seconds of work).
inline constexpr qint64 LongBuildRows = 50000;
// The words for a build that indexes `rows` rows anew: what is happening, and that it takes a while.
QString LongBuildWords(qint64 rows);

// (Re)opens `connection` on the database file with the key from the settings, then runs the
// database build unless `skipBuild`. The file is checked first (CheckDatabaseFile): a problem
// found there, or a database that stays busy, gives false without any message, the problem kept
// for the caller (LastDatabaseCheck) to tell in one message. Any other failure is reported under
// "ConnectToDBADO" (title AppTitle). A failure leaves the connection closed. A build that indexes
// LongBuildRows rows or more anew is first told to `notice`, and the memory it took is handed back
// after it.
bool ConnectToDBADO(platform::db::Connection& connection, bool skipBuild, const QString& fileName,
                    const LongWorkNotice& notice = {});
// The problem the last ConnectToDBADO stopped at before writing anything (None after a success or
// after a failure it reported itself).
const DatabaseCheck& LastDatabaseCheck();

// Starts deriving the database file's key on a worker thread, so that the connects of the log-in
// that follow need no derivation of their own (see platform::db::prepareKey).
QFuture<void> PrepareDatabaseKey(const QString& fileName = {});

// A password check already made: `typed` checked against the stored `hash`.
struct PasswordVerdict {
    QString hash;
    QString typed;
    bool matches = false;
};

// Checks an active user's password. On success fills the session's logged-in user and returns
// true. When [User] has no active user at all, the users window opens to create the first account
// with this name and password; the result is then whether it was saved. A `known` check of this
// password against the hash stored for the user is taken as it is, instead of checking again.
// Errors are not trapped.
bool ValidateUser(Session& session, platform::db::Connection& connection, const QString& userID,
                  const QString& password, const PasswordVerdict* known = nullptr);

// Records the user as logged in on this computer in this screen (Screen.h): this screen takes its
// slot of the screens' lock file and has one Login row, stamped with the time of the latest log-in
// and naming the screen and its slot. The rows of screens that are gone go first. Returns true or
// raises.
bool LogInUser(platform::db::Connection& connection, const QString& userID, const QString& computerName);
// Removes the user's Login row of this screen on this computer (and one an older version left for
// the user there); the rows of the user's other screens stay.
void LogOutUser(platform::db::Connection& connection, const QString& userID, const QString& computerName);
// Removes the Login row of the session's user after a start-up that failed, and leaves nobody
// logged in. Opens the session's connection for it when the failure closed it; a failure of its own
// is reported under "MDIForm_Load".
void LogOutAfterFailedStart(Session& session);
// Rolls back whatever transaction a failed step left open on the connection (nothing when closed),
// so that the error log row written next is not undone with it.
void RollBackOpenWork(platform::db::Connection& connection);
// Stores the session's CurrentPeopleID in the logged-in user's row; reports its own failure and
// returns.
void UpdateUserPerson(platform::db::Connection& connection, const SessionState& session);

// The stored password hash of a user ("" when none is stored); raises NoCurrentRecord when there is
// no such user. For the routines here only: no window is ever handed a hash.
QString GetUserPassword(platform::db::Connection& connection, const QString& userID);
// True when `password` is the stored password of the user (any Active); false for a user without
// a stored password or without a row.
bool UserPasswordMatches(platform::db::Connection& connection, const QString& userID,
                         const QString& password);

// A user ID may hold no character that is not shown as itself (a control character, or an
// invisible formatting one such as a text-direction override), by which one user could be shown
// under another's name; the rule is the one every entry box keeps.
using platform::HasHiddenCharacters;

// The text with outer blanks removed and each word's first letter in upper case, the rest lower.
QString ProperCase(const QString& text);

// The log-in window's quick check: once the user name is known, the password being typed is
// checked against that user's stored password on a worker thread, and `matched` comes as soon as
// the latest text offered is the password. Typing never waits for a check; at most one runs at a
// time, and a check whose text was overtaken by more typing is followed by one of the latest text.
class StoredPasswordCheck : public QObject {
    Q_OBJECT
public:
    explicit StoredPasswordCheck(QObject* parent = nullptr);
    ~StoredPasswordCheck() override;

    // Reads the stored password of `userID` (whether the user is active or not). No row, or no
    // password stored, leaves nothing to check. Raises on a failure to read, keeping what it had.
    void fetch(platform::db::Connection& connection, const QString& userID);
    bool hasStoredPassword() const { return !m_hash.isEmpty(); }
    // The text now in the password box.
    void offer(const QString& typed);
    // The check of `typed` against the stored password: the one already made, or one made now on
    // the worker while events other than the user's input go on (the window keeps painting).
    // Nothing when no password is stored.
    std::optional<PasswordVerdict> verdict(const QString& typed);

signals:
    void matched(const QString& typed);

private:
    void start(const QString& typed);
    void finished();

    QString m_hash;
    QString m_latest;   // the latest text offered
    QString m_checking; // the text of the check under way
    QString m_checkingHash;
    std::optional<PasswordVerdict> m_last; // the last check that ended
    quint64 m_generation = 0;
    quint64 m_checkingGeneration = 0;
    bool m_busy = false;
    QFutureWatcher<bool> m_watcher;
};
