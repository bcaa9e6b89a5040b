// The sixteen report files printed to PDF through PrintReport from a record whose every printed
// field holds a long or multi-line value (a note of 60,000 characters among them): no two objects
// overlap on any page, nothing is drawn outside the printable area, no text is cut off, every page
// of a person's form names the person, and every value is in the PDF's text.
//
// KV_REPORT_PDF_DIR=<folder> keeps the PDF files there, to look at them.
#include "RealReports.h"
#include "platform/printengine/ReportEngine.h"
#include "printing/ReportDriver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using platform::printengine::PageItem;
using platform::printengine::PageModel;

namespace {

// Distinct words, so that finding them in order in the PDF's text says the value is there.
QString words(const QString& stem, int count, int perParagraph = 0) {
    // Words are the stem plus a five-digit number, and a paragraph break follows each
    // perParagraph-th word but not the last. With 40 words and 12 to a paragraph the breaks come
    // after words 12, 24 and 36. A perParagraph of 0 gives one unbroken paragraph.
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        // The fixed width matters to appearsInOrder, which takes a PDF word that begins the wanted
        // one for its first piece. Unpadded, "ch1" would pass for the start of "ch10"; as
        // "ch00001" and "ch00010" neither begins the other.
        out << stem + QString::number(i).rightJustified(5, u'0');
        if (perParagraph > 0 && i % perParagraph == 0 && i < count)
            out.last() += QStringLiteral("\r\n");
    }
    // The join also puts a space after a line break, so the replace takes it out again and a
    // paragraph does not start with a blank.
    return out.join(u' ').replace(QStringLiteral("\r\n "), QStringLiteral("\r\n"));
}

// A word too long for any column: it may break at the edge.
const QString LongWord = QStringLiteral("Unbroken") + QString(240, u'x') + QStringLiteral("End");

// The first part is 32,043 characters, LongWord with its space adds 252, and the second part with
// its space 27,248: 59,543 in all, so left() trims nothing as long as the counts stay as they are.
// LongWord goes in before cn02000, in the middle of the running text. It has to be defined above
// this constant, because namespace-scope objects in one source file are initialized in the order
// they are written.
const QString HugeNote = [] {
    QString note = words(QStringLiteral("cn"), 4000, 90);
    note.insert(note.indexOf(QStringLiteral("cn02000")), LongWord + u' ');
    note += u' ' + words(QStringLiteral("cm"), 3400, 70);
    return note.left(60000);
}();

// A column of a fixture row; `printed` is how the report shows the value ("" for as stored, a
// date as MM/dd/yyyy), `stored` columns are only stored.
struct Cell {
    QString column;
    QVariant value;
    QString printed = {};
    // Such a column is still inserted into the database, but it neither counts as filled nor is
    // looked for in the PDF. Keys, order numbers and status flags are marked this way.
    bool stored = false;
};
// One record to insert into one table. The same rows are later the list of values to look for, so
// what goes into the database and what is expected on paper cannot drift apart.
struct Row {
    QString table;
    QVector<Cell> cells;
    QStringList notIn = {}; // reports that leave the row out by design
};

// Last name first, then the first and middle names, made of the same words as the People row in
// fixtureRows. A change to the name there has to be made here too. The comma after Smythe does not
// matter, since tokens() drops it on both sides.
const QString Person = QStringLiteral("Fitzgerald-Montgomery Smythe, Anne-Marie Genevieve Louisa Quinn");

