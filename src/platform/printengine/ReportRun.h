#pragma once

// The state of a report inside a print job, and running it: checking formulas against the
// tables, reading the rows, selecting, sorting, grouping and laying the pages out.

#include "FunctionLibrary.h"
#include "PageModel.h"
#include "PrintEngine.h"
#include "ReportDefinition.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <memory>

namespace platform::db {
class Connection;
}

namespace platform::printengine {

struct TableState {
    QString location;
    LogOnInfo logOn;
    bool loggedOn = false;
};

struct JobReport {
    std::shared_ptr<const ReportDefinition> def;
    QString folder; // the report file's folder: relative table locations start there
    QVector<TableState> tables;
    QVector<ParameterInfo> parameters;
    QVector<FormulaDef> formulas;
    QString selection;
    QVector<std::shared_ptr<JobReport>> subreports; // in the order of def->subreports

    static std::shared_ptr<JobReport> make(std::shared_ptr<const ReportDefinition> def, const QString& folder,
                                           bool subreport = false);
    std::shared_ptr<JobReport> clone() const;
    QString resolvedLocation(int table) const;
    int formulaIndex(const QString& name) const;
    std::shared_ptr<JobReport> subreport(const QString& name) const;
};

// Read-only connections to database files, kept from one call to the next while the file stays the
// same (same inode, size and modification time) and is opened with the same key: opening a keyed
// file derives the key anew, which costs far more than reading a report's rows.
class ConnectionCache {
public:
    // Raises FormulaError (LogOnFailed) when the file cannot be opened with the key.
    std::shared_ptr<platform::db::Connection> open(const QString& path, const QString& key);
    // Lets go of every connection kept (the engine closing).
    void closeAll() { m_entries.clear(); }

private:
    struct Entry {
        QString key;
        QByteArray identity;
        std::shared_ptr<platform::db::Connection> connection;
    };
    QHash<QString, Entry> m_entries;
};

struct RunEnvironment {
    // The report-function library, loaded on first use; null with a message when it cannot be.
    std::function<std::shared_ptr<FunctionLibrary>(QString& error)> library;
    QDateTime printTime = QDateTime::currentDateTime();
    // Connections kept between calls; none: each call opens its own.
    ConnectionCache* connections = nullptr;
};

// Each raises FormulaError with an engine error code.
// Opens every table's database file read-only with its log-on (proves location and key).
void verifyLogOn(const JobReport& report, ConnectionCache* connections = nullptr);
void checkSelection(const JobReport& report, RunEnvironment& env);
void checkFormula(const JobReport& report, int formula, RunEnvironment& env);
PageModel runReport(const JobReport& report, RunEnvironment& env);

} // namespace platform::printengine
