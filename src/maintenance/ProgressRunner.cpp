#include "ProgressRunner.h"

#include "platform/ui/ModalDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>
#include <thread>

namespace {
// What the worker last reported; read by the progress window's timer.
struct Reported {
    QMutex mutex;
    QString step;
    qint64 done = 0;
    qint64 total = 0;
};

int runningOperations = 0;

MaintenanceProgress& progressHook() {
    static MaintenanceProgress hook;
    return hook;
}

// A progress window that stays until the operation is over: Escape and the close box would hand
// the window underneath back to the user half way through a swap of the database file.
class OperationProgressDialog : public QProgressDialog {
public:
    explicit OperationProgressDialog(QWidget* parent)
        : QProgressDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        // Cancel asks the operation to stop; the window stays until it has (see finish()).
        // QProgressDialog makes this connection by name, so only a disconnect by name undoes it.
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }
    void finish() {
        m_finished = true;
        close();
    }
    void reject() override {
        if (m_finished)
            QProgressDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!m_finished) {
            event->ignore();
            return;
        }
        QProgressDialog::closeEvent(event);
    }

private:
    bool m_finished = false;
};
} // namespace

bool MaintenanceOperationRunning() {
    return runningOperations > 0;
}

void SetOperationProgressHook(MaintenanceProgress hook) {
    progressHook() = std::move(hook);
}

namespace {
void runWithProgress(
    QWidget* parent, const QString& title,
    const std::function<void(const MaintenanceProgress& progress, MaintenanceStop& stop)>& work,
    bool stoppable) {
    MaintenanceStop stop;
    auto reported = std::make_shared<Reported>();
    std::exception_ptr failure;
    ++runningOperations;
    struct Ended {
        ~Ended() { --runningOperations; }
    } ended;

    // Made on the heap: the window underneath may go while the operation runs, and take it along
    // (what uses it below is connected to it, and goes with it).
    const platform::Modal<OperationProgressDialog> owned(parent);
    OperationProgressDialog& dialog = *owned;
    dialog.setObjectName(QStringLiteral("dlgProgress"));
    dialog.setWindowTitle(title);
    QPushButton* cancel = nullptr;
    if (stoppable) {
        cancel = new QPushButton(QStringLiteral("&Cancel"));
        cancel->setObjectName(QStringLiteral("butCancel"));
        dialog.setCancelButton(cancel);
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
            if (stop.request()) {
                cancel->setEnabled(false);
                dialog.setLabelText(QStringLiteral("Stopping..."));
            }
        });
    } else {
        dialog.setCancelButton(nullptr); // the steps are short and each ends in a safe state
    }
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumWidth(360);
    dialog.setRange(0, 0);
    // Shown at once: being window-modal, it also keeps a second operation from starting from the
    // same window while this one runs.
    dialog.setMinimumDuration(0);
    dialog.setValue(0);

    QEventLoop loop;
    // Joined, not waited for: a join returns once the thread has ended whole, its libraries' state
    // for the thread (the database's crypto library's among them) released, where a QThread's wait
    // returns before that last clean-up, which the process's end could overtake.
    std::jthread worker([&, hook = progressHook()] {
        try {
            work(
                [reported, &hook](const QString& step, qint64 done, qint64 total) {
                    if (hook)
                        hook(step, done, total);
                    QMutexLocker lock(&reported->mutex);
                    reported->step = step;
                    reported->done = done;
                    reported->total = total;
                },
                stop);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: handled by the loop below on the window's thread, once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window's own, by name: it goes with the window, and its polls can be watched.
    auto* poll = new QTimer(&dialog);
    poll->setObjectName(QStringLiteral("timProgress"));
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
        QString step;
        qint64 done = 0, total = 0;
        {
            QMutexLocker lock(&reported->mutex);
            step = reported->step;
            done = reported->done;
            total = reported->total;
        }
        if (cancel && stop.changing())
            cancel->setEnabled(false); // the files are taking their places: too late to stop
        if (stop.requested())
            return; // "Stopping..." stays until the operation has ended
        if (!step.isEmpty())
            dialog.setLabelText(step);
        if (total > 0) {
            dialog.setRange(0, 1000);
            dialog.setValue(int(done * 1000 / total));
        } else {
            dialog.setRange(0, 0);
            dialog.setValue(0);
        }
    });
    poll->start();
    loop.exec();
    worker.join();
    if (owned) {
        poll->stop();
        QObject::disconnect(&dialog, &QProgressDialog::canceled, nullptr, nullptr);
        dialog.finish();
    }
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace

void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const MaintenanceProgress& progress)>& work) {
    runWithProgress(
        parent, title, [&](const MaintenanceProgress& progress, MaintenanceStop&) { work(progress); }, false);
}

void RunStoppableWithProgress(
    QWidget* parent, const QString& title,
    const std::function<void(const MaintenanceProgress& progress, MaintenanceStop& stop)>& work) {
    runWithProgress(parent, title, work, true);
}
