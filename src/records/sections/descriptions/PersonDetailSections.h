#pragma once

#include "records/sections/SectionDescription.h"

// The descriptions of the medications, special contacts, employers and children sections.
namespace records::sections {

SectionDescription medicationsSection();
SectionDescription specialContactsSection();
SectionDescription employersSection();
SectionDescription childrenSection();

} // namespace records::sections
