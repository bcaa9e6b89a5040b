/*
 * Wraps an encrypted SQLite file: opening and making it, running SQL, nested transactions, schema
 * lookups, and turning result codes into Error values. Opening reads the salt at the start of the
 * file and fetches the matching key from DerivedKeys, which the whole process shares, so the
 * costly derivation is normally done once per file and passphrase. A Connection owns the engine
 * handle, a cache of prepared Statements and a cache of column descriptions; changes to the schema
 * empty both caches. Writes first let the registered Recordsets read their remaining rows. When
 * maintenance has put another file in place of the open one, an idle connection reopens itself on
 * the new file, which ends the statements of the old handle.
 */
#include "Connection.h"

#include <cerrno>
#include <malloc.h>

#include "Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/system/FileOperations.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QUuid>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <vector>

namespace platform::db {

namespace {

// The message belongs to the handle and changes with later calls on it, so callers fetch it before
// closing the handle. A failed open can leave a null handle, which gives an empty string here.
QString lastMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// Skips leading white space, then wants the whole word: "select*" and " SELECT x" match "select",
// "selected" does not. A leading SQL comment is not skipped, so a statement that begins with one
// matches no word.
bool startsWithWord(const QString& sql, QLatin1String word) {
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    const QStringView head = QStringView(sql).mid(i, word.size());
    return head.compare(word, Qt::CaseInsensitive) == 0 &&
           (i + word.size() >= sql.size() || !sql.at(i + word.size()).isLetterOrNumber());
}

// The engine's own derivation of a file key: PBKDF2-HMAC-SHA1 with 64,000 rounds over the 16 bytes
// of salt at the start of the file, giving 32 bytes.
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int KdfRounds = 64000;
constexpr std::size_t MaxKeys = 8;

// Counts the derivations made here and also those left to the engine. It is atomic because keys
// may be derived on several threads at once.
std::atomic<int> derivations{0};

// data() detaches first, so when the buffer is shared with another QByteArray only this one's own
// copy is overwritten. keyFor and openWithFlags depend on that: they wipe their copy while the
// slot keeps a usable key.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

// A ready key as the engine takes it: x'<key in hex>', with the salt in hex after it for a new file.
QByteArray engineKeyText(const QByteArray& key, const QByteArray& salt = {}) {
    // A 32-byte key gives 64 hex digits, 67 characters with the x and the quotes. With the 16-byte
    // salt it is 96 digits and 99 characters, and the engine then uses that salt instead of
    // choosing one.
    return "x'" + key.toHex().toUpper() + salt.toHex().toUpper() + "'";
}

// The engine's key text for a passphrase and salt; "" when the derivation failed.
QByteArray deriveKeyText(const QByteArray& passphrase, const QByteArray& salt,
                         const QByteArray& newSalt = {}) {
    ++derivations;
    QByteArray key(KeyBytes, '\0');
    // The derivation always uses salt; newSalt only decides whether the salt is written into the
    // key text as well. The function returns 1 on success, and anything else leaves the text
    // empty, which callers take as a failure.
    const int ok =
        PKCS5_PBKDF2_HMAC(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          KdfRounds, EVP_sha1(), KeyBytes, reinterpret_cast<unsigned char*>(key.data()));
    QByteArray text = ok == 1 ? engineKeyText(key, newSalt) : QByteArray();
    wipe(key);
    return text;
}

// Read through the engine's own file layer, never by opening and closing the file ourselves: the
// system drops every lock this process holds on a file when any descriptor of it is closed, and
// another connection of this process may hold the database's write lock (maintenance does). The
// engine keeps such a descriptor open until its locks are gone.
QByteArray readSalt(const QString& path) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return {};
    const QByteArray name = QFile::encodeName(path);
    // The engine's file layer does not allocate the file object: the caller provides szOsFile
    // bytes, and xOpen fills them in.
    std::vector<char> memory(size_t(vfs->szOsFile), 0);
    auto* file = reinterpret_cast<sqlite3_file*>(memory.data());
    int flags = 0;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) !=
        SQLITE_OK) {
        // A failed xOpen may still have set pMethods, and then the file object must be closed all
        // the same.
        if (file->pMethods)
            file->pMethods->xClose(file);
        return {};
    }
    QByteArray salt(SaltBytes, '\0');
    // A file with fewer than 16 bytes gives a short-read code rather than SQLITE_OK, so the result
    // is an empty salt and not one padded with zeros.
    const int rc = file->pMethods->xRead(file, salt.data(), SaltBytes, 0);
    file->pMethods->xClose(file);
    return rc == SQLITE_OK ? salt : QByteArray();
}

// The derived keys of this process, by salt and passphrase (through a digest of both).
class DerivedKeys {
public:
    static DerivedKeys& instance() {
        static DerivedKeys keys;
        return keys;
    }