// The list is built anew on each call: once to fill the database, once for the check of printed
// fields, and once for each report printed. Rows that belong to a person carry ID 12. The long
// notes use a different stem for each row (ch, al, im and so on), so a note found in the PDF
// cannot be mistaken for that of another row.
QVector<Row> fixtureRows() {
    // Short paragraphs of twelve words put several hard line breaks into most notes, so the layout
    // has to grow with breaks as well as with wrapped lines.
    const auto memo = [](const QString& stem, int count) { return words(stem, count, 12); };
    return {
        {"People",
         {{"ID", 12, {}, true},
          {"UserID", "Pat", {}, true},
          {"FirstName", "Anne-Marie Genevieve Louisa"},
          {"MiddleName", "Quinn"},
          {"LastName", "Fitzgerald-Montgomery Smythe"},
          {"Address",
           "1234 North Riverside Parkway Building C Suite 1200 Attention Accounts Receivable Floor 12"},
          {"City", "South Saint Paul Heights West"},
          {"State", "MN"},
          {"Zip", "550751234", "55075-1234"},
          {"Phone", "6515550143", "(651) 555-0143"},
          {"Cell", "6515550199", "(651) 555-0199"},
          {"BirthDate", "1950-04-02 00:00:00"},
          {"BirthPlace",
           "Saint Mary's Hospital of the Immaculate Conception Rochester Olmsted County Minnesota"},
          {"SpouseName", "Bartholomew Alexander Fitzgerald-Montgomery Smythe the Third Esquire Retired"},
          {"SS", "123456789", "123-45-6789"},
          {"ServiceBranch", "United States Coast Guard Reserve Third District Auxiliary Flotilla Forty-Two"},
          {"ServiceDischargeDate", "1975-06-30 00:00:00"},
          {"ServiceVeteran", 0, {}, true},
          {"BloodType", "AB+"},
          {"Gender", "F"},
          {"Ethnic", "PACIFIC ISLANDER"},
          {"Religion", "EASTERN ORTHODOX CATHOLIC"},
          {"Height", "5 ft 11 in"},
          {"Weight", "172 pounds"}}},
        {"Child",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"Name", "Theodore Maximilian Fitzgerald-Montgomery Smythe Junior of Saint Paul Heights"},
          {"BirthDate", "1975-06-01 00:00:00"},
          {"Note", memo("ch", 40)}}},
        {"CaseEmployer",
         {{"PeopleID", 12, {}, true},
          {"Company", "Northern Lakes Regional Freight Consolidated Inc"},
          {"Address", "4400 Industrial Boulevard Dock Entrance Seven Loading Zone B"},
          {"CityStateZip", "Saint Cloud Minnesota 56301-4455 Central"},
          {"Phone", "3205550111", "(320) 555-0111"},
          {"Contact", "Harriet Wilhelmina Oyelaran-Bjornstad HR"},
          {"DateStarted", "1970-01-05 00:00:00"},
          {"DateLeft", "1998-12-31 00:00:00"}}},
        {"CaseAllergy",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"AllergyCode", "PENICILLIN AND RELATED DRUGS"},
          {"AllergyType", "DRUG REACTION SEVERE"},
          {"Note", memo("al", 60)}}},
        {"CaseImmunization",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"ImmunizationCode", "TETANUS DIPHTHERIA PERTUSSIS"},
          {"DateGiven", "2009-10-01 00:00:00"},
          {"NextDate", "2019-10-01 00:00:00"},
          {"Note", memo("im", 30)}}},
        {"CaseAssistiveItem",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"AssistiveItemCode", "WHEELCHAIR WITH ELEVATING LEGS"},
          {"Note", memo("as", 50)}}},
        {"FamilyMedical",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"FamilyRelation", "MATERNAL GRANDMOTHER"},
          {"Name", "Wilhelmina Josephine Oyelaran"},
          {"HealthStatus", "DECEASED AFTER LONG ILLNESS"},
          {"LivedTo", "101"},
          {"DiedOf", "CONGESTIVE HEART FAILURE AGED"},
          {"Other", "OSTEOPOROSIS AND GLAUCOMA BOTH"},
          {"Arthritis", "Yes"},
          {"Cancer", "No"},
          {"Diabetes", "Yes"},
          {"Heart", "Yes"},
          {"Lung", "No"},
          {"Mental", "No"},
          {"Stroke", "Unk"},
          {"Alzheimers", "Yes"},
          {"Note", memo("fm", 120)}}},
        {"CaseInsurance",
         {{"PeopleID", 12, {}, true},
          {"Company", "Blue Harbor Mutual Life and Casualty Assurance Co"},
          {"Address", "PO Box 998877 Claims Processing Center Department of Member Services Mail Stop 44-B"},
          {"CityStateZip", "Minneapolis Minnesota 55402-9988 Claims"},
          {"Phone", "8005550199", "(800) 555-0199"},
          {"Fax", "8005550198", "(800) 555-0198"},
          {"Agent", "Cornelius Bartholomew Vanderhoeven-Okonkwo Senior Account Representative North Region"},
          {"PolicyNumber", "POL-2011-778-44519-A-REV-03"},
          {"GroupNumber", "GRP-55012-EMPLOYER-PLAN-B"},
          {"Beneficiary", "Theodore Maximilian Fitzgerald-Montgomery Smythe Junior and Estate Trust"},
          {"Relationship", "Son and Trustee of the Fitzgerald-Montgomery Family Revocable Living Trust"},
          {"Note", memo("in", 90)}}},
        {"FamilyContact",
         {{"PeopleID", 12, {}, true},
          {"Order", 0, {}, true},
          {"Relationship", "GRANDSON IN LAW"},
          {"Name",
           "Bartholomew Oyelaran-Fitzgerald of the Northern Lakes Freight Consolidated Dispatch Office"},
          {"Address",
           "77 Lakeshore Drive Apartment 4-C Rear Entrance Behind the Old Boathouse and Ferry Dock"},
          {"City", "Grand Marais Harbor Township"},
          {"State", "MN"},
          {"Zip", "556040077", "55604-0077"},
          {"Home", "2185550123", "(218) 555-0123"},
          {"Office", "2185550124", "(218) 555-0124"},
          {"Cellular", "2185550125", "(218) 555-0125"},
          {"Pager", "2185550126", "(218) 555-0126"},
          {"Note", memo("fc", 80)}}},
        {"CasePhysician",
         {{"PeopleID", 12, {}, true},
          {"Practice", "Lakeshore Family and Internal Medicine Associates"},
          {"Address", "900 Medical Center Drive Professional Building Two Suite 310 Second Floor East Wing"},
          {"CityStateZip", "Duluth Minnesota 55805-1700 Medical District"},
          {"Phone", "2185550777", "(218) 555-0777"},
          {"Fax", "2185550778", "(218) 555-0778"},
          {"Name", "Dr. Evangeline Aurelia Nakamura-Lindqvist MD FACP Board Certified Internal Medicine"},
          {"SpecialtyType", "OBSTETRICS AND GYNECOLOGY"},
          {"Note", memo("ph", 70)}}},
        {"CaseOfficeVisit",
         {{"PeopleID", 12, {}, true},
          {"Practice", "Lakeshore Family and Internal Medicine Associates"},
          {"Physician", "Dr. Evangeline Nakamura-Lindqvist MD FACP Duluth"},
          {"VisitDate", "2011-03-08 00:00:00"},
          {"FollowupDate", "2011-09-08 00:00:00"},
          {"Note", memo("ov", 200)}}},
        {"CaseHospital",
         {{"PeopleID", 12, {}, true},
          {"Hospital",
           "Saint Mary's Medical Center Essentia Health Cardiac Intensive Care and Surgical Recovery"},
          {"Contact", "Charge Nurse Philippa Oduya-Hendricksen RN BSN"},
          {"Physician", "Dr. Ignatius Castellanos-Whitfield Cardiology"},
          {"Address", "407 East Third Street Main Hospital Tower Admissions Entrance Near Parking Ramp C"},
          {"CityStateZip", "Duluth Minnesota 55805-1950 Downtown"},
          {"Phone", "2185550850", "(218) 555-0850"},
          {"Fax", "2185550851", "(218) 555-0851"},
          {"AdmitDate", "2010-02-01 00:00:00"},
          {"ReleaseDate", "2010-02-05 00:00:00"},
          {"Note", memo("ho", 110)}}},
        {"CaseMedication",
         {{"PeopleID", 12, {}, true},
          {"Medication", "Hydroxychloroquine Sulfate Extended Release Tablet"},
          {"Generic", "Hydroxychloroquine-Sulfate-ER/Plaquenil Generic"},
          {"Physician",
           "Dr. Evangeline Aurelia Nakamura-Lindqvist MD FACP Lakeshore Family and Internal Medicine"},
          {"Dosage", "200 mg twice daily"},
          {"Schedule", "Morning and evening"},
          {"Refills", "5 remaining of 12"},
          {"Pharmacy",
           "Corner Drug and Compounding Pharmacy of South Saint Paul Heights West Main Street Branch"},
          {"DateStarted", "2010-01-01 00:00:00"},
          {"Note", memo("md", 60)}}},
        {"CaseMedication",
         {{"PeopleID", 12, {}, true},
          {"Medication", "Amoxicillin Clavulanate Potassium Chewable Tabs"},
          {"Generic", "Augmentin-Chewable/Amoxicillin-Clavulanate Gen"},
          {"Dosage", "875 mg every 12 hrs"},
          {"Schedule", "With food ten days"},
          {"DateStarted", "2010-05-01 00:00:00"},
          {"DateEnded", "2010-05-10 00:00:00"},
          {"Note", memo("me", 20)}},
         {"lisFaceSheet.rpt"}},
        {"SpecialContact",
         {{"PeopleID", 12, {}, true},
          {"Order", 1, {}, true},
          {"Category", "PHARMACY"},
          {"Name",
           "Corner Drug and Compounding Pharmacy of South Saint Paul Heights West Main Street Branch"},
          {"Phone", "6515550155", "(651) 555-0155"},
          {"Note", memo("sc", 40)}}},
        {"Note",
         {{"PeopleID", 12, {}, true}, {"SystemType", "MHGeneral", {}, true}, {"Note", memo("mh", 80)}}},
        {"CaseNote",
         {{"PeopleID", 12, {}, true},
          {"Category", "GENERAL CORRESPONDENCE"},
          {"NoteDate", "2011-03-08 00:00:00"},
          {"DateEntered", "2011-03-08 10:00:00", "03/08/2011"},
          {"EnteredUserID", "PMONTGOMERY"},
          {"Status", 1, {}, true},
          {"Note", HugeNote}}},
        {"CaseNote",
         {{"PeopleID", 12, {}, true},
          {"Category", "MEDICATION REVIEW"},
          {"NoteDate", "2011-04-09 00:00:00"},
          {"DateEntered", "2011-04-09 10:00:00", "04/09/2011"},
          {"EnteredUserID", "NURSEHARTWELL"},
          {"Status", 1, {}, true},
          {"Note", memo("nt", 150)}}},
        {"ToDoList",
         {{"UserID", "Pat", {}, true},
          {"PeopleID", 12, {}, true},
          {"ToDoDate", "2011-03-10 00:00:00", "Thursday, March 10, 2011"},
          {"ToDoStart", "1899-12-30 14:30:00", "02:30 PM"},
          {"Duration", 90, "1 hr 30 mn"},
          {"Type", "APPOINTMENT"},
          {"Description", words(QStringLiteral("td"), 2500, 40)},
          {"DateClosed", "2011-03-11 00:00:00"}}},
        {"ErrorLog",
         {{"UserID", "PMONTGOMER"},
          {"ComputerName", "FRONT-DESK-COMPUTER2"},
          {"KVPVersion", "10.245.3.1"},
          {"SubName", "forRecords.comlvMedicationUpdate_Click"},
          {"ErrorNumber", 3022},
          {"ErrorDescription", memo("er", 160)},
          {"DateEntered", "2011-03-08 14:05:00", "03/08/2011 02:05 PM"}}},
        {"GeneralContact",
         {{"Company", "Harbor Supply and Medical Equipment Rental Company"},
          {"FirstName", "Maximilian Josephus"},
          {"LastName", "Oyelaran-Bjornstad Fitzgerald"},
          {"Address", "1200 Harbor Industrial Parkway Warehouse District Unit 14 Rear Loading Dock Door 7"},
          {"Address2", "Attention Medical Equipment Returns and Repairs Department Second Floor Office"},
          {"City", "Two Harbors Township North"},
          {"State", "MN"},
          {"Zip", "556160001", "55616-0001"},
          {"Phone", "2185550188", "(218) 555-0188"},
          {"PhoneExt", "1234567", "x1234567"},
          {"Fax", "2185550189", "(218) 555-0189"},
          {"Cell", "2185550190", "(218) 555-0190"},
          {"Other", "2185550191", "(218) 555-0191"},
          {"OtherExt", "7654321", "x7654321"},
          {"GeneralContactType", "MEDICAL EQUIPMENT SUPPLIER"},
          {"Email", "max.oyelaran-bjornstad@harborsupply-rental.com"},
          {"Note", words(QStringLiteral("gc"), 2400, 60)}}},
    };
}

