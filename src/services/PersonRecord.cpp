/*
 * Opens person rows and keeps the check-list answers in step with the code list. AddMHCode gives
 * every person an answer row when a code is new; UpdateMHRecord later changes such a row but does
 * not create one.
 */
#include "PersonRecord.h"
#include "platform/database/RowChanges.h"

using platform::Error;
using platform::passingOn;
using platform::db::Connection;
using platform::db::LockType;
using platform::db::Recordset;

void RetrievePeopleRecord(Connection& connection, int peopleID, Recordset& recordset) {
    passingOn(QStringLiteral("RetrievePeopleRecord"), [&] {
        // Compares the objects themselves, so a second connection to the same file is refused as
        // well.
        if (&recordset.connection() != &connection)
            throw Error(platform::ProgramError,
                        QStringLiteral("The recordset belongs to another connection."));
        recordset.open(QStringLiteral("Select * From People Where ID = ?"), {peopleID},
                       LockType::Pessimistic);
    });
}

int AddMHCode(Connection& connection, const QString& systemType, const QString& code,
              const QString& description, const QString& system) {
    return passingOn(QStringLiteral("AddMHCode"), [&] {
        // Looked up within its own list only: the same code in another check-list is another question.
        Recordset rs(connection, QStringLiteral("Select * From CodeTable Where SystemType = ? And Code = ?"),
                     {systemType, code}, LockType::Pessimistic);
        // A known code returns its ID at once; its description and flag stay as stored, and no
        // answer rows are added.
        if (!rs.eof())
            return static_cast<int>(rs.value(QStringLiteral("ID")).toLongLong());
        rs.addNew();
        rs[QStringLiteral("SystemType")] = systemType;
        rs[QStringLiteral("Code")] = code;
        rs[QStringLiteral("Description")] = description;
        rs[QStringLiteral("System")] = system;
        rs.update();
        // The ID is not among the values set above, so it is read back once the row is saved. The
        // answer rows below need it.
        const int id = static_cast<int>(rs.value(QStringLiteral("ID")).toLongLong());
        rs.close();
        // One statement for all persons: it either answers for every person or for none.
        connection.execute(QStringLiteral("Insert Into MedicalHistory (PeopleID, CodeTableID, Response) "
                                          "Select ID, ?, ? From People Order By ID"),
                           {id, static_cast<int>(MHResponseNo)});
        return id;
    });
}

void UpdateMHRecord(Connection& connection, const QVariant& codeTableID, int peopleID, int response) {
    passingOn(QStringLiteral("UpdateMHRecord"), [&] {
        bool ok = false;
        // Accepts whole numbers only, with spaces around them: " 12 " gives 12, while an empty
        // text or "12.5" raises the type mismatch.
        const qlonglong id = codeTableID.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(
                platform::dberr::TypeMismatch,
                QStringLiteral("Type mismatch: '%1' is not a code-table ID.").arg(codeTableID.toString()));
        Recordset rs(connection,
                     QStringLiteral("Select * From MedicalHistory Where PeopleID = ? And CodeTableID = ?"),
                     {peopleID, id}, LockType::Pessimistic);
        if (rs.eof())
            return;
        rs[QStringLiteral("Response")] = response;
        platform::db::UpdateIfChanged(rs);
    });
}

int GetNewCase(const QString& caseName) {
    // Only letter case is evened out; a name with spaces around it falls through to proper case.
    const QString name = caseName.toLower();
    if (name == QLatin1String("upper"))
        return UpperCase;
    if (name == QLatin1String("lower"))
        return LowerCase;
    return ProperCase;
}
