#pragma once

#include <QString>

class QWidget;
class Session;
class Workspace;

// The general contacts, attachments and blank-documents windows as the main window opens them.

// The one general contacts window: while it is open the command brings it forward.
QWidget* OpenContacts(Session& session, Workspace& workspace);
// A new attachments window for the person, unshown.
QWidget* OpenAttachments(Session& session, int peopleID);
// A new blank-documents window of the type ("RTF" or "Word"), unshown.
QWidget* OpenDocuments(Session& session, const QString& type);
