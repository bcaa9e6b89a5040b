/*
 * Brings a SQLite file up to the table definitions: it turns each definition into CREATE TABLE and
 * CREATE INDEX statements and runs them through the given connection. The Create functions look a
 * definition up by name and pass it through runBuilder, which announces the step to the hook and
 * hands over to buildTable. A table not yet in the file is created with its indexes; one already
 * there gets its added columns, then either a full rebuild with wider text columns or just the
 * index changes. Callers that build many tables can pass sets of lower-case table and index names,
 * which saves asking the file again for each one. The one piece of shared state is the
 * process-wide step hook.
 */
#include "TableBuilder.h"

#include "platform/system/Error.h"

#include <algorithm>
#include <optional>

using platform::db::Connection;

namespace {

// The hook lives inside the function, so it is constructed at the first call and code running
// during static initialisation can already set it. It starts empty, which means no reporting.
BuildStepHook& stepHook() {
    static BuildStepHook hook;
    return hook;
}

// Whether the open file has the table; a closed connection has none.
bool tableExists(Connection& connection, const QString& name) {
    if (!connection.isOpen())
        return false;
    return platform::passingOn(QStringLiteral("DoesTableExist"),
                               [&] { return connection.tableExists(name); });
}

// The name must belong to a definition, since the result of the lookup is dereferenced right after
// the assertion. The two null sets make the build ask the connection itself which tables and
// indexes exist.
void runBuilder(Connection& connection, const char* tableName) {
    const schema::TableDef* table = schema::findTable(QString::fromLatin1(tableName));
    Q_ASSERT(table);
    schema::runBuilder(connection, *table, nullptr, nullptr);
}

} // namespace

// Replaces the previous hook, so one listener is active at a time; an empty hook turns the reports
// off.
void SetBuildStepHook(BuildStepHook hook) {
    stepHook() = std::move(hook);
}

// Does nothing without a hook. schema::runBuilder calls this before it looks whether the table
// exists, so a step is also reported for a table that turns out to need no change.
void BuildStepStarts(const QString& step) {
    if (const BuildStepHook& hook = stepHook())
        hook(step);
}

