#pragma once

// A small database of code lists for the code-table tests: a live list with a built-in code, a code
// with an apostrophe and a removed code, a second list that must never show through, and an empty
// list.

#include "codetables/data/CodeTableService.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "services/Globals.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QtTest>

namespace codetablefixture {

struct Code {
    const char* systemType;
    const char* code;
    const char* description;
    const char* system;
    int active;
};

inline const QList<Code>& codes() {
    static const QList<Code> rows = {
        {"Ethnic", "CAUCASIAN", "Caucasian", "Y", 1},   {"Ethnic", "ASIAN", "Asian", "Y", 1},
        {"Ethnic", "DON'T CALL", "Don't call", "N", 1}, {"Ethnic", "Old Code", "Old description", "Y", 0},
        {"Religion", "BUDDHIST", "Buddhist", "Y", 1},   {"ContactRelationship", "FATHER", "FATHER", "Y", 1},
    };
    return rows;
}

inline void fill(platform::db::Connection& c) {
    CreateCodeTable(c);
    for (const Code& row : codes())
        c.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System, Active) "
                                 "Values (?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(row.systemType), QString::fromUtf8(row.code),
                   QString::fromUtf8(row.description), QString::fromUtf8(row.system), row.active});
}

// The rows of one list as "Code|Description|System|Active", in code order.
inline QStringList rowsOf(platform::db::Connection& c, const QString& systemType) {
    QStringList rows;
    platform::db::Statement s(c,
                              QStringLiteral("Select Code, Description, System, Active From CodeTable "
                                             "Where SystemType = ? Order By Code"),
                              {systemType});
    while (s.step())
        rows << QStringList{s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                            s.value(3).toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

// The fixture's database and the program's title set; both go with the object.
class CodeListDatabase {
public:
    CodeListDatabase() {
        fill(m_db.connection());
        session().AppTitle = QStringLiteral("Kestrova Home");
    }
    ~CodeListDatabase() { session().AppTitle.clear(); }
    platform::db::Connection& connection() { return m_db.connection(); }

private:
    testsupport::TempDatabase m_db;
};

} // namespace codetablefixture
