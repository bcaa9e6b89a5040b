#include "Database.h"

#include "SeedData.h"
#include "schema/TableBuilder.h"
#include "schema/TableDefinitions.h"
#include "services/JetUtilities.h"

#include <functional>

using platform::db::Connection;

namespace {

// A seed step of the build, under the name the step-hook sees.
void seedStep(Connection& connection, const QString& name, const std::function<void(Connection&)>& step) {
    BuildStepStarts(name);
    step(connection);
}

} // namespace

void UpdateDB(Connection& connection, const SaveBlankPerson& saveBlankPerson) {
    platform::passingOn(QStringLiteral("UpdateDB"), [&] {
        UpdateVersion1(connection);
        // Removed persons count too: only a database without any person gets the blank one. It is
        // added after the commit, outside the build's transaction. One row tells, however many
        // there are: the table is never counted.
        if (!HasAnyRow(connection, QStringLiteral("People")))
            seedStep(connection, QStringLiteral("AddBlankPeopleRecord"),
                     [&](Connection& c) { AddBlankPeopleRecord(c, saveBlankPerson); });
    });
}

void UpdateVersion1(Connection& connection) {
    platform::passingOn(QStringLiteral("UpdateVersion1"), [&] {
        // A failed begin has nothing to undo; anything later, the commit included, undoes the run.
        platform::db::inTransaction(
            connection,
            [&] {
                CreateTables(connection);
                seedStep(connection, QStringLiteral("AddCodeTableData"), AddCodeTableData);
                seedStep(connection, QStringLiteral("LoadDocumentsAvailable"), LoadDocumentsAvailable);
                seedStep(connection, QStringLiteral("LoadCodeTableEthnicReligion"),
                         LoadCodeTableEthnicReligion);
                // Run again on purpose: it finds every row present and adds nothing.
                seedStep(connection, QStringLiteral("LoadDocumentsAvailable"), LoadDocumentsAvailable);
                UpdateDBVersion(connection, 1);
            },
            Connection::Begin::Immediate);
    });
}

void CreateTables(Connection& connection) {
    platform::passingOn(QStringLiteral("CreateTables"), [&] {
        // The schema is read once for the whole build.
        const QSet<QString> known = schema::existingTables(connection);
        const QSet<QString> knownIndexes = schema::existingIndexes(connection);
        for (const schema::TableDef& table : schema::tables())
            schema::runBuilder(connection, table, &known, &knownIndexes);
    });
}

void UpdateDBVersion(Connection& connection, short version) {
    platform::passingOn(QStringLiteral("UpdateDBVersion"), [&] {
        BuildStepStarts(QStringLiteral("UpdateDBVersion"));
        const int added =
            connection.execute(QStringLiteral("Insert Into DBVersion (Version) Values(?)"), {int(version)});
        if (added != 1)
            throw platform::Error(platform::ProgramError,
                                  QStringLiteral("Adding New Version Record - ") + QString::number(version));
    });
}