    // The key text for opening a file with this salt: derived now, or found ready, or awaited from
    // another thread that is deriving it already.
    QByteArray keyFor(const QByteArray& salt, const QByteArray& passphrase) {
        // Only the thread that created the slot derives the key, and it does so without holding a
        // lock, so other files' keys can be looked up meanwhile. Other callers with the same salt
        // and passphrase wait on the slot. A failed derivation is stored as an empty key and still
        // marked done, so nobody waits for ever; openWithFlags then gives the engine the
        // passphrase itself.
        bool mine = false;
        const std::shared_ptr<Slot> slot = find(salt, passphrase, &mine);
        if (mine) {
            QByteArray key = deriveKeyText(passphrase, salt);
            QMutexLocker lock(&slot->mutex);
            slot->key = key;
            slot->done = true;
            slot->ready.wakeAll();
            wipe(key);
        }
        QMutexLocker lock(&slot->mutex);
        // The loop is needed because a wait may return without a wake-up, and because the key may
        // have been ready before this thread took the lock.
        while (!slot->done)
            slot->ready.wait(&slot->mutex);
        return slot->key;
    }

    // The key text for making a new file with this salt, which is kept for its opens.
    QByteArray keyForNewFile(const QByteArray& salt, const QByteArray& passphrase) {
        // Derived before a slot is looked up: if it fails, no slot is left behind unfinished for a
        // later keyFor to wait on.
        QByteArray withSalt = deriveKeyText(passphrase, salt, salt);
        if (withSalt.isEmpty())
            return {};
        bool mine = false;
        const std::shared_ptr<Slot> slot = find(salt, passphrase, &mine);
        QMutexLocker lock(&slot->mutex);
        // Another thread may have filled the slot already; its key comes from the same salt and
        // passphrase, so it is kept.
        if (!slot->done) {
            // The same key text without the salt: "x'" + 64 hex digits + "'".
            slot->key = withSalt.left(2 + 2 * KeyBytes) + "'";
            slot->done = true;
            slot->ready.wakeAll();
        }
        return withSalt;
    }

    // Only drops the list's share of the slots. A thread still deriving or waiting holds its own
    // share and finishes normally; each key is wiped when its last holder lets go.
    void forget() {
        QMutexLocker lock(&m_mutex);
        m_slots.clear();
    }

private:
    // One derivation, shared by the list and the threads using it. The id is set before the slot
    // enters the list and does not change afterwards; done and key are read and written under the
    // slot's own mutex.
    struct Slot {
        QByteArray id;
        QMutex mutex;
        QWaitCondition ready;
        bool done = false;
        QByteArray key;
        ~Slot() { wipe(key); }
    };

    // Search and insertion happen under one lock, so two threads asking for the same key cannot
    // both create a slot. created is set only for a new slot, so callers must start it as false;
    // whoever gets true has to fill the slot and mark it done.
    std::shared_ptr<Slot> find(const QByteArray& salt, const QByteArray& passphrase, bool* created) {
        QByteArray material = salt + '\0' + passphrase;
        // The digest serves as the lookup key, so the slot does not hold the passphrase itself.
        const QByteArray id = QCryptographicHash::hash(material, QCryptographicHash::Sha256);
        wipe(material);
        QMutexLocker lock(&m_mutex);
        for (const std::shared_ptr<Slot>& slot : m_slots) {
            if (slot->id == id)
                return slot;
        }
        auto slot = std::make_shared<Slot>();
        slot->id = id;
        m_slots.push_back(slot);
        // The oldest slot leaves first, by insertion and not by last use: adding a ninth drops the
        // first. A dropped slot lives on for threads that still hold it, and its file's next open
        // derives the key again.
        if (m_slots.size() > MaxKeys)
            m_slots.pop_front();
        *created = true;
        return slot;
    }

    QMutex m_mutex;
    std::deque<std::shared_ptr<Slot>> m_slots;
};

// Sets the page size of the program's files on a keyed handle, before its first read or write.
int setPageSize(sqlite3* db, const char* schema = "main") {
    // The schema name goes into the SQL unquoted, so it must be a plain name such as "main" or
    // that of an attached database.
    const QByteArray sql =
        QByteArray("PRAGMA ") + schema + ".cipher_page_size = " + QByteArray::number(PageSize);
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

} // namespace

// Fills the key cache ahead of an open, for instance from another thread: an open that starts
// meanwhile waits for this derivation instead of repeating it. An unreadable file or an empty
// passphrase does nothing, and no error is raised.
void prepareKey(const QString& path, const QString& passphrase) {
    const QByteArray salt = readSalt(path);
    const QByteArray pass = passphrase.toUtf8();
    if (!salt.isEmpty() && !pass.isEmpty())
        DerivedKeys::instance().keyFor(salt, pass);
}

