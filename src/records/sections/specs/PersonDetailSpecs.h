#pragma once

#include "records/sections/SectionSpec.h"

// The descriptions of the medications, special contacts, employers and children sections.
namespace records::sections {

SectionSpec medicationsSection();
SectionSpec specialContactsSection();
SectionSpec employersSection();
SectionSpec childrenSection();

} // namespace records::sections
