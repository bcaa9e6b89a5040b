#pragma once

#include "platform/database/Connection.h"
#include "platform/system/Error.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace platform::db {
class Recordset;
}

// The one save of a stored row. Several screens may edit one row: a window remembers each field as
// it read it, and its save writes only the fields it changed since, so that what another screen
// changed in other fields stays. A field changed both here and there, to different values, is never
// overwritten unasked; a row removed on another screen is never written (nor a removed one made
// live again) unasked; a row that belongs to a person is never written for a person removed
// meanwhile. The routine asks nothing itself: it writes, or says what stands in the way, and the
// window that saves asks its user and runs it again with the answer.
namespace rowmerge {

// How a field's value is kept in its column, and so how two of its values compare.
enum class Stored {
    // Trimmed and cut to the column's size; a blank is null where the column allows a null text
    // (the data layer's field rules). Values compare trimmed, a null as "".
    Text,
    // The text exactly as it stands; an empty one is "", never null. A null compares as "".
    AsTyped,
    // A number, date or time as given, or null. Dates compare at the second, a date alone at
    // midnight; numbers and flags compare by their value; "" as null.
    Value,
};

// One field of a row as a window holds it.
struct Field {
    QString column;  // of the row's table
    QString caption; // the field's label in the window, for a question
    QVariant read;   // as the window read it
    QVariant mine;   // as the window holds it now
    Stored stored = Stored::Text;
    // What is written when the field is written; invalid: `mine`. For a window that compares a
    // field in another form than it stores it (as its list shows it, say).
    QVariant write;
    // The row's value in the form `read` and `mine` are given in; unset: the value as stored. For a
    // column kept in a form of its own (a flag stored 0 for "yes").
    std::function<QVariant(const QVariant&)> fromRow;
    // A value as the window shows it, for a question; unset: as text, a date as "MM/dd/yyyy".
    std::function<QString(const QVariant&)> shown;
};

// A field with its column, caption, values and how it is kept; the rest as a field's defaults.
Field MakeField(const QString& column, const QString& caption, const QVariant& read, const QVariant& mine,
                Stored stored = Stored::Text);

// A field changed both in the window and on another screen, to different values, since the window
// read the row.
struct FieldConflict {
    QString column;
    QString caption;
    QString yours;        // as the window shows it ("" for none)
    QString theirs;       // the same for the row's value
    QVariant theirsValue; // the row's value in the form the window gave the field in
};

// What the user wants done with the conflicting fields: save the window's values over the other
// change, take the other change into the window (its other changes are still saved), or save
// nothing now.
enum class ConflictAnswer { KeepMine, TakeTheirs, Cancel };
using ConflictQuestion = std::function<ConflictAnswer(const QVector<FieldConflict>&)>;

// The person a row belongs to, checked live in the write's transaction. `readLive` false: the
// window was opened on a removed person and its user agreed to make the person live again, which
// the write does.
struct Owner {
    int peopleID = 0; // 0: the row belongs to nobody
    bool readLive = true;
};

// A row a window writes.
struct RowWrite {
    QString table;
    // The columns and values that find the row (its ID, or a key of its own such as the person and
    // the kind of a note). None: a new row is added.
    QVector<QPair<QString, QVariant>> key;
    // The window read the row under `key`. False: it found none, and adds one; a row another screen
    // added under the key meanwhile is then merged with as if read with the window's `read` values.
    bool rowWasRead = true;
    QVector<Field> fields;
    // A soft-removed table's column that is 0 for a removed row ("Active", "Status"); "" for a
    // table whose rows are deleted. A write makes the row live (1).
    QString liveColumn;
    // The row was live when the window read it: only a removal since then stands in the way (a row
    // read removed, as from a list of removed rows, is made live again by its write).
    bool readLive = true;
    // The user chose to add again the row removed on another screen: a soft-removed row is made live
    // with the window's changes; a deleted one is added anew with every field as the window holds it.
    bool addAgain = false;
    // Written into a new row (the owner, DateEntered, who entered it), and into a changed one
    // (DateModified, who changed it); neither counts as a change of its own.
    QVector<QPair<QString, QVariant>> onAdd;
    QVector<QPair<QString, QVariant>> onChange;
    Owner owner;
    // After the fields and stamps are written, before the row is stored (`added` for a new row).
    std::function<void(platform::db::Recordset&, bool added)> beforeWrite;
    // After the row is stored, in the same transaction (rows that go with it).
    std::function<void(platform::db::Connection&, qint64 id, bool added)> afterWrite;
    // Every field is written, whether changed or not (a row rebuilt from its own values).
    bool everyField = false;
};

enum class Outcome {
    Written,       // the changed fields (or a new row) are stored
    Unchanged,     // the window changed nothing: nothing was written, no stamp moved
    Conflicts,     // fields clash with another screen's change: nothing was written
    RowRemoved,    // the row was removed (deleted, or made 0 in its live column) on another screen
    PersonRemoved, // the owner was removed (or deleted) on another screen: nothing was written
    Cancelled,     // (SaveAsking) the user chose to save nothing, or not to add the row again
};

struct Saved {
    Outcome outcome = Outcome::Unchanged;
    qint64 id = 0;      // the row's ID where the table has one (a new row's too)
    bool added = false; // a new row was added (a removed one added again included)
    QVector<FieldConflict> conflicts;
    bool stored() const { return outcome == Outcome::Written || outcome == Outcome::Unchanged; }
};

// Whether a field the window changed clashes with the row: the row holds `now` where the window
// read `read`, and the window would write `mine`. Equal changes do not clash. The three values are
// compared as given: give them in one form.
bool Clashes(const QVariant& read, const QVariant& now, const QVariant& mine);

// A value in the form two values of the field compare in (see Stored); `size` cuts a text.
QVariant Comparable(const QVariant& value, Stored stored, int size = 0);

// Checks, inside the caller's write transaction, that the owner may have rows written: true when the
// person is live. A person read removed (Owner::readLive false) is made live again here, with
// DateModified `now`. False for a person deleted, or removed since the window read it.
bool KeepOwnerLive(platform::db::Connection& connection, const Owner& owner, const QDateTime& now);

// Stores the row in one write transaction (a savepoint inside the caller's), as the header above
// says: the owner checked live first; a row that is gone, or removed since read, is RowRemoved unless
// `addAgain`; fields that clash are returned and nothing is written; else the changed fields (every
// field of a new row) with their stamps. A failure raises, with nothing written.
Saved SaveRow(platform::db::Connection& connection, const RowWrite& row);

// Takes the user's answer into the fields: the values the user saw become the ones the fields are
// told from, so that the window's are then a change of their own (KeepMine), or the other screen's
// are taken as the window's (TakeTheirs).
void Settle(QVector<Field>& fields, const QVector<FieldConflict>& conflicts, ConflictAnswer answer);

// The questions of a save, asked by the window that saves (see windowkit/SaveQuestions.h).
struct Questions {
    ConflictQuestion conflicts;
    // The row was removed on another screen: add it again? No writes nothing.
    std::function<bool()> addAgain;
};

using Settled = std::function<void(const QVector<FieldConflict>&, ConflictAnswer)>;

// Runs a save, asking as needed, outside any transaction (no lock is held while the user reads).
// `attempt` runs the save once in a write transaction of its own (with RowWrite::addAgain as given)
// and returns what it did. On conflicts, Cancel ends the save (Cancelled); otherwise `settle` takes
// the answer into the window's values and the save runs again, asking again only about a field
// changed once more meanwhile. On a removed row, `addAgain` is asked: Yes runs the save again to add
// it, No ends it (RowRemoved: nothing written). A question left unset is answered Cancel, or No.
// Any other outcome ends it.
Saved SaveAsking(const std::function<Saved(bool addAgain)>& attempt, const Questions& ask,
                 const Settled& settle);

// The same for one row: SaveRow on `row`, the answers settled into its fields (then `settled` runs,
// for the window to take the other screen's values into its controls).
Saved SaveAsking(platform::db::Connection& connection, RowWrite& row, const Questions& ask,
                 const Settled& settled = {});

// Whether the conflicts name the column.
bool Names(const QVector<FieldConflict>& conflicts, const QString& column);

// How a row goes: deleted, or made 0 in its live column.
struct RowRemoval {
    QString table;
    QVector<QPair<QString, QVariant>> key;
    QString liveColumn; // "" deletes the row
    // Columns written with the removal of a soft-removed row (who removed it, when).
    QVector<QPair<QString, QVariant>> onRemove;
    Owner owner;
    // Inside the removal's transaction, before the row goes (it can still be read): rows that leave
    // with it.
    std::function<void(platform::db::Connection&)> beforeRemove;
};

// Removes the row in one write transaction, the owner checked live first. Written: removed;
// RowRemoved: it was gone (or removed) already, nothing written; PersonRemoved.
Outcome RemoveRow(platform::db::Connection& connection, const RowRemoval& row);

} // namespace rowmerge
