#include "ToDoPrinting.h"

#include "core/services/Globals.h"
#include "platform/ui/DialogService.h"

namespace tasks {

PrintReportFunction& toDoPrintReport() {
    static PrintReportFunction function;
    return function;
}

void PrintToDoReport(int dest, int peopleID, const QString& selection) {
    if (!toDoPrintReport()) {
        platform::MsgBox(PrintingNotAvailable, platform::mb::Information, session().AppTitle);
        return;
    }
    toDoPrintReport()(dest, QStringLiteral("ToDo.rpt"), peopleID, selection, QString(), QString());
}

} // namespace tasks