// Connections already open are not affected, since each keeps its own passphrase; the next open of
// a file derives its key again.
void forgetDerivedKeys() {
    DerivedKeys::instance().forget();
}

int keyDerivations() {
    return derivations.load();
}

// Frees what OpenSSL keeps for the calling thread only, so it has to run on the thread whose state
// is to go.
void releaseThreadState() noexcept {
    OPENSSL_thread_stop();
}

// Builds the field flags from type, nullability and auto-increment. A required auto-increment
// Integer starts as MayDefer and Updatable, gains Fixed, then loses Updatable and gains RowId. A
// required LongVarWChar ends as MayDefer, Updatable and Long.
int ColumnInfo::attributes() const {
    int attrs = fldattr::MayDefer | fldattr::Updatable;
    if (!required)
        attrs |= fldattr::IsNullable | fldattr::MayBeNull;
    switch (type) {
    case adtype::LongVarWChar:
        attrs |= fldattr::Long;
        break;
    case adtype::VarChar:
    case adtype::VarWChar:
        break;
    default:
        attrs |= fldattr::Fixed;
    }
    if (autoIncrement)
        attrs = (attrs & ~fldattr::Updatable) | fldattr::RowId;
    return attrs;
}

// Splits the declaration into a word and an optional length, then maps the word. "VARCHAR(50)"
// gives VarWChar with 50, and "INTEGER(4)" gives Integer with 0, since only VarWChar keeps a
// length. A word that is not listed, or an empty declaration, becomes VarWChar.
std::pair<int, int> typeFromDeclared(const QString& declaredType) {
    // Called for every column of every prepared statement: parse by hand, no regular expressions.
    const QString t = declaredType.trimmed();
    int i = 0;
    while (i < t.size() && (t.at(i).isLetterOrNumber() || t.at(i) == QLatin1Char('_')))
        ++i;
    const QString base = t.left(i).toUpper();
    int size = 0;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    if (i < t.size() && t.at(i) == QLatin1Char('(')) {
        ++i;
        while (i < t.size() && t.at(i).isSpace())
            ++i;
        while (i < t.size() && t.at(i).isDigit())
            size = size * 10 + t.at(i++).digitValue();
    }
    auto is = [&](const char* name) { return base == QLatin1String(name); };
    if (is("INTEGER") || is("INT") || is("LONG") || is("BIGINT"))
        return {adtype::Integer, 0};
    if (is("SMALLINT") || is("BOOLEAN") || is("BIT"))
        return {adtype::SmallInt, 0};
    if (is("DATETIME") || is("DATE") || is("TIME"))
        return {adtype::Date, 0};
    if (is("GUID"))
        return {adtype::Guid, 0};
    if (is("CURRENCY") || is("MONEY"))
        return {adtype::Currency, 0};
    if (is("REAL") || is("DOUBLE") || is("FLOAT"))
        return {adtype::Double, 0};
    // The length decides for TEXT: plain "TEXT" is a long text, while "TEXT(20)" falls through to
    // VarWChar with 20.
    if (is("LONGTEXT") || is("MEMO") || (size == 0 && is("TEXT")))
        return {adtype::LongVarWChar, 0};
    return {adtype::VarWChar, size};
}

