/*
 * Runs the lookup dialog: Lookup() sets up the chosen type, starts the query, fills the list and
 * waits in exec() until a row is chosen or the dialog is cancelled. Typing runs Find(), which
 * stores the search text and calls RefreshlstLookup(); that builds a search from the dialog's
 * state, reads the first page and hands it to showFirstPage(). "More" appends the next page, while
 * a header click reads the rows again from the first in the new order. The search field and search
 * type live in two list controls that stay the source of these settings even while hidden.
 * SetResult() copies the chosen row into LookupResult, and Lookup() passes that on to the caller
 * once exec() returns.
 */
#include "forLookup.h"

#include "platform/ui/BusyPointer.h"
#include "platform/ui/ModalDialog.h"

#include "ui_forLookup.h"

#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include <algorithm>
#include <utility>

using platform::CrLf;
using platform::Error;
namespace adtype = platform::db::adtype;

namespace {

const QString ErrorTitle = QStringLiteral("Error In Program");

// Code 1 is right and 2 is centred; any other, such as the 0 read for a missing entry, is left.
Qt::Alignment alignmentOf(int code) {
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// Wires up the controls once; everything that depends on the lookup type waits for Lookup(). Qt
// does not support exceptions passing through its signal delivery, so each handler that can fail
// runs inside HandleErrors.
forLookup::forLookup(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::forLookup>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The fixed size is never smaller than the layout's minimum, so large fonts do not cut the
    // controls off.
    setFixedSize(platform::twipsToPixels(this, 10095, 3900).expandedTo(minimumSizeHint()));
    ui->cmdMore->setVisible(false);
    // The list shows only pages of the rows: a header click reads them again in the new order.
    ui->lisLookup->setHeaderRule(platform::ListView::HeaderRule::KeepDirection);
    // Rows arrive in the query's order, and the list must not rearrange them: sorting just the
    // pages read so far would give a wrong order over the whole table.
    ui->lisLookup->setOrderedByOwner(true);
    SelectTextOnFocus(ui->txtSearchCriteria);

    connect(ui->cmdOK, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("SetResult"), ErrorTitle, [this] { SetResult(); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lisLookup, &QTreeWidget::itemDoubleClicked, this,
            [this] { HandleErrors(QStringLiteral("SetResult"), ErrorTitle, [this] { SetResult(); }); });
    connect(ui->txtSearchCriteria, &QLineEdit::textChanged, this,
            [this] { HandleErrors(QStringLiteral("Find"), ErrorTitle, [this] { Find(); }); });
    connect(ui->cmdFind, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("Find"), ErrorTitle, [this] { Find(); }); });
    connect(ui->comListAll, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("comListAll_Click"), ErrorTitle, [this] {
            // Set before the refresh, since currentSearch() reads it. Without the blocker below,
            // clearing the box would run Find(), which sets it back to false.
            ListAllMode = true;
            const QSignalBlocker quiet(ui->txtSearchCriteria); // emptying the box is no search
            ui->txtSearchCriteria->clear();
            RefreshlstLookup();
        });
    });
    // Uses `clicked` because it is not emitted by setChecked(), so the reset in Lookup() starts no
    // refresh. The refresh repeats the last search, as m_criteria and ListAllMode are left alone.
    connect(ui->cbIncludeInactive, &QCheckBox::clicked, this, [this] {
        HandleErrors(QStringLiteral("cbIncludeInactive_Click"), ErrorTitle, [this] { RefreshlstLookup(); });
    });
    connect(ui->cmdMore, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("LoadlstLookup"), ErrorTitle, [this] { LoadlstLookup(MoreRows); });
    });
    connect(ui->lisLookup, &platform::ListView::sortChanged, this, [this](int column, Qt::SortOrder order) {
        HandleErrors(QStringLiteral("lisLookup_ColumnClick"), ErrorTitle, [&] { SortBy(column, order); });
    });

    // A failure here is reported and the constructor still finishes, so the caller gets a usable
    // object.
    try {
        LoadSearchTypes();
    } catch (const Error& e) {
        ReportLookupLoadFailure(e);
    }
}

