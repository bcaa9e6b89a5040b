#pragma once

#include "platform/database/Connection.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

inline const QString TestKey = QStringLiteral("test-key");

// A temporary folder with a new, empty keyed database in it; both go when the object does.
class TempDatabase {
public:
    explicit TempDatabase(const QString& fileName = QStringLiteral("test.mdb"));
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // A connection open on the database with the test key.
    platform::db::Connection& connection();

private:
    QTemporaryDir m_dir;
    QString m_path;
    platform::db::Connection m_connection;
};

// The mark of a process of this computer that has ended (one that cannot be running): what the
// temporary files of a run killed before this start carry.
QString markOfEndedProcess();
// The name of a temporary file beside `path` as a stopped run of that process left it
// (files::freshTemporaryName's shape), plus `suffix` ("-journal", or an archive's ".XXXXXX").
QString leftoverName(const QString& path, const QString& suffix = {});

// A file marked, for as long as this lives, so that no one may replace or remove it, as
// `chattr +i` (immutable) or `chattr +a` (append-only) marks it. Marking takes a privilege
// (CAP_LINUX_IMMUTABLE) and a file system that keeps such marks: whyNot() says why it was not
// marked ("" when it was). Live it shorter than the folder that holds the file, which cannot be
// removed while the mark stays.
class MarkedFile {
public:
    enum class Mark { Immutable, AppendOnly };
    MarkedFile(const QString& path, Mark mark);
    ~MarkedFile();
    MarkedFile(const MarkedFile&) = delete;
    MarkedFile& operator=(const MarkedFile&) = delete;
    const QString& whyNot() const { return m_whyNot; }

private:
    QString m_path;
    int m_flag = 0;
    QString m_whyNot;
};

// The steps of the engine's plan for `sql` with `params` (EXPLAIN QUERY PLAN), each as the engine
// words it ("SEARCH People USING INDEX ...").
QStringList queryPlan(platform::db::Connection& connection, const QString& sql, const QVariantList& params);

// The pages of a PDF file as pdftotext lays them out, without the empty page after the last.
QStringList pdfPages(const QString& path);

// Runs `body`, which must raise a platform::Error; returns it (a test failure when none came).
template <typename F> platform::Error expectError(F&& body) {
    try {
        body();
    } catch (const platform::Error& e) {
        return e;
    }
    return platform::Error(-1, QStringLiteral("<no error was raised>"));
}

} // namespace testsupport
