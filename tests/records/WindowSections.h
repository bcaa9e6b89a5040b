#pragma once

// The sections the record windows of a test are made with: a test puts the installers it needs in
// the list, and its windows take them. It starts empty, and each test's fixture empties it again.

#include "records/RecordWindowHost.h"

#include <QVector>

namespace testsupport {

inline QVector<records::SectionInstaller>& windowSections() {
    static QVector<records::SectionInstaller> sections;
    return sections;
}

} // namespace testsupport