void ReportLookupLoadFailure(const Error& e) {
    if (e.number() == platform::ProgramError) {
        platform::MsgBox(QString::number(e.number()) + CrLf + e.description(), platform::mb::Critical);
        return;
    }
    platform::MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + CrLf +
                         QStringLiteral("Unable To Display Lookup.") + CrLf + e.description(),
                     platform::mb::OkOnly);
}

forLookup::~forLookup() = default;

void forLookup::Lookup(bool Alphabetic, QStringList& results, int WhichTable, Connection& ADOCon,
                       const BoundCondition& WhereClause, const QString& SearchText) {
    // Both lists start with just the empty element 0, so a cancel, or an error raised further
    // down, cannot hand back the choice of an earlier call.
    results = QStringList{QString()};
    LookupResult = QStringList{QString()};

    // The type is checked before anything is opened, so an unknown one leaves nothing behind.
    SetupLookupFile(WhichTable);
    if (!WhereClause.sql.isEmpty()) {
        // With no condition of the type's own, the caller's is taken as it stands. Otherwise both
        // are bracketed, since And binds tighter than Or: "a Or b" joined with "c" must become "(a
        // Or b) And (c)".
        if (m_where.sql.isEmpty()) {
            m_where = WhereClause;
        } else {
            m_where.sql = QLatin1Char('(') + m_where.sql + QStringLiteral(") And (") + WhereClause.sql +
                          QLatin1Char(')');
            // The values match the "?" marks by position, so they are appended in the same order
            // as the texts were joined.
            m_where.params += WhereClause.params;
        }
    }

    // Whatever way this call ends, the private connection ends with it.
    struct CloseOnExit {
        LookupQuery& query;
        ~CloseOnExit() { query.finish(); }
    } closeOnExit{m_query};
    m_query.start(*m_type, m_where, ADOCon);

    // A fresh start: nothing of an earlier call's list, search or choice stays.
    {
        // Unblocked, the clearing would run Find() while the lists are still set up for the
        // previous type.
        const QSignalBlocker quiet(ui->txtSearchCriteria);
        ui->txtSearchCriteria->clear();
    }
    ui->cbIncludeInactive->setChecked(false);
    m_criteria.clear();
    ui->cmdMore->setVisible(false);

    setWindowTitle(m_type->title);
    SetuplstLookup();
    LoadlisSearchFields();

    const int searchField = Alphabetic ? m_type->defaultSearchField : m_type->keySearchField;
    // Compares the column index stored with each entry, not the entry's row, because YesNo columns
    // are left out of this list and the two may differ.
    for (int i = 0; i < ui->lisSearchFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->lisSearchFields->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == searchField)
            ui->lisSearchFields->setCurrentItem(item);
    }
    // For People with Alphabetic set, field 3 is selected, so the title becomes "Record Lookup By
    // Last Name" and the label "Last Name-->".
    const QString caption = field(searchFieldIndex()).Caption;
    setWindowTitle(m_type->title + QStringLiteral(" By ") + caption);
    ui->labSearch->setText(caption + QStringLiteral("-->"));
    // An earlier call may have left the type on IsEqualTo, which Find() selects for number and
    // date fields.
    selectSearchType(StartsWith);

    ConfigureForSimplified();
    // Setting an empty text on the cleared box would be no change and emit no signal, so the full
    // list has to be filled directly here.
    if (SearchText.isEmpty()) {
        ListAllMode = true;
        RefreshlstLookup();
    } else {
        ui->txtSearchCriteria->setText(SearchText); // its change runs the Find
    }

    const QPointer<forLookup> self(this);
    exec();
    if (!self)
        return; // the window it was asked from went, and took the lookup along

    // Starts at 1 because results already has its empty element 0.
    for (int i = 1; i < LookupResult.size(); ++i)
        results.append(LookupResult.at(i));
}

