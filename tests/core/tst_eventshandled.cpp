// The tests' wait until the program has handled what it was given: every handler queued, however
// deep, a window deleted later, a handler that waits in an event loop of its own, and work on
// other threads whose end queues more.
#include "EventsHandled.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using testsupport::waitUntilEventsHandled;

namespace {

// Queues a handler that queues the next, `depth` of them, the last one noting that it ran.
void queueChain(int depth, bool* lastRan) {
    QTimer::singleShot(0, qApp, [depth, lastRan] {
        if (depth > 1)
            queueChain(depth - 1, lastRan);
        else
            *lastRan = true;
    });
}

} // namespace

class TestEventsHandled : public QObject {
    Q_OBJECT
private slots:
    void everyHandlerQueuedHasRun_data() {
        QTest::addColumn<int>("depth");
        QTest::newRow("one") << 1;
        QTest::newRow("nested three deep") << 3;
        QTest::newRow("nested forty deep") << 40;
    }
    void everyHandlerQueuedHasRun() {
        QFETCH(int, depth);
        bool lastRan = false;
        queueChain(depth, &lastRan);
        QVERIFY(waitUntilEventsHandled());
        QVERIFY(lastRan);
    }

    void anObjectDeletedLaterIsGone() {
        auto* object = new QObject;
        const QPointer<QObject> watched = object;
        QTimer::singleShot(0, qApp, [object] { object->deleteLater(); });
        QVERIFY(waitUntilEventsHandled());
        QVERIFY(!watched);
    }

    // A handler that waits in an event loop of its own (a modal window, a wait for a worker) has
    // not done until that loop has ended and the handler has gone on past it.
    void aHandlerWaitingInALoopOfItsOwnIsWaitedFor() {
        bool handlerEnded = false;
        QTimer::singleShot(0, qApp, [&handlerEnded] {
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
            handlerEnded = true;
        });
        QVERIFY(waitUntilEventsHandled());
        QVERIFY(handlerEnded);
    }

    // Work on another thread, whose end queues a handler that starts more: done once the last
    // work has ended and what its end queued has run.
    void workOnOtherThreadsAndWhatItsEndQueuedIsWaitedFor() {
        std::atomic<int> running{0};
        bool secondHandled = false;
        std::thread first;
        std::thread second;
        const auto work = [&running](std::function<void()> atTheEnd) {
            QThread::msleep(100);
            QMetaObject::invokeMethod(qApp, std::move(atTheEnd), Qt::QueuedConnection);
            --running;
        };
        ++running;
        first = std::thread(work, [&] {
            ++running;
            second = std::thread(work, [&secondHandled] { secondHandled = true; });
        });
        QVERIFY(waitUntilEventsHandled([&running] { return running == 0; }));
        QVERIFY(secondHandled);
        first.join();
        second.join();
    }

    void workThatNeverEndsIsGivenUpOn() {
        QVERIFY(!waitUntilEventsHandled([] { return false; }, 100));
    }
};

QTEST_GUILESS_MAIN(TestEventsHandled)
#include "tst_eventshandled.moc"
