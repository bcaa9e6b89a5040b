#pragma once

#include "SectionDescription.h"

namespace records::sections {

// The record window's sections, in the order they are installed.
const QVector<SectionDescription>& SectionDescriptions();
// A section by its word; nullptr when there is none.
const SectionDescription* findSectionDescription(const QString& word);

// Adds an installer for every section to the record window's sections.
void RegisterRecordSections();

} // namespace records::sections
