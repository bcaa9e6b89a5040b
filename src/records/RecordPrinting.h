#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The print windows that the record window's Print opens. The printing subsystem fills these in
// when it starts; until it does, Print says that printing is not available.
namespace records {

struct RecordPrinting {
    // The print chooser for the person: its forms tab in front, shown modeless with the focus.
    std::function<void(int peopleID)> printForms;
    // The notes print window for the person, its category filter given the items and the text of
    // the record window's filter box; shown modally.
    std::function<void(int peopleID, const QStringList& categories, const QString& category, QWidget* parent)>
        printCaseNotes;
};

RecordPrinting& recordPrinting();

inline const QString PrintingNotAvailable = QStringLiteral("Printing is not available yet.");

} // namespace records
