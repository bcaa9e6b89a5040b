/*
 * Reads and writes the program's user rows on a connection the caller supplies. Reading turns a
 * row into a UserAccount; a save later takes that same account back as the state to compare with,
 * next to the edited one, so the caller must keep what it read unchanged until then. Saving,
 * removing and storing the last person each fill in a description of the row and leave the
 * database work to rowmerge. No state is held here between calls.
 */
#include "UserAccounts.h"

#include "JetUtilities.h"
#include "Session.h"

using platform::passingOn;
using platform::db::Connection;

std::optional<UserAccount> ReadUserAccount(Connection& connection, const QString& userID) {
    return passingOn(QStringLiteral("ReadUserAccount"), [&]() -> std::optional<UserAccount> {
        Recordset user(connection, QStringLiteral("Select * From [User] Where UserID = ?"), {userID});
        if (user.eof())
            return std::nullopt;
        UserAccount account;
        account.id = user.value(QStringLiteral("ID")).toInt();
        account.userID = NullToString(user.value(QStringLiteral("UserID")));
        account.firstName = NullToString(user.value(QStringLiteral("FirstName")));
        account.lastName = NullToString(user.value(QStringLiteral("LastName")));
        account.passwordHash = NullToString(user.value(QStringLiteral("Password")));
        const QVariant active = user.value(QStringLiteral("Active"));
        // A null Active counts as live, so only a stored 0 reads as removed.
        account.active = active.isNull() || active.toLongLong() != 0;
        return account;
    });
}

rowmerge::Saved SaveUserAccount(Connection& connection, const std::optional<UserAccount>& read,
                                const UserAccount& mine, const rowmerge::Questions& ask,
                                const rowmerge::Settled& settled) {
    return passingOn(QStringLiteral("SaveUserAccount"), [&] {
        // A new account has nothing read, so its own values stand on both sides of each field
        // below; the key left unset then tells it from an existing row.
        const UserAccount asRead = read.value_or(mine);
        rowmerge::RowWrite row;
        row.table = QStringLiteral("User");
        if (read)
            row.key = {{QStringLiteral("ID"), read->id}};
        row.liveColumn = QStringLiteral("Active");
        row.readLive = asRead.active;
        // Names are kept trimmed, as typed otherwise.
        row.fields = {
            rowmerge::MakeField(QStringLiteral("FirstName"), QStringLiteral("First Name"),
                                asRead.firstName.trimmed(), mine.firstName.trimmed(),
                                rowmerge::Stored::AsTyped),
            rowmerge::MakeField(QStringLiteral("LastName"), QStringLiteral("Last Name"),
                                asRead.lastName.trimmed(), mine.lastName.trimmed(),
                                rowmerge::Stored::AsTyped),
        };
        // With no new password the stored hash stands on both sides, so the field shows no change
        // and the old password stays.
        const QString hash = mine.passwordHash.isEmpty() ? asRead.passwordHash : mine.passwordHash;
        rowmerge::Field password = rowmerge::MakeField(QStringLiteral("Password"), QStringLiteral("Password"),
                                                       asRead.passwordHash, hash, rowmerge::Stored::AsTyped);
        // A password is never shown, not even as its hash.
        password.shown = [](const QVariant& v) {
            return v.toString().isEmpty() ? QString() : QStringLiteral("(a password)");
        };
        row.fields.append(password);
        // UserID is given only here and not among the fields, so saving an existing account does
        // not rename it. A new account starts with PeopleID -1, no person yet.
        row.onAdd = {{QStringLiteral("UserID"), mine.userID}, {QStringLiteral("PeopleID"), NewPeopleID}};
        return rowmerge::SaveAsking(connection, row, ask, settled);
    });
}

rowmerge::Outcome RemoveUserAccount(Connection& connection, const QString& userID) {
    return passingOn(QStringLiteral("RemoveUserAccount"), [&] {
        rowmerge::RowRemoval row;
        row.table = QStringLiteral("User");
        row.key = {{QStringLiteral("UserID"), userID}};
        row.liveColumn = QStringLiteral("Active");
        // No build makes InUse; where a database has it, the user's rows go too.
        row.beforeRemove = [&](Connection& c) {
            // Asked first because a Delete on a table that does not exist would fail and stop the
            // removal.
            if (DoesTableExist(QStringLiteral("InUse"), c))
                c.execute(QStringLiteral("Delete From InUse Where UserID = ?"), {userID});
            // Takes the user's log-in rows on every computer, not just this one.
            c.execute(QStringLiteral("Delete From Login Where UserID = ?"), {userID});
        };
        return rowmerge::RemoveRow(connection, row);
    });
}

void SetUserLastPerson(Connection& connection, const QString& userID, int peopleID) {
    passingOn(QStringLiteral("SetUserLastPerson"), [&] {
        rowmerge::RowWrite row;
        row.table = QStringLiteral("User");
        row.key = {{QStringLiteral("UserID"), userID}};
        row.fields = {rowmerge::MakeField(QStringLiteral("PeopleID"), QStringLiteral("Last person"), peopleID,
                                          peopleID, rowmerge::Stored::Value)};
        // No earlier value is read here, so both sides above are the same number, for example 12
        // and 12, and a comparison alone would find nothing to write; this has the field
        // considered all the same.
        row.everyField = true;
        rowmerge::SaveRow(connection, row);
    });
}
