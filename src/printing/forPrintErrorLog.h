#pragma once

#include "PrintFilterDialog.h"

#include <memory>

namespace Ui {
class forPrintErrorLog;
}

// "Print Error Log": the error log (ErrorLog.rpt), filtered by the date of entry; it opens on
// today's errors.
class forPrintErrorLog : public PrintFilterDialog {
    Q_OBJECT

public:
    explicit forPrintErrorLog(Session& session, QWidget* parent = nullptr);
    ~forPrintErrorLog() override;

protected:
    void PrintTo(short dest) override;

private:
    void Form_Load();
    QString CreateSelectionString() const;

    std::unique_ptr<Ui::forPrintErrorLog> ui;
};
