// Opening the general contacts window over 20,000 contacts until its list is filled, against the
// same statement run through the sqlite3 C API with the same cells put into a plain tree widget,
// sorted the same way.
#include "common/BenchSupport.h"

#include "contacts/forContacts.h"
#include "core/services/Globals.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/DisplayPatterns.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Contacts = 20000;
constexpr int Rounds = 7;
const char* const Types[] = {"PERSONAL", "BUSINESS", "SUPPLIER", "PHYSICIAN"};

void fillContacts(platform::db::Connection& c) {
    CreateCodeTable(c);
    CreateGeneralContact(c);
    c.beginTransaction();
    for (const char* type : Types)
        c.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System, Active) "
                                 "Values ('GeneralContactType', ?, ?, 'Y', 1)"),
                  {QLatin1String(type), QLatin1String(type)});
    for (int i = 0; i < Contacts; ++i) {
        const QString n = QString::number(i);
        c.execute(
            QStringLiteral("Insert Into GeneralContact (Company, FirstName, LastName, Address, City, State, "
                           "Zip, Phone, PhoneExt, Cell, Email, GeneralContactType, Note) "
                           "Values (?, ?, ?, ?, ?, 'OH', '45402', ?, '12', ?, ?, ?, ?)"),
            {QStringLiteral("Company ") + n, QStringLiteral("First") + n, QStringLiteral("Last") + n,
             n + QStringLiteral(" Main Street"), QStringLiteral("Dayton"),
             QStringLiteral("555%1").arg(i % 10000000, 7, 10, QLatin1Char('0')),
             QStringLiteral("937%1").arg(i % 10000000, 7, 10, QLatin1Char('0')),
             QStringLiteral("contact") + n + QStringLiteral("@example.org"), QLatin1String(Types[i % 4]),
             QStringLiteral("A note on contact ") + n});
    }
    c.commit();
}

// The statement through the C API; each row's cells as the window shows them, into a plain tree.
void rawFill(sqlite3* db, QTreeWidget& tree) {
    static const QByteArray sql = "Select * From GeneralContact";
    // Column of each list cell in the statement, and whether it is a phone.
    static const char* const fields[] = {"ID",       "GeneralContactType",
                                         "Company",  "FirstName",
                                         "LastName", "Phone",
                                         "PhoneExt", "Cell",
                                         "Fax",      "Other",
                                         "OtherExt", "Email",
                                         "Address",  "Address2",
                                         "City",     "State",
                                         "Zip",      "Note"};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
    int index[18];
    for (int f = 0; f < 18; ++f) {
        index[f] = -1;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (qstricmp(sqlite3_column_name(stmt, c), fields[f]) == 0)
                index[f] = c;
    }
    tree.clear();
    tree.setSortingEnabled(false);
    QList<QTreeWidgetItem*> items;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto* item = new QTreeWidgetItem;
        for (int f = 0; f < 18; ++f) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index[f]));
            QString cell = text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, index[f])) : QString();
            if (text && (f == 5 || f == 7 || f == 8 || f == 9))
                cell = display::phone(cell);
            item->setText(f, cell.trimmed());
        }
        items.append(item);
    }
    sqlite3_finalize(stmt);
    tree.addTopLevelItems(items);
    tree.sortItems(1, Qt::AscendingOrder);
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
    {
        platform::db::Connection filling;
        filling.open(path, Key);
        fillContacts(filling);
    }
    SharedConnection().open(path, Key);
    AppTitle = QStringLiteral("Kestrova Home");

    sqlite3* raw = bench::openRaw(path, Key, true);

    QTreeWidget plain;
    plain.setColumnCount(18);
    std::vector<double> oursMs;
    std::vector<double> rawMs;
    for (int round = 0; round < Rounds + 1; ++round) {
        // Ours and raw take turns, so that both meet the same load of the machine.
        int listed = 0;
        const double o = bench::bestOf(1, [&] {
            forContacts window;
            listed = window.findChild<QTreeWidget*>(QStringLiteral("lvGeneralContacts"))->topLevelItemCount();
        });
        const double r = bench::bestOf(1, [&] { rawFill(raw, plain); });
        if (listed != Contacts || plain.topLevelItemCount() != Contacts)
            qFatal("listed %d and %d rows, expected %d", listed, plain.topLevelItemCount(), Contacts);
        if (round == 0)
            continue; // the first round warms the caches of both
        oursMs.push_back(o);
        rawMs.push_back(r);
    }
    sqlite3_close(raw);
    const bool ok = bench::report(QStringLiteral("contacts_open_20000"), median(oursMs), median(rawMs), 1.5);
    return ok ? 0 : 1;
}
