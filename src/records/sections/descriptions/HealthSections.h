#pragma once

#include "records/sections/SectionDescription.h"

// The descriptions of the allergies, immunizations, conditions / assistive items and notes
// sections, with the few hooks they add to the common cycle.
namespace records::sections {

SectionDescription allergySection();
SectionDescription immunizationSection();
SectionDescription assistiveItemSection();
SectionDescription caseNoteSection();

// The notes section's filter: "<ALL>" lists every category.
inline constexpr const char* AllCategories = "<ALL>";

// The one click handler of the assistive items' button array: 0 adds or updates, 1 removes, any
// other index modifies.
void AssistiveItemClick(SectionController& section, int index);

} // namespace records::sections