// Throws before either member is assigned, so an unknown number leaves the previous type and
// condition in place.
void forLookup::SetupLookupFile(int WhichTable) {
    const LookupType* type = FindLookupType(WhichTable);
    if (!type)
        throw Error(platform::ProgramError, QStringLiteral("No File Selected For Lookup"));
    m_type = type;
    m_where = BoundCondition{type->where, {}};
}

void forLookup::SetuplstLookup() {
    HandleErrors(QStringLiteral("SetuplstLookup"), ErrorTitle, [this] {
        platform::ListView* list = ui->lisLookup;
        list->clearAll();
        const QVector<LookupColumn>& columns = m_type->columns;
        for (int i = 0; i < columns.size(); ++i) {
            list->addColumn(columns.at(i).field.Caption, columns.at(i).width,
                            WidestLookupValue(columns.at(i).format));
            if (m_type->alignments.size() > 1)
                list->headerItem()->setTextAlignment(i, alignmentOf(m_type->alignments.value(i)));
        }
        list->sortRows(0, Qt::AscendingOrder);
    });
}

// Offers every column but the YesNo ones. Each entry carries its column index as user data, which
// searchFieldIndex() reads back.
void forLookup::LoadlisSearchFields() {
    ui->lisSearchFields->clearAll();
    ui->lisSearchFields->addColumn(QString(), 1500);
    const QVector<LookupColumn>& columns = m_type->columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).format == LookupFormat::YesNo)
            continue;
        ui->lisSearchFields->addRow({columns.at(i).field.Caption})->setData(0, Qt::UserRole, i);
    }
}

void forLookup::LoadSearchTypes() {
    ui->lisSearchType->clearAll();
    ui->lisSearchType->addColumn(QString(), 1400);
    // The order must follow the search type codes: row i stores i, searchType() returns that
    // number as the code, and selectSearchType() uses a code as the row to select.
    const QStringList names{QStringLiteral("Starts With"), QStringLiteral("Contains"),
                            QStringLiteral("Is Equal To")};
    for (int i = 0; i < names.size(); ++i)
        ui->lisSearchType->addRow({names.at(i)})->setData(0, Qt::UserRole, i);
    selectSearchType(StartsWith);
}

// Leaves the search box with its label. The hidden lists keep their current entries, and these
// still decide which field is searched and how.
void forLookup::ConfigureForSimplified() {
    HandleErrors(QStringLiteral("ConfigureForSimplified"), ErrorTitle, [this] {
        ui->labFindWhere->hide();
        ui->lisSearchFields->hide();
        ui->lisSearchType->hide();
        ui->comListAll->hide();
        ui->cmdFind->hide();
        ui->labSearch->show();
    });
}

// Needs m_type to be set. Without a selected entry it falls back to the type's default field, and
// an index outside the columns becomes 0, the key, so that field() is never called out of range by
// way of it.
int forLookup::searchFieldIndex() const {
    const QTreeWidgetItem* item = ui->lisSearchFields->currentItem();
    const int index = item ? item->data(0, Qt::UserRole).toInt() : m_type->defaultSearchField;
    return index >= 0 && index < m_type->columns.size() ? index : 0;
}

int forLookup::searchType() const {
    const QTreeWidgetItem* item = ui->lisSearchType->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : StartsWith;
}

void forLookup::selectSearchType(int type) {
    // topLevelItem() gives nullptr for a row that does not exist, in which case the selection
    // stays as it was.
    if (QTreeWidgetItem* item = ui->lisSearchType->topLevelItem(type))
        ui->lisSearchType->setCurrentItem(item);
}