// Doubles the quotes inside the name, so a"b becomes "a""b" and cannot end the identifier early.
QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The index counts from 1, as the engine does. An invalid or null variant is bound as NULL, but in
// Qt 6 a variant holding a null QString is not itself null, so it is stored as an empty text.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: {
        // Dates are stored as text in the form of conv::toStorage; readValue turns them back with
        // conv::fromStorage when the column is declared as a date.
        const QByteArray text = conv::toStorage(*conv::toDateTime(value)).toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes during the call; the local array is
        // gone before the statement runs.
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QUuid: {
        // One fixed spelling, upper case with braces, because the engine compares the stored texts
        // character by character.
        const QByteArray text = value.toUuid().toString(QUuid::WithBraces).toUpper().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection() {
    close(); // raises nothing: it only lets go of what the connection holds
}

void Connection::open(const QString& path, const QString& key) {
    openWithFlags(path, key, SQLITE_OPEN_READWRITE);
}

void Connection::openReadOnly(const QString& path, const QString& key) {
    openWithFlags(path, key, SQLITE_OPEN_READONLY);
}

// Closes the current database first, and sets the members only once the new one has proved
// readable. An open that throws therefore leaves the connection closed, not on its former file.
void Connection::openWithFlags(const QString& path, const QString& key, int flags) {
    close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Error(dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    // The engine would take an empty file for a new database and build into it: a database that
    // lost its content must be restored, never quietly started afresh.
    if (info.size() == 0)
        throw Error(dberr::Unrecognized,
                    QStringLiteral("The database '%1' is empty: it holds no database.").arg(info.fileName()));

    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new database.
    // SQLITE_OPEN_NOMUTEX leaves out the engine's locking, so one connection must not be used by
    // two threads at the same time.
    int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = lastMessage(db);
        sqlite3_close(db);
        throw Error(rc == SQLITE_CANTOPEN ? dberr::FileInUse : dberr::Generic,
                    QStringLiteral("The database file '%1' could not be opened: %2").arg(path, message));
    }
    // From here on result codes carry details in their upper bits, so comparisons with primary
    // codes need the 0xff mask. errorFor relies on the detailed codes to tell one constraint from
    // another.
    sqlite3_extended_result_codes(db, 1);
    const QByteArray keyBytes = key.toUtf8();
    // The key derived earlier for this file and passphrase, when there is one; else derived now.
    QByteArray fileKey;
    if (!keyBytes.isEmpty()) {
        const QByteArray salt = readSalt(path);
        if (!salt.isEmpty())
            fileKey = DerivedKeys::instance().keyFor(salt, keyBytes);
    }
    // The order matters: the key comes first, then the page size, then the first read, which can
    // only decrypt with both in place. The busy timeout is set before that read so that a short
    // lock by another program is waited out.
    const auto keyWith = [&](const QByteArray& engineKey) {
        int result = sqlite3_key(db, engineKey.constData(), int(engineKey.size()));
        if (result == SQLITE_OK && !keyBytes.isEmpty())
            result = setPageSize(db);
        if (result == SQLITE_OK) {
            sqlite3_busy_timeout(db, DefaultBusyTimeout);
            // Reading the schema proves the key: a wrong key reads as a file that is no database.
            result = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        return result;
    };
    if (fileKey.isEmpty() && !keyBytes.isEmpty())
        ++derivations; // the engine derives it from the passphrase
    rc = keyWith(fileKey.isEmpty() ? keyBytes : fileKey);
    // A wrong passphrase ends up here too, because it looks the same as a replaced file. It can
    // cost two derivations, one in keyFor and one by the engine, before the error is raised. A
    // fresh handle is opened because the rejected key stays with the old one.
    if ((rc & 0xff) == SQLITE_NOTADB && !fileKey.isEmpty()) {
        // The file may have been replaced after its salt was read: the engine derives the key itself.
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            ++derivations;
            rc = keyWith(keyBytes);
        }
    }
    wipe(fileKey);
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        QString message;
        long number = dberr::Generic;
        if (primary == SQLITE_NOTADB) {
            number = dberr::NotValidPassword;
            message = QStringLiteral("The database '%1' could not be opened: the password is wrong, or the "
                                     "file is not a database of this program.")
                          .arg(info.fileName());
        } else if (primary == SQLITE_CORRUPT) {
            number = dberr::Unrecognized;
            message =
                QStringLiteral("The database '%1' is damaged and could not be opened.").arg(info.fileName());
        } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            number = dberr::FileInUse;
            message = QStringLiteral("The database '%1' is in use by another program.").arg(info.fileName());
        } else {
            message = QStringLiteral("The database '%1' could not be opened: %2")
                          .arg(info.fileName(), lastMessage(db));
        }
        sqlite3_close(db);
        throw Error(number, message);
    }
    // The passphrase is kept, not the derived key, so openSameAs and followReplacedFile can reopen
    // a file that has a different salt.
    m_db = db;
    m_path = path;
    m_key = keyBytes;
    m_level = 0;
    m_busyTimeout = DefaultBusyTimeout;
    m_schema.clear();
}

// The other connection must be open. This one is opened for reading and writing, however the other
// was opened; passing the connection itself changes nothing.
void Connection::openSameAs(const Connection& other) {
    other.requireOpen();
    if (&other == this)
        return;
    // Copies first: opening closes this connection, which forgets its own key.
    const QString path = other.m_path;
    const QByteArray key = other.m_key;
    open(path, QString::fromUtf8(key));
}

