#pragma once

// A program folder with a complete database, the shared connection open on it and a log-in title:
// what the contacts, attachments and documents windows find once a user is logged in.

#include "../core/ProgramFolderFixture.h"

#include "platform/database/Recordset.h"

#include <QtTest>

namespace contactsfixture {

struct LoggedIn : testsupport::ProgramFolder {
    LoggedIn() {
        installCompleteDatabase();
        SharedConnection().open(databasePath(), DatabaseKey());
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().CurrentUserID = QStringLiteral("ann");
    }

    // A person of the test's own; returns the ID.
    int addPerson(const QString& first, const QString& last) {
        SharedConnection().execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('ann', ?, ?)"),
            {first, last});
        return static_cast<int>(SharedConnection().lastInsertRowId());
    }

    // One value of one row, read fresh.
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return SharedConnection().scalar(sql, params);
    }
};

template <typename T> T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

} // namespace contactsfixture
