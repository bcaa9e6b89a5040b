#include "forLookup.h"

#include "platform/ui/BusyPointer.h"

#include "ui_forLookup.h"

#include "core/services/ErrorHandler.h"
#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidgetItem>

using platform::CrLf;
using platform::Error;
namespace adtype = platform::db::adtype;

namespace {

const QString ErrorTitle = QStringLiteral("Error In Program");

// Reports a fault of one of the dialog's handlers: the handler then ends, the dialog stays usable.
void reportError(const QString& procedure, const Error& e) {
    ReportError(procedure, e, ErrorTitle, ErrorReportFlag, platform::mb::Critical);
}

// Runs a handler; no error leaves it (it would otherwise cross the event loop).
template <typename F> void trapped(const QString& procedure, F&& body) {
    HandleErrors(procedure, ErrorTitle, std::forward<F>(body));
}

// The number a text begins with, as text; "0" when it begins with none ("12abc" gives "12").
QString leadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return QStringLiteral("0");
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    return ok ? conv::toText(value) : QStringLiteral("0");
}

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
    setFixedSize(QSize(twipsToPixels(10095), twipsToPixels(3900)).expandedTo(minimumSizeHint()));
    ui->cmdMore->setVisible(false);
    // A header click here keeps the direction when it changes the column: SortBy.
    disconnect(ui->lisLookup->header(), &QHeaderView::sectionClicked, ui->lisLookup,
               &platform::ListView::headerClicked);
    SelectTextOnFocus(ui->txtSearchCriteria);

    connect(ui->cmdOK, &QPushButton::clicked, this,
            [this] { trapped(QStringLiteral("SetResult"), [this] { SetResult(); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lisLookup, &QTreeWidget::itemDoubleClicked, this,
            [this] { trapped(QStringLiteral("SetResult"), [this] { SetResult(); }); });
    connect(ui->txtSearchCriteria, &QLineEdit::textChanged, this,
            [this] { trapped(QStringLiteral("Find"), [this] { Find(); }); });
    connect(ui->cmdFind, &QPushButton::clicked, this,
            [this] { trapped(QStringLiteral("Find"), [this] { Find(); }); });
    connect(ui->comListAll, &QPushButton::clicked, this, [this] {
        trapped(QStringLiteral("comListAll_Click"), [this] {
            ListAllMode = true;
            const QSignalBlocker quiet(ui->txtSearchCriteria); // emptying the box is no search
            ui->txtSearchCriteria->clear();
            RefreshlstLookup();
        });
    });
    connect(ui->cbIncludeInactive, &QCheckBox::clicked, this,
            [this] { trapped(QStringLiteral("cbIncludeInactive_Click"), [this] { RefreshlstLookup(); }); });
    connect(ui->cmdMore, &QPushButton::clicked, this,
            [this] { trapped(QStringLiteral("LoadlstLookup"), [this] { LoadlstLookup(MoreRows); }); });
    connect(ui->lisLookup->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        trapped(QStringLiteral("lisLookup_ColumnClick"), [&] { SortBy(column); });
    });

    LoadSearchTypes();
}

forLookup::~forLookup() {
    closeLookupConnection();
}

int forLookup::twipsToPixels(int twips) const {
    return qRound(twips * logicalDpiX() / 1440.0);
}

void forLookup::closeLookupConnection() noexcept {
    try {
        LookupConnection.close();
    } catch (...) {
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
    LookupConnection.openSameAs(ADOCon);
    // Every keystroke reads the whole table again; decrypting its pages costs far more than
    // searching them, so the dialog keeps them decrypted in memory (up to 32 MB) while it is open.
    LookupConnection.execute(QStringLiteral("PRAGMA cache_size = -32768"));

    // A fresh start: nothing of an earlier call's list, search or choice stays.
    {
        const QSignalBlocker quiet(ui->txtSearchCriteria);
        ui->txtSearchCriteria->clear();
    }
    ui->cbIncludeInactive->setChecked(false);
    m_criteria.clear();
    m_schemaChecked = false;
    m_pageQuery = {};
    m_rowsLoaded = 0;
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
    trapped(QStringLiteral("SetuplstLookup"), [this] {
        platform::ListView* list = ui->lisLookup;
        list->clearAll();
        const QVector<LookupColumn>& columns = m_type->columns;
        for (int i = 0; i < columns.size(); ++i) {
            list->addColumn(columns.at(i).field.Caption, twipsToPixels(columns.at(i).width));
            if (m_type->alignments.size() > 1)
                list->headerItem()->setTextAlignment(i, alignmentOf(m_type->alignments.value(i)));
        }
        m_sortColumn = 0;
        m_sortOrder = Qt::AscendingOrder;
    });
}

void forLookup::LoadlisSearchFields() {
    ui->lisSearchFields->clearAll();
    ui->lisSearchFields->addColumn(QString(), twipsToPixels(1500));
    const QVector<LookupColumn>& columns = m_type->columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).format == LookupFormat::YesNo)
            continue;
        ui->lisSearchFields->addRow({columns.at(i).field.Caption})->setData(0, Qt::UserRole, i);
    }
}

