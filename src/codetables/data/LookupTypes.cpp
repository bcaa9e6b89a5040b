/*
 * Holds the fixed description of every lookup type as constant rows and turns them once, on first
 * use, into the LookupType objects the dialog and its query work from. Callers get a type through
 * FindLookupType and keep only a pointer to it, which stays good because the built list is never
 * changed or freed before the program ends. Column positions tie everything together: the default
 * search field and the return columns are indexes into the same column list, and column 0 is the
 * key. The two functions at the end are driven by a column's format code, one turning a stored
 * value into cell text and the other giving a sample text for the column's width.
 */
#include "LookupTypes.h"

#include "platform/system/Conversions.h"
#include "platform/system/DisplayPatterns.h"

namespace {

namespace adtype = platform::db::adtype;
namespace fmt = LookupFormat;

constexpr int Int = adtype::Integer;
constexpr int Txt = adtype::VarWChar;
constexpr int Dt = adtype::Date;

// One column as written in the table below. The rows are filled by position, so the order of these
// fields matters: dataType, width and format are all int, and swapping two of them would still
// compile.
struct ColumnRow {
    // The bare column name. buildTypes() puts the table's name in front, so it is written here
    // without one.
    const char* column;
    const char* caption;
    // Decides how forLookup::Find treats the typed text: an Integer column is searched by number
    // and a Date column only by a valid date. How the cell looks depends on format alone.
    int dataType;
    int width;
    int format;
};

// One lookup type as written in the table below. Its lists refer to arrays that live as long as
// the static row itself, so read the rows by reference, as buildTypes() does, and copy the lists'
// elements rather than keeping the lists.
struct TypeRow {
    int file;
    const char* title;
    // The name as it goes into a statement, which may need brackets: "[User]" here goes with
    // "User" in `table`. For the other types the two are the same.
    const char* from;
    const char* table;
    const char* fixedCondition;
    // Zero-based index into columns: 3 for People is LastName. It must not point at a YesNo
    // column, since those are left out of the dialog's search fields and no field would be
    // selected.
    int defaultSearchField;
    // Indexes into columns, in the order the cells follow the key. The key is always returned
    // first and is not listed here: {3, 1} for People gives key, last name, first name, and the
    // empty list for User gives the key alone.
    std::initializer_list<int> returnColumns;
    // The key must come first, because the dialog takes the chosen key from cell 0 and
    // keySearchField is 0. Inserting or moving a column shifts the indexes in defaultSearchField
    // and returnColumns, so change them together.
    std::initializer_list<ColumnRow> columns;
};

// The columns of the contact-like types share their settings: names, companies and practices
// 2000 twips, contacts and person names 1500, kinds 1200, addresses 1500, cities 1200, states 800,
// zip codes 1200 (as zip codes), telephones 1400 (as telephones).
// GeneralContact names its key `ID` and its fourth telephone `Other`, as the table has them.
const TypeRow typeRows[] = {
    {LookupFile::GeneralContact,
     "General Contact Lookup",
     "GeneralContact",
     "GeneralContact",
     "",
     1,
     {1, 3, 13},
     {{"ID", "ID", Int, 1000, fmt::Number},
      {"Company", "Company", Txt, 2000, fmt::Text},
      {"FirstName", "First Name", Txt, 1500, fmt::Text},
      {"LastName", "Last Name", Txt, 1500, fmt::Text},
      {"GeneralContactType", "Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Cell", "Cell", Txt, 1400, fmt::Phone},
      {"Other", "Other", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    // The blank person (ID 0) stands for blank forms and is never chosen. The unary plus keeps the
    // engine from reading the rows by the range of their key and sorting them: they are read in
    // the list's order from the index of the column it is sorted by.
    {LookupFile::People,
     "Record Lookup",
     "People",
     "People",
     "+People.ID > 0",
     3,
     {3, 1},
     {{"ID", "ID", Int, 500, fmt::Number},
      {"FirstName", "First Name", Txt, 1000, fmt::Text},
      {"MiddleName", "Middle Name", Txt, 1200, fmt::Text},
      {"LastName", "Last Name", Txt, 1500, fmt::Text},
      {"BirthDate", "Birth Date", Dt, 1200, fmt::Date},
      {"SS", "SS #", Txt, 1200, fmt::SocialSecurity},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Pharmacy,
     "Pharmacy Lookup",
     "Pharmacy",
     "Pharmacy",
     "",
     1,
     {1},
     {{"PharmacyID", "ID", Txt, 1000, fmt::Text},
      {"Name", "Name", Txt, 2000, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::User,
     "User Lookup",
     "[User]",
     "User",
     "",
     2,
     {},
     {{"UserID", "User ID", Txt, 1000, fmt::Text},
      {"FirstName", "First Name", Txt, 1000, fmt::Text},
      {"LastName", "Last Name", Txt, 1500, fmt::Text},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::ReferralSource,
     "Referral Source Lookup",
     "ReferralSource",
     "ReferralSource",
     "",
     1,
     {1},
     {{"ReferralSourceID", "ID", Txt, 1000, fmt::Text},
      {"Name", "Name", Txt, 2000, fmt::Text},
      {"ReferralType", "Referral Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::RespParty,
     "Responsible Party Lookup",
     "RespParty",
     "RespParty",
     "",
     1,
     {1, 3},
     {{"RespPartyID", "ID", Txt, 1000, fmt::Text},
      {"Company", "Company", Txt, 2000, fmt::Text},
      {"FirstName", "First Name", Txt, 1500, fmt::Text},
      {"LastName", "Last Name", Txt, 1500, fmt::Text},
      {"RespPartyType", "Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"ZipCode", "Zip Code", Txt, 1200, fmt::Text},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"BirthDate", "Birth Date", Dt, 1200, fmt::Date},
      {"SS", "SS #", Txt, 1200, fmt::SocialSecurity},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Employer,
     "Employer Lookup",
     "Employer",
     "Employer",
     "",
     1,
     {1},
     {{"EmployerID", "ID", Txt, 1000, fmt::Text},
      {"Company", "Company", Txt, 2000, fmt::Text},
      {"Contact", "Contact", Txt, 1500, fmt::Text},
      {"EmployerType", "Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Insurance,
     "Insurance Lookup",
     "Insurance",
     "Insurance",
     "",
     1,
     {1},
     {{"InsuranceID", "ID", Txt, 1000, fmt::Text},
      {"Company", "Company", Txt, 2000, fmt::Text},
      {"Contact", "Contact", Txt, 1500, fmt::Text},
      {"InsuranceType", "Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Physician,
     "Physician Lookup",
     "Physician",
     "Physician",
     "",
     1,
     {1, 3},
     {{"PhysicianID", "ID", Txt, 1000, fmt::Text},
      {"Practice", "Practice", Txt, 2000, fmt::Text},
      {"FirstName", "First Name", Txt, 1500, fmt::Text},
      {"LastName", "Last Name", Txt, 1500, fmt::Text},
      {"SpecialtyType", "Specialty", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Hospital,
     "Hospital Lookup",
     "Hospital",
     "Hospital",
     "",
     1,
     {1},
     {{"HospitalID", "ID", Txt, 1000, fmt::Text},
      {"Name", "Name", Txt, 2000, fmt::Text},
      {"HospitalType", "Type", Txt, 1200, fmt::Text},
      {"Address", "Address", Txt, 1500, fmt::Text},
      {"City", "City", Txt, 1200, fmt::Text},
      {"State", "State", Txt, 800, fmt::Text},
      {"Zip", "Zip Code", Txt, 1200, fmt::ZipCode},
      {"Phone", "Phone", Txt, 1400, fmt::Phone},
      {"Fax", "Fax", Txt, 1400, fmt::Phone},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
    {LookupFile::Medication,
     "Medication Lookup",
     "Medication",
     "Medication",
     "",
     1,
     {1},
     {{"MedicationID", "ID", Txt, 1000, fmt::Text},
      {"Name", "Name", Txt, 2000, fmt::Text},
      {"MedicationType", "Type", Txt, 1200, fmt::Text},
      {"GenericName", "Generic Name", Txt, 2000, fmt::Text},
      {"Active", "Active", Int, 800, fmt::YesNo}}},
};

// Copies each row into a LookupType, in the order of the table. `where` and `alignments` have no
// counterpart in the rows and keep their empty defaults.
QVector<LookupType> buildTypes() {
    QVector<LookupType> types;
    for (const TypeRow& row : typeRows) {
        LookupType t;
        t.file = row.file;
        t.title = QString::fromLatin1(row.title);
        t.from = QString::fromLatin1(row.from);
        t.table = QString::fromLatin1(row.table);
        t.fixedCondition = QString::fromLatin1(row.fixedCondition);
        t.defaultSearchField = row.defaultSearchField;
        t.keySearchField = 0;
        t.returnColumns = QVector<int>(row.returnColumns.begin(), row.returnColumns.end());
        for (const ColumnRow& c : row.columns) {
            LookupColumn column;
            // Uses `table`, not `from`, so the field of the user key is "User.UserID" without
            // brackets. t.table therefore has to be set before this loop.
            column.field.FieldName = t.table + QLatin1Char('.') + QString::fromLatin1(c.column);
            column.field.Caption = QString::fromLatin1(c.caption);
            column.field.DataType = c.dataType;
            column.width = c.width;
            column.format = c.format;
            t.columns.append(column);
            // The column that marks removed rows is recognised by both its format and its name, so
            // renaming it or giving it another format leaves activeField empty. For Pharmacy the
            // result is "Pharmacy.Active". QLatin1String makes this a comparison of characters,
            // not of pointers.
            if (c.format == fmt::YesNo && QLatin1String(c.column) == QLatin1String("Active"))
                t.activeField = column.field.FieldName;
        }
        types.append(t);
    }
    return types;
}

} // namespace

const QVector<LookupType>& LookupTypes() {
    // Built on the first call and kept. The initialisation of a local static runs once even when
    // threads call at the same time.
    static const QVector<LookupType> types = buildTypes();
    return types;
}

// Searches by the stored number, not by position, so the order of the rows does not matter here.
// Numbers outside 0 to 10 give nullptr, which SetupLookupFile turns into an error.
const LookupType* FindLookupType(int whichTable) {
    const auto& types = LookupTypes();
    for (const LookupType& t : types) {
        if (t.file == whichTable)
            return &t;
    }
    return nullptr;
}

// Formats for display only. A date or currency text that cannot be read comes back as it is, so
// the user still sees what is stored.
QString FormatLookupValue(const QString& value, int format) {
    switch (format) {
    case fmt::Phone:
        return display::phone(value);
    case fmt::Date: {
        // An empty date stays an empty cell and is not passed to the conversion.
        if (value.isEmpty())
            return value;
        const auto dt = conv::toDateTime(value);
        // The month comes first: a value read as 5 March 2024 shows as 03/05/2024.
        return dt ? conv::formatDate(*dt, QStringLiteral("MM/dd/yyyy")) : value;
    }
    case fmt::ZipCode:
        return display::zipCodeSplit(value);
    case fmt::SocialSecurity:
        return display::socialSecurity(value);
    case fmt::YesNo:
        // Only "1", with or without blanks around it, counts as yes. Everything else shows "No",
        // an empty value included.
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("Yes") : QStringLiteral("No");
    case fmt::Currency: {
        if (value.isEmpty())
            return value;
        const auto number = conv::parseNumber(value);
        return number ? conv::formatCurrency(*number) : value;
    }
    // Text and Number land here, as does an unknown format code: the value is shown unchanged.
    default:
        return value;
    }
}

// SetuplstLookup passes this text along with the column's width when it adds the column.
QString WidestLookupValue(int format) {
    switch (format) {
    case fmt::Phone:
    case fmt::ZipCode:
    case fmt::SocialSecurity:
        // Sends ten zeros for a telephone and nine for a zip code or social security number
        // through the same formatting as real cells, so that the separators count in the width and
        // a change of the display pattern is followed here too.
        return FormatLookupValue(QStringLiteral("0000000000").left(format == fmt::Phone ? 10 : 9), format);
    case fmt::Date:
        return QStringLiteral("00/00/0000");
    case fmt::YesNo:
        // The longer of the two texts such a column can show.
        return QStringLiteral("Yes");
    // Text, Number and Currency have no fixed longest text, so the width given in the table has to
    // do.
    default:
        return {};
    }
}
