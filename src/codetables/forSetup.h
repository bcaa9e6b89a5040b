#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

#include <memory>

class Session;
namespace Ui {
class forSetup;
}

// A code list that users may maintain, with the title the chooser shows for it.
struct MaintainedCodeList {
    QString systemType;
    QString title;
};
// The lists offered, in the order they are added (the chooser shows them sorted by title). The
// medical-history check-lists other than allergies and immunizations, the categories of the
// check-list and the document categories are kept by the program itself and are not offered.
const QVector<MaintainedCodeList>& MaintainedCodeLists();

// "Maintain Code Tables": chooses a code list and opens "Code Table Maintenance" on it.
class forSetup : public QDialog {
    Q_OBJECT

public:
    explicit forSetup(Session& session, QWidget* parent = nullptr);
    ~forSetup() override;

    // Opens the maintenance window on the selected list; nothing happens without a selection.
    void MaintainCodeTable();

private:
    void Form_Load();
    void SetUplvCodeTables();
    void LoadlvCodeTables();

    Session& m_session;
    std::unique_ptr<Ui::forSetup> ui;
};

// The main window's "Code Tables" command: shows the chooser modally.
void ShowCodeTables(Session& session, QWidget* parent);
