/*
 * Builds the search conditions of the lookup and writes values into recordset fields. SetADOField
 * picks a setter by the column's type; the string, number, date and time setters first compare the
 * new value with the stored one and leave an equal one untouched. Each setter runs its steps
 * inside a SetterTrap, so a failure tells the field, the step and the value. A search condition
 * comes in two forms, as text with literals and as SQL with bound values, and both check the
 * search type first.
 */
#include "JetUtilities.h"

#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"

using platform::CrLf;
using platform::Error;
using platform::passingOn;
namespace adtype = platform::db::adtype;
namespace fldattr = platform::db::fldattr;

namespace {

// What a failing setter shows of the value; a password never appears.
QString shownValue(const Field& field, const QVariant& value) {
    // The mask goes by the column's name: "password" anywhere in it, in any letter case, hides the
    // value. The five stars are the same for each value, so they do not give away its length.
    if (field.name().contains(QLatin1String("password"), Qt::CaseInsensitive))
        return QStringLiteral("*****");
    return conv::toText(value);
}

// Runs a setter step by step; an error leaves with the field, the step reached and the value.
class SetterTrap {
public:
    SetterTrap(const QString& routine, const Field& field, const QVariant& value)
        : m_routine(routine), m_field(field), m_value(value) {}
    // The step reached, which the setter's body sets before a step that may fail; 0 means the
    // failure came before the first marked step.
    int loc = 0;
    template <typename F> void run(F&& body) {
        // The error is described at the moment it occurs, so the note carries the value loc has
        // then, not the one it had when run was called.
        passingOn([this](const Error& e) { return fail(e); }, body);
    }

private:
    Error fail(const Error& e) const {
        // A validation error leaves as it came, without field, step or value. Other errors get a
        // note such as "(Field LastName) (Loc=4) (Value=Smith)"; when SetADOField has called
        // another setter, the error collects a note from each of the two traps.
        if (e.number() == platform::ValidationError)
            return e;
        return e.prefixed(QStringLiteral("Error In ") + m_routine + CrLf + QStringLiteral(" (Field ") +
                          m_field.name() + QStringLiteral(") ") + QStringLiteral("(Loc=") +
                          QString::number(loc) + QStringLiteral(") ") + QStringLiteral("(Value=") +
                          shownValue(m_field, m_value) + QStringLiteral(") ") + CrLf);
    }
    QString m_routine;
    // Held by reference, so the field must outlive the trap; the setters keep the trap as a local
    // variable, which ensures it. The value is a copy.
    const Field& m_field;
    QVariant m_value;
};

} // namespace

bool DoesTableExist(const QString& tableName, Connection& connection) {
    // A connection in any other state answers false without being asked, so false alone does not
    // prove that the table is missing.
    if (connection.state() != 1)
        return false;
    return passingOn(QStringLiteral("DoesTableExist"), [&] { return connection.tableExists(tableName); });
}

int GetRecordCount(Connection& connection, const QString& tableName, bool activeOnly) {
    return passingOn(QStringLiteral("GetRecordCount"), [&] {
        // The name goes into the statement, so it must be a table the file really has.
        const QString table = connection.canonicalTableName(tableName);
        if (table.isEmpty())
            throw Error(platform::dberr::ItemNotFound,
                        QStringLiteral("The table '%1' does not exist.").arg(tableName));
        QString sql = QStringLiteral("Select Count(*) From ") + platform::db::quoteIdentifier(table);
        if (activeOnly)
            sql += QStringLiteral(" Where Active = 1");
        Recordset rs(connection, sql);
        // A count without grouping gives one row even for an empty table, so there is no test for
        // the end of the recordset.
        return static_cast<int>(rs.field(0).value().toLongLong());
    });
}

bool HasAnyRow(Connection& connection, const QString& tableName) {
    return passingOn(QStringLiteral("HasAnyRow"), [&] {
        const QString table = connection.canonicalTableName(tableName);
        if (table.isEmpty())
            throw Error(platform::dberr::ItemNotFound,
                        QStringLiteral("The table '%1' does not exist.").arg(tableName));
        // The selected value is the constant 1, so a null result can only mean that there was no
        // row.
        return !connection
                    .scalar(
                        QStringLiteral("Select 1 From %1 Limit 1").arg(platform::db::quoteIdentifier(table)))
                    .isNull();
    });
}

