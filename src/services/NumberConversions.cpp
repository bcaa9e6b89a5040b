/*
 * Converts a variant to a 32-bit or 16-bit integer in two steps: roundedNumber makes a whole
 * double of it or raises an error, then toInteger checks the range of the target type and narrows
 * it.
 */
#include "NumberConversions.h"

#include "platform/system/Conversions.h"
#include "platform/system/Error.h"

#include <cmath>
#include <limits>

using platform::Error;

namespace {

double roundedNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        throw Error(InvalidUseOfNullError, QStringLiteral("Invalid use of Null"));
    double number = 0;
    // Tested before IsNumberValue, which accepts booleans too and would let true become 1 instead
    // of -1.
    if (value.typeId() == QMetaType::Bool) {
        number = value.toBool() ? -1 : 0;
    } else if (IsNumberValue(value)) {
        number = value.toDouble();
    } else {
        const auto parsed = conv::parseNumber(value.toString());
        if (!parsed)
            throw Error(TypeMismatchError, QStringLiteral("Type mismatch"));
        number = *parsed;
    }
    return std::nearbyint(number); // the default rounding: halves to the even neighbour
}

template <typename T> T toInteger(const QVariant& value) {
    const double number = roundedNumber(value);
    // The range is checked after rounding: for a short, 32767.4 passes as 32767, but 32767.5
    // rounds to 32768 and overflows. NaN fails neither comparison, so the finite test has to catch
    // it.
    if (!std::isfinite(number) || number < std::numeric_limits<T>::min() ||
        number > std::numeric_limits<T>::max())
        throw Error(OverflowError, QStringLiteral("Overflow"));
    return static_cast<T>(number);
}

} // namespace

bool IsNumberValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int ToLong(const QVariant& value) {
    return toInteger<qint32>(value);
}

short ToShort(const QVariant& value) {
    return toInteger<qint16>(value);
}
