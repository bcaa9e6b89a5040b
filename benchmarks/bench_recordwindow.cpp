// The record window on a saved person, as the program opens it: loading its personal tab (the
// person's row and the two code lists of the tab), showing it until it is painted, and saving a
// change; against the same reads and one UPDATE in a transaction through the sqlite3 C API, the
// values put into a plain copy of the window (the same kinds of widgets, made straight from Qt),
// which is shown and painted too. Once with the window made beforehand, once with the making and
// deleting of the window (or its copy) timed as well.
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "records/data/RecordSave.h"
#include "records/forRecords.h"
#include "services/Globals.h"

#include "common/PlainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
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

// Reads every column of every row of a statement as the window would; gives the rows' texts.
QVector<QStringList> rawRead(sqlite3* db, const char* sql, const QVariant& parameter) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
    if (parameter.typeId() == QMetaType::Int)
        sqlite3_bind_int(stmt, 1, parameter.toInt());
    else {
        const QByteArray text = parameter.toString().toUtf8();
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int rc;
    QVector<QStringList> rows;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                     sqlite3_column_bytes(stmt, i));
        rows << row;
    }
    check(rc, db, "read");
    sqlite3_finalize(stmt);
    if (rows.isEmpty())
        qFatal("raw read found nothing");
    return rows;
}

// The person's fields in a plain copy of the window, by the boxes' names, and the code lists in its
// two code boxes; then painted.
void rawShow(QWidget& copy, const QStringList& person, const QVector<QStringList>& ethnic,
             const QVector<QStringList>& religion) {
    // Columns of "SELECT * FROM People" and the boxes that show them.
    static const struct {
        int column;
        const char* box;
    } boxes[] = {{2, "tbFirst"},       {3, "tbMiddle"},      {4, "tbLast"},  {5, "tbAddress"},
                 {6, "tbCity"},        {7, "tbState"},       {8, "mebZip"},  {9, "mebPhone"},
                 {11, "tbBirthPlace"}, {12, "tbSpouseName"}, {13, "mebSS"},  {15, "tbBranchOfService"},
                 {24, "tbHeight"},     {25, "tbWeight"},     {26, "mebCell"}};
    for (const auto& b : boxes)
        if (auto* box = copy.findChild<QLineEdit*>(QLatin1String(b.box)))
            box->setText(person.value(b.column));
    const auto fill = [&](const char* name, const QVector<QStringList>& codes, const QString& chosen) {
        auto* box = copy.findChild<QComboBox*>(QLatin1String(name));
        if (!box)
            qFatal("the plain window has no %s", name);
        // Filled again only when the list changed.
        QStringList items;
        for (const QStringList& code : codes)
            items << code.value(0);
        bool same = box->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = box->itemText(i) == items.at(i);
        if (!same) {
            box->clear();
            box->addItems(items);
        }
        box->setCurrentIndex(box->findText(chosen));
    };
    fill("combEthnic", ethnic, person.value(22));
    fill("combReligion", religion, person.value(23));
    if (auto* date = copy.findChild<QDateEdit*>())
        date->setDate(QDate::fromString(person.value(10).left(10), QStringLiteral("yyyy-MM-dd")));
    bench::settle();
}

void rawOpenAndSave(sqlite3* db, int id, int round, QWidget& copy) {
    const QVector<QStringList> person = rawRead(db, "SELECT * FROM People WHERE ID = ?", id);
    const QVector<QStringList> ethnic =
        rawRead(db, "SELECT Code, Description FROM CodeTable WHERE SystemType = ? AND Active = 1",
                QStringLiteral("Ethnic"));
    const QVector<QStringList> religion =
        rawRead(db, "SELECT Code, Description FROM CodeTable WHERE SystemType = ? AND Active = 1",
                QStringLiteral("Religion"));
    copy.show();
    rawShow(copy, person.first(), ethnic, religion);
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
    session().CurrentUserID = QStringLiteral("Admin");
    const int id = Persons / 2;

    sqlite3* raw = bench::openRaw(path, Key);

    // A record window loaded and shown once, laid out: the plain copies are made from it, their
    // entries emptied, as a new window's are before it loads.
    std::unique_ptr<QWidget> prototypeCopy;
    {
        forRecords prototype{session(), id};
        prototype.Form_Load();
        prototype.show();
        bench::settle();
        prototypeCopy = bench::plainCopy(prototype);
        for (QLineEdit* box : prototypeCopy->findChildren<QLineEdit*>())
            box->clear();
        for (QComboBox* box : prototypeCopy->findChildren<QComboBox*>())
            box->clear();
    }

    // As the program opens a record: the window made, the person loaded, the window shown until
    // it is painted; then a change saved. The first comparison makes the window (or the plain
    // copy) before the clock starts; the second times its making and its deleting too.
    bool ok = true;
    for (const bool withWidgets : {false, true}) {
        forRecords* window = nullptr;
        std::unique_ptr<QWidget> copy;
        int oursRound = 0;
        int rawRound = 0;
        // Neither side's window of the round before stays on the screen.
        const auto clearScreen = [&] {
            delete window;
            window = nullptr;
            copy.reset();
            bench::settle();
        };
        const auto make = [&] { window = new forRecords(session(), id); };
        const bench::Comparison times = bench::alternate(
            Rounds,
            [&] {
                if (withWidgets)
                    make();
                window->Form_Load();
                window->show();
                bench::settle();
                window->findChild<QLineEdit*>(QStringLiteral("tbLast"))
                    ->setText(QStringLiteral("Ours%1x%2").arg(int(withWidgets)).arg(oursRound++));
                window->UpdateDB(SharedConnection());
                if (withWidgets) {
                    delete window;
                    window = nullptr;
                }
            },
            [&] {
                if (withWidgets)
                    copy = bench::plainCopy(*prototypeCopy);
                rawOpenAndSave(raw, id, rawRound++, *copy);
                if (withWidgets)
                    copy.reset();
            },
            [&] {
                clearScreen();
                if (!withWidgets)
                    make();
            },
            [&] {
                clearScreen();
                if (!withWidgets)
                    copy = bench::plainCopy(*prototypeCopy);
            });
        delete window;
        // A round of ours saved what it was given.
        make();
        window->Form_Load();
        window->findChild<QLineEdit*>(QStringLiteral("tbLast"))->setText(QStringLiteral("Checked"));
        window->UpdateDB(SharedConnection());
        delete window;
        if (SharedConnection()
                .scalar(QStringLiteral("SELECT LastName FROM People WHERE ID = ?"), {id})
                .toString() != QLatin1String("Checked"))
            qFatal("the window did not save");
        ok = bench::report(withWidgets ? QStringLiteral("record_window_open_and_save_with_widgets")
                                       : QStringLiteral("record_window_load_and_save"),
                           times.ours, times.raw, 2.0) &&
             ok;
    }
    sqlite3_close(raw);
    SharedConnection().close();
    return ok ? 0 : 1;
}
