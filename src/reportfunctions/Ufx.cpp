/*
 * Formats names, addresses and numbers for reports and looks up dates, sums and counts in the
 * database named by each call. Every look-up takes the same path: a trapping wrapper runs the
 * body, an empty path or failed connection ends it with an empty text or 0, and only then does a
 * query run on the calling thread's connection. Exceptions from a body become a fixed error value;
 * the functions run through trapped also show one box each, remembered in m_errorShown. Amounts
 * are added and returned as Currency, whole ten-thousandths.
 */
#include "Ufx.h"

#include "LibraryRoutines.h"
#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"

#include <QDate>
#include <cmath>

namespace reportfunctions {

using platform::CrLf;
using platform::Error;
using platform::db::LockType;
using platform::db::Recordset;

namespace {

// Used when the caller gives no pattern; ten digits fill its ten places.
const QString DefaultPhonePattern = QStringLiteral("(@@@) @@@-@@@@");
// A line break inside report text.
const QString LineBreak = QStringLiteral("\n");
// A start date on or before this day puts no date condition on the sums by date range.
const QDate NoDateBefore(2001, 1, 1);

// The person and the care provider are columns of ActivityLog, so payments reach them through this
// join. The blank at the end lets callers add their WHERE directly.
const QString PaymentJoin =
    QStringLiteral("FROM Payment INNER JOIN ActivityLog ON Payment.ActivityLogGUID = ActivityLog.GUID ");

// Leading and trailing blanks removed; other white space (line breaks) stays.
QString trimBlanks(const QString& text) {
    // A text of blanks only moves first up to the end and gives an empty text.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// Brings its own leading blank, so callers simply append it: "B" gives " B.", "Bea" gives " Bea",
// and an empty name adds nothing.
QString middleName(const QString& Middle) {
    if (Middle.size() == 1)
        return QLatin1Char(' ') + Middle + QLatin1Char('.');
    if (Middle.size() > 1)
        return QLatin1Char(' ') + Middle;
    return {};
}

QString zipText(const QString& Zip) {
    const QString zip = trimBlanks(Zip);
    // Only nine characters are split: "123456789" becomes "12345-6789". A five-digit zip, or one
    // that already has its dash and so ten characters, goes through unchanged.
    if (zip.size() == 9 && conv::leadingNumber(zip) > 0)
        return zip.left(5) + QLatin1Char('-') + zip.right(4);
    return zip;
}

// The address lines, then the city, state and zip; on several lines empty parts are left out, on
// one line every part keeps its separators and only the ends are trimmed.
QString addressText(const QStringList& lines, const QString& City, const QString& State, const QString& Zip,
                    bool multiLine) {
    // With lines "A" and "", city "B", state "C" and zip "12345", several lines give "A", a line
    // break and "B, C 12345". One line gives "A  B, C  12345", where the empty second line still
    // adds its blank.
    const QString zip = zipText(Zip);
    QString address;
    if (multiLine) {
        for (const QString& line : lines) {
            if (!line.isEmpty())
                address += line + LineBreak;
        }
        address += City;
        if (!State.isEmpty())
            address += QStringLiteral(", ") + State;
        if (!zip.isEmpty())
            address += QLatin1Char(' ') + zip;
        return address;
    }
    for (const QString& line : lines)
        address += line + QLatin1Char(' ');
    address += City;
    if (!State.isEmpty())
        address += QStringLiteral(", ") + State;
    address += QStringLiteral("  ") + zip;
    return trimBlanks(address);
}

// In this form the order of the texts is the order of the moments, so SQL can compare dates as
// text.
QString storage(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// No row gives an invalid value, which dateFromField and amountFromField treat like a database
// null. A look-up that finds nothing therefore ends as no date or as 0 and not as an error.
QVariant firstValue(const QString& sql, const QVariantList& params) {
    Recordset rs(threadConnection(), sql, params, LockType::ReadOnly);
    if (rs.eof())
        return {};
    return rs.field(0).value();
}

QString boxText(const QString& name, const Error& error) {
    return name + CrLf + QString::number(error.number()) + CrLf + error.description();
}

// A platform error keeps its own number for the box; any other exception is reported under the
// general program error.
Error asError(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return *error;
    return Error(platform::ProgramError, QString::fromLocal8Bit(e.what()));
}

} // namespace

// Rounds to the nearest ten-thousandth, because a double seldom holds a decimal amount exactly:
// 12.345 becomes 123450. The error value -0.01 becomes -100.
Currency toCurrency(double amount) {
    return static_cast<Currency>(std::llround(amount * 10000.0));
}

// The sink may be empty; it is tested before each use, here and in ConnectToDB.
Ufx::Ufx(MessageSink showMessage) : m_showMessage(std::move(showMessage)) {}

// Runs the body and replaces anything it throws with errorValue, after offering the error to
// showOnce. The second handler is for things thrown that are not standard exceptions. Changes the
// body made to by-reference arguments before it failed are not undone.
template <typename T, typename F>
T Ufx::trapped(BoxedFunction function, const QString& name, const T& errorValue, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        showOnce(function, name, asError(e));
    } catch (...) {
        showOnce(function, name, Error(platform::ProgramError, QStringLiteral("Unexpected error.")));
    }
    return errorValue;
}

// The memory is kept for each function and each Ufx, so a report that fails on a thousand rows
// shows one box, while another function can still show its own.
void Ufx::showOnce(BoxedFunction function, const QString& name, const Error& error) {
    if (m_errorShown[function])
        return;
    // Set before the box is shown, so a sink that throws or calls back into the same function does
    // not bring the box up again.
    m_errorShown[function] = true;
    if (m_showMessage)
        m_showMessage(LibraryTitle, boxText(name, error), 0);
}

// For functions whose error text in the report is the only sign of failure. The connection box can
// still appear from inside the body, since connect passes the message sink on.
template <typename F> QString Ufx::trappedQuietly(F&& body) {
    try {
        return body();
    } catch (...) {
        return LibraryErrorText;
    }
}

bool Ufx::connect(const QString& TargetDB) {
    return ConnectToDB(TargetDB, m_showMessage);
}

// ---- Formatting ----

QString Ufx::FormatPhone(QString& PhoneFormat, QString& Phone) {
    return trapped(fnFormatPhone, QStringLiteral("FormatPhone"), QString(), [&] {
        // Keeps a phone that already has dashes or brackets from being formatted twice. An empty
        // phone also leaves here, as it does not read as a number.
        if (!readsAsNumber(Phone))
            return Phone;
        if (PhoneFormat.isEmpty()) {
            // Goes into the caller's variable, so a caller that passes the same variable again has
            // a pattern then and takes the longer path below.
            PhoneFormat = DefaultPhonePattern;
            return formatPlaceholders(Phone, PhoneFormat);
        }
        // Also changes the caller's variable. Passed in again, the phone still reads as a number,
        // because blanks around the digits are allowed.
        Phone += QString(30, QLatin1Char(' '));
        QString pattern = PhoneFormat;
        pattern.replace(QLatin1Char('#'), QLatin1Char('@'));
        QString result = formatPlaceholders(Phone, pattern);
        // The padding may leave the result longer than the pattern. Each "#" was replaced by one
        // "@", so the given pattern still has the right length to cut to.
        if (result.size() > PhoneFormat.size())
            result.truncate(PhoneFormat.size());
        return result;
    });
}

QString Ufx::FormatZip(const QString& Zip) {
    return trappedQuietly([&] { return zipText(Zip); });
}

QString Ufx::FormatSS(const QString& SSNumber) {
    return trappedQuietly([&] {
        const QString number = trimBlanks(SSNumber);
        // Text of another length is shown trimmed, without dashes.
        if (number.size() != 9)
            return number;
        // Nine digits pass through DecryptSSN unchanged and nine stored letters become digits, so
        // both kinds end in the 3-2-4 grouping. Nine characters it cannot read raise, and the
        // report shows the library's error text.
        const QString digits = DecryptSSN(number);
        return digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
    });
}

QString Ufx::FormatName(const QString& First, QString& Middle, QString& Last, bool& FML) {
    return trappedQuietly([&] {
        QString name;
        // With first "A", middle "B" and last "C", true gives "A B. C" and false gives "C, A B.".
        if (FML)
            name = trimBlanks(First + middleName(Middle) + QLatin1Char(' ') + Last);
        else
            name = Last + QStringLiteral(", ") + First + middleName(Middle);
        // Only the first form can come out empty, when all three parts are; the other keeps at
        // least its comma.
        return name.isEmpty() ? QStringLiteral(" ") : name;
    });
}

QString Ufx::FormatAddress(const QString& Address1, QString& Address2, QString& City, QString& State,
                           QString& Zip, bool& MultiLine) {
    return trappedQuietly([&] { return addressText({Address1, Address2}, City, State, Zip, MultiLine); });
}

QString Ufx::FormatAddress2(const QString& Address1, QString& Address2, QString& Address3, QString& City,
                            QString& State, QString& Zip, bool& MultiLine) {
    return trappedQuietly([&] {
        return addressText({Address1, Address2, Address3}, City, State, Zip, MultiLine);
    });
}

QString Ufx::FormatMinutes(std::int32_t Minutes) {
    return trappedQuietly([&] {
        // Widened so that subtracting 59 below cannot overflow for the smallest 32-bit value.
        const std::int64_t minutes = Minutes;
        // Rounds down for negative values too, which keeps the rest between 0 and 59. 125 gives "2
        // hr 05 mn"; -1 gives (-1 - 59) / 60 = -1 hours and a rest of 59, so "-1 hr 59 mn".
        const std::int64_t hours = (minutes >= 0 ? minutes : minutes - 59) / 60;
        const std::int64_t rest = minutes - hours * 60;
        return QString::number(hours) + QStringLiteral(" hr ") +
               QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')) + QStringLiteral(" mn");
    });
}

// ---- Look-ups ----

QString Ufx::lastChange(const QString& sql, const QVariantList& params) {
    // The statement must yield the entry date first and the change date second. Max without
    // matching rows still yields one row, with both columns null, and the result is then an empty
    // text.
    Recordset rs(threadConnection(), sql, params, LockType::ReadOnly);
    if (rs.eof())
        return {};
    const auto entered = dateFromField(rs.field(0).value());
    const auto modified = dateFromField(rs.field(1).value());
    std::optional<QDateTime> latest = entered;
    // A record that was never modified counts by its entry date, and one without an entry date by
    // its change.
    if (modified && (!entered || *modified > *entered))
        latest = modified;
    rs.close();
    return latest ? latest->date().toString(GetDateFormat()) : QString();
}

QString Ufx::LastModified(const QString& TargetDB, const QString& TableName, std::int32_t& PeopleID) {
    return trappedQuietly([&]() -> QString {
        // An empty path means there is no database to ask: the result is empty and no box appears,
        // unlike a path that fails to open. The other look-ups start with the same test.
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return {};
        // The name reaches the statement only as one of the file's own tables.
        const QString table = threadConnection().canonicalTableName(TableName);
        if (table.isEmpty())
            throw Error(platform::dberr::ItemNotFound,
                        QStringLiteral("The table '%1' does not exist.").arg(TableName));
        // A table name cannot be bound as a parameter, so it is quoted into the statement; the
        // person stays a bound value.
        return lastChange(QStringLiteral("SELECT Max(DateEntered), Max(DateModified) FROM ") +
                              platform::db::quoteIdentifier(table) + QStringLiteral(" WHERE PeopleID = ?"),
                          {PeopleID});
    });
}

QString Ufx::LastModifiedCaseClient(const QString& TargetDB, const QString& Category,
                                    std::int32_t& PeopleID) {
    return trappedQuietly([&]() -> QString {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return {};
        return lastChange(QStringLiteral("SELECT Max(DateEntered), Max(DateModified) FROM CaseClientContact "
                                         "WHERE PeopleID = ? AND Category = ? COLLATE NOCASE"),
                          {PeopleID, Category});
    });
}

QString Ufx::LastPaymentDate(const QString& TargetDB, std::int32_t& PeopleID) {
    return trapped(fnLastPaymentDate, QStringLiteral("LastPaymentDate"), LibraryErrorText, [&]() -> QString {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return {};
        // Payments of zero or less are left out, so a reversal does not count as the last payment.
        const auto paid = dateFromField(firstValue(
            QStringLiteral("SELECT Max(Payment.PaymentDate) ") + PaymentJoin +
                QStringLiteral("WHERE ActivityLog.Active = 1 AND Payment.Active = 1 AND Payment.Payment > 0 "
                               "AND ActivityLog.PeopleID = ?"),
            {PeopleID}));
        return paid ? paid->date().toString(GetDateFormat()) : QString();
    });
}

Currency Ufx::LastPaymentAmt(const QString& TargetDB, std::int32_t& PeopleID) {
    // The error value of -0.01 tells a failed look-up from a true 0, which also stands for no
    // payment or no connection.
    return trapped(fnLastPaymentAmt, QStringLiteral("LastPaymentAmt"), toCurrency(-0.01), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        // Only the first row is read, and the descending order makes it the latest payment. Among
        // several payments on that latest date, the statement does not fix which one comes first.
        return toCurrency(amountFromField(firstValue(
            QStringLiteral("SELECT Payment.Payment ") + PaymentJoin +
                QStringLiteral("WHERE ActivityLog.Active = 1 AND Payment.Active = 1 AND Payment.Payment > 0 "
                               "AND ActivityLog.PeopleID = ? ORDER BY Payment.PaymentDate DESC"),
            {PeopleID})));
    });
}

// Sum over no rows is null, which amountFromField reads as 0.
Currency Ufx::sumOf(const QString& sql, const QVariantList& params) {
    return toCurrency(amountFromField(firstValue(sql, params)));
}

Currency Ufx::CreditAmount(const QString& TargetDB, std::int32_t& PeopleID) {
    return trapped(fnCreditAmount, QStringLiteral("CreditAmount"), toCurrency(-0.01), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        return sumOf(QStringLiteral("SELECT Sum(Balance) FROM Credit WHERE Active = 1 AND PeopleID = ?"),
                     {PeopleID});
    });
}

