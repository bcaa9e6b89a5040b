#include "DatabaseFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <sqlite3.h>
#include <thread>

namespace platform::db {

namespace {

const QString CompactedAlias = QStringLiteral("kv_compacted");

bool isDamageError(const Error& e) {
    return e.number() == dberr::Unrecognized || e.number() == dberr::NotValidPassword;
}

Error damaged(const QString& path, const QString& detail) {
    return Error(dberr::Unrecognized,
                 QStringLiteral("The database '%1' is damaged: %2").arg(QFileInfo(path).fileName(), detail));
}

} // namespace

QString integrityCheck(Connection& connection, Check check, const QString& schema) {
    const QString pragma =
        check == Check::Full ? QStringLiteral("integrity_check") : QStringLiteral("quick_check");
    Statement stmt(connection, QStringLiteral("PRAGMA %1.%2(20)").arg(quoteIdentifier(schema), pragma));
    QStringList problems;
    while (stmt.step())
        problems.append(stmt.value(0).toString());
    return problems.join(QLatin1Char('\n'));
}

QMap<QString, qint64> tableRowCounts(Connection& connection) {
    QStringList tables;
    {
        Statement stmt(connection,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                      "LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY name"));
        while (stmt.step())
            tables.append(stmt.value(0).toString());
    }
    QMap<QString, qint64> counts;
    // The names come from the file's own schema.
    for (const QString& table : std::as_const(tables))
        counts.insert(table,
                      connection.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table)))
                          .toLongLong());
    return counts;
}

void verifyDatabaseFile(const QString& path, const QString& key, Check check,
                        const QMap<QString, qint64>* expectedRows) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw Error(dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    // The engine reads an empty file as an empty database; as a copy it is worthless.
    if (info.size() == 0)
        throw damaged(path, QStringLiteral("the file is empty."));
    Connection c;
    c.open(path, key);
    QString result;
    QMap<QString, qint64> counts;
    bool cutShort = false;
    try {
        // A copy cut short has lost its last pages, which may be free ones that no check reads.
        const qint64 pages = c.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        cutShort = info.size() % PageSize != 0 || info.size() < pages * PageSize;
        if (check == Check::Full) {
            // The full check looks pages up again and again: a larger cache saves decrypting them anew.
            c.execute(QStringLiteral("PRAGMA cache_size = -65536"));
        }
        result = integrityCheck(c, check);
        if (result == QLatin1String("ok") && expectedRows)
            counts = tableRowCounts(c);
    } catch (const Error& e) {
        // The checks run fixed statements on a file that opened: a plain engine error here is a
        // page that could not be read (one that fails its authentication reads so), a damaged copy.
        if (isDamageError(e) || e.number() == dberr::Generic)
            throw damaged(path, e.description());
        throw;
    }
    if (cutShort)
        throw damaged(path, QStringLiteral("the file is shorter than its pages."));
    if (result != QLatin1String("ok"))
        throw damaged(path, result.section(QLatin1Char('\n'), 0, 2));
    if (expectedRows && counts != *expectedRows) {
        for (auto it = expectedRows->cbegin(); it != expectedRows->cend(); ++it) {
            if (!counts.contains(it.key()))
                throw damaged(path, QStringLiteral("the table %1 is missing.").arg(it.key()));
            if (counts.value(it.key()) != it.value())
                throw damaged(path, QStringLiteral("the table %1 has %2 rows instead of %3.")
                                        .arg(it.key())
                                        .arg(counts.value(it.key()))
                                        .arg(it.value()));
        }
        throw damaged(path, QStringLiteral("it holds tables the original does not have."));
    }
}

// ---------------------------------------------------------------------------------------------
// WriteLock

namespace {
// How long the last step of a replacement waits for readers to let go of the file.
constexpr int ReadersWaitMs = 10000;
// Pages written between two reports of progress while a content is replaced.
constexpr int PagesPerStep = 64;

Error inUse(const QString& path) {
    return Error(
        dberr::FileInUse,
        QStringLiteral("The database '%1' is in use by another program.").arg(QFileInfo(path).fileName()));
}
} // namespace

