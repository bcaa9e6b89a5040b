#pragma once

#include "DatabaseMaintenance.h"

#include <QString>
#include <functional>

class QWidget;

// Runs a long file operation on a worker thread while a progress window shows its step and how
// far it has come; the window that started it takes no input meanwhile (the progress window is
// modal to it), but keeps painting. An
// error the operation raises is raised again here, on the caller's thread.
void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const MaintenanceProgress& progress)>& work);
