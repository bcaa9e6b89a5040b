/*
 * Times two ways of doing the same work, judges one against the other, and prepares the encrypted
 * databases the raw way reads. Times pass from bestOf through alternate, which gathers one per
 * side and round, to report, which prints medians and spread and returns the verdict a benchmark
 * turns into its exit code. For the raw side, keptFile makes or reuses a file, readyKey derives
 * its key, openRawReady opens it, and RawStatements and rawBind run queries on that handle. A raw
 * open, prepare or key derivation that fails ends the process with code 2, so callers get no error
 * to check.
 */
#include "BenchSupport.h"

#include "platform/database/Connection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdlib>
#include <limits>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <vector>

namespace bench {

double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare) {
    // Starts above any real time, so the first run replaces it; with no runs this huge value is
    // what comes back.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        // Started only after `prepare` has returned, which keeps the preparation out of the time.
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

bool report(const QString& name, double oursMs, double rawMs, double target) {
    const double ratio = rawMs > 0 ? oursMs / rawMs : 0;
    QTextStream(stdout) << QStringLiteral("bench %1: ours %2 ms, raw %3 ms, ratio %4, target <= %5\n")
                               .arg(name)
                               .arg(oursMs, 0, 'f', 2)
                               .arg(rawMs, 0, 'f', 2)
                               .arg(ratio, 0, 'f', 2)
                               .arg(target, 0, 'f', 2);
    // The unrounded ratio is compared, not the printed one: 13.04 ms against 10 ms prints 1.30 and
    // still misses a target of 1.3.
    return ratio <= target;
}

Comparison alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& raw,
                     const std::function<void()>& prepareOurs, const std::function<void()>& prepareRaw) {
    std::vector<double> oursMs, rawMs;
    for (int round = 0; round < rounds; ++round) {
        // One run per call, so bestOf serves here as a plain timer and the slow rounds stay in the
        // list.
        const auto runOurs = [&] { oursMs.push_back(bestOf(1, ours, prepareOurs)); };
        const auto runRaw = [&] { rawMs.push_back(bestOf(1, raw, prepareRaw)); };
        // Ours goes first in the even rounds: with 21 rounds that is 11 times, and raw 10 times.
        if (round % 2 == 0) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
    }
    // The median sorts a copy, so both lists keep the order of the rounds and entry i of each
    // comes from the same round.
    return {median(oursMs), median(rawMs), oursMs, rawMs};
}

bool report(const QString& name, const Comparison& times, double target) {
    // The verdict rests on the ratio of the medians; the ratios per round below are only shown.
    // The two can differ: ours 10, 30, 20 against raw 10, 10, 40 gives medians 20 and 10, ratio 2,
    // while the rounds' ratios 1, 3 and 0.5 have the median 1.
    const bool met = report(name, times.ours, times.raw, target);
    std::vector<double> ratios;
    for (size_t i = 0; i < times.oursRounds.size() && i < times.rawRounds.size(); ++i)
        ratios.push_back(times.rawRounds[i] > 0 ? times.oursRounds[i] / times.rawRounds[i] : 0);
    // Past this point both sides hold at least one round, which the dereferenced minimum and
    // maximum below rely on.
    if (ratios.empty())
        return met;
    const auto [oursMin, oursMax] = std::minmax_element(times.oursRounds.begin(), times.oursRounds.end());
    const auto [rawMin, rawMax] = std::minmax_element(times.rawRounds.begin(), times.rawRounds.end());
    const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
    QTextStream(stdout) << QStringLiteral("      %1 rounds: ratio min/median/max %2/%3/%4; ours %5..%6 ms, "
                                          "raw %7..%8 ms\n")
                               .arg(ratios.size())
                               .arg(*ratioMin, 0, 'f', 2)
                               .arg(median(ratios), 0, 'f', 2)
                               .arg(*ratioMax, 0, 'f', 2)
                               .arg(*oursMin, 0, 'f', 2)
                               .arg(*oursMax, 0, 'f', 2)
                               .arg(*rawMin, 0, 'f', 2)
                               .arg(*rawMax, 0, 'f', 2);
    return met;
}

void rawExec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        QTextStream(stderr) << "sqlite: " << sql << ": " << (message ? message : "") << "\n";
        std::exit(2);
    }
}

namespace {

sqlite3* openKeyed(const QString& path, const QByteArray& k, bool readOnly) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database. NOMUTEX leaves
    // out the connection's own locking, so a handle must not be used by two threads at once.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << "sqlite: cannot open " << path << "\n";
        std::exit(2);
    }
    // The key comes first and the page size next, both before anything reads the file, because the
    // first page can only be decrypted with the two in place.
    sqlite3_key(db, k.constData(), int(k.size()));
    rawExec(
        db,
        QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(platform::db::PageSize)).constData());
    sqlite3_busy_timeout(db, 5000);
    // Setting a key does not check it. This first read of the schema does, so a wrong key or page
    // size ends the run here and not in the middle of a timing.
    rawExec(db, "SELECT count(*) FROM sqlite_master");
    return db;
}

} // namespace

