// The sixteen report files on the real engine: each opens, checks and prints to PDF through
// PrintReport from a database with one person's record, and the PDF holds what it should.
#include "RealReports.h"
#include "platform/database/Recordset.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/printengine/ReportEngine.h"
#include "printing/ReportDriver.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

const QStringList AllReports = {"PersonalInformation.rpt",
                                "FamilyMedical.rpt",
                                "FamilyContact.rpt",
                                "Insurance.rpt",
                                "Doctor.rpt",
                                "OfficeVisit.rpt",
                                "Medications.rpt",
                                "Hospital.rpt",
                                "SpecialContacts.rpt",
                                "MedicalHistory.rpt",
                                "lisFaceSheet.rpt",
                                "lisMedications.rpt",
                                "ToDo.rpt",
                                "Note01.rpt",
                                "ErrorLog.rpt",
                                "GeneralContact01.rpt"};

// Runs the pdftotext tool, where "-" sends the text to standard output and -layout keeps what
// stands on one printed line together. Pages end in a form feed, which
// everyFormNamesItsPersonWithoutRows splits on. If the tool cannot start, the result is an empty
// string, so the checks for present text fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Compatibility forms undo the ligatures ("fi") that the PDF's glyphs carry.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Person 12 with a row or two in every table the forms print.
void addPerson(platform::db::Connection& db) {
    const QStringList statements = {
        "Insert Into People (ID, UserID, FirstName, MiddleName, LastName, Address, City, State, Zip, Phone, "
        "BirthDate, BloodType, Gender, SS, ServiceVeteran) Values (12, 'Pat', 'Jane', 'Q', 'Doe', '12 Elm "
        "Street', "
        "'Springfield', 'IL', '62701', '2175550101', '1950-04-02 00:00:00', 'AB+', 'F', '123456789', 0)",
        "Insert Into People (ID, UserID, FirstName, LastName) Values (13, 'Pat', 'Otto', 'Other')",
        "Insert Into Child (PeopleID, Name, BirthDate, [Order]) Values (12, 'Tommy Doe', '1975-06-01 "
        "00:00:00', 0)",
        "Insert Into CaseEmployer (PeopleID, Company, DateStarted) Values (12, 'Acme Mills', '1970-01-05 "
        "00:00:00')",
        "Insert Into CaseAllergy (PeopleID, AllergyCode, AllergyType, [Order]) Values (12, 'PENICILLIN', "
        "'DRUG', 0)",
        "Insert Into CaseImmunization (PeopleID, ImmunizationCode, DateGiven, [Order]) "
        "Values (12, 'TETANUS', '2009-10-01 00:00:00', 0)",
        "Insert Into CaseAssistiveItem (PeopleID, AssistiveItemCode, [Order]) Values (12, 'WALKER', 0)",
        "Insert Into FamilyMedical (PeopleID, FamilyRelation, Name, HealthStatus, Diabetes, [Order]) "
        "Values (12, 'MOTHER', 'Martha Doe', 'DECEASED', 'Yes', 0)",
        "Insert Into CaseInsurance (PeopleID, Company, PolicyNumber, Phone) "
        "Values (12, 'Blue Harbor Mutual', 'POL-778', '8005550199')",
        "Insert Into FamilyContact (PeopleID, Relationship, Name, Home, [Order]) "
        "Values (12, 'SON', 'Bob Doe', '2175550123', 0)",
        "Insert Into CasePhysician (PeopleID, Practice, Name, SpecialtyType, Phone) "
        "Values (12, 'Lee Family Practice', 'Dr. Ann Lee', 'Cardiology', '2175550777')",
        "Insert Into CaseOfficeVisit (PeopleID, Practice, Physician, VisitDate, Note) "
        "Values (12, 'Lee Family Practice', 'Dr. Ann Lee', '2011-03-08 00:00:00', 'Blood pressure fine')",
        "Insert Into CaseHospital (PeopleID, Hospital, AdmitDate, ReleaseDate) "
        "Values (12, 'Mercy General', '2010-02-01 00:00:00', '2010-02-05 00:00:00')",
        "Insert Into CaseMedication (PeopleID, Medication, Dosage, DateStarted) "
        "Values (12, 'Lisinopril', '10 mg', '2010-01-01 00:00:00')",
        "Insert Into CaseMedication (PeopleID, Medication, Dosage, DateStarted, DateEnded) "
        "Values (12, 'Amoxicillin', '500 mg', '2010-05-01 00:00:00', '2010-05-10 00:00:00')",
        "Insert Into CaseMedication (PeopleID, Medication) Values (13, 'Otherdrug')",
        "Insert Into SpecialContact (PeopleID, Category, Name, Phone, [Order]) "
        "Values (12, 'PHARMACY', 'Corner Drug', '2175550155', 1)",
        "Insert Into MedicalHistory (PeopleID, CodeTableID, Response) Select 12, ID, "
        "Case When Code = 'OTHER' Then 1 Else 0 End From CodeTable Where SystemType Like 'MH%'",
        "Insert Into [Note] (PeopleID, SystemType, Note) Values (12, 'MHGeneral', 'Knee surgery 1999')",
        "Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
        "Values (12, 'GENERAL', '2011-03-08 00:00:00', 'Called the pharmacy', 'Pat', 1)",
        "Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
        "Values (12, 'GENERAL', '2011-03-09 00:00:00', 'A removed note', 'Pat', 0)",
        "Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, Description) "
        "Values ('Pat', 12, '2011-03-10 00:00:00', '1899-12-30 14:30:00', 30, 'CALL', 'Refill prescription')",
        "Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, Description, Active) "
        "Values ('Pat', 12, '2011-03-11 00:00:00', '1899-12-30 09:00:00', 15, 'CALL', 'Removed task', 0)",
        "Insert Into ErrorLog (UserID, ComputerName, KVPVersion, SubName, ErrorNumber, ErrorDescription) "
        "Values ('Pat', 'DESK', '1.0.0', 'cmdSave_Click', 3022, 'Duplicate entry refused')",
        "Insert Into GeneralContact (Company, FirstName, LastName, Phone, GeneralContactType) "
        "Values ('Harbor Supply', 'Sam', 'Reed', '2175550188', 'SUPPLIER')",
        "Insert Into GeneralContact (Company, GeneralContactType) Values ('Other Plumbing', 'PLUMBER')",
        "Insert Into GeneralContact (Company, GeneralContactType, Active) Values ('Gone Supply', 'SUPPLIER', "
        "0)",
    };
    // List order counts: the people go in before the rows that name them by PeopleID.
    for (const QString& s : statements)
        db.execute(s);
}

