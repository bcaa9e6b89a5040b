/*
 * Reads, checks and changes the rows of CodeTable, where a code belongs to the list named by its
 * SystemType and Active tells whether it is live. Removing a code leaves its row in place, so the
 * lookups differ mainly in whether they look at Active: the fills and the validity check take live
 * codes, the record reads take removed ones too. Quick add and the case changes write through
 * recordsets opened with a pessimistic lock. The editing functions at the end describe a row, its
 * values as read and its new values, and leave the writing to rowmerge. The column sizes the
 * connection reports decide which texts are refused as too long.
 */
#include "CodeTableService.h"

#include "services/JetUtilities.h"

#include <functional>

using platform::CrLf;
using platform::Error;
using platform::db::LockType;

namespace {

const QString CodeTableName = QStringLiteral("CodeTable");

// "Error in " + name + two line breaks before the description: the words with which the service's
// routines pass a failure on.
auto inService(const QString& procedure) {
    return platform::prefixedWith(QStringLiteral("Error in ") + procedure + CrLf + CrLf);
}

// Only these characters start a new word. A hyphen or an apostrophe does not, so "o'neil-smith"
// becomes "O'neil-smith".
bool isProperCaseBreak(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\0':
        return true;
    default:
        return false;
    }
}

// The declared size of a text column of CodeTable (0 when it has none).
int columnSize(platform::db::Connection& connection, const QString& column) {
    // Reads the size from the database itself, so the limits follow the table as it stands in the
    // file being used.
    for (const platform::db::ColumnInfo& info : connection.columns(CodeTableName)) {
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return info.definedSize;
    }
    // Callers test for a size above 0 before comparing, so 0 means that no limit is applied.
    return 0;
}

} // namespace

CodeTableService& CodeTables() {
    static CodeTableService service;
    return service;
}

// Lowers every letter that does not start a word: "new YORK" becomes "New York", and an
// abbreviation such as "USA" becomes "Usa".
QString ToProperCase(const QString& text) {
    QString result = text;
    bool upper = true; // the first character, and every one after white space
    // Each character is replaced by exactly one, so the length stays the same. The reference is
    // needed for the change to land in the result.
    for (QChar& c : result) {
        c = upper ? c.toUpper() : c.toLower();
        upper = isProperCaseBreak(c);
    }
    return result;
}

// The number is checked only when a text is converted, so a case change that meets no rows accepts
// any number without an error.
QString ConvertCase(const QString& text, int newCase) {
    switch (newCase) {
    case CodeTableService::UpperCase:
        return text.toUpper();
    case CodeTableService::LowerCase:
        return text.toLower();
    case CodeTableService::ProperCase:
        return ToProperCase(text);
    default:
        throw Error(5, QStringLiteral("Invalid procedure call or argument"));
    }
}

// Adds to the caller's list without emptying it first. Because the list is an argument and not a
// return value, the codes read before a failure stay with the caller, which is how a box can still
// show a partly read list.
void ReadCodeList(platform::db::Connection& connection, const QString& systemType, bool useDescription,
                  QStringList& read) {
    platform::db::Statement statement(
        connection,
        QStringLiteral("Select Code, Description From CodeTable Where SystemType = ? And Active = 1"),
        {systemType});
    // These numbers follow the order of the Select above: 0 is Code, 1 is Description. Change both
    // together.
    const int column = useDescription ? 1 : 0;
    while (statement.step())
        read.append(NullToString(statement.value(column)));
}

int CodeTableService::CodeSize(platform::db::Connection& ADOCon) {
    return columnSize(ADOCon, QStringLiteral("Code"));
}

// Trims the caller's own string, and accepts a blank without asking the database. A removed code
// is not valid here; IsRemovedCode tells it from one the list never had.
bool CodeTableService::IsValidCode(platform::db::Connection& ADOCon, const QString& SystemType,
                                   QString& Code) {
    Code = Code.trimmed();
    if (Code.isEmpty())
        return true;
    platform::db::Statement statement(
        ADOCon, QStringLiteral("Select ID From CodeTable Where Code = ? And SystemType = ? And Active = 1"),
        {Code, SystemType});
    return statement.step();
}

