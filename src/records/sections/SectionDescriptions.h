#pragma once

#include "SectionDescription.h"
#include "records/RecordWindowHost.h"

namespace records::sections {

// The record window's sections, in the order they are installed.
const QVector<SectionDescription>& SectionDescriptions();
// A section by its word; nullptr when there is none.
const SectionDescription* findSectionDescription(const QString& word);

// An installer for every section, in the order of the descriptions: what each record window is
// made with.
QVector<SectionInstaller> SectionInstallers();

} // namespace records::sections