// How a value prints.
QString printedForm(const Cell& c) {
    // A given form wins over the date rule below. Phone numbers, zip codes and times need one,
    // because their stored text differs from the printed text in ways this function does not work
    // out.
    if (!c.printed.isEmpty())
        return c.printed;
    const QString v = c.value.toString();
    // Only a timestamp at exactly midnight counts as a plain date: "1950-04-02 00:00:00" becomes
    // "04/02/1950". One such as "2011-03-08 10:00:00" does not match and would be expected as
    // stored, which is why those cells state their printed form.
    static const QRegularExpression date(QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d) 00:00:00$"));
    const auto m = date.match(v);
    return m.hasMatch() ? m.captured(2) + u'/' + m.captured(3) + u'/' + m.captured(1) : v;
}

// Runs once, before any report is printed. Besides the fixture rows it adds records that must stay
// out of the prints; their texts are looked for, and must be absent, after each report with
// values.
void insertFixture(platform::db::Connection& db) {
    for (const Row& row : fixtureRows()) {
        QStringList columns, marks;
        QVariantList values;
        for (const Cell& c : row.cells) {
            // The brackets are needed because some columns, such as Order, are SQL keywords.
            columns << u'[' + c.column + u']';
            marks << QStringLiteral("?");
            values << c.value;
        }
        // The values are bound to the question marks and not written into the statement, so an
        // apostrophe as in "Saint Mary's" needs no escaping. Columns, marks and values are filled
        // in the same loop and so stay in step.
        db.execute(QStringLiteral("Insert Into [%1] (%2) Values (%3)")
                       .arg(row.table, columns.join(u','), marks.join(u',')),
                   values);
    }
    // A removed note and a removed contact never print; a second person's rows neither.
    db.execute(
        QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
                       "Values (12, 'GENERAL', '2011-03-09 00:00:00', 'RemovedNoteText', 'Pat', 0)"));
    // The last name and the medication of person 13 both begin with "Otherperson", so one search
    // of the PDF text finds either of them if a report picks up the wrong person's rows.
    db.execute(
        QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName) Values (13, 'Pat', 'Otto', "
                       "'Otherperson')"));
    db.execute(
        QStringLiteral("Insert Into CaseMedication (PeopleID, Medication) Values (13, 'OtherpersonDrug')"));
    // One answer for each code whose SystemType begins with MH. The remainder spreads the answers
    // over 0, 1 and 2: an ID of 7 gives 1, 8 gives 2 and 9 gives 0. The code OTHER gets 1 whatever
    // its ID.
    db.execute(QStringLiteral(
        "Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Select 12, ID, "
        "Case When Code = 'OTHER' Then 1 Else ID % 3 End From CodeTable Where SystemType Like 'MH%'"));
}

