/*
 * Gives this process an identity among the programs that share a database: an ID and a held slot
 * of a lock file, kept together in one static state. WriteLoginRow records both in the Login
 * table, where ForgetGoneScreens in another process can judge them. Taking the slot before calling
 * ForgetGoneScreens lets that call also drop the rows of the slot's earlier holders.
 */
#include "Screen.h"

#include "platform/system/SlotLock.h"
#include "platform/system/SystemServices.h"

#include <QUuid>

using platform::db::Connection;

namespace {

struct ScreenState {
    QString id;
    platform::SlotLock slot;
};

ScreenState& screen() {
    static ScreenState state;
    return state;
}

} // namespace

QString ThisScreenID() {
    QString& id = screen().id;
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    return id;
}

int ThisScreenSlot() {
    return screen().slot.slot();
}

QString ScreenLockPath(const QString& databasePath) {
    return databasePath + QStringLiteral(".screens");
}

int TakeScreenSlot(const QString& databasePath) {
    platform::SlotLock& slot = screen().slot;
    const QString path = ScreenLockPath(databasePath);
    // The path counts too: a slot held in another database's lock file does not serve here, and
    // one is acquired for the new path.
    if (slot.slot() > 0 && slot.path() == path)
        return slot.slot();
    return slot.acquire(path);
}

void ReleaseThisScreen() {
    screen().slot.release();
    screen().id.clear();
}

int ForgetGoneScreens(Connection& connection) {
    const QString lockPath = ScreenLockPath(connection.path());
    const QString me = ThisScreenID();
    const int mySlot = ThisScreenSlot();
    // The IDs are gathered first and deleted once the statement is closed, so no row goes while
    // the query still steps over the table.
    QVariantList gone;
    {
        platform::db::Statement rows(connection,
                                     QStringLiteral("Select ID, ScreenSlot From Login Where ScreenSlot > 0 "
                                                    "And (ScreenID Is Null Or ScreenID <> ?)"),
                                     {me});
        while (rows.step()) {
            const int slot = rows.value(1).toInt();
            // The slot this screen took was free: whoever held it before has ended.
            if ((mySlot > 0 && slot == mySlot) || platform::SlotLock::isHeld(lockPath, slot) == false)
                gone << rows.value(0);
        }
    }
    for (const QVariant& id : gone)
        connection.execute(QStringLiteral("Delete From Login Where ID = ?"), {id});
    return static_cast<int>(gone.size());
}

void WriteLoginRow(platform::db::Connection& connection, const QString& userID, const QString& computerName,
                   int slot) {
    // A slot of 0 is stored as null, which the query in ForgetGoneScreens passes over.
    connection.execute(QStringLiteral("Insert Into Login (UserID, ComputerName, DateEntered, "
                                      "ScreenID, ScreenSlot) Values (?, ?, ?, ?, ?)"),
                       {userID, computerName, platform::systemServices().now(), ThisScreenID(),
                        slot > 0 ? QVariant(slot) : QVariant()});
}

void RemoveLoginRow(platform::db::Connection& connection, const QString& userID,
                    const QString& computerName) {
    // Finds the row by this screen's ID, so it has to run before ReleaseThisScreen clears that ID;
    // a fresh one would no longer match.
    connection.execute(QStringLiteral("Delete From Login Where UserID = ? And ComputerName = ? "
                                      "And (ScreenID Is Null Or ScreenID = ?)"),
                       {userID, computerName, ThisScreenID()});
}
