#include "EventsHandled.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace testsupport {

namespace {

// Counts the events the application hands to any object but the marker.
class EventCount : public QObject {
public:
    explicit EventCount(const QObject* marker) : m_marker(marker) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent*) override {
        if (watched != m_marker)
            ++count;
        return false;
    }

private:
    const QObject* m_marker;
};

void handleEventsOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // As QTRY_* does: a window deleted later goes now, not only when an outer loop ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a marker found: where it ran, and whether anything else was handled meanwhile.
struct Round {
    bool timedOut = false;
    bool atLevel = false; // it ran at the caller's level, not inside an event loop a handler runs
    bool quiet = false;   // nothing but the marker was handled since it was queued
};

// One marker queued behind what is queued now, and the events handled until it has run.
Round markerRound(int level, const QDeadlineTimer& deadline) {
    Round round;
    bool ran = false;
    int ranAt = -1;
    // Declared after what it writes: a marker still queued when this returns goes with it, unrun.
    QObject marker;
    const EventCount others(&marker);
    QMetaObject::invokeMethod(
        &marker,
        [&] {
            ran = true;
            ranAt = QThread::currentThread()->loopLevel();
        },
        Qt::QueuedConnection);
    while (!ran) {
        if (deadline.hasExpired()) {
            round.timedOut = true;
            return round;
        }
        handleEventsOnce();
    }
    round.atLevel = ranAt == level;
    round.quiet = others.count == 0;
    return round;
}

} // namespace

bool waitUntilEventsHandled(int timeoutMs) {
    return waitUntilEventsHandled(std::function<bool()>(), timeoutMs);
}

bool waitUntilEventsHandled(const std::function<bool()>& workDone, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const int level = QThread::currentThread()->loopLevel();
    // Something that keeps ticking fast (a busy indicator's animation) may leave no round quiet:
    // past this many rounds every chain of handlers the program queues has run.
    constexpr int MostRounds = 100;
    for (;;) {
        while (workDone && !workDone()) {
            if (deadline.hasExpired())
                return false;
            handleEventsOnce();
            QThread::msleep(2);
        }
        for (int rounds = 1;; ++rounds) {
            const Round round = markerRound(level, deadline);
            if (round.timedOut)
                return false;
            if (round.atLevel && (round.quiet || rounds >= MostRounds))
                break;
        }
        if (!workDone || workDone())
            return true;
    }
}

} // namespace testsupport