// Matches the same code and list as IsValidCode but takes the rows that are not live. False
// therefore also covers a code with no row at all.
bool CodeTableService::IsRemovedCode(platform::db::Connection& ADOCon, const QString& SystemType,
                                     const QString& Code) {
    platform::db::Statement statement(
        ADOCon, QStringLiteral("Select ID From CodeTable Where Code = ? And SystemType = ? And Active <> 1"),
        {Code.trimmed(), SystemType});
    return statement.step();
}

// Adds a code or makes a removed one live again, and returns true in both cases. The caller's
// strings are rewritten before anything is checked: " NEW york " comes back as "New York", even
// when the call then refuses the text.
bool CodeTableService::QuickAddCode(platform::db::Connection& ADOCon, const QString& SystemType,
                                    QString& Code, QString& Description) {
    Code = ToProperCase(Code.trimmed());
    Description = ToProperCase(Description.trimmed());
    // A blank is no code: there is nothing to add.
    if (Code.isEmpty())
        return false;
    // A text longer than its column is refused as it stands: cutting it would store another code.
    const int codeSize = columnSize(ADOCon, QStringLiteral("Code"));
    const int descriptionSize = columnSize(ADOCon, QStringLiteral("Description"));
    // Measured after trimming, so spaces around the text do not count. With a size of 10, a code
    // of 10 characters passes and one of 11 is refused.
    if (codeSize > 0 && Code.size() > codeSize)
        throw Error(platform::ValidationError,
                    QStringLiteral("'") + Code + QStringLiteral("' was not added: a code may have at most ") +
                        QString::number(codeSize) + QStringLiteral(" characters."));
    if (descriptionSize > 0 && Description.size() > descriptionSize)
        throw Error(platform::ValidationError,
                    QStringLiteral("'") + Code +
                        QStringLiteral("' was not added: its description may have at most ") +
                        QString::number(descriptionSize) + QStringLiteral(" characters."));
    // Active is left out of this search on purpose: a removed code must be found here, or a second
    // row for the same code would be added beside it.
    platform::db::Recordset record(
        ADOCon, QStringLiteral("Select * From CodeTable Where SystemType = ? And Code = ?"),
        {SystemType, Code}, LockType::Pessimistic);
    if (record.eof()) {
        record.addNew();
        record[QStringLiteral("SystemType")] = SystemType;
        record[QStringLiteral("Code")] = Code;
        record[QStringLiteral("Description")] = Description;
        record[QStringLiteral("Active")] = 1;
        record[QStringLiteral("System")] = QStringLiteral("N");
    } else {
        // A removed code comes back as it was stored: its case, description and origin.
        record[QStringLiteral("Active")] = 1;
    }
    // Nothing is stored until this call, for the new row as for the one brought back.
    record.update();
    return true;
}

// The caller learns the result from the recordset: open on the row when the code exists, live or
// removed, and closed when it does not. Failures are passed on with the routine's name in front.
void CodeTableService::RetrieveCodeTableRecord(platform::db::Connection& SQLConnection,
                                               const QString& SystemType, const QString& Code,
                                               platform::db::Recordset& Record, platform::db::LockType lock) {
    platform::passingOn(inService(QStringLiteral("RetrieveCodeTableRecord")), [&] {
        // The query runs on the recordset's own connection, so one bound elsewhere would read a
        // different database from the one the caller named.
        if (&Record.connection() != &SQLConnection)
            throw Error(platform::ProgramError,
                        QStringLiteral("The recordset belongs to another connection."));
        if (Record.isOpen())
            Record.close();
        Record.open(QStringLiteral("Select * From CodeTable Where Code = ? And SystemType = ?"),
                    {Code.trimmed(), SystemType}, lock);
        if (Record.eof())
            Record.close();
    });
}

