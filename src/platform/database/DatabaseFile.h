#pragma once

#include "Connection.h"
#include "platform/system/FileOperations.h"

#include <QMap>
#include <QString>
#include <chrono>

struct sqlite3_file;

namespace platform::db {

// Work on whole database files: checking a copy, holding a file still while it is copied or
// replaced, and writing a compacted copy. Every check opens the file with its key first, so a
// copy that does not belong to the program never passes.

// How closely a file is checked. Quick reads every page in use (and so proves each page's
// authentication code, which catches any changed byte) and checks the structure of every table and
// index; Full also checks every index entry against its row. A byte-for-byte copy cannot change
// how indexes and rows agree, so Quick proves it; a rewritten file (a compaction) gets Full.
enum class Check { Quick, Full };

// The engine's integrity check of an open database ("main" or an attached name): "ok", or the
// first problems it found.
QString integrityCheck(Connection& connection, Check check = Check::Full,
                       const QString& schema = QStringLiteral("main"));

// The number of rows of every table, by table name.
QMap<QString, qint64> tableRowCounts(Connection& connection);

// Opens the file with `key` and runs the integrity check (see Check). Raises FileNotFound (missing),
// NotValidPassword (a wrong key, or no database at all) or Unrecognized (damaged), each with a
// plain description; `expectedRows`, when given, must match the file's tables and row counts.
void verifyDatabaseFile(const QString& path, const QString& key, Check check = Check::Full,
                        const QMap<QString, qint64>* expectedRows = nullptr);

// Holds a database file against every other writer for as long as it lives, through the engine's
// own locking: another connection, of this program or of a copy on another computer, that wants to
// write waits for it (its busy timeout) or is told that the database is busy; readers read on. The
// lock is kept to the end, across the end of its transactions and across a replacement of the
// file's whole content, so nothing can be written between the first read and the last write of a
// maintenance run. Raises FileInUse when another connection is writing or waits to, after
// `waitMs`; and the open's own errors for a missing, damaged or foreign file.
class WriteLock {
public:
    WriteLock(const QString& path, const QString& key, int waitMs = 1000);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // The locked connection. It reads the file as it stands, inside a transaction of the lock;
    // what it writes is kept by commit().
    Connection& connection() { return m_connection; }
    // Keeps what the connection wrote; the lock stays.
    void commit();
    // The size of the locked file and its bytes, read through the engine's own handle: opening and
    // closing the file a second time would silently drop the lock (a rule of the system's file
    // locks).
    qint64 size() const;
    void read(qint64 offset, char* data, qint64 length) const;
    // Copies the locked file byte for byte into the new file `target`.
    void copyTo(const QString& target, const files::Progress& progress = {}) const;
    // Replaces the whole content of the locked file by that of the database file `sourcePath`
    // (opened with `key`), through the engine, in one transaction of its own: other connections
    // read the old content or the new, never a mix, and find their cached pages out of date. A
    // failure, or `progress` raising, leaves the old content; so does a run killed half-way (the
    // engine's journal undoes it at the next open). Raises FileInUse when readers did not let go
    // of the file in time for the last step. Progress counts pages, reported between the engine's
    // steps (none for a content of a few pages).
    void replaceContent(const QString& sourcePath, const QString& key, const files::Progress& progress = {});
    // Ends the lock and closes the connection.
    void release();
    bool held() const { return m_held; }

private:
    sqlite3_file* file() const;
    // Each later wait for the other connections tries again every millisecond, up to `milliseconds`.
    void waitUpTo(int milliseconds);

    Connection m_connection;
    bool m_held = false;
    std::chrono::milliseconds m_wait{0};
    std::chrono::steady_clock::time_point m_waitUntil; // of the wait under way
};

// Writes a compacted copy of the database at `sourcePath` (opened with `key`) into the new file
// `targetPath`, keyed with the same key: every table, index, trigger and view, the rows, the
// auto-number counters and the user version. The target must not exist; it is removed again when
// the export fails or `progress` raises. Progress counts bytes written against the source's size.
void exportDatabase(const QString& sourcePath, const QString& key, const QString& targetPath,
                    const files::Progress& progress = {});

} // namespace platform::db