WriteLock::WriteLock(const QString& path, const QString& key, int waitMs) {
    m_connection.open(path, key);
    try {
        // The write lock is taken in the normal mode, which lets go of the file between two tries:
        // a connection in the exclusive mode would keep the read lock of a failed try, and a
        // writer that waits to finish its transaction would wait for it in turn.
        waitUpTo(waitMs);
        m_connection.beginTransaction(Connection::Begin::Immediate);
        // From now on the engine keeps the locks it took until the mode is set back: the write
        // lock outlives the transactions of the run.
        m_connection.check(sqlite3_exec(m_connection.handle(), "PRAGMA locking_mode = EXCLUSIVE", nullptr,
                                        nullptr, nullptr));
        waitUpTo(ReadersWaitMs);
    } catch (const Error& e) {
        m_connection.close();
        if (e.number() == dberr::FileInUse)
            throw inUse(path);
        throw;
    }
    m_held = true;
}

WriteLock::~WriteLock() {
    release();
}

void WriteLock::waitUpTo(int milliseconds) {
    // The engine's own busy timeout sleeps longer and longer between its tries, and so can miss
    // every pause of a connection that writes all the time; trying each millisecond takes the
    // first pause.
    m_wait = std::chrono::milliseconds(milliseconds);
    m_connection.check(sqlite3_busy_handler(
        m_connection.handle(),
        [](void* lock, int tries) {
            auto* self = static_cast<WriteLock*>(lock);
            const auto now = std::chrono::steady_clock::now();
            if (tries == 0)
                self->m_waitUntil = now + self->m_wait;
            else if (now >= self->m_waitUntil)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        this));
}

void WriteLock::commit() {
    if (m_connection.transactionLevel() > 0)
        m_connection.commit();
}

sqlite3_file* WriteLock::file() const {
    if (!m_held)
        throw Error(dberr::NotOpen, QStringLiteral("The database is not locked."));
    sqlite3_file* handle = nullptr;
    m_connection.check(
        sqlite3_file_control(m_connection.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle));
    if (!handle || !handle->pMethods)
        throw Error(dberr::Generic, QStringLiteral("The database file cannot be read."));
    return handle;
}

qint64 WriteLock::size() const {
    sqlite3_file* handle = file();
    sqlite3_int64 total = 0;
    m_connection.check(handle->pMethods->xFileSize(handle, &total));
    return total;
}

void WriteLock::read(qint64 offset, char* data, qint64 length) const {
    sqlite3_file* handle = file();
    m_connection.check(handle->pMethods->xRead(handle, data, int(length), offset));
}

void WriteLock::copyTo(const QString& target, const files::Progress& progress) const {
    const qint64 total = size();
    files::NewFile out(target);
    constexpr qint64 Chunk = qint64(4) << 20;
    QByteArray buffer(int(std::min<qint64>(Chunk, std::max<qint64>(total, 1))), Qt::Uninitialized);
    if (progress)
        progress(0, total);
    for (qint64 done = 0; done < total;) {
        const qint64 n = std::min<qint64>(buffer.size(), total - done);
        read(done, buffer.data(), n);
        out.write(buffer.constData(), n);
        done += n;
        if (progress)
            progress(done, total);
    }
    out.finish();
}

void WriteLock::replaceContent(const QString& sourcePath, const QString& key,
                               const files::Progress& progress) {
    if (!m_held)
        throw Error(dberr::NotOpen, QStringLiteral("The database is not locked."));
    // The engine copies into a connection without a transaction of its own; the lock stays all the
    // same (see the constructor). Nothing of the lock's is pending by now.
    while (m_connection.transactionLevel() > 0)
        m_connection.rollback();
    Connection source;
    source.openReadOnly(sourcePath, key);
    sqlite3* db = m_connection.handle();
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", source.handle(), "main");
    if (!backup)
        throw m_connection.errorFor(sqlite3_errcode(db));
    int rc = SQLITE_OK;
    try {
        do {
            rc = sqlite3_backup_step(backup, PagesPerStep);
            // Reported between steps only: the last step ends the engine's transaction, and a stop
            // asked after it would come too late.
            if (progress && rc == SQLITE_OK) {
                const qint64 total = sqlite3_backup_pagecount(backup);
                progress(total - sqlite3_backup_remaining(backup), total);
            }
        } while (rc == SQLITE_OK);
    } catch (...) {
        // Unfinished: the engine rolls the file back to its old content.
        sqlite3_backup_finish(backup);
        m_connection.invalidateSchema();
        throw;
    }
    const int finished = sqlite3_backup_finish(backup);
    m_connection.invalidateSchema();
    if (rc != SQLITE_DONE) {
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw inUse(m_connection.path());
        throw m_connection.errorFor(rc);
    }
    m_connection.check(finished);
}

void WriteLock::release() {
    if (!m_held)
        return;
    m_held = false;
    if (!m_connection.isOpen())
        return;
    m_connection.rollbackAll();
    sqlite3* db = m_connection.handle();
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Back to the ordinary mode; the next access lets go of the locks (and of the journal the
    // exclusive mode kept).
    sqlite3_exec(db, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    m_connection.close();
}

// ---------------------------------------------------------------------------------------------
// Export

namespace {

// How often the size written so far is looked up again: the progress window shows it no more
// often than this, so asking the file system on every report would only slow the export.
constexpr qint64 SizeRefreshMs = 50;

struct ExportProgress {
    const files::Progress* progress = nullptr;
    QString target;
    qint64 total = 0;
    qint64 written = 0;
    QElapsedTimer sinceSizeRead;
    std::exception_ptr failure;
};

// Called by the engine every thousand steps; a non-zero answer interrupts the export.
int exportProgressHandler(void* context) {
    auto* state = static_cast<ExportProgress*>(context);
    try {
        if (!state->sinceSizeRead.isValid() || state->sinceSizeRead.elapsed() >= SizeRefreshMs) {
            state->written = QFileInfo(state->target).size();
            state->sinceSizeRead.start();
        }
        (*state->progress)(std::min(state->written, state->total), state->total);
    } catch (...) {
        state->failure = std::current_exception();
        return 1;
    }
    return 0;
}

} // namespace

void exportDatabase(const QString& sourcePath, const QString& key, const QString& targetPath,
                    const files::Progress& progress) {
    if (QFileInfo::exists(targetPath))
        throw Error(dberr::Generic, QStringLiteral("The file '%1' already exists.").arg(targetPath));
    Connection c;
    c.open(sourcePath, key);
    sqlite3* db = c.handle();
    bool attached = false;
    ExportProgress state;
    const QByteArray detach = QStringLiteral("DETACH DATABASE %1").arg(CompactedAlias).toUtf8();
    auto cleanUp = [&] {
        // The connection is closed already when only the last progress report failed.
        if (c.isOpen()) {
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (attached)
                sqlite3_exec(db, detach.constData(), nullptr, nullptr, nullptr);
            c.close();
        }
        QFile::remove(targetPath);
        QFile::remove(targetPath + QStringLiteral("-journal"));
    };
    try {
        {
            // The connection may not create files, so the export goes into an empty file made
            // here; only the owner may read it.
            QFile file(targetPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
                throw Error(dberr::Generic,
                            QStringLiteral("The file '%1' could not be created.").arg(targetPath));
        }
        {
            // A one-time statement, so the key is not kept bound in a cached one.
            Statement attach(c, QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(CompactedAlias),
                             {targetPath, key});
            attach.step();
        }
        attached = true;
        // The new file gets the program's page size before anything is written to it.
        c.check(sqlite3_exec(db,
                             QStringLiteral("PRAGMA %1.cipher_page_size = %2")
                                 .arg(CompactedAlias)
                                 .arg(PageSize)
                                 .toUtf8()
                                 .constData(),
                             nullptr, nullptr, nullptr));
        if (progress) {
            state.progress = &progress;
            state.target = targetPath;
            state.total = QFileInfo(sourcePath).size();
            sqlite3_progress_handler(db, 1000, exportProgressHandler, &state);
        }
        c.check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        const QByteArray copyAll =
            QStringLiteral("SELECT sqlcipher_export('%1')").arg(CompactedAlias).toUtf8();
        c.check(sqlite3_exec(db, copyAll.constData(), nullptr, nullptr, nullptr));
        // The export leaves the user version behind; the program's build may rely on it.
        const qint64 userVersion = c.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
        const QByteArray setVersion =
            QStringLiteral("PRAGMA %1.user_version = %2").arg(CompactedAlias).arg(userVersion).toUtf8();
        c.check(sqlite3_exec(db, setVersion.constData(), nullptr, nullptr, nullptr));
        c.check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        c.check(sqlite3_exec(db, detach.constData(), nullptr, nullptr, nullptr));
        attached = false;
        c.close();
        if (progress)
            progress(state.total, state.total);
    } catch (const Error&) {
        const std::exception_ptr failure = state.failure;
        cleanUp();
        if (failure)
            std::rethrow_exception(failure); // the progress callback stopped the export
        throw;
    } catch (...) {
        cleanUp();
        throw;
    }
}

} // namespace platform::db
