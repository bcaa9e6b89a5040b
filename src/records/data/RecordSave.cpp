#include "RecordSave.h"

#include "core/services/JetUtilities.h"
#include "core/services/PersonRecord.h"
#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"

using platform::Error;
using platform::passingOn;
using platform::db::Connection;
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
        return false;
    }
    auto text = [&](const char* column) { return NullToString(rs.value(QLatin1String(column))); };
    p.First = text("FirstName");
    p.Middle = text("MiddleName");
    p.Last = text("LastName");
    p.Address = text("Address");
    p.City = text("City");
    p.State = text("State");
    p.Zip = text("Zip");
    p.Phone = text("Phone");
    p.Cell = text("Cell");
    p.SpouseName = text("SpouseName");
    p.SS = text("SS");
    p.BirthDate = storedDate(rs.value(QStringLiteral("BirthDate")));
    p.BirthPlace = text("BirthPlace");
    const QVariant veteran = rs.value(QStringLiteral("ServiceVeteran"));
    p.Veteran = !veteran.isNull() && veteran.toLongLong() == 0; // 0 is "veteran"; the default -1 is not
    p.BranchOfService = text("ServiceBranch");
    p.DischargeDate = storedDate(rs.value(QStringLiteral("ServiceDischargeDate")));
    p.BloodType = text("BloodType").trimmed();
    p.Gender = text("Gender").trimmed();
    p.Ethnic = text("Ethnic");
    p.Religion = text("Religion");
    p.Height = text("Height");
    p.Weight = text("Weight");
    return true;
}

void SaveTabPersonalInfo(Connection& connection, PersonRecordData& person) {
    passingOn(QStringLiteral("SaveTabPersonalInfo"), [&] {
        if (!person.PersonalInfoLoaded)
            return;
        Recordset rs(connection);
        RetrievePeopleRecord(connection, person.PeopleID, rs);
        if (person.PeopleID == NewPeopleID) {
            rs.addNew();
            rs[QStringLiteral("UserID")] = untrimmed(CurrentUserID);
        } else if (rs.eof()) {
            // Never write to a row that is not there (removed outside the program, or rolled back).
            throw Error(
                platform::dberr::NoCurrentRecord,
                QStringLiteral("The record of this person (ID# %1) no longer exists.").arg(person.PeopleID));
        }
        // A failed write leaves with the recordset, which drops the pending change.
        const PersonalInfo& p = person.Personal;
        rs[QStringLiteral("FirstName")] = untrimmed(p.First);
        rs[QStringLiteral("MiddleName")] = untrimmed(p.Middle);
        rs[QStringLiteral("LastName")] = untrimmed(p.Last);
        rs[QStringLiteral("Address")] = untrimmed(p.Address);
        rs[QStringLiteral("City")] = untrimmed(p.City);
        rs[QStringLiteral("State")] = untrimmed(p.State);
        rs[QStringLiteral("Zip")] = untrimmed(p.Zip);
        SetADOField(rs[QStringLiteral("Phone")], p.Phone);
        SetADOField(rs[QStringLiteral("Cell")], p.Cell);
        SetADOField(rs[QStringLiteral("SpouseName")], p.SpouseName);
        SetADOField(rs[QStringLiteral("SS")], p.SS);
        rs[QStringLiteral("BirthDate")] = dateOrNull(p.BirthDate);
        SetADOField(rs[QStringLiteral("BirthPlace")], p.BirthPlace);
        rs[QStringLiteral("ServiceVeteran")] = p.Veteran ? 0 : 1;
        SetADOField(rs[QStringLiteral("ServiceBranch")], p.BranchOfService);
        rs[QStringLiteral("ServiceDischargeDate")] = dateOrNull(p.DischargeDate);
        rs[QStringLiteral("Active")] = 1;
        SetADOField(rs[QStringLiteral("BloodType")], p.BloodType.trimmed());
        SetADOField(rs[QStringLiteral("Gender")], p.Gender.trimmed());
        SetADOField(rs[QStringLiteral("Ethnic")], p.Ethnic.trimmed());
        SetADOField(rs[QStringLiteral("Religion")], p.Religion.trimmed());
        SetADOField(rs[QStringLiteral("Height")], p.Height.trimmed());
        SetADOField(rs[QStringLiteral("Weight")], p.Weight.trimmed());
        if (person.PeopleID > BlankPeopleID)
            rs[QStringLiteral("DateModified")] = platform::systemServices().now();
        rs.update();
        if (person.PeopleID <= BlankPeopleID)
            person.PeopleID = static_cast<int>(rs.value(QStringLiteral("ID")).toLongLong());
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

bool UpdateDB(Connection& connection, PersonRecordData& person, const UnfinishedEntryCheck& resolveWIP) {
    const int idBefore = person.PeopleID;
    passingOn(QStringLiteral("UpdateDB"), [&] {
        try {
            platform::db::inTransaction(connection, [&] {
                const bool isNew = person.PeopleID < 1;
                if (!isNew && resolveWIP)
                    passingOn(QStringLiteral("ResolveWIP"), resolveWIP);
                SaveTabPersonalInfo(connection, person);
                // A person whose fields were never loaded has no row to answer for.
                if (isNew && person.PeopleID >= BlankPeopleID)
                    LoadMHForNewCase(connection, person.PeopleID);
            });
        } catch (...) {
            // The rollback removed a new person's row: the next save adds it again.
            person.PeopleID = idBefore;
            if (idBefore == NewPeopleID)
                CurrentPeopleID = NewPeopleID;
            throw;
        }
    });
    CurrentPeopleID = person.PeopleID;
    return true;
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
