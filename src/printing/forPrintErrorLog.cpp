/*
 * Prints the error log for the range on show: the constructor sets the controls to their starting
 * state, and PrintTo reads them back through CreateSelectionString. No selection is stored between
 * prints, so a changed date counts at the next one.
 */
#include "forPrintErrorLog.h"

#include "ui_forPrintErrorLog.h"

#include "PrintSelections.h"
#include "ReportDriver.h"

#include "platform/system/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"

forPrintErrorLog::forPrintErrorLog(Session& session, QWidget* parent)
    : PrintFilterDialog(session, parent), ui(std::make_unique<Ui::forPrintErrorLog>()) {
    ui->setupUi(this);
    bindAllDates(ui->cbAllDates, ui->dtpDateRange_0, ui->dtpDateRange_1);
    setUpCommands();
    Form_Load();
}

forPrintErrorLog::~forPrintErrorLog() = default;

void forPrintErrorLog::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        // Unchecked, so that the range counts from the start; with both dates set to today below,
        // an untouched dialog selects one day.
        ui->cbAllDates->setChecked(false);
        setToday(ui->dtpDateRange_0, ui->dtpDateRange_1);
    });
}

QString forPrintErrorLog::CreateSelectionString() const {
    return platform::passingOn(platform::errorIn(QStringLiteral("CreateSelectionString")), [this] {
        return ErrorLogSelection(ui->cbAllDates->isChecked(), ui->dtpDateRange_0->date(),
                                 ui->dtpDateRange_1->date());
    });
}

void forPrintErrorLog::PrintTo(short dest) {
    // No person: the driver selects the log by the text built here alone.
    PrintReport(m_session, dest, ErrorLogReport, BlankPeopleID, CreateSelectionString(), QString(),
                QString());
}
