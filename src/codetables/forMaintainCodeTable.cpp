/*
 * Runs a dialog that lists the codes of one system type and lets the user add, edit, re-case and
 * delete them. The constructor wires the signals and loads the list; choosing a row makes
 * SetFields read that code afresh into the boxes and into m_read. SetEnable switches between
 * browsing, where the list is live, and editing, where the boxes are, and the handlers for Add,
 * Edit, Change Case and Cancel move between the two. An entry is saved by UpdateCodeTableRecord,
 * which compares it with m_read, and the list is then loaded again around the saved code.
 * CodeBeforeCaseChange marks a pending case change, and m_loading keeps row events from refreshing
 * the boxes while the list is being rebuilt or sorted.
 */
#include "forMaintainCodeTable.h"

#include "ui_forMaintainCodeTable.h"

#include "platform/system/Error.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/Twips.h"
#include "schema/TableDefinitions.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "windowkit/SaveQuestions.h"

#include <QHeaderView>
#include <functional>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

forMaintainCodeTable::forMaintainCodeTable(Session& session, const QString& systemType, const QString& title,
                                           platform::db::Connection& connection, QWidget* parent)
    : QDialog(parent), m_session(session), m_systemType(systemType), m_title(title), m_connection(connection),
      ui(std::make_unique<Ui::forMaintainCodeTable>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The code box shows a whole code.
    ui->txtCodeValue->setFixedWidth(platform::entryWidthFor(
        ui->txtCodeValue,
        platform::entryChars(schema::columnSize(QStringLiteral("CodeTable"), QStringLiteral("Code")))));
    setFixedSize(platform::twipsToPixels(this, 6720, 4440).expandedTo(minimumSizeHint()));
    SelectTextOnFocus(ui->txtCodeValue);
    SelectTextOnFocus(ui->txtDescription);

    // A header click keeps the direction when it changes the column; the fields do not follow the
    // rows while they move.
    ui->lstItems->setHeaderRule(platform::ListView::HeaderRule::KeepDirection);
    // The list's own click handler is cut off because lstItems_ColumnClick calls headerClicked
    // itself, with m_loading set around it. With both connected, one click would run headerClicked
    // twice.
    disconnect(ui->lstItems->header(), &QHeaderView::sectionClicked, ui->lstItems,
               &platform::ListView::headerClicked);
    connect(ui->lstItems->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        HandleErrors(QStringLiteral("lstItems_ColumnClick"), m_title, [&] { lstItems_ColumnClick(column); });
    });
    // Catches moves by keyboard as well as by mouse. The m_loading test skips the events that
    // LoadlstItems and the sorting cause themselves.
    connect(ui->lstItems, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            HandleErrors(QStringLiteral("SetFields"), m_title, [this] { SetFields(); });
    });
    // A click on the row that is already current raises no currentItemChanged, so this connection
    // is what reads the code again in that case.
    connect(ui->lstItems, &QTreeWidget::itemClicked, this,
            [this] { HandleErrors(QStringLiteral("SetFields"), m_title, [this] { SetFields(); }); });
    connect(ui->lstItems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->isSelected())
            HandleErrors(QStringLiteral("cmdEdit"), m_title, [this] { cmdEdit_Click(); });
    });
    connect(ui->cmdAdd, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("cmdAdd"), m_title, [this] { cmdAdd_Click(); }); });
    connect(ui->cmdEdit, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("cmdEdit"), m_title, [this] { cmdEdit_Click(); }); });
    connect(ui->butChangeCase, &QToolButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("butChangeCase_Click"), m_title, [this] { butChangeCase_Click(); });
    });
    connect(ui->cmdAddToList, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("cmdAddToList"), m_title, [this] { cmdAddToList_Click(); });
    });
    connect(ui->cmdCancel, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("cmdCancel"), m_title, [this] { cmdCancel_Click(); }); });
    connect(ui->cmdDelete, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("cmdDelete_Click"), m_title, [this] { cmdDelete_Click(); });
    });
    connect(ui->butClose, &QPushButton::clicked, this, &QDialog::reject);

    // Leaving the code box after Change Case checks that only the letter case changed; Cancel and
    // Close take the focus without that check, so that they can always drop the entry.
    platform::LeaveCheck::watch(ui->txtCodeValue, [this](bool& asked) {
        // Starts true, so a check that breaks off before it assigns a result does not count as a
        // refusal.
        bool accepted = true;
        HandleErrors(QStringLiteral("txtCodeValue_Validate"), m_title,
                     [&] { accepted = txtCodeValue_Validate(asked); });
        return accepted;
    });
    platform::LeaveCheck::exempt(ui->cmdCancel);
    platform::LeaveCheck::exempt(ui->butClose);

    // Comes last because it needs the widgets made by setupUi and the header rule set above.
    Form_Load();
}

