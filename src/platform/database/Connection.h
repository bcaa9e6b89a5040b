#pragma once

#include "platform/system/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

// Type codes of fields, as the data routines know them.
namespace adtype {
inline constexpr int SmallInt = 2;
inline constexpr int Integer = 3;
inline constexpr int Double = 5;
inline constexpr int Currency = 6;
inline constexpr int Date = 7;
inline constexpr int Guid = 72;
inline constexpr int VarChar = 200;
inline constexpr int VarWChar = 202;
inline constexpr int LongVarWChar = 203;
} // namespace adtype

// Attribute flags of fields.
namespace fldattr {
inline constexpr int MayDefer = 0x2;
inline constexpr int Updatable = 0x4;
inline constexpr int Fixed = 0x10;
inline constexpr int IsNullable = 0x20;
inline constexpr int MayBeNull = 0x40;
inline constexpr int Long = 0x80;
inline constexpr int RowId = 0x100;
// A nullable text column of limited length has exactly these flags.
inline constexpr int NullableShortText = MayDefer | Updatable | IsNullable | MayBeNull;
} // namespace fldattr

// One column of a table as the file declares it.
struct ColumnInfo {
    QString name;
    QString declaredType;
    int type = adtype::VarWChar; // field type code derived from the declared type
    int definedSize = 0;         // characters for a sized text, else 0
    bool required = false;       // NOT NULL
    bool autoIncrement = false;
    QString defaultExpression; // as declared, "" when none
    int attributes() const;
};

// Field type code and size for a declared column type ("VARCHAR(30)" -> 202, 30).
std::pair<int, int> typeFromDeclared(const QString& declaredType);

class Statement;
class Recordset;

// The size of a database page in every file of the program. The engine cannot read it from an
// encrypted file before the key is set, so every open sets it, and create and export agree.
inline constexpr int PageSize = 4096;

// Opening a file with its passphrase costs a key derivation (tens of milliseconds, on purpose). The
// key derived for a file's salt and a passphrase is kept in this process's memory, never in a file
// or a log, and later opens of the same file hand it to the engine ready, without a derivation.
// Derives the key of the file at `path` for `passphrase` now, on the calling thread, so that the
// next open of that file needs none (a worker thread calls it ahead of an open on the window's
// thread). An open on another thread meanwhile waits for it rather than deriving again. Does
// nothing for a file it cannot read.
void prepareKey(const QString& path, const QString& passphrase);
// Forgets every derived key, as a fresh process would start.
void forgetDerivedKeys();
// How many key derivations this process has made so far.
int keyDerivations();

// Releases what the engine's crypto library keeps for the calling thread (its error queue, its
// random generators). A thread's own end releases it as well, but late: after whoever waits for the
// thread has gone on, and perhaps ended the process with the state still held, which a leak check
// then counts as lost. So a worker thread that is not joined (a pool's) and used a database releases
// it as the last of its work; the thread's next use takes new state.
void releaseThreadState() noexcept;
// Releases the calling thread's state when it goes: made first in a worker's task, it does so on
// every way out of the task.
class ThreadStateRelease {
public:
    ThreadStateRelease() = default;
    ~ThreadStateRelease() { releaseThreadState(); }
    ThreadStateRelease(const ThreadStateRelease&) = delete;
    ThreadStateRelease& operator=(const ThreadStateRelease&) = delete;
};

// An open database file. Values always reach SQL as bound parameters (positional "?").
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file read-write with its key. Never creates a file: a missing file, a wrong
    // key and a file that is no database each raise a clear error and leave the connection closed.
    // An empty file is no database either (Unrecognized), not a new one.
    void open(const QString& path, const QString& key);
    // The same, read-only: nothing on the file can change through this connection.
    void openReadOnly(const QString& path, const QString& key);
    // Makes a new, empty database file keyed with `key`. Refuses to touch an existing file.
    static void create(const QString& path, const QString& key);
    // Opens a second connection on the file of `other`, with its key, which stays hidden.
    // `other` must be open.
    void openSameAs(const Connection& other);

    void close();
    // Hands back the memory a long piece of work left behind: the engine's cache of this
    // connection's pages, and the process's freed memory that the allocator still keeps (an index
    // built over a million rows leaves a hundred megabytes or more there).
    void releaseMemory();
    bool isOpen() const { return m_db != nullptr; }
    // True when the open file no longer stands under its path: database maintenance (here or on
    // another computer) put a new file in its place. Writes to the old file fail, reads are stale.
    bool fileReplaced() const;
    // Reopens the live file under the path when the open one was replaced and nothing is under way
    // on the connection (no transaction, no statement stepping, no open reader). True when it did.
    bool followReplacedFile();
    int state() const { return isOpen() ? 1 : 0; } // 1 open, 0 closed
    // How long a statement waits for a lock held by another connection before it fails as busy
    // (FileInUse); 5000 ms from opening. Only while open.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }
    const QString& path() const { return m_path; }

    // Runs one statement; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (schema scripts).
    void executeScript(const QString& sql);

    // Transactions nest: the outermost is a real transaction, inner ones are savepoints.
    enum class Begin { Deferred, Immediate };
    void beginTransaction(Begin mode = Begin::Deferred);
    void commit();
    void rollback();
    // Rolls back every open transaction, for a handler that is about to report a failure or to let
    // go of the file. The failure being handled is the one that counts: a rollback that fails itself
    // (the engine has then rolled back on its own, or the file is gone) is not raised over it.
    void rollbackAll() noexcept;
    int transactionLevel() const { return m_level; }

    bool tableExists(const QString& table);
    QStringList tableNames();
    QStringList indexNames(const QString& table = {});
    // The declared columns of a table, in order. Raises ItemNotFound for a missing table.
    const QVector<ColumnInfo>& columns(const QString& table);
    // The table's real name as the file spells it, or "" when there is none.
    QString canonicalTableName(const QString& table);
    void invalidateSchema();

    // A prepared statement kept for reuse (the caller resets it when done). Statements run often,
    // such as the inserts of a recordset, are prepared once.
    Statement& cachedStatement(const QString& sql);

    qint64 lastInsertRowId() const;
    sqlite3* handle() const { return m_db; }

    // The program's error for a failed call on this connection.
    Error errorFor(int resultCode, const QString& context = {}) const;
    void check(int resultCode, const QString& context = {}) const;

