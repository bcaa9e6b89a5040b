/*
 * Loads a shared library of report functions through a C interface and lets formulas call them by
 * index. Loading resolves the entry points, checks the interface version, copies the method table
 * and creates one instance, which is given a host block for sending messages back. After that a
 * name is looked up to get an index, and a call with that index converts the QVariant arguments to
 * C values, runs the function and converts the result back. Failed calls raise FormulaError, while
 * a failed load returns false with a text. The destructor destroys the instance before it lets go
 * of the library.
 */
#include "FunctionLibrary.h"

#include "FunctionLibraryAbi.h"
#include "PrintEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace platform::printengine {

struct FunctionLibrary::HostBlock {
    KvFnHost host{};
};

namespace {

// Called from inside the library; `context` is the address of the MessageHandler that load() put
// in the host block. An empty handler drops the message, and null texts become empty ones.
void hostMessage(void* context, const char* caption, const char* text, int32_t style) {
    auto* block = static_cast<MessageHandler*>(context);
    if (block && *block)
        (*block)(QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""), int(style));
}

// Folds the library's kinds into formula types: all four numeric kinds become Number, so the exact
// kind has to be kept separately for invoke() to convert by.
ValueType valueTypeOf(int kind) {
    switch (kind) {
    case KVFN_TEXT:
        return ValueType::String;
    case KVFN_INT16:
    case KVFN_INT32:
    case KVFN_DOUBLE:
    case KVFN_CURRENCY:
        return ValueType::Number;
    case KVFN_BOOLEAN:
        return ValueType::Boolean;
    case KVFN_DATE:
        return ValueType::DateTime;
    default:
        return ValueType::Any;
    }
}

[[noreturn]] void fail(const QString& message) {
    throw FormulaError{errc::FunctionLibrary, message};
}

} // namespace

FunctionLibrary::FunctionLibrary(MessageHandler messages) : m_messages(std::move(messages)) {}

FunctionLibrary::~FunctionLibrary() {
    release();
}

void FunctionLibrary::release() {
    // The destroy function is code inside the library, so it must run before any unload.
    if (m_instance && m_destroy)
        reinterpret_cast<KvFnDestroyProc>(m_destroy)(m_instance);
    m_instance = nullptr;
    if (m_library.isLoaded()) {
        const auto canUnload = reinterpret_cast<KvFnCanUnloadProc>(m_canUnload);
        // A library that answers 0 stays loaded in the process.
        if (!canUnload || canUnload() != 0)
            m_library.unload();
    }
    m_methods.clear();
}

bool FunctionLibrary::load(const QString& folder, QString& error) {
    if (isLoaded())
        return true;
    const QString path = QDir(folder).filePath(fileName());
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("The report-function library %1 is not there").arg(path);
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        error = QStringLiteral("The report-function library %1 could not be loaded: %2")
                    .arg(path, m_library.errorString());
        return false;
    }
    const auto info = reinterpret_cast<KvFnLibraryProc>(m_library.resolve("kvfn_library"));
    const auto create = reinterpret_cast<KvFnCreateProc>(m_library.resolve("kvfn_create"));
    m_destroy = reinterpret_cast<void*>(m_library.resolve("kvfn_destroy"));
    m_invoke = reinterpret_cast<void*>(m_library.resolve("kvfn_invoke"));
    m_canUnload = reinterpret_cast<void*>(m_library.resolve("kvfn_can_unload"));
    const KvFnLibraryInfo* li = info ? info() : nullptr;
    // The order matters: the version is compared before the method table is looked at, so a
    // library with another version is refused without trusting its layout. A count of zero is
    // accepted even with a null table.
    if (!li || !create || !m_destroy || !m_invoke || !m_canUnload || li->abiVersion != KVFN_ABI_VERSION ||
        li->methodCount < 0 || (li->methodCount > 0 && !li->methods)) {
        error = QStringLiteral("%1 is not a report-function library of this engine").arg(path);
        m_library.unload();
        return false;
    }
    m_methods.clear();
    // The table order is kept because an index into m_methods is also the method number passed to
    // the library.
    for (int i = 0; i < li->methodCount; ++i) {
        const KvFnMethod& km = li->methods[i];
        Method m;
        m.name = QString::fromUtf8(km.name ? km.name : "");
        for (int p = 0; p < km.paramCount; ++p) {
            m.kinds.push_back(km.paramTypes[p]);
            m.params.push_back(valueTypeOf(km.paramTypes[p]));
        }
        m.resultKind = km.resultType;
        m.result = valueTypeOf(km.resultType);
        m_methods.push_back(std::move(m));
    }
    m_host = std::make_unique<HostBlock>();
    // The library gets the address of m_messages, so this object must stay where it is while the
    // instance lives.
    m_host->host.context = &m_messages;
    m_host->host.message = &hostMessage;
    m_instance = create(&m_host->host);
    if (!m_instance) {
        error = QStringLiteral("The report-function library %1 made no instance").arg(path);
        m_methods.clear();
        m_library.unload();
        return false;
    }
    return true;
}

