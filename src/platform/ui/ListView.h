#pragma once

#include <QDate>
#include <QTreeWidget>

namespace platform {

// A list in report view: rows of cells under captioned columns, full-row selection and grid lines.
// Column widths are given in twips (see Twips.h); a column is never narrower than its caption with
// the sort mark, nor than the widest text its cells take where that is known (a phone or a date
// pattern). Columns of width 0 are hidden: they carry a row's ID, or the sort key of a date column
// (its "companion", holding the date as "yyyymmdd"). Cells are found by their column's caption,
// without regard to case. Rows are one line high: a cell of several lines shows its first.
//
// The rows are kept in the order of a sort column and a direction, comparing cell texts without
// regard to case: "10" comes before "9". What a header click does with them is the list's header
// rule. The sort belongs to the list: removing rows, or every column to add them again, keeps it.
class ListView : public QTreeWidget {
    Q_OBJECT

public:
    enum class HeaderRule {
        // A click on the sort column reverses the direction; a click on another column makes it
        // the sort column and keeps the direction.
        KeepDirection,
        // As KeepDirection, but a date column sorts through its companion: the column captioned
        // with the date's caption without blanks, followed by "Sort" ("Visit Date": "VisitDateSort").
        DateCompanions,
        // A click on the sort column reverses the direction; another column sorts ascending.
        NewColumnAscending,
    };
    Q_ENUM(HeaderRule)

    // A new column's width when none is given: an inch.
    static constexpr int DefaultColumnTwips = 1440;

    explicit ListView(QWidget* parent = nullptr);

    // A column as a window lists it: caption, width in twips and the widest text its cells show
    // ("" for free text).
    struct Column {
        const char* caption;
        int twips;
        const char* widest = "";
    };

    // Adds a column `twips` wide; width 0 hides it. `widest` is the widest text its cells show
    // (a pattern such as "(000) 000-0000"), "" when the cells are free text. Returns its index.
    int addColumn(const QString& caption, int twips = DefaultColumnTwips, const QString& widest = QString());
    int addColumn(const Column& column) {
        return addColumn(QString::fromLatin1(column.caption), column.twips,
                         QString::fromLatin1(column.widest));
    }
    // Sets the width of a column in twips (never narrower than its caption and widest text).
    void setColumnTwips(int column, int twips);
    // Widens a column, when needed, so that a cell showing `text` is not cut.
    void widenToShow(int column, const QString& text);
    // The narrowest width of a column whose caption, with the sort mark, is not cut.
    int captionWidth(int column) const;
    // The narrowest column width that shows `text` in a cell without cutting it.
    int cellWidth(const QString& text) const;
    // Removes every row and column; the sort column and direction stay.
    void clearAll();
    // The first column with this caption, without regard to case; -1 when none.
    int columnIndex(const QString& caption) const;
    QString columnCaption(int column) const;

    void setHeaderRule(HeaderRule rule) { m_rule = rule; }
    HeaderRule headerRule() const { return m_rule; }
    // The caption of a date column's companion: "Follow-up Date" gives "Follow-upDateSort".
    static QString companionCaption(const QString& dateCaption);
    // The sort form of a date: "yyyymmdd", or "" for no date.
    static QString sortKey(const QDate& date);

    // Whether the owner puts the rows in order itself (reading them sorted from the database):
    // a header click then changes the sort and tells the owner, and rows stay where they are added.
    void setOrderedByOwner(bool owner) { m_orderedByOwner = owner; }
    bool orderedByOwner() const { return m_orderedByOwner; }

    // Adds a row with its cells in column order (missing cells stay empty). While the list is
    // sorted, the row takes its place in that order. Returns the row's item. However rows are
    // added, a column grows to show their cells whole (their first line), up to what a person
    // commonly types.
    QTreeWidgetItem* addRow(const QStringList& cells);
    // Adds many rows at once, each taking its place in the sort as addRow would; faster than one
    // addRow per row for a whole load.
    void addRows(const QVector<QStringList>& rows);
    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int index) const { return topLevelItem(index); }
    // The cell of row `index` (0-based) under the column with this caption; "" when either is missing.
    QString cellText(int index, const QString& caption) const;
    // The row whose cell under `caption` holds `text`, or -1.
    int findRow(const QString& caption, const QString& text) const;
    QTreeWidgetItem* selectedRow() const;

    // What a click on the header of `column` does, by the list's header rule.
    void headerClicked(int column);
    // Sorts by a column in a direction; -1 leaves the list unsorted. A column the list does not
    // have (yet) is kept as the sort column and orders the rows once it is there.
    void sortRows(int column, Qt::SortOrder order);
    int sortedColumn() const { return m_sortColumn; }
    Qt::SortOrder sortedOrder() const { return m_sortOrder; }

protected:
    // The current cell stays in a column that shows: the keys move from it (Home, End, the arrows,
    // a letter), and from a hidden column (a row's key, width 0) they would choose the first row
    // shown again, whatever row they reached.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

signals:
    // A row was double-clicked or Enter was pressed on it: open it for modification.
    void rowActivated(QTreeWidgetItem* item);
    // A header click changed the sort column or its direction.
    void sortChanged(int column, Qt::SortOrder order);

private:
    bool rowLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
    // Widens the columns to show the cells of rows `first` to `last`.
    void widenForRows(int first, int last);
    void showSortIndicator();

    QStringList m_widest; // per column: the widest text its cells show, "" for free text
    HeaderRule m_rule = HeaderRule::KeepDirection;
    bool m_orderedByOwner = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace platform
