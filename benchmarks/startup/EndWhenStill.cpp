// Ends the process once its screen has come to rest, for the start-up benchmark: no window shown,
// hidden, moved or resized and nothing painted for 300 ms (the blink of a text box's caret aside, which
// goes on for as long as the window waits). Before it ends it prints when its first paint and its last
// change reached the window system, on the computer's monotonic clock ("first-paint <ns>" and
// "still-since <ns>"), so that the benchmark measures from the start of the process to the last
// change, not to the quiet after it. Nothing of the program's own shut-down is counted.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr qint64 QuietNs = 300'000'000;

qint64 now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class EndWhenStill : public QObject {
public:
    EndWhenStill() {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (m_lastChange == 0 || now() - m_lastChange < QuietNs)
                return;
            std::printf("first-paint %lld\nstill-since %lld\n", static_cast<long long>(m_firstPaint),
                        static_cast<long long>(m_lastChange));
            std::fflush(nullptr);
            std::_Exit(0);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Paint:
            if (!caretBlink(widget, static_cast<QPaintEvent*>(event)))
                changed(true);
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (widget->isWindow())
                changed(false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A text box's caret, drawn or wiped: a strip a few pixels wide.
    static bool caretBlink(QWidget* widget, const QPaintEvent* event) {
        return qobject_cast<QLineEdit*>(widget) && event->rect().width() <= 10;
    }

    void changed(bool painted) {
        if (!m_watch.isActive())
            m_watch.start();
        m_lastChange = now();
        // The paint reaches the window system once the window's painting is done: the change is
        // then, on the next turn of the event loop.
        QTimer::singleShot(0, [this, painted] {
            m_lastChange = now();
            if (painted && m_firstPaint == 0)
                m_firstPaint = m_lastChange;
        });
    }

    QTimer m_watch;
    qint64 m_firstPaint = 0;
    qint64 m_lastChange = 0;
};

void install() {
    qApp->installEventFilter(new EndWhenStill);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