forMaintainCodeTable::~forMaintainCodeTable() = default;

platform::db::Connection& forMaintainCodeTable::connection() const {
    return m_connection;
}

// Column 0 holds the code. Without a current row the result is an empty string.
QString forMaintainCodeTable::currentCode() const {
    const QTreeWidgetItem* item = ui->lstItems->currentItem();
    return item ? item->text(0) : QString();
}

bool forMaintainCodeTable::listIsEmpty() const {
    return ui->lstItems->rowCount() == 0;
}

// The order matters. SetEnable(false) enables Add, which SetFields later reads as the sign of
// browsing; the columns must exist before LoadlstItems fills and widens them. Each step has its
// own HandleErrors, so an error is reported under the name of the step it came from.
void forMaintainCodeTable::Form_Load() {
    HandleErrors(QStringLiteral("SetEnable"), m_title, [this] { SetEnable(false); });
    HandleErrors(QStringLiteral("SetuplstItems"), m_title, [this] { SetuplstItems(); });
    HandleErrors(QStringLiteral("LoadlstItems"), m_title, [this] { LoadlstItems(); });
}

// Sets the base state of a mode; callers adjust single controls afterwards, as cmdEdit_Click does
// with the code box. The list is disabled during an edit, so that the current row, and with it
// m_read, stays the one being edited.
void forMaintainCodeTable::SetEnable(bool edit) {
    for (QWidget* control : {static_cast<QWidget*>(ui->txtCodeValue),
                             static_cast<QWidget*>(ui->txtDescription), static_cast<QWidget*>(ui->chkActive),
                             static_cast<QWidget*>(ui->cmdAddToList), static_cast<QWidget*>(ui->cmdCancel)})
        SetControlsEnablePropertySub(control, edit);
    // Off in both modes: only cmdEdit_Click turns it on, after this call, since a new code has no
    // earlier letter case to keep to.
    SetControlsEnablePropertySub(ui->butChangeCase, false);
    SetControlsEnablePropertySub(ui->cmdAdd, !edit);
    // Edit and Delete need a code to act on.
    SetControlsEnablePropertySub(ui->cmdEdit, !edit && !listIsEmpty());
    SetControlsEnablePropertySub(ui->cmdDelete, !edit && !listIsEmpty());
    SetControlsEnablePropertySub(ui->lstItems, !edit);
    // Either mode starts with no case change pending. Code that still needs the old text must read
    // it before calling SetEnable.
    CodeBeforeCaseChange.clear();
}

void forMaintainCodeTable::SetuplstItems() {
    platform::ListView* list = ui->lstItems;
    list->clearAll();
    list->addColumn(QStringLiteral("Code"), 1500);
    list->addColumn(QStringLiteral("Description"), 2500);
    list->addColumn(QStringLiteral("Status"), 900, QStringLiteral("Inactive"));
    // The codes show in code order at first.
    list->sortRows(0, Qt::AscendingOrder);
}

// Replaces the rows and picks the current one with m_loading set, so the changes of current row on
// the way do not each read a code from the database. SetFields then runs once, after the inner
// block has ended and the flag is down again.
void forMaintainCodeTable::LoadlstItems(const QString& keep) {
    {
        platform::BusyPointer busy;
        m_loading = true;
        // Lowers the flag when the block is left, also by an exception. A flag left up would stop
        // the boxes from following the rows.
        struct Loaded {
            bool& loading;
            ~Loaded() { loading = false; }
        } loaded{m_loading};
        ui->lstItems->clear();
        // Every code first, then all of them into the list's order at once.
        QVector<QStringList> items;
        for (const CodeEntry& entry : ReadCodeEntries(connection(), m_systemType))
            items.append(itemCells(entry.code, entry.description, entry.active ? 1 : 0));
        ui->lstItems->addRows(items);
        for (const QStringList& cells : std::as_const(items))
            widenFor(cells);

        // The first row is the fallback, for an empty keep or a code that is no longer listed. The
        // search ignores letter case, so keep "abc" still finds a row stored as "ABC" after a case
        // change.
        QTreeWidgetItem* current = ui->lstItems->row(0);
        if (!keep.isEmpty()) {
            for (int i = 0; i < ui->lstItems->rowCount(); ++i) {
                if (ui->lstItems->row(i)->text(0).compare(keep, Qt::CaseInsensitive) == 0)
                    current = ui->lstItems->row(i);
            }
        }
        if (current) {
            ui->lstItems->setCurrentItem(current);
            ui->lstItems->scrollToItem(current);
        }
    }
    // Called directly and not left to the row signal, so that it also runs for an empty list,
    // where it clears the boxes and turns Edit and Delete off.
    SetFields();
}

