/*
 * Turns a person, a category or type and a range of days into selection text in the report formula
 * language, and builds the captions and titles that go with the reports. Nothing is kept between
 * calls: the lists are fixed, and the two functions that need a person's name read it from the
 * connection passed in. Conditions that follow another one begin with " And ", while those that
 * stand alone do not, because the pieces are joined as plain text. FormulaStringValue goes the
 * other way and takes the text back out of a string literal.
 */
#include "PrintSelections.h"

#include "ReportEngineRoutines.h"

#include "platform/database/Recordset.h"
#include "services/JetUtilities.h"

using platform::db::Connection;
using platform::db::Recordset;

namespace {

// The leading " And " is needed because SetReportSelections appends this straight after the
// person's condition, as in "{People.ID} = 12 And {@DateEnded} = ''".
const QString ActiveMedications = QStringLiteral(" And {@DateEnded} = ''");
const QString YesAnswers = QStringLiteral(" And {MedicalHistory.Response} = 1");

// Matches by the words of the list item, with case: "Active Medications Record" and "Medications
// Listing - Active" pass, "All Medications Record" does not.
bool activeMedications(const QString& itemText) {
    return itemText.contains(QLatin1String("Medications")) && itemText.contains(QLatin1String("Active"));
}

// A code in a selection: a single-quoted literal with its quotes doubled.
QString codeLiteral(const QString& code) {
    return FormulaStringLiteral(code, u'\'');
}

// "<field> = <day>" or "<field> in <first> To <last>".
QString dateCondition(const QString& field, const QDate& first, const QDate& last) {
    // DateValue leaves out the time of day, so an entry made at 15:30 still counts for its day and
    // the last day of a range is included whole.
    const QString term = QStringLiteral("DateValue(") + field + u')';
    if (first == last)
        return term + QStringLiteral(" = ") + FormulaDateTerm(first);
    return term + QStringLiteral(" in ") + FormulaDateTerm(first) + QStringLiteral(" To ") +
           FormulaDateTerm(last);
}

} // namespace

const QVector<PrintListItem>& ListingReports() {
    // Two items may share a report and differ in their text alone. The extra selection is worked
    // out from that text, so rewording an item can change what it prints.
    static const QVector<PrintListItem> items = {
        {QStringLiteral("Record Face Sheet"), QStringLiteral("lisFaceSheet")},
        {QStringLiteral("Record Face Sheet With Notes"), QStringLiteral("lisFaceSheet")},
        {QStringLiteral("Medications Listing - All"), QStringLiteral("lisMedications")},
        {QStringLiteral("Medications Listing - Active"), QStringLiteral("lisMedications")},
    };
    return items;
}

const QVector<PrintListItem>& FormReports() {
    // The words "Active", "Medications" and " - Yes" in these texts are read by
    // FormExtraSelection; keep them when a text is changed.
    static const QVector<PrintListItem> items = {
        {QStringLiteral("Personal Information"), QStringLiteral("PersonalInformation")},
        {QStringLiteral("Family Medical History"), QStringLiteral("FamilyMedical")},
        {QStringLiteral("Family Contacts"), QStringLiteral("FamilyContact")},
        {QStringLiteral("Insurance Information"), QStringLiteral("Insurance")},
        {QStringLiteral("Physicians Record"), QStringLiteral("Doctor")},
        {QStringLiteral("Doctors Office Visits"), QStringLiteral("OfficeVisit")},
        {QStringLiteral("Active Medications Record"), QStringLiteral("Medications")},
        {QStringLiteral("All Medications Record"), QStringLiteral("Medications")},
        {QStringLiteral("Hospitalization Record"), QStringLiteral("Hospital")},
        {QStringLiteral("Special Contacts"), QStringLiteral("SpecialContacts")},
        {QStringLiteral("Medical History Check-List"), QStringLiteral("MedicalHistory")},
        {QStringLiteral("Medical History Check-List - Yes"), QStringLiteral("MedicalHistory")},
    };
    return items;
}

QString ListingExtraSelection(const QString& itemText) {
    return activeMedications(itemText) ? ActiveMedications : QString();
}

QString FormExtraSelection(const QString& itemText) {
    if (activeMedications(itemText))
        return ActiveMedications;
    if (itemText.contains(QLatin1String(" - Yes")))
        return YesAnswers;
    return {};
}

