// Loading a detail section of 5,000 rows into its list (set-up, read, cells, sorted list), against
// the same query through the sqlite3 C API with the same strings put into a plain QTreeWidget.
#include "common/BenchSupport.h"

#include "core/data/Globals.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/ui/ListView.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionSpecs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Rows = 5000;
constexpr int Rounds = 15;

double median(QVector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The section's query, each shown column's text into a plain list.
void rawLoad(sqlite3* db, int person, QTreeWidget* list) {
    static const char* const columns[] = {"ID",           "Company",      "Agent",        "Phone",
                                          "Fax",          "PolicyNumber", "GroupNumber",  "Beneficiary",
                                          "Relationship", "Address",      "CityStateZip", "Note"};
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "Select * From CaseInsurance Where PeopleID = ?", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, person);
    int index[12];
    for (int c = 0; c < 12; ++c) {
        index[c] = -1;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            if (qstricmp(sqlite3_column_name(stmt, i), columns[c]) == 0)
                index[c] = i;
    }
    QList<QTreeWidgetItem*> items;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < 12; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index[c]));
            cells << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, index[c])) : QString());
        }
        items << new QTreeWidgetItem(cells);
    }
    sqlite3_finalize(stmt);
    list->addTopLevelItems(items);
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
    UpdateDB(SharedConnection());
    CurrentUserID = QStringLiteral("Admin");
    SharedConnection().execute(
        QStringLiteral("INSERT INTO People (UserID, FirstName, LastName) VALUES ('Admin', 'Mary', 'Moss')"));
    const int person = SharedConnection().scalar(QStringLiteral("SELECT Max(ID) FROM People")).toInt();
    SharedConnection().beginTransaction();
    for (int i = 0; i < Rows; ++i)
        SharedConnection().execute(
            QStringLiteral("INSERT INTO CaseInsurance (PeopleID, Company, Agent, Phone, Fax, PolicyNumber, "
                           "GroupNumber, Beneficiary, Relationship, Address, CityStateZip, Note) VALUES "
                           "(?, ?, 'Kim Agent', '503 555 1234', '503 555 4321', ?, 'G-77', 'Tom Moss', "
                           "'Husband', '12 Main Street', 'Springfield, OR 97301', ?)"),
            {person, QStringLiteral("Company %1").arg((i * 7919) % Rows), QStringLiteral("P-%1").arg(i),
             QStringLiteral("Renews in May.\r\nCall the agent first (%1).").arg(i)});
    SharedConnection().commit();
    const records::sections::SectionSpec& spec =
        *records::sections::findSectionSpec(QStringLiteral("Insurance"));

    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = Key.toUtf8();
    sqlite3_key(raw, key.constData(), int(key.size()));

    QVector<double> ours, raws;
    for (int round = 0; round < Rounds; ++round) {
        auto* window = new forRecords;
        window->setFPeopleID(person);
        records::sections::SectionController* section = records::sections::InstallSection(*window, spec);
        ours << bench::bestOf(1, [&] { section->load(SharedConnection()); });
        if (section->list()->rowCount() != Rows)
            qFatal("the section did not load its rows");
        delete window;

        auto* plain = new QTreeWidget;
        plain->setColumnCount(12);
        raws << bench::bestOf(1, [&] { rawLoad(raw, person, plain); });
        if (plain->topLevelItemCount() != Rows)
            qFatal("the raw load found %d rows", plain->topLevelItemCount());
        delete plain;
    }
    sqlite3_close(raw);
    SharedConnection().close();
    return bench::report(QStringLiteral("section_load_5000_rows"), median(ours), median(raws), 1.5) ? 0 : 1;
}
