// Ends the process as soon as its first dialog has been painted and handed to the window system,
// for the start-up benchmark: the time of the whole process is then the time until that dialog
// shows. Nothing of the program's own shut-down is counted.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class EndWhenPainted : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_ending && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (qobject_cast<QDialog*>(widget->window())) {
                m_ending = true;
                // After this paint, once the painted window has been flushed to the screen.
                QTimer::singleShot(0, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_ending = false;
};

void install() {
    qApp->installEventFilter(new EndWhenPainted);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