void forLookup::LoadSearchTypes() {
    ui->lisSearchType->clear();
    ui->lisSearchType->setColumnWidth(0, twipsToPixels(1400));
    const QStringList names{QStringLiteral("Starts With"), QStringLiteral("Contains"),
                            QStringLiteral("Is Equal To")};
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QTreeWidgetItem(ui->lisSearchType, QStringList{names.at(i)});
        item->setData(0, Qt::UserRole, i);
    }
    selectSearchType(StartsWith);
}

void forLookup::ConfigureForSimplified() {
    trapped(QStringLiteral("ConfigureForSimplified"), [this] {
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
        text = leadingNumber(text);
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

BoundCondition forLookup::buildStatement() const {
    QStringList names;
    for (const LookupColumn& c : m_type->columns)
        names << c.field.FieldName;
    BoundCondition statement;
    statement.sql = CreateJETSelectFields(names) + QStringLiteral(" From ") + m_type->from;

    // Every condition comes from the type or the program; only values are bound.
    QStringList conditions;
    const auto add = [&](const QString& sql, const QVariantList& params = {}) {
        conditions << sql;
        statement.params += params;
    };
    const QString& fixedCondition = m_type->fixedCondition;
    const QString& activeField = m_type->activeField;
    const bool activeOnly = !ui->cbIncludeInactive->isChecked() && !activeField.isEmpty();
    const LookupField& searchField = field(searchFieldIndex());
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
        const BoundCondition criterion = CreateJetSearchCondition(searchField, m_criteria, searchType());
        add(criterion.sql, criterion.params);
        if (!fixedCondition.isEmpty())
            add(fixedCondition);
        if (activeOnly)
            add(activeField + QStringLiteral(" = 1"));
    }
    if (!conditions.isEmpty())
        statement.sql += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
    // The key breaks ties, so that pages follow each other without gaps or repeats.
    statement.sql += QStringLiteral(" Order By ") + searchField.FieldName.trimmed();
    const QString key = field(0).FieldName.trimmed();
    if (searchField.FieldName.trimmed() != key)
        statement.sql += QStringLiteral(", ") + key;
    return statement;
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

QList<QTreeWidgetItem*> forLookup::readPage(const BoundCondition& query, int offset, int count, bool& more) {
    // One more row than the page tells whether "Show More" has anything left to show.
    QVariantList params = query.params;
    params << count + 1 << offset;
    // Nothing stays open between pages (an open read would hold off the program's writers): the
    // recordset closes as this function ends.
    platform::db::Recordset rs(LookupConnection, query.sql + QStringLiteral(" Limit ? Offset ?"), params);
    QList<QTreeWidgetItem*> items;
    const int columns = rs.fieldCount();
    try {
        while (!rs.eof() && items.size() < count) {
            auto* item = new QTreeWidgetItem();
            for (int i = 0; i < columns; ++i)
                item->setText(i, cellText(rs.field(i).value(), m_type->columns.value(i).format));
            items.append(item);
            rs.moveNext();
        }
        more = !rs.eof();
    } catch (...) {
        qDeleteAll(items);
        throw;
    }
    return items;
}

void forLookup::RefreshlstLookup() {
    platform::BusyPointer wait;
    QList<QTreeWidgetItem*> items;
    BoundCondition query;
    bool more = false;
    try {
        checkAgainstSchema();
        query = buildStatement();
        items = readPage(query, 0, FirstPageRows, more);
    } catch (const Error& e) {
        // The list keeps its rows.
        wait.release();
        platform::MsgBox(QStringLiteral("Error in RefreshlstLookup") + CrLf + CrLf + e.description(),
                         platform::mb::OkOnly);
        return;
    }
    platform::ListView* list = ui->lisLookup;
    list->setUpdatesEnabled(false);
    list->clear();
    list->addTopLevelItems(items);
    m_pageQuery = query;
    m_rowsLoaded = int(items.size());
    ui->cmdMore->setVisible(more);
    // The list sorts on the column searched, ascending.
    m_sortColumn = searchFieldIndex();
    m_sortOrder = Qt::AscendingOrder;
    applySort();
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    list->setUpdatesEnabled(true);
}

void forLookup::LoadlstLookup(int count) {
    platform::BusyPointer wait;
    try {
        if (m_pageQuery.sql.isEmpty())
            return;
        bool more = false;
        const QList<QTreeWidgetItem*> items = readPage(m_pageQuery, m_rowsLoaded, count, more);
        ui->lisLookup->addTopLevelItems(items);
        m_rowsLoaded += int(items.size());
        ui->cmdMore->setVisible(more);
        applySort();
    } catch (const Error& e) {
        wait.release();
        reportError(QStringLiteral("LoadlstLookup"), e);
    }
}

void forLookup::SortBy(int column) {
    // A second click on the sort column reverses it; another column keeps the direction.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    applySort();
}

void forLookup::applySort() {
    ui->lisLookup->sortRows(m_sortColumn, m_sortOrder);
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