private:
    void openWithFlags(const QString& path, const QString& key, int flags);
    friend class Statement;
    friend class Recordset;
    void requireOpen() const;
    // Open read cursors that keep a snapshot: they read their remaining rows before any write.
    void registerReader(Recordset* rs);
    void unregisterReader(Recordset* rs);
    void beforeWrite();

    sqlite3* m_db = nullptr;
    QString m_path;
    QByteArray m_key; // kept only while open, for openSameAs
    int m_level = 0;
    int m_busyTimeout = DefaultBusyTimeout;
    static constexpr int DefaultBusyTimeout = 5000;
    QHash<QString, QVector<ColumnInfo>> m_schema;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    QVector<Recordset*> m_readers;
    int m_openRecordsets = 0; // their rows name rows of the open file: it is not swapped under them
};

// Waits at most `milliseconds` for locks while it lives, then the connection waits as before: for
// work that had better give up at once than hold up the window, and try again later.
class ScopedBusyTimeout {
public:
    ScopedBusyTimeout(Connection& connection, int milliseconds)
        : m_connection(connection), m_before(connection.busyTimeout()) {
        m_connection.setBusyTimeout(milliseconds);
    }
    ~ScopedBusyTimeout() {
        if (m_connection.isOpen())
            m_connection.setBusyTimeout(m_before);
    }
    ScopedBusyTimeout(const ScopedBusyTimeout&) = delete;
    ScopedBusyTimeout& operator=(const ScopedBusyTimeout&) = delete;

private:
    Connection& m_connection;
    int m_before;
};

// Runs `body` in a transaction of its own (a savepoint inside an open one): committed when the
// body returns, rolled back when the body or the commit raises. The error that stopped the work
// is the one that leaves; a failing rollback is not reported over it.
template <typename F>
void inTransaction(Connection& connection, F&& body, Connection::Begin mode = Connection::Begin::Deferred) {
    connection.beginTransaction(mode);
    try {
        body();
        connection.commit();
    } catch (...) {
        try {
            connection.rollback();
        } catch (...) {
            // The body's failure is the one that leaves (see above).
        }
        throw;
    }
}

// A prepared statement with its parameters bound.
class Statement {
public:
    // Prepares the statement; values are bound later with bind().
    Statement(Connection& connection, const QString& sql);
    // Prepares the statement and binds exactly as many values as it takes.
    Statement(Connection& connection, const QString& sql, const QVariantList& params);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& params);
    bool step(); // true while a row is there
    void reset();
    int columnCount() const;
    QString columnName(int i) const;
    // A column of the current row: integers as qlonglong, reals as double, dates (by the column's
    // declared type) as QDateTime, texts as QString, null as a null QVariant.
    QVariant value(int i) const;
    // The same value written into `into`: a value of the type `into` holds already takes its place
    // there, as a recordset's row reads its next row.
    void readValue(int i, QVariant& into) const;
    // The value as text, as conv::toText gives it (null as ""). Texts and integers, the most of
    // what a list shows, are read straight from the row, without a QVariant between.
    QString text(int i) const;
    bool isDateColumn(int i) const { return m_isDate.value(i); }
    sqlite3_stmt* handle() const { return m_stmt; }
    Connection& connection() const { return *m_connection; }

private:
    Connection* m_connection;
    sqlite3_stmt* m_stmt = nullptr;
    QVector<bool> m_isDate;
};

// Resets a cached statement (Connection::cachedStatement) however its use ends.
struct ResetOnExit {
    Statement& stmt;
    ~ResetOnExit() { stmt.reset(); }
};

// A table, column or index name as an SQL identifier: in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

// Binds one value in the storage form of the database (dates as "yyyy-MM-dd HH:mm:ss").
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

} // namespace platform::db
