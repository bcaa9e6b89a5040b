/*
 * Reads and writes one person's check-list answers and category notes on the connection the caller
 * hands in. Loading a category can also write: codes with no answer row get a No row first, so
 * that a later save finds a row to change. Saves of an answer or a note describe one row with the
 * value as read and the value wanted, and leave it to rowmerge::SaveRow to tell a plain change
 * from a conflict or a removed row. The simpler setters go through the same saves but take the
 * stored value as it is, so they do not protect another screen's change.
 */
#include "MedicalHistoryCheckList.h"

#include "services/PersonRecord.h"

using platform::passingOn;
using platform::db::Connection;
using platform::db::Statement;

namespace records {

// The list is built on the first call and then kept, so the pointers FindMHCategory hands out into
// it stay good while the program runs.
const QVector<MHCategory>& MHCategories() {
    // clang-format off
    static const QVector<MHCategory> categories = {
        {QStringLiteral("General"), QStringLiteral("MHGeneral"),
         QStringLiteral("Has this person ever had any of the above")},
        {QStringLiteral("Family History"), QStringLiteral("MHFamily"),
         QStringLiteral("Has any blood relative ever had any of the above")},
        {QStringLiteral("Surgeries"), QStringLiteral("MHSurgery"), QString()},
        {QStringLiteral("Injuries"), QStringLiteral("MHInjury"), QString()},
        {QStringLiteral("Allergies"), QStringLiteral("MHAllergy"), QString()},
        {QStringLiteral("Immunizations"), QStringLiteral("MHImmunization"), QString()},
        {QStringLiteral("General (6 months)"), QStringLiteral("MHGeneral6"),
         QStringLiteral("Has this person had several of these symptoms within the last 6 months")},
        {QStringLiteral("Skin"), QStringLiteral("MHSkin"), QString()},
        {QStringLiteral("Eyes"), QStringLiteral("MHEye"), QString()},
        {QStringLiteral("Ears"), QStringLiteral("MHEar"), QString()},
        {QStringLiteral("Nose"), QStringLiteral("MHNose"), QString()},
        {QStringLiteral("Mouth"), QStringLiteral("MHMouth"), QString()},
        {QStringLiteral("Throat"), QStringLiteral("MHThroat"), QString()},
        {QStringLiteral("Breasts"), QStringLiteral("MHBreast"), QString()},
        {QStringLiteral("Cardio-Respiratory System"), QStringLiteral("MHCardio"), QString()},
        {QStringLiteral("Gastro-Intestinal"), QStringLiteral("MHGastro"),
         QStringLiteral("Have you had any of these symptoms within the last 6 months")},
        {QStringLiteral("Genitourinary System"), QStringLiteral("MHGeni"), QString()},
        {QStringLiteral("Endocrine"), QStringLiteral("MHEndocrine"), QString()},
        {QStringLiteral("Locomotor"), QStringLiteral("MHLocomotor"), QString()},
        {QStringLiteral("Nervous System"), QStringLiteral("MHNervous"), QString()},
    };
    // clang-format on
    return categories;
}

// The comparison is exact: "Skin" finds its category, "skin" gives nullptr, which the caller has
// to check for.
const MHCategory* FindMHCategory(const QString& caption) {
    for (const MHCategory& category : MHCategories()) {
        if (category.caption == caption)
            return &category;
    }
    return nullptr;
}

namespace {

// Reads the category's codes with the person's answers; true when every code has an answer row.
bool readAnswers(Connection& connection, int peopleID, const QString& kind, QVector<MHAnswer>& answers) {
    // LoadMHCategory passes the same list in twice, so without this the second read would add each
    // code again.
    answers.clear();
    bool complete = true;
    // The person is tested in the join and not in the Where, so a code without an answer row still
    // comes back, with a null Response.
    Statement& read = connection.cachedStatement(
        QStringLiteral("Select c.ID, c.Description, m.Response From CodeTable c "
                       "Left Join MedicalHistory m On m.PeopleID = ? And m.CodeTableID = c.ID "
                       "Where c.SystemType = ? Order By c.Description, c.ID"));
    // The statement is cached and used again by the next read, so it has to be reset however this
    // one ends, an exception included.
    platform::db::ResetOnExit guard{read};
    read.bind({peopleID, kind});
    while (read.step()) {
        const QVariant response = read.value(2);
        // One null is enough to make the whole category incomplete. With answers Yes, null, No the
        // result is false, and the null one is listed as No.
        complete = complete && !response.isNull();
        answers.append({static_cast<int>(read.value(0).toLongLong()), read.value(1).toString(),
                        response.isNull() ? int(MHResponseNo) : static_cast<int>(response.toLongLong())});
    }
    return complete;
}

} // namespace

// The first read decides whether anything is written: when each code has its answer, no insert is
// run. The insert takes just the codes that lack a row, so answers already given are kept.
MHCategoryAnswers LoadMHCategory(Connection& connection, int peopleID, const QString& kind) {
    return passingOn(QStringLiteral("LoadMHCategory"), [&] {
        MHCategoryAnswers shown;
        if (!readAnswers(connection, peopleID, kind, shown.answers)) {
            // Codes added to the list after the person was saved get their No answer now. Read again
            // afterwards: another window may have answered one of them meanwhile.
            connection.execute(
                QStringLiteral(
                    "Insert Into MedicalHistory (PeopleID, CodeTableID, Response) "
                    "Select ?, c.ID, ? From CodeTable c Where c.SystemType = ? And Not Exists "
                    "(Select 1 From MedicalHistory m Where m.PeopleID = ? And m.CodeTableID = c.ID)"),
                {peopleID, int(MHResponseNo), kind, peopleID});
            readAnswers(connection, peopleID, kind, shown.answers);
        }
        shown.noteAsRead = ReadMHNoteAsRead(connection, peopleID, kind);
        // Both fields hold the same text here; noteAsRead also tells whether there was a row,
        // which SaveMHNote needs later.
        shown.note = shown.noteAsRead.text;
        return shown;
    });
}

// The row is found by person and code. Say the window read No and the user picks Yes: if Unknown
// is stored by now, that is a conflict and nothing is written; if No is still stored, Yes is
// written.
rowmerge::Saved SaveMHAnswer(Connection& connection, int peopleID, int codeTableID, std::optional<int> read,
                             int response, const QDateTime& modified, bool addAgain,
                             const QString& condition) {
    return passingOn(QStringLiteral("SetMHAnswer"), [&] {
        rowmerge::RowWrite row;
        row.table = QStringLiteral("MedicalHistory");
        row.key = {{QStringLiteral("PeopleID"), peopleID}, {QStringLiteral("CodeTableID"), codeTableID}};
        row.addAgain = addAgain;
        rowmerge::Field answer;
        answer.column = QStringLiteral("Response");
        answer.caption = condition;
        answer.stored = rowmerge::Stored::Value;
        answer.mine = response;
        // With no answer read, read and mine are equal and the field would pass for unchanged;
        // everyField below gets it written all the same.
        answer.read = read ? *read : response;
        // Gives an answer as a word instead of its number. A null or an unlisted value reads as
        // No.
        answer.shown = [](const QVariant& v) {
            switch (v.toInt()) {
            case MHResponseYes:
                return QStringLiteral("Yes");
            case MHResponseUnknown:
                return QStringLiteral("Unknown");
            default:
                return QStringLiteral("No");
            }
        };
        row.fields = {answer};
        // Without the answer as read, the answer is written as it is given.
        row.everyField = !read;
        // An answer that stays what it is is not written: its DateModified stays too.
        if (modified.isValid())
            row.onChange = {{QStringLiteral("DateModified"), modified}};
        return rowmerge::SaveRow(connection, row);
    });
}

bool SetMHAnswer(Connection& connection, int peopleID, int codeTableID, int response,
                 const QDateTime& modified) {
    // addAgain stays false, so a missing answer row is not added and the result is false.
    return SaveMHAnswer(connection, peopleID, codeTableID, std::nullopt, response, modified).stored();
}

bool ClearMHAnswer(Connection& connection, int peopleID, int codeTableID, const QDateTime& modified) {
    return SetMHAnswer(connection, peopleID, codeTableID, MHResponseNo, modified);
}

std::optional<int> ReadMHAnswer(Connection& connection, int peopleID, int codeTableID) {
    return passingOn(QStringLiteral("ReadMHAnswer"), [&]() -> std::optional<int> {
        const QVariant stored = connection.scalar(
            QStringLiteral("Select Response From MedicalHistory Where PeopleID = ? And CodeTableID = ?"),
            {peopleID, codeTableID});
        // A missing row and a row with a null Response look the same here: both give nothing.
        if (stored.isNull())
            return std::nullopt;
        return static_cast<int>(stored.toLongLong());
    });
}

// Gives "" both for no row and for an empty note; ReadMHNoteAsRead is the one that tells them
// apart.
QString ReadMHNote(Connection& connection, int peopleID, const QString& kind) {
    return passingOn(QStringLiteral("ReadMHNote"), [&] {
        return connection
            .scalar(QStringLiteral("Select Note From [Note] Where PeopleID = ? And SystemType = ?"),
                    {peopleID, kind})
            .toString();
    });
}

rowmerge::Saved SaveMHNote(Connection& connection, int peopleID, const QString& kind,
                           const MHNoteAsRead& read, const QString& text, bool addAgain) {
    return passingOn(QStringLiteral("SaveMHNote"), [&] {
        rowmerge::RowWrite row;
        row.table = QStringLiteral("Note");
        row.key = {{QStringLiteral("PeopleID"), peopleID}, {QStringLiteral("SystemType"), kind}};
        // When no row was read, one found now was added by another screen and is a conflict. When
        // one was read and is gone, the save gives RowRemoved unless addAgain is set.
        row.rowWasRead = read.stored;
        row.addAgain = addAgain;
        rowmerge::Field note;
        note.column = QStringLiteral("Note");
        note.caption = QStringLiteral("Note");
        // Note is a required column: an emptied note is kept as "", never as a null.
        note.stored = rowmerge::Stored::AsTyped;
        note.read = read.text;
        note.mine = text;
        row.fields = {note};
        // A blank note where there was none adds nothing, unless another screen added one meanwhile.
        if (!read.stored && text.trimmed().isEmpty() &&
            connection
                .scalar(QStringLiteral("Select ID From [Note] Where PeopleID = ? And SystemType = ?"),
                        {peopleID, kind})
                .isNull())
            return rowmerge::Saved();
        // Reached with a blank text too, when a row was read or has turned up since: emptying a
        // stored note is a real change.
        return rowmerge::SaveRow(connection, row);
    });
}

MHNoteAsRead ReadMHNoteAsRead(Connection& connection, int peopleID, const QString& kind) {
    return passingOn(QStringLiteral("ReadMHNote"), [&] {
        MHNoteAsRead read;
        // Coalesce turns a null note into "", so a null result can only mean that there is no row.
        const QVariant stored = connection.scalar(
            QStringLiteral("Select Coalesce(Note, '') From [Note] Where PeopleID = ? And SystemType = ?"),
            {peopleID, kind});
        read.stored = !stored.isNull();
        read.text = stored.toString();
        return read;
    });
}

// The result of the save is dropped, so a caller is not told whether the note was written; errors
// are still raised.
void SaveMHNote(Connection& connection, int peopleID, const QString& kind, const QString& text) {
    // As it stands now: the note is written whatever another screen put there.
    SaveMHNote(connection, peopleID, kind, ReadMHNoteAsRead(connection, peopleID, kind), text);
}

} // namespace records
