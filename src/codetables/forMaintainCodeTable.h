#pragma once

#include "codetables/data/CodeTableService.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class Session;
namespace platform::db {
class Connection;
}
namespace Ui {
class forMaintainCodeTable;
}

// "Code Table Maintenance": every code of one code list, live and removed; adds codes, changes a
// code's description, its live state and the letter case of the code itself, and removes codes.
// It shows the list `systemType` on `connection` and titles its error reports with `title`, all three
// handed to it by the window that opens it; its notices carry the session's AppTitle. Making it
// loads it.
class forMaintainCodeTable : public QDialog {
    Q_OBJECT

public:
    forMaintainCodeTable(Session& session, const QString& systemType, const QString& title,
                         platform::db::Connection& connection, QWidget* parent = nullptr);
    ~forMaintainCodeTable() override;

    // The code as it stood when Change Case was pressed; "" at all other times.
    const QString& codeBeforeCaseChange() const { return CodeBeforeCaseChange; }

private:
    void Form_Load();
    void SetEnable(bool edit);
    void SetuplstItems();
    // Reads the list again; the code `keep` stays the current one when the list still has it.
    void LoadlstItems(const QString& keep = QString());
    // The list cells of a code: code, description and status.
    static QStringList itemCells(const QString& code, const QString& description, const QVariant& active);
    // Widens the code and description columns to show the cells whole.
    void widenFor(const QStringList& cells);
    void SetFields();
    // Saves the entry through the save of a row, asking what it must; what the save did.
    rowmerge::Outcome UpdateCodeTableRecord();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void butChangeCase_Click();
    bool txtCodeValue_Validate(bool& asked);
    void cmdAddToList_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void lstItems_ColumnClick(int column);

    platform::db::Connection& connection() const;
    QString currentCode() const;
    bool listIsEmpty() const;

    Session& m_session;
    const QString m_systemType;
    const QString m_title;
    platform::db::Connection& m_connection;
    std::unique_ptr<Ui::forMaintainCodeTable> ui;
    QString CodeBeforeCaseChange;
    // The code shown, as read when it was chosen; the entry's changes are told from it.
    std::optional<CodeEntry> m_read;
    bool m_loading = false;
};