// Covers the removed codes of the list as well as the live ones, so a code brought back later has
// the new case too. Each row is written before the next one is reached.
void CodeTableService::ChangeCase(platform::db::Connection& ADOCon, const QString& SystemType, int newCase,
                                  bool changeCode, bool changeDesc) {
    platform::passingOn(inService(QStringLiteral("ChangeCase")), [&] {
        platform::db::Recordset rows(ADOCon, QStringLiteral("Select * From CodeTable Where SystemType = ?"),
                                     {SystemType}, LockType::Pessimistic);
        for (; !rows.eof(); rows.moveNext()) {
            if (changeCode)
                rows[QStringLiteral("Code")] =
                    ConvertCase(NullToString(rows.value(QStringLiteral("Code"))), newCase);
            if (changeDesc) {
                const QVariant description = rows.value(QStringLiteral("Description"));
                // A null description stays null instead of being stored as a text.
                if (!description.isNull())
                    rows[QStringLiteral("Description")] = ConvertCase(description.toString(), newCase);
            }
            rows.update();
        }
    });
}

// Table and column names cannot be bound as query parameters, so they have to go into the SQL
// text. Both are first looked up in the database, and its own spelling is then quoted and used,
// not the caller's.
void CodeTableService::ChangeCaseDataTableField(platform::db::Connection& ADOCon, int newCase,
                                                const QString& tableName, const QString& fieldName) {
    platform::passingOn(inService(QStringLiteral("ChangeCaseDataTableField")), [&] {
        // The names come from the caller: only a table and a column that the file has are used.
        const QString table = ADOCon.canonicalTableName(tableName);
        if (table.isEmpty())
            throw Error(platform::dberr::ItemNotFound, QStringLiteral("There is no table '") + tableName +
                                                           QStringLiteral("' in the database."));
        QString column;
        for (const platform::db::ColumnInfo& info : ADOCon.columns(table)) {
            if (info.name.compare(fieldName, Qt::CaseInsensitive) == 0)
                column = info.name;
        }
        if (column.isEmpty())
            throw Error(platform::dberr::ItemNotFound, QStringLiteral("The table '") + table +
                                                           QStringLiteral("' has no column '") + fieldName +
                                                           QStringLiteral("'."));
        const QString quoted = platform::db::quoteIdentifier(column);
        // Rows with a null in the column are left out, so nulls remain null and only existing
        // texts are converted.
        platform::db::Recordset rows(ADOCon,
                                     QStringLiteral("Select * From ") + platform::db::quoteIdentifier(table) +
                                         QStringLiteral(" Where ") + quoted + QStringLiteral(" Is Not Null"),
                                     {}, LockType::Pessimistic);
        for (; !rows.eof(); rows.moveNext()) {
            rows[column] = ConvertCase(NullToString(rows.value(column)), newCase);
            rows.update();
        }
    });
}

namespace {

// Any Active other than 0 counts as active; a null converts to 0 and so reads as inactive.
CodeEntry entryOf(platform::db::Recordset& row) {
    CodeEntry entry;
    entry.id = row.value(QStringLiteral("ID")).toInt();
    entry.code = NullToString(row.value(QStringLiteral("Code")));
    entry.description = NullToString(row.value(QStringLiteral("Description")));
    entry.active = row.value(QStringLiteral("Active")).toInt() != 0;
    return entry;
}

} // namespace

// Returns removed codes too, marked by their active flag, unlike ReadCodeList. The query names no
// order, so callers must not rely on one.
QVector<CodeEntry> ReadCodeEntries(platform::db::Connection& connection, const QString& systemType) {
    platform::db::Recordset rows(
        connection,
        QStringLiteral("Select ID, Code, Description, Active From CodeTable Where SystemType = ?"),
        {systemType});
    QVector<CodeEntry> entries;
    for (; !rows.eof(); rows.moveNext())
        entries.append(entryOf(rows));
    return entries;
}

