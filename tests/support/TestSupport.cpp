#include "TestSupport.h"

#include "platform/system/FileOperations.h"

#include <QFileInfo>
#include <QProcess>

namespace testsupport {

TempDatabase::TempDatabase(const QString& fileName) : m_path(m_dir.filePath(fileName)) {
    platform::db::Connection::create(m_path, TestKey);
}

platform::db::Connection& TempDatabase::connection() {
    if (!m_connection.isOpen())
        m_connection.open(m_path, TestKey);
    return m_connection;
}

QStringList queryPlan(platform::db::Connection& connection, const QString& sql, const QVariantList& params) {
    platform::db::Statement plan(connection, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    QStringList steps;
    while (plan.step())
        steps << plan.value(3).toString();
    return steps;
}

QString markOfEndedProcess() {
    // Process IDs never reach this number; the computer's part is this computer's.
    return platform::files::processMark().section(QLatin1Char('-'), 0, 0) +
           QStringLiteral("-99999999-0badc0de");
}

QString leftoverName(const QString& path, const QString& suffix) {
    const QFileInfo file(path);
    return file.absoluteDir().filePath(QLatin1Char('.') + file.fileName() + QLatin1Char('.') +
                                       markOfEndedProcess() + QStringLiteral(".0a1b2c.tmp") + suffix);
}

QStringList pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace testsupport
