// Opening the general contacts window over 20,000 contacts until it shows its filled list, painted,
// against a plain window of the same kind filled through the engine's C API with the same cells,
// sorted the same way.
#include "common/BenchSupport.h"

#include "contacts/forContacts.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/system/DisplayPatterns.h"
#include "services/Globals.h"

#include "platform/ui/ListView.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Contacts = 20000;
// Timed turns for each side, every one of which opens a window from nothing and lists all 20,000
// rows.
constexpr int Rounds = 7;
// Each name serves twice: as a code in CodeTable for the type box, and as the type of every fourth
// contact, so that the list sorts on four values of 5,000 rows each.
const char* const Types[] = {"PERSONAL", "BUSINESS", "SUPPLIER", "PHYSICIAN"};

// Makes its own tables and writes all rows in one transaction; without it SQLite would commit
// every insert by itself, and filling would take far longer than the measured work.
void fillContacts(platform::db::Connection& c) {
    CreateCodeTable(c);
    CreateGeneralContact(c);
    c.beginTransaction();
    // The codes go in as active because the query behind the plain window's type box passes over
    // the others.
    for (const char* type : Types)
        c.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System, Active) "
                                 "Values ('GeneralContactType', ?, ?, 'Y', 1)"),
                  {QLatin1String(type), QLatin1String(type)});
    // The number makes each contact distinct: contact 42 is "Company 42" with phone 5550000042,
    // cell 9370000042 and type SUPPLIER, as 42 % 4 is 2. Fax, Other, OtherExt and Address2 get no
    // value here, although the list has columns for them.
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

// The list's columns: the field each shows, and whether it shows as a telephone.
const struct {
    const char* caption;
    // Looked up among the column names of the result without regard to case, so it has to be a
    // column of GeneralContact.
    const char* field;
    // True sends the cell through display::phone; the other cells are only trimmed.
    bool phone;
} ListColumns[] = {{"ID", "ID", false},
                   {"Type", "GeneralContactType", false},
                   {"Company", "Company", false},
                   {"First Name", "FirstName", false},
                   {"Last Name", "LastName", false},
                   {"Phone", "Phone", true},
                   {"Ph Ext", "PhoneExt", false},
                   {"Cell", "Cell", true},
                   {"Fax", "Fax", true},
                   {"Other", "Other", true},
                   {"Oth Ext", "OtherExt", false},
                   {"Email", "Email", false},
                   {"Address", "Address", false},
                   {"Address 2", "Address2", false},
                   {"City", "City", false},
                   {"State", "State", false},
                   {"Zip", "Zip", false},
                   {"Note", "Note", false}};
constexpr int ListColumnCount = int(std::size(ListColumns));
// An index into ListColumns, so it has to move when a column is put in before Type.
constexpr int SortColumn = 1; // Type

