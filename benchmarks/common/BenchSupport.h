#pragma once

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>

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

} // namespace bench