namespace schema {

namespace {

// A new GUID per row, in the braced upper-case form of a version 4 GUID.
const QString GuidDefault =
    QStringLiteral("('{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "
                   "substr(hex(randomblob(2)), 2) || '-' || "
                   "substr('89AB', 1 + (random() & 3), 1) || substr(hex(randomblob(2)), 2) || '-' || "
                   "hex(randomblob(6)) || '}')");

// Turns a default from the definitions into SQL. "Now()" in any letter case becomes the local
// time, in the parentheses SQLite demands around an expression used as a default.
QString defaultSql(const ColumnDef& c) {
    if (c.defaultValue.compare(QLatin1String("Now()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(datetime('now','localtime'))");
    // The text is parsed and printed again rather than pasted into the SQL, so "007" comes out as
    // 7. A number beyond the range of int fails the parse and raises the error below.
    bool isNumber = false;
    const int n = c.defaultValue.toInt(&isNumber);
    if (!isNumber) // the definitions hold only Now() and whole numbers
        throw platform::Error(platform::ProgramError,
                              QStringLiteral("The default of column '%1' is not understood.").arg(c.name));
    return QString::number(n);
}

// A column listed in textKeys is indexed as an expression that turns its value into text: columns
// A and B with B as a text key give (A, (B || '')), apart from the quoting. SQLite uses such an
// index for a query only if the query contains the same expression.
QString indexStatement(const TableDef& table, const IndexDef& ix) {
    QStringList cols;
    for (const QString& col : ix.columns)
        cols << (ix.textKeys.contains(col)
                     ? QStringLiteral("(%1 || '')").arg(platform::db::quoteIdentifier(col))
                     : platform::db::quoteIdentifier(col));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.refusesDuplicates() ? QStringLiteral("UNIQUE ") : QString(),
             platform::db::quoteIdentifier(storedIndexName(ix.name)),
             platform::db::quoteIdentifier(table.name), cols.join(QLatin1String(", ")));
}

} // namespace

// Builds one column definition, used both inside CREATE TABLE and after ALTER TABLE ADD COLUMN.
QString columnSql(const ColumnDef& c) {
    const QString name = platform::db::quoteIdentifier(c.name);
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so the
    // function returns here and ignores the column's other settings.
    if (c.autoIncrement) // IDs are never reused
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString sql = name;
    switch (c.type) {
    case ColumnType::Integer:
        sql += QStringLiteral(" INTEGER");
        break;
    case ColumnType::Text:
        // SQLite does not enforce the length in VARCHAR(n); the CHECK added below does. The
        // declared size still matters, because hasNarrowerColumns compares the size found in the
        // file with the definition.
        sql += QStringLiteral(" VARCHAR(%1) COLLATE NOCASE").arg(c.size);
        break;
    case ColumnType::Memo: // never MEMO: that name would give the column numeric affinity
        sql += QStringLiteral(" LONGTEXT COLLATE NOCASE");
        break;
    case ColumnType::DateTime:
        sql += QStringLiteral(" DATETIME");
        break;
    // SQLite gives this type name, like DATETIME, numeric affinity. A braced GUID does not read as
    // a number, so it is stored as text unchanged.
    case ColumnType::Guid:
        sql += QStringLiteral(" GUID");
        break;
    }
    if (c.required)
        sql += QStringLiteral(" NOT NULL");
    // A generated GUID takes precedence over a default value given in the same definition.
    if (c.autoGenerate)
        sql += QStringLiteral(" DEFAULT ") + GuidDefault;
    else if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + defaultSql(c);
    // A size of 50 gives CHECK (length(name) <= 50), counted in characters. A null passes, since
    // SQLite treats a CHECK that yields null as met; only NOT NULL keeps nulls out.
    if (c.type == ColumnType::Text)
        sql += QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(c.size);
    return sql;
}

// The order of the result matters: CREATE TABLE comes first and the index statements follow, so
// callers must run the list from front to back.
QStringList tableStatements(const TableDef& table) {
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnSql(c);
    // An index that refuses nulls: a key column that itself may be null gets a named check, so the
    // refusal names the index.
    for (const IndexDef& ix : table.indexes) {
        // A unique index in SQLite accepts any number of nulls, so refusing them takes a
        // constraint on the table itself.
        if (!ix.refusesNulls())
            continue;
        QStringList conditions;
        for (const QString& col : ix.columns) {
            // Required columns already carry NOT NULL and are left out. An index on a nullable A
            // and a required B yields CHECK (A IS NOT NULL); if both are required no condition
            // remains, and no constraint is written.
            const ColumnDef* c = table.column(col);
            if (c && !c->required)
                conditions << platform::db::quoteIdentifier(c->name) + QStringLiteral(" IS NOT NULL");
        }
        if (!conditions.isEmpty())
            parts << QStringLiteral("CONSTRAINT %1 CHECK (%2)")
                         .arg(platform::db::quoteIdentifier(storedIndexName(ix.name)),
                              conditions.join(QLatin1String(" AND ")));
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(platform::db::quoteIdentifier(table.name), parts.join(QLatin1String(", ")));
    for (const IndexDef& ix : table.indexes)
        statements << indexStatement(table, ix);
    return statements;
}

// Names are lower-cased because SQLite compares them without regard to case. Whoever looks
// something up in the set must lower-case the name too.
QSet<QString> existingTables(platform::db::Connection& connection) {
    QSet<QString> names;
    for (const QString& name : connection.tableNames())
        names.insert(name.toLower());
    return names;
}

QSet<QString> existingIndexes(platform::db::Connection& connection) {
    QSet<QString> names;
    for (const QString& name : connection.indexNames())
        names.insert(name.toLower());
    return names;
}

// Returns true only when the table was created, not when an existing one was altered. The sets are
// snapshots taken by the caller and are not updated here; a null set means the file is asked.
bool buildTable(platform::db::Connection& connection, const TableDef& table, const QSet<QString>* known,
                const QSet<QString>* knownIndexes) {
    const bool exists = known ? known->contains(table.name.toLower()) : tableExists(connection, table.name);
    if (exists) {
        // Columns added since come first, so that widening copies a table of the full shape.
        addMissingColumns(connection, table);
        // Widening makes the table again with all its indexes; else the retired ones go first (their
        // pages serve the new ones) and the missing ones are added.
        if (!widenTextColumns(connection, table)) {
            dropRetiredIndexes(connection, table, knownIndexes);
            addMissingIndexes(connection, table, knownIndexes);
        }
        return false;
    }
    // The table first, then its indexes, all or nothing: a table left without its indexes would
    // never be mended, since the build leaves existing tables alone. Inside the build's transaction
    // this is a savepoint.
    const QStringList statements = tableStatements(table);
    platform::db::inTransaction(connection, [&] {
        for (const QString& sql : statements)
            connection.execute(sql);
    });
    return true;
}

// Returns the number of columns added, which is 0 when the table is missing. A definition without
// later columns returns before the file is read.
int addMissingColumns(platform::db::Connection& connection, const TableDef& table) {
    if (std::none_of(table.columns.begin(), table.columns.end(),
                     [](const ColumnDef& c) { return c.addedLater; }))
        return 0;
    // One look at the file's columns: the build runs at every log-in.
    QSet<QString> present;
    {
        // The block ends the statement's life before ALTER TABLE runs on the same table. Column 1
        // of each table_info row is the column's name.
        platform::db::Statement info(
            connection,
            QStringLiteral("PRAGMA table_info(%1)").arg(platform::db::quoteIdentifier(table.name)));
        while (info.step())
            present.insert(info.value(1).toString().toLower());
    }
    if (present.isEmpty())
        return 0; // no such table
    int added = 0;
    for (const ColumnDef& c : table.columns) {
        if (!c.addedLater || present.contains(c.name.toLower()))
            continue;
        // Only nullable columns without a default are added later: SQLite adds those to a table
        // with rows, each row holding a null.
        Q_ASSERT(!c.required && c.defaultValue.isEmpty() && !c.autoIncrement && !c.autoGenerate);
        connection.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                               .arg(platform::db::quoteIdentifier(table.name), columnSql(c)));
        ++added;
    }
    // buildTable goes on to widenTextColumns, which reads the columns through the connection and
    // has to see the new ones.
    if (added > 0)
        connection.invalidateSchema();
    return added;
}

int dropRetiredIndexes(platform::db::Connection& connection, const TableDef& table,
                       const QSet<QString>* knownIndexes) {
    if (table.retiredIndexes.isEmpty())
        return 0;
    // Keeps the set alive for as long as knownIndexes points to it, so it must be declared outside
    // the if block.
    std::optional<QSet<QString>> read;
    if (!knownIndexes) {
        read = existingIndexes(connection);
        knownIndexes = &*read;
    }
    int dropped = 0;
    // Names the file does not hold are skipped, so a later run finds nothing to drop. The set is
    // not changed after a drop, so each name may be listed only once.
    for (const QString& name : table.retiredIndexes) {
        const QString stored = storedIndexName(name);
        if (!knownIndexes->contains(stored.toLower()))
            continue;
        connection.execute(QStringLiteral("DROP INDEX %1").arg(platform::db::quoteIdentifier(stored)));
        ++dropped;
    }
    return dropped;
}

namespace {

// The indexes marked to be added to existing files that the table lacks, when it has their columns.
QVector<const IndexDef*> missingIndexes(platform::db::Connection& connection, const TableDef& table,
                                        const QSet<QString>* knownIndexes) {
    // Filled at most once, and only if some index is marked for existing files; the pointer then
    // serves the rest of the loop. The returned pointers refer into table.indexes and are valid
    // only while the definition lives.
    std::optional<QSet<QString>> read;
    QVector<const IndexDef*> missing;
    for (const IndexDef& ix : table.indexes) {
        if (!ix.addedToExisting)
            continue;
        if (!knownIndexes) {
            read = existingIndexes(connection);
            knownIndexes = &*read;
        }
        if (knownIndexes->contains(storedIndexName(ix.name).toLower()))
            continue;
        // A table of another shape (without the column) is left as it is.
        const QString name = connection.canonicalTableName(table.name);
        const auto& columns = connection.columns(name);
        const bool hasColumns = std::all_of(ix.columns.begin(), ix.columns.end(), [&](const QString& column) {
            return std::any_of(columns.begin(), columns.end(), [&](const platform::db::ColumnInfo& c) {
                return c.name.compare(column, Qt::CaseInsensitive) == 0;
            });
        });
        if (hasColumns)
            missing.append(&ix);
    }
    return missing;
}

// Whether the file holds a text column of the table narrower than its definition, with every
// column known (widenTextColumns makes such a table again).
bool hasNarrowerColumns(platform::db::Connection& connection, const TableDef& table) {
    // Definitions without a widened column leave here, so the file's columns are not read for
    // them.
    if (std::none_of(table.columns.begin(), table.columns.end(),
                     [](const ColumnDef& c) { return c.widenedFrom > 0; }))
        return false;
    const QString name = connection.canonicalTableName(table.name);
    if (name.isEmpty())
        return false;
    bool narrower = false;
    // With 30 in the file and 50 in the definition, narrower becomes true. The loop still runs on,
    // because a column unknown to the definition may follow and must turn the answer into false.
    // Columns without a declared size are ignored.
    for (const platform::db::ColumnInfo& info : connection.columns(name)) {
        const ColumnDef* def = table.column(info.name);
        if (!def)
            return false; // its rows could not all be copied
        if (def->type == ColumnType::Text && info.definedSize > 0 && info.definedSize < def->size)
            narrower = true;
    }
    return narrower;
}

} // namespace

// Returns the number of indexes created. If the index is unique and existing rows already hold
// duplicate keys, SQLite refuses to create it.
int addMissingIndexes(platform::db::Connection& connection, const TableDef& table,
                      const QSet<QString>* knownIndexes) {
    const QVector<const IndexDef*> missing = missingIndexes(connection, table, knownIndexes);
    for (const IndexDef* ix : missing)
        connection.execute(indexStatement(table, *ix));
    return int(missing.size());
}

// Estimates the work of a coming build, so it has to be called before that build; afterwards the
// indexes and widths it looks for are in place. Tables with highest row IDs of 1200 and 300 give
// 1500, even if some of their rows have been deleted. An empty table adds 0, as its maximum is
// null.
qint64 rowsToIndexAnew(platform::db::Connection& connection) {
    const QSet<QString> known = existingTables(connection);
    const QSet<QString> knownIndexes = existingIndexes(connection);
    qint64 rows = 0;
    for (const TableDef& table : tables()) {
        if (!known.contains(table.name.toLower()))
            continue;
        if (missingIndexes(connection, table, &knownIndexes).isEmpty() &&
            !hasNarrowerColumns(connection, table))
            continue;
        // The highest row ID stands for the rows: read from the table's tree at once, where a count
        // would read every row.
        rows +=
            connection
                .scalar(QStringLiteral("SELECT max(rowid) FROM %1")
                            .arg(platform::db::quoteIdentifier(connection.canonicalTableName(table.name))))
                .toLongLong();
    }
    return rows;
}

// The step is announced first, so the hook hears of it before any work on the table starts.
// Whether the table was new is not passed on.
void runBuilder(Connection& connection, const TableDef& table, const QSet<QString>* known,
                const QSet<QString>* knownIndexes) {
    platform::passingOn(table.builderName, [&] {
        BuildStepStarts(table.builderName);
        buildTable(connection, table, known, knownIndexes);
    });
}

// SQLite cannot change a column's size or CHECK in place, so the table is renamed, created anew,
// filled from the old one and the old one dropped. Returns true only after such a rebuild; all
// indexes then come from the definition, and buildTable skips its own index steps.
bool widenTextColumns(platform::db::Connection& connection, const TableDef& table) {
    using platform::db::quoteIdentifier;
    if (!hasNarrowerColumns(connection, table))
        return false;
    const QString name = connection.canonicalTableName(table.name);
    // The lookup cannot give null here, because hasNarrowerColumns has already refused a table
    // with an unknown column.
    QStringList columns;
    for (const platform::db::ColumnInfo& info : connection.columns(name))
        columns << quoteIdentifier(table.column(info.name)->name);
    const QString old = table.name + QStringLiteral("_Narrow");
    const QString list = columns.join(QLatin1String(", "));
    platform::db::inTransaction(connection, [&] {
        // Must be read before the rename, since SQLite moves the sequence entry to the new name.
        // If IDs up to 90 were given out but the highest remaining row is 75, the copy alone would
        // make 76 the next ID; taking the larger of 75 and 90 makes it 91.
        const QVariant sequence =
            connection.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name});
        connection.execute(
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(name), quoteIdentifier(old)));
        // The indexes went with the renamed table; their names are needed for the new one.
        for (const QString& index : connection.indexNames(old))
            connection.execute(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(index)));
        for (const QString& sql : tableStatements(table))
            connection.execute(sql);
        // Naming the columns on both sides makes the copy independent of their order in either
        // table. The new table's constraints apply to each copied row, and one that breaks them
        // fails the whole transaction.
        connection.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                               .arg(quoteIdentifier(table.name), list, quoteIdentifier(old)));
        // IDs of removed rows are not given out again.
        if (!sequence.isNull() &&
            connection.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                               {sequence, table.name}) == 0)
            connection.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                               {table.name, sequence});
        connection.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(old)));
    });
    // Makes later reads see the new sizes; with those, hasNarrowerColumns returns false and the
    // table is not rebuilt again.
    connection.invalidateSchema();
    return true;
}

} // namespace schema