// The fields a report file prints, as "Table.Column", from its field objects and its subreports'.
QSet<QString> printedColumns(const QString& path) {
    // The report files are read as JSON. A file that cannot be opened or parsed gives an empty
    // set, and the print test then fails on its count of checked values.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QSet<QString> out;
    // Matches a table alias and a column in braces, with or without blanks around them, as in "{
    // People.City }". Anything in braces that is not two plain words joined by a dot is passed
    // over.
    static const QRegularExpression field(QStringLiteral("\\{\\s*(\\w+)\\s*\\.\\s*(\\w+)\\s*\\}"));
    // A std::function and not auto, because the walk calls itself for the subreports and a lambda
    // held in auto cannot name itself in its own body.
    std::function<void(const QJsonObject&)> walkReport = [&](const QJsonObject& report) {
        // Aliases belong to one report, so a subreport starts with a map of its own. They are
        // matched without regard to case. An alias that is not listed resolves to an empty table
        // name, and the resulting ".City" would then show up as a field the fixture does not fill.
        QHash<QString, QString> tables;
        for (const QJsonValue& t : report.value(QStringLiteral("tables")).toArray())
            tables.insert(t[QStringLiteral("alias")].toString().toLower(),
                          t[QStringLiteral("table")].toString());
        const auto walkSections = [&](const QJsonArray& sections) {
            for (const QJsonValue& s : sections)
                for (const QJsonValue& o : s[QStringLiteral("objects")].toArray()) {
                    if (o[QStringLiteral("type")].toString() != u"field")
                        continue;
                    // An expression can join several columns, and each of them is collected.
                    auto it = field.globalMatch(o[QStringLiteral("expression")].toString());
                    while (it.hasNext()) {
                        const auto m = it.next();
                        out.insert(tables.value(m.captured(1).toLower()) + u'.' + m.captured(2));
                    }
                }
        };
        const QJsonObject areas = report.value(QStringLiteral("areas")).toObject();
        for (const QString& area : areas.keys())
            walkSections(areas.value(area).toArray());
        // A group keeps its header and footer sections outside the areas, so they are walked
        // separately with the same function.
        for (const QJsonValue& g : report.value(QStringLiteral("groups")).toArray()) {
            walkSections(g[QStringLiteral("header")].toArray());
            walkSections(g[QStringLiteral("footer")].toArray());
        }
        // The definition of a subreport is nested whole under "report" and has the same shape as
        // the outer one, to any depth.
        for (const QJsonValue& sub : report.value(QStringLiteral("subreports")).toArray())
            walkReport(sub[QStringLiteral("report")].toObject());
    };
    walkReport(QJsonDocument::fromJson(f.readAll()).object());
    return out;
}

