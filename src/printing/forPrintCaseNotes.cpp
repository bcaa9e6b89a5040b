/*
 * Turns the category, the all-dates box and the two dates into selection text, which PrintTo hands
 * to PrintReport with the person's ID. The text is built from the controls at each print, so it
 * follows what they show at that moment.
 */
#include "forPrintCaseNotes.h"

#include "ui_forPrintCaseNotes.h"

#include "PrintSelections.h"
#include "ReportDriver.h"

#include "platform/system/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"

forPrintCaseNotes::forPrintCaseNotes(Session& session, QWidget* parent)
    : PrintFilterDialog(session, parent), ui(std::make_unique<Ui::forPrintCaseNotes>()) {
    // Creates the widgets that the calls below are given, so it has to come first.
    ui->setupUi(this);
    bindAllDates(ui->cbAllDates, ui->dtpDateRange_0, ui->dtpDateRange_1);
    setUpCommands();
    Form_Load();
}

forPrintCaseNotes::~forPrintCaseNotes() = default;

void forPrintCaseNotes::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] { setToday(ui->dtpDateRange_0, ui->dtpDateRange_1); });
}

QString forPrintCaseNotes::CreateSelectionString() const {
    return platform::passingOn(platform::errorIn(QStringLiteral("CreateSelectionString")), [this] {
        return CaseNotesSelection(m_peopleID, ui->combCaseNoteCategoryFilter->currentText(),
                                  ui->cbAllDates->isChecked(), ui->dtpDateRange_0->date(),
                                  ui->dtpDateRange_1->date());
    });
}

void forPrintCaseNotes::PrintTo(short dest) {
    // m_peopleID is read only here and starts at 0, so set it before printing.
    PrintReport(m_session, dest, CaseNotesReport, m_peopleID, CreateSelectionString(), QString(), QString());
}
