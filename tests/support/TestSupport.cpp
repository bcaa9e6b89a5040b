/*
 * Gives tests throwaway keyed databases, files locked by inode flags, names of stale temporary
 * files, query plans and PDF text. Failures to mark a file come back as text instead of being
 * raised, so a test can tell why the mark is absent. The leftover names are built on the mark of a
 * process that cannot be running.
 */
#include "TestSupport.h"

#include "platform/system/FileOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

TempDatabase::TempDatabase(const QString& fileName) : m_path(m_dir.filePath(fileName)) {
    // Creates the file only; connection() opens it on first use. m_dir is declared before m_path
    // and m_connection, so the folder exists first and goes last.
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
    // Column 3, counted from 0, is the plan's detail text.
    while (plan.step())
        steps << plan.value(3).toString();
    return steps;
}

QString markOfEndedProcess() {
    // Process IDs never reach this number; the computer's part is this computer's.
    return platform::files::processMark().section(QLatin1Char('-'), 0, 0) +
           QStringLiteral("-99999999-0badc0de");
}

namespace {
// The file's marks (FS_IOC_GETFLAGS), changed by `change` when it is not null; "" when that
// worked, else why not.
QString changeMarks(const QString& path, const std::function<int(int)>& change) {
    // Read-only, because an immutable file cannot be opened for writing and the destructor must
    // still clear its flag. A symbolic link fails here, and a FIFO does not block.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int flags = 0;
    QString why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why =
            QStringLiteral("the file system keeps no marks: ") + QString::fromLocal8Bit(std::strerror(errno));
    } else {
        flags = change(flags);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            why =
                QStringLiteral("the file cannot be marked: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return why;
}
} // namespace

MarkedFile::MarkedFile(const QString& path, Mark mark)
    : m_path(path), m_flag(mark == Mark::Immutable ? FS_IMMUTABLE_FL : FS_APPEND_FL) {
    m_whyNot = changeMarks(m_path, [this](int flags) { return flags | m_flag; });
}

MarkedFile::~MarkedFile() {
    // Clears the flag only if the constructor set it.
    if (m_whyNot.isEmpty())
        changeMarks(m_path, [this](int flags) { return flags & ~m_flag; });
}

QString leftoverName(const QString& path, const QString& suffix) {
    const QFileInfo file(path);
    // For "/a/b.mdb" and "-journal": "/a/.b.mdb.<mark>.0a1b2c.tmp-journal".
    return file.absoluteDir().filePath(QLatin1Char('.') + file.fileName() + QLatin1Char('.') +
                                       markOfEndedProcess() + QStringLiteral(".0a1b2c.tmp") + suffix);
}

QStringList pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three parts. Blank pages
    // at the end go too, and no output gives an empty list.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace testsupport