Currency Ufx::CreditAmountRetainer(const QString& TargetDB, std::int32_t& PeopleID) {
    return trapped(fnCreditAmountRetainer, QStringLiteral("CreditAmountRetainer"), toCurrency(-0.01),
                   [&]() -> Currency {
                       if (TargetDB.isEmpty() || !connect(TargetDB))
                           return 0;
                       // The sum of CreditAmount narrowed to retainer credits, so this amount is
                       // part of that one and not an addition to it.
                       return sumOf(QStringLiteral("SELECT Sum(Balance) FROM Credit WHERE Active = 1 AND "
                                                   "Retainer = 1 AND PeopleID = ?"),
                                    {PeopleID});
                   });
}

Currency Ufx::PrevBalDue(const QString& TargetDB, std::int32_t& PeopleID, std::int32_t& InvNum) {
    return trapped(fnPrevBalDue, QStringLiteral("PrevBalDue"), toCurrency(-0.01), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        // Strictly below, so the given invoice itself is not counted. The values are listed in the
        // order of the question marks, invoice first, which is not the order of the function's
        // arguments.
        return sumOf(QStringLiteral("SELECT Sum(Balance) FROM ActivityLog WHERE Active = 1 AND InvoiceNumber "
                                    "IS NOT NULL AND InvoiceNumber < ? AND PeopleID = ?"),
                     {InvNum, PeopleID});
    });
}

