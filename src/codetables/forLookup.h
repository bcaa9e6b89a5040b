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

    // The statement of the last refresh (without its page limits) and its values.
    const BoundCondition& LastStatement() const { return m_pageQuery; }
    bool IsLookupConnectionOpen() const { return LookupConnection.isOpen(); }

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
    void SortBy(int column);

    int searchFieldIndex() const;
    int searchType() const;
    void selectSearchType(int type);
    BoundCondition buildStatement() const;
    void checkAgainstSchema();
    // Reads one page of `query`; `more` tells whether rows remain after it.
    QList<QTreeWidgetItem*> readPage(const BoundCondition& query, int offset, int count, bool& more);
    void applySort();
    void closeLookupConnection() noexcept;
    const LookupField& field(int column) const { return m_type->columns.at(column).field; }
    int twipsToPixels(int twips) const;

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
    BoundCondition m_pageQuery; // the last refresh's statement, paged by LoadlstLookup
    bool m_schemaChecked = false;
    int m_rowsLoaded = 0;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The lookups the main window opens. Each runs on `connection` (the shared connection), returns
// the chosen key or nothing when the user cancels, and passes on what `Lookup` raises.
std::optional<int> LookupPersonID(Connection& connection = SharedConnection(), QWidget* parent = nullptr);
std::optional<QString> LookupUserID(Connection& connection = SharedConnection(), QWidget* parent = nullptr);
