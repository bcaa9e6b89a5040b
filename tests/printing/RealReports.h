#pragma once

// The installed report files in a test's program folder, printed through PrintReport by the real
// report engine, with the build's report-function library, into PDF files in a folder of the
// test's own. Needs KV_REPORTS_DIR and KV_PROGRAM_DIR.

#include "../core/ProgramFolderFixture.h"
#include "platform/printengine/ReportEngine.h"
#include "printing/ReportDriver.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace testsupport {

inline void copyReportFiles(const ProgramFolder& folder) {
    for (const QString& name : QDir(QStringLiteral(KV_REPORTS_DIR)).entryList({QStringLiteral("*.rpt")}))
        QFile::copy(QStringLiteral(KV_REPORTS_DIR "/") + name, folder.path(name));
}

// An engine that writes what it prints into `pdfFolder`, in place for PrintReport, and a user
// logged in under the given name.
inline std::unique_ptr<platform::printengine::ReportEngine>
installReportEngine(const QString& pdfFolder, const QString& firstName, const QString& lastName) {
    // The engine reads where printed files go when it is made.
    qputenv("KV_PRINTENGINE_PDF_DIR", pdfFolder.toUtf8());
    auto engine = std::make_unique<platform::printengine::ReportEngine>();
    engine->setFunctionLibraryFolder(QStringLiteral(KV_PROGRAM_DIR "/ReportFunctions/"));
    SetReportPrintEngine(engine.get());
    session().AppTitle = QStringLiteral("Kestrova Home");
    session().CurrentUserID = QStringLiteral("Pat");
    session().CurrentUserFirstName = firstName;
    session().CurrentUserLastName = lastName;
    session().DatabaseSelector = QStringLiteral("Active");
    session().PrefEnableShading = 1;
    return engine;
}

} // namespace testsupport
