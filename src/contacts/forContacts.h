#pragma once

#include "contacts/data/ContactsData.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CodeListBox;
class Session;
class Workspace;

namespace platform {
class ListView;
class MaskedEdit;
namespace db {
class Connection;
} // namespace db
} // namespace platform

// "General Contacts": the program's address book of persons and firms that belong to no person's
// record, one GeneralContact row each. Lists every row, adds, modifies and removes rows, and hands
// the contact types to the print window (through the workspace; without one, Print says printing
// is not available).
class forContacts : public QWidget {
    Q_OBJECT

public:
    explicit forContacts(Session& session, Workspace* workspace = nullptr, QWidget* parent = nullptr);
    ~forContacts() override;

    // Fills the list from every GeneralContact row and clears the entry fields.
    void LoadGeneralContacts(platform::db::Connection& ADOCon);
    // The three list buttons: 0 Add/Update, 1 Remove, 2 (or any other) Modify.
    void butlvGeneralContacts_Click(int index);
    // True while a row is being modified.
    bool isModifying() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void SetUplvGeneralContacts();
    // The entry box of a GeneralContact column.
    QWidget* boxOf(const QString& column) const;
    // The entries by column as the window holds them (a phone by its digits), and one put back.
    contacts::RowValues entries() const;
    void putEntry(const QString& column, const QString& text);
    void lvGeneralContactsAdd(platform::db::Connection& connection);
    void lvGeneralContactsEdit();
    void lvGeneralContactsRemove();
    void ClearFields();
    void butPrint_Click();

    Session& m_session;
    Workspace* const m_workspace;
    QGroupBox* fraContacts = nullptr;
    platform::ListView* lvGeneralContacts = nullptr;
    CodeListBox* combGeneralContactType = nullptr;
    QLineEdit* tbCompany = nullptr;
    QLineEdit* tbFirst = nullptr;
    QLineEdit* tbLast = nullptr;
    QLineEdit* rtbEmailAddress = nullptr;
    QLineEdit* tbAddress = nullptr;
    QLineEdit* tbAddress2 = nullptr;
    QLineEdit* tbCity = nullptr;
    QLineEdit* tbState = nullptr;
    QLineEdit* tbZip = nullptr;
    platform::MaskedEdit* mebPhone = nullptr;
    QLineEdit* tbPhoneExt = nullptr;
    platform::MaskedEdit* mebCell = nullptr;
    platform::MaskedEdit* mebPager = nullptr;
    QLineEdit* tbOtherExt = nullptr;
    platform::MaskedEdit* mebFax = nullptr;
    QPlainTextEdit* tbNote = nullptr;
    QPushButton* butlvGeneralContacts[3] = {};
    QPushButton* comClearFields = nullptr;
    QPushButton* butClose = nullptr;
    QPushButton* butPrint = nullptr;
    // The contact being modified and its entries as the window showed them when Modify read it.
    int m_editID = -1;
    contacts::RowValues m_read;
};
