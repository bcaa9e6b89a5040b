#pragma once

#include "DatabaseMaintenance.h"
#include "platform/system/DialogService.h"

#include <QString>
#include <functional>

class QWidget;
class Session;

// What the maintenance windows share around their operations.

// The message of a database file that is in use elsewhere.
extern const QString MaintenanceInUseMessage;

// Runs an operation under the progress window; false when it failed with an error the user has
// been shown (captioned with the session's AppTitle): a refused copy or fix (its own text) or a
// database in use by another program (`inUseText`). Any other error goes on to the handler's report.
bool RunMaintenanceOperation(const Session& session, QWidget* parent, const QString& title,
                             const std::function<void(const MaintenanceProgress& progress)>& operation,
                             const QString& inUseText = MaintenanceInUseMessage,
                             int inUseStyle = platform::mb::Information);

// The same for an operation the user may stop (its progress window has a Cancel button); false
// also when the user stopped it, which needs no message: nothing was changed.
bool RunStoppableMaintenanceOperation(
    const Session& session, QWidget* parent, const QString& title,
    const std::function<void(const MaintenanceProgress& progress, MaintenanceStop& stop)>& operation,
    const QString& inUseText = MaintenanceInUseMessage, int inUseStyle = platform::mb::Information);

// The database selector a window works on: "Active" when none is set.
QString SelectorOrActive(const QString& selector);
