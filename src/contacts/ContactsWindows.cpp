#include "ContactsWindows.h"

#include "forAttachments.h"
#include "forContacts.h"
#include "forDocumentsSimple.h"

#include <QPointer>

QWidget* OpenContacts(Session& session, Workspace& workspace) {
    static QPointer<forContacts> instance;
    if (!instance)
        instance = new forContacts(session, &workspace);
    return instance.data();
}

QWidget* OpenAttachments(Session& session, int peopleID) {
    return new forAttachments(session, peopleID);
}

QWidget* OpenDocuments(Session& session, const QString& type) {
    return new forDocumentsSimple(session, type);
}
