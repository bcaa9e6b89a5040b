#pragma once

#include <QDate>
#include <QHash>
#include <QTreeWidget>

namespace platform {

// A list in report view: rows of cells under captioned columns, full-row selection and grid lines.
// Columns of width 0 are hidden: they carry a row's ID, or the sort key of a date column (its
// "companion", holding the date as "yyyymmdd"). A click on a column's header sorts the rows by it
// (a date column through its companion); a second click on the same header reverses the order.
// Cells are found by their column's caption, without regard to case.
class ListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit ListView(QWidget* parent = nullptr);

    // Adds a column; width 0 hides it. Returns its index.
    int addColumn(const QString& caption, int width = 100);
    // Removes every row and column.
    void clearAll();
    // The first column with this caption, without regard to case; -1 when none.
    int columnIndex(const QString& caption) const;
    QString columnCaption(int column) const;

    // Rows of `column` sort by the text of `companion` instead (a hidden "yyyymmdd" column).
    void setSortCompanion(int column, int companion);
    // The sort form of a date: "yyyymmdd", or "" for no date.
    static QString sortKey(const QDate& date);

    // Adds a row with its cells in column order (missing cells stay empty). While the list is
    // sorted, the row takes its place in that order. Returns the row's item.
    QTreeWidgetItem* addRow(const QStringList& cells);
    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int index) const { return topLevelItem(index); }
    // The cell of row `index` (0-based) under the column with this caption; "" when either is missing.
    QString cellText(int index, const QString& caption) const;
    // The row whose cell under `caption` holds `text`, or -1.
    int findRow(const QString& caption, const QString& text) const;
    QTreeWidgetItem* selectedRow() const;

    // What a header click does: sort by the column, or reverse the order when it is sorted by it already.
    void headerClicked(int column);
    // Sorts by a column in an order; -1 leaves the list unsorted.
    void sortRows(int column, Qt::SortOrder order);
    int sortedColumn() const { return m_sortColumn; }
    Qt::SortOrder sortedOrder() const { return m_sortOrder; }

signals:
    // A row was double-clicked or Enter was pressed on it: open it for modification.
    void rowActivated(QTreeWidgetItem* item);

private:
    int keyColumn(int column) const { return m_companions.value(column, column); }
    bool rowLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;

    QHash<int, int> m_companions;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace platform