QString PrintChooserCaption(Connection& connection, int peopleID) {
    // Blank forms belong to no person, so this returns before the database is asked.
    if (peopleID < 1)
        return QStringLiteral("Printing Blank Forms: ");
    Recordset rs(connection, QStringLiteral("Select FirstName, LastName From People Where ID = ?"),
                 {peopleID});
    const QString caption = QStringLiteral("Printing Forms: ") +
                            NullToString(rs.value(QStringLiteral("LastName"))) + QStringLiteral(", ") +
                            NullToString(rs.value(QStringLiteral("FirstName")));
    return caption + QStringLiteral(" (ID# ") + QString::number(peopleID) + u')';
}

QString DocumentTitle(Connection& connection, const QString& formTitle, long peopleID) {
    // Checked before the query, so a title can still be given when no database is open.
    if (peopleID < 1 || !connection.isOpen())
        return formTitle;
    Recordset rs(connection, QStringLiteral("Select FirstName, LastName From People Where ID = ?"),
                 {qlonglong(peopleID)});
    if (rs.eof())
        return formTitle;
    // Empty names are left out before joining, so a person with just the first name Ben gives
    // "Record Face Sheet - Ben" without a stray comma.
    QStringList names;
    for (const QString& column : {QStringLiteral("LastName"), QStringLiteral("FirstName")})
        if (const QString name = NullToString(rs.value(column)).simplified(); !name.isEmpty())
            names << name;
    return names.isEmpty() ? formTitle : formTitle + QStringLiteral(" - ") + names.join(QStringLiteral(", "));
}

std::optional<QString> FormulaStringValue(const QString& formula) {
    const QString text = formula.trimmed();
    // A single quote character would otherwise pass as both the opening and the closing quote.
    if (text.size() < 2)
        return std::nullopt;
    const QChar quote = text.front();
    if ((quote != u'"' && quote != u'\'') || text.back() != quote)
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    // Inside, the quote only doubled: a lone one would end the literal.
    QString value;
    // 'It''s' gives It's. "A" + "B" also begins and ends with a quote, but the quote after A is
    // followed by a space, so it is refused as more than one literal.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == quote) {
            if (i + 1 >= inner.size() || inner.at(i + 1) != quote)
                return std::nullopt;
            // Skips the first quote of the pair, so that one quote is added to the value.
            ++i;
        }
        value += inner.at(i);
    }
    return value;
}

QString FormulaDateTerm(const QDate& date) {
    return QStringLiteral("Date(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
}

QString CaseNotesSelection(long peopleID, const QString& category, bool allDates, const QDate& first,
                           const QDate& last) {
    // The person's condition is present in each selection, which lets the later ones start with "
    // And ". Person 12, category Lab and 8 March 2011 as both ends give {CaseNote.PeopleID} = 12
    // And {CaseNote.Category} = 'Lab' And DateValue({CaseNote.NoteDate}) = Date(2011,3,8).
    QString selection = QStringLiteral("{CaseNote.PeopleID} = ") + QString::number(peopleID);
    if (category != AllEntries)
        selection += QStringLiteral(" And {CaseNote.Category} = ") + codeLiteral(category);
    if (!allDates)
        selection +=
            QStringLiteral(" And ") + dateCondition(QStringLiteral("{CaseNote.NoteDate}"), first, last);
    return selection;
}

QString ErrorLogSelection(bool allDates, const QDate& first, const QDate& last) {
    if (allDates)
        return {};
    // No " And " in front: SetReportSelections puts no person's condition before the selection of
    // errorlog.rpt.
    return dateCondition(QStringLiteral("{ErrorLog.DateEntered}"), first, last);
}

QString GeneralContactsSelection(const QString& type) {
    if (type == AllEntries)
        return {};
    return QStringLiteral(" {GeneralContact.GeneralContactType} = ") + codeLiteral(type);
}

QString GeneralContactsFilterLabel(const QString& type) {
    if (type == AllEntries)
        return {};
    // This is text to be read, not a formula, so a quote in the type is left single here;
    // PrintReport makes the literal when it sets the report's filter formula.
    return QStringLiteral("Type Is Equal To '") + type + u'\'';
}
