#pragma once

#include <QString>

// How stored digits are shown: telephone numbers, zip codes and social security numbers are kept
// as their digits alone and laid into a pattern when a list or a report shows them. The masks
// that boxes type them through live here as well, so every window uses the same ones.
namespace display {

// Display patterns. Each "@" takes one character of the value; the characters fill the places
// from the right end, or from the left when the pattern begins with "!". A place left over shows
// a blank; every other character stands as it is.
inline const QString PhonePattern = QStringLiteral("(@@@) @@@-@@@@");
inline const QString ZipPattern = QStringLiteral("!@@@@@-@@@@");
inline const QString SocialSecurityPattern = QStringLiteral("@@@-@@-@@@@");

// Input masks of the boxes these values are typed into ("#" a digit).
inline const QString PhoneMask = QStringLiteral("(###) ###-####");
inline const QString ZipMask = QStringLiteral("#####-####");
inline const QString SocialSecurityMask = QStringLiteral("###-##-####");

// Lays `value` into `pattern`. Characters the pattern has no place for are kept next to the places
// (in front of the first when filling from the right, behind the last when filling from the left),
// so nothing stored is ever hidden. An empty value (or blanks alone) shows as nothing at all.
QString applyPattern(const QString& value, const QString& pattern);

// "(555) 123-4567" from "5551234567"; seven digits leave the parentheses blank.
QString phone(const QString& digits);
// "123-45-6789" from "123456789".
QString socialSecurity(const QString& digits);
// A zip code through the zip pattern: "12345-6789", and "12345-    " for five digits.
QString zipCode(const QString& digits);
// A zip code split after its fifth character when it is longer than five (after trimming):
// "12345-6789"; a shorter one stays as it is.
QString zipCodeSplit(const QString& value);

// A mask of "#" places in the input-mask notation of the entry boxes, with "_" as the prompt:
// "(###) ###-####" gives "(999) 999-9999;_".
QString inputMask(const QString& mask);

} // namespace display