// The program folder with the installed reports, a database holding person 12, a logged-in user
// and an engine whose printer output lands as PDF files in a folder of the test's own.
struct Printing {
    // The database has to exist before the person can be added, and this connection is closed
    // before the engine, which keeps connections of its own, first opens the file.
    Printing() {
        folder.installCompleteDatabase();
        addPerson(folder.db());
        folder.db().close();
        testsupport::copyReportFiles(folder);
        // The two names given here come back in the prints as "Prepared By: Pat Smith".
        engine =
            testsupport::installReportEngine(pdfs.path(), QStringLiteral("Pat"), QStringLiteral("Smith"));
    }
    // The body runs before the members are destroyed, so the driver lets go of the engine while it
    // still exists. The environment variable belongs to the whole process and would otherwise
    // carry this test's folder into the next one.
    ~Printing() {
        SetReportPrintEngine(nullptr);
        qunsetenv("KV_PRINTENGINE_PDF_DIR");
    }
    // Prints and gives the text of the PDF written, or the boxes shown.
    QString print(const QString& file, long peopleID, const QString& extra = {}, const QString& title = {}) {
        // A test may print several times into the same folder, so the new file is recognised by
        // the count going up by one, not by the folder having been empty.
        const int before = int(QDir(pdfs.path()).entryList(QDir::Files).size());
        // The 0 sends the job to the printer output, here a PDF file;
        // previewOpensAWindowThatOutlivesTheJob passes 1 to get a window.
        PrintReport(session(), 0, file, peopleID, extra, title, QString());
        // Boxes stay in the list until a test clears it, so a box from an earlier print would be
        // returned here again. Both failure results begin with "<", which callers test for.
        if (!folder.boxes.shown.isEmpty())
            return QStringLiteral("<boxes> ") + folder.boxes.texts().join(u'\n');
        // Sorted by name, with the last one taken as the new file, so output names have to sort in
        // the order they were printed.
        const QStringList files = QDir(pdfs.path()).entryList(QDir::Files, QDir::Name);
        // Exactly one new file counts as success; none or two both give the failure text.
        if (files.size() != before + 1)
            return QStringLiteral("<no pdf>");
        return pdfText(QDir(pdfs.path()).filePath(files.last()));
    }

