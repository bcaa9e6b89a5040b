#pragma once

#include "RowMerge.h"

#include "platform/database/Connection.h"

#include <QString>
#include <optional>

// The program's user accounts ([User] rows) as the users window reads and saves them, with no window
// involved. A save goes through the save of a row (RowMerge.h).

// One account as the users window edits it. The password is its stored hash, never the password.
struct UserAccount {
    int id = 0;
    QString userID;
    QString firstName;
    QString lastName;
    QString passwordHash;
    bool active = true;
};

// The account of a user ID (live or removed), or nothing.
std::optional<UserAccount> ReadUserAccount(platform::db::Connection& connection, const QString& userID);

// Saves an account: a new one when `read` is empty (for no person yet), else the one read, with only
// what the window changed written and a change made on another screen meanwhile asked about (`ask`).
// An empty `mine.passwordHash` keeps the password. A removed account is made live again by its save;
// one removed on another screen since it was read only when the user says so.
rowmerge::Saved SaveUserAccount(platform::db::Connection& connection, const std::optional<UserAccount>& read,
                                const UserAccount& mine, const rowmerge::Questions& ask,
                                const rowmerge::Settled& settled = {});

// Removes an account in one transaction: its log-in rows (and its InUse rows where a database has
// that table) are deleted, the account stays with Active 0. RowRemoved when it was removed already.
rowmerge::Outcome RemoveUserAccount(platform::db::Connection& connection, const QString& userID);

// Keeps the person the user had open last in the account (its PeopleID): only that field is
// written, and only when it changes. An account that is gone gets nothing.
void SetUserLastPerson(platform::db::Connection& connection, const QString& userID, int peopleID);
