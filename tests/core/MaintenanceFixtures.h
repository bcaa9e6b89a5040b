#pragma once

// Databases, folders and files the maintenance tests work on.
#include "TestSupport.h"
#include "database/Database.h"
#include "maintenance/DatabaseMaintenance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace maintenancefixtures {

namespace db = platform::db;
using testsupport::TestKey;

inline const QString DbName = QStringLiteral("KVHomeA.mdb");

// A database as the program keeps it (people, their medications, preferences), with rows.
inline void makeDatabase(const QString& path, const QString& key, int people = 60, int medsEach = 5) {
    db::Connection::create(path, key);
    db::Connection c;
    c.open(path, key);
    CreatePeople(c);
    CreateCaseMedication(c);
    CreatePreference(c);
    c.beginTransaction();
    for (int p = 1; p <= people; ++p) {
        c.execute(QStringLiteral("INSERT INTO People (UserID, FirstName, LastName) VALUES ('Admin', ?, ?)"),
                  {QStringLiteral("First%1").arg(p), QStringLiteral("O'Last%1").arg(p)});
        for (int m = 0; m < medsEach; ++m)
            c.execute(
                QStringLiteral("INSERT INTO CaseMedication (PeopleID, Medication, Note) VALUES (?, ?, ?)"),
                {p, QStringLiteral("Drug%1").arg(m), QString(200, QLatin1Char('n'))});
    }
    c.commit();
}

// Every row of the two record tables, as text, in ID order.
inline QStringList rows(const QString& path, const QString& key = TestKey) {
    db::Connection c;
    c.open(path, key);
    QStringList out;
    for (const QString& sql :
         {QStringLiteral("SELECT ID, FirstName, LastName FROM People ORDER BY ID"),
          QStringLiteral("SELECT ID, PeopleID, Medication FROM CaseMedication ORDER BY ID")}) {
        db::Statement st(c, sql);
        while (st.step())
            out.append(st.value(0).toString() + QLatin1Char('|') + st.value(1).toString() + QLatin1Char('|') +
                       st.value(2).toString());
    }
    return out;
}

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The bytes of a database made by makeDatabase, made once per test program.
inline const QByteArray& templateDatabase() {
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("template.mdb"));
        makeDatabase(path, TestKey);
        return bytesOf(path);
    }();
    return bytes;
}

// A database large enough that writing a new content into it takes several of the engine's steps,
// made once per test program.
inline const QByteArray& largeTemplateDatabase() {
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.mdb"));
        makeDatabase(path, TestKey, 300, 10);
        return bytesOf(path);
    }();
    return bytes;
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A program folder with its database, a backup folder and a desktop, all temporary.
struct Place {
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("program"));
    QString backup = dir.filePath(QStringLiteral("backup"));
    QString desktop = dir.filePath(QStringLiteral("desktop"));
    QString database = QDir(program).filePath(DbName);
    QString backupFile = QDir(backup).filePath(QStringLiteral("KVHomeA-backup.mdb"));
    explicit Place(bool withDatabase = true) {
        QDir().mkpath(program);
        QDir().mkpath(backup);
        QDir().mkpath(desktop);
        if (withDatabase)
            makeDatabase(database, TestKey);
    }
    // With a copy of a database made before (quicker than making one: no key derivation).
    explicit Place(const QByteArray& databaseBytes) : Place(false) { writeBytes(database, databaseBytes); }
    void change() {
        db::Connection c;
        c.open(database, TestKey);
        c.execute(QStringLiteral("DELETE FROM CaseMedication WHERE PeopleID > 10"));
        c.execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', 'Added later')"));
    }
};

// Runs a maintenance operation by its name on a place: "backup", "restore" (of its backup),
// "compact", "zip" (onto its desktop) or "fix" (from "kvhomea.zip" on its desktop).
inline void runOperation(const QString& operation, const Place& place,
                         const MaintenanceProgress& progress = {}) {
    const QDir desktop(place.desktop);
    if (operation == QLatin1String("backup"))
        BackupDatabaseFile(place.database, place.backupFile, TestKey, progress);
    else if (operation == QLatin1String("restore"))
        RestoreDatabaseFile(place.database, place.backupFile, TestKey, progress);
    else if (operation == QLatin1String("compact"))
        CompactDatabaseFile(place.database, TestKey, progress);
    else if (operation == QLatin1String("zip"))
        ZipDatabaseFile(desktop.filePath(QStringLiteral("KVHOMEA-OUT.ZIP")), place.database, TestKey,
                        progress);
    else if (operation == QLatin1String("fix"))
        LoadDatabaseFix(desktop.filePath(QStringLiteral("kvhomea.zip")), place.database, TestKey, progress);
    else
        QFAIL(qPrintable(QStringLiteral("no operation ") + operation));
}

} // namespace maintenancefixtures
