// The C surface through which the report engine loads this library: what it is, its instances,
// and its methods by number. Nothing thrown inside ever leaves through here.

#include "Ufx.h"
#include "platform/printengine/FunctionLibraryAbi.h"
#include "platform/system/Conversions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <atomic>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

// Unmangled C names with default visibility let the host look these functions up by plain name,
// even when the rest of the library is built with hidden symbols.
#define KVFN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using reportfunctions::Currency;
using reportfunctions::Ufx;

// Instances created and not yet destroyed, over all threads. kvfn_can_unload answers from it; it
// is atomic so that creates and destroys on different threads still add up.
std::atomic<int> liveInstances{0};

// What one handle of the host stands for: the host's callback, the functions with their memory of
// boxes already shown, and the buffers behind texts handed out. The callback given to ufx captures
// this, so an Instance must stay at its address; kvfn_create allocates it and only its pointer
// travels.
struct Instance {
    // The host structure is copied, so the caller's own need not outlive the create call, though
    // what its context points to must. A null host becomes one without a message function, and
    // show then does nothing.
    explicit Instance(const KvFnHost* givenHost)
        : host(givenHost ? *givenHost : KvFnHost{nullptr, nullptr}),
          ufx([this](const QString& caption, const QString& text, int style) {
              show(caption, text, style);
          }) {}

    // The UTF-8 texts are temporaries that end with this statement, so a host that wants to keep
    // them has to copy them during the callback.
    void show(const QString& caption, const QString& text, int style) const {
        if (host.message)
            host.message(host.context, caption.toUtf8().constData(), text.toUtf8().constData(), style);
    }

    KvFnHost host;
    Ufx ufx;
    // Texts handed back to the caller: they stay valid until the next call on this instance.
    QByteArray resultText;
    // One slot for each parameter, so that several written-back texts can be valid at the same
    // time.
    std::vector<QByteArray> argumentTexts;
};

// ---- The methods in their order, with their parameters ----

constexpr int32_t T = KVFN_TEXT;
constexpr int32_t I16 = KVFN_INT16;
constexpr int32_t I32 = KVFN_INT32;
constexpr int32_t B = KVFN_BOOLEAN;
constexpr int32_t D = KVFN_DATE;
constexpr int32_t C = KVFN_CURRENCY;

// Each t array holds parameter types and the r array beside it holds 1 where the parameter is by
// reference. Both must have the same length, because only the t array is measured. In rFormatName,
// {0, 1, 1, 1} means that the first text is by value and the other three are by reference.
constexpr int32_t tFormatPhone[] = {T, T}, rFormatPhone[] = {1, 1};
constexpr int32_t tOneText[] = {T}, rOneText[] = {0};
constexpr int32_t tFormatName[] = {T, T, T, B}, rFormatName[] = {0, 1, 1, 1};
constexpr int32_t tFormatAddress[] = {T, T, T, T, T, B}, rFormatAddress[] = {0, 1, 1, 1, 1, 1};
constexpr int32_t tFormatAddress2[] = {T, T, T, T, T, T, B}, rFormatAddress2[] = {0, 1, 1, 1, 1, 1, 1};
constexpr int32_t tMinutes[] = {I32}, rMinutes[] = {0};
constexpr int32_t tTableLookup[] = {T, T, I32}, rTableLookup[] = {0, 0, 1};
constexpr int32_t tPerson[] = {T, I32}, rPerson[] = {0, 1};
constexpr int32_t tPersonInvoice[] = {T, I32, I32}, rPersonInvoice[] = {0, 1, 1};
constexpr int32_t tAged[] = {T, I32, I16, I16}, rAged[] = {0, 1, 1, 1};
constexpr int32_t tCount[] = {T, I32, T, T}, rCount[] = {0, 1, 1, 1};
constexpr int32_t tInvoice[] = {T, I32}, rInvoice[] = {0, 1};
constexpr int32_t tBenefit[] = {T, I32, T}, rBenefit[] = {0, 1, 1};
constexpr int32_t tRange[] = {T, I32, D, D, T}, rRange[] = {0, 1, 1, 1, 1};

// The count comes from std::size, so params must be a real array and not a pointer.
#define KVFN_METHOD(name, params, byRef, result)                                                             \
    KvFnMethod {                                                                                             \
        name, int32_t(std::size(params)), params, byRef, result                                              \
    }

