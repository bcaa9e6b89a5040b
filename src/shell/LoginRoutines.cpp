#include "LoginRoutines.h"

#include "platform/ui/BusyPointer.h"
#include "platform/ui/ModalDialog.h"

#include "PasswordHash.h"
#include "forSetupUser.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/database/DatabaseFile.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "records/data/RecordSave.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/MachineSettings.h"
#include "services/Screen.h"
#include "services/UserAccounts.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <sys/stat.h>

using platform::Error;
using platform::db::LockType;

namespace {

// Whether a typed password is the stored one. An empty stored password matches only an empty one
// (no such account is made by the program); a null one never matches.
bool storedPasswordMatches(const QVariant& stored, const QString& password,
                           const PasswordVerdict* known = nullptr) {
    if (stored.isNull())
        return false;
    const QString hash = stored.toString();
    if (hash.isEmpty())
        return password.isEmpty();
    // The check is slow on purpose: one made already for this very hash and text stands.
    if (known && known->hash == hash && known->typed == password)
        return known->matches;
    return VerifyPassword(hash, password);
}

} // namespace

QString DatabaseFilePath(const QString& fileName) {
    return WorkOutInstallFolder() + (fileName.isEmpty() ? DatabaseFileName : fileName);
}

namespace {

DatabaseCheck lastCheck;

// A file as this process last found it good: by its identity, size and time of change.
struct FileState {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 changedNs = 0;
    bool operator==(const FileState&) const = default;
};
std::optional<FileState> lastGood;

std::optional<FileState> stateOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileState{path, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void rememberGood(const QString& path) {
    lastGood = stateOf(path);
}

DatabaseCheck problem(DatabaseProblem kind, const QString& detail = {}) {
    return DatabaseCheck{kind, detail};
}

// A failed open or check in the words of a problem.
DatabaseCheck problemOf(const Error& e) {
    switch (e.number()) {
    case platform::dberr::FileNotFound:
        return problem(DatabaseProblem::Missing);
    case platform::dberr::FileInUse:
        return problem(DatabaseProblem::Busy, e.description());
    case platform::dberr::NotValidPassword:
        return problem(DatabaseProblem::NotOurs, e.description());
    case platform::dberr::Unrecognized:
    case platform::dberr::Generic:
        // An open that read the schema, and a check that runs fixed statements: what fails there
        // is a page that cannot be read.
        return problem(DatabaseProblem::Damaged, e.description());
    default:
        throw e;
    }
}

// The database build, said in words first when it indexes many rows anew (the first log-in after
// an update that adds indexes to a large file): the person sees why the window waits. The memory
// that work took is handed back after it.
void buildTelling(Connection& connection, const LongWorkNotice& notice) {
    const qint64 rows = notice ? schema::rowsToIndexAnew(connection) : 0;
    const bool telling = rows >= LongBuildRows;
    if (telling)
        notice(LongBuildWords(rows));
    const auto done = qScopeGuard([&] {
        if (!telling)
            return;
        connection.releaseMemory();
        notice(QString());
    });
    UpdateDB(connection, records::SaveBlankPerson);
}

} // namespace

DatabaseCheck CheckDatabaseFile(const QString& path, const QString& key) {
    const QFileInfo info(path);
    if (info.isDir())
        return problem(DatabaseProblem::Folder);
    if (!info.exists())
        return problem(DatabaseProblem::Missing);
    if (!info.isReadable() || !info.isWritable())
        return problem(DatabaseProblem::NoAccess);
    if (info.size() == 0)
        return problem(DatabaseProblem::NotOurs, QStringLiteral("empty"));
    if (lastGood && stateOf(path) == lastGood)
        return {};
    try {
        // Read-write, so that the engine may first undo what a stopped writer left half done (its
        // journal); nothing else is written.
        Connection probe;
        probe.open(path, key);
        const QString result = platform::db::integrityCheck(probe, platform::db::Check::Quick);
        if (result != QLatin1String("ok"))
            return problem(DatabaseProblem::Damaged, result.section(QLatin1Char('\n'), 0, 0));
        QStringList strangers;
        for (const QString& table : probe.tableNames()) {
            // "InUse" is made by no build, but the program knows it where a database has it.
            if (!schema::findTable(table) && table.compare(QLatin1String("InUse"), Qt::CaseInsensitive) != 0)
                strangers.append(table);
        }
        if (!strangers.isEmpty())
            return problem(DatabaseProblem::Foreign, strangers.mid(0, 5).join(QStringLiteral(", ")));
    } catch (const Error& e) {
        return problemOf(e);
    }
    rememberGood(path);
    return {};
}

bool DatabaseProblemOffersRestore(DatabaseProblem problem) {
    return problem != DatabaseProblem::None && problem != DatabaseProblem::Busy &&
           problem != DatabaseProblem::NoAccess;
}

QString DatabaseProblemMessage(const DatabaseCheck& check, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto quoted = [](const QString& p) {
        return QStringLiteral("\"") + QDir::toNativeSeparators(p) + QStringLiteral("\"");
    };
    const QString two = platform::CrLf + platform::CrLf;
    const QString restore =
        two + QStringLiteral("Would you like to restore your backup with Database Utilities now?");
    const QString cannotBeUsed =
        QStringLiteral("The database file ") + name + QStringLiteral(" cannot be used: ");
    const QString unchanged = QStringLiteral(" It was not changed.");
    switch (check.problem) {
    case DatabaseProblem::None:
        return {};
    case DatabaseProblem::Missing:
        return QStringLiteral("The database file ") + name + QStringLiteral(" was not found in the folder ") +
               quoted(QFileInfo(path).absolutePath()) + QStringLiteral(".") + two +
               QStringLiteral(
                   "Start Kestrova Home again to make a new, empty database, or restore your backup "
                   "in its place.") +
               restore;
    case DatabaseProblem::Folder:
        return QStringLiteral("The database ") + quoted(path) +
               QStringLiteral(" is a folder, not a database file. Nothing was changed.") + two +
               QStringLiteral("Please rename or move that folder (it may hold files of yours); then restore "
                              "your backup in its place, or start Kestrova Home again for a new, empty "
                              "database.") +
               restore;
    case DatabaseProblem::NoAccess:
        return QStringLiteral("The database file ") + quoted(path) +
               QStringLiteral(" cannot be opened: you are not allowed to read and change it.") + two +
               QStringLiteral(
                   "Please ask the person who looks after this computer to give you access to it.");
    case DatabaseProblem::Busy:
        return DatabaseInUseWords(name) + two + QStringLiteral("Please try again in a moment.");
    case DatabaseProblem::NotOurs:
        return cannotBeUsed +
               (check.detail == QLatin1String("empty")
                    ? QStringLiteral("it is empty.")
                    : QStringLiteral(
                          "it cannot be opened with the database password of this installation. It "
                          "may come from another installation, or it is no database of Kestrova "
                          "Home.")) +
               unchanged + restore;
    case DatabaseProblem::Damaged:
        return cannotBeUsed + QStringLiteral("it is damaged; part of it cannot be read.") + unchanged +
               restore;
    case DatabaseProblem::Foreign:
        return cannotBeUsed + QStringLiteral("it holds tables that Kestrova Home does not know (") +
               check.detail +
               QStringLiteral("). It is the database of another program, or of a newer version of Kestrova "
                              "Home.") +
               unchanged + restore;
    }
    return {};
}

QString LongBuildWords(qint64 rows) {
    return QStringLiteral("Kestrova Home is bringing the database up to date for this version: it is "
                          "building the indexes of its %1 records anew.")
               .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(rows)) +
           platform::CrLf + QStringLiteral("This is done once, and may take a while. Please wait.");
}

