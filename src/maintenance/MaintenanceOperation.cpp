#include "MaintenanceOperation.h"

#include "ProgressRunner.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "services/ErrorHandler.h"
#include "services/Session.h"

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

const QString MaintenanceInUseMessage =
    QStringLiteral("Database File In Use!") + CrLf +
    QStringLiteral("Please make sure there are no other copies of") + CrLf +
    QStringLiteral("Kestrova Home running or restart computer and try again.");

namespace {

// The messages of the errors the operations name: a refused copy or fix (its own text, which says
// why in words: a folder that may not be written, a full disk, ...) and a database in use by
// another program. Anything else goes on to the handler's report.
void showOperationError(const Session& session, const Error& e, const QString& inUseText, int inUseStyle) {
    if (e.number() == MaintenanceCancelled)
        return; // the user's own choice; nothing was changed
    if (e.number() == platform::ValidationError)
        platform::MsgBox(e.description(), mb::Information, session.AppTitle);
    else if (IsDatabaseBusy(e.number()))
        platform::MsgBox(inUseText, inUseStyle, session.AppTitle);
    else
        throw e;
}

} // namespace

bool RunMaintenanceOperation(const Session& session, QWidget* parent, const QString& title,
                             const std::function<void(const MaintenanceProgress& progress)>& operation,
                             const QString& inUseText, int inUseStyle) {
    try {
        RunWithProgress(parent, title, operation);
        return true;
    } catch (const Error& e) {
        showOperationError(session, e, inUseText, inUseStyle);
        return false;
    }
}

bool RunStoppableMaintenanceOperation(
    const Session& session, QWidget* parent, const QString& title,
    const std::function<void(const MaintenanceProgress& progress, MaintenanceStop& stop)>& operation,
    const QString& inUseText, int inUseStyle) {
    try {
        RunStoppableWithProgress(parent, title, operation);
        return true;
    } catch (const Error& e) {
        showOperationError(session, e, inUseText, inUseStyle);
        return false;
    }
}

QString SelectorOrActive(const QString& selector) {
    return selector.isEmpty() ? QStringLiteral("Active") : selector;
}