QString Ufx::PrevInvDateEntered(const QString& TargetDB, std::int32_t& PeopleID, std::int32_t& InvNum) {
    return trapped(fnPrevInvDateEntered, QStringLiteral("PrevInvDateEntered"), QString(), [&]() -> QString {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return {};
        const auto entered = dateFromField(
            firstValue(QStringLiteral("SELECT Max(DateEntered) FROM Invoice WHERE Status = 1 AND "
                                      "InvoiceNumber < ? AND PeopleID = ?"),
                       {InvNum, PeopleID}));
        // Shown by NullToString and not by GetDateFormat: the system's short date, with the time
        // added when it is not midnight.
        return entered ? NullToString(*entered) : QString();
    });
}

Currency Ufx::AgedInvBalances(const QString& TargetDB, std::int32_t& PeopleID, std::int16_t& StartDays,
                              std::int16_t& EndDays) {
    return trapped(
        fnAgedInvBalances, QStringLiteral("AgedInvBalances"), toCurrency(-0.01), [&]() -> Currency {
            if (TargetDB.isEmpty() || !connect(TargetDB))
                return 0;
            // The age counts calendar days from the invoice's day to today, as a day difference does.
            const QDate today = QDate::currentDate();
            // The balances are read row by row, and each is rounded to Currency before it is
            // added, so the total is an exact integer sum.
            Recordset rs(threadConnection(),
                         QStringLiteral("SELECT Balance, InvoiceDate FROM ActivityLog WHERE Active = 1 AND "
                                        "InvoiceDate IS NOT NULL AND PeopleID = ?"),
                         {PeopleID}, LockType::ReadOnly);
            Currency total = 0;
            for (; !rs.eof(); rs.moveNext()) {
                const auto invoiced = dateFromField(rs.field(1).value());
                // Dereferenced without a test because the statement excludes null dates, the one
                // case in which dateFromField returns nothing. A date it cannot read raises and
                // fails the whole sum.
                const qint64 age = invoiced->date().daysTo(today);
                // The start is included and the end is not, so 30 to 60 takes ages 30 through 59
                // and neighbouring ranges never count an invoice twice. An invoice dated in the
                // future has a negative age.
                if (age >= StartDays && age < EndDays)
                    total += toCurrency(amountFromField(rs.field(0).value()));
            }
            return total;
        });
}

