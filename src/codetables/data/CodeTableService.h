#pragma once

#include "platform/database/Recordset.h"

#include <QString>
#include <QStringList>

// The code lists kept in CodeTable, served to every window: the live codes of one list (one
// SystemType), which codetables/CodeListFill.h puts into a box, whether a typed code is a live code
// of its list, adding a typed code or reviving a removed one (quick add), opening one code, and
// converting the letter case of a list or of one column of any table.
//
// One shared object, CodeTables(), created at its first use and kept until the program ends. It
// also holds the three settings of the maintenance window (the list it shows, the title of the
// error boxes and the connection), which the chooser sets and the window reads; of them the
// operations use only fMsgBoxTitle, as the title of the error boxes they show themselves.
//
// Codes compare without regard to letter case (the column's collation). Every outside value is
// bound; nothing typed reaches the text of a statement.
class CodeTableService {
public:
    // Conversion codes of ChangeCase and ChangeCaseDataTableField.
    enum Case { UpperCase = 1, LowerCase = 2, ProperCase = 3 };

    // The list the maintenance window shows.
    QString fSystype;
    // Title of the error boxes of the maintenance window and of these operations; "" until the
    // chooser first sets it.
    QString fMsgBoxTitle;
    // The connection the maintenance window works on; none until the chooser sets it.
    platform::db::Connection* fADOCon = nullptr;

    // The live codes of the list (their Description when `UseDescription`, else their Code), in
    // the order the database gives them. A failure is reported under `procedure` and gives the
    // codes read before it.
    QStringList CodeList(platform::db::Connection& ADOCon, const QString& SystemType, bool UseDescription,
                         const QString& procedure = QStringLiteral("CodeList"));

    // True when `Code` is blank or a live code of the list. `Code` becomes its trimmed text. A
    // failure is reported and gives false.
    bool IsValidCode(platform::db::Connection& ADOCon, const QString& SystemType, QString& Code);

    // Adds the code to the list, or makes a removed one live again unchanged. `Code` and
    // `Description` become their trimmed text in proper case, the forms stored for a new code. A
    // text longer than its column is refused with a notice titled `noticeTitle` (the asking window's
    // AppTitle) and nothing is written. A failure is reported. A blank code adds nothing. True when
    // the code is a live code of the list afterwards.
    bool QuickAddCode(platform::db::Connection& ADOCon, const QString& SystemType, QString& Code,
                      QString& Description, const QString& noticeTitle);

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

// The live codes (or descriptions) of a list, in the order the database gives them; the rows read
// before a failure are in `read` when the failure leaves.
void ReadCodeList(platform::db::Connection& connection, const QString& systemType, bool useDescription,
                  QStringList& read);