QString CreateJETSelectFields(const QStringList& fieldNames) {
    // An empty list has to stop here: the chop below would otherwise cut into the word "Select"
    // itself.
    if (fieldNames.isEmpty())
        throw Error(9, QStringLiteral("Error In CreateJETSelectFields") + CrLf +
                           QStringLiteral("Empty Fields Array") + CrLf +
                           QStringLiteral("Subscript out of range"));
    QString sql = QStringLiteral("Select ");
    for (const QString& name : fieldNames)
        sql += name.trimmed() + QStringLiteral(", ");
    // Takes off the separator after the last name: "ID" and " LastName " give "Select ID,
    // LastName".
    sql.chop(2);
    return sql;
}

// Turns a search text into the literal for a column of the given type. A text or pattern that does
// not read as a date or time is passed on with its quotes doubled rather than refused.
QString FormatADOSearchCriteria(int dataType, const QString& value) {
    return passingOn(QStringLiteral("FormatADOSearchCriteria"), [&]() -> QString {
        const QString escaped = EscapeQuotes(value);
        switch (dataType) {
        case adtype::Date: {
            // The leading space matters: CreateJetSearchString compares with exactly this text to
            // leave out the equals sign.
            if (escaped.isEmpty())
                return QStringLiteral(" Is Null");
            const auto dt = conv::toDateTime(escaped);
            return dt ? conv::formatDate(*dt, QStringLiteral("yyyymmdd")) : escaped;
        }
        case 134: { // a time of day
            const auto dt = conv::toDateTime(escaped);
            return dt ? conv::formatDate(*dt, QStringLiteral("hh:mm")) : escaped;
        }
        // This type alone gets quotation marks: "O'Brien" becomes 'O''Brien'. The types under
        // default go into the statement bare.
        case adtype::VarWChar:
            return QLatin1Char('\'') + escaped + QLatin1Char('\'');
        default:
            return escaped;
        }
    });
}

namespace {
// Lets through 0 to 2 only, so the default branches of the two functions below can stand for
// IsEqualTo.
void checkSearchType(int searchType) {
    if (searchType < StartsWith || searchType > IsEqualTo)
        throw Error(platform::ProgramError, QStringLiteral("New Search Type"));
}
} // namespace

QString CreateJetSearchString(const LookupField& field, const QString& searchText, int searchType) {
    return passingOn(QStringLiteral("CreateJetSearchString"), [&]() -> QString {
        checkSearchType(searchType);
        const QString head = field.FieldName.trimmed() + QLatin1Char(' ');
        const QString text = searchText.trimmed();
        switch (searchType) {
        case StartsWith:
            // For "Smi" in People.LastName this gives: People.LastName  Like 'Smi%'. The wildcard
            // is added before formatting, so that it ends up inside the quotation marks.
            return head + QStringLiteral(" Like ") +
                   FormatADOSearchCriteria(field.DataType, text + QLatin1Char('%'));
        case Contains:
            return head + QStringLiteral(" Like ") +
                   FormatADOSearchCriteria(field.DataType, QLatin1Char('%') + text + QLatin1Char('%'));
        default: {
            const QString criterion = FormatADOSearchCriteria(field.DataType, searchText);
            // Typed text cannot be mistaken for this mark: it is trimmed on the way, so it cannot
            // begin with a space, and text columns add quotation marks. Only an empty search on a
            // date column gets here.
            if (criterion == QLatin1String(" Is Null"))
                return head + QLatin1Char(' ') + criterion;
            return head + QStringLiteral(" = ") + criterion;
        }
        }
    });
}

