#include "Database.h"

#include "SeedData.h"
#include "TableBuilder.h"
#include "TableDefinitions.h"
#include "core/data/JetUtilities.h"

using platform::db::Connection;

namespace {

BuildStepHook& stepHook() {
    static BuildStepHook hook;
    return hook;
}

void stepStarts(const QString& step) {
    if (const BuildStepHook& hook = stepHook())
        hook(step);
}

// One builder: the table-building method under the builder's own name. `known` holds the tables
// the file had when the build began, so a complete database costs no look-up per table.
void runBuilder(Connection& connection, const schema::TableDef& table, const QSet<QString>* known,
                const QSet<QString>* knownIndexes) {
    platform::passingOn(table.builderName, [&] {
        stepStarts(table.builderName);
        schema::buildTable(connection, table, known, knownIndexes);
    });
}

void runBuilder(Connection& connection, const char* tableName) {
    const schema::TableDef* table = schema::findTable(QString::fromLatin1(tableName));
    Q_ASSERT(table);
    runBuilder(connection, *table, nullptr, nullptr);
}

// A seed step of the build, under the name the step-hook sees.
void seedStep(Connection& connection, const QString& name, void (*step)(Connection&)) {
    stepStarts(name);
    step(connection);
}

} // namespace

void SetBuildStepHook(BuildStepHook hook) {
    stepHook() = std::move(hook);
}

void UpdateDB(Connection& connection) {
    platform::passingOn(QStringLiteral("UpdateDB"), [&] {
        UpdateVersion1(connection);
        // Removed persons count too: only a database without any person gets the blank one. It is
        // added after the commit, outside the build's transaction. One row tells, however many
        // there are: the table is never counted.
        if (!HasAnyRow(connection, QStringLiteral("People")))
            seedStep(connection, QStringLiteral("AddBlankPeopleRecord"), AddBlankPeopleRecord);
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
            runBuilder(connection, table, &known, &knownIndexes);
    });
}

void UpdateDBVersion(Connection& connection, short version) {
    platform::passingOn(QStringLiteral("UpdateDBVersion"), [&] {
        stepStarts(QStringLiteral("UpdateDBVersion"));
        const int added =
            connection.execute(QStringLiteral("Insert Into DBVersion (Version) Values(?)"), {int(version)});
        if (added != 1)
            throw platform::Error(platform::ProgramError,
                                  QStringLiteral("Adding New Version Record - ") + QString::number(version));
    });
}

void CreateDBVersion(Connection& connection) {
    runBuilder(connection, "DBVersion");
}
void CreateUser(Connection& connection) {
    runBuilder(connection, "User");
}
void CreatePeople(Connection& connection) {
    runBuilder(connection, "People");
}
void CreateCodeTable(Connection& connection) {
    runBuilder(connection, "CodeTable");
}
void CreateChild(Connection& connection) {
    runBuilder(connection, "Child");
}
void CreateCaseAllergy(Connection& connection) {
    runBuilder(connection, "CaseAllergy");
}
void CreateCaseImmunization(Connection& connection) {
    runBuilder(connection, "CaseImmunization");
}
void CreateFamilyMedical(Connection& connection) {
    runBuilder(connection, "FamilyMedical");
}
void CreateCaseInsurance(Connection& connection) {
    runBuilder(connection, "CaseInsurance");
}
void CreateFamilyContact(Connection& connection) {
    runBuilder(connection, "FamilyContact");
}
void CreateCasePhysician(Connection& connection) {
    runBuilder(connection, "CasePhysician");
}
void CreateCaseOfficeVisit(Connection& connection) {
    runBuilder(connection, "CaseOfficeVisit");
}
void CreateCaseHospital(Connection& connection) {
    runBuilder(connection, "CaseHospital");
}
void CreateCaseMedication(Connection& connection) {
    runBuilder(connection, "CaseMedication");
}
void CreateSpecialContact(Connection& connection) {
    runBuilder(connection, "SpecialContact");
}
void CreateMedicalHistory(Connection& connection) {
    runBuilder(connection, "MedicalHistory");
}
void CreateCaseEmployer(Connection& connection) {
    runBuilder(connection, "CaseEmployer");
}
void CreateNote(Connection& connection) {
    runBuilder(connection, "Note");
}
void CreateDocumentsAvailable(Connection& connection) {
    runBuilder(connection, "DocumentsAvailable");
}
void CreateLogin(Connection& connection) {
    runBuilder(connection, "Login");
}
void CreatePreference(Connection& connection) {
    runBuilder(connection, "Preference");
}
void CreateCaseAssistiveItem(Connection& connection) {
    runBuilder(connection, "CaseAssistiveItem");
}
void CreateCaseNote(Connection& connection) {
    runBuilder(connection, "CaseNote");
}
void CreateGeneralContact(Connection& connection) {
    runBuilder(connection, "GeneralContact");
}
void CreateAlert(Connection& connection) {
    runBuilder(connection, "Alert");
}
void CreateToDoList(Connection& connection) {
    runBuilder(connection, "ToDoList");
}
void CreateAttachment(Connection& connection) {
    runBuilder(connection, "Attachment");
}
void CreateErrorLog(Connection& connection) {
    runBuilder(connection, "ErrorLog");
}
