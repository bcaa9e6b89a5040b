// Loading a detail section of 5,000 rows into its list, as the section does at its tab's first
// visit (list set-up, read, cells, sorted list) on the shown tab, until it is painted; against the
// same rows read through the sqlite3 C API into the same kind of list, as large, set up with the
// same columns and sort beforehand, shown and painted.
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/ui/ListView.h"
#include "records/data/RecordSave.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionDescriptions.h"
#include "records/sections/SectionStore.h"
#include "services/Globals.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Rows = 5000;
constexpr int Rounds = 15;

// The section's query on the columns it shows, each column's text (null as "") into the list, as
// one batch.
void rawLoad(sqlite3* db, int person, const records::sections::SectionDescription& desc,
             platform::ListView* list) {
    QStringList sources;
    for (const records::sections::ListColumn& c : desc.columns)
        sources << c.source;
    const QByteArray sql =
        ("Select " + sources.join(QStringLiteral(", ")) + " From CaseInsurance Where PeopleID = ?").toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, person);
    QVector<int> index;
    for (int i = 0; i < sources.size(); ++i)
        index.append(i);
    QVector<QStringList> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        cells.reserve(index.size());
        for (int column : index) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            cells << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString());
        }
        rows.append(cells);
    }
    sqlite3_finalize(stmt);
    list->addRows(rows);
}

// Makes the tabs that hold `widget` the current ones, so that it shows.
void showTabOf(QWidget* widget) {
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
            pages->setCurrentWidget(w);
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
    session().CurrentUserID = QStringLiteral("Admin");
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
    const records::sections::SectionDescription& desc =
        *records::sections::findSectionDescription(QStringLiteral("Insurance"));

    sqlite3* raw = bench::openRaw(path, Key);

    // Ours: a new window's section loads its list, as at the first visit of its tab, on the
    // shown tab, until it is painted. Raw: a list of the same kind, as large, with the section's
    // columns and sort, shown, filled straight from sqlite3 and painted.
    forRecords* window = nullptr;
    records::sections::SectionController* section = nullptr;
    platform::ListView* plain = nullptr;
    const bench::Comparison times = bench::alternate(
        Rounds,
        [&] {
            section->load(SharedConnection());
            bench::settle();
            if (section->list()->rowCount() != Rows)
                qFatal("the section did not load its rows");
        },
        [&] {
            rawLoad(raw, person, desc, plain);
            bench::settle();
            if (plain->rowCount() != Rows)
                qFatal("the raw load found %d rows", plain->rowCount());
        },
        [&] {
            delete window;
            delete plain;
            plain = nullptr;
            window = new forRecords(session(), person);
            section = records::sections::InstallSection(*window, desc);
            window->show();
            showTabOf(section->list());
            bench::settle();
        },
        [&] {
            const QSize size = section ? section->list()->size() : QSize(800, 400);
            delete window;
            window = nullptr;
            section = nullptr;
            delete plain;
            plain = new platform::ListView;
            for (const records::sections::ListColumn& c : records::sections::ListColumns(desc))
                plain->addColumn(c.caption, c.twips);
            plain->sortRows(desc.sortColumn, Qt::AscendingOrder);
            plain->resize(size);
            plain->show();
            bench::settle();
        });
    delete window;
    delete plain;
    sqlite3_close(raw);
    SharedConnection().close();
    return bench::report(QStringLiteral("section_load_5000_rows"), times.ours, times.raw, 1.5) ? 0 : 1;
}
