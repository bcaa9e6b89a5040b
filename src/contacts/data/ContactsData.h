#pragma once

#include "platform/database/Connection.h"
#include "services/RowMerge.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

// The rows of general contacts and of a person's attachments as their windows read and save them,
// with no window involved. Every save goes through the save of a row (services/RowMerge.h):
// only the fields the window changed are written, a field changed on another screen too is asked
// about (the window's `ask`), and a row removed elsewhere is written only when the user says so.
namespace contacts {

// A row's values by column, in the form the window holds them: texts as they stand (a phone by its
// digits), a date as a QDate; a null as "" (or an invalid date).
using RowValues = QHash<QString, QVariant>;

// One field a window edits: its column, its label (for a question) and how it is kept.
struct EditedField {
    const char* column;
    const char* caption;
    rowmerge::Stored stored;
};

// The fields of a general contact, in the order they are written.
const QVector<EditedField>& GeneralContactFields();
// The fields of an attachment.
const QVector<EditedField>& AttachmentFields();

// Every general contact, the columns given for each (by name, as stored).
QVector<QVector<QVariant>> ReadGeneralContactRows(platform::db::Connection& connection,
                                                  const QStringList& columns);
// One general contact, or nothing when it is gone.
std::optional<RowValues> ReadGeneralContact(platform::db::Connection& connection, int id);

// Saves a general contact: a new one when `id` is below 1, else the one read as `read`. An e-mail
// address longer than its column is refused (ValidationError) before anything is written. Runs the
// save to its end, asking the window (`ask`); `settled` takes an answer's values into the window.
rowmerge::Saved SaveGeneralContact(platform::db::Connection& connection, int id, const RowValues& read,
                                   const RowValues& mine, const QDateTime& now,
                                   const rowmerge::Questions& ask, const rowmerge::Settled& settled = {});
// Deletes a general contact. RowRemoved when it was gone already.
rowmerge::Outcome RemoveGeneralContact(platform::db::Connection& connection, int id);

// The person's attachments, every column.
QVector<RowValues> ReadAttachmentRows(platform::db::Connection& connection, int peopleID);
// One attachment with every column, or nothing when it is gone.
std::optional<RowValues> ReadAttachment(platform::db::Connection& connection, int id);

// The person an attachment window is opened on: whether it has a row and is live.
struct PersonState {
    bool exists = false;
    bool live = false;
    QString firstName;
    QString lastName;
};
PersonState ReadPerson(platform::db::Connection& connection, int peopleID);

// Saves an attachment of the person `owner` (checked live in the same transaction; a person read
// removed is made live again): a new one when `id` is below 1, else the one read as `read`.
rowmerge::Saved SaveAttachment(platform::db::Connection& connection, const rowmerge::Owner& owner, int id,
                               const RowValues& read, const RowValues& mine, const QDateTime& now,
                               const rowmerge::Questions& ask, const rowmerge::Settled& settled = {});
// Deletes an attachment row of the person `owner`, checked live. RowRemoved when it was gone already.
rowmerge::Outcome RemoveAttachment(platform::db::Connection& connection, const rowmerge::Owner& owner,
                                   int id);

} // namespace contacts
