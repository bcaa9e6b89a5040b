/*
 * Holds the database's schema as data: 28 tables in creation order, with their columns, defaults,
 * indexes and the marks that say how an older file is brought up to date. Small functions build
 * one column or index at a time, makeTables() lists their results table by table, and tables()
 * keeps that list as a constant built on first use. findTable() and columnSize() answer questions
 * by name through a hash whose pointers lead into the list, so the list must stay where it is.
 * Nothing here talks to a database: the code that builds tables reads these definitions and makes
 * the SQL from them.
 */
#include "TableDefinitions.h"

#include "platform/database/Connection.h"

#include <QHash>

namespace schema {

// Maps the column's type to the connection layer's type code. Size plays no part: a Text column of
// 1 character and one of 255 give the same code, and Memo has a code of its own although it holds
// text too.
int ColumnDef::typeCode() const {
    namespace adtype = platform::db::adtype;
    // The switch has no default branch, so a compiler that checks enum switches can point out a
    // newly added ColumnType that lacks a case here.
    switch (type) {
    case ColumnType::Integer:
        return adtype::Integer;
    case ColumnType::Text:
        return adtype::VarWChar;
    case ColumnType::Memo:
        return adtype::LongVarWChar;
    case ColumnType::DateTime:
        return adtype::Date;
    case ColumnType::Guid:
        return adtype::Guid;
    }
    // Reached only when `type` holds a value outside the cases above; such a column is then
    // reported as ordinary text.
    return adtype::VarWChar;
}

// Searches the columns in order and returns a pointer into this table's own list, or null when the
// name is not there. The pointer lasts as long as the TableDef and its column list are left
// unchanged, which holds for the constant list that tables() gives out.
const ColumnDef* TableDef::column(const QString& columnName) const {
    for (const ColumnDef& c : columns) {
        // Names are matched without regard to case, as SQLite does with column names, so
        // "peopleid" finds PeopleID.
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// SQLite keeps tables and indexes in one set of names, and several indexes here are named after
// their own table (User, People, Note, Login). Without a prefix, CREATE INDEX would fail because
// the table already has the name; with it, the index "People" is stored as "ix_People" beside the
// table People.
QString storedIndexName(const QString& indexName) {
    return QStringLiteral("ix_") + indexName;
}

namespace {

// Names for the `required` argument of the column functions below, so that a row of a table's list
// shows at a glance whether its column accepts a null.
constexpr bool Req = true;
constexpr bool Opt = false;
// The default of the DateEntered columns, kept as text in the definition. tables() copies it into
// the list on its first call, so that call has to come after this file's static objects have been
// set up, not from another file's static initializer.
const QString Now = QStringLiteral("Now()");

// One row of a table's column list each.
ColumnDef autoId() {
    // The values are given by position, and the last two are both bools: the first marks the
    // auto-number, the second a generated GUID. If members of ColumnDef change places, the braces
    // in these functions must follow, since swapped bools still compile. The name "ID" is also
    // what lookupOrders() takes as a table's key.
    return {QStringLiteral("ID"), ColumnType::Integer, 0, Req, {}, true, false};
}
// `dflt` is the default as text, such as "1" for Active or "-1" for ServiceVeteran, and stays
// empty when the column has none. A required column without a default, such as PeopleID in Child,
// must be given a value by whoever inserts the row.
ColumnDef integer(const char* name, bool required, const QString& dflt = {}) {
    // The size is 0 because a length applies to Text columns alone; columnSize() hands this 0 on.
    return {QString::fromLatin1(name), ColumnType::Integer, 0, required, dflt, false, false};
}
// Wraps another column function and returns its result with the older size noted. For example,
// widened(text("Ethnic", 30, Opt), 20) describes a column of 30 characters in new files that older
// files may hold with 20. The wrapped column carries the new size, and `olderSize` has to be the
// smaller one.
ColumnDef widened(ColumnDef column, int olderSize) {
    column.widenedFrom = olderSize;
    return column;
}

// A column that files made before it lack: the build adds it to their table.
ColumnDef addedLater(ColumnDef column) {
    // Rows already in the table get a null in the new column, so a column marked this way has to
    // be optional; the ones in Login and Alert are. Marking a required column would ask for a null
    // where none is allowed.
    column.addedLater = true;
    return column;
}

// A screen's ID: a GUID in braces.
constexpr int ScreenIDSize = 38;

// `size` is the greatest length in characters, and columnSize() returns it to callers that need
// the limit. There is no parameter for a default, so a required text column needs a value from
// every insert.
ColumnDef text(const char* name, int size, bool required) {
    return {QString::fromLatin1(name), ColumnType::Text, size, required, {}, false, false};
}
// Text without a length limit of its own in the definition: the size is 0, which a caller of
// columnSize() must not take for "no characters allowed".
ColumnDef memo(const char* name, bool required) {
    return {QString::fromLatin1(name), ColumnType::Memo, 0, required, {}, false, false};
}
// Two uses recur in the tables: DateEntered is required and defaults to Now, so an insert may
// leave it out, while DateModified is optional without a default and stays null until something
// sets it.
ColumnDef date(const char* name, bool required, const QString& dflt = {}) {
    return {QString::fromLatin1(name), ColumnType::DateTime, 0, required, dflt, false, false};
}
// A required column with no default text: the last flag says that its value is to be generated for
// each row. ErrorLog uses it in place of autoId(), so that table has no ID column for code to rely
// on.
ColumnDef generatedGuid(const char* name) {
    return {QString::fromLatin1(name), ColumnType::Guid, 0, Req, {}, false, true};
}

// Index flags, as the tables give them.
constexpr bool PK = true;
// Unique, NoNulls and PK are all plain `true`, so the compiler does not notice when they are
// passed in the wrong position. The order in index() is primary key, unique, nulls disallowed.
constexpr bool Unique = true;
constexpr bool NoNulls = true;
// Stands for "not set" in any of the three flag positions: (PK, No, NoNulls) is a primary key with
// the unique flag off and nulls refused.
constexpr bool No = false;

// Stores the flags exactly as given and derives none from another: most primary keys here leave
// `unique` off, while CaseAssistiveItem1 sets both. The order of `columns` matters, since SQLite
// can search an index by its leading columns: Preference's key on UserID, Application, SettingName
// also serves a search by UserID alone, but not one by SettingName alone.
IndexDef index(const char* name, QStringList columns, bool primaryKey, bool unique, bool nullsDisallowed) {
    // Filled member by member, so `textKeys` and `addedToExisting` keep their defaults. An index
    // made here is therefore created along with a new table but not added to an existing one,
    // unless it is wrapped in addedToExisting().
    IndexDef ix;
    ix.name = QString::fromLatin1(name);
    ix.columns = std::move(columns);
    ix.primaryKey = primaryKey;
    ix.unique = unique;
    ix.nullsDisallowed = nullsDisallowed;
    return ix;
}

// The index of a lookup's search column. A secondary index also holds the row's ID, so it serves
// the lookup's order (the column, then the ID) as well: a keystroke reads one page of it.
IndexDef addedToExisting(IndexDef ix) {
    // Needed for an index that joins a table after files with that table are in use: buildTable()
    // otherwise leaves the existing table without it, and the queries meant for it would run
    // slowly in older files while new files have it.
    ix.addedToExisting = true;
    return ix;
}
// No flag is set, because the search column may repeat and may be null: GeneralContact.Company is
// optional, and several contacts can share a company.
IndexDef lookupIndex(const char* name, const char* column) {
    return addedToExisting(index(name, {QString::fromLatin1(column)}, No, No, No));
}

// The orders of a lookup's list, one index for each column it sorts by (named the table, "By" and
// the column). After the column each holds the key (the row's ID, which breaks ties), the Active
// flag and the columns the lookup searches: a page read in the column's order skips the rows that
// the Active flag or a search leaves out within the index, and reads the table only for the rows it
// shows. Each column searched has a second index (the table, "Search" and the column) that holds
// every column shown as well: the rows a search finds are read and sorted from it alone, while the
// narrow one counts them. `textKeys` are the columns ordered as their text.
QVector<IndexDef> lookupOrders(const char* table, const QStringList& shown, const QStringList& searched,
                               const QStringList& textKeys) {
    // The table passed in must have columns named ID and Active, since both go into every index
    // made here.
    const QString key = QStringLiteral("ID");
    const QString active = QStringLiteral("Active");
    QVector<IndexDef> indexes;
    // Makes one index led by `column`, followed by the key, the Active flag and then `held`,
    // leaving out repeats. For People, ("By", "FirstName", {LastName}) gives PeopleByFirstName on
    // FirstName, ID, Active, LastName.
    const auto add = [&](const QString& name, const QString& column, const QStringList& held) {
        IndexDef ix;
        // "By" and "Search" keep these names apart from the older ones in People's retired list,
        // such as PeopleLastName. The sets of existing indexes hold names only, so an index whose
        // columns change needs a new name, with the old one put on the retired list; under the
        // same name an older file would seem to have it already.
        ix.name = QString::fromLatin1(table) + name + column;
        // Marked here because lookupOrders() sets up its own IndexDef and does not go through
        // addedToExisting(). Files that already have the table get these indexes through this
        // mark.
        ix.addedToExisting = true;
        // The sort column has to come first: SQLite can read rows in its order only if it leads
        // the index.
        ix.columns << column;
        // Ordering as text differs from ordering as numbers: as text, 10 comes before 9. A query
        // must sort by the same text form to make use of such an index. In People this applies to
        // ID and BirthDate.
        if (textKeys.contains(column))
            ix.textKeys << column; // the leading column only: the key after it stays a number
        // The key is in every index (it is the row's ID); named, it orders the rows of one value.
        for (const QString& c : QStringList{key, active} + held)
            if (!ix.columns.contains(c))
                ix.columns << c;
        // The leading column is often among the added ones too, and the check above keeps it from
        // being listed twice: PeopleByID becomes ID, Active, LastName, and PeopleByActive becomes
        // Active, ID, LastName. The check is case-sensitive, so callers must spell a column the
        // same way in each list.
        indexes << ix;
    };
    // These hold only the searched columns besides key and flag, which keeps them narrow. People
    // shows eight columns and so gets eight of them.
    for (const QString& column : shown)
        add(QStringLiteral("By"), column, searched);
    // These hold the shown columns too. People searches LastName alone and gets one,
    // PeopleSearchLastName, on LastName, ID, Active, FirstName, MiddleName, BirthDate, SS, Phone;
    // with the eight above that makes nine indexes, which the People entry appends to its primary
    // key. A column added to the lookup's list must be added to `shown`, or a search has to go
    // back to the table for it.
    for (const QString& column : searched)
        add(QStringLiteral("Search"), column, shown);
    return indexes;
}

// `retired`: indexes that older files hold and the table no longer uses.
TableDef table(const char* name, QVector<ColumnDef> columns, QVector<IndexDef> indexes = {},
               QStringList retired = {}) {
    // Kept in a variable because it is used twice, once as the table's name and once in the
    // builder's name.
    const QString n = QString::fromLatin1(name);
    // The builder's name is made from the table's, so "People" gives "CreatePeople", the same as
    // the global function that builds it and the step name a test hook receives. Renaming a table
    // here therefore changes its step name as well. The retired names are written like index
    // names, without the "ix_" prefix.
    return {n, QStringLiteral("Create") + n, std::move(columns), std::move(indexes), std::move(retired)};
}

// The order of the entries is the creation order, and the numbers beside them follow it. For a
// table that files already have, editing a column here is not enough: a new column needs
// addedLater(), a longer text column widened(), a new index addedToExisting(), and a dropped index
// a place in the retired list. Login and Alert list their later columns last, which is also where
// SQLite's ALTER TABLE puts an added column.
QVector<TableDef> makeTables() {
    // Tables with rows per person mostly have their primary key on ID and a second index on
    // PeopleID, so that one person's rows are found without reading the whole table.
    // MedicalHistory, Note and CaseNote have PeopleID at the head of a combined primary key
    // instead, which serves the same search. Index names carry the table's name, often with a
    // number, because SQLite requires them to be unique across the whole file and not just within
    // a table.
    return {
        // 1
        table("DBVersion",
              {
                  autoId(),
                  integer("Version", Req),
                  date("DateEntered", Req, Now),
              }),
        // 2. Password holds a password hash, hence 255 characters.
        table("User",
              {
                  autoId(),
                  text("UserID", 30, Req),
                  text("FirstName", 30, Opt),
                  text("LastName", 30, Opt),
                  text("Password", 255, Opt),
                  integer("PeopleID", Req, QStringLiteral("0")),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  integer("Active", Req, QStringLiteral("1")),
              },
              {
                  index("User", {"UserID"}, PK, No, NoNulls),
              }),
        // 3. Older files hold the lookup's orders of before: an index of each column, and one of the
        // Active flag and each column, neither holding what a search compares.
        table("People",
              {
                  autoId(),
                  text("UserID", 30, Req),
                  text("FirstName", 30, Opt),
                  text("MiddleName", 30, Opt),
                  text("LastName", 30, Opt),
                  text("Address", 100, Opt),
                  text("City", 30, Opt),
                  text("State", 2, Opt),
                  text("Zip", 9, Opt),
                  text("Phone", 10, Opt),
                  date("BirthDate", Opt),
                  text("BirthPlace", 100, Opt),
                  text("SpouseName", 100, Opt),
                  text("SS", 9, Opt),
                  integer("ServiceVeteran", Req, QStringLiteral("-1")),
                  text("ServiceBranch", 100, Opt),
                  date("ServiceDischargeDate", Opt),
                  text("BloodType", 5, Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  integer("Active", Req, QStringLiteral("1")),
                  text("Gender", 1, Opt),
                  // Wide enough for any code of their lists (codes are up to 30 characters).
                  widened(text("Ethnic", 30, Opt), 20),
                  widened(text("Religion", 30, Opt), 20),
                  text("Height", 10, Opt),
                  text("Weight", 10, Opt),
                  text("Cell", 10, Opt),
                  date("DOD", Opt),
              },
              QVector<IndexDef>{
                  index("People", {"ID"}, PK, No, NoNulls),
              } + lookupOrders("People",
                               {"ID", "FirstName", "MiddleName", "LastName", "BirthDate", "SS", "Phone",
                                "Active"},
                               {"LastName"}, {"ID", "BirthDate"}),
              {"PeopleLastName", "PeopleID", "PeopleFirstName", "PeopleMiddleName", "PeopleBirthDate",
               "PeopleSS", "PeoplePhone", "PeopleActive", "PeopleActiveID", "PeopleActiveFirstName",
               "PeopleActiveMiddleName", "PeopleActiveLastName", "PeopleActiveBirthDate", "PeopleActiveSS",
               "PeopleActivePhone"}),
        // 4
        table("CodeTable",
              {
                  autoId(),
                  text("SystemType", 50, Req),
                  text("Code", 30, Req),
                  text("Description", 100, Req),
                  text("System", 1, Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  integer("Active", Req, QStringLiteral("1")),
              },
              {
                  index("CodeTable", {"SystemType", "Code"}, PK, No, NoNulls),
                  index("CodeTable2", {"ID"}, No, No, NoNulls),
              }),
        // 5
        table("Child",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Name", 100, Req),
                  date("BirthDate", Opt),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("Child1", {"ID"}, PK, No, NoNulls),
                  index("Child2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 6
        table("CaseAllergy",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("AllergyCode", 30, Req),
                  text("AllergyType", 30, Req),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseAllergy1", {"ID"}, PK, No, NoNulls),
                  index("CaseAllergy2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 7
        table("CaseImmunization",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("ImmunizationCode", 30, Req),
                  date("DateGiven", Opt),
                  date("NextDate", Opt),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseImmunization1", {"ID"}, PK, No, NoNulls),
                  index("CaseImmunization2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 8. Order comes before Note here, unlike the other per-person tables.
        table("FamilyMedical",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("FamilyRelation", 20, Req),
                  text("HealthStatus", 30, Opt),
                  text("DiedOf", 30, Opt),
                  text("LivedTo", 3, Opt),
                  text("Other", 30, Opt),
                  text("Arthritis", 3, Opt),
                  text("Cancer", 3, Opt),
                  text("Diabetes", 3, Opt),
                  text("Heart", 3, Opt),
                  text("Lung", 3, Opt),
                  text("Mental", 3, Opt),
                  text("Stroke", 3, Opt),
                  text("Alzheimers", 3, Opt),
                  text("Name", 30, Opt),
                  integer("Order", Req),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("FamilyMedical1", {"ID"}, PK, No, NoNulls),
                  index("FamilyMedical2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 9
        table("CaseInsurance",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Company", 50, Req),
                  text("Address", 100, Opt),
                  text("CityStateZip", 50, Opt),
                  text("Phone", 50, Opt),
                  text("Fax", 50, Opt),
                  text("Agent", 100, Opt),
                  text("PolicyNumber", 30, Opt),
                  text("GroupNumber", 30, Opt),
                  text("Beneficiary", 100, Opt),
                  text("Relationship", 100, Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseInsurance1", {"ID"}, PK, No, NoNulls),
                  index("CaseInsurance2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 10
        table("FamilyContact",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Relationship", 20, Req),
                  text("Name", 100, Req),
                  text("Address", 100, Opt),
                  text("City", 30, Opt),
                  text("State", 2, Opt),
                  text("Zip", 9, Opt),
                  text("Home", 10, Opt),
                  text("Office", 10, Opt),
                  text("Cellular", 10, Opt),
                  text("Pager", 10, Opt),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("FamilyContact1", {"ID"}, PK, No, NoNulls),
                  index("FamilyContact2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 11
        table("CasePhysician",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Practice", 50, Req),
                  text("Address", 100, Opt),
                  text("CityStateZip", 50, Opt),
                  text("Phone", 50, Opt),
                  text("Fax", 50, Opt),
                  text("Name", 100, Opt),
                  text("SpecialtyType", 30, Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CasePhysician1", {"ID"}, PK, No, NoNulls),
                  index("CasePhysician2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 12
        table("CaseOfficeVisit",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Practice", 50, Opt),
                  text("Physician", 50, Opt),
                  date("VisitDate", Opt),
                  date("FollowupDate", Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseOfficeVisit1", {"ID"}, PK, No, NoNulls),
                  index("CaseOfficeVisit2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 13
        table("CaseHospital",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Hospital", 100, Req),
                  text("Contact", 50, Opt),
                  text("Physician", 50, Opt),
                  text("Address", 100, Opt),
                  text("CityStateZip", 50, Opt),
                  text("Phone", 50, Opt),
                  text("Fax", 50, Opt),
                  date("AdmitDate", Opt),
                  date("ReleaseDate", Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseHospital1", {"ID"}, PK, No, NoNulls),
                  index("CaseHospital2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 14
        table("CaseMedication",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Medication", 50, Req),
                  text("Generic", 50, Opt),
                  text("Physician", 100, Opt),
                  date("DateStarted", Opt),
                  date("DateEnded", Opt),
                  text("Dosage", 20, Opt),
                  text("Schedule", 20, Opt),
                  text("Refills", 20, Opt),
                  text("Pharmacy", 100, Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseMedication1", {"ID"}, PK, No, NoNulls),
                  index("CaseMedication2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 15
        table("SpecialContact",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Category", 20, Req),
                  text("Name", 100, Opt),
                  text("Phone", 10, Opt),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("SpecialContact1", {"ID"}, PK, No, NoNulls),
                  index("SpecialContact2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 16
        table("MedicalHistory",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  integer("CodeTableID", Req),
                  integer("Response", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("MedicalHistory", {"PeopleID", "CodeTableID"}, PK, No, NoNulls),
                  index("MedicalHistory2", {"CodeTableID"}, No, No, NoNulls),
              }),
        // 17
        table("CaseEmployer",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Company", 50, Req),
                  text("Address", 100, Opt),
                  text("CityStateZip", 50, Opt),
                  text("Phone", 50, Opt),
                  text("Contact", 50, Opt),
                  date("DateStarted", Opt),
                  date("DateLeft", Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseEmployer1", {"ID"}, PK, No, NoNulls),
                  index("CaseEmployer2", {"PeopleID"}, No, No, NoNulls),
              }),
        // 18. Written [Note] in SQL.
        table("Note",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("SystemType", 255, Req),
                  memo("Note", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("Note", {"PeopleID", "SystemType"}, PK, No, NoNulls),
                  index("Note2", {"SystemType"}, No, No, NoNulls),
              }),
        // 19
        table("DocumentsAvailable",
              {
                  autoId(),
                  text("DocumentCategory", 30, Req),
                  text("Document", 100, Req),
                  text("Description", 255, Req),
                  text("Description2", 255, Opt),
              },
              {
                  index("DocumentsAvailable", {"ID"}, PK, No, NoNulls),
                  index("DocumentsAvailable2", {"DocumentCategory", "Document"}, No, Unique, NoNulls),
              }),
        // 20
        table("Login",
              {
                  autoId(),
                  text("UserID", 30, Req),
                  text("ComputerName", 30, Req),
                  date("DateEntered", Req, Now),
                  // The screen the row stands for, and its slot of the screens' lock file.
                  addedLater(text("ScreenID", ScreenIDSize, Opt)),
                  addedLater(integer("ScreenSlot", Opt)),
              },
              {
                  index("Login", {"UserID", "ComputerName"}, No, No, No),
              }),
        // 21
        table("Preference",
              {
                  autoId(),
                  text("Application", 50, Req),
                  text("UserID", 30, Req),
                  text("SettingName", 50, Req),
                  memo("SettingValue", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  text("UserIDModified", 30, Opt),
              },
              {
                  index("Preference", {"UserID", "Application", "SettingName"}, PK, No, NoNulls),
              }),
        // 22. Its second index covers PeopleID and Order, with no flag set.
        table("CaseAssistiveItem",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("AssistiveItemCode", 30, Req),
                  memo("Note", Opt),
                  integer("Order", Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
              },
              {
                  index("CaseAssistiveItem1", {"ID"}, PK, Unique, NoNulls),
                  index("CaseAssistiveItem2", {"PeopleID", "Order"}, No, No, No),
              }),
        // 23
        table("CaseNote",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Category", 30, Req),
                  date("NoteDate", Req),
                  memo("Note", Opt),
                  text("EnteredUserID", 30, Req),
                  date("DateEntered", Req, Now),
                  text("ModifiedUserID", 30, Opt),
                  date("DateModified", Opt),
                  integer("Status", Req, QStringLiteral("1")),
              },
              {
                  index("CaseNote", {"PeopleID", "ID"}, PK, No, NoNulls),
              }),
        // 24
        table("GeneralContact",
              {
                  autoId(),
                  text("Company", 50, Opt),
                  text("FirstName", 30, Opt),
                  text("LastName", 30, Opt),
                  text("Address", 100, Opt),
                  text("Address2", 100, Opt),
                  text("City", 30, Opt),
                  text("State", 2, Opt),
                  text("Zip", 9, Opt),
                  text("Phone", 10, Opt),
                  text("PhoneExt", 7, Opt),
                  text("Fax", 10, Opt),
                  text("Cell", 10, Opt),
                  text("Other", 10, Opt),
                  text("OtherExt", 7, Opt),
                  text("GeneralContactType", 30, Opt),
                  text("Email", 50, Opt),
                  memo("Note", Opt),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  integer("Active", Req, QStringLiteral("1")),
              },
              {
                  index("GeneralContact", {"ID"}, PK, No, NoNulls),
                  lookupIndex("GeneralContactCompany", "Company"),
              }),
        // 25
        table("Alert",
              {
                  autoId(),
                  integer("ToDoListID", Req),
                  text("UserID", 30, Opt),
                  date("NextAlert", Req),
                  text("PendingUserID", 30, Opt),
                  date("DateEntered", Req, Now),
                  // The screen that lists the held alert (its Login.ScreenID).
                  addedLater(text("PendingScreenID", ScreenIDSize, Opt)),
              },
              {
                  index("Alert", {"NextAlert"}, No, No, No),
                  index("Alert2", {"ToDoListID"}, No, No, No),
              }),
        // 26
        table("ToDoList",
              {
                  autoId(),
                  text("UserID", 30, Req),
                  integer("PeopleID", Opt),
                  date("ToDoDate", Req),
                  date("ToDoStart", Req),
                  integer("Duration", Req),
                  text("Type", 20, Req),
                  memo("Description", Opt),
                  date("DateClosed", Opt),
                  integer("AlertMinutes", Req, QStringLiteral("0")),
                  integer("PrivateAlert", Req, QStringLiteral("0")),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  integer("Active", Req, QStringLiteral("1")),
              },
              {
                  index("ToDoList", {"PeopleID", "ToDoDate", "ToDoStart"}, No, No, No),
                  index("ToDoList2", {"UserID", "ToDoDate", "ToDoStart"}, No, No, No),
                  // The list of every person's to-dos reads a day, or a month's bold days, by date.
                  addedToExisting(index("ToDoList3", {"ToDoDate", "ToDoStart"}, No, No, No)),
              }),
        // 27. FileDate may be null in the column, but Attachment2 refuses a null key.
        table("Attachment",
              {
                  autoId(),
                  integer("PeopleID", Req),
                  text("Category", 20, Opt),
                  text("Name", 30, Opt),
                  date("FileDate", Opt),
                  text("FileLocation", 255, Req),
                  date("DateEntered", Req, Now),
                  date("DateModified", Opt),
                  memo("Note", Opt),
              },
              {
                  index("Attachment", {"ID"}, PK, No, NoNulls),
                  index("Attachment2", {"PeopleID", "FileDate"}, No, No, NoNulls),
              }),
        // 28. No ID: the generated GUID is the row's key.
        table("ErrorLog",
              {
                  generatedGuid("GUID"),
                  text("UserID", 10, Req),
                  text("ComputerName", 20, Req),
                  text("KVPVersion", 10, Req),
                  text("SubName", 50, Req),
                  integer("ErrorNumber", Req),
                  memo("ErrorDescription", Req),
                  date("DateEntered", Req, Now),
              },
              {
                  index("ErrorLog", {"GUID"}, PK, No, No),
                  index("ErrorLog2", {"DateEntered"}, No, No, No),
              }),
    };
}

} // namespace

// Returns a reference to the one list, not a copy, so pointers to its tables and columns stay good
// until the program ends.
const QVector<TableDef>& tables() {
    // A local static is built on the first call, and C++ makes other threads wait until it is
    // ready. Being const, the list cannot be changed or reallocated afterwards, which findTable()
    // depends on.
    static const QVector<TableDef> all = makeTables();
    return all;
}

// Finds a table by name without regard to case, so "codetable" and "CodeTable" give the same
// definition. Returns null for an unknown name, which callers have to check before using the
// result.
const TableDef* findTable(const QString& tableName) {
    // Built once, on the first call, which also builds the list behind tables() if nothing has
    // asked for it yet.
    static const QHash<QString, const TableDef*> byName = [] {
        QHash<QString, const TableDef*> h;
        // The loop variable must be a reference: its address goes into the hash, and the address
        // of a copy would be left dangling after each pass. Names are stored in lower case to
        // match the search below; two tables differing only in case would share an entry, and the
        // later one would win.
        for (const TableDef& t : tables())
            h.insert(t.name.toLower(), &t);
        return h;
    }();
    // The name asked for is put in lower case like the stored ones, and the second argument makes
    // the result for a missing name explicit.
    return byName.value(tableName.toLower(), nullptr);
}

// Gives the defined length of a text column, for example 2 for ("People", "State"). The answer
// comes from the definition and not from an open file: for People.Ethnic it is 30, even for a file
// whose column is still 20 wide.
int columnSize(const QString& tableName, const QString& columnName) {
    const TableDef* table = findTable(tableName);
    // The table is checked first because column() cannot be called through a null pointer; an
    // unknown table thus ends up as an unknown column.
    const ColumnDef* column = table ? table->column(columnName) : nullptr;
    // The result 0 has two meanings: the table or column is unknown, or the column has no length,
    // as with ID, dates and memos. A caller that cuts or checks text by this number must treat 0
    // as "no limit known", or it would reject or empty every memo.
    return column ? column->size : 0;
}

} // namespace schema
