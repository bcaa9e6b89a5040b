/*
 * Keeps the rows of a flat, read-only list in order and its columns wide enough for what they
 * show. Rows enter through addRow and addRows, which place them by the sort column and order in
 * force, or append them when there is no sort column or the owner orders the rows. The insertion
 * makes the model report new rows, and that signal widens the columns. A header click picks the
 * column and direction, has sortRows take the rows out and put them back ordered, then tells
 * listeners. The binary search and the merge rely on the rows present already standing in the
 * order that textBefore defines.
 */
#include "ListView.h"

#include "platform/ui/ControlUtilities.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// Draws the thin lines between cells that a report list shows. Every row is one line high, with
// room below the text for underscores and descenders above the line: a cell of several lines (a
// note) shows its first.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height depends on the font alone, which suits the uniform row heights set by the list:
    // the view measures one row and uses its height for the others.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(RowHeight(option.fontMetrics));
        return size;
    }

    // Metrics of 15 pixels give a row of 21.
    static int RowHeight(const QFontMetrics& metrics) { return metrics.height() + 6; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The same painter goes on to other cells, so the pen set here must not stay behind.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        // Only the right and bottom edges are drawn; the neighbours above and to the left supply
        // the other two. The lines come after the base class's painting, which would otherwise
        // cover them with the cell's background.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

protected:
    // The base class calls this for painting and for measuring, so both see the shortened text.
    // Only the option is cut: the item keeps its full text, which sorting and cellText use.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The view has made the line breaks line separators by now.
        const auto lineEnd = std::find_if(option->text.cbegin(), option->text.cend(), [](QChar c) {
            return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator;
        });
        if (lineEnd != option->text.cend())
            option->text.truncate(lineEnd - option->text.cbegin());
    }
};

// Rows with their sort key, taken once per row: comparing keys fetches nothing from the items.
template <typename Row> struct Keyed {
    QString key;
    Row row;
};

// The lists' order of two cell texts: without regard to case, so "10" comes before "9".
bool textBefore(const QString& a, const QString& b, bool ascending) {
    // Equal texts come before each other in neither direction. The sort and the merge need that
    // strictness, and it leaves equal rows in their order when descending too.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return ascending ? c < 0 : c > 0;
}

// One order for both kinds of row, cell lists not yet made into items and items already made, so
// that addRows can sort the first and merge the second by the same rule.
struct KeyOrder {
    bool ascending;
    template <typename Row> bool operator()(const Keyed<Row>& a, const Keyed<Row>& b) const {
        return textBefore(a.key, b.key, ascending);
    }
};

// Stable, so rows with equal keys keep the order they had: sorting by one column and then by
// another leaves the first as the order within equal values.
template <typename Row> void stableSortByKey(std::vector<Keyed<Row>>& rows, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), KeyOrder{ascending});
}

std::vector<Keyed<QTreeWidgetItem*>> keyedItems(const QList<QTreeWidgetItem*>& items, int column) {
    std::vector<Keyed<QTreeWidgetItem*>> keyed;
    keyed.reserve(std::size_t(items.size()));
    for (QTreeWidgetItem* item : items)
        keyed.push_back({item->text(column), item});
    return keyed;
}

// Hands over pointers only. Items taken out of the tree have no owner until the caller adds this
// list back.
QList<QTreeWidgetItem*> itemsWithoutKeys(const std::vector<Keyed<QTreeWidgetItem*>>& keyed) {
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(keyed.size()));
    for (const auto& k : keyed)
        items.append(k.row);
    return items;
}

} // namespace

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent given here frees it.
    setItemDelegate(new GridDelegate(this));
    // A tree widget starts with one column, so without this the first addColumn would get index 1.
    setColumnCount(0);
    // The header reports clicks only for clickable sections. The tree's own sorting is left off,
    // as headerClicked orders the rows itself.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ListView::headerClicked);
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit rowActivated(item); });
    // However rows come in, their columns show them.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // widenForRows reads top-level rows, so the row numbers of an item's children
                // would point it at the wrong ones.
                if (!parent.isValid())
                    widenForRows(first, last);
            });
}