sqlite3* openRaw(const QString& path, const QString& key, bool readOnly) {
    return openKeyed(path, key.toUtf8(), readOnly);
}

sqlite3* openRawReady(const QString& path, const QByteArray& readyKey, bool readOnly) {
    return openKeyed(path, readyKey, readOnly);
}

QByteArray readyKey(const QString& path, const QString& passphrase) {
    // The engine's derivation: PBKDF2-HMAC-SHA1, 64,000 rounds, over the 16 bytes of salt at the
    // start of the file, giving 32 bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << path << "\n";
        std::exit(2);
    }
    const QByteArray salt = file.read(16);
    const QByteArray pass = passphrase.toUtf8();
    QByteArray key(32, '\0');
    if (salt.size() != 16 ||
        PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 64000,
                          EVP_sha1(), int(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1) {
        QTextStream(stderr) << "cannot derive the key of " << path << "\n";
        std::exit(2);
    }
    // 32 bytes become 64 hex digits, 67 characters with the x'' around them; in this form the
    // engine takes the key as it is. The salt is the file's own, so a file made anew needs its key
    // derived again.
    return "x'" + key.toHex().toUpper() + "'";
}

// Must run before the handle is closed, since sqlite3_close refuses while statements are still
// open.
RawStatements::~RawStatements() {
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
}

// Looks the text up byte for byte, so a query that differs by one space is prepared separately.
// The object keeps ownership, and asking for the same text again rewinds the statement handed out
// before, so one text cannot serve two loops at once.
sqlite3_stmt* RawStatements::get(const QByteArray& sql) {
    for (auto& entry : m_statements) {
        if (entry.first == sql) {
            sqlite3_reset(entry.second);
            sqlite3_clear_bindings(entry.second);
            return entry.second;
        }
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << "sqlite: " << sql << ": " << sqlite3_errmsg(m_db) << "\n";
        std::exit(2);
    }
    m_statements.emplace_back(sql, statement);
    return statement;
}

void rawBind(sqlite3_stmt* statement, int index, const QVariant& value) {
    // Comes before the choice by type, so an empty date is stored as NULL and not as an empty
    // text.
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A plain date gets midnight: 10 June 2025 becomes "2025-06-10 00:00:00". In this form
        // text order is date order, which range conditions on dates depend on.
        const QByteArray text = QDateTime(value.toDate(), value.toDateTime().time())
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, as `text` is gone before the statement
        // is stepped.
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

QString keptFile(const QString& name, const QString& key,
                 const std::function<bool(platform::db::Connection&)>& usable,
                 const std::function<void(platform::db::Connection&)>& fill) {
    const QString folder = QDir::temp().filePath(QStringLiteral("kestrova-bench"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path)) {
        try {
            platform::db::Connection c;
            c.open(path, key);
            if (usable(c))
                return path;
        } catch (const platform::Error&) {
        }
        QFile::remove(path);
    }
    QTextStream(stdout) << "making " << path << " ...\n";
    QTextStream(stdout).flush();
    // Filled under another name and renamed only when complete, so an interrupted run leaves no
    // half-filled file under the final name; its leftover is removed on the next line by the run
    // that follows.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    platform::db::Connection::create(temporary, key);
    {
        platform::db::Connection c;
        c.open(temporary, key);
        // A negative size counts in KiB: 262,144 KiB is 256 MiB of page cache while filling.
        c.execute(QStringLiteral("PRAGMA cache_size = -262144"));
        fill(c);
    }
    QFile::rename(temporary, path);
    return path;
}

QList<int> sizesToRun(int argc, char** argv, const QList<int>& all) {
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    return sizes.isEmpty() ? all : sizes;
}

void settle() {
    // A window shown or changed asks to be painted once the window system has taken its change in:
    // the first pass takes that in, the second paints.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

namespace {
// Kept outside the function because a handler must be a plain function pointer, so the lambda
// cannot capture it.
QtMessageHandler previousHandler = nullptr;
}

WindowApplication::WindowApplication(int& argc, char** argv) {
    // Has to be settled before the QApplication is made, which picks its window system while being
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    quietWindowSystemNotes();
}

// Defined here, where QApplication is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
WindowApplication::~WindowApplication() = default;

void quietWindowSystemNotes() {
    previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints")))
                return;
            if (previousHandler)
                previousHandler(type, context, text);
        });
}

} // namespace bench