// This and the functions below each build or update a single table and can be called repeatedly.
// Their order does not matter to SQLite, since the generated statements contain no foreign keys.
void CreateDBVersion(Connection& connection) {
    runBuilder(connection, "DBVersion");
}
void CreateUser(Connection& connection) {
    runBuilder(connection, "User");
}
void CreatePeople(Connection& connection) {
    runBuilder(connection, "People");
}
void CreateCodeTable(Connection& connection) {
    runBuilder(connection, "CodeTable");
}
void CreateChild(Connection& connection) {
    runBuilder(connection, "Child");
}
void CreateCaseAllergy(Connection& connection) {
    runBuilder(connection, "CaseAllergy");
}
void CreateCaseImmunization(Connection& connection) {
    runBuilder(connection, "CaseImmunization");
}
void CreateFamilyMedical(Connection& connection) {
    runBuilder(connection, "FamilyMedical");
}
void CreateCaseInsurance(Connection& connection) {
    runBuilder(connection, "CaseInsurance");
}
void CreateFamilyContact(Connection& connection) {
    runBuilder(connection, "FamilyContact");
}
void CreateCasePhysician(Connection& connection) {
    runBuilder(connection, "CasePhysician");
}
void CreateCaseOfficeVisit(Connection& connection) {
    runBuilder(connection, "CaseOfficeVisit");
}
void CreateCaseHospital(Connection& connection) {
    runBuilder(connection, "CaseHospital");
}
void CreateCaseMedication(Connection& connection) {
    runBuilder(connection, "CaseMedication");
}
void CreateSpecialContact(Connection& connection) {
    runBuilder(connection, "SpecialContact");
}
void CreateMedicalHistory(Connection& connection) {
    runBuilder(connection, "MedicalHistory");
}
void CreateCaseEmployer(Connection& connection) {
    runBuilder(connection, "CaseEmployer");
}
void CreateNote(Connection& connection) {
    runBuilder(connection, "Note");
}
void CreateDocumentsAvailable(Connection& connection) {
    runBuilder(connection, "DocumentsAvailable");
}
void CreateLogin(Connection& connection) {
    runBuilder(connection, "Login");
}
void CreatePreference(Connection& connection) {
    runBuilder(connection, "Preference");
}
void CreateCaseAssistiveItem(Connection& connection) {
    runBuilder(connection, "CaseAssistiveItem");
}
void CreateCaseNote(Connection& connection) {
    runBuilder(connection, "CaseNote");
}
void CreateGeneralContact(Connection& connection) {
    runBuilder(connection, "GeneralContact");
}
void CreateAlert(Connection& connection) {
    runBuilder(connection, "Alert");
}
void CreateToDoList(Connection& connection) {
    runBuilder(connection, "ToDoList");
}
void CreateAttachment(Connection& connection) {
    runBuilder(connection, "Attachment");
}
void CreateErrorLog(Connection& connection) {
    runBuilder(connection, "ErrorLog");
}
