/*
 * Creates the contacts, documents and attachments windows for a caller to show, reusing an
 * existing contacts window and keeping one shared open flag per document type.
 */
#include "ContactsWindows.h"

#include "forAttachments.h"
#include "forContacts.h"
#include "forDocumentsSimple.h"

QWidget* ContactsWindows::openContacts(Session& session, Workspace& workspace) {
    // The QPointer turns null when the window is destroyed, so the next call makes a new one.
    if (!m_contacts)
        m_contacts = new forContacts(session, &workspace);
    return m_contacts.data();
}

std::shared_ptr<bool>& ContactsWindows::openFlag(const QString& type) {
    return type == QLatin1String("RTF") ? m_rtfOpen : m_wordOpen;
}

QWidget* ContactsWindows::openDocuments(Session& session, const QString& type) {
    return new forDocumentsSimple(session, type, openFlag(type));
}

bool ContactsWindows::documentsWindowOpen(const QString& type) const {
    return *(type == QLatin1String("RTF") ? m_rtfOpen : m_wordOpen);
}

QWidget* OpenAttachments(Session& session, Workspace& workspace, int peopleID) {
    return new forAttachments(session, peopleID, &workspace);
}
