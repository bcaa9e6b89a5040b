#pragma once

#include "ThreadConnection.h"
#include "platform/system/Error.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace reportfunctions {

// A currency value: fixed point with four decimals, held as ten-thousandths.
using Currency = std::int64_t;
Currency toCurrency(double amount);

// The one public class of the library: the functions report formulas call. No function raises an
// error to its caller; each returns a fixed error value, and most show one box per instance and
// function. Parameters passed by reference are those a function may write back to its caller.
class Ufx {
public:
    explicit Ufx(MessageSink showMessage);

    QString FormatPhone(QString& PhoneFormat, QString& Phone);
    QString FormatZip(const QString& Zip);
    QString FormatSS(const QString& SSNumber);
    QString FormatName(const QString& First, QString& Middle, QString& Last, bool& FML);
    QString FormatAddress(const QString& Address1, QString& Address2, QString& City, QString& State,
                          QString& Zip, bool& MultiLine);
    QString FormatAddress2(const QString& Address1, QString& Address2, QString& Address3, QString& City,
                           QString& State, QString& Zip, bool& MultiLine);
    QString FormatMinutes(std::int32_t Minutes);

    QString LastModified(const QString& TargetDB, const QString& TableName, std::int32_t& PeopleID);
    QString LastModifiedCaseClient(const QString& TargetDB, const QString& Category, std::int32_t& PeopleID);
    QString LastPaymentDate(const QString& TargetDB, std::int32_t& PeopleID);
    Currency LastPaymentAmt(const QString& TargetDB, std::int32_t& PeopleID);
    Currency CreditAmount(const QString& TargetDB, std::int32_t& PeopleID);
    Currency CreditAmountRetainer(const QString& TargetDB, std::int32_t& PeopleID);
    Currency PrevBalDue(const QString& TargetDB, std::int32_t& PeopleID, std::int32_t& InvNum);
    QString PrevInvDateEntered(const QString& TargetDB, std::int32_t& PeopleID, std::int32_t& InvNum);
    Currency AgedInvBalances(const QString& TargetDB, std::int32_t& PeopleID, std::int16_t& StartDays,
                             std::int16_t& EndDays);
    std::int32_t PymtCountByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QString& StartDateTime,
                                      QString& EndDateTime);
    Currency InvoiceBalance(const QString& TargetDB, std::int32_t& InvNum);
    Currency InvoiceFee(const QString& TargetDB, std::int32_t& InvNum);
    QString LTCBenefitTypeEnabledYN(const QString& TargetDB, std::int32_t& PeopleID, QString& BenefitType);
    // An invalid date stands for an empty one.
    Currency PymtsByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                              QDateTime& EndDate, QString& ProvCode);
    Currency WOffsByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                              QDateTime& EndDate, QString& ProvCode);
    Currency FeesByDateRange(const QString& TargetDB, std::int32_t& PeopleID, QDateTime& StartDate,
                             QDateTime& EndDate, QString& ProvCode);
    QString GetDateFormat();

private:
    // The functions that report their errors in a box, each with its own once-per-instance flag.
    enum BoxedFunction {
        fnFormatPhone,
        fnLastPaymentDate,
        fnLastPaymentAmt,
        fnCreditAmount,
        fnCreditAmountRetainer,
        fnPrevBalDue,
        fnPrevInvDateEntered,
        fnAgedInvBalances,
        fnPymtCountByDateRange,
        fnInvoiceBalance,
        fnInvoiceFee,
        fnLTCBenefitTypeEnabledYN,
        fnPymtsByDateRange,
        fnWOffsByDateRange,
        fnFeesByDateRange,
        fnGetDateFormat,
        BoxedFunctionCount
    };

    // Runs `body`; on an error shows the function's box unless this instance showed it already,
    // and returns `errorValue`.
    template <typename T, typename F>
    T trapped(BoxedFunction function, const QString& name, const T& errorValue, F&& body);
    // Runs `body`; on an error returns "Error in CRUFLKV.DLL" without a box.
    template <typename F> QString trappedQuietly(F&& body);

    void showOnce(BoxedFunction function, const QString& name, const platform::Error& error);
    bool connect(const QString& TargetDB);
    QString lastChange(const QString& sql, const QVariantList& params);
    Currency sumOf(const QString& sql, const QVariantList& params);
    Currency sumByDateRange(const QString& head, const QString& dateColumn, std::int32_t PeopleID,
                            const QDateTime& StartDate, const QDateTime& EndDate, const QString& ProvCode);

    MessageSink m_showMessage;
    std::array<bool, BoxedFunctionCount> m_errorShown{};
};

} // namespace reportfunctions
