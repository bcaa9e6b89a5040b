#pragma once

#include "Connection.h"

#include <QBitArray>
#include <memory>

namespace platform::db {

class Recordset;

// Lock types of recordsets: read-only ones are static snapshots, the others edit their rows.
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3 };
// Edit modes: nothing pending, a changed row, an added row.
enum class EditMode { None = 0, InProgress = 1, Add = 2 };

// One column of a recordset's current row.
class Field {
public:
    const QString& name() const;
    int type() const;
    int attributes() const;
    int definedSize() const;
    QVariant value() const;
    QVariant originalValue() const;
    bool isNull() const { return value().isNull(); }
    // Writes a value into the current row of an editable recordset, converted to the field's type;
    // a value the column cannot take raises TypeMismatch. Nothing reaches the file before Update.
    void setValue(const QVariant& value);
    Field& operator=(const QVariant& value) {
        setValue(value);
        return *this;
    }

private:
    friend class Recordset;
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}
    Recordset* m_rs;
    int m_index;
};

// The rows of one SELECT. A read-only recordset reads its rows as they are visited, and keeps
// them as a snapshot: before the connection writes anything, it reads the rest. An editable one
// reads its rows at once and writes changes back by each row's rowid; it must select from one table.
class Recordset {
public:
    explicit Recordset(Connection& connection);
    Recordset(Connection& connection, const QString& sql, const QVariantList& params = {},
              LockType lock = LockType::ReadOnly);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void open(const QString& sql, const QVariantList& params = {}, LockType lock = LockType::ReadOnly);
    void close();
    bool isOpen() const { return m_open; }
    int state() const { return m_open ? 1 : 0; }
    bool isEditable() const { return m_lock != LockType::ReadOnly; }
    Connection& connection() const { return *m_connection; }

    bool eof() const;
    bool bof() const;
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    int recordCount();
    int absolutePosition() const { return m_pos; }

    int fieldCount() const { return static_cast<int>(m_meta.size()); }
    Field& field(int index);
    Field& field(const QString& name); // raises ItemNotFound for an unknown name
    Field& operator[](const QString& name) { return field(name); }
    QVariant value(const QString& name) { return field(name).value(); }
    int fieldIndex(const QString& name) const; // -1 when absent

    EditMode editMode() const { return m_editMode; }
    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();

private:
    friend class Field;
    friend class Connection;
    struct Meta {
        QString name;
        QString origin; // column of the table, "" for an expression
        ColumnInfo column;
    };
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
        bool deleted = false;
        bool stale = false; // added: only its rowid is known; its values are read when first asked for
    };

    void requireOpen() const;
    void requireRow() const;
    void readMeta(Statement& stmt, int firstColumn);
    void fetchNextStreamed();
    void readRemaining(); // called by the connection before it writes
    Row& currentRow();
    const Row& currentRow() const;
    QVariant converted(int index, const QVariant& value) const;
    void skipDeleted(int direction);
    void refreshIfStale(Row& row);

    Connection* m_connection;
    LockType m_lock = LockType::ReadOnly;
    bool m_open = false;
    QString m_table;       // editable: the one table written
    QString m_quotedTable; // the same as SQL names it
    std::vector<Meta> m_meta;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_byName;          // lower-case names
    QHash<QString, int> m_byExactName;     // names as selected: most look-ups need no case folding
    QHash<QBitArray, QString> m_insertSql; // by the set of fields written

    // Rows read so far; a streamed recordset keeps only the rows it has read.
    std::vector<Row> m_rows;
    std::unique_ptr<Statement> m_stmt; // streaming statement while rows remain unread
    bool m_exhausted = true;
    int m_pos = 0; // index into m_rows; == size() means EOF; -1 means BOF

    EditMode m_editMode = EditMode::None;
    Row m_edit;          // the row being added or changed
    QBitArray m_written; // fields written since AddNew or the first change
    int m_addReturnPos = 0;
};

} // namespace platform::db