// Only the value 1 gives "Active"; 0, null and any other number give "Inactive".
QStringList forMaintainCodeTable::itemCells(const QString& code, const QString& description,
                                            const QVariant& active) {
    const bool live = active.toInt() == 1;
    return {code, description, live ? QStringLiteral("Active") : QStringLiteral("Inactive")};
}

void forMaintainCodeTable::widenFor(const QStringList& cells) {
    // A code or description shows whole: its column widens for it (the list scrolls sideways).
    ui->lstItems->widenToShow(0, cells.value(0));
    ui->lstItems->widenToShow(1, cells.value(1));
}

// Reads the code from the database instead of copying the list cells, which may be older. The
// boxes are cleared first, so they stay blank when the code no longer exists and m_read comes back
// empty.
void forMaintainCodeTable::SetFields() {
    ui->txtCodeValue->clear();
    ui->txtDescription->clear();
    ui->chkActive->setChecked(false);
    if (listIsEmpty()) {
        SetControlsEnablePropertySub(ui->cmdEdit, false);
        SetControlsEnablePropertySub(ui->cmdDelete, false);
        // m_read keeps its earlier value here. That has no effect on a save, because
        // UpdateCodeTableRecord treats an entry made on an empty list as new and passes no earlier
        // reading.
        return;
    }
    // The code as it is stored now: what Add To List tells this window's changes from.
    m_read = ReadCodeEntry(connection(), m_systemType, currentCode());
    if (m_read) {
        ui->txtCodeValue->setText(m_read->code);
        ui->txtDescription->setText(m_read->description);
        const bool live = m_read->active;
        // SetEnable enables Add in browsing and disables it in editing, so its state tells the
        // mode.
        const bool browsing = ui->cmdAdd->isEnabled();
        ui->chkActive->setChecked(live);
        SetControlsEnablePropertySub(ui->cmdEdit, browsing);
        // A removed code cannot be removed again; Edit makes it live.
        SetControlsEnablePropertySub(ui->cmdDelete, live && browsing);
    }
}

// The new entry starts as active with blank boxes. m_read still holds the row chosen before; what
// marks the entry as new is the enabled code box with CodeBeforeCaseChange empty.
void forMaintainCodeTable::cmdAdd_Click() {
    ui->txtCodeValue->clear();
    ui->txtDescription->clear();
    ui->chkActive->setChecked(true);
    SetEnable(true);
    ui->txtCodeValue->setFocus(Qt::OtherFocusReason);
}

void forMaintainCodeTable::cmdEdit_Click() {
    if (listIsEmpty())
        return;
    // Must come before the two lines below, because it enables the code box and disables Change
    // Case, the reverse of what an edit needs.
    SetEnable(true);
    // The code itself stays as it is; Change Case opens it for a change of letter case only.
    SetControlsEnablePropertySub(ui->txtCodeValue, false);
    ui->butChangeCase->setEnabled(true);
    ui->txtDescription->setFocus(Qt::OtherFocusReason);
}

void forMaintainCodeTable::butChangeCase_Click() {
    // Enabled, but with the background of a box that holds a fixed value.
    ui->txtCodeValue->setEnabled(true);
    // Has to be set as soon as the box is enabled: an enabled code box with this string empty
    // would be saved as a new code.
    CodeBeforeCaseChange = ui->txtCodeValue->text();
    ui->txtCodeValue->setFocus(Qt::OtherFocusReason);
}

// Lets any text pass while no case change is pending. Otherwise both texts are compared in lower
// case: from "abc", the entry "ABC" is accepted, while "abd" or "abc" with a space after it is
// refused. Only the refusal sets asked and shows a message.
bool forMaintainCodeTable::txtCodeValue_Validate(bool& asked) {
    if (CodeBeforeCaseChange.isEmpty())
        return true;
    if (CodeBeforeCaseChange.toLower() == ui->txtCodeValue->text().toLower())
        return true;
    asked = true;
    platform::MsgBox(QStringLiteral("You are not able to change anything about the code, ") + CrLf +
                         QStringLiteral("except for Case of the letters."),
                     mb::Information, m_session.AppTitle);
    return false;
}

