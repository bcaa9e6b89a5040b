// Filling a code-list box from a list of 5,000 codes, against the same statement run through the
// sqlite3 C API and the same strings added to a plain QComboBox.
#include "common/BenchSupport.h"

#include "codetables/CodeListBox.h"
#include "codetables/data/CodeTableService.h"
#include "database/Database.h"
#include "platform/database/Connection.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
const QString List = QStringLiteral("BenchList");
constexpr int Codes = 5000;
constexpr int Rounds = 21;

void fillCodes(platform::db::Connection& c) {
    CreateCodeTable(c);
    c.beginTransaction();
    // Other lists around the one filled, as in a real file.
    for (const QString& list : {QStringLiteral("Ethnic"), List, QStringLiteral("Religion")}) {
        for (int i = 0; i < Codes; ++i) {
            const QString code =
                QStringLiteral("CODE %1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(list.toUpper());
            c.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System, Active) "
                                     "Values (?, ?, ?, 'N', ?)"),
                      {list, code.left(30), QStringLiteral("Description of ") + code, i % 50 == 0 ? 0 : 1});
        }
    }
    c.commit();
}

// The same statement through the C API, its texts into a plain combo box.
void rawFill(sqlite3* db, QComboBox& box) {
    static const QByteArray sql =
        "Select Code, Description From CodeTable Where SystemType = ? And Active = 1";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
    const QByteArray list = List.toUtf8();
    sqlite3_bind_text(stmt, 1, list.constData(), int(list.size()), SQLITE_STATIC);
    QStringList texts;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    box.clear();
    box.addItems(texts);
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
    platform::db::Connection connection;
    connection.open(path, Key);
    fillCodes(connection);

    sqlite3* raw = bench::openRaw(path, Key, true);

    CodeListBox ours(List);
    ours.setConnection(&connection);
    QComboBox plain;
    ours.show();
    plain.show();
    bench::settle();

    const int expected = Codes - Codes / 50;
    std::vector<double> oursMs;
    std::vector<double> rawMs;
    for (int round = 0; round < Rounds + 1; ++round) {
        // Ours and raw take turns, so that both meet the same load of the machine.
        const double o = bench::bestOf(1, [&] {
            ours.reload(QStringLiteral("CODE 00007 BENCHLIST"));
            bench::settle();
        });
        const double r = bench::bestOf(1, [&] {
            rawFill(raw, plain);
            bench::settle();
        });
        if (ours.count() != expected || plain.count() != expected)
            qFatal("filled %d and %d items, expected %d", ours.count(), plain.count(), expected);
        if (round == 0)
            continue; // the first round warms the caches of both
        oursMs.push_back(o);
        rawMs.push_back(r);
    }
    sqlite3_close(raw);
    const bool ok = bench::report(QStringLiteral("codelist_fill_5000"), median(oursMs), median(rawMs), 1.5);
    return ok ? 0 : 1;
}
