#pragma once

// Another screen on a test's program folder: a session with a connection of its own on the same
// database file, for windows that work beside the test's own.

#include "ProgramFolderFixture.h"
#include "services/Session.h"

namespace testsupport {

struct OtherScreen {
    Session s;
    OtherScreen(const ProgramFolder& program, const QString& userID) {
        s.connection().open(program.databasePath(), DatabaseKey());
        s.CurrentUserID = userID;
        s.AppTitle = QStringLiteral("Kestrova Home");
        s.PrefConfirmQuickAdd = 1;
    }
};

} // namespace testsupport