bool ConnectToDBADO(Connection& connection, bool skipBuild, const QString& fileName,
                    const LongWorkNotice& notice) {
    bool connected = false;
    lastCheck = {};
    HandleErrors(
        QStringLiteral("ConnectToDBADO"),
        [&] {
            const platform::BusyPointer busy;
            const QString path = DatabaseFilePath(fileName);
            // A fresh start each time: the connection may have been opened before while the user
            // typed.
            connection.close();
            lastCheck = CheckDatabaseFile(path, DatabaseKey());
            if (lastCheck.problem != DatabaseProblem::None)
                return; // nothing was written; the caller says so in one message
            for (int attempt = 1;; ++attempt) {
                try {
                    connection.close();
                    connection.open(path, DatabaseKey());
                    if (!skipBuild)
                        buildTelling(connection, notice);
                    // The build's own write is no change by anyone else.
                    rememberGood(path);
                    connected = true;
                    return;
                } catch (const Error& e) {
                    // Maintenance elsewhere put a new file in place while the build waited for the old
                    // one: the build runs again on the live file.
                    if (attempt == 1 && connection.fileReplaced())
                        continue;
                    // Busy is no failure of the program's: the caller tells the user to try again.
                    if (e.number() == platform::dberr::FileInUse) {
                        RollBackOpenWork(connection);
                        lastCheck = problem(DatabaseProblem::Busy, e.description());
                        return;
                    }
                    throw;
                }
            }
        },
        // Reported while still connected, so that a failed build reaches the error log.
        [&] { RollBackOpenWork(connection); });
    if (!connected)
        connection.close();
    return connected;
}