std::int32_t Ufx::PymtCountByDateRange(const QString& TargetDB, std::int32_t& PeopleID,
                                       QString& StartDateTime, QString& EndDateTime) {
    return trapped(
        fnPymtCountByDateRange, QStringLiteral("PymtCountByDateRange"), std::int32_t(-1),
        [&]() -> std::int32_t {
            if (TargetDB.isEmpty() || !connect(TargetDB))
                return 0;
            // Raises for any text that dateFromText does not take, an empty one included, so both
            // ends of the range must be given; the function then returns -1.
            auto dateOf = [](const QString& text) {
                const auto when = dateFromText(text);
                if (!when)
                    throw Error(platform::dberr::SyntaxError,
                                QStringLiteral("Syntax error in date in query expression "
                                               "'#%1#'.")
                                    .arg(text));
                return *when;
            };
            const QDateTime from = dateOf(StartDateTime);
            const QDateTime to = dateOf(EndDateTime);
            // The start is excluded and the end included, so ranges that share a boundary moment
            // count a payment there once. SQL's datetime() brings the stored date into the form
            // that storage() writes, which makes the text comparison valid.
            const QVariant count = firstValue(
                QStringLiteral("SELECT Count(*) ") + PaymentJoin +
                    QStringLiteral("WHERE Payment.Active = 1 AND datetime(Payment.DateEntered) > ? "
                                   "AND datetime(Payment.DateEntered) <= ? AND "
                                   "ActivityLog.PeopleID = ?"),
                {storage(from), storage(to), PeopleID});
            return static_cast<std::int32_t>(amountFromField(count));
        });
}