BoundCondition CreateJetSearchCondition(const LookupField& field, const QString& searchText, int searchType) {
    return passingOn(QStringLiteral("CreateJetSearchString"), [&]() -> BoundCondition {
        checkSearchType(searchType);
        const QString column = field.FieldName.trimmed();
        const QString text = searchText.trimmed();
        // Dates are dealt with first because neither a plain equality nor a pattern on the stored
        // value would find them as the user sees them.
        if (field.DataType == adtype::Date) {
            if (searchType == IsEqualTo) {
                if (text.isEmpty())
                    return {column + QStringLiteral(" Is Null"), {}};
                const auto dt = conv::toDateTime(text);
                if (!dt) // no date: nothing can equal it
                    return {column + QStringLiteral(" = ?"), {text}};
                const QDate day = dt->date();
                // The range takes in the first midnight and leaves out the next: 03/05/2024 finds
                // rows from 03/05/2024 00:00 up to, but not at, 03/06/2024 00:00. A plain equality
                // would miss the rows that carry a time of day.
                return {QStringLiteral("(%1 >= ? And %1 < ?)").arg(column),
                        {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))}};
            }
            // A date matches a pattern by the form in which the lists show it.
            const QString pattern = searchType == StartsWith ? text + QLatin1Char('%')
                                                             : QLatin1Char('%') + text + QLatin1Char('%');
            // Month and day have two digits here, so "03/" finds the dates of March at the start
            // while "3/" does not. A missing date formats to null and matches no pattern, not even
            // the "%" of an empty text.
            return {QStringLiteral("strftime('%m/%d/%Y', %1) Like ?").arg(column), {pattern}};
        }
        // No text to look for: every value matches but a missing one. Said so, the condition leaves
        // the engine free to read the rows in any index's order.
        if (text.isEmpty() && searchType != IsEqualTo)
            return {column + QStringLiteral(" Is Not Null"), {}};
        switch (searchType) {
        case StartsWith:
            return {column + QStringLiteral(" Like ?"), {text + QLatin1Char('%')}};
        case Contains:
            return {column + QStringLiteral(" Like ?"), {QLatin1Char('%') + text + QLatin1Char('%')}};
        default:
            // An equality is not true for a missing value, so an empty text does not find the null
            // rows here, unlike the date branch above.
            return {column + QStringLiteral(" = ?"), {text}};
        }
    });
}

void SetADOField(Field& field, const QVariant& newValue, bool keepEmpty) {
    SetterTrap trap(QStringLiteral("SetADOField"), field, newValue);
    trap.run([&] {
        const QString asText = conv::toText(newValue);
        // A blank value on a column that is already null changes nothing: the column stays null
        // instead of turning into an empty text. This holds for nullable short text only, and
        // keepEmpty switches it off for callers that want the empty text stored.
        if (asText.trimmed().isEmpty() && field.value().isNull() &&
            field.attributes() == fldattr::NullableShortText && !keepEmpty)
            return;
        const int type = field.type();
        switch (type) {
        case adtype::SmallInt:
        case adtype::Integer:
        case adtype::Currency:
            SetADONumber(field, newValue);
            return;
        case adtype::Date: {
            const auto dt = conv::toDateTime(newValue);
            // A value that does not read as a date clears the column instead of raising an error.
            if (!dt) {
                field.setValue(QVariant());
                return;
            }
            const QString general = conv::generalDate(*dt);
            // A value with only a time goes to the setter that compares times; any other is
            // compared as a date. Both take text, which is why the value is formatted first and
            // parsed again there.
            if (conv::isTimeOnly(*dt))
                SetADOTime(field, general);
            else
                SetADODate(field, general);
            return;
        }
        case adtype::Guid:
        case adtype::VarChar:
        case adtype::VarWChar:
        case adtype::LongVarWChar:
            // GUID columns come this way too; SetADOString exempts them from the cut to the
            // column's size.
            SetADOString(field, asText, keepEmpty);
            return;
        default:
            // A column of a kind the program does not write: the save stops rather than go on
            // without the value.
            throw Error(platform::ProgramError,
                        QStringLiteral("New DataType In SetAdoField - ") + QString::number(type));
        }
    });
}

void SetADOString(Field& field, const QString& newText, bool keepEmpty) {
    SetterTrap trap(QStringLiteral("SetADOString"), field, newText);
    trap.run([&] {
        const QString text = newText.trimmed();
        const QVariant current = field.value();
        // The new text is trimmed but the stored one is not, so a stored "Smith " is rewritten as
        // "Smith". A null column skips this test even when the new text is empty, because the
        // steps below decide whether it stays null or becomes an empty text.
        if (!current.isNull() && NullToString(current, false) == text)
            return;
        if (platform::systemServices().isWindowsNT()) {
            trap.loc = 1;
            // An emptied nullable short text goes back to null, unless the caller asks to keep it
            // empty; other columns get the empty text.
            if (text.isEmpty() && field.attributes() == fldattr::NullableShortText && !keepEmpty) {
                trap.loc = 2;
                field.setValue(QVariant());
                return;
            }
            trap.loc = 3;
            const int size = field.definedSize();
            const int type = field.type();
            // A size of zero or less means no limit. Text that is too long is cut without an
            // error: with a size of 10, "Christopher" is stored as "Christophe".
            if (size > 0 && text.size() > size && type != adtype::Guid) {
                trap.loc = 4;
                field.setValue(text.left(size));
            } else {
                trap.loc = 5;
                field.setValue(text);
            }
            return;
        }
        trap.loc = 6;
        // Where isWindowsNT says no, the cut is the same but GUID columns have no exemption, and
        // keepEmpty and the column's attributes play no part.
        const int size = field.definedSize();
        if (size > 0 && text.size() > size) {
            trap.loc = 7;
            field.setValue(text.left(size));
        } else if (text.isEmpty()) {
            trap.loc = 9;
            // On this branch an empty text is stored as a single space, not as null or an empty
            // text.
            field.setValue(QStringLiteral(" "));
        } else {
            trap.loc = 8;
            field.setValue(text);
        }
    });
}

