#include "ContactsWindows.h"

#include "forAttachments.h"
#include "forContacts.h"
#include "forDocumentsSimple.h"

#include <QPointer>

QWidget* OpenContacts(Workspace& workspace) {
    static QPointer<forContacts> instance;
    if (!instance)
        instance = new forContacts(&workspace);
    return instance.data();
}

QWidget* OpenAttachments(int peopleID) {
    return new forAttachments(peopleID);
}

QWidget* OpenDocuments(const QString& type) {
    return new forDocumentsSimple(type);
}