    // Members are destroyed in reverse order: the engine goes first, while the PDF folder and the
    // program folder it works with are still there.
    testsupport::ProgramFolder folder;
    QTemporaryDir pdfs;
    std::unique_ptr<platform::printengine::ReportEngine> engine;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests build a Printing of their own, so a report file, database or registry
// value changed by one is set up anew for the next.
class TestReportFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before every test function. Fixing the default locale keeps dates and times
    // formatted through it from following the settings of the machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The list is compared as a whole, so a report file added to the folder without being named in
    // AllReports fails just as a lost one does.
    void everyReportFileIsInstalled() {
        QStringList found =
            QDir(QStringLiteral(KV_REPORTS_DIR)).entryList({"*.rpt"}, QDir::Files, QDir::Name);
        QStringList wanted = AllReports;
        // AllReports stands in its own order, and the names mix upper and lower case, as in
        // lisFaceSheet.rpt. Sorting both lists by the same rule leaves only real differences.
        wanted.sort(Qt::CaseInsensitive);
        found.sort(Qt::CaseInsensitive);
        QCOMPARE(found, wanted);
        // The build puts each beside the program, where the driver looks for it.
        for (const QString& name : AllReports) {
            // Compared byte for byte, so an outdated copy beside the program fails too. The
            // message of the first check names the report, since the loop stops at the first
            // failure.
            QFile source(QStringLiteral(KV_REPORTS_DIR "/") + name);
            QFile installed(QStringLiteral(KV_PROGRAM_DIR "/") + name);
            QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QCOMPARE(installed.readAll(), source.readAll());
        }
    }

