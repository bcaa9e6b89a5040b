#pragma once

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>

struct sqlite3;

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

// The medians of both sides of a comparison, in milliseconds.
struct Comparison {
    double ours = 0;
    double raw = 0;
};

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

} // namespace bench
