// Ends the process once its screen has come to rest, for the start-up benchmark: no window shown,
// hidden, moved or resized and nothing painted for 300 ms (the blink of a text box's caret aside, which
// goes on for as long as the window waits). Before it ends it prints when its first paint and its last
// change came, on the computer's monotonic clock ("first-paint <ns>" and
// "still-since <ns>"), so that the benchmark measures from the start of the process to the last
// change, not to the quiet after it. Nothing of the program's own shut-down is counted. With
// KV_STILL_TRACE set, each change is written to the error output as it comes (what changed, and
// when), to find what keeps a screen from coming to rest.
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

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
        if (m_tracingAll && (widget->isWindow() || widget->objectName() == QLatin1String("picBrand")))
            std::fprintf(stderr, "%lld.%03lld ms: %s %s event %d\n",
                         static_cast<long long>(now() / 1'000'000),
                         static_cast<long long>(now() / 1'000 % 1'000), widget->metaObject()->className(),
                         qPrintable(widget->objectName()), int(event->type()));
        switch (event->type()) {
        case QEvent::Paint:
            if (!caretBlink(static_cast<QPaintEvent*>(event))) {
                trace(widget, event);
                changed(true);
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (widget->isWindow()) {
                trace(widget, event);
                changed(false);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void trace(const QWidget* widget, const QEvent* event) const {
        if (!m_tracing)
            return;
        const auto* paint = event->type() == QEvent::Paint ? static_cast<const QPaintEvent*>(event) : nullptr;
        std::fprintf(stderr, "%lld.%03lld ms: %s %s %s %dx%d\n", static_cast<long long>(now() / 1'000'000),
                     static_cast<long long>(now() / 1'000 % 1'000), widget->metaObject()->className(),
                     qPrintable(widget->objectName()), paint ? "paint" : "window change",
                     paint ? paint->rect().width() : widget->width(),
                     paint ? paint->rect().height() : widget->height());
    }

    // A text box's caret, drawn or wiped: a strip a few pixels wide, painted on the box or, where
    // the box lets its window show through, on the window beneath.
    static bool caretBlink(const QPaintEvent* event) {
        return event->rect().width() <= 10 && event->rect().height() <= 40;
    }

    void changed(bool painted) {
        if (!m_watch.isActive())
            m_watch.start();
        // A window's painting reaches the window system as it ends, before the event loop turns
        // again: work that keeps the loop busy afterwards changes nothing on the screen.
        m_lastChange = now();
        if (painted && m_firstPaint == 0)
            m_firstPaint = m_lastChange;
    }

    QTimer m_watch;
    const bool m_tracing = qEnvironmentVariableIsSet("KV_STILL_TRACE");
    const bool m_tracingAll = qEnvironmentVariableIntValue("KV_STILL_TRACE") > 1;
    qint64 m_firstPaint = 0;
    qint64 m_lastChange = 0;
};

void install() {
    qApp->installEventFilter(new EndWhenStill);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
