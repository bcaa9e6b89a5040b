#include "TestSupport.h"

namespace testsupport {

TempDatabase::TempDatabase(const QString& fileName) : m_path(m_dir.filePath(fileName)) {
    platform::db::Connection::create(m_path, TestKey);
}

platform::db::Connection& TempDatabase::connection() {
    if (!m_connection.isOpen())
        m_connection.open(m_path, TestKey);
    return m_connection;
}

} // namespace testsupport
