#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CodeListBox;
class Session;

namespace platform {
class DatePicker;
class ListView;
namespace db {
class Connection;
class Recordset;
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
    forAttachments(Session& session, int peopleID, QWidget* parent = nullptr);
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
    void AddTolvAttachments(platform::db::Recordset& row);
    // The list cells of the attachment the recordset stands on, in the list's column order.
    QStringList attachmentCells(platform::db::Recordset& row) const;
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
    bool m_fieldsCleared = false;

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
