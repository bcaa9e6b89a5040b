#pragma once

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"
#include "platform/system/DialogService.h"
#include "platform/system/Error.h"

#include <QString>

#include <exception>

// Runs `body`; an error it does not handle itself is reported under `procedure` as a critical
// message. Returns false when it was.
template <typename F> bool trapped(const QString& procedure, F&& body) {
    try {
        body();
        return true;
    } catch (const platform::Error& e) {
        ReportError(procedure, e, AppTitle, ErrorReportFlag, platform::mb::Critical);
    } catch (const std::exception& e) {
        ReportError(procedure, platform::ProgramError, QString::fromLocal8Bit(e.what()), AppTitle,
                    ErrorReportFlag, platform::mb::Critical);
    }
    return false;
}