Currency Ufx::InvoiceBalance(const QString& TargetDB, std::int32_t& InvNum) {
    return trapped(fnInvoiceBalance, QStringLiteral("InvoiceBalance"), toCurrency(-0.01), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        // The invoice number alone selects the rows; no person is asked for.
        return sumOf(
            QStringLiteral("SELECT Sum(Balance) FROM ActivityLog WHERE Active = 1 AND InvoiceNumber = ?"),
            {InvNum});
    });
}

Currency Ufx::InvoiceFee(const QString& TargetDB, std::int32_t& InvNum) {
    return trapped(fnInvoiceFee, QStringLiteral("InvoiceFee"), toCurrency(-0.01), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        return sumOf(
            QStringLiteral("SELECT Sum(Fee) FROM ActivityLog WHERE Active = 1 AND InvoiceNumber = ?"),
            {InvNum});
    });
}

QString Ufx::LTCBenefitTypeEnabledYN(const QString& TargetDB, std::int32_t& PeopleID, QString& BenefitType) {
    return trapped(fnLTCBenefitTypeEnabledYN, QStringLiteral("LTCBenefitTypeEnabledYN"),
                   QStringLiteral("Error"), [&]() -> QString {
                       if (TargetDB.isEmpty() || !connect(TargetDB))
                           return {};
                       const QVariant enabled =
                           firstValue(QStringLiteral("SELECT Enabled FROM LTCBenefit WHERE PeopleID = ? AND "
                                                     "BenefitType = ? COLLATE NOCASE"),
                                      {PeopleID, BenefitType});
                       // A person without such a benefit row reads as 0 and so gives "No", the
                       // same as a disabled one.
                       return amountFromField(enabled) == 1.0 ? QStringLiteral("Yes") : QStringLiteral("No");
                   });
}

