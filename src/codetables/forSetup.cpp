/*
 * Shows a chooser of the code lists that can be maintained and opens the maintenance dialog on the
 * selected one. MaintainedCodeLists supplies pairs of system type and title, which are loaded into
 * a two-column list when the window is made. The system type sits in a column of zero width, and
 * MaintainCodeTable reads it back from the selected row to tell the dialog which list to load.
 */
#include "forSetup.h"

#include "ui_forSetup.h"

#include "forMaintainCodeTable.h"

#include "platform/ui/ControlUtilities.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The first string of a pair is the key passed to the maintenance dialog, the second is
// just for display; the two may differ, as with "MHAllergy" and "Allergy".
const QVector<MaintainedCodeList>& MaintainedCodeLists() {
    static const QVector<MaintainedCodeList> lists = {
        {QStringLiteral("MHAllergy"), QStringLiteral("Allergy")},
        {QStringLiteral("AllergyType"), QStringLiteral("Allergy Type")},
        {QStringLiteral("AssistiveItem"), QStringLiteral("Assistive Items")},
        {QStringLiteral("AttachmentCategory"), QStringLiteral("Attachment Category")},
        {QStringLiteral("CaseNoteCategory"), QStringLiteral("Note Category")},
        {QStringLiteral("ContactRelationship"), QStringLiteral("Contact Relationship")},
        {QStringLiteral("EmployerType"), QStringLiteral("Employer Types")},
        {QStringLiteral("Ethnic"), QStringLiteral("Ethnic Background")},
        {QStringLiteral("FamilyRelation"), QStringLiteral("Family Relation")},
        {QStringLiteral("GeneralContactType"), QStringLiteral("General Contact Type")},
        {QStringLiteral("HealthStatus"), QStringLiteral("Health Status")},
        {QStringLiteral("MHImmunization"), QStringLiteral("Immunization")},
        {QStringLiteral("MedicationType"), QStringLiteral("Medication Types")},
        {QStringLiteral("Religion"), QStringLiteral("Religious Beliefs")},
        {QStringLiteral("SpecialContact"), QStringLiteral("Special Contacts")},
        {QStringLiteral("SpecialtyType"), QStringLiteral("Specialty Types")},
        {QStringLiteral("ToDoType"), QStringLiteral("ToDo Types")},
    };
    return lists;
}

forSetup::forSetup(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::forSetup>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(platform::twipsToPixels(this, 5040, 4485).expandedTo(minimumSizeHint()));

    connect(ui->comMaintainCodeTable, &QPushButton::clicked, this, &forSetup::MaintainCodeTable);
    connect(ui->lvCodeTables, &QTreeWidget::itemDoubleClicked, this, &forSetup::MaintainCodeTable);
    connect(ui->butClose, &QPushButton::clicked, this, &QDialog::reject);

    HandleErrors(QStringLiteral("Form_Load"), m_session.AppTitle, [this] { Form_Load(); });
}

forSetup::~forSetup() = default;

// The columns and the sort order are set up before the rows go in.
void forSetup::Form_Load() {
    HandleErrors(QStringLiteral("SetUplvCodeTables"), m_session.AppTitle, [this] { SetUplvCodeTables(); });
    HandleErrors(QStringLiteral("LoadlvCodeTables"), m_session.AppTitle, [this] { LoadlvCodeTables(); });
}

void forSetup::SetUplvCodeTables() {
    platform::ListView* list = ui->lvCodeTables;
    list->clearAll();
    list->header()->setSectionsMovable(false);
    // With clicks off, the user cannot change the sorting from the header.
    list->header()->setSectionsClickable(false);
    // No grid lines: a plain cell painter.
    list->setItemDelegate(new QStyledItemDelegate(list));
    KeepSelectionVisible(list);
    // Zero width hides the key from the user, but its text must stay in column 0, where
    // MaintainCodeTable looks for it.
    list->addColumn(QStringLiteral("SystemType"), 0);
    list->addColumn(QStringLiteral("Description"), 3900);
    list->sortRows(1, Qt::AscendingOrder);
}

void forSetup::LoadlvCodeTables() {
    ui->lvCodeTables->clear();
    for (const MaintainedCodeList& list : MaintainedCodeLists())
        ui->lvCodeTables->addRow({list.systemType, list.title});
}

// Runs for the button and for a double click alike. Neither passes a row on, so the selection
// decides which list opens.
void forSetup::MaintainCodeTable() {
    HandleErrors(QStringLiteral("MaintainCodeTable"), QString(), [this] {
        const QTreeWidgetItem* item = ui->lvCodeTables->selectedRow();
        if (!item)
            return;
        platform::Modal<forMaintainCodeTable> window(m_session, item->text(0), m_session.AppTitle,
                                                     m_session.connection(), this);
        // The dialog is already loaded once it is constructed, so its title can be completed
        // before exec shows it. For the row "Allergy Type" the text " - Allergy Type" is added.
        window->setWindowTitle(window->windowTitle() + QStringLiteral(" - ") + item->text(1));
        window.exec();
    });
}

void ShowCodeTables(Session& session, QWidget* parent) {
    platform::Modal<forSetup> chooser(session, parent);
    chooser.exec();
}
