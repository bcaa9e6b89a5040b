#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class Session;
class Workspace;
class forContacts;

// The general contacts, attachments and blank-documents windows as the main window opens them.

// The contacts and documents windows that are one of a kind at a time, kept by their owner (the
// program's window openers).
class ContactsWindows {
public:
    // The one general contacts window: while it is open the command brings it forward.
    QWidget* openContacts(Session& session, Workspace& workspace);
    // A new blank-documents window of the type ("RTF" or "Word"), unshown.
    QWidget* openDocuments(Session& session, const QString& type);
    // True while a documents window of that type is loaded.
    bool documentsWindowOpen(const QString& type) const;

private:
    std::shared_ptr<bool>& openFlag(const QString& type);

    QPointer<forContacts> m_contacts;
    std::shared_ptr<bool> m_rtfOpen = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_wordOpen = std::make_shared<bool>(false);
};

// A new attachments window for the person, unshown; it tells the workspace when it works on the
// person.
QWidget* OpenAttachments(Session& session, Workspace& workspace, int peopleID);
