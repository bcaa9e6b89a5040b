#pragma once

#include "Connection.h"
#include "platform/system/FileOperations.h"

#include <QMap>
#include <QString>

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

// Keeps other programs from writing a database file for as long as it lives: opens the file with
// its key and holds the engine's write lock (readers still read). Raises FileInUse when another
// connection is writing or waits to, after `waitMs`; and the open's own errors for a missing,
// damaged or foreign file.
class WriteLock {
public:
    WriteLock(const QString& path, const QString& key, int waitMs = 1000);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // The locked connection; it reads, and it may write once the lock is released.
    Connection& connection() { return m_connection; }
    // Copies the locked file byte for byte into the new file `target`, reading through the
    // engine's own handle: opening and closing the file a second time would silently drop the
    // lock (a rule of the system's file locks).
    void copyTo(const QString& target, const files::Progress& progress = {});
    // Ends the lock; the connection stays open.
    void release();
    bool held() const { return m_held; }

private:
    Connection m_connection;
    bool m_held = false;
};

// Writes a compacted copy of the database at `sourcePath` (opened with `key`) into the new file
// `targetPath`, keyed with the same key: every table, index, trigger and view, the rows, the
// auto-number counters and the user version. The target must not exist; it is removed again when
// the export fails or `progress` raises. Progress counts bytes written against the source's size.
void exportDatabase(const QString& sourcePath, const QString& key, const QString& targetPath,
                    const files::Progress& progress = {});

} // namespace platform::db