// Makes an empty keyed database and closes it again. This object's own connection is neither used
// nor changed, so the caller opens the file afterwards.
void Connection::create(const QString& path, const QString& key) {
    if (QFileInfo::exists(path))
        throw Error(dberr::Generic, QStringLiteral("The file '%1' already exists.").arg(path));
    // The engine would make the file readable by everyone: it is made empty here, the owner's alone,
    // and the engine's journals take its permissions.
    try {
        files::NewFile(path).finish(files::Flush::Lazily);
    } catch (const Error& e) {
        throw Error(dberr::Generic,
                    QStringLiteral("The database '%1' could not be created: %2").arg(path, e.description()));
    }
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QByteArray keyBytes = key.toUtf8();
    // The salt is chosen here, so the key derived for it serves the opens that follow.
    QByteArray fileKey;
    if (!keyBytes.isEmpty()) {
        QByteArray salt(SaltBytes, '\0');
        // Fills the 16 bytes as four 32-bit numbers from the system's random source.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
        fileKey = DerivedKeys::instance().keyForNewFile(salt, keyBytes);
    }
    if (rc == SQLITE_OK) {
        // If the derivation failed, the engine gets the passphrase and chooses the salt itself;
        // the file is still keyed, but its first open has to derive the key.
        const QByteArray& engineKey = fileKey.isEmpty() ? keyBytes : fileKey;
        rc = sqlite3_key(db, engineKey.constData(), int(engineKey.size()));
    }
    wipe(fileKey);
    if (rc == SQLITE_OK && !keyBytes.isEmpty())
        rc = setPageSize(db);
    // A first write gives the file its (encrypted) header.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE TABLE kv_init(x); DROP TABLE kv_init;", nullptr, nullptr, nullptr);
    const QString message = lastMessage(db);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // The file was made above, so a half-built one is removed; otherwise the next attempt
        // would stop at "already exists".
        QFile::remove(path);
        throw Error(dberr::Generic,
                    QStringLiteral("The database '%1' could not be created: %2").arg(path, message));
    }
}

// Holds until the next open, which goes back to DefaultBusyTimeout.
void Connection::setBusyTimeout(int milliseconds) {
    requireOpen();
    sqlite3_busy_timeout(m_db, milliseconds);
    m_busyTimeout = milliseconds;
}

// Everything that depends on the handle is released before it: the readers' statements, an
// unfinished transaction, then the cached statements. Calling it on a closed connection does
// nothing.
void Connection::close() {
    if (!m_db)
        return;
    for (Recordset* rs : std::as_const(m_readers))
        rs->m_stmt.reset();
    m_readers.clear();
    // The engine may have ended the transaction on its own, in which case there is nothing to roll
    // back. The result is ignored, as the destructor also comes through here.
    if (m_level > 0 && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_level = 0;
    m_statements.clear();
    // With close_v2 a Statement that outlives the connection may still be finalized later; the
    // engine frees the handle after the last one.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_key.fill('\0');
    m_key.clear();
    m_schema.clear();
}

void Connection::releaseMemory() {
    if (m_db)
        sqlite3_db_release_memory(m_db);
    ::malloc_trim(0);
}

// Asks the engine whether the path still leads to the file it has open. A closed connection, or a
// file layer that cannot tell, counts as not replaced.
bool Connection::fileReplaced() const {
    if (!m_db)
        return false;
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

// Moves to the new file only when nothing would be lost: no transaction, reader, open recordset or
// half-read statement. True means that the old handle and the cached statements are gone, so
// references from cachedStatement must be fetched again. If the new file cannot be opened, the
// error goes to the caller and the connection stays closed.
bool Connection::followReplacedFile() {
    if (!m_db || m_level > 0 || !sqlite3_get_autocommit(m_db) || !m_readers.isEmpty() || m_openRecordsets > 0)
        return false;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            return false;
    }
    if (!fileReplaced())
        return false;
    // Copies first: opening closes this connection, which forgets its key.
    const QString path = m_path;
    const QByteArray key = m_key;
    open(path, QString::fromUtf8(key));
    return true;
}

void Connection::requireOpen() const {
    if (!m_db)
        throw Error(dberr::NotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
}

// Must run before another call on the handle replaces the engine's message. The detailed code is
// tried first, then the primary one: a unique violation is 2067, while 2067 & 0xff is 19, the code
// shared by all constraints.
Error Connection::errorFor(int resultCode, const QString& context) const {
    const QString engine = lastMessage(m_db);
    const int primary = resultCode & 0xff;
    long number = dberr::Generic;
    QString text;
    switch (resultCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        number = dberr::DuplicateKey;
        text = QStringLiteral("The changes you requested to the table were not successful because they would "
                              "create duplicate values in the index, primary key, or relationship.");
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        number = dberr::NullNotAllowed;
        text = QStringLiteral("A required field cannot contain a Null value.");
        break;
    case SQLITE_CONSTRAINT_CHECK:
        // Checks named after an index ("ix_...") keep nulls out of its key; the others limit lengths.
        if (engine.contains(QLatin1String("failed: ix_"))) {
            number = dberr::NullNotAllowed;
            text = QStringLiteral("Index or primary key cannot contain a Null value.");
        } else {
            number = dberr::FieldTooSmall;
            text =
                QStringLiteral("The field is too small to accept the amount of data you attempted to add.");
        }
        break;
    default:
        // Tested ahead of the primary codes: 1032 & 0xff is 8, so it would otherwise be reported
        // as an ordinary read-only file.
        if (resultCode == SQLITE_READONLY_DBMOVED) {
            number = dberr::FileInUse;
            text =
                QStringLiteral("The database file was replaced by database maintenance, on this or another "
                               "computer, and the change was not saved; please try again.");
        } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            number = dberr::FileInUse;
            text = QStringLiteral("The database is in use by another program, or database maintenance is "
                                  "running on another computer; try again when it is free.");
        } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
            number = dberr::Unrecognized;
            text = QStringLiteral("The database file is damaged.");
        } else if (primary == SQLITE_MISUSE) {
            number = dberr::NotOpen;
        } else if (primary == SQLITE_FULL) {
            number = dberr::DiskFull;
            text = QStringLiteral("The disk that holds the database is full.");
        } else if (primary == SQLITE_READONLY) {
            number = dberr::ReadOnly;
            text = QStringLiteral("The database may not be written: its file is read-only, or this user may "
                                  "not change it.");
        } else if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
            // A write whose journal or pages the system refused: the system's error says why. The
            // engine keeps the error only as the system last left it, which later calls may have
            // changed: where it names no cause, a write in the file's folder finds it.
            int cause = sqlite3_system_errno(m_db);
            if (cause != ENOSPC && cause != EDQUOT && cause != EROFS && cause != EACCES && cause != EPERM &&
                !m_path.isEmpty())
                cause = files::tryWritingIn(QFileInfo(m_path).absolutePath());
            switch (cause) {
            case ENOSPC:
            case EDQUOT:
                number = dberr::DiskFull;
                text = QStringLiteral("The disk that holds the database is full.");
                break;
            case EROFS:
            case EACCES:
            case EPERM:
                number = dberr::ReadOnly;
                text = QStringLiteral("The database may not be written: its folder is read-only, or this "
                                      "user may not write there.");
                break;
            default:
                break;
            }
        }
    }
    // Gives "text (engine message)", or the engine message alone where no text was chosen, with
    // the context on a line of its own.
    QString description = text.isEmpty() ? engine : text + QStringLiteral(" (") + engine + QLatin1Char(')');
    if (!context.isEmpty())
        description += CrLf + context;
    return Error(number, description);
}

