#pragma once

#include "contacts/data/ContactsData.h"

#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CodeListBox;
class Session;
class Workspace;

namespace platform {
class DatePicker;
class ListView;
namespace db {
class Connection;
} // namespace db
} // namespace platform

// The Type shown for an attached file: the text after the last "." anywhere in the location, else
// the location's last three characters (all of it when shorter); "" for no location.
QString AttachmentType(const QString& fileLocation);

// The filter list of the attachments' file picker, in the form the file dialogs take.
QString AttachmentFileFilter();

// "Attachments For: ...": the files attached to one person's record. The database keeps only the
// path of each file with a category, a name, a date and a note; the files stay where they are.
// Adds, modifies and removes the references (removing may delete the file too), picks a file, and
// opens or prints a file with the desktop's programs.
class forAttachments : public QWidget {
    Q_OBJECT

public:
    // Each time it becomes active it makes its person the previous case, through the workspace.
    forAttachments(Session& session, int peopleID, Workspace* workspace = nullptr, QWidget* parent = nullptr);
    ~forAttachments() override;

    int fPeopleID() const { return m_peopleID; }

    void butOpenAttachment_Click();
    void butPrintAttachment_Click();
    void butlvAttachmentsRemove_Click();
    void EditlvAttachments();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void SetCaption(platform::db::Connection& connection);
    void SetUplvAttachments(platform::db::Connection& connection);
    void LoadAttachments(platform::db::Connection& connection);
    // The list cells of an attachment, in the list's column order.
    QStringList attachmentCells(const contacts::RowValues& row) const;
    // The entries by column as the window holds them, and one put back.
    contacts::RowValues entries() const;
    void putEntry(const QString& column, const QVariant& value);
    // Whether a write for the person may go ahead: asks first when the window was opened on a
    // removed person.
    bool mayWriteForPerson();
    // Says that the person was removed on another screen, and offers to close the window.
    void personWasRemoved();
    void butlvAttachments_Click();
    void SaveAttachment(platform::db::Connection& connection);
    void ClearFields();
    void ResolveWIP();
    void comBrowse_Click();
    void lvAttachments_ColumnClick(int column);
    void openSelected(bool print);
    bool isEditing() const;

    Session& m_session;
    int m_peopleID;
    Workspace* m_workspace;
    bool m_followsFrame = false; // follows the activation of its frame in the main window
    bool m_fieldsCleared = false;
    bool m_personLive = true; // the person was live when the window read it
    // The attachment being modified and its entries as the window showed them when Modify read it.
    int m_editID = -1;
    contacts::RowValues m_read;

    QGroupBox* fraAttachments = nullptr;
    platform::ListView* lvAttachments = nullptr;
    CodeListBox* combCategory = nullptr;
    QLineEdit* tbName = nullptr;
    platform::DatePicker* dtpDate = nullptr;
    QLineEdit* tbFileLocation = nullptr;
    QToolButton* comBrowse = nullptr;
    QPlainTextEdit* tbNote = nullptr;
    QPushButton* butlvAttachmentsAdd = nullptr;
    QPushButton* butlvAttachmentsRemove = nullptr;
    QPushButton* butlvAttachmentsModify = nullptr;
    QPushButton* butOpenAttachment = nullptr;
    QPushButton* butPrintAttachment = nullptr;
    QPushButton* butClearFields = nullptr;
    QPushButton* butClose = nullptr;
};
