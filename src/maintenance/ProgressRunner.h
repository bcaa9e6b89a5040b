#pragma once

#include "DatabaseMaintenance.h"

#include <QString>
#include <functional>

class QWidget;

// Runs a long file operation on a worker thread while a progress window shows its step and how
// far it has come; the window that started it takes no input meanwhile (the progress window is
// modal to it), but keeps painting. The progress window cannot be dismissed (Escape, its close box)
// until the operation has ended: the file may be half way through being swapped. The window reads
// the operation's progress at each tick of its timer (object name "timProgress"). An error the
// operation raises is raised again here, on the caller's thread.
void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const MaintenanceProgress& progress)>& work);

// The same for an operation the user may stop: the progress window has a Cancel button (object
// name "butCancel") that asks the operation through `stop`. The button goes once the operation
// begins to put its files in place; the window itself still stays until the operation has ended.
void RunStoppableWithProgress(
    QWidget* parent, const QString& title,
    const std::function<void(const MaintenanceProgress& progress, MaintenanceStop& stop)>& work);

// True while an operation runs under RunWithProgress. Windows that would close or reopen the shared
// connection, or close under the operation, wait until it has ended.
bool MaintenanceOperationRunning();

// Sees each progress report of the operations, on the worker thread, before the progress window
// does; nullptr removes it. Lets tests hold an operation half way through.
void SetOperationProgressHook(MaintenanceProgress hook);