void Connection::check(int resultCode, const QString& context) const {
    if (resultCode != SQLITE_OK && resultCode != SQLITE_ROW && resultCode != SQLITE_DONE)
        throw errorFor(resultCode, context);
}

// The list holds plain pointers that close and beforeWrite follow, so a Recordset has to
// unregister before it is destroyed.
void Connection::registerReader(Recordset* rs) {
    if (!m_readers.contains(rs))
        m_readers.append(rs);
}

void Connection::unregisterReader(Recordset* rs) {
    m_readers.removeOne(rs);
}

// Lets the readers fetch their remaining rows now, so that these show the data as it was before
// the change.
void Connection::beforeWrite() {
    // Copy: reading the rest unregisters the reader.
    const auto readers = m_readers;
    for (Recordset* rs : readers)
        rs->readRemaining();
}

// Ends every reference handed out by columns and cachedStatement; callers must not keep one across
// a schema change.
void Connection::invalidateSchema() {
    m_schema.clear();
    m_statements.clear();
}

namespace {
bool changesSchema(const QString& sql) {
    return startsWithWord(sql, QLatin1String("create")) || startsWithWord(sql, QLatin1String("drop")) ||
           startsWithWord(sql, QLatin1String("alter"));
}
} // namespace

// Statements are found by their exact SQL text, so varying values should be bound, not written
// into the text. The reference is good only until the cache is emptied, which a schema change, a
// close or a new text on top of 64 cached ones does.
Statement& Connection::cachedStatement(const QString& sql) {
    requireOpen();
    // Comes before the lookup, because reopening empties the cache: a statement found earlier
    // would belong to the old file.
    followReplacedFile();
    if (auto it = m_statements.constFind(sql); it != m_statements.constEnd())
        return **it;
    if (m_statements.size() >= 64)
        m_statements.clear();
    auto stmt = std::make_shared<Statement>(*this, sql);
    m_statements.insert(sql, stmt);
    return *stmt;
}

// Returns the engine's count of changed rows. A select or a schema change does not set that count,
// so for those it is the number left by an earlier write.
int Connection::execute(const QString& sql, const QVariantList& params) {
    requireOpen();
    if (!startsWithWord(sql, QLatin1String("select")))
        beforeWrite();
    // Schema statements bypass the cache and run in an inner scope, so the statement is finalized
    // before the caches are emptied.
    if (changesSchema(sql)) {
        {
            Statement stmt(*this, sql, params);
            while (stmt.step()) {
            }
        }
        invalidateSchema();
        return sqlite3_changes(m_db);
    }
    auto executeCached = [&] {
        Statement& stmt = cachedStatement(sql);
        ResetOnExit guard{stmt};
        stmt.bind(params);
        while (stmt.step()) {
        }
        return sqlite3_changes(m_db);
    };
    try {
        return executeCached();
    } catch (const Error&) {
        // The file was replaced while the statement waited for it: the change goes to the live file.
        if (!followReplacedFile())
            throw;
    }
    return executeCached();
}