// A method's position here is the number that kvfn_invoke takes, and the invokers array follows
// the same order. Inserting or moving an entry renumbers the ones after it. GetDateFormat is
// written out because an array of no parameters cannot be declared; its null pointers are not
// read, as its count is 0.
const KvFnMethod methods[] = {
    KVFN_METHOD("FormatPhone", tFormatPhone, rFormatPhone, T),
    KVFN_METHOD("FormatZip", tOneText, rOneText, T),
    KVFN_METHOD("FormatSS", tOneText, rOneText, T),
    KVFN_METHOD("FormatName", tFormatName, rFormatName, T),
    KVFN_METHOD("FormatAddress", tFormatAddress, rFormatAddress, T),
    KVFN_METHOD("FormatAddress2", tFormatAddress2, rFormatAddress2, T),
    KVFN_METHOD("FormatMinutes", tMinutes, rMinutes, T),
    KVFN_METHOD("LastModified", tTableLookup, rTableLookup, T),
    KVFN_METHOD("LastModifiedCaseClient", tTableLookup, rTableLookup, T),
    KVFN_METHOD("LastPaymentDate", tPerson, rPerson, T),
    KVFN_METHOD("LastPaymentAmt", tPerson, rPerson, C),
    KVFN_METHOD("CreditAmount", tPerson, rPerson, C),
    KVFN_METHOD("CreditAmountRetainer", tPerson, rPerson, C),
    KVFN_METHOD("PrevBalDue", tPersonInvoice, rPersonInvoice, C),
    KVFN_METHOD("PrevInvDateEntered", tPersonInvoice, rPersonInvoice, T),
    KVFN_METHOD("AgedInvBalances", tAged, rAged, C),
    KVFN_METHOD("PymtCountByDateRange", tCount, rCount, I32),
    KVFN_METHOD("InvoiceBalance", tInvoice, rInvoice, C),
    KVFN_METHOD("InvoiceFee", tInvoice, rInvoice, C),
    KVFN_METHOD("LTCBenefitTypeEnabledYN", tBenefit, rBenefit, T),
    KVFN_METHOD("PymtsByDateRange", tRange, rRange, C),
    KVFN_METHOD("WOffsByDateRange", tRange, rRange, C),
    KVFN_METHOD("FeesByDateRange", tRange, rRange, C),
    KvFnMethod{"GetDateFormat", 0, nullptr, nullptr, T},
};

// Also sizes the invokers array: a surplus invoker does not compile, but a missing one leaves a
// null pointer at the end, so a method and its invoker have to be added together.
constexpr int32_t MethodCount = int32_t(std::size(methods));

const KvFnLibraryInfo libraryInfo{KVFN_ABI_VERSION, "CRUFLKV", "1.03", MethodCount, methods};

// ---- One call: its arguments read in, by-reference ones written back, its result ----

class Call {
public:
    // Both vectors get an entry for each parameter whatever its type, so the accessors can index
    // by parameter number. A null argument reads as empty text and as 0.
    Call(Instance& instance, const KvFnMethod& method, KvFnValue* args, KvFnValue* result)
        : m_instance(instance), m_method(method), m_args(args), m_result(result) {
        // Copy every input first: a text argument may point into the buffers this call reuses.
        for (int32_t i = 0; i < method.paramCount; ++i) {
            m_texts.push_back(isNull(i) || args[i].text == nullptr ? QString()
                                                                   : QString::fromUtf8(args[i].text));
            m_integers.push_back(isNull(i) ? 0 : args[i].integer);
        }
        // All slots exist before the method runs, so writeText never grows the vector and pointers
        // already handed out in this call stay valid.
        m_instance.argumentTexts.assign(std::size_t(method.paramCount), QByteArray());
    }

