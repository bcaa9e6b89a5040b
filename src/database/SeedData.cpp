#include "SeedData.h"

#include "SeedLists.h"
#include "core/data/Globals.h"
#include "core/data/PersonRecord.h"
#include "platform/database/Recordset.h"
#include "records/data/RecordSave.h"

using platform::Error;
using platform::passingOn;
using platform::db::Connection;

namespace {

bool isAlreadyThere(const Error& e) {
    return e.number() == platform::dberr::DuplicateKey;
}

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Writes one code of a list; false when the database refused it as already there.
bool writeCode(Connection& connection, const QString& systemType, const seeds::Code& code) {
    const QString value = text(code.code);
    const QString description = code.description ? text(code.description) : value;
    try {
        if (code.write == seeds::Write::AddMHCode) {
            AddMHCode(connection, systemType, value, description, QStringLiteral("Y"));
        } else {
            connection.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                              "Values (?, ?, ?, 'Y')"),
                               {systemType, value, description});
        }
        return true;
    } catch (const Error& e) {
        if (!isAlreadyThere(e))
            throw;
        return false;
    }
}

void runProcedure(Connection& connection, const seeds::Procedure& procedure) {
    passingOn(text(procedure.name), [&] {
        for (const seeds::List& list : procedure.lists) {
            const QString systemType = text(list.systemType);
            for (const seeds::Code& code : list.codes) {
                if (!writeCode(connection, systemType, code) && procedure.rule == seeds::Rule::Stop)
                    return;
            }
        }
    });
}

void runGroup(Connection& connection, const seeds::Group& group) {
    passingOn(text(group.name), [&] {
        for (const seeds::Procedure& procedure : group.procedures)
            runProcedure(connection, procedure);
    });
}

void rollbackQuietly(Connection& connection) {
    try {
        connection.rollback();
    } catch (...) {
        // The error that stopped the step is the one to report.
    }
}

} // namespace

void AddCodeTableData(Connection& connection) {
    passingOn(QStringLiteral("AddCodeTableData"), [&] {
        for (const seeds::Step& step : seeds::CodeTableDataSteps()) {
            if (const auto* group = std::get_if<seeds::Group>(&step))
                runGroup(connection, *group);
            else
                runProcedure(connection, std::get<seeds::Procedure>(step));
        }
    });
}

void AddCodeTableMedicalHistory(Connection& connection) {
    runGroup(connection, seeds::MedicalHistoryLists());
}

void LoadCodeTableEthnicReligion(Connection& connection) {
    runProcedure(connection, seeds::EthnicReligion());
}

void LoadDocumentsAvailable(Connection& connection) {
    passingOn(QStringLiteral("LoadDocumentsAvailable"), [&] {
        for (const seeds::Document& document : seeds::BlankDocuments()) {
            try {
                connection.execute(
                    QStringLiteral("Insert Into DocumentsAvailable "
                                   "(DocumentCategory, Document, Description, Description2) "
                                   "Values (?, ?, ?, ?)"),
                    {text(document.category), text(document.title), text(document.description),
                     document.description2 ? QVariant(text(document.description2)) : QVariant()});
            } catch (const Error& e) {
                if (!isAlreadyThere(e))
                    throw;
            }
        }
    });
}

void AddBlankPeopleRecord(Connection& connection) {
    passingOn(QStringLiteral("AddBlankPeopleRecord"), [&] {
        connection.beginTransaction();
        try {
            connection.execute(QStringLiteral(
                "Insert Into People (ID, UserID, FirstName, LastName) Values (0, '', '', '')"));
            // Saved as the record window saves a new person: its fields as loaded from row 0, then
            // written back with its check-list answers.
            records::PersonRecordData person;
            person.PeopleID = BlankPeopleID;
            records::ReadPersonalInfo(connection, person);
            if (!records::UpdateDB(connection, person))
                throw Error(platform::ProgramError, QStringLiteral("Error in Update DB"));
            AddBlankPeopleSpecialContact(connection);
            connection.commit();
        } catch (...) {
            rollbackQuietly(connection);
            throw;
        }
    });
}

void AddBlankPeopleSpecialContact(Connection& connection) {
    passingOn(QStringLiteral("AddBlankPeopleSpecialContact"), [&] {
        if (!connection
                 .scalar(QStringLiteral("Select ID From SpecialContact Where PeopleID = ? Limit 1"),
                         {BlankPeopleID})
                 .isNull())
            return;
        QStringList codes;
        {
            // Every code of the list, removed ones too, in the order they were added.
            platform::db::Recordset rs(connection,
                                       QStringLiteral("Select Code From CodeTable "
                                                      "Where SystemType = 'SpecialContact' Order By ID"));
            for (; !rs.eof(); rs.moveNext())
                codes << rs.value(QStringLiteral("Code")).toString();
        }
        // A category holds at most 20 characters: a longer code added by a user is stored cut.
        constexpr int CategorySize = 20;
        int order = 0;
        for (const QString& code : std::as_const(codes))
            connection.execute(QStringLiteral("Insert Into SpecialContact (PeopleID, Category, [Order]) "
                                              "Values (?, ?, ?)"),
                               {BlankPeopleID, code.left(CategorySize), ++order});
    });
}
