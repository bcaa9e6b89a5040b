#include "SeedData.h"

#include "SeedLists.h"
#include "platform/database/Recordset.h"
#include "services/Globals.h"
#include "services/PersonRecord.h"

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

// Writes one built-in row; false when the database refused it as already there. The connection
// prepares the insert once for all rows of a run.
bool insertUnlessThere(Connection& connection, const QString& sql, const QVariantList& values) {
    try {
        connection.execute(sql, values);
        return true;
    } catch (const Error& e) {
        if (!isAlreadyThere(e))
            throw;
        return false;
    }
}

const QString CodeInsert =
    QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) Values (?, ?, ?, 'Y')");

// Writes the codes of the seed lists, each by the plain insert or through AddMHCode.
class CodeWriter {
public:
    explicit CodeWriter(Connection& connection) : m_connection(connection) {}

    // False when the database refused the code as already there. AddMHCode finds a code that is
    // there and adds nothing, so its codes always count as written.
    bool write(const QString& systemType, const seeds::Code& code) {
        const QString value = text(code.code);
        const QString description = code.description ? text(code.description) : value;
        if (code.write == seeds::Write::Plain)
            return insertUnlessThere(m_connection, CodeInsert, {systemType, value, description});
        AddMHCode(m_connection, systemType, value, description, QStringLiteral("Y"));
        return true;
    }

private:
    Connection& m_connection;
};

void runProcedure(CodeWriter& writer, const seeds::Procedure& procedure) {
    passingOn(text(procedure.name), [&] {
        for (const seeds::List& list : procedure.lists) {
            const QString systemType = text(list.systemType);
            for (const seeds::Code& code : list.codes) {
                if (!writer.write(systemType, code) && procedure.rule == seeds::Rule::Stop)
                    return;
            }
        }
    });
}

void runGroup(CodeWriter& writer, const seeds::Group& group) {
    passingOn(text(group.name), [&] {
        for (const seeds::Procedure& procedure : group.procedures)
            runProcedure(writer, procedure);
    });
}

} // namespace

void AddCodeTableData(Connection& connection) {
    passingOn(QStringLiteral("AddCodeTableData"), [&] {
        CodeWriter writer(connection);
        for (const seeds::Step& step : seeds::CodeTableDataSteps()) {
            if (const auto* group = std::get_if<seeds::Group>(&step))
                runGroup(writer, *group);
            else
                runProcedure(writer, std::get<seeds::Procedure>(step));
        }
    });
}

void AddCodeTableMedicalHistory(Connection& connection) {
    CodeWriter writer(connection);
    runGroup(writer, seeds::MedicalHistoryLists());
}

void LoadCodeTableEthnicReligion(Connection& connection) {
    CodeWriter writer(connection);
    runProcedure(writer, seeds::EthnicReligion());
}

void LoadDocumentsAvailable(Connection& connection) {
    passingOn(QStringLiteral("LoadDocumentsAvailable"), [&] {
        const QString insert = QStringLiteral("Insert Into DocumentsAvailable "
                                              "(DocumentCategory, Document, Description, Description2) "
                                              "Values (?, ?, ?, ?)");
        // A row whose category and title are there already is skipped; the next one is tried.
        for (const seeds::Document& document : seeds::BlankDocuments())
            insertUnlessThere(connection, insert,
                              {text(document.category), text(document.title), text(document.description),
                               document.description2 ? QVariant(text(document.description2)) : QVariant()});
    });
}

void AddBlankPeopleRecord(Connection& connection, const SaveBlankPerson& save) {
    passingOn(QStringLiteral("AddBlankPeopleRecord"), [&] {
        // Immediate: another computer logging in at the same moment waits here, then finds the
        // person it would add.
        platform::db::inTransaction(
            connection,
            [&] {
                if (!connection.scalar(QStringLiteral("Select ID From People Limit 1")).isNull())
                    return;
                connection.execute(QStringLiteral(
                    "Insert Into People (ID, UserID, FirstName, LastName) Values (0, '', '', '')"));
                if (!save)
                    throw Error(platform::ProgramError, QStringLiteral("No save for the blank person"));
                save(connection);
                AddBlankPeopleSpecialContact(connection);
            },
            Connection::Begin::Immediate);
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
            platform::db::Recordset rs(
                connection,
                QStringLiteral("Select Code From CodeTable Where SystemType = 'SpecialContact' Order By ID"));
            for (; !rs.eof(); rs.moveNext())
                codes << rs.value(QStringLiteral("Code")).toString();
        }
        // A category holds at most 20 characters: a longer code that a user added is stored cut.
        constexpr int CategorySize = 20;
        const QString insert =
            QStringLiteral("Insert Into SpecialContact (PeopleID, Category, [Order]) Values (?, ?, ?)");
        int order = 0;
        for (const QString& code : std::as_const(codes))
            insertUnlessThere(connection, insert, {BlankPeopleID, code.left(CategorySize), ++order});
    });
}
