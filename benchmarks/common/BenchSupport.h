#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QApplication;
namespace platform::db {
class Connection;
}
struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// Milliseconds of the fastest of `runs` runs of `work` (after `prepare` before each).
double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {});

// Prints "bench <name>: ours <t> ms, raw <t> ms, ratio <r>, target <= <x>" and returns whether
// the ratio meets the target.
bool report(const QString& name, double oursMs, double rawMs, double target);

// The middle value of the rounds of one side.
template <typename Values> double median(Values values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of both sides of a comparison, in milliseconds, and each round's times.
struct Comparison {
    double ours = 0;
    double raw = 0;
    std::vector<double> oursRounds;
    std::vector<double> rawRounds;
};

// As report above, on the medians of a comparison, followed by the spread of its rounds: the
// ratio of each round's two sides (min/median/max) and each side's fastest and slowest round.
bool report(const QString& name, const Comparison& times, double target);

// Runs `rounds` rounds; in each, ours and raw run once in turn, the one that goes first changing
// from round to round, so that a busy moment of the machine or a disk sync falls on both sides
// alike. Each side's `prepare` runs before it, untimed. Gives the median of each side.
Comparison alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& raw,
                     const std::function<void()>& prepareOurs = {},
                     const std::function<void()>& prepareRaw = {});

// The raw side's open: the engine's C API, opened exactly as the program opens its files (the same
// threading mode and page size, the passphrase, the busy timeout, the key proved by a read). Exits
// the benchmark on a failure.
sqlite3* openRaw(const QString& path, const QString& key, bool readOnly = false);
// Runs one statement on a raw handle; exits the benchmark on a failure.
void rawExec(sqlite3* db, const char* sql);

// The key of a file as the engine takes it ready ("x'...'"), derived from the passphrase and the
// file's salt as the engine derives it. The program keeps the key it derived when it opened a file and
// opens the file again without deriving: a raw side that does the same work opens with this.
QByteArray readyKey(const QString& path, const QString& passphrase);
// openRaw with a ready key: no derivation.
sqlite3* openRawReady(const QString& path, const QByteArray& readyKey, bool readOnly = false);

// Statements prepared once per text on one handle and reset for each use, as the program's
// connection keeps its statements.
class RawStatements {
public:
    explicit RawStatements(sqlite3* db) : m_db(db) {}
    ~RawStatements();
    RawStatements(const RawStatements&) = delete;
    RawStatements& operator=(const RawStatements&) = delete;
    // The statement for `sql`, reset and its values cleared; exits the benchmark on a failure.
    sqlite3_stmt* get(const QByteArray& sql);

private:
    sqlite3* m_db;
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> m_statements;
};

// Binds a value as the program binds it (dates as their stored text).
void rawBind(sqlite3_stmt* statement, int index, const QVariant& value);

// A database file kept in the temporary folder (kestrova-bench/) from run to run, since making it
// takes a while: the file `name` there, kept when `usable` finds it as wanted on a connection
// (it may bring it up to date too), else made anew: a new file keyed with `key` that `fill` fills
// on an open connection.
QString keptFile(const QString& name, const QString& key,
                 const std::function<bool(platform::db::Connection&)>& usable,
                 const std::function<void(platform::db::Connection&)>& fill);

// The sizes a benchmark runs at: those given on its command line (to look at one of them on its
// own), else `all`.
QList<int> sizesToRun(int argc, char** argv, const QList<int>& all);

// Lets the window system deliver what is pending: shown windows are painted.
void settle();
// Drops the offscreen window system's note that it cannot pass size hints on, printed for every
// dialog shown, which would bury the results.
void quietWindowSystemNotes();

// The application of a benchmark with windows: on the offscreen window system unless another is
// chosen (QT_QPA_PLATFORM), without its notes.
class WindowApplication {
public:
    WindowApplication(int& argc, char** argv);
    ~WindowApplication();

private:
    std::unique_ptr<QApplication> m_application;
};

} // namespace bench
