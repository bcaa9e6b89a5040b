/*
 * Creates and fills a database through SQLite's C API. rawTables turns the table definitions into
 * SQL text beforehand; rawBuild then opens a transaction, creates the tables that are missing and
 * hands the connection to a RawSeeder for the rows. The tables must come first, because the
 * seeder's statements name them when they are prepared, and the blank person comes last, because
 * its answers and contacts are drawn from the code rows. A result that check does not accept ends
 * the process, so the callers carry no error handling.
 */
#pragma once
// The database build written straight against the engine's C API, for the benchmarks that compare
// the program's build with the raw work: the same DDL, the same existence look-ups, the same built-in
// rows (with the same refusals of rows already there), the same version row and the same blank
// person, in one transaction with statements prepared once.

#include "common/BenchSupport.h"
#include "database/SeedLists.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"

#include <QTextStream>
#include <cstdlib>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {

// The DDL of every table, made once: the raw side runs it as ready text.
struct RawTable {
    // Lower-cased to match the names rawBuild reads from the file, since SQLite ignores case in
    // table names: "People" and "PEOPLE" both compare as "people".
    std::string lowerName;
    std::vector<std::string> statements;
};

inline std::vector<RawTable> rawTables() {
    std::vector<RawTable> all;
    for (const schema::TableDef& t : schema::tables()) {
        RawTable r{t.name.toLower().toStdString(), {}};
        for (const QString& sql : schema::tableStatements(t))
            r.statements.push_back(sql.toStdString());
        all.push_back(std::move(r));
    }
    return all;
}

// Serves prepare, exec and step alike, so it accepts the success codes of all three. It exits with
// code 2 on anything else, and a failure inside the transaction therefore leaves it uncommitted.
inline void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        QTextStream(stderr) << "sqlite: " << sqlite3_errmsg(db) << "\n";
        std::exit(2);
    }
}

