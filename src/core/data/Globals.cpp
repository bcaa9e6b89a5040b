/*
 * Defines the process-wide state and keeps the shared connection in a function-local slot, which
 * SharedConnection fills when it finds it empty.
 */
#include "Globals.h"

#include <memory>

namespace {
std::unique_ptr<platform::db::Connection>& sharedConnectionSlot() {
    static std::unique_ptr<platform::db::Connection> connection;
    return connection;
}
} // namespace

platform::db::Connection& SharedConnection() {
    auto& slot = sharedConnectionSlot();
    if (!slot)
        slot = std::make_unique<platform::db::Connection>();
    return *slot;
}

// The old connection is destroyed here, so a reference taken earlier from SharedConnection must
// not be used afterwards.
void ResetSharedConnection() {
    sharedConnectionSlot() = std::make_unique<platform::db::Connection>();
}

QString CurrentUserID;
int CurrentUserKey = 0;
QString CurrentUserFirstName;
QString CurrentUserLastName;
int CurrentPeopleID = NewPeopleID;
QString AppTitle;
QString InstallFolder;
QString DatabaseSelector;
bool SkipPendingSaves = false;
bool UserTableCreated = false;
bool ErrorReportFlag = false;
