#pragma once

#include "platform/database/Connection.h"
#include "services/RowMerge.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

// A person's medical-history check-list apart from the window: the categories, one category's
// answers and note, and the writes of one answer and one note. Every routine works on the
// connection it is given, so a caller with a transaction open (a section that mirrors its rows into
// the answers) writes inside it.
namespace records {

// One category of the check-list: the caption shown in the category list (the description of its
// MedicalHistoryCategory code, matched exactly), the CodeTable list whose codes are its questions,
// and the question shown under the boxes ("" for none).
struct MHCategory {
    QString caption;
    QString kind;
    QString question;
};

// The twenty categories.
const QVector<MHCategory>& MHCategories();
// The category shown under `caption` (letter case counts), or nullptr.
const MHCategory* FindMHCategory(const QString& caption);

// One question of a category with the person's answer (a MedicalHistoryResponse).
struct MHAnswer {
    int codeTableID = 0;
    QString description;
    int response = 0;
};

// The person's note of a category as a window read it: whether there was a row, and its text.
struct MHNoteAsRead {
    bool stored = false;
    QString text;
};

// What a category shows for a person: its questions by description, with their answers, and the
// person's note for the category ("" when there is none).
struct MHCategoryAnswers {
    QVector<MHAnswer> answers;
    QString note;
    MHNoteAsRead noteAsRead;
};

// Reads the category's codes (removed ones too) with the person's answers and note. A code the
// person has no answer row for gets one answering No. Errors are passed on.
MHCategoryAnswers LoadMHCategory(platform::db::Connection& connection, int peopleID, const QString& kind);

// Sets the person's answer for one code through the save of a row (services/RowMerge.h): `read`
// is the answer as the window showed it, so that one changed on another screen meanwhile is a
// conflict (nothing written); without it the answer is written as given. A missing answer row is
// RowRemoved, added only with `addAgain`. A valid `modified` is written to DateModified when the
// answer changes. `condition` names the answer in a conflict ("Penicillin"). Errors are passed on
// (under "SetMHAnswer").
rowmerge::Saved SaveMHAnswer(platform::db::Connection& connection, int peopleID, int codeTableID,
                             std::optional<int> read, int response, const QDateTime& modified = {},
                             bool addAgain = false, const QString& condition = QStringLiteral("Answer"));
// Sets the person's answer for one code. A valid `modified` is written to DateModified as well (the
// check-list stamps the answers the user changes; a mirror from another section does not). Returns
// false, writing nothing, when the person has no answer row for the code. An answer that is the one
// given already is left alone, DateModified included. Errors are passed on.
bool SetMHAnswer(platform::db::Connection& connection, int peopleID, int codeTableID, int response,
                 const QDateTime& modified = {});
// Sets the answer back to No, in the same way.
bool ClearMHAnswer(platform::db::Connection& connection, int peopleID, int codeTableID,
                   const QDateTime& modified = {});
// The stored answer, or nothing when the person has no answer row for the code.
std::optional<int> ReadMHAnswer(platform::db::Connection& connection, int peopleID, int codeTableID);

// The person's note for a category kind ("" when there is none).
QString ReadMHNote(platform::db::Connection& connection, int peopleID, const QString& kind);
// The person's note of a kind as a window reads it.
MHNoteAsRead ReadMHNoteAsRead(platform::db::Connection& connection, int peopleID, const QString& kind);
// Stores the note through the save of a row: rewrites the person's note row of the kind, or adds one.
// `read` is the note as the window showed it: a note another screen changed (or added) meanwhile is
// a conflict, and nothing is written; one removed meanwhile is RowRemoved, added again only with
// `addAgain`. An empty (or blank) note where there is no row yet adds nothing, and a note as stored
// is not written again. Errors are passed on.
rowmerge::Saved SaveMHNote(platform::db::Connection& connection, int peopleID, const QString& kind,
                           const MHNoteAsRead& read, const QString& text, bool addAgain = false);
// The same over the note as it is stored now.
void SaveMHNote(platform::db::Connection& connection, int peopleID, const QString& kind, const QString& text);

} // namespace records
