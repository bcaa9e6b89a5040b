#pragma once

#include "PrintFilterDialog.h"

#include <memory>

namespace Ui {
class forPrintCaseNotes;
}

// "Print Notes": one person's notes (Note01.rpt), filtered by category and by note date. The
// opener sets fPeopleID and fills the category box before showing it.
class forPrintCaseNotes : public PrintFilterDialog {
    Q_OBJECT

public:
    explicit forPrintCaseNotes(Session& session, QWidget* parent = nullptr);
    ~forPrintCaseNotes() override;

    int fPeopleID() const { return m_peopleID; }
    void setFPeopleID(int peopleID) { m_peopleID = peopleID; }

protected:
    void PrintTo(short dest) override;

private:
    void Form_Load();
    QString CreateSelectionString() const;

    std::unique_ptr<Ui::forPrintCaseNotes> ui;
    int m_peopleID = 0;
};