QString pdfText(const QString& path) {
    // The -layout option keeps text where it stands on the page, and the lone dash sends it to
    // standard output. If the tool is not installed or takes longer than a minute, the text comes
    // back empty or short and the searches for the values fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    // The KC normalization turns ligature characters such as a single "fi" back into separate
    // letters and a no-break space into a plain one, so that words compare equal to the fixture's.
    // Form feeds survive it, and the page split depends on them.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The words of a text; a comma that a formatted name or address puts after a word is no part of it.
QStringList tokens(const QString& text) {
    // A form feed counts as white space here, so the last word of one page and the first of the
    // next stay separate and a value may run on over a page break.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList out = text.split(space, Qt::SkipEmptyParts);
    for (QString& word : out)
        if (word.size() > 1 && word.endsWith(u','))
            word.chop(1);
    return out;
}

// Whether the words of a value appear in the PDF's words in their order, near one another (text of
// other columns, page footers and headers may come between). A word may be broken over lines.
bool appearsInOrder(const QStringList& pdf, const QStringList& value, QString& missing) {
    // Counted in words of the PDF, not in characters. It has to be large enough to step over a
    // page footer, the next page's header and the neighboring columns, yet small enough that a
    // word missing here is not matched far away.
    constexpr int Near = 400;
    // The index just after the last word matched, so a word of the PDF is not used twice for one
    // value. The search does not go back: if the first word also stands earlier in the PDF, the
    // second must follow within reach of that earlier place. A value without words counts as
    // found.
    qsizetype at = 0;
    bool first = true;
    for (const QString& word : value) {
        bool found = false;
        // The first word may stand anywhere in the document; from the second on the search is held
        // to the next 400 words.
        const qsizetype end = first ? pdf.size() : std::min(pdf.size(), at + Near);
        for (qsizetype i = at; i < end && !found; ++i) {
            if (pdf[i] == word) {
                at = i + 1;
                found = true;
            } else if (word.startsWith(pdf[i])) {
                // The rest of the word on the following lines: whole, or in pieces.
                QString rest = word.mid(pdf[i].size());
                // The pieces of a broken word must lie near its first piece, so the limit is
                // counted from i and not from the previous word.
                const qsizetype end2 = std::min(pdf.size(), i + Near);
                qsizetype j = i + 1;
                while (!rest.isEmpty() && j < end2) {
                    // The whole remainder is tried before any piece of it. Take a word of 251
                    // letters printed as 100, 100 and 51: the first piece leaves 151, which is not
                    // found as one word, the second leaves 51, and that is found whole and ends
                    // the search.
                    const qsizetype whole = pdf.indexOf(rest, j);
                    if (whole >= 0 && whole < end2) {
                        rest.clear();
                        j = whole + 1;
                        break;
                    }
                    // Skips words from other columns until one begins the remainder. It must be
                    // shorter than the remainder, since one of equal length would be the whole,
                    // which was already looked for. So the remainder becomes empty only through
                    // the match of a last whole piece.
                    while (j < end2 && !(rest.startsWith(pdf[j]) && pdf[j].size() < rest.size()))
                        ++j;
                    if (j < end2)
                        rest = rest.mid(pdf[j++].size());
                }
                // If pieces ran out, nothing is moved: at keeps its value and the outer loop tries
                // the next PDF word as a start.
                if (rest.isEmpty()) {
                    at = j;
                    found = true;
                }
            }
        }
        if (!found) {
            // Set only on failure, to the first word that could not be placed; the caller puts it
            // into its message.
            missing = word;
            return false;
        }
        first = false;
    }
    return true;
}

// ---- Geometry ----

bool segmentCrosses(const QLineF& line, const QRectF& r) {
    // Liang-Barsky: does any part of the segment lie inside the open rectangle?
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    // One entry for each edge: left, right, top, bottom. With t running from 0 to 1 along the
    // segment, a point is within an edge when p * t <= q. For a line from (0,5) to (10,5) and a
    // rectangle from x 2 to 6 and y 0 to 10, the left edge gives -2 / -10 = 0.2 and the right edge
    // 6 / 10 = 0.6, so the part from 0.2 to 0.6 lies inside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line.x1() - r.left(), r.right() - line.x1(), line.y1() - r.top(),
                         r.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so dividing would fail. Lying on the edge or
        // beyond it rules out a crossing; lying within it leaves the decision to the other edges.
        if (p[i] == 0) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        // A negative p means the segment enters across this edge, which can only raise the start
        // of the inner part; a positive p means it leaves, which can only lower the end.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equality counts as no crossing, so a line that merely touches a corner is no fault.
        if (t0 >= t1)
            return false;
    }
    return true;
}

