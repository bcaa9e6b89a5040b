#pragma once

// What an engine refuses, and in which words: the rules of PrintEngine.h that do not depend on how
// an engine reads its reports. The report engine and the recording engine of the tests both apply
// them, so that code tested against the recording engine meets the same refusals in use.

#include "PrintEngine.h"

#include <QLocale>
#include <QString>
#include <QVector>

#include <optional>

namespace platform::printengine::rules {

// A call refused: the code errorCode() then gives, and errorText() the words.
struct Refusal {
    int code = errc::None;
    QString text;
};
using Verdict = std::optional<Refusal>;

// A job handle that is no open job (or the engine is closed).
inline Verdict job(bool engineOpen, bool jobOpen, int handle) {
    if (!engineOpen)
        return Refusal{errc::EngineNotOpen, QStringLiteral("The engine is not open")};
    if (!jobOpen)
        return Refusal{errc::NoSuchJob, QStringLiteral("There is no print job %1").arg(handle)};
    return std::nullopt;
}

inline Verdict printerOutput(bool subreport, int copies) {
    if (subreport)
        return Refusal{errc::NotSupported, QStringLiteral("A subreport prints with its report")};
    if (copies < 1)
        return Refusal{errc::BadValue, QStringLiteral("At least one copy is printed")};
    return std::nullopt;
}

inline Verdict windowOutput(bool subreport, int style, int width, int height) {
    if (subreport)
        return Refusal{errc::NotSupported, QStringLiteral("A subreport shows with its report")};
    if (style != 0)
        return Refusal{errc::NotSupported, QStringLiteral("Window style %1 is not offered").arg(style)};
    if (width <= 0 || height <= 0)
        return Refusal{errc::BadValue, QStringLiteral("A preview window needs a size")};
    return std::nullopt;
}

inline Verdict windowOptions(const WindowOptions& options) {
    if (options.groupTree || options.drillDown)
        return Refusal{errc::NotSupported, QStringLiteral("Group trees and drill-down are not offered")};
    return std::nullopt;
}

inline Verdict start(bool subreport, bool outputChosen) {
    if (subreport)
        return Refusal{errc::NotSupported, QStringLiteral("A subreport runs with its report")};
    if (!outputChosen)
        return Refusal{errc::NoOutput, QStringLiteral("No output was chosen for the job")};
    return std::nullopt;
}

// A text handle read with room for `maxLength` characters: a text that does not fit is refused,
// never cut.
inline Verdict handleString(bool known, int textHandle, qsizetype length, int maxLength) {
    if (!known)
        return Refusal{errc::NoSuchHandle, QStringLiteral("There is no text %1").arg(textHandle)};
    if (maxLength < length)
        return Refusal{errc::BadValue, QStringLiteral("The text is longer than %1").arg(maxLength)};
    return std::nullopt;
}

inline Refusal noFormula(const QString& name) {
    return Refusal{errc::NoSuchFormula, QStringLiteral("The report has no formula %1").arg(name)};
}

inline Verdict parameterIndex(int index, qsizetype count) {
    if (index < 0 || index >= count)
        return Refusal{errc::IndexOutOfRange, QStringLiteral("There is no parameter %1").arg(index)};
    return std::nullopt;
}

// A parameter handed in for `current` (the report's parameter `index`): a type the engine offers,
// the same name (or none), and a number value that reads as a number.
inline Verdict parameter(int index, const ParameterInfo& current, const ParameterInfo& given) {
    if (given.valueType != ParameterType::Number && given.valueType != ParameterType::Boolean &&
        given.valueType != ParameterType::String)
        return Refusal{errc::BadValue,
                       QStringLiteral("Parameter type %1 is not offered").arg(given.valueType)};
    if (given.name.compare(current.name, Qt::CaseInsensitive) != 0 && !given.name.isEmpty())
        return Refusal{errc::BadValue, QStringLiteral("Parameter %1 is %2").arg(index).arg(current.name)};
    if (given.currentValueSet && given.valueType == ParameterType::Number) {
        // In the system's number format, or in the plain one.
        bool ok = false;
        QLocale().toDouble(given.currentValue.trimmed(), &ok);
        if (!ok)
            given.currentValue.trimmed().toDouble(&ok);
        if (!ok)
            return Refusal{errc::BadValue, QStringLiteral("\"%1\" is not a number").arg(given.currentValue)};
    }
    return std::nullopt;
}

// The parameter as it stands once `given` is taken: the report keeps its own name for it.
inline ParameterInfo takeParameter(const ParameterInfo& current, const ParameterInfo& given) {
    ParameterInfo taken = given;
    taken.name = current.name;
    return taken;
}

inline Verdict tableIndex(int table, qsizetype count) {
    if (table < 0 || table >= count)
        return Refusal{errc::IndexOutOfRange, QStringLiteral("There is no table %1").arg(table)};
    return std::nullopt;
}

inline Verdict tableLocation(const QString& location) {
    if (location.trimmed().isEmpty())
        return Refusal{errc::BadValue, QStringLiteral("A table needs a location")};
    return std::nullopt;
}

inline Refusal noSection(int sectionCode) {
    return Refusal{errc::NoSuchSection, QStringLiteral("There is no section %1").arg(sectionCode)};
}

inline Refusal noSubreportInSection(int sectionCode, int index) {
    return Refusal{errc::NoSuchSubreport,
                   QStringLiteral("Section %1 has no subreport %2").arg(sectionCode).arg(index)};
}

inline Refusal noSubreportHandle(int subreportHandle) {
    return Refusal{errc::NoSuchSubreport, QStringLiteral("There is no subreport %1").arg(subreportHandle)};
}

inline Refusal noSubreport(const QString& name) {
    return Refusal{errc::NoSuchSubreport, QStringLiteral("The report has no subreport %1").arg(name)};
}

} // namespace platform::printengine::rules
