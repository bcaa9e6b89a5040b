#pragma once

#include "codetables/data/LookupQuery.h"
#include "codetables/data/LookupTypes.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QTreeWidgetItem;
namespace Ui {
class forLookup;
}

// The lookup dialog: lists the rows of one lookup type, narrows them as a search text is typed
// and returns the chosen row's key. It reads them a page at a time through its query
// (codetables/data/LookupQuery.h), whose private connection is open for the time of one `Lookup`
// call.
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

    // The row the next `Lookup` starts on, current and selected: the row of this key when the list
    // holds it (pages are read until it comes, so that a row far down is there too), otherwise the
    // first row. Only the list's first filling looks for it; "" for none.
    void setStartKey(const QString& key) { m_startKey = key; }

    // The statement of the last refresh or header click, as it read its first page (without the
    // page's limit), and its values.
    const BoundCondition& LastStatement() const { return m_query.lastStatement(); }
    bool IsLookupConnectionOpen() const { return m_query.isOpen(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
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
    // What the list shows: the rows the last Find searched for, or every row.
    LookupQuery::Search currentSearch() const;
    // The list's rows for the cells of a page.
    static QList<QTreeWidgetItem*> pageRows(const LookupQuery::Page& page);
    // Shows a first page in place of the rows listed.
    void showFirstPage(const LookupQuery::Page& page, int column, Qt::SortOrder order,
                       const QString& selectKey);
    const LookupField& field(int column) const { return m_type->columns.at(column).field; }

    std::unique_ptr<Ui::forLookup> ui;

    // The running lookup type (the table of types lives as long as the program); nullptr until the
    // first `Lookup`. `m_where` is the type's own condition joined with the caller's, for this call.
    const LookupType* m_type = nullptr;
    BoundCondition m_where;

    // The dialog's state.
    bool ListAllMode = true;
    QStringList LookupResult;
    QString m_criteria; // the search text of the last Find, as searched
    QString m_startKey; // the row the first filling starts on
    // The rows listed, their order and the pages still to read.
    LookupQuery m_query;
};

// The box the dialog shows when its loading fails, and the window goes on loading: a fault the
// program found itself shows its number and description with the critical icon; any other shows
// three lines, the number, "Unable To Display Lookup." and the description. Both are captioned
// with the program's title.
void ReportLookupLoadFailure(const platform::Error& e);

// The lookups the main window opens. Each runs on `connection` (the shared connection), returns
// the chosen key or nothing when the user cancels, and passes on what `Lookup` raises. The person
// lookup starts on `startOn` (a person's ID) when it is a saved person.
std::optional<int> LookupPersonID(Connection& connection, QWidget* parent = nullptr, int startOn = 0);
std::optional<QString> LookupUserID(Connection& connection, QWidget* parent = nullptr);
