#include "forLookup.h"

#include "platform/ui/BusyPointer.h"

#include "ui_forLookup.h"

#include "core/services/ErrorHandler.h"
#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidgetItem>

using platform::CrLf;
using platform::Error;
namespace adtype = platform::db::adtype;

namespace {

const QString ErrorTitle = QStringLiteral("Error In Program");

// A cell's text: its value as trimmed text, formatted. A date that was read as a date is
// formatted at once rather than written out and read back.
QString cellText(const QVariant& value, int format) {
    if (format == LookupFormat::Date && value.typeId() == QMetaType::QDateTime &&
        value.toDateTime().isValid())
        return conv::formatDate(value.toDateTime(), QStringLiteral("MM/dd/yyyy"));
    return FormatLookupValue(NullToTrimmedString(value), format);
}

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

forLookup::forLookup(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::forLookup>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(platform::twipsToPixels(this, 10095, 3900).expandedTo(minimumSizeHint()));
    ui->cmdMore->setVisible(false);
    // The list shows only pages of the rows: a header click reads them again in the new order.
    ui->lisLookup->setHeaderRule(platform::ListView::HeaderRule::KeepDirection);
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
            ListAllMode = true;
            const QSignalBlocker quiet(ui->txtSearchCriteria); // emptying the box is no search
            ui->txtSearchCriteria->clear();
            RefreshlstLookup();
        });
    });
    connect(ui->cbIncludeInactive, &QCheckBox::clicked, this, [this] {
        HandleErrors(QStringLiteral("cbIncludeInactive_Click"), ErrorTitle, [this] { RefreshlstLookup(); });
    });
    connect(ui->cmdMore, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("LoadlstLookup"), ErrorTitle, [this] { LoadlstLookup(MoreRows); });
    });
    connect(ui->lisLookup, &platform::ListView::sortChanged, this, [this](int column, Qt::SortOrder order) {
        HandleErrors(QStringLiteral("lisLookup_ColumnClick"), ErrorTitle, [&] { SortBy(column, order); });
    });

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

forLookup::~forLookup() {
    closeLookupConnection();
}

void forLookup::closeLookupConnection() noexcept {
    try {
        LookupConnection.close();
    } catch (...) {
        // Closing runs as the dialog goes; there is nothing left to tell the user with.
    }
}

void forLookup::Lookup(bool Alphabetic, QStringList& results, int WhichTable, Connection& ADOCon,
                       const BoundCondition& WhereClause, const QString& SearchText) {
    results = QStringList{QString()};
    LookupResult = QStringList{QString()};

    // The type is checked before anything is opened, so an unknown one leaves nothing behind.
    SetupLookupFile(WhichTable);
    if (!WhereClause.sql.isEmpty()) {
        if (m_where.sql.isEmpty()) {
            m_where = WhereClause;
        } else {
            m_where.sql = QLatin1Char('(') + m_where.sql + QStringLiteral(") And (") + WhereClause.sql +
                          QLatin1Char(')');
            m_where.params += WhereClause.params;
        }
    }

    // Whatever way this call ends, the private connection ends with it.
    struct CloseOnExit {
        forLookup* dialog;
        ~CloseOnExit() { dialog->closeLookupConnection(); }
    } closeOnExit{this};
    // The key derived when the caller's connection opened serves this one too: no new derivation.
    // Each keystroke reads one page through the search column's index, so no large cache is kept.
    LookupConnection.openSameAs(ADOCon);

    // A fresh start: nothing of an earlier call's list, search or choice stays.
    {
        const QSignalBlocker quiet(ui->txtSearchCriteria);
        ui->txtSearchCriteria->clear();
    }
    ui->cbIncludeInactive->setChecked(false);
    m_criteria.clear();
    m_schemaChecked = false;
    m_rows = {};
    m_conditions.clear();
    m_pageQuery = {};
    m_next.reset();
    ui->cmdMore->setVisible(false);

    setWindowTitle(m_type->title);
    SetuplstLookup();
    LoadlisSearchFields();

    const int searchField = Alphabetic ? m_type->defaultSearchField : m_type->keySearchField;
    for (int i = 0; i < ui->lisSearchFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->lisSearchFields->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == searchField)
            ui->lisSearchFields->setCurrentItem(item);
    }
    const QString caption = field(searchFieldIndex()).Caption;
    setWindowTitle(m_type->title + QStringLiteral(" By ") + caption);
    ui->labSearch->setText(caption + QStringLiteral("-->"));
    selectSearchType(StartsWith);

    ConfigureForSimplified();
    if (SearchText.isEmpty()) {
        ListAllMode = true;
        RefreshlstLookup();
    } else {
        ui->txtSearchCriteria->setText(SearchText); // its change runs the Find
    }

    exec();

    for (int i = 1; i < LookupResult.size(); ++i)
        results.append(LookupResult.at(i));
}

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
        m_sortColumn = 0;
        m_sortOrder = Qt::AscendingOrder;
        list->sortRows(m_sortColumn, m_sortOrder);
    });
}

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
    const QStringList names{QStringLiteral("Starts With"), QStringLiteral("Contains"),
                            QStringLiteral("Is Equal To")};
    for (int i = 0; i < names.size(); ++i)
        ui->lisSearchType->addRow({names.at(i)})->setData(0, Qt::UserRole, i);
    selectSearchType(StartsWith);
}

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
    if (QTreeWidgetItem* item = ui->lisSearchType->topLevelItem(type))
        ui->lisSearchType->setCurrentItem(item);
}