const DatabaseCheck& LastDatabaseCheck() {
    return lastCheck;
}

QFuture<void> PrepareDatabaseKey(const QString& fileName) {
    // The settings are read here, on the window's thread; the worker holds its own copies.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = DatabaseFilePath(fileName), key = DatabaseKey()] {
        {
            // Before the end is told: the pool's thread outlives the task, and the process may end
            // as soon as the key is ready.
            const platform::db::ThreadStateRelease released;
            platform::db::prepareKey(path, key);
        }
        promise->finish();
    });
    return future;
}

bool ValidateUser(Session& session, Connection& connection, const QString& userID, const QString& password,
                  const PasswordVerdict* known) {
    QVariant stored;
    int key = 0;
    QString firstName;
    QString lastName;
    int peopleID = 0;
    bool found = false;
    {
        Recordset user(connection, QStringLiteral("Select * From [User] Where UserID = ? And Active = 1"),
                       {userID});
        if (!user.eof()) {
            found = true;
            stored = user.value(QStringLiteral("Password"));
            key = user.value(QStringLiteral("ID")).toInt();
            firstName = NullToString(user.value(QStringLiteral("FirstName")));
            lastName = NullToString(user.value(QStringLiteral("LastName")));
            peopleID = user.value(QStringLiteral("PeopleID")).toInt();
        }
        CloseRecordset(user);
    }

    if (!found) {
        if (GetRecordCount(connection, QStringLiteral("User"), true) >= 1)
            return false;
        // The first account of the database: the users window creates it with the name and password
        // typed, and saving it logs that user in.
        session.CurrentPeopleID = NewPeopleID;
        platform::Modal<forSetupUser> window(session, QApplication::activeModalWidget());
        window->fUserID = userID;
        window->fPassword = password;
        window.exec();
        return !session.CurrentUserID.isEmpty();
    }

    if (!storedPasswordMatches(stored, password, known))
        return false;
    session.CurrentUserKey = key;
    session.CurrentUserFirstName = firstName;
    session.CurrentUserLastName = lastName;
    session.CurrentUserID = userID;
    session.CurrentPeopleID = peopleID;
    return true;
}

bool LogInUser(Connection& connection, const QString& userID, const QString& computerName) {
    return platform::passingOn(QStringLiteral("LogInUser"), [&] {
        // The slot first: from now on other programs see this screen running.
        const int slot = TakeScreenSlot(connection.path());
        // One transaction for all: one write to the disk, and never a moment without the row.
        platform::db::inTransaction(
            connection,
            [&] {
                ForgetGoneScreens(connection);
                LogOutUser(connection, userID, computerName);
                WriteLoginRow(connection, userID, computerName, slot);
            },
            Connection::Begin::Immediate);
        return true;
    });
}

void LogOutUser(Connection& connection, const QString& userID, const QString& computerName) {
    platform::passingOn(QStringLiteral("LogOutUser"), [&] {
        // This screen's row, and a row of an older version for the user on this computer; another
        // screen of the same user on this computer keeps its own.
        RemoveLoginRow(connection, userID, computerName);
    });
}

void RollBackOpenWork(Connection& connection) {
    connection.rollbackAll();
}