void forMaintainCodeTable::cmdAddToList_Click() {
    // The entries as they stand, whichever was left last or however the button was pressed.
    if (!platform::LeaveCheck::checkAll(this))
        return;
    // Text made of spaces alone counts as missing, here and for the description. The dialog stays
    // in editing, with the focus on the box to fill.
    if (ui->txtCodeValue->text().trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Please enter a value for Code Value"), mb::Information);
        FocusControl(this, ui->txtCodeValue);
        return;
    }
    if (ui->txtDescription->text().trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Please enter a value for Description"), mb::Information);
        FocusControl(this, ui->txtDescription);
        return;
    }
    // Taken before the save, because settling a conflict can put another text into the code box.
    const QString code = ui->txtCodeValue->text().trimmed();
    rowmerge::Outcome saved = rowmerge::Outcome::Written;
    try {
        saved = UpdateCodeTableRecord();
    } catch (const Error& e) {
        if (e.number() == platform::dberr::DuplicateKey) {
            // The list holds the code already, maybe removed or in other letter case: the entry goes.
            platform::MsgBox(QStringLiteral("Dupelicate Codes Are Not Allowed"), mb::Information,
                             m_session.AppTitle);
            SetEnable(false);
            LoadlstItems(code);
            return;
        }
        // A refused value is explained with the error's own text and without an error report. Both
        // branches return in editing mode, so the user can correct the entry and try again.
        if (e.number() == platform::ValidationError) {
            platform::MsgBox(e.description(), mb::Information, m_session.AppTitle);
        } else {
            // The typed entry stays, so that nothing typed is lost.
            ReportError(QStringLiteral("UpdateCodeTableRecord"), e, m_title, m_session.ErrorReportFlag,
                        mb::Critical);
        }
        return;
    }
    // Cancel: nothing written, the entry stays as typed.
    if (saved == rowmerge::Outcome::Cancelled)
        return;
    // Saved, or removed elsewhere and not added again: the list shows what is stored.
    SetEnable(false);
    LoadlstItems(code);
}

// Tells a new code from a changed one by the state of the controls. After Add the box is enabled
// and CodeBeforeCaseChange is empty, so the entry is new. After Edit the box is disabled, and
// after Change Case the box is enabled but CodeBeforeCaseChange holds the old code, so both are
// changes. With an empty list only a new code is possible.
rowmerge::Outcome forMaintainCodeTable::UpdateCodeTableRecord() {
    const bool isNew = listIsEmpty() || (ui->txtCodeValue->isEnabled() && CodeBeforeCaseChange.isEmpty());
    CodeEntry mine;
    mine.code = ui->txtCodeValue->text();
    mine.description = ui->txtDescription->text();
    mine.active = ui->chkActive->isChecked();
    // A new code is passed with no earlier reading; a changed one goes with m_read, the state its
    // changes are measured against.
    const rowmerge::Saved saved = SaveCodeEntry(
        connection(), m_systemType, isNew ? std::nullopt : m_read, mine,
        rowmerge::WindowQuestions(QStringLiteral("This code"), m_title),
        [this](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
            // Only the answer that takes the other side's values touches the boxes. Each
            // conflicting column then shows the stored value in place of the typed one.
            if (answer != rowmerge::ConflictAnswer::TakeTheirs)
                return;
            for (const rowmerge::FieldConflict& c : conflicts) {
                if (c.column == QLatin1String("Description"))
                    ui->txtDescription->setText(c.theirsValue.toString());
                else if (c.column == QLatin1String("Code"))
                    ui->txtCodeValue->setText(c.theirsValue.toString());
                else if (c.column == QLatin1String("Active"))
                    ui->chkActive->setChecked(c.theirsValue.toInt() != 0);
            }
        });
    return saved.outcome;
}

void forMaintainCodeTable::cmdCancel_Click() {
    // The old code goes back into the box before SetEnable, which clears CodeBeforeCaseChange.
    if (!CodeBeforeCaseChange.isEmpty())
        ui->txtCodeValue->setText(CodeBeforeCaseChange);
    SetEnable(false);
}

void forMaintainCodeTable::cmdDelete_Click() {
    if (listIsEmpty() || !ui->lstItems->currentItem())
        return;
    // Enter answers No, as every delete confirmation of the program does.
    if (platform::MsgBox(QStringLiteral("Are You Sure You Want To Delete This Record?"),
                         mb::YesNo | mb::Question | mb::DefaultButton2) != mb::IdYes)
        return;
    // Kept in a variable because LoadlstItems clears the rows. A removed code is still listed, as
    // inactive, so it can become the current row again.
    const QString code = currentCode();
    // Removed already on another screen: the list shows so.
    RemoveCodeEntry(connection(), m_systemType, code);
    LoadlstItems(code);
}

// Sorts with m_loading set, so that row changes during the sort do not refresh the boxes. The
// local object lowers the flag again even if the sort throws.
void forMaintainCodeTable::lstItems_ColumnClick(int column) {
    m_loading = true;
    struct Sorted {
        bool& loading;
        ~Sorted() { loading = false; }
    } sorted{m_loading};
    ui->lstItems->headerClicked(column);
}