// Appends its conditions to head with AND, so head must already have a WHERE and must include
// ActivityLog. Each condition adds its values right after its text, which keeps params in the
// order of the question marks.
Currency Ufx::sumByDateRange(const QString& head, const QString& dateColumn, std::int32_t PeopleID,
                             const QDateTime& StartDate, const QDateTime& EndDate, const QString& ProvCode) {
    QString sql = head;
    QVariantList params;
    // Without a start date after 2001-01-01 the end date is ignored as well, and the sum covers
    // all dates.
    if (StartDate.isValid() && StartDate.date() > NoDateBefore) {
        // Only the day of the stored date counts; the range's own times stay as given.
        const QString day = QStringLiteral("(date(%1) || ' 00:00:00')").arg(dateColumn);
        sql += QStringLiteral(" AND ") + day + QStringLiteral(" >= ? AND ") + day + QStringLiteral(" <= ?");
        // A missing end is bound as null. No comparison with null is true, so no row matches and
        // the sum is 0.
        params << storage(StartDate) << (EndDate.isValid() ? QVariant(storage(EndDate)) : QVariant());
    }
    // Zero or a negative number asks for all persons.
    if (PeopleID > 0) {
        sql += QStringLiteral(" AND ActivityLog.PeopleID = ?");
        params << PeopleID;
    }
    if (!ProvCode.isEmpty()) {
        sql += QStringLiteral(" AND ActivityLog.CareProviderID = ? COLLATE NOCASE");
        params << ProvCode;
    }
    return sumOf(sql, params);
}

Currency Ufx::PymtsByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                               QDateTime& EndDate, QString& ProvCode) {
    // The sums by date range use -1 as their error value, not the -0.01 of the other amounts.
    // Unlike LastPaymentAmt, this sum takes in payments of zero or less and does not ask whether
    // the activity is active.
    return trapped(fnPymtsByDateRange, QStringLiteral("PymtsByDateRange"), toCurrency(-1), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        return sumByDateRange(QStringLiteral("SELECT Sum(Payment.Payment) ") + PaymentJoin +
                                  QStringLiteral("WHERE Payment.Active = 1"),
                              QStringLiteral("Payment.PaymentDate"), PeopleID, StartDate, EndDate, ProvCode);
    });
}

Currency Ufx::WOffsByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                               QDateTime& EndDate, QString& ProvCode) {
    return trapped(fnWOffsByDateRange, QStringLiteral("WOffsByDateRange"), toCurrency(-1), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        // WriteOff stays unqualified: whichever of the two tables holds it.
        return sumByDateRange(QStringLiteral("SELECT Sum(WriteOff) ") + PaymentJoin +
                                  QStringLiteral("WHERE Payment.Active = 1"),
                              QStringLiteral("Payment.PaymentDate"), PeopleID, StartDate, EndDate, ProvCode);
    });
}

Currency Ufx::FeesByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                              QDateTime& EndDate, QString& ProvCode) {
    return trapped(fnFeesByDateRange, QStringLiteral("FeesByDateRange"), toCurrency(-1), [&]() -> Currency {
        if (TargetDB.isEmpty() || !connect(TargetDB))
            return 0;
        // Fees are taken from the activities themselves, so there is no join with payments and the
        // range applies to the activity's date.
        return sumByDateRange(QStringLiteral("SELECT Sum(Fee) FROM ActivityLog WHERE ActivityLog.Active = 1"),
                              QStringLiteral("ActivityDate"), PeopleID, StartDate, EndDate, ProvCode);
    });
}

QString Ufx::GetDateFormat() {
    // Traps its own errors instead of using trapped, because a failure still yields a usable
    // format and the box has its own text and no caption. lastChange and LastPaymentDate call this
    // too, so the box may first appear from there.
    try {
        const auto dayFirst = systemDayFirst();
        if (!dayFirst)
            throw Error(platform::ProgramError,
                        QStringLiteral("The system's short date format names neither a day nor a month."));
        // Only the order of day and month is taken from the system, not its separators. A pattern
        // that starts with the year gives the month-first form.
        return *dayFirst ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy");
    } catch (const std::exception& e) {
        if (!m_errorShown[fnGetDateFormat]) {
            m_errorShown[fnGetDateFormat] = true;
            if (m_showMessage)
                m_showMessage(QString(),
                              QStringLiteral("Error Determining Date Format - Defaulting to 'MM/dd/yyyy'.") +
                                  CrLf + QStringLiteral("Error Message - ") + asError(e).description(),
                              64);
        }
        return QStringLiteral("MM/dd/yyyy");
    }
}

} // namespace reportfunctions