    // True when every argument has its parameter's type (or no value) and fits it.
    static bool acceptable(const KvFnMethod& method, const KvFnValue* args) {
        for (int32_t i = 0; i < method.paramCount; ++i) {
            const KvFnValue& arg = args[i];
            // A null fits every parameter type, so it has to pass before the type comparison,
            // which it would fail.
            if (arg.type == KVFN_NULL)
                continue;
            if (arg.type != method.paramTypes[i])
                return false;
            // These range checks are what make the casts in int32() and int16() lossless: 40000
            // for a 16-bit parameter is refused here instead of turning into -25536.
            switch (arg.type) {
            case KVFN_INT16:
                if (arg.integer < std::numeric_limits<int16_t>::min() ||
                    arg.integer > std::numeric_limits<int16_t>::max())
                    return false;
                break;
            case KVFN_INT32:
                if (arg.integer < std::numeric_limits<int32_t>::min() ||
                    arg.integer > std::numeric_limits<int32_t>::max())
                    return false;
                break;
            case KVFN_DATE:
                // A null or empty text counts as no date and passes; any other must be readable as
                // the storage form, which date() parses again later.
                if (arg.text && *arg.text && !conv::fromStorage(QString::fromUtf8(arg.text)))
                    return false;
                break;
            default:
                break;
            }
        }
        return true;
    }

    const QString& text(int i) const { return m_texts[std::size_t(i)]; }

    // The arguments in their parameters' types; the write functions hand back what a method changed.
    std::int32_t int32(int i) const { return static_cast<std::int32_t>(m_integers[std::size_t(i)]); }
    std::int16_t int16(int i) const { return static_cast<std::int16_t>(m_integers[std::size_t(i)]); }
    bool boolean(int i) const { return m_integers[std::size_t(i)] != 0; }
    // No text, which is also what a null argument reads as, gives an invalid QDateTime;
    // Ufx::sumByDateRange tests for that.
    QDateTime date(int i) const {
        if (m_texts[std::size_t(i)].isEmpty())
            return {};
        return conv::fromStorage(m_texts[std::size_t(i)]).value_or(QDateTime());
    }

