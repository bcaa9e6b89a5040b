#pragma once

#include "platform/system/Error.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// Several screens may edit one row. A window remembers the row as it read it, and its save writes
// only the fields the window changed since, so that what another screen changed in other fields
// stays. A field changed both here and there, to different values, is never overwritten unasked:
// the save writes nothing, the user is asked, and the save runs again with the answer.
namespace rowmerge {

// A field changed both in the window and on another screen, to different values, since the
// window read the row; the values as the window would show them ("" for none).
struct FieldConflict {
    QString column;  // of the row's table
    QString caption; // the field's label in the window
    QString yours;
    QString theirs;
};

// What the user wants done with the conflicting fields: save the window's values over the other
// change, take the other change into the window (its other changes are still saved), or save
// nothing now.
enum class ConflictAnswer { KeepMine, TakeTheirs, Cancel };
using ConflictQuestion = std::function<ConflictAnswer(const QVector<FieldConflict>&)>;

// Whether a field the window changed clashes with the row: the row holds `now` where the window
// read `read`, and the window would write `mine`. Equal changes do not clash. The three values are
// compared as given: give them in one form (as stored, or as the window shows them).
bool Clashes(const QVariant& read, const QVariant& now, const QVariant& mine);

// Runs a save that may clash with another screen's change. `attempt` runs the save in a write
// transaction of its own and returns the fields that clash, having written nothing, or none when it
// wrote. On a clash `ask` is asked, outside any transaction (no lock is held while the user
// reads): Cancel ends the save (false); otherwise `settle` takes the answer into the window's
// values and the save runs again, asking again only about a field changed once more meanwhile.
// Without `ask` a clash raises `unasked`. Returns true when the save wrote.
bool SaveAsking(const std::function<QVector<FieldConflict>()>& attempt, const ConflictQuestion& ask,
                const std::function<void(const QVector<FieldConflict>&, ConflictAnswer)>& settle,
                const platform::Error& unasked);

// Whether the conflicts name the column.
bool Names(const QVector<FieldConflict>& conflicts, const QString& column);

// The question a window asks about conflicting fields, in a Yes/No/Cancel box captioned `title`.
// `subject` names what was changed ("This person", "This to-do").
ConflictAnswer AskAboutConflicts(const QString& subject, const QVector<FieldConflict>& conflicts,
                                 const QString& title);

} // namespace rowmerge