QString describe(const PageItem& item) {
    // Indexed by the number of the item's kind, so the names must stand in the order of the enum
    // in PageItem, and a new kind needs a name here.
    static const char* const kinds[] = {"text", "line", "box", "shade", "page number"};
    QString s = QString::fromLatin1(kinds[item.kind]);
    if (!item.lines.isEmpty())
        s += QStringLiteral(" \"%1\"").arg(item.lines.join(u' ').left(40));
    // An item drawn from right to left or from bottom to top has a negative width or height;
    // normalizing reports its real corner and size.
    const QRectF r = item.rect.normalized();
    return s + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Containment that holds for rules too (a rule has no height).
bool within(const QRectF& outer, const QRectF& inner) {
    // Edges that coincide count as inside. Both rectangles are expected to be normalized already.
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

// What is wrong with the laid-out pages, one line per fault.
QStringList layoutFaults(const PageModel& model, const QRectF& printable) {
    QStringList faults;
    // Half a unit of slack on each side, for rounding and for a rule that runs exactly along the
    // margin.
    const QRectF area = printable.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int p = 0; p < model.pages.size(); ++p) {
        const QVector<PageItem>& items = model.pages[p].items;
        // The list stops at 20 faults for the whole document, since one misplaced section can
        // collide with hundreds of items. Pages are numbered from 1 in the messages.
        const auto fault = [&](const QString& what) {
            if (faults.size() < 20)
                faults << QStringLiteral("page %1: %2").arg(p + 1).arg(what);
        };
        for (const PageItem& a : items) {
            // Shading lies behind other items on purpose, so neither its place nor its overlaps
            // are checked.
            if (a.kind == PageItem::Shade)
                continue;
            if (!within(area, a.rect.normalized()))
                fault(describe(a) + QStringLiteral(" lies outside the printable area"));
            // The flag comes from the layout engine. Text that was cut off still has a rectangle
            // of the proper size, so geometry alone would not show the loss.
            if (a.clipped)
                fault(describe(a) + QStringLiteral(" is cut off"));
            // Only a word longer than any column may break between letters.
            for (int line : a.wordCuts)
                if (!a.lines.value(line).contains(QStringLiteral("xxxxxxxxxx")))
                    fault(describe(a) + QStringLiteral(" breaks the word ") + a.lines.value(line));
        }
        // Each pair on a page is compared once, since j starts after i. The tests below therefore
        // have to give the same answer whichever item comes first.
        for (int i = 0; i < items.size(); ++i) {
            const PageItem& a = items[i];
            if (a.kind == PageItem::Shade)
                continue;
            const bool aText = a.kind == PageItem::Text || a.kind == PageItem::PageNumber;
            const QRectF ar = a.rect.normalized();
            for (int j = i + 1; j < items.size(); ++j) {
                const PageItem& b = items[j];
                if (b.kind == PageItem::Shade)
                    continue;
                const bool bText = b.kind == PageItem::Text || b.kind == PageItem::PageNumber;
                const QRectF br = b.rect.normalized();
                bool bad = false;
                if (aText && bText) {
                    // Both rectangles are shrunk by a quarter unit on each side, so neighbors may
                    // overlap by up to half a unit. Texts that end at 20 and start at 19.6 pass,
                    // as 19.75 lies before 19.85; a start at 19.4 gives 19.65 and is a fault.
                    bad = ar.adjusted(0.25, 0.25, -0.25, -0.25)
                              .intersects(br.adjusted(0.25, 0.25, -0.25, -0.25));
                } else if (a.kind == PageItem::Line && b.kind == PageItem::Line) {
                    bad = false; // rules may meet
                } else if (a.kind == PageItem::Line || b.kind == PageItem::Line) {
                    const PageItem& l = a.kind == PageItem::Line ? a : b;
                    // Text underlined closely or a box edge met by a rule is normal, so the other
                    // item is shrunk by half a unit first.
                    const QRectF other = (a.kind == PageItem::Line ? br : ar).adjusted(0.5, 0.5, -0.5, -0.5);
                    // An item no more than one unit wide or high has no area left after the
                    // shrinking and cannot be crossed. The line's own rectangle is used as it was
                    // stored, not normalized, because its corners are the end points and
                    // normalizing would change the slant of a line that rises.
                    bad = other.isValid() &&
                          segmentCrosses(QLineF(l.rect.topLeft(), l.rect.bottomRight()), other);
                } else {
                    // A box holds what lies in it; nothing may straddle its edge.
                    const bool inside = within(ar.adjusted(-0.5, -0.5, 0.5, 0.5), br) ||
                                        within(br.adjusted(-0.5, -0.5, 0.5, 0.5), ar);
                    // Reached when at least one of the two is a box and neither is a line. Holding
                    // works in either direction, and boxes side by side may share an edge; text
                    // from x 0 to 20 across a box that starts at 10 is a fault.
                    bad = !inside && ar.adjusted(0.25, 0.25, -0.25, -0.25)
                                         .intersects(br.adjusted(0.25, 0.25, -0.25, -0.25));
                }
                if (bad)
                    fault(describe(a) + QStringLiteral(" overlaps ") + describe(b));
            }
        }
    }
    return faults;
}

// The arguments of one PrintReport call. Where a selection is given it must let the fixture's rows
// through, or their values are reported as missing.
struct Print {
    const char* file;
    long peopleID;
    const char* selection;
    const char* title;
    bool personal; // names the person on every page
};

// The data functions hand out positions in this array, and the tests look the entry up again by
// that position. Adding an entry here is enough to have a report checked with values; the blank
// form follows if it is marked personal.
const Print AllPrints[] = {
    {"PersonalInformation.rpt", 12, "", "", true},
    {"FamilyMedical.rpt", 12, "", "", true},
    {"FamilyContact.rpt", 12, "", "", true},
    {"Insurance.rpt", 12, "", "", true},
    {"Doctor.rpt", 12, "", "", true},
    {"OfficeVisit.rpt", 12, "", "", true},
    {"Medications.rpt", 12, "", "", true},
    {"Hospital.rpt", 12, "", "", true},
    {"SpecialContacts.rpt", 12, "", "", true},
    {"MedicalHistory.rpt", 12, "", "", true},
    {"lisFaceSheet.rpt", 12, "", "Record Face Sheet With Notes", true},
    {"lisMedications.rpt", 12, "", "Medications Listing - All", true},
    {"ToDo.rpt", 12, "{ToDoList.Active} = 1", "", false},
    {"Note01.rpt", 12, "{CaseNote.PeopleID} = 12", "", true},
    {"ErrorLog.rpt", 0, "", "", false},
    {"GeneralContact01.rpt", -1, "", "", false},
};

} // namespace