// Runs on every change of the search text, and so also when the dialog itself sets the text
// without blocking signals.
void forLookup::Find() {
    if (!m_type)
        return; // no lookup is running
    const LookupField& searched = field(searchFieldIndex());
    QString text = ui->txtSearchCriteria->text();
    if (searched.DataType == adtype::Integer) {
        // The text is reduced to a number before it is searched, and a number is matched whole
        // rather than by its first digits.
        text = conv::toText(conv::leadingNumber(text));
        selectSearchType(IsEqualTo);
    } else if (searched.DataType == adtype::Date) {
        // Text that is no date ends the search here, before ListAllMode and m_criteria change, so
        // the list and the search behind it stay as they were. An empty text passes.
        if (!text.trimmed().isEmpty() && !conv::isDate(text)) {
            platform::MsgBox(QStringLiteral("Dates Need To Be In 'MM/DD/YYYY' Format"),
                             platform::mb::OkOnly | platform::mb::Information);
            ui->txtSearchCriteria->setFocus();
            return;
        }
        selectSearchType(IsEqualTo);
    }
    ListAllMode = false;
    // Keeps the text as converted above, not as typed. Later refreshes, such as the one for
    // inactive rows, search for it again.
    m_criteria = text;
    RefreshlstLookup();
    if (ui->lisLookup->topLevelItemCount() == 0 && !ui->txtSearchCriteria->isHidden())
        ui->txtSearchCriteria->setFocus();
}

LookupQuery::Search forLookup::currentSearch() const {
    LookupQuery::Search search;
    search.listAll = ListAllMode;
    search.field = searchFieldIndex();
    search.criteria = m_criteria;
    search.searchType = searchType();
    search.includeInactive = ui->cbIncludeInactive->isChecked();
    return search;
}

// The items have no parent yet. The caller must hand them to the list, which then owns and deletes
// them.
QList<QTreeWidgetItem*> forLookup::pageRows(const LookupQuery::Page& page) {
    QList<QTreeWidgetItem*> items;
    items.reserve(page.rows.size());
    for (const QStringList& cells : page.rows)
        items.append(new QTreeWidgetItem(cells));
    return items;
}

// Replaces all rows and selects the one whose key is selectKey, or the first row when the key is
// empty or not on this page. An empty page selects nothing. Pointers to earlier items are invalid
// afterwards, since clear() deletes them.
void forLookup::showFirstPage(const LookupQuery::Page& page, int column, Qt::SortOrder order,
                              const QString& selectKey) {
    platform::ListView* list = ui->lisLookup;
    list->setUpdatesEnabled(false);
    list->clear();
    const QList<QTreeWidgetItem*> items = pageRows(page);
    list->addTopLevelItems(items);
    // Comes after the rows are added and gives the list the column and direction the query read
    // them in.
    list->sortRows(column, order);
    ui->cmdMore->setVisible(page.more);
    QTreeWidgetItem* selected = list->topLevelItem(0);
    for (QTreeWidgetItem* item : items) {
        if (!selectKey.isEmpty() && item->text(0) == selectKey) {
            selected = item;
            break;
        }
    }
    if (selected) {
        list->setCurrentItem(selected);
        list->scrollToItem(selected);
    }
    list->setUpdatesEnabled(true);
}

void forLookup::RefreshlstLookup() {
    platform::BusyPointer wait;
    // The list sorts on the column searched, ascending.
    const int column = searchFieldIndex();
    LookupQuery::Page page;
    // Only the first filling looks for the row to start on; a search afterwards starts at the top.
    const QString startKey = std::exchange(m_startKey, QString());
    try {
        page = m_query.refresh(currentSearch(), column, FirstPageRows);
        const auto holdsStart = [&] {
            return std::any_of(page.rows.cbegin(), page.rows.cend(),
                               [&](const QStringList& cells) { return cells.value(0) == startKey; });
        };
        // Reads on until the key turns up or the pages run out; a key that is not in the table
        // therefore costs reading every row. With 100 rows a page, a row at position 250 needs two
        // more pages, and the list then opens with 300 rows.
        while (!startKey.isEmpty() && page.more && !holdsStart()) {
            const LookupQuery::Page next = m_query.more(FirstPageRows);
            page.rows += next.rows;
            // The last page read decides whether "More" is offered, and the next one continues
            // after it.
            page.more = next.more;
        }
    } catch (const Error& e) {
        // The list keeps its rows.
        wait.release();
        platform::MsgBox(QStringLiteral("Error in RefreshlstLookup") + CrLf + CrLf + e.description(),
                         platform::mb::OkOnly);
        return;
    }
    showFirstPage(page, column, Qt::AscendingOrder, startKey);
}