int ListView::addColumn(const QString& caption, int twips, const QString& widest) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    // The caption and the widest text must be in place before setColumnTwips, which measures both.
    m_widest.resize(column + 1);
    m_widest[column] = widest;
    setColumnTwips(column, twips);
    // The new column may be the sort column, or the visible date column of a hidden companion, so
    // the mark is placed again.
    if (m_sortColumn >= 0)
        showSortIndicator();
    return column;
}

void ListView::setColumnTwips(int column, int twips) {
    if (twips <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    // The largest need wins: with 60 pixels asked for, 72 for the caption and 65 for the widest
    // text, the column gets 72.
    int width = std::max(twipsToPixels(this, twips), captionWidth(column));
    const QString widest = m_widest.value(column);
    if (!widest.isEmpty())
        width = std::max(width, cellWidth(widest));
    setColumnWidth(column, width);
}

// Only ever widens, so a column that is already wider keeps its width.
void ListView::widenToShow(int column, const QString& text) {
    if (column < 0 || column >= columnCount() || isColumnHidden(column))
        return;
    const int needed = cellWidth(text);
    if (columnWidth(column) < needed)
        setColumnWidth(column, needed);
}

int ListView::captionWidth(int column) const {
    // What the header needs for the caption and, as any column may become the sort column, the
    // sort mark beside it.
    const QHeaderView* top = header();
    QStyleOptionHeader option;
    option.initFrom(top);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = headerItem()->text(column);
    option.fontMetrics = top->fontMetrics();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return top->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), top).width();
}

int ListView::cellWidth(const QString& text) const {
    // A cell's text stands between margins of the style's focus frame and one pixel more; the grid
    // line takes the last pixel of the cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a style margin of 2, a text of 50 pixels needs 50 + 2 * 3 + 1 = 57. An empty text gives
    // the 7 pixels around it, which widenForRows builds on.
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
}

// The sort column and order stay in force: columns added afterwards get the mark again, and new
// rows are placed by them.
void ListView::clearAll() {
    clear();
    setColumnCount(0);
    m_widest.clear();
    header()->setSortIndicatorShown(false);
}

int ListView::columnIndex(const QString& caption) const {
    return GetLVColIndex(this, caption);
}

QString ListView::columnCaption(int column) const {
    return headerItem()->text(column);
}

// "Due Date" gives "DueDateSort".
QString ListView::companionCaption(const QString& dateCaption) {
    QString caption = dateCaption;
    caption.remove(QLatin1Char(' '));
    return caption + QStringLiteral("Sort");
}