void forLookup::Find() {
    if (!m_type)
        return; // no lookup is running
    const LookupField& searched = field(searchFieldIndex());
    QString text = ui->txtSearchCriteria->text();
    if (searched.DataType == adtype::Integer) {
        text = conv::toText(conv::leadingNumber(text));
        selectSearchType(IsEqualTo);
    } else if (searched.DataType == adtype::Date) {
        if (!text.trimmed().isEmpty() && !conv::isDate(text)) {
            platform::MsgBox(QStringLiteral("Dates Need To Be In 'MM/DD/YYYY' Format"),
                             platform::mb::OkOnly | platform::mb::Information);
            ui->txtSearchCriteria->setFocus();
            return;
        }
        selectSearchType(IsEqualTo);
    }
    ListAllMode = false;
    m_criteria = text;
    RefreshlstLookup();
    if (ui->lisLookup->topLevelItemCount() == 0 && !ui->txtSearchCriteria->isHidden())
        ui->txtSearchCriteria->setFocus();
}

BoundCondition forLookup::buildStatement(QStringList& conditions) const {
    BoundCondition statement;
    statement.sql = QStringLiteral(" From ") + m_type->from;

    // Every condition comes from the type or the program; only values are bound.
    conditions.clear();
    const auto add = [&](const QString& sql, const QVariantList& params = {}) {
        conditions << sql;
        statement.params += params;
    };
    const QString& fixedCondition = m_type->fixedCondition;
    const QString& activeField = m_type->activeField;
    const bool activeOnly = !ui->cbIncludeInactive->isChecked() && !activeField.isEmpty();
    if (ListAllMode) {
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            add(activeField + QStringLiteral(" = 1"));
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
    } else {
        if (!m_where.sql.isEmpty())
            add(QLatin1Char('(') + m_where.sql + QLatin1Char(')'), m_where.params);
        const BoundCondition criterion =
            CreateJetSearchCondition(field(searchFieldIndex()), m_criteria, searchType());
        add(criterion.sql, criterion.params);
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            add(activeField + QStringLiteral(" = 1"));
    }
    return statement;
}

QString forLookup::sortExpression(int column) const {
    const LookupColumn& c = m_type->columns.at(column);
    const QString name = c.field.FieldName.trimmed();
    // Numbers and dates as their stored text: the program stores a date as "yyyy-MM-dd hh:mm:ss",
    // whose text order is the order in time. The tables' indexes hold the same expression, so that
    // the order is read from an index rather than sorted.
    if (c.field.DataType == adtype::Date ||
        (c.field.DataType == adtype::Integer && c.format != LookupFormat::YesNo))
        return name + QStringLiteral(" || ''");
    return name; // text keeps the column's own comparison (letters without regard to case)
}

