#pragma once

#include "PrintFilterDialog.h"

#include <memory>

namespace Ui {
class forPrintGeneralContacts;
}

// "Print General Contacts": the address book (GeneralContact01.rpt), filtered by contact type; the
// report shows the filter as its caption. The opener fills the type box before showing it.
class forPrintGeneralContacts : public PrintFilterDialog {
    Q_OBJECT

public:
    explicit forPrintGeneralContacts(Session& session, QWidget* parent = nullptr);
    ~forPrintGeneralContacts() override;

protected:
    void PrintTo(short dest) override;

private:
    QString CreateSelectionString() const;
    QString CreateFilterLabel() const;

    std::unique_ptr<Ui::forPrintGeneralContacts> ui;
};
