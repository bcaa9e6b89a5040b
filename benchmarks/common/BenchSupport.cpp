#include "BenchSupport.h"

#include <QTextStream>
#include <limits>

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

} // namespace bench
