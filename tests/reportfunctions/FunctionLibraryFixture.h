#pragma once

// The report-function library as the report engine meets it: a copy of the built library in a
// temporary program folder of the test's own (ReportFunctions/ beside the machine settings file),
// loaded with dlopen and called by method name through its C surface. Each instance records the
// boxes it asked the host to show.

#include "platform/printengine/FunctionLibraryAbi.h"
#include "platform/system/RegistryFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <deque>
#include <dlfcn.h>

namespace testsupport {

// The default password of the library's databases, and where the program keeps its setting.
inline const QString LibraryDefaultKey = QStringLiteral("QWzrkTB2861");
inline const QString LibrarySettingsKey = QStringLiteral("Software\\Orvanta\\KestrovaHome\\Database");
inline const QString LibrarySettingsValue = QStringLiteral("Report Library Password");

class LoadedLibrary {
public:
    LoadedLibrary() {
        QDir(m_dir.path()).mkpath(QStringLiteral("ReportFunctions"));
        m_libraryPath = m_dir.filePath(QStringLiteral("ReportFunctions/libCRUFLKV.so"));
        if (!QFile::copy(QStringLiteral(KV_FUNCTION_LIBRARY), m_libraryPath))
            qFatal("cannot copy the library %s", KV_FUNCTION_LIBRARY);
        m_handle = dlopen(QFile::encodeName(m_libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            qFatal("dlopen: %s", dlerror());
        library = resolve<KvFnLibraryProc>("kvfn_library");
        create = resolve<KvFnCreateProc>("kvfn_create");
        destroy = resolve<KvFnDestroyProc>("kvfn_destroy");
        invoke = resolve<KvFnInvokeProc>("kvfn_invoke");
        canUnload = resolve<KvFnCanUnloadProc>("kvfn_can_unload");
        info = library();
    }
    // The library stays loaded: threads of the test may still hold its per-thread state.
    ~LoadedLibrary() = default;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    QString programFolder() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Stores the library's password in the program's machine settings; false when that failed.
    bool setLibraryPassword(const QString& password) {
        platform::RegistryFile settings(m_dir.filePath(QStringLiteral("KestrovaHome.ini")));
        return settings.createKey(LibrarySettingsKey) &&
               settings.setValue(LibrarySettingsKey, LibrarySettingsValue,
                                 platform::RegistryValue::text(password));
    }

    int methodNumber(const QString& name) const {
        for (int i = 0; i < info->methodCount; ++i) {
            if (name.compare(QLatin1String(info->methods[i].name), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    KvFnLibraryProc library = nullptr;
    KvFnCreateProc create = nullptr;
    KvFnDestroyProc destroy = nullptr;
    KvFnInvokeProc invoke = nullptr;
    KvFnCanUnloadProc canUnload = nullptr;
    const KvFnLibraryInfo* info = nullptr;

private:
    template <typename P> P resolve(const char* name) {
        void* symbol = dlsym(m_handle, name);
        if (!symbol)
            qFatal("missing entry point %s", name);
        return reinterpret_cast<P>(symbol);
    }

    QTemporaryDir m_dir;
    QString m_libraryPath;
    void* m_handle = nullptr;
};

// One argument or result of a call.
struct Value {
    int type = KVFN_NULL;
    qint64 integer = 0;
    QString text;

    Value() = default;
    Value(const char* t) : type(KVFN_TEXT), text(QString::fromUtf8(t)) {}
    Value(const QString& t) : type(KVFN_TEXT), text(t) {}
    static Value int32(qint64 n) { return make(KVFN_INT32, n); }
    static Value int16(qint64 n) { return make(KVFN_INT16, n); }
    static Value boolean(bool b) { return make(KVFN_BOOLEAN, b ? 1 : 0); }
    static Value date(const QDateTime& when) {
        Value v;
        v.type = KVFN_DATE;
        v.text = when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        return v;
    }
    static Value null() { return {}; }
    double currency() const { return double(integer) / 10000.0; }

private:
    static Value make(int type, qint64 n) {
        Value v;
        v.type = type;
        v.integer = n;
        return v;
    }
};

struct Box {
    QString caption;
    QString text;
    int style = -1;
};

// One instance of the library's class, with the boxes it showed.
class LibraryInstance {
public:
    explicit LibraryInstance(LoadedLibrary& library) : m_library(library) {
        m_host.context = this;
        m_host.message = [](void* context, const char* caption, const char* text, int32_t style) {
            auto* self = static_cast<LibraryInstance*>(context);
            self->boxes.append(
                {caption ? QString::fromUtf8(caption) : QString(), QString::fromUtf8(text), style});
        };
        m_instance = library.create(&m_host);
    }
    ~LibraryInstance() { m_library.destroy(m_instance); }
    LibraryInstance(const LibraryInstance&) = delete;
    LibraryInstance& operator=(const LibraryInstance&) = delete;

    // Calls a method by name; `args` receives what the method wrote back. Returns the status.
    int invoke(const QString& method, QVector<Value>& args, Value& result) {
        const int number = m_library.methodNumber(method);
        if (number < 0)
            return KVFN_NO_SUCH_METHOD;
        return invoke(number, args, result);
    }

    int invoke(int number, QVector<Value>& args, Value& result) {
        std::deque<QByteArray> texts;
        QVector<KvFnValue> raw;
        for (const Value& arg : std::as_const(args)) {
            texts.push_back(arg.text.toUtf8());
            raw.append(KvFnValue{arg.type, arg.integer, 0.0,
                                 arg.type == KVFN_TEXT || arg.type == KVFN_DATE ? texts.back().constData()
                                                                                : nullptr});
        }
        KvFnValue out{KVFN_NULL, 0, 0.0, nullptr};
        const int status = m_library.invoke(m_instance, number, raw.data(), int32_t(raw.size()), &out);
        for (int i = 0; i < args.size(); ++i) {
            args[i].type = raw[i].type;
            args[i].integer = raw[i].integer;
            args[i].text = raw[i].text ? QString::fromUtf8(raw[i].text) : QString();
        }
        result.type = out.type;
        result.integer = out.integer;
        result.text = out.text ? QString::fromUtf8(out.text) : QString();
        return status;
    }

    // Calls a method that must accept its arguments.
    Value call(const QString& method, QVector<Value> args = {}) {
        Value result;
        const int status = invoke(method, args, result);
        if (status != KVFN_OK)
            qWarning("%s returned status %d", qPrintable(method), status);
        return result;
    }
    QString text(const QString& method, QVector<Value> args = {}) {
        return call(method, std::move(args)).text;
    }
    double currency(const QString& method, QVector<Value> args = {}) {
        return call(method, std::move(args)).currency();
    }
    qint64 integer(const QString& method, QVector<Value> args = {}) {
        return call(method, std::move(args)).integer;
    }

    QVector<Box> boxes;

private:
    LoadedLibrary& m_library;
    KvFnHost m_host{};
    void* m_instance = nullptr;
};

} // namespace testsupport
