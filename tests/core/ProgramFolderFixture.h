#pragma once

// A program folder of a test's own: a temporary folder that stands for the program's folder (with
// its settings stores and, on demand, its databases), a fixed clock and computer name, scripted
// message boxes and a recording shell. The logged-in state starts empty and is cleared again. It
// needs no windows: the helpers of the window tests are in WindowFixture.h.

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/DialogService.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"
#include "shell/PasswordHash.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace testsupport {

// The handlers of whenModal still waiting; a test's end cancels them, so that none acts on the
// windows of the next test.
inline QList<QPointer<QTimer>>& pendingModalHandlers() {
    static QList<QPointer<QTimer>> timers;
    return timers;
}

inline void cancelPendingModalHandlers() {
    for (const QPointer<QTimer>& timer : pendingModalHandlers()) {
        if (timer)
            delete timer.data();
    }
    pendingModalHandlers().clear();
}

inline void resetLoggedInState() {
    cancelPendingModalHandlers();
    session().reset();
}

class ProgramFolder {
public:
    ProgramFolder() : folder(m_dir.path() + QLatin1Char('/')) {
        SetProgramFolderOverride(folder);
        CRegAPI::SetStoreFiles(folder + QStringLiteral("machine.ini"), folder + QStringLiteral("user.ini"));
        platform::setSystemServices(&system);
        resetLoggedInState();
    }
    ~ProgramFolder() {
        resetLoggedInState();
        SetProgramFolderOverride(QString());
        CRegAPI::SetStoreFiles(QString(), QString());
        platform::setSystemServices(nullptr);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path(const QString& name) const { return folder + name; }
    QString databasePath() const { return path(DatabaseFileName); }

    // Ships the empty database "DBA.KVH", as the build does.
    void shipEmptyDatabase() {
        platform::db::Connection::create(path(QStringLiteral("DBA.KVH")), DatabaseKey());
    }
    // An empty database as "KVHomeA.mdb" (what start-up copies from "DBA.KVH").
    void installEmptyDatabase() { platform::db::Connection::create(databasePath(), DatabaseKey()); }

    // Puts a copy of a complete database (built once per test program) in place as "KVHomeA.mdb".
    void installCompleteDatabase() {
        QFile::remove(databasePath());
        QVERIFY(QFile::copy(completeDatabase(), databasePath()));
    }

    // Ann logged in on a complete database through the shared connection, for a main window: no
    // alerts, no record opened as it starts, no backup reminder as it closes.
    void logInForMainWindow() {
        installCompleteDatabase();
        SharedConnection().open(databasePath(), DatabaseKey());
        session().CurrentUserID = QStringLiteral("Ann");
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().PrefEnableAlerts = 0;
        session().PrefOpenPreviousCase = 0;
        session().PrefWarningDays = 0;
    }

    // A connection of the test's own on the program's database.
    platform::db::Connection& db() {
        if (!m_connection.isOpen())
            m_connection.open(databasePath(), DatabaseKey());
        return m_connection;
    }

    // Adds an account the way the users window stores it.
    void addUser(const QString& userID, const QString& passwordHash, int active = 1, int peopleID = 0) {
        db().execute(
            QStringLiteral("Insert Into [User] (UserID, FirstName, LastName, Password, PeopleID, Active) "
                           "Values (?, 'First', 'Last', ?, ?, ?)"),
            {userID, passwordHash, peopleID, active});
    }

    QTemporaryDir m_dir;
    QString folder;
    platform::FakeSystemServices system;
    platform::ScopedScriptedDialogs boxes;
    platform::ScopedRecordingShell shell;

private:
    static QString completeDatabase() {
        static QTemporaryDir dir;
        static const QString file = [] {
            const QString path = dir.filePath(QStringLiteral("complete.mdb"));
            platform::db::Connection::create(path, DatabaseKey());
            platform::db::Connection connection;
            connection.open(path, DatabaseKey());
            UpdateDB(connection, records::SaveBlankPerson);
            connection.close();
            return path;
        }();
        return file;
    }

    platform::db::Connection m_connection;
};

// An Argon2id hash of a password, made once per test program (hashing takes a moment).
inline QString hashOf(const QString& password) {
    static QHash<QString, QString> hashes;
    if (!hashes.contains(password))
        hashes.insert(password, HashPassword(password));
    return hashes.value(password);
}

} // namespace testsupport