void forLookup::LoadlstLookup(int count) {
    platform::BusyPointer wait;
    HandleErrors(
        QStringLiteral("LoadlstLookup"), ErrorTitle,
        [&] {
            if (!m_query.hasNextPage())
                return;
            const LookupQuery::Page page = m_query.more(count);
            // The new rows go below those listed without sorting, because the query continues in
            // the order of the first page. The selection is not touched.
            ui->lisLookup->addTopLevelItems(pageRows(page));
            ui->cmdMore->setVisible(page.more);
        },
        [&] { wait.release(); });
}

void forLookup::SortBy(int column, Qt::SortOrder order) {
    // The list holds only the pages read so far: the rows are read again from the first, in the
    // new order, so that the order covers every row. The chosen row stays chosen when it is among them.
    if (!m_query.listed())
        return;
    platform::ListView* list = ui->lisLookup;
    const QTreeWidgetItem* current = list->selectedRow();
    // Copied as text because showFirstPage() deletes the item it comes from. The key is looked for
    // on the first page only, so a row that moves beyond the first 100 loses its selection to the
    // top row.
    const QString key = current ? current->text(0) : QString();
    platform::BusyPointer wait;
    LookupQuery::Page page;
    try {
        page = m_query.sortBy(column, order, FirstPageRows);
    } catch (...) {
        // The header already shows the clicked order, so it is set back to the order of the rows
        // still listed. The error then goes on to the handler connected in the constructor.
        list->sortRows(m_query.sortColumn(), m_query.sortOrder()); // the rows shown keep their order
        throw;
    }
    showFirstPage(page, column, order, key);
}

// Does nothing without a selected row, so the dialog stays open. For People, choosing ID 42 gives
// "", "42", the last name and the first name. The values are the cells' texts as displayed.
void forLookup::SetResult() {
    const QTreeWidgetItem* row = ui->lisLookup->selectedRow();
    if (!row)
        return;
    LookupResult = QStringList{QString(), row->text(0)};
    for (int column : m_type->returnColumns)
        LookupResult.append(row->text(column));
    // Ends exec() in Lookup(), so LookupResult must be complete by now.
    accept();
}

void forLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->txtSearchCriteria->setFocus();
}

std::optional<int> LookupPersonID(Connection& connection, QWidget* parent, int startOn) {
    const platform::Modal<forLookup> dialog(parent);
    // 0 and below mean no starting row; the blank person with ID 0 is not in the list anyway.
    if (startOn > 0)
        dialog->setStartKey(QString::number(startOn));
    QStringList results;
    dialog->Lookup(true, results, LookupFile::People, connection);
    // Only element 0 came back, so nothing was chosen.
    if (results.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int id = results.at(1).toInt(&ok);
    // A key that does not read as a whole number is treated like a cancel.
    return ok ? std::optional<int>(id) : std::nullopt;
}

// The user key is text, so it is returned as it stands in the list, without conversion.
std::optional<QString> LookupUserID(Connection& connection, QWidget* parent) {
    const platform::Modal<forLookup> dialog(parent);
    QStringList results;
    dialog->Lookup(true, results, LookupFile::User, connection);
    if (results.size() < 2)
        return std::nullopt;
    return results.at(1);
}