// The window's work done plainly: a window of the same kind (the list, the entry boxes with their
// labels, the type box filled from the code table, the buttons), its list filled straight from the
// engine with each row's cells as the window shows them, ordered on the type column's text without
// regard to case (each row's key taken once), shown and painted.
void plainWindow(sqlite3* db) {
    // On the stack and parent of everything below, so the window and its rows are torn down before
    // the call returns, as happens to forContacts on the other side.
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* frame = new QGroupBox(&window);
    outer->addWidget(frame, 1);
    auto* grid = new QGridLayout(frame);
    auto* list = new platform::ListView(frame);
    grid->addWidget(list, 0, 0, 1, 9);
    // The ID column stays in the list with no width, so its cells are still filled though nobody
    // sees them.
    for (const auto& column : ListColumns)
        list->addColumn(QLatin1String(column.caption), std::strcmp(column.caption, "ID") == 0 ? 0 : 1400);
    // Fifteen boxes fill three blocks of five rows, each block a label column and an entry column.
    static const char* const boxes[] = {
        "Company:", "First Name:", "Last Name:", "Email:", "Address:", "Addr 2:", "City:", "State:",
        "Zip:",     "Phone:",      "Ext:",       "Cell:",  "Other:",   "Ext:",    "Fax:"};
    int row = 1;
    int column = 0;
    for (const char* label : boxes) {
        grid->addWidget(new QLabel(QLatin1String(label), frame), row, column);
        grid->addWidget(new QLineEdit(frame), row, column + 1);
        // Rows 1 to 5 hold boxes and row 0 the list. Company lands in row 1, columns 0 and 1; Addr
        // 2, the sixth, wraps to row 1, columns 2 and 3; Fax ends in row 5, columns 4 and 5. The
        // loop leaves row at 1, and columns 6 to 8 are free for the type, the note and the
        // buttons.
        if (++row == 6) {
            row = 1;
            column += 2;
        }
    }
    auto* type = new QComboBox(frame);
    grid->addWidget(new QLabel(QStringLiteral("Type:"), frame), 4, 6);
    grid->addWidget(type, 4, 7);
    grid->addWidget(new QLabel(QStringLiteral("Note:"), frame), 5, 6);
    grid->addWidget(new QPlainTextEdit(frame), 5, 7);
    // With row at 1 from the loop above, the three buttons take grid rows 2, 3 and 1, one each.
    for (const char* caption : {"&Add", "&Remove", "&Modify"})
        grid->addWidget(new QPushButton(QLatin1String(caption), frame), 1 + row++ % 3, 8);
    auto* bottom = new QHBoxLayout;
    for (const char* caption : {"Clear &Fields", "&Close", "&Print"})
        bottom->addWidget(new QPushButton(QLatin1String(caption), &window));
    outer->addLayout(bottom);

    sqlite3_stmt* stmt = nullptr;
    static const QByteArray types = "Select Code From CodeTable Where SystemType = 'GeneralContactType' And "
                                    "Active = 1 Order By Code";
    sqlite3_prepare_v2(db, types.constData(), int(types.size()), &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        type->addItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    // The same handle is used for the next query, so this statement has to be released first.
    sqlite3_finalize(stmt);

    static const QByteArray sql = "Select * From GeneralContact";
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
    // Positions are worked out once from the prepared statement, before any row is read, so that
    // the 20,000 rows are read by number and not by a search for names. It also keeps the code
    // free of the column order that Select * gives.
    int index[ListColumnCount];
    for (int f = 0; f < ListColumnCount; ++f) {
        index[f] = -1;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (qstricmp(sqlite3_column_name(stmt, c), ListColumns[f].field) == 0)
                index[f] = c;
    }
    // Each row's sort text beside its item, so that comparing does not ask the items for their
    // text again and again.
    std::vector<std::pair<QString, QTreeWidgetItem*>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Made without a parent: the item belongs to no list until addTopLevelItems takes it over.
        auto* item = new QTreeWidgetItem;
        for (int f = 0; f < ListColumnCount; ++f) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index[f]));
            // A null field leaves the cell unset, which shows as empty.
            if (!text)
                continue;
            // The length is asked after the text, so it counts the bytes of the UTF-8 form just
            // fetched. The copy is needed because SQLite's pointer does not outlive the next step.
            const QString cell = QString::fromUtf8(text, sqlite3_column_bytes(stmt, index[f]));
            item->setText(f, ListColumns[f].phone ? display::phone(cell) : cell.trimmed());
        }
        rows.emplace_back(item->text(SortColumn), item);
    }
    sqlite3_finalize(stmt);
    // Stable, so the 5,000 rows of one type keep the order in which the engine gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const auto& r : rows)
        items.append(r.second);
    // Handed over in one call after sorting, so the list takes the rows in their final order and
    // not one by one.
    list->addTopLevelItems(items);
    window.show();
    bench::settle();
    if (list->topLevelItemCount() != Contacts)
        qFatal("listed %d rows, expected %d", list->topLevelItemCount(), Contacts);
}

} // namespace

int main(int argc, char** argv) {
    const bench::WindowApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    platform::db::Connection::create(path, Key);
    {
        // Lives only in this block, so the filling connection is gone before the shared and the
        // raw one open the file.
        platform::db::Connection filling;
        filling.open(path, Key);
        fillContacts(filling);
    }
    // The window is given the session and no connection, so the shared one is opened beforehand.
    // Like the raw handle, it stays open over all rounds, and opening the file is in neither time.
    SharedConnection().open(path, Key);
    session().AppTitle = QStringLiteral("Kestrova Home");

    sqlite3* raw = bench::openRaw(path, Key, true);

    const bench::Comparison times = bench::alternate(
        Rounds,
        [&] {
            // Built, shown and destroyed within the turn, so construction and teardown count as
            // they do for the plain window.
            forContacts window(session());
            window.show();
            bench::settle();
            // The list is found by its object name; renaming it in the window leaves nothing to be
            // found here.
            const int listed =
                window.findChild<QTreeWidget*>(QStringLiteral("lvGeneralContacts"))->topLevelItemCount();
            // A short list ends the run, so no time is reported for a window that did less work
            // than the plain one.
            if (listed != Contacts)
                qFatal("listed %d rows, expected %d", listed, Contacts);
        },
        [&] { plainWindow(raw); });
    sqlite3_close(raw);
    const bool ok = bench::report(QStringLiteral("contacts_open_20000"), times.ours, times.raw, 1.5);
    return ok ? 0 : 1;
}
