#pragma once

#include "LookupTypes.h"
#include "core/services/Globals.h"
#include "core/services/JetUtilities.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QTreeWidgetItem;
namespace Ui {
class forLookup;
}

// The lookup dialog: lists the rows of one lookup type, narrows them as a search text is typed
// and returns the chosen row's key. It reads through a private connection of its own, opened on
// the caller's database for the time of one `Lookup` call.
class forLookup : public QDialog {
    Q_OBJECT
public:
    // Rows of the first page after a refresh, and of each "Show More".
    static constexpr int FirstPageRows = 100;
    static constexpr int MoreRows = 25;

    explicit forLookup(QWidget* parent = nullptr);
    ~forLookup() override;

    // Shows the dialog modally for the lookup type `WhichTable` and waits for the user's choice.
    // On return `results` holds "" at 0, then, when a row was chosen, its key and the cells of the
    // type's return columns; a cancel leaves element 0 only. `WhereClause` narrows the rows further:
    // program-built text with "?" marks, its values bound. Raises ProgramError "No File Selected
    // For Lookup" for an unknown type (nothing is opened then) and passes on a failure to open the
    // private connection; nothing else leaves it.
    void Lookup(bool Alphabetic, QStringList& results, int WhichTable, Connection& ADOCon,
                const BoundCondition& WhereClause = {}, const QString& SearchText = {});

    // The statement of the last refresh or header click, as it read its first page (without the
    // page's limit), and its values.
    const BoundCondition& LastStatement() const { return m_pageQuery; }
    bool IsLookupConnectionOpen() const { return LookupConnection.isOpen(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where the next page starts: after the row with these values of the sort and of the key.
    struct PageStart {
        QVariant sortValue;
        QVariant key;
    };
    struct Page {
        QList<QTreeWidgetItem*> items;
        bool more = false; // rows remain after the page
        PageStart last;    // the values of its last row
    };

    void SetupLookupFile(int WhichTable);
    void SetuplstLookup();
    void LoadlisSearchFields();
    void LoadSearchTypes();
    void ConfigureForSimplified();
    void Find();
    void RefreshlstLookup();
    void LoadlstLookup(int count);
    void SetResult();
    void SortBy(int column, Qt::SortOrder order);

    int searchFieldIndex() const;
    int searchType() const;
    void selectSearchType(int type);
    // The table and the conditions of the rows to list, without the select list and the order.
    BoundCondition buildStatement(QStringList& conditions) const;
    // What the rows are ordered by for a column: text as it compares in the file, the number
    // column as its text (so "10" comes before "9", as the list shows it), dates by their day
    // and time.
    QString sortExpression(int column) const;
    // The columns of the type, then the sort key of `column`.
    QString selectList(int column) const;
    QString orderBy(int column, Qt::SortOrder order) const;
    void checkAgainstSchema();
    // Reads `count` rows of the current rows in the order of `column` and `order`, starting after
    // `after` (from the first row when it is empty). Rows that were added or removed meanwhile
    // neither move a later page nor repeat in it.
    Page readPage(int column, Qt::SortOrder order, const std::optional<PageStart>& after, int count,
                  BoundCondition* statement = nullptr);
    // Shows a first page in place of the rows listed.
    void showFirstPage(Page& page, int column, Qt::SortOrder order, const QString& selectKey);
    void closeLookupConnection() noexcept;
    const LookupField& field(int column) const { return m_type->columns.at(column).field; }

    std::unique_ptr<Ui::forLookup> ui;

    // The running lookup type (the table of types lives as long as the program); nullptr until the
    // first `Lookup`. `m_where` is the type's own condition joined with the caller's, for this call.
    const LookupType* m_type = nullptr;
    BoundCondition m_where;

    // The dialog's state.
    bool ListAllMode = true;
    platform::db::Connection LookupConnection;
    QStringList LookupResult;
    QString m_criteria;         // the search text of the last Find, as searched
    BoundCondition m_rows;      // the rows of the last refresh: their table
    QStringList m_conditions;   // ... and their conditions (values in m_rows.params)
    BoundCondition m_pageQuery; // the statement of the first page shown
    bool m_schemaChecked = false;
    // The order of the rows listed, and where the next page starts.
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::optional<PageStart> m_next;
};

// The box the dialog shows when its loading fails, and the window goes on loading: a fault the
// program found itself shows its number and description with the critical icon; any other shows
// three lines, the number, "Unable To Display Lookup." and the description. Both are captioned
// with the program's title.
void ReportLookupLoadFailure(const platform::Error& e);

// The lookups the main window opens. Each runs on `connection` (the shared connection), returns
// the chosen key or nothing when the user cancels, and passes on what `Lookup` raises.
std::optional<int> LookupPersonID(Connection& connection, QWidget* parent = nullptr);
std::optional<QString> LookupUserID(Connection& connection, QWidget* parent = nullptr);
