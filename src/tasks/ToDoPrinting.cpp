#include "ToDoPrinting.h"

#include "platform/ui/DialogService.h"
#include "services/Workspace.h"

namespace tasks {

void PrintToDoReport(Workspace* workspace, int dest, int peopleID, const QString& selection,
                     const QString& title) {
    if (!workspace ||
        !workspace->printReport(dest, QStringLiteral("ToDo.rpt"), peopleID, selection, QString(), QString()))
        platform::MsgBox(PrintingNotAvailable, platform::mb::Information, title);
}

} // namespace tasks