inline void exec(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// The built-in rows and the blank person, written straight against SQLite: each statement is
// prepared once, a row already there is a constraint refusal.
class RawSeeder {
public:
    // The connection is borrowed: it must stay open until the seeder is destroyed, and closing it
    // is left to its owner. A seeder must not be copied, as both copies would finalize the same
    // statements.
    explicit RawSeeder(sqlite3* db) : m_db(db) {}
    ~RawSeeder() {
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
    }

    // A step is either a group, whose procedures run in order, or a single procedure. A procedure
    // that stops early does not hold back the ones after it.
    void codeTableData() {
        for (const seeds::Step& step : seeds::CodeTableDataSteps()) {
            if (const auto* group = std::get_if<seeds::Group>(&step)) {
                for (const seeds::Procedure& p : group->procedures)
                    procedure(p);
            } else {
                procedure(std::get<seeds::Procedure>(step));
            }
        }
    }
    void ethnicReligion() { procedure(seeds::EthnicReligion()); }

    void documents() {
        sqlite3_stmt* st =
            statement(m_insertDocument, "Insert Into DocumentsAvailable (DocumentCategory, Document, "
                                        "Description, Description2) Values (?, ?, ?, ?)");
        // The result of run is ignored, so a refused document is passed over and the next one is
        // still tried.
        for (const seeds::Document& d : seeds::BlankDocuments()) {
            sqlite3_bind_text(st, 1, d.category, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, d.title, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, d.description, -1, SQLITE_STATIC);
            // Bindings survive a reset. Without the NULL, a document with no second description
            // would be stored with that of the document before it.
            if (d.description2)
                sqlite3_bind_text(st, 4, d.description2, -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(st, 4);
            run(st);
        }
    }

    // Person 0 when People is empty: its row, read and written back, its answers and its contacts.
    void blankPerson() {
        sqlite3_stmt* anyone = statement(m_anyPerson, "Select ID From People Limit 1");
        // One step is enough: a row means somebody exists, and then nothing below is done. The
        // reset ends the read before the inserts.
        const bool empty = sqlite3_step(anyone) != SQLITE_ROW;
        sqlite3_reset(anyone);
        if (!empty)
            return;
        exec(m_db, "Insert Into People (ID, UserID, FirstName, LastName) Values (0, '', '', '')");
        sqlite3_stmt* read = statement(m_readPerson, "Select * From People Where ID = 0");
        // Steps through the result for the work of reading it; the values are not needed.
        while (sqlite3_step(read) == SQLITE_ROW) {
        }
        sqlite3_reset(read);
        exec(m_db,
             "Update People Set FirstName = '', MiddleName = '', LastName = '', Address = '', City = '', "
             "State = '', Zip = '', BirthDate = NULL, ServiceVeteran = 1, ServiceDischargeDate = NULL, "
             "Active = 1 Where ID = 0");
        // One answer of 0 for each code whose SystemType begins with MH, which is why the codes
        // must be in place by now.
        exec(m_db,
             "Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Select 0, ID, 0 From CodeTable "
             "Where SystemType Like 'MH%' Order By ID");
        // Copied into strings because the text SQLite returns for a column is valid only until the
        // next step or reset. The vector also keeps the text alive for the SQLITE_STATIC bindings
        // below, which SQLite does not copy.
        std::vector<std::string> codes;
        sqlite3_stmt* list = statement(m_specialCodes, "Select Code From CodeTable Where SystemType = "
                                                       "'SpecialContact' Order By ID");
        while (sqlite3_step(list) == SQLITE_ROW)
            codes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_reset(list);
        sqlite3_stmt* contact =
            statement(m_insertContact, "Insert Into SpecialContact (PeopleID, Category, [Order]) "
                                       "Values (0, ?, ?)");
        int order = 0;
        for (const std::string& code : codes) {
            sqlite3_bind_text(contact, 1, code.c_str(), -1, SQLITE_STATIC);
            // Counted up before use, so three codes get 1, 2 and 3. A refused row still uses up
            // its number.
            sqlite3_bind_int(contact, 2, ++order);
            run(contact);
        }
    }

private:
    // Prepares on the first call and returns the same handle afterwards, without looking at sql
    // again, so each slot must belong to one SQL text. The handle is also listed for the
    // destructor to finalize.
    sqlite3_stmt* statement(sqlite3_stmt*& slot, const char* sql) {
        if (!slot) {
            check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &slot, nullptr));
            m_statements.push_back(slot);
        }
        return slot;
    }

    // False when the row was refused as already there.
    bool run(sqlite3_stmt* st) {
        // The result is kept before the reset, which makes the statement ready for its next use
        // whether the row went in or not. The comparison is with the primary code, so extended
        // result codes must stay off on this connection; with them a refusal would reach check and
        // end the process.
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_CONSTRAINT)
            return false;
        check(m_db, rc);
        return true;
    }

    // Returns true for a code that is already there, so only a refused insert can stop a procedure
    // with the Stop rule. A new code also gets an answer of 0 for every person in People; while
    // People is empty that adds nothing, and blankPerson writes the answers later.
    bool addMHCode(const char* systemType, const char* code, const char* description) {
        sqlite3_stmt* find =
            statement(m_findCode, "Select ID From CodeTable Where SystemType = ? And Code = ?");
        sqlite3_bind_text(find, 1, systemType, -1, SQLITE_STATIC);
        sqlite3_bind_text(find, 2, code, -1, SQLITE_STATIC);
        const bool found = sqlite3_step(find) == SQLITE_ROW;
        sqlite3_reset(find);
        if (found)
            return true;
        if (!insertCode(systemType, code, description))
            return false;
        sqlite3_stmt* answers = statement(m_answerAll, "Insert Into MedicalHistory (PeopleID, CodeTableID, "
                                                       "Response) Select ID, ?, 0 From People Order By ID");
        // Read straight after the code's insert, as the next insert on this connection would
        // replace it.
        sqlite3_bind_int64(answers, 1, sqlite3_last_insert_rowid(m_db));
        return run(answers);
    }

    // Does no look-up of its own: a duplicate shows only through a constraint of the table, and
    // then the result is false.
    bool insertCode(const char* systemType, const char* code, const char* description) {
        sqlite3_stmt* st =
            statement(m_insertCode, "Insert Into CodeTable (SystemType, Code, Description, System) "
                                    "Values (?, ?, ?, 'Y')");
        sqlite3_bind_text(st, 1, systemType, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, code, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, description, -1, SQLITE_STATIC);
        return run(st);
    }

    void procedure(const seeds::Procedure& p) {
        for (const seeds::List& list : p.lists) {
            for (const seeds::Code& c : list.codes) {
                // A code without a description is stored with its own text in both columns.
                const char* description = c.description ? c.description : c.code;
                const bool written = c.write == seeds::Write::AddMHCode
                                         ? addMHCode(list.systemType, c.code, description)
                                         : insertCode(list.systemType, c.code, description);
                // Leaves the whole procedure, not just this list. Rows written before the refusal
                // stay, and under another rule the loop goes on with the next code.
                if (!written && p.rule == seeds::Rule::Stop)
                    return;
            }
        }
    }

    sqlite3* m_db;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_insertCode = nullptr;
    sqlite3_stmt* m_findCode = nullptr;
    sqlite3_stmt* m_answerAll = nullptr;
    sqlite3_stmt* m_insertDocument = nullptr;
    sqlite3_stmt* m_anyPerson = nullptr;
    sqlite3_stmt* m_readPerson = nullptr;
    sqlite3_stmt* m_specialCodes = nullptr;
    sqlite3_stmt* m_insertContact = nullptr;
};