void LogOutAfterFailedStart(Session& session) {
    if (session.CurrentUserID.isEmpty())
        return;
    HandleErrors(QStringLiteral("MDIForm_Load"), QString(), [&] {
        Connection& connection = session.connection();
        if (!connection.isOpen())
            connection.open(DatabaseFilePath(), DatabaseKey());
        RollBackOpenWork(connection);
        LogOutUser(connection, session.CurrentUserID, GetComputerNameText());
    });
    ReleaseThisScreen();
    session.CurrentUserID.clear();
}

void UpdateUserPerson(Connection& connection, const SessionState& session) {
    HandleErrors(QStringLiteral("UpdateUserPerson"), [&] {
        if (session.CurrentUserID.isEmpty())
            return;
        SetUserLastPerson(connection, session.CurrentUserID, session.CurrentPeopleID);
    });
}

QString GetUserPassword(Connection& connection, const QString& userID) {
    return platform::passingOn(QStringLiteral("GetUserPassword"), [&] {
        Recordset user(connection, QStringLiteral("Select Password From [User] Where UserID = ?"), {userID});
        if (user.eof())
            throw Error(platform::dberr::NoCurrentRecord,
                        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        const QString hash = NullToString(user.value(QStringLiteral("Password")));
        CloseRecordset(user);
        return hash;
    });
}

bool UserPasswordMatches(Connection& connection, const QString& userID, const QString& password) {
    return platform::passingOn(QStringLiteral("UserPasswordMatches"), [&] {
        // No row and no password read alike: nothing matches either.
        return storedPasswordMatches(
            connection.scalar(QStringLiteral("Select Password From [User] Where UserID = ?"), {userID}),
            password);
    });
}

QString ProperCase(const QString& text) {
    QString result = text.trimmed().toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

StoredPasswordCheck::StoredPasswordCheck(QObject* parent) : QObject(parent) {
    connect(&m_watcher, &QFutureWatcher<bool>::finished, this, &StoredPasswordCheck::finished);
}

StoredPasswordCheck::~StoredPasswordCheck() = default;

void StoredPasswordCheck::fetch(Connection& connection, const QString& userID) {
    m_hash = NullToString(
        connection.scalar(QStringLiteral("Select Password From [User] Where UserID = ?"), {userID}));
    ++m_generation;
}

void StoredPasswordCheck::offer(const QString& typed) {
    m_latest = typed;
    if (m_hash.isEmpty() || m_busy)
        return; // a check under way looks at the latest text when it ends
    start(typed);
}

void StoredPasswordCheck::start(const QString& typed) {
    m_busy = true;
    m_checking = typed;
    m_checkingHash = m_hash;
    m_checkingGeneration = m_generation;
    // The worker holds its own copies; the window may close while it runs.
    auto promise = std::make_shared<QPromise<bool>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, hash = m_hash, typed] {
        promise->addResult(VerifyPassword(hash, typed));
        promise->finish();
    });
}

std::optional<PasswordVerdict> StoredPasswordCheck::verdict(const QString& typed) {
    if (m_hash.isEmpty())
        return std::nullopt;
    const auto known = [&] { return m_last && m_last->hash == m_hash && m_last->typed == typed; };
    if (!known()) {
        offer(typed);
        // Clicks and keys wait until the check is done; painting and timers go on.
        QEventLoop loop;
        // Connected after this object's own handler, which has recorded the check by then.
        const QMetaObject::Connection ended =
            connect(&m_watcher, &QFutureWatcher<bool>::finished, &loop, [&] {
                if (known() || !m_busy)
                    loop.quit();
            });
        while (!known() && m_busy)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(ended);
        if (!known()) // the text was not checked after all (no hash any more)
            return std::nullopt;
    }
    return m_last;
}

void StoredPasswordCheck::finished() {
    m_busy = false;
    const bool match = m_watcher.future().resultCount() > 0 && m_watcher.result();
    m_last = PasswordVerdict{m_checkingHash, m_checking, match};
    const bool current = m_checkingGeneration == m_generation && m_checking == m_latest;
    if (current) {
        if (match)
            emit matched(m_checking);
        return;
    }
    if (!m_hash.isEmpty())
        start(m_latest);
}
