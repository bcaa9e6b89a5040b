#pragma once

#include "SectionSpec.h"

namespace records::sections {

// The record window's sections, in the order they are installed.
const QVector<SectionSpec>& SectionSpecs();
// A section by its word; nullptr when there is none.
const SectionSpec* findSectionSpec(const QString& word);

// Adds an installer for every section to the record window's sections.
void RegisterRecordSections();

} // namespace records::sections