// Ignores case; with duplicate names the first one wins, and -1 means not found.
int FunctionLibrary::find(const QString& name) const {
    for (size_t i = 0; i < m_methods.size(); ++i)
        if (m_methods[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant FunctionLibrary::invoke(int method, const QVariantList& args) {
    if (!m_instance || method < 0 || size_t(method) >= m_methods.size())
        fail(QStringLiteral("The report-function library is not loaded"));
    const Method& m = m_methods[size_t(method)];
    if (size_t(args.size()) != m.kinds.size())
        fail(QStringLiteral("%1 takes %2 arguments").arg(m.name).arg(m.kinds.size()));
    std::vector<KvFnValue> values(m.kinds.size());
    // Owns the UTF-8 bytes that the `text` pointers refer to. It is sized up front and lives past
    // the call, so those pointers stay valid throughout.
    std::vector<QByteArray> texts(m.kinds.size());
    for (size_t i = 0; i < m.kinds.size(); ++i) {
        KvFnValue& v = values[i];
        const QVariant& a = args[qsizetype(i)];
        v.type = m.kinds[i];
        v.integer = 0;
        v.number = 0;
        v.text = nullptr;
        switch (m.kinds[i]) {
        case KVFN_TEXT:
            texts[i] = a.toString().toUtf8();
            v.text = texts[i].constData();
            break;
        case KVFN_INT16:
        case KVFN_INT32: {
            // Rounds before the range check, halves away from zero: for a 16-bit parameter 32767.4
            // becomes 32767 and passes, while 32767.5 becomes 32768 and is refused.
            const double d = std::round(a.toDouble());
            const double lo =
                m.kinds[i] == KVFN_INT16 ? -32768.0 : double(std::numeric_limits<int32_t>::min());
            const double hi =
                m.kinds[i] == KVFN_INT16 ? 32767.0 : double(std::numeric_limits<int32_t>::max());
            if (d < lo || d > hi)
                throw FormulaError{
                    errc::EvaluationFailed,
                    QStringLiteral("Argument %1 of %2 is out of range").arg(i + 1).arg(m.name)};
            v.integer = int64_t(d);
            break;
        }
        case KVFN_BOOLEAN:
            v.integer = a.toBool() ? 1 : 0;
            break;
        case KVFN_DOUBLE:
            v.number = a.toDouble();
            break;
        case KVFN_CURRENCY:
            // Currency travels as a whole number of ten-thousandths: 12.34567 is sent as 123457
            // and would come back as 12.3457.
            v.integer = int64_t(std::llround(a.toDouble() * 10000.0));
            break;
        case KVFN_DATE:
            // A null date is passed as KVFN_NULL, whereas a null text, number or Boolean arrives
            // as "", 0 or false.
            if (a.isNull() || !a.isValid()) {
                v.type = KVFN_NULL;
            } else {
                texts[i] = a.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                v.text = texts[i].constData();
            }
            break;
        default:
            v.type = KVFN_NULL;
            break;
        }
    }
    KvFnValue result{};
    const auto call = reinterpret_cast<KvFnInvokeProc>(m_invoke);
    const int32_t status = call(m_instance, method, values.data(), int32_t(values.size()), &result);
    // By-reference write-backs are not read: formulas pass values, not variables.
    if (status == KVFN_NO_SUCH_METHOD)
        fail(QStringLiteral("The report-function library has no function %1").arg(m.name));
    if (status != KVFN_OK)
        fail(QStringLiteral("The report-function library refused the arguments of %1").arg(m.name));
    // The conversion follows the type the library actually returned, not the declared resultKind.
    // Text is copied into a QString.
    switch (result.type) {
    case KVFN_TEXT:
        return QString::fromUtf8(result.text ? result.text : "");
    case KVFN_INT16:
    case KVFN_INT32:
        return double(result.integer);
    case KVFN_BOOLEAN:
        return result.integer != 0;
    case KVFN_DOUBLE:
        return result.number;
    case KVFN_CURRENCY:
        return double(result.integer) / 10000.0;
    case KVFN_DATE: {
        const QDateTime dt = QDateTime::fromString(QString::fromUtf8(result.text ? result.text : ""),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Text that does not parse as a date-time gives null instead of an error.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return {};
    }
}

} // namespace platform::printengine
