#pragma once

#include <QVariant>

// Conversions of stored or typed values to the program's integer types. A number or a text that
// reads as one ("12", "1,000", "$3", "1.5") converts, rounded to the nearest whole number with
// halves to the even one; anything else raises TypeMismatch (13), a null InvalidUseOfNull (94),
// and a value outside the type's range Overflow (6).

inline constexpr long OverflowError = 6;
inline constexpr long TypeMismatchError = 13;
inline constexpr long InvalidUseOfNullError = 94;

// True for a value held as a number (booleans included), not as text.
bool IsNumberValue(const QVariant& value);

// A 32-bit integer.
int ToLong(const QVariant& value);
// A 16-bit integer.
short ToShort(const QVariant& value);