QString forLookup::selectList(int column) const {
    QStringList names;
    for (const LookupColumn& c : m_type->columns)
        names << c.field.FieldName;
    // The sort key follows the columns shown: a page ends on its exact value.
    return CreateJETSelectFields(names) + QStringLiteral(", ") + sortExpression(column);
}

QString forLookup::orderBy(int column, Qt::SortOrder order) const {
    // The key breaks ties, so that pages follow each other without gaps or repeats.
    const QString direction = order == Qt::DescendingOrder ? QStringLiteral(" Desc") : QString();
    QString sql = QStringLiteral(" Order By ") + sortExpression(column) + direction;
    if (column != 0)
        sql += QStringLiteral(", ") + field(0).FieldName.trimmed() + direction;
    return sql;
}

void forLookup::checkAgainstSchema() {
    // The statement names the type's table and columns: each must be one the file really has.
    // Every field name is the type's table, a dot and the column (LookupTypes builds them so).
    // The schema stays as it is while the dialog is open, so one check serves the whole call.
    if (m_schemaChecked)
        return;
    if (!m_type)
        throw Error(platform::ProgramError, QStringLiteral("No File Selected For Lookup"));
    const QString table = LookupConnection.canonicalTableName(m_type->table);
    if (table.isEmpty())
        throw Error(platform::dberr::ItemNotFound,
                    QStringLiteral("The table '%1' does not exist in this database.").arg(m_type->table));
    const auto& columns = LookupConnection.columns(table);
    for (const LookupColumn& lookupColumn : m_type->columns) {
        const QString column = lookupColumn.field.FieldName.trimmed().section(QLatin1Char('.'), 1);
        const bool known =
            std::any_of(columns.begin(), columns.end(), [&](const platform::db::ColumnInfo& c) {
                return c.name.compare(column, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            throw Error(platform::dberr::ItemNotFound,
                        QStringLiteral("The table '%1' has no column '%2'.").arg(table, column));
    }
    m_schemaChecked = true;
}

forLookup::Page forLookup::readPage(int column, Qt::SortOrder order, const std::optional<PageStart>& after,
                                    int count, BoundCondition* statement) {
    BoundCondition query = m_rows;
    query.sql.prepend(selectList(column));
    QStringList conditions = m_conditions;
    if (after) {
        // Rows after the last one shown, by the sort value and then the key. Empty values come
        // first in an ascending order and last in a descending one.
        const QString value = sortExpression(column);
        const QString key = field(0).FieldName.trimmed();
        const bool up = order == Qt::AscendingOrder;
        const QString later = up ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
        const bool keyOnly = column == 0;
        if (after->sortValue.isNull()) {
            conditions << (up ? QStringLiteral("(%1 Is Not Null Or %2%3)")
                              : QStringLiteral("(%1 Is Null And %2%3)"))
                              .arg(value, key, later);
            query.params << after->key;
        } else if (keyOnly) {
            conditions
                << (up ? QStringLiteral("%1%2") : QStringLiteral("(%1%2 Or %1 Is Null)")).arg(value, later);
            query.params << after->sortValue;
        } else {
            conditions << (up ? QStringLiteral("(%1%3 Or (%1 = ? And %2%3))")
                              : QStringLiteral("(%1%3 Or %1 Is Null Or (%1 = ? And %2%3))"))
                              .arg(value, key, later);
            query.params << after->sortValue << after->sortValue << after->key;
        }
    }
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
    query.sql += orderBy(column, order);
    if (statement)
        *statement = query;

    // One more row than the page tells whether "Show More" has anything left to show.
    QVariantList params = query.params;
    params << count + 1;
    // Nothing stays open between pages (an open read would hold off the program's writers): the
    // recordset closes as this function ends.
    platform::db::Recordset rs(LookupConnection, query.sql + QStringLiteral(" Limit ?"), params);
    Page page;
    const int columns = int(m_type->columns.size());
    try {
        while (!rs.eof() && page.items.size() < count) {
            auto* item = new QTreeWidgetItem();
            for (int i = 0; i < columns; ++i)
                item->setText(i, cellText(rs.field(i).value(), m_type->columns.at(i).format));
            page.items.append(item);
            page.last = {rs.field(columns).value(), rs.field(0).value()};
            rs.moveNext();
        }
        page.more = !rs.eof();
    } catch (...) {
        qDeleteAll(page.items);
        throw;
    }
    return page;
}

void forLookup::showFirstPage(Page& page, int column, Qt::SortOrder order, const QString& selectKey) {
    platform::ListView* list = ui->lisLookup;
    list->setUpdatesEnabled(false);
    list->clear();
    list->addTopLevelItems(page.items);
    m_sortColumn = column;
    m_sortOrder = order;
    list->sortRows(column, order);
    m_next = page.items.isEmpty() ? std::nullopt : std::optional<PageStart>(page.last);
    ui->cmdMore->setVisible(page.more);
    QTreeWidgetItem* selected = list->topLevelItem(0);
    for (QTreeWidgetItem* item : page.items) {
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
    Page page;
    BoundCondition rows;
    QStringList conditions;
    BoundCondition statement;
    try {
        checkAgainstSchema();
        rows = buildStatement(conditions);
        std::swap(m_rows, rows);
        std::swap(m_conditions, conditions);
        try {
            page = readPage(column, Qt::AscendingOrder, std::nullopt, FirstPageRows, &statement);
        } catch (...) {
            std::swap(m_rows, rows);
            std::swap(m_conditions, conditions);
            throw;
        }
    } catch (const Error& e) {
        // The list keeps its rows.
        wait.release();
        platform::MsgBox(QStringLiteral("Error in RefreshlstLookup") + CrLf + CrLf + e.description(),
                         platform::mb::OkOnly);
        return;
    }
    m_pageQuery = statement;
    showFirstPage(page, column, Qt::AscendingOrder, QString());
}

void forLookup::LoadlstLookup(int count) {
    platform::BusyPointer wait;
    HandleErrors(
        QStringLiteral("LoadlstLookup"), ErrorTitle,
        [&] {
            if (m_pageQuery.sql.isEmpty() || !m_next)
                return;
            const Page page = readPage(m_sortColumn, m_sortOrder, m_next, count);
            ui->lisLookup->addTopLevelItems(page.items);
            if (!page.items.isEmpty())
                m_next = page.last;
            ui->cmdMore->setVisible(page.more);
        },
        [&] { wait.release(); });
}

void forLookup::SortBy(int column, Qt::SortOrder order) {
    // The list holds only the pages read so far: the rows are read again from the first, in the
    // new order, so that the order covers every row. The chosen row stays chosen when it is among them.
    if (m_pageQuery.sql.isEmpty())
        return;
    platform::ListView* list = ui->lisLookup;
    const QTreeWidgetItem* current = list->selectedRow();
    const QString key = current ? current->text(0) : QString();
    platform::BusyPointer wait;
    BoundCondition statement;
    Page page;
    try {
        page = readPage(column, order, std::nullopt, FirstPageRows, &statement);
    } catch (...) {
        list->sortRows(m_sortColumn, m_sortOrder); // the rows shown keep their order
        throw;
    }
    m_pageQuery = statement;
    showFirstPage(page, column, order, key);
}

void forLookup::SetResult() {
    const QTreeWidgetItem* row = ui->lisLookup->selectedRow();
    if (!row)
        return;
    LookupResult = QStringList{QString(), row->text(0)};
    for (int column : m_type->returnColumns)
        LookupResult.append(row->text(column));
    accept();
}

void forLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->txtSearchCriteria->setFocus();
}

std::optional<int> LookupPersonID(Connection& connection, QWidget* parent) {
    forLookup dialog(parent);
    QStringList results;
    dialog.Lookup(true, results, LookupFile::People, connection);
    if (results.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int id = results.at(1).toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

std::optional<QString> LookupUserID(Connection& connection, QWidget* parent) {
    forLookup dialog(parent);
    QStringList results;
    dialog.Lookup(true, results, LookupFile::User, connection);
    if (results.size() < 2)
        return std::nullopt;
    return results.at(1);
}
