#include "RecordSave.h"

#include "core/services/JetUtilities.h"
#include "core/services/PersonRecord.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"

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

// The field as the row would store it, so that two values compare equal exactly when storing
// either leaves the same row.
QVariant storedForm(const PersonField& f, const PersonalInfo& p) {
    switch (f.kept) {
    case Kept::AsTyped:
        return textOf(f, p).isNull() ? QStringLiteral("") : textOf(f, p);
    case Kept::Trimmed:
    case Kept::Choice:
        return textOf(f, p).trimmed();
    case Kept::Date:
        return dateOrNull(p.*std::get<QDate PersonalInfo::*>(f.member));
    case Kept::Veteran:
        return p.*std::get<bool PersonalInfo::*>(f.member);
    }
    return {};
}

// The field as the window shows it, for a question.
QString shownForm(const PersonField& f, const PersonalInfo& p) {
    switch (f.kept) {
    case Kept::Date: {
        const QDate d = p.*std::get<QDate PersonalInfo::*>(f.member);
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    }
    case Kept::Veteran:
        return p.*std::get<bool PersonalInfo::*>(f.member) ? QStringLiteral("checked")
                                                           : QStringLiteral("not checked");
    default:
        return textOf(f, p).trimmed();
    }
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
        // 0 is "veteran"; the default -1 is not.
        p.*std::get<bool PersonalInfo::*>(f.member) = !value.isNull() && value.toLongLong() == 0;
        break;
    }
}

void writeField(const PersonField& f, Recordset& rs, const PersonalInfo& p) {
    Field& field = rs[column(f)];
    switch (f.kept) {
    case Kept::AsTyped:
        field = untrimmed(textOf(f, p));
        break;
    case Kept::Trimmed:
    case Kept::Choice:
        SetADOField(field, textOf(f, p).trimmed());
        break;
    case Kept::Date:
        field = dateOrNull(p.*std::get<QDate PersonalInfo::*>(f.member));
        break;
    case Kept::Veteran:
        field = p.*std::get<bool PersonalInfo::*>(f.member) ? 0 : 1;
        break;
    }
}

void copyField(const PersonField& f, PersonalInfo& to, const PersonalInfo& from) {
    std::visit([&](auto member) { to.*member = from.*member; }, f.member);
}

bool differs(const PersonField& f, const PersonalInfo& a, const PersonalInfo& b) {
    return storedForm(f, a) != storedForm(f, b);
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
            CheckPersonKept(connection, person);
            if (!person.WasLive)
                connection.execute(QStringLiteral("Update People Set Active = 1, DateModified = ? "
                                                  "Where ID = ? And Active = 0"),
                                   {platform::systemServices().now(), person.PeopleID});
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
        Recordset rs(connection);
        RetrievePeopleRecord(connection, person.PeopleID, rs);
        // A new person, and the blank person as the build saves it, have every field written.
        const bool everyField = person.PeopleID <= BlankPeopleID;
        QVector<bool> write(PersonFieldCount, everyField);
        if (person.PeopleID == NewPeopleID) {
            rs.addNew();
            rs[QStringLiteral("UserID")] = untrimmed(person.UserID);
        } else if (person.PeopleID > BlankPeopleID) {
            // Never write to a row that is not there, nor make live a person removed meanwhile.
            if (removedSince(rs, person))
                personRemoved(person.PeopleID);
            conflict.row = personalInfoOf(rs);
            const PersonalInfo& now = conflict.row;
            for (int i = 0; i < PersonFieldCount; ++i) {
                const PersonField& f = PersonFields[i];
                write[i] = differs(f, person.Personal, person.Loaded);
                if (write[i] && rowmerge::Clashes(storedForm(f, person.Loaded), storedForm(f, now),
                                                  storedForm(f, person.Personal)))
                    conflict.fields.append({column(f), QString::fromLatin1(f.caption),
                                            shownForm(f, person.Personal), shownForm(f, now)});
            }
            if (!conflict.isEmpty())
                return conflict; // nothing written: the user decides first
        } else if (rs.eof()) {
            throw Error(platform::dberr::NoCurrentRecord,
                        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        }
        // A failed write leaves with the recordset, which drops the pending change.
        for (int i = 0; i < PersonFieldCount; ++i) {
            if (write[i])
                writeField(PersonFields[i], rs, person.Personal);
        }
        rs[QStringLiteral("Active")] = 1;
        // Nothing changed (the window's fields as read, a live person): nothing is written, and
        // the person's DateModified stays.
        platform::db::UpdateIfChanged(rs, [&] {
            if (person.PeopleID > BlankPeopleID)
                rs[QStringLiteral("DateModified")] = platform::systemServices().now();
        });
        if (person.PeopleID <= BlankPeopleID)
            person.PeopleID = static_cast<int>(rs.value(QStringLiteral("ID")).toLongLong());
        rs.close();

        // The row as it is stored now is what the window's next changes are told from; the fields
        // the window left alone show what another screen changed.
        Recordset stored(connection);
        RetrievePeopleRecord(connection, person.PeopleID, stored);
        person.Loaded = personalInfoOf(stored);
        person.WasLive = true;
        for (int i = 0; i < PersonFieldCount; ++i) {
            if (!write[i])
                copyField(PersonFields[i], person.Personal, person.Loaded);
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
        auto attempt = [&] {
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
            return conflict.fields;
        };
        // The values the user saw become the ones these fields are told from: mine are then a
        // change of their own, or theirs are taken into the window.
        auto settle = [&](const QVector<FieldConflict>& fields, ConflictAnswer answer) {
            for (const PersonField& f : PersonFields) {
                if (!rowmerge::Names(fields, column(f)))
                    continue;
                copyField(f, person.Loaded, conflict.row);
                if (answer == ConflictAnswer::TakeTheirs)
                    copyField(f, person.Personal, conflict.row);
            }
        };
        return rowmerge::SaveAsking(
            attempt, ask, settle,
            Error(PersonChangedError,
                  QStringLiteral("The person was changed on another screen; nothing was saved.")));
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