    // An unchanged or by-value argument keeps the caller's own pointer. The isNull test matters
    // for a null argument that stays empty: the texts compare equal, yet it is still written,
    // turning null into an empty text. For example, FormatPhone with an empty pattern and a
    // numeric phone hands back "(@@@) @@@-@@@@" in argument 0.
    void writeText(int i, const QString& value) {
        if (!m_method.paramByRef[i] || (value == m_texts[std::size_t(i)] && !isNull(i)))
            return;
        QByteArray& kept = m_instance.argumentTexts[std::size_t(i)];
        kept = value.toUtf8();
        // Dates travel in the text field too, so only the type tells them from plain texts.
        m_args[i].type = m_method.paramTypes[i] == KVFN_DATE ? KVFN_DATE : KVFN_TEXT;
        m_args[i].text = kept.constData();
    }
    // The same rule as writeText: a null number comes back as a 0 of the parameter's type, while
    // an unchanged one is left alone.
    void writeInteger(int i, std::int64_t value) {
        if (!m_method.paramByRef[i] || (value == m_integers[std::size_t(i)] && !isNull(i)))
            return;
        m_args[i].type = m_method.paramTypes[i];
        m_args[i].integer = value;
    }
    // Goes through writeText, so a date that was given in exactly this form and did not change
    // leaves the argument untouched. An invalid date is compared and written as empty text.
    void writeDate(int i, const QDateTime& value) {
        writeText(i, value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    }

    // The result carries only a pointer, so the bytes are first stored in the instance.
    // Written-back arguments have slots of their own, which is why an invoker may write them
    // before or after this call.
    void returnText(const QString& value) {
        m_instance.resultText = value.toUtf8();
        *m_result = KvFnValue{KVFN_TEXT, 0, 0.0, m_instance.resultText.constData()};
    }
    // The amount stays an integer of ten-thousandths in the integer field: 12.50 travels as
    // 125000.
    void returnCurrency(Currency value) { *m_result = KvFnValue{KVFN_CURRENCY, value, 0.0, nullptr}; }
    void returnInt32(std::int32_t value) { *m_result = KvFnValue{KVFN_INT32, value, 0.0, nullptr}; }

    Ufx& ufx() { return m_instance.ufx; }

private:
    // Looks at the live argument and not at a copy, so it answers false once a write function has
    // filled that argument.
    bool isNull(int i) const { return m_args[i].type == KVFN_NULL; }

    Instance& m_instance;
    const KvFnMethod& m_method;
    KvFnValue* m_args;
    KvFnValue* m_result;
    // The inputs as they were on entry. The write functions compare against them to see whether a
    // method changed anything.
    std::vector<QString> m_texts;
    std::vector<std::int64_t> m_integers;
};

// The person look-ups: a path, then the person (written back as given).
template <typename R> void personLookup(Call& c, R (Ufx::*method)(const QString&, std::int32_t&)) {
    // InvoiceBalance and InvoiceFee also come through here, with an invoice number in the person's
    // place; the argument layout is the same.
    std::int32_t person = c.int32(1);
    const auto value = (c.ufx().*method)(c.text(0), person);
    c.writeInteger(1, person);
    // The method's return type picks the result at compile time: text for LastPaymentDate,
    // currency for the amounts.
    if constexpr (std::is_same_v<R, QString>)
        c.returnText(value);
    else
        c.returnCurrency(value);
}

// Shared by the three sums by date range. The four arguments after the path are by reference, so
// each goes into a local, is handed to the method and is written back. A null date therefore
// returns as an empty text of type date.
void rangeLookup(Call& c,
                 Currency (Ufx::*method)(const QString&, std::int32_t&, QDateTime&, QDateTime&, QString&)) {
    std::int32_t person = c.int32(1);
    QDateTime from = c.date(2);
    QDateTime to = c.date(3);
    QString provider = c.text(4);
    const Currency value = (c.ufx().*method)(c.text(0), person, from, to, provider);
    c.writeInteger(1, person);
    c.writeDate(2, from);
    c.writeDate(3, to);
    c.writeText(4, provider);
    c.returnCurrency(value);
}

using Invoker = void (*)(Call&);

// Entry i serves methods[i]; position alone ties them together, and the name comments are only a
// reading aid. The lambdas capture nothing, which lets them convert to plain function pointers.
const std::array<Invoker, MethodCount> invokers = {
    [](Call& c) { // FormatPhone
        // For a numeric phone both can change: an empty pattern comes back as the default one, and
        // with a given pattern the phone comes back with 30 blanks added.
        QString pattern = c.text(0);
        QString phone = c.text(1);
        const QString value = c.ufx().FormatPhone(pattern, phone);
        c.writeText(0, pattern);
        c.writeText(1, phone);
        c.returnText(value);
    },
    [](Call& c) { c.returnText(c.ufx().FormatZip(c.text(0))); },
    [](Call& c) { c.returnText(c.ufx().FormatSS(c.text(0))); },
    [](Call& c) { // FormatName
        // Nothing is written back here or in the two address entries: those methods take
        // references but leave them as they are.
        QString middle = c.text(1);
        QString last = c.text(2);
        bool firstFirst = c.boolean(3);
        c.returnText(c.ufx().FormatName(c.text(0), middle, last, firstFirst));
    },
    [](Call& c) { // FormatAddress
        QString second = c.text(1), city = c.text(2), state = c.text(3), zip = c.text(4);
        bool multiLine = c.boolean(5);
        c.returnText(c.ufx().FormatAddress(c.text(0), second, city, state, zip, multiLine));
    },
    [](Call& c) { // FormatAddress2
        QString second = c.text(1), third = c.text(2), city = c.text(3), state = c.text(4), zip = c.text(5);
        bool multiLine = c.boolean(6);
        c.returnText(c.ufx().FormatAddress2(c.text(0), second, third, city, state, zip, multiLine));
    },
    [](Call& c) { c.returnText(c.ufx().FormatMinutes(c.int32(0))); },
    [](Call& c) { // LastModified
        // The person is argument 2 here and in the next entry, behind the path and the table name
        // or category, and not argument 1 as in the other look-ups.
        std::int32_t person = c.int32(2);
        c.returnText(c.ufx().LastModified(c.text(0), c.text(1), person));
        c.writeInteger(2, person);
    },
    [](Call& c) { // LastModifiedCaseClient
        std::int32_t person = c.int32(2);
        c.returnText(c.ufx().LastModifiedCaseClient(c.text(0), c.text(1), person));
        c.writeInteger(2, person);
    },
    [](Call& c) { personLookup(c, &Ufx::LastPaymentDate); },
    [](Call& c) { personLookup(c, &Ufx::LastPaymentAmt); },
    [](Call& c) { personLookup(c, &Ufx::CreditAmount); },
    [](Call& c) { personLookup(c, &Ufx::CreditAmountRetainer); },
    [](Call& c) { // PrevBalDue
        std::int32_t person = c.int32(1), invoice = c.int32(2);
        c.returnCurrency(c.ufx().PrevBalDue(c.text(0), person, invoice));
        c.writeInteger(1, person);
        c.writeInteger(2, invoice);
    },
    [](Call& c) { // PrevInvDateEntered
        std::int32_t person = c.int32(1), invoice = c.int32(2);
        c.returnText(c.ufx().PrevInvDateEntered(c.text(0), person, invoice));
        c.writeInteger(1, person);
        c.writeInteger(2, invoice);
    },
    [](Call& c) { // AgedInvBalances
        std::int32_t person = c.int32(1);
        std::int16_t from = c.int16(2), to = c.int16(3);
        c.returnCurrency(c.ufx().AgedInvBalances(c.text(0), person, from, to));
        c.writeInteger(1, person);
        c.writeInteger(2, from);
        c.writeInteger(3, to);
    },
    [](Call& c) { // PymtCountByDateRange
        std::int32_t person = c.int32(1);
        // These two dates are plain text parameters, so acceptable does not check their form;
        // PymtCountByDateRange parses them itself and fails on what it cannot read.
        QString from = c.text(2), to = c.text(3);
        c.returnInt32(c.ufx().PymtCountByDateRange(c.text(0), person, from, to));
        c.writeInteger(1, person);
        c.writeText(2, from);
        c.writeText(3, to);
    },
    [](Call& c) { personLookup(c, &Ufx::InvoiceBalance); },
    [](Call& c) { personLookup(c, &Ufx::InvoiceFee); },
    [](Call& c) { // LTCBenefitTypeEnabledYN
        std::int32_t person = c.int32(1);
        QString type = c.text(2);
        c.returnText(c.ufx().LTCBenefitTypeEnabledYN(c.text(0), person, type));
        c.writeInteger(1, person);
        c.writeText(2, type);
    },
    [](Call& c) { rangeLookup(c, &Ufx::PymtsByDateRange); },
    [](Call& c) { rangeLookup(c, &Ufx::WOffsByDateRange); },
    [](Call& c) { rangeLookup(c, &Ufx::FeesByDateRange); },
    [](Call& c) { c.returnText(c.ufx().GetDateFormat()); },
};

} // namespace

