#include "ContactsWindows.h"

#include "forAttachments.h"
#include "forContacts.h"
#include "forDocumentsSimple.h"

#include "core/WindowOpeners.h"

#include <QPointer>

void RegisterContactsWindows() {
    WindowOpeners& openers = windowOpeners();
    openers.contacts = [] {
        // One instance: while it is open the command brings it forward.
        static QPointer<forContacts> instance;
        if (!instance)
            instance = new forContacts;
        return static_cast<QWidget*>(instance.data());
    };
    openers.attachments = [](int peopleID) { return static_cast<QWidget*>(new forAttachments(peopleID)); };
    openers.documents = [](const QString& type) {
        return static_cast<QWidget*>(new forDocumentsSimple(type));
    };
    openers.documentsOpen = [](const QString& type) { return DocumentsWindowOpen(type); };
}
