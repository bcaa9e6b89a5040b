/*
 * Asks the user, in message boxes, what to do when a save meets a change or removal made on
 * another screen, and turns the button pressed into an answer. WindowQuestions packs the conflict
 * and add-again questions into callbacks that already carry the window's subject and title. The
 * remaining routines each show one box of their own. Nothing here writes a row or keeps state
 * between calls.
 */
#include "SaveQuestions.h"

#include "platform/system/DialogService.h"

using platform::CrLf;
namespace mb = platform::mb;

namespace rowmerge {

// Cuts by lines first and by characters second. The limit of 160 is applied to the joined text, so
// the line breaks count towards it, and the dots come on top of it. Four short lines a, b, c, d
// come back as a, b, c followed by "...".
QString FirstLines(const QString& text) {
    constexpr int MaxLines = 3;
    constexpr int MaxCharacters = 160;
    QString shown = text;
    // Both kinds of line ending become one, so that the split counts each line once and leaves no
    // carriage return at its end.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = shown.split(QLatin1Char('\n'));
    bool cut = lines.size() > MaxLines;
    if (cut)
        lines = lines.mid(0, MaxLines);
    shown = lines.join(CrLf);
    if (shown.size() > MaxCharacters) {
        shown = shown.left(MaxCharacters);
        cut = true;
    }
    return cut ? shown + QStringLiteral("...") : shown;
}

ConflictAnswer AskAboutConflicts(const QString& subject, const QVector<FieldConflict>& conflicts,
                                 const QString& title) {
    // An empty value is shown without quotation marks, which tells it apart from a field that
    // really holds the text (empty).
    auto quoted = [](const QString& value) {
        return value.isEmpty() ? QStringLiteral("(empty)")
                               : QLatin1Char('"') + FirstLines(value) + QLatin1Char('"');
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
    // Any result other than Yes or No ends as Cancel, so nothing is saved without a clear choice.
    switch (platform::MsgBox(text, mb::YesNoCancel | mb::Question, title)) {
    case mb::IdYes:
        return ConflictAnswer::KeepMine;
    case mb::IdNo:
        return ConflictAnswer::TakeTheirs;
    default:
        return ConflictAnswer::Cancel;
    }
}

// The second button, No, is the default, so pressing Enter without reading does not add the row.
bool AskAddAgain(const QString& subject, const QString& title) {
    return platform::MsgBox(subject +
                                QStringLiteral(" was removed on another screen, so nothing was saved.") +
                                CrLf + CrLf + QStringLiteral("Add it again with the entries of this window?"),
                            mb::YesNo | mb::Question | mb::DefaultButton2, title) == mb::IdYes;
}

void TellRowRemoved(const QString& subject, const QString& title) {
    platform::MsgBox(subject + QStringLiteral(" was removed on another screen."), mb::Information, title);
}

// The callbacks hold copies of the subject, the title and `before`, so they may outlive this call.
// Whatever `before` itself refers to must still exist when a question is asked.
Questions WindowQuestions(const QString& subject, const QString& title, const std::function<void()>& before) {
    Questions ask;
    ask.conflicts = [=](const QVector<FieldConflict>& conflicts) {
        // An empty std::function throws when called, and `before` is empty unless the caller
        // passes one.
        if (before)
            before();
        return AskAboutConflicts(subject, conflicts, title);
    };
    ask.addAgain = [=] {
        if (before)
            before();
        return AskAddAgain(subject, title);
    };
    return ask;
}

bool TellPersonRemoved(const QString& title) {
    return platform::MsgBox(
               QStringLiteral("This person was removed on another screen, so nothing was saved.") + CrLf +
                   CrLf + QStringLiteral("Close this window?"),
               mb::YesNo | mb::Exclamation, title) == mb::IdYes;
}

bool AskMakePersonLive(const QString& title) {
    return platform::MsgBox(QStringLiteral("This person was removed. Saving makes the person live again.") +
                                CrLf + CrLf + QStringLiteral("Save and make the person live again?"),
                            mb::YesNo | mb::Question | mb::DefaultButton2, title) == mb::IdYes;
}

} // namespace rowmerge
