/*
 * Creates the print windows and fills in what they need before they are used. The chooser is kept
 * in a guarded pointer and handed back unshown for the caller to show, while the three Show
 * functions build a modal window, run it and return once it closes. Filter boxes are filled before
 * exec, so the window opens with its choice in place.
 */
#include "PrintingWindows.h"

#include "platform/ui/ModalDialog.h"

#include "PrintSelections.h"
#include "forPrint.h"
#include "forPrintCaseNotes.h"
#include "forPrintErrorLog.h"
#include "forPrintGeneralContacts.h"

#include "services/Session.h"

#include <QComboBox>

forPrint* PrintChooserWindow::open(Session& session, int peopleID) {
    // The QPointer turns null when the chooser is deleted, so the next call makes a new one; until
    // then the same window is set to the new person.
    if (!m_chooser)
        m_chooser = new forPrint(session);
    m_chooser->setFPeopleID(peopleID);
    // SetCaption receives the connection but no person, so the person is set on the window first.
    m_chooser->SetCaption(session.connection());
    return m_chooser.data();
}

forPrint* PrintChooserWindow::ifOpen() const {
    return m_chooser.data();
}

forPrint* PrintChooserWindow::openForms(Session& session, int peopleID) {
    forPrint* window = open(session, peopleID);
    window->selectTab(forPrint::TabForms);
    return window;
}

void ShowPrintCaseNotes(Session& session, int peopleID, const QStringList& categories,
                        const QString& category, QWidget* parent) {
    platform::Modal<forPrintCaseNotes> window(session, parent);
    window->setFPeopleID(peopleID);
    // The record window's filter always offers "<ALL>"; without it the box would offer nothing to
    // pick and print an empty category.
    QStringList entries = categories;
    if (!entries.contains(AllEntries))
        entries.prepend(AllEntries);
    FillFilterBox(window->findChild<QComboBox*>(QStringLiteral("combCaseNoteCategoryFilter")), entries,
                  category);
    window.exec();
}

void ShowPrintErrorLog(Session& session, QWidget* parent) {
    platform::Modal<forPrintErrorLog> window(session, parent);
    window.exec();
}

void ShowPrintGeneralContacts(Session& session, QWidget* parent, const QStringList& types) {
    platform::Modal<forPrintGeneralContacts> window(session, parent);
    // "<ALL>" is added last but FillFilterBox sorts it in, ahead of types that begin with a
    // letter, and it is also the entry shown at the start.
    FillFilterBox(window->findChild<QComboBox*>(QStringLiteral("combGeneralContactTypeFilter")),
                  types + QStringList{AllEntries}, AllEntries);
    window.exec();
}
