/*
 * Presents the rows of a SELECT as a cursor whose fields are read by name or index and, when the
 * recordset is editable, changed, added to and deleted. A read-only recordset streams, holding one
 * row and its running statement; an editable one loads every row with its row ID at open. Changes
 * gather in m_edit, with m_written marking the fields that were set, until update() turns them
 * into an INSERT or UPDATE. The moves and addNew() call update() for a pending edit first, while
 * close() drops it. Field objects hold no values and read through the recordset's current row.
 */
#include "Recordset.h"

#include "platform/system/Conversions.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace platform::db {

namespace {
// Names the row ID column put in front of an editable SELECT. Fields are built from column 1 on,
// so it does not appear among them.
const QString RowIdAlias = QStringLiteral("kv__rowid");

Error closedError() {
    return Error(dberr::NotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
}
Error noRowError() {
    return Error(dberr::NoCurrentRecord,
                 QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Field

const QString& Field::name() const {
    return m_rs->m_meta[m_index].name;
}
int Field::type() const {
    return m_rs->m_meta[m_index].column.type;
}
int Field::attributes() const {
    return m_rs->m_meta[m_index].column.attributes();
}
int Field::definedSize() const {
    return m_rs->m_meta[m_index].column.definedSize;
}

QVariant Field::value() const {
    // Read for every field of every row: the plain case first, without the checks' calls.
    const Recordset& rs = *m_rs;
    if (rs.m_editMode == EditMode::None && rs.m_open && rs.m_pos >= 0 && rs.m_pos < int(rs.m_rows.size())) {
        const Recordset::Row& row = rs.m_rows[size_t(rs.m_pos)];
        if (!row.deleted && !row.stale && m_index < row.values.size())
            return row.values.at(m_index);
    }
    // While an edit is pending, reads show the row being edited, with values already converted to
    // the column's type.
    if (m_rs->m_editMode != EditMode::None)
        return m_rs->m_edit.values.value(m_index);
    m_rs->requireRow();
    // A row added by update() holds no values yet; its first read fetches them from the table.
    m_rs->refreshIfStale(m_rs->currentRow());
    return m_rs->currentRow().values.value(m_index);
}

// Gives the value the row had before the pending edit: setValue() changes only m_edit, so the row
// in m_rows still holds it. A row being added has no earlier value and gives null.
QVariant Field::originalValue() const {
    if (m_rs->m_editMode == EditMode::Add)
        return QVariant();
    m_rs->requireRow();
    m_rs->refreshIfStale(m_rs->currentRow());
    return m_rs->currentRow().values.value(m_index);
}

void Field::setValue(const QVariant& value) {
    Recordset& rs = *m_rs;
    rs.requireOpen();
    if (!rs.isEditable())
        throw Error(dberr::Generic,
                    QStringLiteral("The recordset is read-only; field '%1' cannot be changed.").arg(name()));
    const Recordset::Meta& meta = rs.m_meta[m_index];
    // A column computed by an expression has no origin in a table, so there is nothing to write it
    // to; an auto-number gets its value from the database.
    if (meta.origin.isEmpty() || meta.column.autoIncrement)
        throw Error(dberr::Generic, QStringLiteral("Field '%1' cannot be updated.").arg(name()));
    // Converted before the edit begins, so a value of the wrong type raises without putting the
    // recordset into edit mode or touching an edit under way.
    QVariant converted = rs.converted(m_index, value);
    if (rs.m_editMode == EditMode::None) {
        rs.requireRow();
        rs.refreshIfStale(rs.currentRow());
        // The first change to a row copies it whole, so its other fields still read correctly
        // during the edit; the cleared bits keep those untouched fields out of the UPDATE.
        rs.m_edit = rs.currentRow();
        rs.m_written.fill(false, rs.fieldCount());
        rs.m_editMode = EditMode::InProgress;
    }
    rs.m_edit.values[m_index] = std::move(converted);
    rs.m_written.setBit(m_index);
}

// ---------------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset(Connection& connection) : m_connection(&connection) {}

Recordset::Recordset(Connection& connection, const QString& sql, const QVariantList& params, LockType lock)
    : m_connection(&connection) {
    open(sql, params, lock);
}

// An edit still pending here is lost, since close() does not save it.
Recordset::~Recordset() {
    close();
}

void Recordset::requireOpen() const {
    if (!m_open)
        throw closedError();
}

void Recordset::requireRow() const {
    requireOpen();
    if (m_pos < 0 || m_pos >= int(m_rows.size()) || m_rows[m_pos].deleted)
        throw noRowError();
}

// Does no check of its own: m_pos must point at a row, which callers ensure through requireRow()
// or through an edit that began with it.
Recordset::Row& Recordset::currentRow() {
    return m_rows[m_pos];
}
const Recordset::Row& Recordset::currentRow() const {
    return m_rows[m_pos];
}

// Builds the fields from the statement's result columns, starting at `firstColumn`: 0 for a
// streamed recordset, 1 for an editable one, whose column 0 is the row ID. The statement must have
// been stepped already, because the type of an expression is taken from the value in its current
// row.
void Recordset::readMeta(Statement& stmt, int firstColumn) {
    sqlite3_stmt* h = stmt.handle();
    const int n = stmt.columnCount();
    m_meta.clear();
    m_fields.clear();
    m_byName.clear();
    m_byExactName.clear();
    // The cached INSERT texts are keyed by column positions, so they hold for one set of fields
    // only.
    m_insertSql.clear();
    for (int i = firstColumn; i < n; ++i) {
        Meta meta;
        meta.name = stmt.columnName(i);
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        bool described = false;
        // SQLite names a table and origin only for a result column that comes straight from a
        // table column; for an expression both are null and meta.origin stays empty.
        if (table && origin) {
            const QString tableName = QString::fromUtf8(table);
            const QString originName = QString::fromUtf8(origin);
            for (const ColumnInfo& c : m_connection->columns(tableName)) {
                if (c.name.compare(originName, Qt::CaseInsensitive) == 0) {
                    meta.column = c;
                    described = true;
                    break;
                }
            }
            meta.origin = originName;
            if (isEditable()) {
                // The first column with a table decides which table is written to; a later column
                // from another one is refused, since a row carries the row ID of a single table.
                if (m_table.isEmpty())
                    m_table = tableName;
                else if (m_table.compare(tableName, Qt::CaseInsensitive) != 0)
                    throw Error(dberr::Generic, QStringLiteral("An editable recordset must read one table."));
            }
        }
        if (!described) {
            const char* decl = sqlite3_column_decltype(h, i);
            meta.column.name = meta.name;
            std::tie(meta.column.type, meta.column.definedSize) =
                typeFromDeclared(decl ? QString::fromUtf8(decl) : QString());
            // An expression has no declared type, so the value in the row decides: an integer
            // makes it Integer, anything else text. COUNT(*) thus becomes Integer.
            if (!decl)
                meta.column.type =
                    sqlite3_column_type(h, i) == SQLITE_INTEGER ? adtype::Integer : adtype::VarWChar;
        }
        const int index = int(m_meta.size());
        m_meta.push_back(std::move(meta));
        m_fields.emplace_back(new Field(this, index));
        const QString key = m_meta.back().name.toLower();
        // When two columns share a name, the first keeps it; the later one can still be reached by
        // its index.
        if (!m_byName.contains(key))
            m_byName.insert(key, index);
        if (!m_byExactName.contains(m_meta.back().name))
            m_byExactName.insert(m_meta.back().name, index);
    }
}

void Recordset::open(const QString& sql, const QVariantList& params, LockType lock) {
    close();
    m_connection->requireOpen();
    m_lock = lock;
    m_table.clear();
    if (!isEditable()) {
        m_stmt = std::make_unique<Statement>(*m_connection, sql, params);
        m_exhausted = false;
        m_rows.clear();
        m_pos = 0;
        // Column metadata is complete only once a row was stepped; read the first row first.
        const bool hasRow = m_stmt->step();
        readMeta(*m_stmt, 0);
        m_open = true;
        ++m_connection->m_openRecordsets;
        if (hasRow) {
            Row row;
            row.values.resize(fieldCount());
            for (int i = 0; i < fieldCount(); ++i)
                row.values[i] = m_stmt->value(i);
            m_rows.push_back(std::move(row));
            // The connection knows this recordset as a reader only while m_stmt is unfinished: the
            // end of the stream, readRemaining() and close() each take it off again.
            m_connection->registerReader(this);
        } else {
            m_stmt.reset();
            m_exhausted = true;
        }
        return;
    }

    // Editable: read every row with its rowid, so that changes can be written back to it.
    static const QRegularExpression head(QStringLiteral(R"(^\s*select\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    // DISTINCT is refused because the row ID added to the columns would make every row different
    // and so change the result.
    if (!m.hasMatch() || sql.mid(m.capturedEnd()).startsWith(QLatin1String("distinct"), Qt::CaseInsensitive))
        throw Error(dberr::Generic,
                    QStringLiteral("An editable recordset needs a plain SELECT on one table."));
    // Puts the row ID directly after SELECT: "SELECT a FROM t" becomes "SELECT _rowid_ AS
    // kv__rowid, a FROM t". The rest of the statement, with its parameters, stays as the caller
    // wrote it.
    const QString withRowId = sql.left(m.capturedEnd()) + QStringLiteral("_rowid_ AS ") + RowIdAlias +
                              QStringLiteral(", ") + sql.mid(m.capturedEnd());
    std::unique_ptr<Statement> prepared;
    try {
        prepared = std::make_unique<Statement>(*m_connection, withRowId, params);
    } catch (const Error&) {
        // If this raises, the caller gets the error for the text they wrote. If it succeeds, only
        // the added row ID was impossible, as for a join where _rowid_ is ambiguous, and the
        // general message below applies.
        Statement plain(*m_connection, sql, params); // the caller's own statement is at fault: say so
        throw Error(dberr::Generic,
                    QStringLiteral("An editable recordset needs a plain SELECT on one table."));
    }
    Statement& stmt = *prepared;
    bool hasRow = stmt.step();
    readMeta(stmt, 1);
    // With nothing but expressions selected, no field named a table, so the row ID column is asked
    // for it.
    if (m_table.isEmpty()) {
        const char* table = sqlite3_column_table_name(stmt.handle(), 0);
        if (table)
            m_table = QString::fromUtf8(table);
    }
    if (m_table.isEmpty())
        throw Error(dberr::Generic,
                    QStringLiteral("An editable recordset needs a plain SELECT on one table."));
    m_quotedTable = quoteIdentifier(m_table);
    m_rows.clear();
    while (hasRow) {
        Row row;
        row.rowid = sqlite3_column_int64(stmt.handle(), 0);
        row.values.resize(fieldCount());
        for (int i = 0; i < fieldCount(); ++i)
            row.values[i] = stmt.value(i + 1);
        m_rows.push_back(std::move(row));
        hasRow = stmt.step();
    }
    m_exhausted = true;
    m_pos = 0;
    m_open = true;
    ++m_connection->m_openRecordsets;
}

// Does nothing when already closed, so the connection's count of open recordsets goes down once
// for each successful open.
void Recordset::close() {
    if (!m_open)
        return;
    m_connection->unregisterReader(this);
    --m_connection->m_openRecordsets;
    m_stmt.reset();
    m_rows.clear();
    m_meta.clear();
    m_fields.clear();
    m_byName.clear();
    m_editMode = EditMode::None;
    m_open = false;
}

// Steps the running statement and overwrites the single kept row. At the end of the result the
// rows are emptied with m_pos at 0, which is what makes eof() true.
void Recordset::fetchNextStreamed() {
    // Only the current row of a streamed recordset is kept: reading a large result costs no memory.
    if (!m_stmt->step()) {
        m_stmt.reset();
        m_exhausted = true;
        m_connection->unregisterReader(this);
        m_rows.clear();
        m_pos = 0;
        return;
    }
    if (m_rows.empty())
        m_rows.emplace_back();
    if (m_rows.size() > 1)
        m_rows.resize(1);
    Row& row = m_rows.front();
    // The row's values take the next row's in place: a value of the same type as before keeps its
    // storage.
    const int n = fieldCount();
    row.values.resize(n);
    QVariant* values = row.values.data();
    for (int i = 0; i < n; ++i)
        m_stmt->readValue(i, values[i]);
    m_pos = 0;
}

// Turns a stream into a list held in memory, with the current row as its first. Rows already
// passed are gone: of 10 rows, with the cursor on the fourth, 7 remain.
void Recordset::readRemaining() {
    if (!m_stmt)
        return;
    // Keep the rows from the current one on, so that a write cannot change what this snapshot shows.
    if (m_pos > 0)
        m_rows.erase(m_rows.begin(), m_rows.begin() + std::min<size_t>(m_pos, m_rows.size()));
    m_pos = 0;
    while (m_stmt->step()) {
        Row row;
        row.values.resize(fieldCount());
        for (int i = 0; i < fieldCount(); ++i)
            row.values[i] = m_stmt->value(i);
        m_rows.push_back(std::move(row));
    }
    m_stmt.reset();
    m_exhausted = true;
    m_connection->unregisterReader(this);
}

bool Recordset::eof() const {
    requireOpen();
    return m_pos >= int(m_rows.size());
}

bool Recordset::bof() const {
    requireOpen();
    return m_pos < 0 || m_rows.empty();
}

// Steps over deleted rows in the given direction and may run off the list, stopping at -1 (BOF) or
// at the row count (EOF).
void Recordset::skipDeleted(int direction) {
    while (m_pos >= 0 && m_pos < int(m_rows.size()) && m_rows[m_pos].deleted)
        m_pos += direction;
}

void Recordset::moveNext() {
    requireOpen();
    // Saves a pending edit before moving. If that raises, neither the position nor the edit has
    // changed. After an added row is saved it is the last and current one, so this move leads on
    // to EOF.
    if (m_editMode != EditMode::None)
        update();
    if (m_pos >= int(m_rows.size()))
        throw noRowError();
    // A streamed recordset has no next row in memory and must fetch it; once m_stmt is gone,
    // moving is only a change of m_pos.
    if (m_pos + 1 >= int(m_rows.size()) && m_stmt) {
        fetchNextStreamed();
        return;
    }
    ++m_pos;
    skipDeleted(1);
}

// On a recordset still streaming, the current row becomes the first in the list, so this step goes
// to BOF.
void Recordset::movePrevious() {
    requireOpen();
    if (m_editMode != EditMode::None)
        update();
    if (m_stmt) // a streamed recordset keeps no earlier rows
        readRemaining();
    if (m_pos < 0)
        throw noRowError();
    --m_pos;
    skipDeleted(-1);
}

void Recordset::moveFirst() {
    requireOpen();
    if (m_editMode != EditMode::None)
        update();
    // For a recordset still streaming, the first row is the one the cursor stands on now, not the
    // first of the query.
    if (m_stmt)
        readRemaining();
    m_pos = 0;
    skipDeleted(1);
}

void Recordset::moveLast() {
    requireOpen();
    if (m_editMode != EditMode::None)
        update();
    if (m_stmt)
        readRemaining();
    m_pos = int(m_rows.size()) - 1;
    skipDeleted(-1);
    // With no rows, or only deleted ones, the cursor ends at EOF rather than before the first row.
    if (m_pos < 0)
        m_pos = int(m_rows.size());
}

// Counts the rows not deleted. On a streamed recordset this loads the whole rest of the result
// into memory, and the count starts at the current row.
int Recordset::recordCount() {
    requireOpen();
    if (m_stmt)
        readRemaining();
    int n = 0;
    for (const Row& r : m_rows)
        n += r.deleted ? 0 : 1;
    return n;
}

// An exact match goes before one that ignores case: with columns "ID" and "id", the name "id"
// finds the second and "Id" the first. Gives -1 when there is none.
int Recordset::fieldIndex(const QString& name) const {
    if (auto it = m_byExactName.constFind(name); it != m_byExactName.constEnd())
        return *it;
    return m_byName.value(name.toLower(), -1);
}

Field& Recordset::field(int index) {
    requireOpen();
    if (index < 0 || index >= fieldCount())
        throw Error(dberr::ItemNotFound,
                    QStringLiteral("Item cannot be found in the collection (field %1).").arg(index));
    return *m_fields[index];
}

Field& Recordset::field(const QString& name) {
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(
            dberr::ItemNotFound,
            QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                           "or ordinal (field %1).")
                .arg(name));
    return *m_fields[index];
}

// Brings a value to the column's type before it is stored in the edit. Null stays null for every
// type; a value that cannot be converted raises TypeMismatch naming the field.
QVariant Recordset::converted(int index, const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    const ColumnInfo& c = m_meta[index].column;
    auto mismatch = [&] {
        return Error(dberr::TypeMismatch,
                     QStringLiteral("Type mismatch: field '%1' cannot take the value '%2'.")
                         .arg(m_meta[index].name, conv::toText(value)));
    };
    switch (c.type) {
    case adtype::Integer:
    case adtype::SmallInt: {
        // A whole number as most callers hand it: no trip through a double.
        if (value.typeId() == QMetaType::Int)
            return QVariant(qlonglong(value.toInt()));
        if (value.typeId() == QMetaType::LongLong) {
            const qlonglong n = value.toLongLong();
            // Both integer types take the signed 32-bit range, although SQLite itself stores 64
            // bits.
            if (n > 2147483647LL || n < -2147483648LL)
                throw mismatch();
            return value;
        }
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        std::optional<double> number;
        if (value.typeId() == QMetaType::QString)
            number = conv::parseNumber(value.toString());
        else if (value.canConvert<double>()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                number = d;
        }
        // The range is checked before rounding, so 2147483647.4 is refused. Halves round away from
        // zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (!number || *number > 2147483647.0 || *number < -2147483648.0)
            throw mismatch();
        return QVariant(qlonglong(std::llround(*number)));
    }
    case adtype::Double:
    case adtype::Currency: {
        std::optional<double> number = value.typeId() == QMetaType::QString
                                           ? conv::parseNumber(value.toString())
                                           : std::optional(value.toDouble());
        if (!number)
            throw mismatch();
        return QVariant(*number);
    }
    case adtype::Date: {
        auto dt = conv::toDateTime(value);
        if (!dt)
            throw mismatch();
        return QVariant(*dt);
    }
    default:
        // A text is written as it is.
        if (value.typeId() == QMetaType::QString)
            return value;
        return QVariant(conv::toText(value));
    }
}

void Recordset::addNew() {
    requireOpen();
    if (!isEditable())
        throw Error(dberr::Generic, QStringLiteral("The recordset is read-only; no row can be added."));
    if (m_editMode != EditMode::None)
        update();
    // Outside an edit the row being edited is empty, or all null after a row was added: its
    // storage serves this row as well.
    m_edit.rowid = 0;
    m_edit.deleted = false;
    m_edit.stale = false;
    m_edit.values.resize(fieldCount());
    m_written.fill(false, fieldCount());
    // Remembered so that cancelUpdate() can go back to the row that was current before the add.
    m_addReturnPos = m_pos;
    m_editMode = EditMode::Add;
}

void Recordset::cancelUpdate() {
    requireOpen();
    if (m_editMode == EditMode::Add)
        m_pos = m_addReturnPos;
    m_editMode = EditMode::None;
    m_edit = Row();
}

// Writes only the fields that were set, then ends the edit. If the statement raises, the edit
// stays pending and can be corrected or cancelled.
void Recordset::update() {
    requireOpen();
    if (m_editMode == EditMode::None)
        return;
    QVariantList values;
    values.reserve(fieldCount() + 1);
    // The values are collected in field order, the same order writtenColumns() uses, so each one
    // meets its own placeholder.
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_written.testBit(i))
            values << m_edit.values[i];
    }
    const QString& table = m_quotedTable;
    auto writtenColumns = [&] {
        QStringList columns;
        for (int i = 0; i < fieldCount(); ++i)
            if (m_written.testBit(i))
                columns << quoteIdentifier(m_meta[i].origin);
        return columns;
    };
    if (m_editMode == EditMode::Add) {
        // One INSERT text is kept for each combination of fields set. With fields a, b and c,
        // setting a and c gives the bits 101 and a statement with two columns and two
        // placeholders, reused for later rows that set the same fields.
        QString& sql = m_insertSql[m_written];
        if (sql.isEmpty()) {
            const QStringList columns = writtenColumns();
            if (columns.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
            } else {
                QStringList marks;
                for (int i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                // All three parts go into one arg() call, which replaces them in a single pass; in
                // chained calls, a column name containing "%3" would be taken for a placeholder.
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            }
        }
        m_connection->execute(sql, values);
        // The row keeps only its new ID: its values, with the defaults the database gave it, are read
        // back when first asked for. A recordset that adds many rows holds no copy of what it wrote.
        Row row;
        // Must follow the INSERT directly, because another insert on the connection would replace
        // this ID.
        row.rowid = m_connection->lastInsertRowId();
        row.stale = true;
        m_rows.push_back(std::move(row));
        m_pos = int(m_rows.size()) - 1;
        m_editMode = EditMode::None;
        for (QVariant& value : m_edit.values) {
            if (value.isValid())
                value.clear();
        }
        return;
    }
    const QStringList columns = writtenColumns();
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& c : std::as_const(columns))
            sets << c + QStringLiteral(" = ?");
        // The row ID comes last, to match the final placeholder in the WHERE clause. m_pos still
        // points at the edited row, since every move saves the edit first.
        values << currentRow().rowid;
        m_connection->execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?").arg(table, sets.join(QStringLiteral(", "))),
            values);
    }
    // The row takes the values as written, without reading them back, unlike an added row.
    currentRow().values = m_edit.values;
    m_editMode = EditMode::None;
    m_edit = Row();
}

// Reads an added row from its table by row ID, once. Fields computed by an expression have no
// column to read and stay null.
void Recordset::refreshIfStale(Row& row) {
    if (!row.stale)
        return;
    // An added row holds no values until now; one no longer in the table reads as empty.
    row.values.fill(QVariant(), fieldCount());
    QStringList selected;
    QVector<int> indexes;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_meta[i].origin.isEmpty()) {
            selected << quoteIdentifier(m_meta[i].origin);
            indexes << i;
        }
    }
    if (!selected.isEmpty()) {
        Statement& stmt =
            m_connection->cachedStatement(QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                                              .arg(selected.join(QStringLiteral(", ")), m_quotedTable));
        // The statement is shared through the connection's cache, so it is reset on every way out,
        // also when binding or stepping raises.
        ResetOnExit guard{stmt};
        stmt.bind({row.rowid});
        if (stmt.step()) {
            for (int k = 0; k < indexes.size(); ++k)
                row.values[indexes[k]] = stmt.value(k);
        }
    }
    row.stale = false;
}

void Recordset::deleteCurrent() {
    requireOpen();
    if (!isEditable())
        throw Error(dberr::Generic, QStringLiteral("The recordset is read-only; no row can be deleted."));
    // The row being added is not in the table yet, so deleting it only cancels the add.
    if (m_editMode == EditMode::Add) {
        cancelUpdate();
        return;
    }
    // Changes pending on the row are dropped, not saved, before it is deleted.
    m_editMode = EditMode::None;
    requireRow();
    m_connection->execute(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(m_quotedTable),
                          {currentRow().rowid});
    // The row is marked and stays in the list, so the positions of the others do not shift. It
    // also stays current: reading it raises NoCurrentRecord until the cursor moves.
    currentRow().deleted = true;
}

} // namespace platform::db
