#include "BenchSupport.h"

#include "platform/database/Connection.h"

#include <QFile>
#include <QTextStream>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>
#include <vector>

namespace bench {

double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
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
    return ratio <= target;
}

Comparison alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& raw,
                     const std::function<void()>& prepareOurs, const std::function<void()>& prepareRaw) {
    std::vector<double> oursMs, rawMs;
    for (int round = 0; round < rounds; ++round) {
        const auto runOurs = [&] { oursMs.push_back(bestOf(1, ours, prepareOurs)); };
        const auto runRaw = [&] { rawMs.push_back(bestOf(1, raw, prepareRaw)); };
        if (round % 2 == 0) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
    }
    return {median(oursMs), median(rawMs)};
}

void rawExec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        QTextStream(stderr) << "sqlite: " << sql << ": " << (message ? message : "") << "\n";
        std::exit(2);
    }
}

sqlite3* openRaw(const QString& path, const QString& key, bool readOnly) {
    sqlite3* db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << "sqlite: cannot open " << path << "\n";
        std::exit(2);
    }
    const QByteArray k = key.toUtf8();
    sqlite3_key(db, k.constData(), int(k.size()));
    rawExec(
        db,
        QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(platform::db::PageSize)).constData());
    sqlite3_busy_timeout(db, 5000);
    rawExec(db, "SELECT count(*) FROM sqlite_master");
    return db;
}

} // namespace bench