// An empty result means the list has no row for the code. A removed code still gives an entry,
// with active false.
std::optional<CodeEntry> ReadCodeEntry(platform::db::Connection& connection, const QString& systemType,
                                       const QString& code) {
    platform::db::Recordset row(connection,
                                QStringLiteral("Select * From CodeTable Where Code = ? And SystemType = ?"),
                                {code.trimmed(), systemType});
    if (row.eof())
        return std::nullopt;
    return entryOf(row);
}

// `read` is the entry as it was loaded and `mine` the entry as it should be; without `read` the
// code is a new one. Both texts are checked for length before the row is described, so a refusal
// leaves the table untouched.
rowmerge::Saved SaveCodeEntry(platform::db::Connection& connection, const QString& systemType,
                              const std::optional<CodeEntry>& read, const CodeEntry& mine,
                              const rowmerge::Questions& ask, const rowmerge::Settled& settled) {
    // A text longer than its column is refused as it stands: a cut code would be another code.
    const auto refuseLong = [&](const QString& column, const QString& text, const QString& what) {
        const int size = columnSize(connection, column);
        // Only the trimmed length counts: with a size of 10, ten characters and a trailing space
        // pass.
        if (size > 0 && text.trimmed().size() > size)
            throw Error(platform::ValidationError, what + QStringLiteral(" may have at most ") +
                                                       QString::number(size) +
                                                       QStringLiteral(" characters."));
    };
    refuseLong(QStringLiteral("Code"), mine.code, QStringLiteral("A code"));
    refuseLong(QStringLiteral("Description"), mine.description, QStringLiteral("A description"));
    // For a new code there are no earlier values, so the new ones stand in for them and no field
    // appears changed.
    const CodeEntry asRead = read.value_or(mine);
    rowmerge::RowWrite row;
    row.table = CodeTableName;
    // Found by ID and not by code, because the code itself may be what was edited. A new entry
    // leaves the key empty.
    if (read)
        row.key = {{QStringLiteral("ID"), read->id}};
    // A code this window removes is no question; one removed elsewhere while this window changes it is.
    if (mine.active) {
        row.liveColumn = QStringLiteral("Active");
        row.readLive = asRead.active;
    }
    // The order matters: the lines below reach the Active field by its index, 2.
    row.fields = {
        rowmerge::MakeField(QStringLiteral("Code"), QStringLiteral("Code"), asRead.code, mine.code),
        rowmerge::MakeField(QStringLiteral("Description"), QStringLiteral("Description"), asRead.description,
                            mine.description),
        rowmerge::MakeField(QStringLiteral("Active"), QStringLiteral("Active"), asRead.active ? 1 : 0,
                            mine.active ? 1 : 0, rowmerge::Stored::Value),
    };
    // Brings the stored number to the same 0 or 1 that the field's values use, so a stored -1
    // compares equal to 1 and is not taken for a change.
    row.fields[2].fromRow = [](const QVariant& v) { return QVariant(v.toInt() != 0 ? 1 : 0); };
    // Gives the words for the state, so that a person reads "Active" or "Inactive" and not 1 or 0.
    row.fields[2].shown = [](const QVariant& v) {
        return v.toInt() != 0 ? QStringLiteral("Active") : QStringLiteral("Inactive");
    };
    // These columns are not among the fields compared above. A new row needs SystemType to belong
    // to its list, and "N" is the same System value that QuickAddCode stores.
    row.onAdd = {{QStringLiteral("SystemType"), systemType}, {QStringLiteral("System"), QStringLiteral("N")}};
    return rowmerge::SaveAsking(connection, row, ask, settled);
}

// Needs both values in the key, since the same code may stand in several lists. The code is
// trimmed as in the lookups, so a text with spaces around it names the same row.
rowmerge::Outcome RemoveCodeEntry(platform::db::Connection& connection, const QString& systemType,
                                  const QString& code) {
    rowmerge::RowRemoval row;
    row.table = CodeTableName;
    row.key = {{QStringLiteral("Code"), code.trimmed()}, {QStringLiteral("SystemType"), systemType}};
    row.liveColumn = QStringLiteral("Active");
    return rowmerge::RemoveRow(connection, row);
}