// Needs no instance. The description is static data of the library, so the caller must not free it
// or use it after unloading.
KVFN_EXPORT const KvFnLibraryInfo* kvfn_library(void) {
    return &libraryInfo;
}

// Returns an opaque handle for kvfn_invoke and kvfn_destroy, or null when construction throws. The
// count goes up only after construction, so a failed create does not keep the library loaded.
KVFN_EXPORT void* kvfn_create(const KvFnHost* host) {
    try {
        auto* instance = new Instance(host);
        ++liveInstances;
        return instance;
    } catch (...) {
        return nullptr;
    }
}

// Null is ignored and not counted. Any other handle must come from kvfn_create and be destroyed
// once; the texts its calls returned end with it.
KVFN_EXPORT void kvfn_destroy(void* instance) {
    if (!instance)
        return;
    delete static_cast<Instance*>(instance);
    // Counted down after the delete, so the library does not report itself unloadable while the
    // destructor is still running.
    --liveInstances;
}

// The method number is checked before it indexes the table. When a call is refused before it
// starts, neither the result nor the arguments are touched.
KVFN_EXPORT int32_t kvfn_invoke(void* instance, int32_t method, KvFnValue* args, int32_t argCount,
                                KvFnValue* result) {
    if (!instance || method < 0 || method >= MethodCount)
        return KVFN_NO_SUCH_METHOD;
    const KvFnMethod& signature = methods[method];
    // The order matters: acceptable reads one argument for each parameter, so the count and the
    // pointers are checked before it. A null args is fine for a method without parameters.
    if (argCount != signature.paramCount || (argCount > 0 && !args) || !result ||
        !Call::acceptable(signature, args))
        return KVFN_BAD_ARGUMENTS;
    try {
        // Built inside the try because copying the arguments allocates memory.
        Call call(*static_cast<Instance*>(instance), signature, args, result);
        invokers[std::size_t(method)](call);
        return KVFN_OK;
    } catch (...) {
        // The functions trap their own errors; this only guards the surface (out of memory).
        *result = KvFnValue{KVFN_NULL, 0, 0.0, nullptr};
        return KVFN_BAD_ARGUMENTS;
    }
}

KVFN_EXPORT int32_t kvfn_can_unload(void) {
    return liveInstances.load() == 0 ? 1 : 0;
}
