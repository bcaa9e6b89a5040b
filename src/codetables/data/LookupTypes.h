#pragma once

#include "services/JetUtilities.h"

#include <QString>
#include <QVector>

// The lookup types: for each table the lookup dialog can search, its title, its columns and how
// they show, its search fields and the columns that follow the key in the result.

// Values of `WhichTable`.
namespace LookupFile {
inline constexpr int GeneralContact = 0;
inline constexpr int People = 1;
inline constexpr int Pharmacy = 2;
inline constexpr int User = 3;
inline constexpr int ReferralSource = 4;
inline constexpr int RespParty = 5;
inline constexpr int Employer = 6;
inline constexpr int Insurance = 7;
inline constexpr int Physician = 8;
inline constexpr int Hospital = 9;
inline constexpr int Medication = 10;
} // namespace LookupFile

// How a cell shows its value.
namespace LookupFormat {
inline constexpr int Text = 0;
inline constexpr int Phone = 1;
inline constexpr int Number = 2;
inline constexpr int Date = 3;
inline constexpr int ZipCode = 4;
inline constexpr int SocialSecurity = 5;
inline constexpr int YesNo = 6; // never offered as a search field
inline constexpr int Currency = 7;
} // namespace LookupFormat

// One list column of a lookup type.
struct LookupColumn {
    LookupField field; // "Table.Column", header caption, data type
    int width = 0;     // twips
    int format = LookupFormat::Text;
};

struct LookupType {
    int file = -1;
    QString title; // the dialog's caption before " By " and the search field
    QString from;  // the table as the statement names it ("People", "[User]")
    QString table; // the same table as the file and the field names spell it ("User")
    QString where; // the type's own condition, program text; "" for every type
    // Conditions that belong to the type rather than to the search: rows it never lists (the
    // blank person) and the column that marks removed rows. Both are program text.
    QString fixedCondition;
    QString activeField;
    QVector<LookupColumn> columns; // display order; column 0 is the key
    QVector<int> alignments;       // per column when given; no type gives them
    int defaultSearchField = 0;    // the search field when the lookup is alphabetic
    int keySearchField = 0;        // otherwise
    QVector<int> returnColumns;    // column indexes whose cells follow the key in the result
};

// Every lookup type, in the order of their numbers.
const QVector<LookupType>& LookupTypes();
// The type with that number, or nullptr for a number outside the table.
const LookupType* FindLookupType(int whichTable);

// The text a list cell shows for `value` under `format`.
QString FormatLookupValue(const QString& value, int format);
// The widest text a column of this format shows ("(000) 000-0000"); "" for free text.
QString WidestLookupValue(int format);