    void printsThePersonsData_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("peopleID");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The heading shared by most forms. The birth date stored as 1950-04-02 is expected as
        // 04/02/1950, and "Page 1 of 1" also demands that the form fits on a single page.
        const QStringList person{"Doe, Jane Q", "04/02/1950", "Prepared By: Pat Smith", "Kestrova Home",
                                 "Page 1 of 1"};
        // Keeps medications without an end date: Lisinopril has none and stays, Amoxicillin ended
        // on 2010-05-10 and drops out.
        const QString active = QStringLiteral(" And {@DateEnded} = ''");
        // Also covers formatting: phone 2175550101 must print as (217) 555-0101 and number
        // 123456789 as 123-45-6789. Otto is person 13 and would show up if the person condition
        // were lost.
        QTest::newRow("personal information") << "PersonalInformation.rpt" << 12 << ""
                                              << ""
                                              << person + QStringList{"Personal Information",
                                                                      "12 Elm Street",
                                                                      "Springfield",
                                                                      "(217) 555-0101",
                                                                      "AB+",
                                                                      "123-45-6789",
                                                                      "Yes",
                                                                      "Tommy Doe",
                                                                      "Acme Mills",
                                                                      "PENICILLIN",
                                                                      "TETANUS",
                                                                      "WALKER"}
                                              << QStringList{"Otto"};
        QTest::newRow("family medical")
            << "FamilyMedical.rpt" << 12 << ""
            << "" << person + QStringList{"Family Medical History", "MOTHER", "Martha Doe", "DECEASED"}
            << QStringList();
        QTest::newRow("family contacts")
            << "FamilyContact.rpt" << 12 << ""
            << "" << person + QStringList{"Family Contacts", "Bob Doe", "SON", "(217) 555-0123"}
            << QStringList();
        QTest::newRow("insurance") << "Insurance.rpt" << 12 << ""
                                   << ""
                                   << person + QStringList{"Insurance Information", "Blue Harbor Mutual",
                                                           "POL-778"}
                                   << QStringList();
        QTest::newRow("physicians") << "Doctor.rpt" << 12 << ""
                                    << ""
                                    << person + QStringList{"Physicians Record", "Dr. Ann Lee", "Cardiology"}
                                    << QStringList();
        QTest::newRow("office visits") << "OfficeVisit.rpt" << 12 << ""
                                       << ""
                                       << person + QStringList{"Doctors Office Visits", "03/08/2011",
                                                               "Lee Family Practice", "Blood pressure fine"}
                                       << QStringList();
        QTest::newRow("active medications")
            << "Medications.rpt" << 12 << active << ""
            << person + QStringList{"Medications Record", "Lisinopril", "10 mg"}
            << QStringList{"Amoxicillin", "Otherdrug"};
        // The counterpart of the row above: without the extra condition the ended medication
        // prints with its end date, while Otherdrug, which is person 13's, still stays out.
        QTest::newRow("all medications")
            << "Medications.rpt" << 12 << ""
            << "" << QStringList{"Lisinopril", "Amoxicillin", "05/10/2010"} << QStringList{"Otherdrug"};
        QTest::newRow("hospital") << "Hospital.rpt" << 12 << ""
                                  << ""
                                  << person +
                                         QStringList{"Hospitalization Record", "Mercy General", "02/05/2010"}
                                  << QStringList();
        QTest::newRow("special contacts")
            << "SpecialContacts.rpt" << 12 << ""
            << "" << person + QStringList{"Special Contacts", "PHARMACY", "Corner Drug"} << QStringList();
        // Does not use the shared heading list, so the number of pages is left open here.
        QTest::newRow("check-list")
            << "MedicalHistory.rpt" << 12 << ""
            << ""
            << QStringList{"Medical History Check-List", "Doe, Jane Q",       "General", "Nervous System",
                           "Other (See Category Note)",  "Knee surgery 1999", "Unknown"}
            << QStringList();
        // Only the OTHER codes were stored with Response 1. The text in angle brackets is a
        // marker: the test swaps it for the description of a code answered 0, which has to be read
        // from the database first.
        QTest::newRow("check-list, yes only")
            << "MedicalHistory.rpt" << 12 << " And {MedicalHistory.Response} = 1"
            << "" << QStringList{"Other (See Category Note)", "Knee surgery 1999"}
            << QStringList{"<a no answer>"};
        // This row and the next print the same file for the same person with no extra condition;
        // the title alone decides whether the case notes appear. Amoxicillin is absent because the
        // face sheet lists current medications without being asked to.
        QTest::newRow("face sheet") << "lisFaceSheet.rpt" << 12 << ""
                                    << "Record Face Sheet"
                                    << person + QStringList{"Record Face Sheet",  "Lisinopril",
                                                            "PENICILLIN",         "Dr. Ann Lee",
                                                            "Blue Harbor Mutual", "Bob Doe",
                                                            "Corner Drug",        "Mercy General"}
                                    << QStringList{"Amoxicillin", "Called the pharmacy", "Otto"};
        // With notes switched on, the note with Status 0 still has to stay out.
        QTest::newRow("face sheet with notes")
            << "lisFaceSheet.rpt" << 12 << ""
            << "Record Face Sheet With Notes"
            << QStringList{"Record Face Sheet With Notes", "Called the pharmacy", "Lisinopril"}
            << QStringList{"A removed note"};
        QTest::newRow("medication listing, active")
            << "lisMedications.rpt" << 12 << active << "Medications Listing - Active"
            << person + QStringList{"Medications Listing - Active", "Lisinopril", "01/01/2010"}
            << QStringList{"Amoxicillin", "Otherdrug"};
        // Both tasks fall in March 2011, so it is the Active condition that keeps the removed one
        // out. The start stored as 14:30 must print as 02:30 PM.
        QTest::newRow("to-do") << "ToDo.rpt" << 12
                               << "{ToDoList.Active} = 1 And {ToDoList.PeopleID} = 12 And "
                                  "DateValue({ToDoList.ToDoDate}) in Date(2011,3,1) To Date(2011,3,31)"
                               << "" << QStringList{"ToDo List", "Thursday, March 10, 2011", "02:30 PM",
                                                    "CALL",      "Refill prescription",      "Jane Doe"}
                               << QStringList{"Removed task"};
        // The condition given says nothing about Status, yet the note with Status 0 must not
        // print: leaving it out is not the caller's job.
        QTest::newRow("notes") << "Note01.rpt" << 12 << "{CaseNote.PeopleID} = 12"
                               << ""
                               << person +
                                      QStringList{"Notes", "03/08/2011", "GENERAL", "Called the pharmacy"}
                               << QStringList{"A removed note"};
        QTest::newRow("error log") << "ErrorLog.rpt" << 0 << ""
                                   << ""
                                   << QStringList{"Error Log", "cmdSave_Click", "3022",
                                                  "Duplicate entry refused", "DESK"}
                                   << QStringList{"Prepared By: Pat Smith Doe"};
        // Other Plumbing is dropped by the type condition. Gone Supply is a SUPPLIER too, so it
        // must be dropped for its Active value of 0, which the condition does not mention. The
        // title is expected in the print as the description of the selection.
        QTest::newRow("general contacts")
            << "GeneralContact01.rpt" << -1 << " {GeneralContact.GeneralContactType} = 'SUPPLIER'"
            << "Type Is Equal To 'SUPPLIER'" << QStringList{"General Contacts", "Type Is Equal To 'SUPPLIER'",
                                                            "Harbor Supply",    "Sam Reed",
                                                            "(217) 555-0188",   "Kestrova Home"}
            << QStringList{"Other Plumbing", "Gone Supply", "Prepared By"};
    }
    void printsThePersonsData() {
        QFETCH(QString, file);
        QFETCH(int, peopleID);
        QFETCH(QString, extra);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Printing p;
        // The rows are built before any database exists, so the marker is resolved here. The query
        // takes the first MHGeneral code other than OTHER; addPerson stored Response 0 for it, so
        // its description must not appear in the yes-only list.
        if (absent.contains(QStringLiteral("<a no answer>"))) {
            absent.removeAll(QStringLiteral("<a no answer>"));
            platform::db::Recordset no(p.folder.db(),
                                       QStringLiteral("Select Description From CodeTable Where SystemType = "
                                                      "'MHGeneral' And Code <> 'OTHER' Order By ID"));
            absent << no.field(QStringLiteral("Description")).value().toString();
            // Closed again before printing, as the Printing constructor does after filling the
            // tables.
            p.folder.db().close();
        }
        const QString text = p.print(file, peopleID, extra, title);
        // A failed print comes back as text starting with "<", so it is caught here and the
        // message shows the box texts. These checks come first because the absent ones would pass
        // on a failure text.
        for (const QString& s : present)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing from:\n") + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" printed in:\n") + text));
        // A job sent to the printer must not leave a preview window behind.
        QCOMPARE(p.engine->previewWindows().size(), 0);
    }

    void blankFormsPrint_data() {
        QTest::addColumn<QString>("file");
        for (const QString& f : AllReports.mid(0, 12))
            QTest::newRow(qPrintable(f)) << f;
    }
    void blankFormsPrint() {
        QFETCH(QString, file);
        Printing p;
        // Person ID 0 stands for nobody: the form prints with its headings and no data.
        const QString text = p.print(file, 0, QString(), QString());
        QVERIFY2(!text.startsWith(u'<'), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Prepared By: Pat Smith")));
        // Jane, Tommy, Martha and Bob all carry the name Doe, so one word shows whether rows of
        // person 12 slipped into a blank form.
        QVERIFY(!text.contains(QStringLiteral("Doe")));
    }

    // Whatever rows a form has, every page says whose it is: here a person with no rows at all.
    void everyFormNamesItsPersonWithoutRows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("extra");
        // The first twelve forms with no extra condition; the rows after them add conditions that
        // could drop the person along with the rows.
        for (const QString& f : AllReports.mid(0, 12))
            QTest::newRow(qPrintable(f)) << f << QString();
        QTest::newRow("active medications") << "Medications.rpt"
                                            << " And {@DateEnded} = ''";
        QTest::newRow("check-list, yes only") << "MedicalHistory.rpt"
                                              << " And {MedicalHistory.Response} = 1";
        // Note01 takes its whole condition from the caller, so the person has to be named inside
        // it as well as in the ID passed to print.
        QTest::newRow("notes of a category")
            << "Note01.rpt"
            << "{CaseNote.PeopleID} = 14 And {CaseNote.Category} = 'GENERAL'";
    }
    void everyFormNamesItsPersonWithoutRows() {
        QFETCH(QString, file);
        QFETCH(QString, extra);
        Printing p;
        // Person 14 gets a People row and nothing else, added here so that the shared data of the
        // other tests stays as it is.
        p.folder.db().execute(
            QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName, BirthDate) "
                           "Values (14, 'Pat', 'Nobody', 'Empty', '1960-07-08 00:00:00')"));
        p.folder.db().close();
        const QString text = p.print(file, 14, extra);
        QVERIFY2(!text.startsWith(u'<'), qPrintable(text));
        // pdftotext ends every page with a form feed, so "a\fb\f" splits into a, b and an empty
        // rest, which is skipped.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        // With no pages the loop below would check nothing and pass.
        QVERIFY(!pages.isEmpty());
        for (const QString& page : pages)
            QVERIFY2(page.contains(QStringLiteral("Empty, Nobody")) &&
                         page.contains(QStringLiteral("07/08/1960")),
                     qPrintable(page));
    }

    // Without the report-function library a report that formats through it does not print raw
    // values: the print fails and says what is missing.
    void aMissingLibraryIsSaidSo() {
        Printing p;
        QTemporaryDir empty;
        // An existing but empty folder, so the library is looked for and not found.
        p.engine->setFunctionLibraryFolder(empty.path());
        const QString text = p.print(QStringLiteral("Doctor.rpt"), 12);
        QVERIFY2(text.contains(QStringLiteral("The Print Engine Failed - 580")) &&
                     text.contains(QStringLiteral("Doctor.rpt")) &&
                     text.contains(QStringLiteral("report-function library")) &&
                     text.contains(QStringLiteral("libCRUFLKV.so")),
                 qPrintable(text));
        // The print has to fail before anything is written: not even a partial PDF may remain.
        QCOMPARE(QDir(p.pdfs.path()).entryList(QDir::Files).size(), 0);
    }

    // A failed print says where it was going or which report, formula or table failed, and why:
    // in the box and in the error log.
    void failuresSayWhereAndWhy_data() {
        // Each row changes one piece of the text of Doctor.rpt, from into to, and lists what the
        // message must say. An empty from leaves the report alone and blocks the output folder
        // instead.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("words");
        // The formula {@Title} is made to use its own value, which would never come to an end if
        // the engine did not notice.
        QTest::newRow("formula naming itself")
            << QByteArray("{\"name\": \"Title\", \"text\": \"\\\"Physicians Record\\\"\"}")
            << QByteArray("{\"name\": \"Title\", \"text\": \"{@Title} & 1\"}")
            << QStringList{"The Print Engine Failed - 515", "Doctor.rpt, the formula {@Title}",
                           "refers back to itself"};
        QTest::newRow("unknown table")
            << QByteArray("\"table\": \"CasePhysician\"") << QByteArray("\"table\": \"CasePhysicians\"")
            << QStringList{"The Print Engine Log On Function Failed. - 530", "Doctor.rpt",
                           "no table CasePhysicians"};
        QTest::newRow("unknown field")
            << QByteArray("{CasePhysician.SpecialtyType}") << QByteArray("{CasePhysician.Speciality}")
            << QStringList{"The Print Engine Failed - 512",
                           "Doctor.rpt, the field {CasePhysician.Speciality}", "has no field Speciality"};
        // The temporary path is not known until the test runs, so <blocker> stands in for it and
        // is replaced before comparing.
        QTest::newRow("output folder that cannot be made")
            << QByteArray() << QByteArray()
            << QStringList{"The Print Engine Failed - 562", "<blocker>/out", "could not be made",
                           "<blocker> is a file, not a folder"};
    }
    void failuresSayWhereAndWhy() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, words);
        Printing p;
        if (!from.isEmpty()) {
            QFile f(p.folder.path(QStringLiteral("Doctor.rpt")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray report = f.readAll();
            f.close();
            // If the wording of the report file changes, the replacement would quietly do nothing;
            // this check points at the stale pattern instead.
            QVERIFY(report.contains(from));
            // Truncating matters when the new text is shorter, as the old end of the file would
            // otherwise remain. The file object goes out of scope with this block, which writes
            // out and closes the file before the print reads it.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(report.replace(from, to));
        }
        // A file where the folder for printed files should be made.
        const QString blocker = p.pdfs.filePath(QStringLiteral("blocker"));
        // A plain file cannot contain a folder, so making "out" beneath it is bound to fail,
        // whatever rights the user running the test has.
        if (from.isEmpty()) {
            QFile b(blocker);
            QVERIFY(b.open(QIODevice::WriteOnly));
            // The replacement engine is created and installed first; the assignment then destroys
            // the earlier one.
            p.engine = testsupport::installReportEngine(blocker + QStringLiteral("/out"),
                                                        QStringLiteral("Pat"), QStringLiteral("Smith"));
        }
        // Opened before the print, because the error log entry is read back over this same
        // connection afterwards.
        SharedConnection().open(p.folder.databasePath(), DatabaseKey());
        const QString text = p.print(QStringLiteral("Doctor.rpt"), 12);
        // Taken by value, since the marker is replaced in the copy. The path is put in native
        // form, as the message shows it.
        for (QString w : words) {
            w.replace(QStringLiteral("<blocker>"), QDir::toNativeSeparators(blocker));
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" is not in:\n") + text));
        }
        platform::db::Recordset log(SharedConnection(),
                                    QStringLiteral("Select ErrorDescription From ErrorLog Where "
                                                   "SubName = 'PrintReport'"));
        // No row at all would mean the failure was shown but not logged.
        QVERIFY(!log.eof());
        // The logged description must be contained in the box text, so the user and the log give
        // the same reason.
        QVERIFY(text.contains(log.field(QStringLiteral("ErrorDescription")).value().toString()));
        log.close();
        SharedConnection().close();
    }

    void previewOpensAWindowThatOutlivesTheJob() {
        Printing p;
        // Goes with the close after the print: the window is examined once the shared connection
        // is gone, so it has to stand without it.
        SharedConnection().open(p.folder.databasePath(), DatabaseKey());
        PrintReport(session(), 1, QStringLiteral("Note01.rpt"), 12,
                    QStringLiteral("{CaseNote.PeopleID} = 12"), QString(), QString());
        SharedConnection().close();
        // Checked before the windows, so that a failed preview shows its box text in the result.
        QCOMPARE(p.folder.boxes.texts(), QStringList());
        const auto windows = p.engine->previewWindows();
        QCOMPARE(windows.size(), 1);
        // Titled with what it shows, the report's title and the person, never with a path.
        QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Notes - Doe, Jane"));
        QVERIFY(windows.first()->isVisible());
        // The loop runs over its own copy of the list, so deleting windows cannot disturb it. They
        // go before Printing destroys the engine.
        for (auto* w : windows)
            delete w;
    }

    void aDamagedOrMissingReportIsReported() {
        Printing p;
        QFile f(p.folder.path(QStringLiteral("Doctor.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Well-formed JSON with a format and version, but an object of type "x". The file can
        // therefore be parsed, and the refusal has to come from checking its contents.
        f.write("{\"format\": \"kv-report\", \"version\": 1, \"areas\": {\"details\": [{\"objects\": "
                "[{\"type\": \"x\"}]}]}}");
        // The file object lives on through the print, so it is closed by hand to get the text onto
        // the disk.
        f.close();
        QString text = p.print(QStringLiteral("Doctor.rpt"), 12);
        QCOMPARE(text, QStringLiteral(
                           "<boxes> Unexpected Error 9999 In PrintReport\r\n\r\nError in PrintReport\r\n") +
                           p.folder.path(QStringLiteral("Doctor.rpt")) +
                           QStringLiteral("\r\nAppears To Be Missing Or Corrupt."));
        // A report that is gone must give the same closing words as a damaged one.
        QFile::remove(p.folder.path(QStringLiteral("Hospital.rpt")));
        // Without this, print would return the box of the damaged report again.
        p.folder.boxes.shown.clear();
        text = p.print(QStringLiteral("Hospital.rpt"), 12);
        QVERIFY(text.endsWith(QStringLiteral("Hospital.rpt\r\nAppears To Be Missing Or Corrupt.")));
    }

    // The engine keeps its database connections between prints; a file written, replaced or
    // keyed differently since is read afresh.
    void printsFollowTheDatabaseFile() {
        Printing p;
        // The first print leaves the engine with an open connection, which the following steps try
        // to make stale. Each step stores a different policy number, so an old value in the print
        // shows which change was not noticed.
        QVERIFY(p.print(QStringLiteral("Insurance.rpt"), 12).contains(QStringLiteral("POL-778")));
        p.folder.db().execute(QStringLiteral("Update CaseInsurance Set PolicyNumber = 'POL-900'"));
        p.folder.db().close();
        QVERIFY(p.print(QStringLiteral("Insurance.rpt"), 12).contains(QStringLiteral("POL-900")));

        // A restored copy put in place of the file.
        const QString copy = p.folder.path(QStringLiteral("restored.mdb"));
        QVERIFY(QFile::copy(p.folder.databasePath(), copy));
        {
            // The inner block ends this connection before the file is moved.
            platform::db::Connection c;
            c.open(copy, DatabaseKey());
            c.execute(QStringLiteral("Update CaseInsurance Set PolicyNumber = 'POL-RESTORED'"));
        }
        // QFile::rename does not overwrite an existing file, so the old database has to go first.
        QVERIFY(QFile::remove(p.folder.databasePath()));
        QVERIFY(QFile::rename(copy, p.folder.databasePath()));
        QVERIFY(p.print(QStringLiteral("Insurance.rpt"), 12).contains(QStringLiteral("POL-RESTORED")));

        // The file stays as it is and only the stored key changes. Had the engine gone on using
        // its kept connection, the print would still succeed.
        CRegAPI registry;
        registry.KeyPrefix = RegistryKeyPrefix;
        registry.Root = HKEY_LOCAL_MACHINE;
        registry.SaveSetting(RegistryAppName, DatabaseSettingsSection, DatabasePasswordValue,
                             QStringLiteral("not-the-key"));
        QVERIFY(
            p.print(QStringLiteral("Insurance.rpt"), 12).contains(QStringLiteral("Log On Function Failed")));
    }

    void aWrongDatabaseKeyFailsTheLogOn() {
        Printing p;
        CRegAPI registry;
        registry.KeyPrefix = RegistryKeyPrefix;
        registry.Root = HKEY_LOCAL_MACHINE;
        // Stored before the first print, so here the very first log on meets the wrong key, unlike
        // the end of printsFollowTheDatabaseFile, where a working connection came before it.
        registry.SaveSetting(RegistryAppName, DatabaseSettingsSection, DatabasePasswordValue,
                             QStringLiteral("not-the-key"));
        const QString text = p.print(QStringLiteral("Doctor.rpt"), 12);
        QVERIFY2(text.contains(QStringLiteral("The Print Engine Log On Function Failed. - 530")),
                 qPrintable(text));
        // The message may say that the log on failed, but must not show the key that was tried.
        QVERIFY(!text.contains(QStringLiteral("not-the-key")));
    }
};

// Supplies main and the application object. The .moc file is included because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