void SetADONumber(Field& field, const QVariant& newValue) {
    SetterTrap trap(QStringLiteral("SetADONumber"), field, newValue);
    trap.run([&] {
        QVariant value = newValue;
        // Only a value with a dollar sign is parsed here, and it has to read as a number. Any
        // other value reaches the field in the type it came in.
        if (conv::toText(value).contains(QLatin1Char('$'))) {
            const auto number = conv::parseNumber(conv::toText(value));
            if (!number)
                throw Error(platform::dberr::TypeMismatch, QStringLiteral("Type mismatch"));
            value = QVariant(static_cast<double>(static_cast<float>(*number)));
        }
        const QVariant current = field.value();
        // The null test must come first: NullToString turns null into "0", so without it a 0
        // written to an empty column would pass for unchanged and not be stored.
        if (!current.isNull() && conv::toText(value) == NullToString(current, true))
            return;
        trap.loc = 1;
        field.setValue(value);
    });
}

void SetADODate(Field& field, const QString& newText) {
    SetterTrap trap(QStringLiteral("SetADODate"), field, newText);
    trap.run([&] {
        const QVariant current = field.value();
        const auto currentDate = conv::toDateTime(current);
        const QString currentText = currentDate ? conv::formatDate(*currentDate, QStringLiteral("MM/dd/yyyy"))
                                                : NullToString(current, false);
        // Unchanged means the same text in the form with two-digit month and day: for a stored
        // March 5, "03/05/2024" returns here, while "3/5/2024" is parsed and written again. The
        // stored time of day is left out of the comparison. An empty text on a null column also
        // returns here.
        if (newText == currentText)
            return;
        trap.loc = 1;
        const auto dt = conv::toDateTime(newText);
        // A text that does not read as a date clears the column.
        field.setValue(dt ? QVariant(*dt) : QVariant());
    });
}

void SetADOTime(Field& field, const QString& newText) {
    SetterTrap trap(QStringLiteral("SetADOTime"), field, newText);
    trap.run([&] {
        const auto dt = conv::toDateTime(newText);
        const auto currentDt = conv::toDateTime(field.value());
        const QString newTime = dt ? conv::formatDate(*dt, QStringLiteral("HH:mm:ss")) : newText;
        const QString currentTime = currentDt ? conv::formatDate(*currentDt, QStringLiteral("HH:mm:ss"))
                                              : NullToString(field.value(), false);
        // Both sides are brought to the same 24-hour form, so "2:30 PM" equals a stored 14:30:00,
        // and a difference in the date part alone is not written. When a side does not read as a
        // time, its plain text is compared.
        if (newTime == currentTime)
            return;
        trap.loc = 1;
        field.setValue(dt ? QVariant(*dt) : QVariant());
    });
}

QString NullToString(const QVariant& value, bool zeroForNull) {
    // An invalid variant and a typed null count alike. The "0" is for number columns, where a
    // missing value is to read as zero.
    if (!value.isValid() || value.isNull())
        return zeroForNull ? QStringLiteral("0") : QString();
    return conv::toText(value);
}

QString NullToTrimmedString(const QVariant& value, bool zeroForNull) {
    if (!value.isValid() || value.isNull())
        return zeroForNull ? QStringLiteral("0") : QString();
    return conv::toText(value).trimmed();
}

void CloseRecordset(Recordset& recordset) {
    if (recordset.state() != 1)
        return;
    // A pending edit is given up before closing. Past the end there is no current row whose edit
    // could be cancelled.
    if (!recordset.eof() && recordset.editMode() != platform::db::EditMode::None)
        recordset.cancelUpdate();
    recordset.close();
}

QString EscapeQuotes(const QString& text) {
    // The trimming is part of the contract: CreateJetSearchString hands over its search text
    // untrimmed for an equality. " O'Neil " gives O''Neil.
    QString result = text.trimmed();
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}
