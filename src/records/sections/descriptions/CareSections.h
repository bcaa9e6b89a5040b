#pragma once

#include "records/sections/SectionDescription.h"

// The descriptions of the family contacts, physicians, office visits, hospital stays and family
// medical history sections.
namespace records::sections {

SectionDescription familyContactsSection();
SectionDescription physiciansSection();
SectionDescription officeVisitsSection();
SectionDescription hospitalStaysSection();
SectionDescription familyMedicalSection();

// What a "Lived To" box holds once it is left: the number its text begins with, as decimal text with
// at most 15 significant digits and no trailing zeros ("0" for a text that begins with no number).
// Blanks between the characters are skipped. An empty or all-blank text is returned unchanged, and
// so is a number too large for a double.
QString LivedToNumber(const QString& text);

} // namespace records::sections