// What the build does, written straight against SQLite.
inline void rawBuild(sqlite3* db, const std::vector<RawTable>& tables) {
    // Takes the write lock at once, so a database locked by another connection fails here and not
    // halfway through the build.
    exec(db, "BEGIN IMMEDIATE");
    std::set<std::string> existing;
    sqlite3_stmt* st = nullptr;
    // An unescaped underscore in LIKE matches any character; escaped, it leaves out only names
    // that really begin with "sqlite_".
    check(db, sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                 -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        existing.insert(std::move(name));
    }
    sqlite3_finalize(st);
    // The indexes, read once: the build adds the lookup indexes an older file lacks.
    check(db,
          sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL",
                             -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    for (const RawTable& t : tables) {
        // A table that exists is passed over with all its statements.
        if (existing.count(t.lowerName))
            continue;
        for (const std::string& sql : t.statements)
            exec(db, sql.c_str());
    }
    {
        // The inner scope destroys the seeder, and so finalizes its statements, before the commit.
        RawSeeder seeder(db);
        seeder.codeTableData();
        seeder.documents();
        seeder.ethnicReligion();
        seeder.documents();
        check(db, sqlite3_prepare_v2(db, "Insert Into DBVersion (Version) Values(?)", -1, &st, nullptr));
        sqlite3_bind_int(st, 1, 1);
        check(db, sqlite3_step(st));
        sqlite3_finalize(st);
        seeder.blankPerson();
    }
    exec(db, "COMMIT");
    // Whether People has a row, which decides on the blank person.
    check(db, sqlite3_prepare_v2(
                  db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                  &st, nullptr));
    // Both look-ups run after the commit, outside the transaction. Their answers are not used, and
    // check accepts a row and an empty result alike.
    sqlite3_bind_text(st, 1, "People", -1, SQLITE_STATIC);
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
    check(db, sqlite3_prepare_v2(db, "Select 1 From \"People\" Limit 1", -1, &st, nullptr));
    check(db, sqlite3_step(st));
    sqlite3_finalize(st);
}

} // namespace bench
