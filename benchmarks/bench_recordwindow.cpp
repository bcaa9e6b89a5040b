// The record window on a saved person: loading its personal tab (the person's row and the two code
// lists of the tab) and saving it, against the same reads and one UPDATE in a transaction through
// the sqlite3 C API.
#include "common/BenchSupport.h"

#include "core/services/Globals.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "records/data/RecordSave.h"
#include "records/forRecords.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Persons = 2000;
constexpr int Rounds = 41;

void fillPeople(platform::db::Connection& c) {
    c.beginTransaction();
    for (int i = 1; i <= Persons; ++i)
        c.execute(QStringLiteral(
                      "INSERT INTO People (UserID, FirstName, MiddleName, LastName, Address, City, State, "
                      "Zip, Phone, Cell, SpouseName, SS, BirthDate, BirthPlace, ServiceVeteran, "
                      "ServiceBranch, ServiceDischargeDate, BloodType, Gender, Ethnic, Religion, Height, "
                      "Weight) VALUES ('Admin', 'Mary', 'Ann', ?, '12 Main Street', 'Springfield', 'OR', "
                      "'97301', '5035551234', '5035554321', 'Tom', '123456789', '1950-02-28 00:00:00', "
                      "'Bend', 0, 'Navy', '1972-06-01 00:00:00', 'AB+', 'F', 'ASIAN', 'HINDU', '5 ft', "
                      "'130')"),
                  {QStringLiteral("Person%1").arg(i)});
    c.commit();
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("raw %s failed: %s", what, sqlite3_errmsg(db));
}

// Reads every column of every row of a statement as the window would.
void rawRead(sqlite3* db, const char* sql, const QVariant& parameter) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
    if (parameter.typeId() == QMetaType::Int)
        sqlite3_bind_int(stmt, 1, parameter.toInt());
    else {
        const QByteArray text = parameter.toString().toUtf8();
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int rc;
    size_t bytes = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            sqlite3_column_text(stmt, i);
            bytes += size_t(sqlite3_column_bytes(stmt, i));
        }
    }
    check(rc, db, "read");
    sqlite3_finalize(stmt);
    if (bytes == 0)
        qFatal("raw read found nothing");
}

void rawOpenAndSave(sqlite3* db, int id, int round) {
    rawRead(db, "SELECT * FROM People WHERE ID = ?", id);
    rawRead(db, "SELECT Code, Description FROM CodeTable WHERE SystemType = ? AND Active = 1",
            QStringLiteral("Ethnic"));
    rawRead(db, "SELECT Code, Description FROM CodeTable WHERE SystemType = ? AND Active = 1",
            QStringLiteral("Religion"));
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(
              db,
              "UPDATE People SET FirstName = ?, MiddleName = ?, LastName = ?, Address = ?, City = ?, "
              "State = ?, Zip = ?, Phone = ?, Cell = ?, SpouseName = ?, SS = ?, BirthDate = ?, "
              "BirthPlace = ?, ServiceVeteran = ?, ServiceBranch = ?, ServiceDischargeDate = ?, "
              "Active = 1, BloodType = ?, Gender = ?, Ethnic = ?, Religion = ?, Height = ?, "
              "Weight = ?, DateModified = ? WHERE ID = ?",
              -1, &stmt, nullptr),
          db, "prepare update");
    const QList<QByteArray> values = {"Mary",
                                      "Ann",
                                      QStringLiteral("Raw%1").arg(round).toUtf8(),
                                      "12 Main Street",
                                      "Springfield",
                                      "OR",
                                      "97301",
                                      "5035551234",
                                      "5035554321",
                                      "Tom",
                                      "123456789",
                                      "1950-02-28 00:00:00",
                                      "Bend"};
    int index = 1;
    for (const QByteArray& v : values)
        sqlite3_bind_text(stmt, index++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, index++, 0);
    for (const char* v :
         {"Navy", "1972-06-01 00:00:00", "AB+", "F", "ASIAN", "HINDU", "5 ft", "130", "2026-01-15 10:30:00"})
        sqlite3_bind_text(stmt, index++, v, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, index, id);
    check(sqlite3_step(stmt), db, "update");
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

using bench::median;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    platform::db::Connection::create(path, Key);
    SharedConnection().open(path, Key);
    UpdateDB(SharedConnection(), records::SaveBlankPerson);
    fillPeople(SharedConnection());
    CurrentUserID = QStringLiteral("Admin");
    const int id = Persons / 2;

    sqlite3* raw = bench::openRaw(path, Key);

    // Ours and raw take turns in each round, so that both meet the same load of the machine. The
    // first comparison times the window's load and save, the window made before the clock starts;
    // the second also times making the window (its widgets) and deleting it.
    bool ok = true;
    for (const bool withWidgets : {false, true}) {
        QVector<double> ours, raws;
        for (int round = 0; round < Rounds; ++round) {
            forRecords* window = nullptr;
            const QString name = QStringLiteral("Ours%1x%2").arg(int(withWidgets)).arg(round);
            auto make = [&] {
                window = new forRecords;
                window->setFPeopleID(id);
            };
            ours << bench::bestOf(
                1,
                [&] {
                    if (withWidgets)
                        make();
                    window->Form_Load();
                    window->findChild<QLineEdit*>(QStringLiteral("tbLast"))->setText(name);
                    window->UpdateDB(SharedConnection());
                    if (withWidgets)
                        delete window;
                },
                [&] {
                    if (!withWidgets)
                        make();
                });
            if (!withWidgets)
                delete window;
            if (SharedConnection()
                    .scalar(QStringLiteral("SELECT LastName FROM People WHERE ID = ?"), {id})
                    .toString() != name)
                qFatal("the window did not save");
            raws << bench::bestOf(1, [&] { rawOpenAndSave(raw, id, round); });
        }
        ok = bench::report(withWidgets ? QStringLiteral("record_window_open_and_save_with_widgets")
                                       : QStringLiteral("record_window_load_and_save"),
                           median(ours), median(raws), 2.0) &&
             ok;
    }
    sqlite3_close(raw);
    SharedConnection().close();
    return ok ? 0 : 1;
}
