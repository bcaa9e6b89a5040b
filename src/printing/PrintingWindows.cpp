#include "PrintingWindows.h"

#include "PrintSelections.h"
#include "forPrint.h"
#include "forPrintCaseNotes.h"
#include "forPrintErrorLog.h"
#include "forPrintGeneralContacts.h"

#include "core/services/Globals.h"

#include <QComboBox>
#include <QPointer>

namespace {

QPointer<forPrint>& chooser() {
    static QPointer<forPrint> instance;
    return instance;
}

} // namespace

forPrint* OpenPrintChooser(int peopleID) {
    if (!chooser())
        chooser() = new forPrint;
    chooser()->setFPeopleID(peopleID);
    chooser()->SetCaption(SharedConnection());
    return chooser().data();
}

forPrint* PrintChooserIfOpen() {
    return chooser().data();
}

forPrint* OpenPrintChooserForms(int peopleID) {
    forPrint* window = OpenPrintChooser(peopleID);
    window->selectTab(forPrint::TabForms);
    return window;
}

void ShowPrintCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                        QWidget* parent) {
    forPrintCaseNotes window(parent);
    window.setFPeopleID(peopleID);
    // The record window's filter always offers "<ALL>"; without it the box would offer nothing to
    // pick and print an empty category.
    QStringList entries = categories;
    if (!entries.contains(AllEntries))
        entries.prepend(AllEntries);
    FillFilterBox(window.findChild<QComboBox*>(QStringLiteral("combCaseNoteCategoryFilter")), entries,
                  category);
    window.exec();
}

void ShowPrintErrorLog(QWidget* parent) {
    forPrintErrorLog window(parent);
    window.exec();
}

void ShowPrintGeneralContacts(QWidget* parent, const QStringList& types) {
    forPrintGeneralContacts window(parent);
    FillFilterBox(window.findChild<QComboBox*>(QStringLiteral("combGeneralContactTypeFilter")),
                  types + QStringList{AllEntries}, AllEntries);
    window.exec();
}
