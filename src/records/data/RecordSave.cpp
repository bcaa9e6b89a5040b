#include "RecordSave.h"

#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"
#include "services/JetUtilities.h"
#include "services/PersonRecord.h"

#include <algorithm>
#include <iterator>
#include <variant>

using platform::Error;
using platform::passingOn;
using platform::db::Connection;
using platform::db::Field;
using platform::db::Recordset;

namespace records {

namespace {

// An entry written as it stands: an empty box stores an empty text, never a null.
QVariant untrimmed(const QString& text) {
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant dateOrNull(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant();
}

QDate storedDate(const QVariant& value) {
    const auto dt = conv::toDateTime(value);
    return dt ? dt->date() : QDate();
}

// How a field of the person is stored: as typed (an empty box an empty text); through the field
// rules of SetADOField (trimmed, cut to the column, empty as null); a choice of a drop-down list,
// stored so and read back without the blank the list shows before it; a date or null; the veteran
// flag, 0 when checked and 1 when not.
enum class Kept { AsTyped, Trimmed, Choice, Date, Veteran };

using Member = std::variant<QString PersonalInfo::*, QDate PersonalInfo::*, bool PersonalInfo::*>;

struct PersonField {
    const char* column;
    const char* caption; // the label in the window
    Member member;
    Kept kept;
};

// The fields of the demographic sub-tab, in the order they are read and written.
const PersonField PersonFields[] = {
    {"FirstName", "First name", &PersonalInfo::First, Kept::AsTyped},
    {"MiddleName", "Middle name", &PersonalInfo::Middle, Kept::AsTyped},
    {"LastName", "Last name", &PersonalInfo::Last, Kept::AsTyped},
    {"Address", "Address", &PersonalInfo::Address, Kept::AsTyped},
    {"City", "City", &PersonalInfo::City, Kept::AsTyped},
    {"State", "State", &PersonalInfo::State, Kept::AsTyped},
    {"Zip", "Zip", &PersonalInfo::Zip, Kept::AsTyped},
    {"Phone", "Home Phone", &PersonalInfo::Phone, Kept::Trimmed},
    {"Cell", "Cell Phone", &PersonalInfo::Cell, Kept::Trimmed},
    {"SpouseName", "Spouse / Partner", &PersonalInfo::SpouseName, Kept::Trimmed},
    {"SS", "SS #", &PersonalInfo::SS, Kept::Trimmed},
    {"BirthDate", "Birth Date", &PersonalInfo::BirthDate, Kept::Date},
    {"BirthPlace", "Birth Place", &PersonalInfo::BirthPlace, Kept::Trimmed},
    {"ServiceVeteran", "Veteran", &PersonalInfo::Veteran, Kept::Veteran},
    {"ServiceBranch", "Branch", &PersonalInfo::BranchOfService, Kept::Trimmed},
    {"ServiceDischargeDate", "Discharged", &PersonalInfo::DischargeDate, Kept::Date},
    {"BloodType", "Blood Type", &PersonalInfo::BloodType, Kept::Choice},
    {"Gender", "Gender", &PersonalInfo::Gender, Kept::Choice},
    {"Ethnic", "Ethnicity", &PersonalInfo::Ethnic, Kept::Trimmed},
    {"Religion", "Religion", &PersonalInfo::Religion, Kept::Trimmed},
    {"Height", "Height", &PersonalInfo::Height, Kept::Trimmed},
    {"Weight", "Weight", &PersonalInfo::Weight, Kept::Trimmed},
};
constexpr int PersonFieldCount = int(std::size(PersonFields));

QString column(const PersonField& f) {
    return QString::fromLatin1(f.column);
}

const QString& textOf(const PersonField& f, const PersonalInfo& p) {
    return p.*std::get<QString PersonalInfo::*>(f.member);
}

// How the save of a row keeps the field.
rowmerge::Stored storedAs(const PersonField& f) {
    switch (f.kept) {
    case Kept::AsTyped:
        return rowmerge::Stored::AsTyped;
    case Kept::Trimmed:
    case Kept::Choice:
        return rowmerge::Stored::Text;
    case Kept::Date:
    case Kept::Veteran:
        break;
    }
    return rowmerge::Stored::Value;
}

// The field's value as the window holds it: a text, a date (null for none) or the veteran flag.
QVariant valueOf(const PersonField& f, const PersonalInfo& p) {
    switch (f.kept) {
    case Kept::Date:
        return dateOrNull(p.*std::get<QDate PersonalInfo::*>(f.member));
    case Kept::Veteran:
        return p.*std::get<bool PersonalInfo::*>(f.member);
    default:
        return textOf(f, p);
    }
}

void setValue(const PersonField& f, PersonalInfo& p, const QVariant& value) {
    switch (f.kept) {
    case Kept::Date:
        p.*std::get<QDate PersonalInfo::*>(f.member) = value.toDate();
        break;
    case Kept::Veteran:
        p.*std::get<bool PersonalInfo::*>(f.member) = value.toBool();
        break;
    default:
        p.*std::get<QString PersonalInfo::*>(f.member) = value.toString();
        break;
    }
}

// 0 is "veteran"; the default -1 is not.
bool veteranOf(const QVariant& stored) {
    return !stored.isNull() && stored.toLongLong() == 0;
}

void readField(const PersonField& f, Recordset& rs, PersonalInfo& p) {
    const QVariant value = rs.value(column(f));
    switch (f.kept) {
    case Kept::AsTyped:
    case Kept::Trimmed:
        p.*std::get<QString PersonalInfo::*>(f.member) = NullToString(value);
        break;
    case Kept::Choice:
        p.*std::get<QString PersonalInfo::*>(f.member) = NullToString(value).trimmed();
        break;
    case Kept::Date:
        p.*std::get<QDate PersonalInfo::*>(f.member) = storedDate(value);
        break;
    case Kept::Veteran:
        p.*std::get<bool PersonalInfo::*>(f.member) = veteranOf(value);
        break;
    }
}

// The field as the save of a row takes it: as read, as the window holds it, how the row's value
// reads in the window's form, and what is written for it.
rowmerge::Field mergeField(const PersonField& f, const PersonRecordData& person) {
    rowmerge::Field m;
    m.column = column(f);
    m.caption = QString::fromLatin1(f.caption);
    m.read = valueOf(f, person.Loaded);
    m.mine = valueOf(f, person.Personal);
    m.stored = storedAs(f);
    switch (f.kept) {
    case Kept::Choice:
        m.fromRow = [](const QVariant& v) { return QVariant(NullToString(v).trimmed()); };
        break;
    case Kept::Date:
        m.fromRow = [](const QVariant& v) { return dateOrNull(storedDate(v)); };
        break;
    case Kept::Veteran:
        m.fromRow = [](const QVariant& v) { return QVariant(veteranOf(v)); };
        m.write = person.Personal.*std::get<bool PersonalInfo::*>(f.member) ? 0 : 1;
        m.shown = [](const QVariant& v) {
            return v.toBool() ? QStringLiteral("checked") : QStringLiteral("not checked");
        };
        break;
    default:
        break;
    }
    return m;
}

void copyField(const PersonField& f, PersonalInfo& to, const PersonalInfo& from) {
    std::visit([&](auto member) { to.*member = from.*member; }, f.member);
}

PersonalInfo personalInfoOf(Recordset& rs) {
    PersonalInfo p;
    for (const PersonField& f : PersonFields)
        readField(f, rs, p);
    return p;
}

bool removedSince(Recordset& row, const PersonRecordData& person) {
    if (row.eof())
        return true;
    const QVariant active = row.value(QStringLiteral("Active"));
    return person.WasLive && !active.isNull() && active.toLongLong() == 0;
}

[[noreturn]] void personRemoved(int peopleID) {
    throw Error(PersonRemovedError,
                QStringLiteral("The person (ID# %1) was removed on another screen.").arg(peopleID));
}

} // namespace

bool ReadPersonalInfo(Connection& connection, PersonRecordData& person) {
    person.PersonalInfoLoaded = true;
    Recordset rs(connection);
    RetrievePeopleRecord(connection, person.PeopleID, rs);
    PersonalInfo& p = person.Personal;
    if (rs.eof()) {
        if (person.PeopleID == NewPeopleID) {
            p.First = QStringLiteral("New");
            p.Last = QStringLiteral("Record");
        }
        person.Loaded = p;
        return false;
    }
    p = personalInfoOf(rs);
    person.Loaded = p;
    const QVariant active = rs.value(QStringLiteral("Active"));
    person.WasLive = active.isNull() || active.toLongLong() != 0;
    return true;
}

void CheckPersonKept(Connection& connection, const PersonRecordData& person) {
    if (person.PeopleID <= BlankPeopleID)
        return;
    Recordset row(connection, QStringLiteral("Select Active From People Where ID = ?"), {person.PeopleID});
    if (removedSince(row, person))
        personRemoved(person.PeopleID);
}

void WriteForPerson(Connection& connection, PersonRecordData& person, const std::function<void()>& write) {
    if (person.PeopleID <= BlankPeopleID) {
        write();
        return;
    }
    // Begun for writing: nobody removes the person between the check and the write.
    platform::db::inTransaction(
        connection,
        [&] {
            if (!rowmerge::KeepOwnerLive(connection, {person.PeopleID, person.WasLive},
                                         platform::systemServices().now()))
                personRemoved(person.PeopleID);
            write();
        },
        Connection::Begin::Immediate);
    person.WasLive = true;
}

SaveConflict SaveTabPersonalInfo(Connection& connection, PersonRecordData& person) {
    return passingOn(QStringLiteral("SaveTabPersonalInfo"), [&] {
        SaveConflict conflict;
        if (!person.PersonalInfoLoaded)
            return conflict;
        rowmerge::RowWrite row;
        row.table = QStringLiteral("People");
        row.liveColumn = QStringLiteral("Active");
        // Never written to a row that is not there, nor a person removed meanwhile made live.
        row.readLive = person.WasLive;
        for (const PersonField& f : PersonFields)
            row.fields.append(mergeField(f, person));
        if (person.PeopleID == NewPeopleID) {
            row.onAdd = {{QStringLiteral("UserID"), untrimmed(person.UserID)}};
        } else {
            row.key = {{QStringLiteral("ID"), person.PeopleID}};
            // The blank person, as the build saves it, has every field written.
            row.everyField = person.PeopleID == BlankPeopleID;
            if (person.PeopleID > BlankPeopleID)
                row.onChange = {{QStringLiteral("DateModified"), platform::systemServices().now()}};
        }
        const rowmerge::Saved saved = rowmerge::SaveRow(connection, row);
        switch (saved.outcome) {
        case rowmerge::Outcome::Conflicts:
            conflict.fields = saved.conflicts;
            return conflict; // nothing written: the user decides first
        case rowmerge::Outcome::RowRemoved:
            if (person.PeopleID == BlankPeopleID)
                throw Error(
                    platform::dberr::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
            personRemoved(person.PeopleID);
        default:
            break;
        }
        if (person.PeopleID == NewPeopleID)
            person.PeopleID = static_cast<int>(saved.id);

        // The row as it is stored now is what the window's next changes are told from; the fields
        // the window left alone show what another screen changed.
        const PersonalInfo written = person.Personal;
        const PersonalInfo loaded = person.Loaded;
        Recordset stored(connection);
        RetrievePeopleRecord(connection, person.PeopleID, stored);
        person.Loaded = personalInfoOf(stored);
        person.WasLive = true;
        for (const PersonField& f : PersonFields) {
            if (rowmerge::Comparable(valueOf(f, written), storedAs(f)) ==
                rowmerge::Comparable(valueOf(f, loaded), storedAs(f)))
                copyField(f, person.Personal, person.Loaded);
        }
        return SaveConflict();
    });
}

void LoadMHForNewCase(Connection& connection, int peopleID) {
    passingOn(QStringLiteral("LoadMHForNewCase"), [&] {
        if (!connection
                 .scalar(QStringLiteral("Select ID From MedicalHistory Where PeopleID = ? Limit 1"),
                         {peopleID})
                 .isNull())
            return;
        connection.execute(
            QStringLiteral("Insert Into MedicalHistory (PeopleID, CodeTableID, Response) "
                           "Select ?, ID, ? From CodeTable Where SystemType Like 'MH%' Order By ID"),
            {peopleID, static_cast<int>(MHResponseNo)});
    });
}

bool UpdateDB(Connection& connection, PersonRecordData& person, const UnfinishedEntryCheck& resolveWIP,
              const ConflictQuestion& ask) {
    const int idBefore = person.PeopleID;
    return passingOn(QStringLiteral("UpdateDB"), [&] {
        SaveConflict conflict;
        auto attempt = [&](bool) {
            try {
                // Begun for writing: the row is read and written with no other writer in between.
                platform::db::inTransaction(
                    connection,
                    [&] {
                        const bool isNew = person.PeopleID < 1;
                        // A person removed elsewhere cannot be saved at all: that is said before any
                        // unfinished entry is asked for.
                        CheckPersonKept(connection, person);
                        if (!isNew && resolveWIP)
                            passingOn(QStringLiteral("ResolveWIP"), resolveWIP);
                        conflict = SaveTabPersonalInfo(connection, person);
                        // A person whose fields were never loaded has no row to answer for.
                        if (conflict.isEmpty() && isNew && person.PeopleID >= BlankPeopleID)
                            LoadMHForNewCase(connection, person.PeopleID);
                    },
                    Connection::Begin::Immediate);
            } catch (...) {
                // The rollback removed a new person's row: the next save adds it again.
                person.PeopleID = idBefore;
                throw;
            }
            rowmerge::Saved saved;
            saved.outcome = conflict.isEmpty() ? rowmerge::Outcome::Written : rowmerge::Outcome::Conflicts;
            saved.conflicts = conflict.fields;
            return saved;
        };
        // The values the user saw become the ones these fields are told from: mine are then a
        // change of their own, or theirs are taken into the window.
        auto settle = [&](const QVector<FieldConflict>& fields, ConflictAnswer answer) {
            for (const PersonField& f : PersonFields) {
                const auto c = std::find_if(fields.begin(), fields.end(),
                                            [&](const FieldConflict& c) { return c.column == column(f); });
                if (c == fields.end())
                    continue;
                setValue(f, person.Loaded, c->theirsValue);
                if (answer == ConflictAnswer::TakeTheirs)
                    setValue(f, person.Personal, c->theirsValue);
            }
        };
        rowmerge::Questions questions;
        questions.conflicts = [&](const QVector<FieldConflict>& fields) {
            if (!ask)
                throw Error(PersonChangedError,
                            QStringLiteral("The person was changed on another screen; nothing was saved."));
            return ask(fields);
        };
        return rowmerge::SaveAsking(attempt, questions, settle).outcome != rowmerge::Outcome::Cancelled;
    });
}

void SaveBlankPerson(Connection& connection) {
    PersonRecordData person;
    person.PeopleID = BlankPeopleID;
    ReadPersonalInfo(connection, person);
    if (!UpdateDB(connection, person))
        throw Error(platform::ProgramError, QStringLiteral("Error in Update DB"));
}

void DeletePerson(Connection& connection, int peopleID) {
    passingOn(QStringLiteral("DeletePerson"), [&] {
        Recordset rs(connection);
        RetrievePeopleRecord(connection, peopleID, rs);
        if (rs.eof())
            throw Error(platform::dberr::NoCurrentRecord,
                        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        rs[QStringLiteral("Active")] = 0;
        rs.update();
    });
}

} // namespace records
