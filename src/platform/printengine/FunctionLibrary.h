#pragma once

// A library of report functions loaded at run time through the C surface of FunctionLibraryAbi.h.

#include "Formula.h"

#include <QLibrary>
#include <QString>

#include <functional>
#include <vector>

namespace platform::printengine {

// Shows a message box for a library: caption, text, style (0 plain, 64 information, 16 critical).
using MessageHandler = std::function<void(const QString& caption, const QString& text, int style)>;

class FunctionLibrary {
public:
    static QString fileName() { return QStringLiteral("libCRUFLKV.so"); }

    explicit FunctionLibrary(MessageHandler messages);
    ~FunctionLibrary();
    FunctionLibrary(const FunctionLibrary&) = delete;
    FunctionLibrary& operator=(const FunctionLibrary&) = delete;

    // Loads fileName() from the folder and makes one instance; false with a message on failure.
    bool load(const QString& folder, QString& error);
    bool isLoaded() const { return m_instance != nullptr; }
    QString path() const { return m_library.fileName(); }

    // The method of that name (without case), or -1.
    int find(const QString& name) const;
    const std::vector<ValueType>& parameters(int method) const { return m_methods[size_t(method)].params; }
    ValueType result(int method) const { return m_methods[size_t(method)].result; }
    // Calls a method with arguments already of its parameter types; raises FormulaError.
    QVariant invoke(int method, const QVariantList& args);

private:
    struct Method {
        QString name;
        std::vector<ValueType> params;
        std::vector<int> kinds; // the library's own type codes
        ValueType result;
        int resultKind;
    };
    void release();

    MessageHandler m_messages;
    QLibrary m_library;
    void* m_instance = nullptr;
    void* m_destroy = nullptr;
    void* m_invoke = nullptr;
    void* m_canUnload = nullptr;
    std::vector<Method> m_methods;
    struct HostBlock;
    std::unique_ptr<HostBlock> m_host;
};

} // namespace platform::printengine