// Gives the first column of the first row. No row and a NULL value both come back as an invalid
// QVariant, so the caller cannot tell them apart.
QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    requireOpen();
    Statement& stmt = cachedStatement(sql);
    ResetOnExit guard{stmt};
    stmt.bind(params);
    return stmt.step() ? stmt.value(0) : QVariant();
}

// The script stops at its first failing statement, and what ran before it stays unless a
// transaction surrounds it. The caches are emptied beforehand because any of its statements may
// change the schema.
void Connection::executeScript(const QString& sql) {
    requireOpen();
    beforeWrite();
    invalidateSchema();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    check(rc);
}

// Only the outermost level is a real transaction; deeper ones are savepoints named after the level
// they start from. Three calls run BEGIN, SAVEPOINT kv_sp1 and SAVEPOINT kv_sp2, and leave m_level
// at 3. The mode therefore matters only for the first, and a failed call leaves the level as it
// was.
void Connection::beginTransaction(Begin mode) {
    requireOpen();
    if (m_level > 0 && sqlite3_get_autocommit(m_db))
        m_level = 0; // the engine ended the transaction itself (a failed statement)
    if (m_level == 0) {
        followReplacedFile();
        const char* sql = mode == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN";
        check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
    } else {
        check(sqlite3_exec(m_db, QStringLiteral("SAVEPOINT kv_sp%1").arg(m_level).toUtf8().constData(),
                           nullptr, nullptr, nullptr));
    }
    ++m_level;
}

void Connection::commit() {
    requireOpen();
    if (m_level == 0)
        throw Error(dberr::Generic, QStringLiteral("No transaction is active."));
    beforeWrite();
    // Undoes the naming of beginTransaction: at level 3 it releases kv_sp2, at level 2 kv_sp1, and
    // at level 1 it commits. The level drops only after the engine agreed, so a commit refused
    // because the file is busy can be tried again or rolled back.
    if (m_level == 1) {
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
    } else {
        check(sqlite3_exec(m_db, QStringLiteral("RELEASE kv_sp%1").arg(m_level - 1).toUtf8().constData(),
                           nullptr, nullptr, nullptr));
    }
    --m_level;
}

void Connection::rollback() {
    requireOpen();
    if (m_level == 0)
        throw Error(dberr::Generic, QStringLiteral("No transaction is active."));
    beforeWrite();
    // Tables and columns made inside the transaction disappear with it, so what was cached about
    // them would be wrong.
    invalidateSchema();
    // Lowered before the engine is asked, so the savepoint name below uses m_level without
    // subtracting: from level 2 it becomes 1 and kv_sp1 is undone.
    --m_level;
    if (sqlite3_get_autocommit(m_db)) {
        m_level = 0; // already rolled back by the engine
        return;
    }
    if (m_level == 0) {
        check(sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr));
    } else {
        const QByteArray sp = QStringLiteral("kv_sp%1").arg(m_level).toUtf8();
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then removes
        // it.
        check(sqlite3_exec(m_db, ("ROLLBACK TO " + sp + "; RELEASE " + sp).constData(), nullptr, nullptr,
                           nullptr));
    }
}

// Unwinds from the innermost level outwards until no transaction is left. A failure ends the loop
// with the level at 0.
void Connection::rollbackAll() noexcept {
    try {
        while (isOpen() && m_level > 0)
            rollback();
    } catch (const Error&) {
        // See the header: nothing is raised over the failure being handled.
        m_level = 0;
    }
}

QStringList Connection::tableNames() {
    requireOpen();
    QStringList names;
    // The underscore is escaped because LIKE takes it for any character: without that, a table
    // named "sqliteXdata" would be left out along with the engine's own.
    Statement stmt(*this,
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (stmt.step())
        names << stmt.value(0).toString();
    return names;
}

// An empty table name lists the indexes of all tables. Those the engine makes for UNIQUE and
// PRIMARY KEY have no SQL text and are left out. The table name must match the file's spelling,
// including case.
QStringList Connection::indexNames(const QString& table) {
    requireOpen();
    QStringList names;
    const QString sql =
        table.isEmpty()
            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                             "ORDER BY name")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                             "AND tbl_name = ? ORDER BY name");
    Statement stmt(*this, sql, table.isEmpty() ? QVariantList{} : QVariantList{table});
    while (stmt.step())
        names << stmt.value(0).toString();
    return names;
}

// Finds the table whatever the case of its letters and returns the name as the file spells it, or
// an empty string when there is none, which tableExists relies on.
QString Connection::canonicalTableName(const QString& table) {
    requireOpen();
    return scalar(QStringLiteral(
                      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table})
        .toString();
}

bool Connection::tableExists(const QString& table) {
    return !canonicalTableName(table).isEmpty();
}

