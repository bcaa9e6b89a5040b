#pragma once

#include "platform/database/Recordset.h"
#include "services/RowMerge.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The code lists kept in CodeTable, served to every window: the live codes of one list (one
// SystemType, ReadCodeList below), which codetables/CodeListFill.h puts into a box, whether a typed
// code is a live code of its list, adding a typed code or reviving a removed one (quick add), opening
// one code, and converting the letter case of a list or of one column of any table.
//
// One shared object, CodeTables(), that holds nothing: the caller hands every operation its
// connection and list. The operations show nothing; they return their result or raise their
// failure, and the window that asked reports it.
//
// Codes compare without regard to letter case (the column's collation). Every outside value is
// bound; nothing typed reaches the text of a statement.
class CodeTableService {
public:
    // Conversion codes of ChangeCase and ChangeCaseDataTableField.
    enum Case { UpperCase = 1, LowerCase = 2, ProperCase = 3 };

    // True when `Code` is blank or a live code of the list. `Code` becomes its trimmed text. A
    // failure leaves as the database raised it, so that the asking window can tell it from a code
    // that is not there.
    bool IsValidCode(platform::db::Connection& ADOCon, const QString& SystemType, QString& Code);

    // True when the list holds the code as a removed one (not live). Failures leave as raised.
    bool IsRemovedCode(platform::db::Connection& ADOCon, const QString& SystemType, const QString& Code);

    // Adds the code to the list, or makes a removed one live again unchanged. `Code` and
    // `Description` become their trimmed text in proper case, the forms stored for a new code, even
    // when the add fails. A blank code adds nothing and gives false. A text longer than its column
    // is refused with a ValidationError that says so, and nothing is written. Any other failure
    // leaves as the database raised it. True when the code is a live code of the list afterwards.
    bool QuickAddCode(platform::db::Connection& ADOCon, const QString& SystemType, QString& Code,
                      QString& Description);

    // Opens `Record` on the code (live or removed) with `lock`; leaves it closed when there is none.
    // Failures are passed on.
    void RetrieveCodeTableRecord(platform::db::Connection& SQLConnection, const QString& SystemType,
                                 const QString& Code, platform::db::Recordset& Record,
                                 platform::db::LockType lock = platform::db::LockType::ReadOnly);

    // Converts the codes and/or descriptions of every row of a list, removed ones included. Rows
    // converted before a failure stay converted; the failure is passed on.
    void ChangeCase(platform::db::Connection& ADOCon, const QString& SystemType, int newCase, bool changeCode,
                    bool changeDesc);
    // Converts one column of a table, for every row where it is not null. The table and the column
    // must exist (they are checked against the file before anything runs).
    void ChangeCaseDataTableField(platform::db::Connection& ADOCon, int newCase, const QString& tableName,
                                  const QString& fieldName);

    // The number of characters a code may have (the declared size of CodeTable.Code).
    int CodeSize(platform::db::Connection& ADOCon);
};

// The shared service.
CodeTableService& CodeTables();

// The first character and every letter after white space (blank, tab, line feed, vertical tab,
// form feed, carriage return, null character) upper-case, every other letter lower-case:
// "X-RAY" -> "X-ray", "DON'T CALL" -> "Don't Call", "3RD DEGREE" -> "3rd Degree".
QString ToProperCase(const QString& text);
// The text converted by a conversion code of CodeTableService::Case; any other code raises 5.
QString ConvertCase(const QString& text, int newCase);

// The live codes (or descriptions) of a list, in the order the database gives them. A failure
// leaves as the database raised it, with the rows read before it in `read`.
void ReadCodeList(platform::db::Connection& connection, const QString& systemType, bool useDescription,
                  QStringList& read);

// One code as the code-table window edits it.
struct CodeEntry {
    int id = 0;
    QString code;
    QString description;
    bool active = true;
};
// Every code of a list, removed ones included, in the order the database gives them.
QVector<CodeEntry> ReadCodeEntries(platform::db::Connection& connection, const QString& systemType);
// One code of a list (live or removed), or nothing.
std::optional<CodeEntry> ReadCodeEntry(platform::db::Connection& connection, const QString& systemType,
                                       const QString& code);
// Saves a code of the list through the save of a row (services/RowMerge.h): a new one when
// `read` is empty, else the one read, with only what the window changed written and a change made
// on another screen meanwhile asked about (`ask`; `settled` takes an answer's values into the
// window). A code or description longer than its column is refused (ValidationError) before
// anything is written; a code the list holds already raises the database's duplicate-key error.
// A code removed on another screen since it was read is made live again only when the user says
// so, or when the window itself removes it.
rowmerge::Saved SaveCodeEntry(platform::db::Connection& connection, const QString& systemType,
                              const std::optional<CodeEntry>& read, const CodeEntry& mine,
                              const rowmerge::Questions& ask, const rowmerge::Settled& settled = {});
// Removes a code (Active 0). RowRemoved when it was removed (or gone) already.
rowmerge::Outcome RemoveCodeEntry(platform::db::Connection& connection, const QString& systemType,
                                  const QString& code);
