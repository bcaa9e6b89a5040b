/*
 * Reads, saves and removes general contacts and attachments, and reads the state of a person. Two
 * field tables name the edited columns with their captions and storage rules, and both reading and
 * saving are driven by them. A read turns each edited column into the form a window holds, through
 * windowForm; a save hands the typed values, the values read earlier and that same conversion to
 * rowmerge, which does the writing. Keeping one conversion for both sides matters, since otherwise
 * an untouched field could look changed.
 */
#include "ContactsData.h"

#include "platform/database/Recordset.h"
#include "platform/system/Conversions.h"
#include "services/JetUtilities.h"

using platform::Error;
using platform::passingOn;
using platform::db::Connection;
using platform::db::Recordset;
using rowmerge::Stored;

namespace contacts {

// Each entry gives the column name, the caption and the storage rule. A column added here is
// picked up by both the read and the save, so it must exist in the GeneralContact table.
const QVector<EditedField>& GeneralContactFields() {
    // The address columns take the box texts as they stand; the others go through the field rules.
    static const QVector<EditedField> fields = {
        {"Company", "Company", Stored::Text},
        {"GeneralContactType", "Type", Stored::Text},
        {"FirstName", "First Name", Stored::Text},
        {"LastName", "Last Name", Stored::Text},
        {"Phone", "Phone", Stored::Text},
        {"Cell", "Cell", Stored::Text},
        {"Fax", "Fax", Stored::Text},
        {"Other", "Other", Stored::Text},
        {"Address", "Address", Stored::AsTyped},
        {"Address2", "Addr 2", Stored::AsTyped},
        {"City", "City", Stored::AsTyped},
        {"State", "State", Stored::AsTyped},
        {"Zip", "Zip", Stored::AsTyped},
        {"Note", "Note", Stored::Text},
        {"Email", "Email", Stored::Text},
        {"PhoneExt", "Ext", Stored::Text},
        {"OtherExt", "Other Ext", Stored::Text},
    };
    return fields;
}

const QVector<EditedField>& AttachmentFields() {
    // The location is never trimmed: removing the attachment deletes exactly this file.
    static const QVector<EditedField> fields = {
        {"Category", "Category", Stored::Text},
        {"Name", "Name", Stored::Text},
        {"FileDate", "Date", Stored::Value},
        {"Note", "Note", Stored::Text},
        {"FileLocation", "File Location", Stored::AsTyped},
    };
    return fields;
}

namespace {

// Gives a stored value the form in which the windows hold it. A date field loses its time of day,
// so 5 March 14:30 becomes 5 March, and a value that is no valid date becomes null. Other fields
// become strings.
QVariant windowForm(const EditedField& f, const QVariant& stored) {
    if (f.stored == Stored::Value) {
        const QDate d = conv::dateOf(stored);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    return NullToString(stored);
}

// Takes every column of the row as it is stored, then replaces the edited ones with their window
// form. The order matters: the second loop has to overwrite the first. Columns outside the field
// table, such as ID, keep their raw values.
RowValues valuesOf(Recordset& row, const QVector<EditedField>& fields) {
    RowValues values;
    for (int i = 0; i < row.fieldCount(); ++i)
        values.insert(row.field(i).name(), row.field(i).value());
    for (const EditedField& f : fields)
        values.insert(QString::fromLatin1(f.column), windowForm(f, row.value(QString::fromLatin1(f.column))));
    return values;
}

// The table name becomes part of the SQL text, so it must be a fixed name, as both callers pass;
// the id is bound as a parameter. An unknown id gives nullopt.
std::optional<RowValues> readOne(Connection& connection, const QString& table, int id,
                                 const QVector<EditedField>& fields) {
    Recordset row(connection, QStringLiteral("Select * From ") + table + QStringLiteral(" Where ID = ?"),
                  {id});
    if (row.eof())
        return std::nullopt;
    return valuesOf(row, fields);
}

// The fields of a row as the save of a row takes them.
QVector<rowmerge::Field> mergeFields(const QVector<EditedField>& fields, const RowValues& read,
                                     const RowValues& mine) {
    QVector<rowmerge::Field> merged;
    for (const EditedField& f : fields) {
        const QString column = QString::fromLatin1(f.column);
        rowmerge::Field m;
        m.column = column;
        m.caption = QString::fromLatin1(f.caption);
        m.stored = f.stored;
        m.mine = mine.value(column);
        // An entry with no earlier reading uses its own value as the base, so the two do not
        // differ.
        m.read = read.isEmpty() ? m.mine : read.value(column);
        // Captures a copy of the field description, so the function does not depend on the loop
        // variable. It brings a value from the row into the same form as mine and read.
        m.fromRow = [f](const QVariant& v) { return windowForm(f, v); };
        // Dates are written with a time of midnight, so 5 March is stored as 5 March 00:00. An
        // empty or invalid date is written as null. Fields with another storage rule leave write
        // untouched.
        if (f.stored == Stored::Value)
            m.write =
                m.mine.toDate().isValid() ? QVariant(QDateTime(m.mine.toDate(), QTime(0, 0))) : QVariant();
        merged.append(m);
    }
    return merged;
}

} // namespace

// Returns the raw values, each row in the order of the columns asked for, which must name at least
// one column. There is no Where or Order By, so inactive contacts are included and the row order
// is not fixed.
QVector<QVector<QVariant>> ReadGeneralContactRows(Connection& connection, const QStringList& columns) {
    return passingOn(QStringLiteral("ReadGeneralContactRows"), [&] {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << platform::db::quoteIdentifier(column);
        platform::db::Statement rows(connection, QStringLiteral("Select ") +
                                                     quoted.join(QStringLiteral(", ")) +
                                                     QStringLiteral(" From GeneralContact"));
        QVector<QVector<QVariant>> result;
        while (rows.step()) {
            QVector<QVariant> row;
            row.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                row.append(rows.value(i));
            result.append(row);
        }
        return result;
    });
}

std::optional<RowValues> ReadGeneralContact(Connection& connection, int id) {
    return passingOn(QStringLiteral("ReadGeneralContact"), [&] {
        return readOne(connection, QStringLiteral("GeneralContact"), id, GeneralContactFields());
    });
}

rowmerge::Saved SaveGeneralContact(Connection& connection, int id, const RowValues& read,
                                   const RowValues& mine, const QDateTime& now,
                                   const rowmerge::Questions& ask, const rowmerge::Settled& settled) {
    return passingOn(QStringLiteral("SaveGeneralContact"), [&] {
        // An address longer than the e-mail column is refused, never cut.
        const QString email = mine.value(QStringLiteral("Email")).toString().trimmed();
        // Stays 0 when the table reports no size for the column, and the length check is then
        // skipped. The trimmed text is what counts: with a size of 50, an address of 50 characters
        // passes even with spaces around it, while one of 51 is refused before anything is
        // written.
        int emailSize = 0;
        for (const platform::db::ColumnInfo& c : connection.columns(QStringLiteral("GeneralContact")))
            if (c.name.compare(QLatin1String("Email"), Qt::CaseInsensitive) == 0)
                emailSize = c.definedSize;
        if (emailSize > 0 && email.size() > emailSize)
            throw Error(platform::ValidationError,
                        QStringLiteral("The e-mail address may have at most %1 characters.").arg(emailSize));
        rowmerge::RowWrite row;
        row.table = QStringLiteral("GeneralContact");
        // An id below 1 stands for a contact that has no row yet, so no key is set.
        if (id >= 1)
            row.key = {{QStringLiteral("ID"), id}};
        row.fields = mergeFields(GeneralContactFields(), read, mine);
        // A new contact starts as active. The modification date goes into the separate set of
        // values for a changed row.
        row.onAdd = {{QStringLiteral("Active"), 1}};
        row.onChange = {{QStringLiteral("DateModified"), now}};
        return rowmerge::SaveAsking(connection, row, ask, settled);
    });
}

rowmerge::Outcome RemoveGeneralContact(Connection& connection, int id) {
    return passingOn(QStringLiteral("RemoveGeneralContact"), [&] {
        rowmerge::RowRemoval row;
        row.table = QStringLiteral("GeneralContact");
        row.key = {{QStringLiteral("ID"), id}};
        return rowmerge::RemoveRow(connection, row);
    });
}

// Returns all attachments of the person, with the edited columns in window form and the others
// raw. A person without attachments gives an empty list, and the rows come in no fixed order.
QVector<RowValues> ReadAttachmentRows(Connection& connection, int peopleID) {
    return passingOn(QStringLiteral("ReadAttachmentRows"), [&] {
        Recordset rows(connection, QStringLiteral("Select * From Attachment Where PeopleID = ?"), {peopleID});
        QVector<RowValues> result;
        for (; !rows.eof(); rows.moveNext())
            result.append(valuesOf(rows, AttachmentFields()));
        return result;
    });
}

std::optional<RowValues> ReadAttachment(Connection& connection, int id) {
    return passingOn(QStringLiteral("ReadAttachment"), [&] {
        return readOne(connection, QStringLiteral("Attachment"), id, AttachmentFields());
    });
}

PersonState ReadPerson(Connection& connection, int peopleID) {
    return passingOn(QStringLiteral("ReadPerson"), [&] {
        PersonState person;
        Recordset row(connection,
                      QStringLiteral("Select FirstName, LastName, Active From People Where ID = ?"),
                      {peopleID});
        // An unknown id returns the default PersonState; exists is set to true only after this
        // test, so callers can tell the two apart.
        if (row.eof())
            return person;
        person.exists = true;
        const QVariant active = row.value(QStringLiteral("Active"));
        // A null Active counts as live, and so does any number except 0: null, 1 and -1 give true,
        // 0 gives false.
        person.live = active.isNull() || active.toLongLong() != 0;
        person.firstName = NullToString(row.value(QStringLiteral("FirstName")));
        person.lastName = NullToString(row.value(QStringLiteral("LastName")));
        return person;
    });
}

rowmerge::Saved SaveAttachment(Connection& connection, const rowmerge::Owner& owner, int id,
                               const RowValues& read, const RowValues& mine, const QDateTime& now,
                               const rowmerge::Questions& ask, const rowmerge::Settled& settled) {
    return passingOn(QStringLiteral("SaveAttachment"), [&] {
        rowmerge::RowWrite row;
        row.table = QStringLiteral("Attachment");
        // As with contacts, an id below 1 means a new row and leaves the key unset.
        if (id >= 1)
            row.key = {{QStringLiteral("ID"), id}};
        row.fields = mergeFields(AttachmentFields(), read, mine);
        row.owner = owner;
        // A new row takes its PeopleID from the owner, the same one passed along in row.owner, so
        // the attachment cannot end up under a different person than the owner named for the save.
        row.onAdd = {{QStringLiteral("PeopleID"), owner.peopleID}, {QStringLiteral("DateEntered"), now}};
        row.onChange = {{QStringLiteral("DateModified"), now}};
        return rowmerge::SaveAsking(connection, row, ask, settled);
    });
}

// Passes the owner along with the key, unlike the removal of a general contact, which belongs to
// no person. Only the database row is named here; the file at FileLocation is not touched by this
// function's own code.
rowmerge::Outcome RemoveAttachment(Connection& connection, const rowmerge::Owner& owner, int id) {
    return passingOn(QStringLiteral("RemoveAttachment"), [&] {
        rowmerge::RowRemoval row;
        row.table = QStringLiteral("Attachment");
        row.key = {{QStringLiteral("ID"), id}};
        row.owner = owner;
        return rowmerge::RemoveRow(connection, row);
    });
}

} // namespace contacts
