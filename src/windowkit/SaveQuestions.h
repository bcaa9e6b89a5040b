#pragma once

#include "services/RowMerge.h"

#include <QString>
#include <QVector>
#include <functional>

// The questions a window asks its user about a save of a row that several screens may edit
// (services/RowMerge.h): the routine below says what stands in the way, the window asks here
// and hands the answer back. Every window asks them in the same words.
namespace rowmerge {

// The fields changed both here and on another screen, each with both values (a long text by its
// first lines), in a Yes/No/Cancel box captioned `title`: Yes keeps this window's, No takes the
// other screen's, Cancel saves nothing. `subject` names what was changed ("This person", "This
// contact").
ConflictAnswer AskAboutConflicts(const QString& subject, const QVector<FieldConflict>& conflicts,
                                 const QString& title);

// The row was removed on another screen, so nothing was saved: add it again? (No, the default,
// writes nothing.)
bool AskAddAgain(const QString& subject, const QString& title);

// The row a window was about to open for a change was removed on another screen (a notice).
void TellRowRemoved(const QString& subject, const QString& title);

// Both questions for SaveAsking; `before` runs before a box shows (the window comes forward, the
// busy pointer goes).
Questions WindowQuestions(const QString& subject, const QString& title,
                          const std::function<void()>& before = {});

// The first lines of a long text as a question shows it: at most three lines and 160 characters,
// "..." where it was cut.
QString FirstLines(const QString& text);

// The person a window writes for was removed on another screen, so nothing was saved: close the
// window? True for Yes.
bool TellPersonRemoved(const QString& title);
// The window was opened on a removed person: saving makes the person live again; go on? True for
// Yes (No, the default, writes nothing).
bool AskMakePersonLive(const QString& title);

} // namespace rowmerge