// Year first, with month and day padded by zeros, makes text order equal date order: month 02
// stays before 10. An invalid date gives an empty key, which comes first when ascending.
QString ListView::sortKey(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// Less means nearer the top in the current direction, not smaller text.
bool ListView::rowLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const {
    return textBefore(a->text(m_sortColumn), b->text(m_sortColumn), m_sortOrder == Qt::AscendingOrder);
}

void ListView::widenForRows(int first, int last) {
    // A cell shows its first line.
    const auto lineLength = [](QStringView text) {
        qsizetype end = text.indexOf(QLatin1Char('\n'));
        // The earlier of the two breaks ends the line: in "ab\r\ncd" the line feed is at 3 and the
        // carriage return at 2, so the length is 2.
        if (const qsizetype cr = text.indexOf(QLatin1Char('\r')); cr >= 0 && (end < 0 || cr < end))
            end = cr;
        return end < 0 ? text.size() : end;
    };
    // The most a column is widened to here, so that one long note does not push the other columns
    // out of view.
    const int longest = cellWidth(QString()) + twipsToPixels(this, TwipsPerLetter * CommonlyTypedChars);
    for (int c = 0; c < columnCount(); ++c) {
        // A column closed to zero width stays closed, and one already at the limit needs no
        // measuring.
        if (isColumnHidden(c) || columnWidth(c) == 0 || columnWidth(c) >= longest)
            continue;
        // The few cells with the most characters are measured, not every cell of a long load.
        constexpr int measured = 3;
        QVector<QString> candidates;
        for (int row = first; row <= last; ++row) {
            const QString text = topLevelItem(row)->text(c);
            const qsizetype length = lineLength(text);
            if (candidates.size() < measured) {
                candidates.append(text.left(length));
                continue;
            }
            // Character count only approximates width, hence several candidates. With lengths 4, 9
            // and 6 held, a text of 7 replaces the one of 4.
            auto shortest =
                std::min_element(candidates.begin(), candidates.end(),
                                 [](const QString& a, const QString& b) { return a.size() < b.size(); });
            if (length > shortest->size())
                *shortest = text.left(length);
        }
        // Starting from the present width means the column never shrinks. At width 80 and limit
        // 200, texts needing 95 and 260 give 200.
        int needed = columnWidth(c);
        for (const QString& text : candidates)
            needed = std::max(needed, std::min(cellWidth(text), longest));
        if (needed > columnWidth(c))
            setColumnWidth(c, needed);
    }
}

QTreeWidgetItem* ListView::addRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem;
    // The texts go in before the item joins the tree, because the insertion signal measures them
    // at once.
    for (int i = 0; i < cells.size(); ++i)
        item->setText(i, cells.at(i));
    if (m_sortColumn < 0 || m_orderedByOwner) {
        addTopLevelItem(item);
        return item;
    }
    // Binary search for the place after every row that does not sort after the new one.
    int low = 0;
    // Ascending over a, b, b, c, a new "B" tries row 2 (not before b, low becomes 3), then row 3
    // (before c, high becomes 3), and goes in at 3, behind both equals.
    int high = topLevelItemCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (rowLess(item, topLevelItem(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    insertTopLevelItem(low, item);
    return item;
}

void ListView::addRows(const QVector<QStringList>& rows) {
    const bool sorted = m_sortColumn >= 0 && m_sortColumn < columnCount() && !m_orderedByOwner;
    if (!sorted) {
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const QStringList& cells : rows)
            items.append(new QTreeWidgetItem(cells));
        // One insertion for the whole batch, so the columns are measured once and not per row.
        addTopLevelItems(items);
        return;
    }
    // The new rows are ordered on their keys before they become items, then merged behind the
    // rows already there, which come first among equals as they would with one addRow per row.
    const int column = m_sortColumn;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::vector<Keyed<const QStringList*>> order;
    order.reserve(std::size_t(rows.size()));
    // The pointers refer into the caller's rows, which outlive this function's use of them. A row
    // too short for the sort column gets an empty key, as its item would.
    for (const QStringList& cells : rows)
        order.push_back({cells.value(column), &cells});
    stableSortByKey(order, ascending);
    std::vector<Keyed<QTreeWidgetItem*>> added;
    added.reserve(order.size());
    for (const auto& k : order)
        added.push_back({k.key, new QTreeWidgetItem(*k.row)});
    if (topLevelItemCount() == 0) {
        addTopLevelItems(itemsWithoutKeys(added));
        return;
    }
    // From here until the last line the old items belong to no tree; they must all go back in.
    const std::vector<Keyed<QTreeWidgetItem*>> kept = keyedItems(invisibleRootItem()->takeChildren(), column);
    std::vector<Keyed<QTreeWidgetItem*>> all;
    all.reserve(kept.size() + added.size());
    // On equal keys the merge takes from the first range, so kept rows a, b and added B, c become
    // a, b, B, c.
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(all),
               KeyOrder{ascending});
    addTopLevelItems(itemsWithoutKeys(all));
}

QString ListView::cellText(int index, const QString& caption) const {
    const int column = columnIndex(caption);
    const QTreeWidgetItem* item = topLevelItem(index);
    // An unknown caption and a row out of range both give an empty text, just as an empty cell
    // does.
    return column < 0 || !item ? QString() : item->text(column);
}

// Matches the whole text with regard to case, unlike the sort order, and returns the first such
// row from the top, or -1.
int ListView::findRow(const QString& caption, const QString& text) const {
    const int column = columnIndex(caption);
    if (column < 0)
        return -1;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(column) == text)
            return i;
    return -1;
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (!current.isValid() || !isColumnHidden(current.column()))
        return;
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column)) {
            // This calls currentChanged again, now with a visible column, where the test above
            // ends it. NoUpdate leaves the selection as it is.
            selectionModel()->setCurrentIndex(current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

QTreeWidgetItem* ListView::selectedRow() const {
    const auto items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void ListView::headerClicked(int column) {
    const Qt::SortOrder reversed =
        m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    int sortColumn = column;
    if (m_rule == HeaderRule::DateCompanions) {
        // The clicked caption as it stands; the companion is found like any cell, ignoring case.
        const int companion = columnIndex(companionCaption(columnCaption(column)));
        // Without a companion the clicked column is sorted by its own text.
        if (companion >= 0 && companion != column)
            sortColumn = companion;
    }
    // The comparison uses the column really sorted, so a second click on a date column reverses
    // its companion. A different column starts ascending under NewColumnAscending and otherwise
    // keeps the present direction.
    Qt::SortOrder order = m_sortOrder;
    if (sortColumn == m_sortColumn)
        order = reversed;
    else if (m_rule == HeaderRule::NewColumnAscending)
        order = Qt::AscendingOrder;
    sortRows(sortColumn, order);
    // Sent for header clicks only; sortRows itself does not send it. It goes out even when the
    // owner orders the rows and sortRows changed just the mark.
    emit sortChanged(m_sortColumn, m_sortOrder);
}

void ListView::sortRows(int column, Qt::SortOrder order) {
    // Any negative column means unsorted: the mark goes and the rows stay where they stand.
    m_sortColumn = column < 0 ? -1 : column;
    m_sortOrder = order;
    showSortIndicator();
    if (m_sortColumn < 0 || m_sortColumn >= columnCount() || m_orderedByOwner)
        return;
    // Read before the rows are taken out, since removal drops them from the view's current item
    // and selection. The pointers stay valid because the items are not deleted.
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Every row out at once, ordered on keys taken once per row, and back at once.
    std::vector<Keyed<QTreeWidgetItem*>> keyed =
        keyedItems(invisibleRootItem()->takeChildren(), m_sortColumn);
    stableSortByKey(keyed, m_sortOrder == Qt::AscendingOrder);
    addTopLevelItems(itemsWithoutKeys(keyed));
    // Column 0 may be hidden; currentChanged then moves on to the first visible column of the same
    // row.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void ListView::showSortIndicator() {
    // A hidden companion shows its order on the date column it stands for.
    int shown = m_sortColumn < columnCount() ? m_sortColumn : -1;
    // With a hidden "DueDateSort" as sort column, the mark goes to the visible "Due Date". If no
    // visible caption leads to the hidden one, no mark is shown.
    if (shown >= 0 && isColumnHidden(shown)) {
        const QString caption = columnCaption(shown);
        shown = -1;
        for (int i = 0; i < columnCount() && shown < 0; ++i)
            if (!isColumnHidden(i) &&
                companionCaption(columnCaption(i)).compare(caption, Qt::CaseInsensitive) == 0)
                shown = i;
    }
    header()->setSortIndicatorShown(shown >= 0);
    if (shown >= 0)
        header()->setSortIndicator(shown, m_sortOrder);
}

} // namespace platform
