/*
 * Derives two texts from the one type box at print time: the selection that picks the contacts and
 * the label that describes it. PrintTo builds both in the same call, so the label matches the
 * contacts chosen.
 */
#include "forPrintGeneralContacts.h"

#include "ui_forPrintGeneralContacts.h"

#include "PrintSelections.h"
#include "ReportDriver.h"

#include "platform/system/Error.h"

forPrintGeneralContacts::forPrintGeneralContacts(Session& session, QWidget* parent)
    : PrintFilterDialog(session, parent), ui(std::make_unique<Ui::forPrintGeneralContacts>()) {
    // The type box exists only after this call. There are no dates here, so nothing else is
    // preset.
    ui->setupUi(this);
    setUpCommands();
}

forPrintGeneralContacts::~forPrintGeneralContacts() = default;

QString forPrintGeneralContacts::CreateSelectionString() const {
    return platform::passingOn(platform::errorIn(QStringLiteral("CreateSelectionString")), [this] {
        return GeneralContactsSelection(ui->combGeneralContactTypeFilter->currentText());
    });
}

QString forPrintGeneralContacts::CreateFilterLabel() const {
    return platform::passingOn(platform::errorIn(QStringLiteral("CreateFilterLabel")), [this] {
        return GeneralContactsFilterLabel(ui->combGeneralContactTypeFilter->currentText());
    });
}

// The last argument stays empty; only the selection and the label vary between prints.
void forPrintGeneralContacts::PrintTo(short dest) {
    // Without a person; the label reaches the report as its formula "ReportFilter".
    PrintReport(m_session, dest, GeneralContactReport, -1, CreateSelectionString(), CreateFilterLabel(),
                QString());
}