// The database, the report files and the engine are set up once and shared by the tests. After
// each PrintReport call a test reads the message boxes shown and the engine's last run, so both
// must be looked at before the next print.
class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The expected texts are in US English form, such as "Thursday, March 10, 2011" and "02:30
        // PM", and must not depend on the settings of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_folder.installCompleteDatabase();
        insertFixture(m_folder.db());
        m_folder.db().close();
        testsupport::copyReportFiles(m_folder);
        // Without the variable the PDFs go to the temporary folder and vanish with it. Later
        // comparisons of m_pdfFolder with m_pdfs.path() tell whether the files are to be kept
        // under readable names.
        m_pdfFolder = qEnvironmentVariable("KV_REPORT_PDF_DIR", m_pdfs.path());
        m_engine = testsupport::installReportEngine(m_pdfFolder, QStringLiteral("Patricia Eleanor"),
                                                    QStringLiteral("Montgomery-Fitzgerald"));
    }
    void cleanupTestCase() {
        // The driver must let go of the engine before m_engine frees it along with the test
        // object.
        SetReportPrintEngine(nullptr);
        qunsetenv("KV_PRINTENGINE_PDF_DIR");
    }

    // Every value of the fixture is there to be printed: a field a report prints has a value.
    void theFixtureFillsEveryPrintedField() {
        // Guards the print test, which looks only for values the fixture has: a column added to a
        // report but not to the fixture would otherwise go unchecked there. It fails here until it
        // gets a cell or an entry in notValues.
        QSet<QString> filled;
        for (const Row& row : fixtureRows())
            for (const Cell& c : row.cells)
                if (!c.stored)
                    filled.insert(row.table + u'.' + c.column);
        // Shown as check marks, a code list's texts, or read only to decide what prints.
        const QSet<QString> notValues = {"People.ID",
                                         "People.ServiceVeteran",
                                         "MedicalHistory.Response",
                                         "CodeTable.Description",
                                         "CodeTable.SystemType",
                                         "GeneralContact.Active",
                                         "CaseNote.Status",
                                         "CaseMedication.DateEnded"};
        // The gaps of all reports are gathered first, so one run shows the complete list.
        QStringList missing;
        for (const Print& p : AllPrints)
            for (const QString& column : printedColumns(QStringLiteral(KV_REPORTS_DIR "/") + p.file))
                if (!filled.contains(column) && !notValues.contains(column))
                    missing << QStringLiteral("%1 %2").arg(p.file, column);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    void everyReportPrintsWholeAndApart_data() {
        QTest::addColumn<int>("index");
        // Rows are named after the report file, so one report can be run alone by giving the test
        // function and the file name on the command line.
        for (int i = 0; i < int(std::size(AllPrints)); ++i)
            QTest::newRow(AllPrints[i].file) << i;
    }
    void everyReportPrintsWholeAndApart() {
        QFETCH(int, index);
        const Print& print = AllPrints[index];
        // The list is shared by all rows, and a message left from an earlier report would fail
        // this one.
        m_folder.boxes.shown.clear();
        // Taken before printing, because the new PDF is found as the one name that was not there.
        // This also works in a kept folder that already holds files.
        const QStringList before = QDir(m_pdfFolder).entryList(QDir::Files, QDir::Name);
        PrintReport(session(), 0, QString::fromLatin1(print.file), print.peopleID,
                    QString::fromLatin1(print.selection), QString::fromLatin1(print.title), QString());
        QVERIFY2(m_folder.boxes.shown.isEmpty(), qPrintable(m_folder.boxes.texts().join(u'\n')));
        QStringList files = QDir(m_pdfFolder).entryList(QDir::Files, QDir::Name);
        for (const QString& f : before)
            files.removeOne(f);
        QCOMPARE(files.size(), 1);
        const QString pdfPath = QDir(m_pdfFolder).filePath(files.first());
        if (m_pdfFolder != m_pdfs.path())
            QFile::rename(
                pdfPath, QDir(m_pdfFolder).filePath(QString::fromLatin1(print.file).replace(".rpt", ".pdf")));
        const auto pages = m_engine->lastRun();
        // Checked before the pages are dereferenced below.
        QVERIFY(pages);

        // QRectF takes a width and a height, so the printable area runs from 36 to 576 across and
        // from 36 to 756 down. The same area applies to the blank forms.
        const QStringList faults = layoutFaults(*pages, QRectF(36, 36, 540, 720));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        const QString text =
            pdfText(m_pdfFolder != m_pdfs.path()
                        ? QDir(m_pdfFolder).filePath(QString::fromLatin1(print.file).replace(".rpt", ".pdf"))
                        : pdfPath);
        const QStringList pdf = tokens(text);
        // A report prints only part of the fixture, so its own field list decides which cells are
        // looked for.
        const QSet<QString> printed = printedColumns(QStringLiteral(KV_REPORTS_DIR "/") + print.file);
        int checked = 0;
        for (const Row& row : fixtureRows()) {
            if (row.notIn.contains(QString::fromLatin1(print.file)))
                continue;
            for (const Cell& c : row.cells) {
                if (c.stored || !printed.contains(row.table + u'.' + c.column))
                    continue;
                QString missing;
                QVERIFY2(appearsInOrder(pdf, tokens(printedForm(c)), missing),
                         qPrintable(QStringLiteral("%1.%2 is not whole in %3: \"%4\" is missing")
                                        .arg(row.table, c.column, QString::fromLatin1(print.file), missing)));
                // Counts the values really compared. Were the field list empty, for instance
                // because the report file could not be read, the loop would pass without testing
                // anything; the check on the count after the loop prevents that.
                ++checked;
            }
        }
        QVERIFY(checked > 0);
        QVERIFY(!text.contains(QStringLiteral("RemovedNoteText")));
        QVERIFY(!text.contains(QStringLiteral("Otherperson")));

        // A person's form says whose it is on every page.
        const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
        // pdftotext ends each page with a form feed, and the empty part after the last one is
        // dropped. A page without any text would be dropped as well, so the counts then differ and
        // the test fails.
        QCOMPARE(pageTexts.size(), pages->pages.size());
        // The personal flag is part of the loop condition, so for a listing that belongs to no one
        // person the loop ends at once. Each page is searched by itself, as a name on page 1 must
        // not count for page 2.
        for (int p = 0; print.personal && p < pageTexts.size(); ++p) {
            QString missing;
            QVERIFY2(appearsInOrder(tokens(pageTexts[p]), tokens(Person), missing),
                     qPrintable(QStringLiteral("page %1 does not name the person").arg(p + 1)));
        }
    }

    // The blank forms (person 0) print their ruled blocks apart and inside the page too.
    void blankFormsAreRuledApart_data() {
        QTest::addColumn<int>("index");
        // The reports not tied to a person have no blank form here, and Note01.rpt is left out
        // although it is personal.
        for (int i = 0; i < int(std::size(AllPrints)); ++i)
            if (AllPrints[i].personal && AllPrints[i].file != QLatin1String("Note01.rpt"))
                QTest::newRow(AllPrints[i].file) << i;
    }
    void blankFormsAreRuledApart() {
        QFETCH(int, index);
        const Print& print = AllPrints[index];
        m_folder.boxes.shown.clear();
        // The selection is left empty and no text is compared afterwards: what is tested is that
        // no message appears and that the layout has no faults.
        PrintReport(session(), 0, QString::fromLatin1(print.file), BlankPeopleID, QString(),
                    QString::fromLatin1(print.title), QString());
        QVERIFY2(m_folder.boxes.shown.isEmpty(), qPrintable(m_folder.boxes.texts().join(u'\n')));
        const QStringList faults = layoutFaults(*m_engine->lastRun(), QRectF(36, 36, 540, 720));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        if (m_pdfFolder != m_pdfs.path()) {
            const QStringList files =
                QDir(m_pdfFolder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
            // The "Blank-" prefix keeps the blank form apart from the filled one, which is kept
            // under the plain report name in the same folder.
            QFile::rename(QDir(m_pdfFolder).filePath(files.last()),
                          QDir(m_pdfFolder)
                              .filePath(QStringLiteral("Blank-") +
                                        QString::fromLatin1(print.file).replace(".rpt", ".pdf")));
        }
    }

private:
    // Members are destroyed in reverse order, so the engine goes first, while the temporary PDF
    // folder and the program folder still exist. Keep m_engine last.
    testsupport::ProgramFolder m_folder;
    QTemporaryDir m_pdfs;
    QString m_pdfFolder;
    std::unique_ptr<platform::printengine::ReportEngine> m_engine;
};

// Supplies main() with the application object and runs the private slots. The moc file has to be
// included at the end because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
