/*
 * Runs a window's save against a row that another screen may have changed, and puts a clash to the
 * user. SaveAsking() drives the rounds; Clashes() tests one field within an attempt,
 * AskAboutConflicts() can serve as the question once wrapped with its subject and title, and
 * Names() tells the settling code whether a column is concerned. Nothing is kept between calls.
 */
#include "RowMerge.h"

#include "platform/system/DialogService.h"

#include <algorithm>

using platform::CrLf;
namespace mb = platform::mb;

namespace rowmerge {

bool Clashes(const QVariant& read, const QVariant& now, const QVariant& mine) {
    // Meant for fields the window changed: with read "A", now "B" and mine "A" it gives true
    // although the window changed nothing. With mine "B" both sides made the same change, and it
    // gives false.
    return now != read && now != mine;
}

bool SaveAsking(const std::function<QVector<FieldConflict>()>& attempt, const ConflictQuestion& ask,
                const std::function<void(const QVector<FieldConflict>&, ConflictAnswer)>& settle,
                const platform::Error& unasked) {
    for (;;) {
        const QVector<FieldConflict> conflicts = attempt();
        if (conflicts.isEmpty())
            return true;
        // Tested only after a clash, so a caller without a question still saves normally when
        // nothing clashes.
        if (!ask)
            throw unasked;
        const ConflictAnswer answer = ask(conflicts);
        if (answer == ConflictAnswer::Cancel)
            return false;
        // The next attempt has to work with the settled values, or the same clash comes back and
        // the user is asked again.
        settle(conflicts, answer);
    }
}

bool Names(const QVector<FieldConflict>& conflicts, const QString& column) {
    return std::any_of(conflicts.begin(), conflicts.end(),
                       [&](const FieldConflict& c) { return c.column == column; });
}

ConflictAnswer AskAboutConflicts(const QString& subject, const QVector<FieldConflict>& conflicts,
                                 const QString& title) {
    auto quoted = [](const QString& value) {
        return value.isEmpty() ? QStringLiteral("(empty)") : QLatin1Char('"') + value + QLatin1Char('"');
    };
    QString text =
        subject + QStringLiteral(" was changed on another screen after this window read it:") + CrLf;
    for (const FieldConflict& c : conflicts)
        text += CrLf + c.caption + QStringLiteral(": other screen ") + quoted(c.theirs) +
                QStringLiteral(", this window ") + quoted(c.yours);
    text += CrLf + CrLf + QStringLiteral("Keep the entries of this window?") + CrLf +
            QStringLiteral("Yes: save them over the other screen's change.") + CrLf +
            QStringLiteral("No: take the other screen's values into this window; its other changes are "
                           "still saved.") +
            CrLf + QStringLiteral("Cancel: save nothing now.");
    switch (platform::MsgBox(text, mb::YesNoCancel | mb::Question, title)) {
    case mb::IdYes:
        return ConflictAnswer::KeepMine;
    case mb::IdNo:
        return ConflictAnswer::TakeTheirs;
    // Anything but Yes or No, a closed box included, ends the save without writing.
    default:
        return ConflictAnswer::Cancel;
    }
}

} // namespace rowmerge