// Reads a table's columns once and keeps them under the lower-case name, so "Orders" and "ORDERS"
// share an entry. The reference points into that cache and must not be kept across calls that
// change it. An unknown table raises ItemNotFound and is not cached.
const QVector<ColumnInfo>& Connection::columns(const QString& table) {
    requireOpen();
    const QString key = table.toLower();
    if (auto it = m_schema.constFind(key); it != m_schema.constEnd())
        return *it;
    const QString name = canonicalTableName(table);
    if (name.isEmpty())
        throw Error(dberr::ItemNotFound,
                    QStringLiteral("Item cannot be found: there is no table '%1'.").arg(table));
    const QString createSql =
        scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
            .toString();
    // This looks at the whole CREATE statement, not at one column; the test for an Integer primary
    // key below picks the column it applies to.
    const bool autoinc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    QVector<ColumnInfo> cols;
    // The name is the file's own table name, read above; quoting keeps odd names intact.
    Statement stmt(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(name)));
    while (stmt.step()) {
        ColumnInfo c;
        c.name = stmt.value(1).toString();
        c.declaredType = stmt.value(2).toString();
        std::tie(c.type, c.definedSize) = typeFromDeclared(c.declaredType);
        const bool pk = stmt.value(5).toInt() > 0;
        // An INTEGER primary key is reported without NOT NULL when the declaration does not say
        // it, although it is the row's own number; it counts as required here.
        c.required = stmt.value(3).toInt() != 0 || (pk && c.type == adtype::Integer);
        c.defaultExpression = stmt.value(4).toString();
        c.autoIncrement = pk && autoinc && c.type == adtype::Integer;
        cols.append(c);
    }
    return *m_schema.insert(key, cols);
}

qint64 Connection::lastInsertRowId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Connection& connection, const QString& sql, const QVariantList& params)
    : Statement(connection, sql) {
    // The other constructor has finished by now, so if bind throws, the destructor runs and
    // finalizes the statement.
    bind(params);
}

// A replaced file is followed before preparing, since a statement stays tied to the handle it was
// prepared on.
Statement::Statement(Connection& connection, const QString& sql) : m_connection(&connection) {
    connection.requireOpen();
    connection.followReplacedFile();
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        Error e = connection.errorFor(rc);
        // While preparing, the engine's general error means the SQL itself was refused, for bad
        // grammar or an unknown table or column, so it gets its own number.
        if ((rc & 0xff) == SQLITE_ERROR)
            e = Error(dberr::SyntaxError, e.description());
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw e;
    }
    const int n = sqlite3_column_count(m_stmt);
    m_isDate.resize(n);
    for (int i = 0; i < n; ++i) {
        // Only a direct table column has a declared type. For an expression such as max(d) it is
        // null, so its dates come back as plain text.
        const char* decl = sqlite3_column_decltype(m_stmt, i);
        m_isDate[i] = decl && typeFromDeclared(QString::fromUtf8(decl)).first == adtype::Date;
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// The number of values must match exactly; too few would otherwise leave parameters NULL or with
// their earlier values. The statement must be new or reset, as the engine refuses to bind in the
// middle of a run.
void Statement::bind(const QVariantList& params) {
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        throw Error(dberr::Generic, QStringLiteral("The statement takes %1 values, but %2 were given.")
                                        .arg(expected)
                                        .arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_stmt, i + 1, params.at(i));
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement must be reset for the engine's message to be the real one.
    sqlite3_reset(m_stmt);
    throw m_connection->errorFor(rc);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QVariant Statement::value(int i) const {
    QVariant v;
    readValue(i, v);
    return v;
}

// Takes whole numbers and plain text straight from the engine without building a QVariant. NULL
// gives a null string.
QString Statement::text(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_TEXT:
        if (!m_isDate[i])
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                     sqlite3_column_bytes(m_stmt, i));
        break;
    default:
        break;
    }
    // Reals, blobs and dates take the general form.
    return conv::toText(value(i));
}

// Chooses by the type stored in this row, not by the column's declaration, as the engine lets each
// row differ. It writes into the caller's variant, so a loop over rows can use the same one again.
void Statement::readValue(int i, QVariant& into) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        if (into.isValid())
            into = QVariant();
        return;
    case SQLITE_INTEGER:
        into.setValue(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, i)));
        return;
    case SQLITE_FLOAT:
        into.setValue(sqlite3_column_double(m_stmt, i));
        return;
    case SQLITE_BLOB:
        into.setValue(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i)));
        return;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        QString s = QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
        if (m_isDate[i]) {
            // A text in a date column that conv::fromStorage cannot read is handed over unchanged
            // as a string, so no stored value is lost.
            if (auto dt = conv::fromStorage(s)) {
                into.setValue(std::move(*dt));
                return;
            }
        }
        into.setValue(std::move(s));
        return;
    }
    }
}

} // namespace platform::db
