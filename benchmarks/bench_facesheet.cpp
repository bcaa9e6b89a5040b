// The face sheet with notes of a person with 500 notes and 100 medications, printed through
// PrintReport into a PDF file, against the same rows read raw from the database and drawn as plain
// text lines with QPdfWriter.
//
// The report file is the installed one: build/KestrovaHome/lisFaceSheet.rpt beside this program's
// folder, or the path given as the first argument.
#include "common/BenchSupport.h"
#include "database/Database.h"
#include "platform/database/Connection.h"
#include "platform/printengine/ReportEngine.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "printing/ReportDriver.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>

namespace {
constexpr int Notes = 500;
constexpr int Medications = 100;
// Timed rounds only; the warm-up print comes on top, which makes six PDF files in all.
constexpr int Rounds = 5;
constexpr int PersonID = 1;

using bench::median;

// Fills the tables that UpdateDB has made, in one transaction so that several hundred inserts need
// one commit. The person goes in first, under the fixed ID that all other rows refer to.
void fill(platform::db::Connection& c) {
    c.beginTransaction();
    c.execute(QStringLiteral(
                  "Insert Into People (ID, UserID, FirstName, LastName, Address, City, State, Zip, Phone, "
                  "BirthDate, BloodType) Values (?, 'bench', 'Jane', 'Doe', '12 Elm Street', "
                  "'Springfield', 'IL', '62701', '2175550101', '1950-04-02 00:00:00', 'AB+')"),
              {PersonID});
    // Start months run through the year: medication 0 starts 2010-01-01, medication 99 starts
    // 2010-04-01, as 99 % 12 + 1 is 4. No end date is given, since the raw query takes only
    // medications without one.
    for (int i = 0; i < Medications; ++i)
        c.execute(
            QStringLiteral("Insert Into CaseMedication (PeopleID, Medication, Dosage, Schedule, DateStarted, "
                           "Physician, Pharmacy) Values (?, ?, '10 mg', 'Twice daily', ?, 'Dr. Ann Lee', "
                           "'Corner Drug')"),
            {PersonID, QStringLiteral("Medication %1").arg(i),
             QStringLiteral("2010-%1-01 00:00:00").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))});
    // Days stop at 28 so that every month has them: note 499 is dated 2011-08-24. Month and day
    // repeat together after 84 notes, so several notes share each date. Status is 1 because the
    // raw query leaves out notes with status 0.
    for (int i = 0; i < Notes; ++i)
        c.execute(
            QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
                           "Values (?, 'GENERAL', ?, ?, 'bench', 1)"),
            {PersonID,
             QStringLiteral("2011-%1-%2 00:00:00")
                 .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
             QStringLiteral(
                 "Note %1: called the pharmacy about the refill and spoke with the doctor's office")
                 .arg(i)});
    // A few rows for the smaller sections. Order is a keyword of SQL, hence the brackets around
    // the column name.
    for (int i = 0; i < 3; ++i) {
        c.execute(QStringLiteral("Insert Into CaseAllergy (PeopleID, AllergyCode, AllergyType, [Order]) "
                                 "Values (?, ?, 'DRUG', ?)"),
                  {PersonID, QStringLiteral("ALLERGY%1").arg(i), i});
        c.execute(QStringLiteral("Insert Into CasePhysician (PeopleID, Practice, Name, Phone) "
                                 "Values (?, 'Lee Family Practice', ?, '2175550777')"),
                  {PersonID, QStringLiteral("Dr. Lee %1").arg(i)});
        c.execute(QStringLiteral("Insert Into FamilyContact (PeopleID, Relationship, Name, Home, [Order]) "
                                 "Values (?, 'SON', ?, '2175550123', ?)"),
                  {PersonID, QStringLiteral("Bob Doe %1").arg(i), i});
    }
    c.commit();
}

// The rows the face sheet prints, in its order, one text line each.
const char* const RawQueries[] = {
    "Select FirstName || ' ' || LastName, Address, City, Phone From People Where ID = ?1",
    "Select AllergyCode, AllergyType, Note From CaseAllergy Where PeopleID = ?1 Order By [Order]",
    "Select AssistiveItemCode, Note, '' From CaseAssistiveItem Where PeopleID = ?1 Order By [Order]",
    "Select Medication, Dosage, Schedule, DateStarted, Physician, Pharmacy From CaseMedication "
    "Where PeopleID = ?1 And DateEnded Is Null Order By Medication",
    "Select Name, SpecialtyType, Practice, Phone, Fax From CasePhysician Where PeopleID = ?1 Order By Name",
    "Select Company, PolicyNumber, GroupNumber, Phone, Agent From CaseInsurance Where PeopleID = ?1 Order By "
    "Company",
    "Select Name, Relationship, Home, Office, Cellular From FamilyContact Where PeopleID = ?1 Order By "
    "[Order]",
    "Select Category, Name, Phone, Note From SpecialContact Where PeopleID = ?1 And "
    "trim(coalesce(Name, '') || coalesce(Phone, '')) <> '' Order By [Order]",
    "Select Hospital, AdmitDate, ReleaseDate, Physician, Note From CaseHospital Where PeopleID = ?1 "
    "Order By AdmitDate Desc",
    "Select NoteDate, Category, EnteredUserID, Note From CaseNote Where PeopleID = ?1 And Status <> 0 "
    "Order By NoteDate Desc",
};
} // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    QTemporaryDir dir;
    const QString pdfFolder = dir.filePath(QStringLiteral("out"));
    // Set before the application and the engine exist. The folder is kept apart from raw.pdf,
    // which goes one level up, so that the count at the end sees only the engine's files.
    qputenv("KV_PRINTENGINE_PDF_DIR", pdfFolder.toUtf8());
    QApplication app(argc, argv);
    // The default path starts from the program's own folder, not the current one, so the benchmark
    // can be started from anywhere.
    const QString report = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../KestrovaHome/lisFaceSheet.rpt");
    // Ends in a slash because file names are appended to it directly.
    const QString folder = dir.path() + u'/';
    // The copy lies beside the database in the folder set as the program folder below, and
    // PrintReport is given only the bare file name.
    if (!QFile::copy(report, folder + QStringLiteral("lisFaceSheet.rpt"))) {
        QTextStream(stderr) << "no report file at " << report << '\n';
        return 2;
    }
    SetProgramFolderOverride(folder);
    session().DatabaseSelector = QStringLiteral("Active");
    session().AppTitle = QStringLiteral("Kestrova Home");
    session().CurrentUserID = QStringLiteral("bench");
    session().PrefEnableShading = 1;
    // Path and key are shared by both sides, so the raw drawing reads the very rows that the
    // report prints.
    const QString db = folder + DatabaseFileName;
    const QString key = DatabaseKey();
    {
        platform::db::Connection::create(db, key);
        platform::db::Connection c;
        c.open(db, key);
        // Has to come before fill, which inserts into tables that do not exist until this has run.
        UpdateDB(c, records::SaveBlankPerson);
        fill(c);
    }

    platform::ScopedScriptedDialogs boxes;
    platform::printengine::ReportEngine engine;
    // The face sheet formats phones, names and addresses through the installed report-function
    // library, as the program does.
    engine.setFunctionLibraryFolder(QFileInfo(report).absolutePath() + QStringLiteral("/ReportFunctions/"));
    // The engine is handed over by address and is a local of main, so it is taken back with a null
    // pointer after the last print, before it is destroyed.
    SetReportPrintEngine(&engine);
    const auto ours = [&] {
        PrintReport(session(), 0, QStringLiteral("lisFaceSheet.rpt"), PersonID, QString(),
                    QStringLiteral("Record Face Sheet With Notes"), QString());
        // PrintReport's result is not looked at here; a failure is known by a message box, which
        // ends the run so that a failed print is never timed as a quick one.
        if (!boxes.shown.isEmpty()) {
            QTextStream(stderr) << "the print failed: " << boxes.texts().join(u'\n') << '\n';
            std::exit(2);
        }
    };
    // Set back to zero in each raw run, so in the end it holds the lines of the last run and not a
    // sum.
    int rawLines = 0;
    // Opens and closes the database itself on every run, so that cost is in the raw time.
    const auto raw = [&] {
        sqlite3* h = bench::openRaw(db, key, true);
        QPdfWriter writer(dir.filePath(QStringLiteral("raw.pdf")));
        // At 720 dots per inch a point of 1/72 inch is exactly 10 units, which is the factor s
        // below; the layout can then be reckoned in points.
        writer.setResolution(720);
        // A Letter page is 612 by 792 points. Without margins the coordinates begin at the corner
        // of the sheet, and the 36 points kept free are left to the drawing code.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8);
        p.setFont(font);
        const double s = 10.0;
        double y = 36;
        rawLines = 0;
        for (const char* sql : RawQueries) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
            sqlite3_bind_int(st, 1, PersonID);
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cells;
                // A null column gives a null pointer, which fromUtf8 turns into an empty string,
                // so the cell stays in the line as a gap.
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                // Lines are 12 points high and may reach down to 756. From 36 on, 60 of them fit:
                // the last starts at 744 and ends at exactly 756, and the next one opens a new
                // page. With 600 notes and medications the file has at least ten pages.
                if (y + 12 > 792 - 36) {
                    writer.newPage();
                    y = 36;
                }
                // The point given is the baseline, 9 points below the top of the line: the first
                // line is drawn at 360, 450 in device units.
                p.drawText(QPointF(36 * s, (y + 9) * s), cells.join(QStringLiteral("  ")));
                y += 12;
                ++rawLines;
            }
            // Every statement has to be finalized before sqlite3_close, which refuses to close a
            // connection that still has one.
            sqlite3_finalize(st);
        }
        // Ending the painter completes the PDF, so writing it out is part of the raw time.
        p.end();
        sqlite3_close(h);
    };
    ours(); // warm-up: fonts and caches
    raw();
    QVector<double> oursMs, rawMs;
    // The sides take turns, so a passing load on the machine falls on both, and the median drops
    // single slow rounds.
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        ours();
        oursMs << t.nsecsElapsed() / 1e6;
        t.restart();
        raw();
        rawMs << t.nsecsElapsed() / 1e6;
    }
    SetReportPrintEngine(nullptr);
    const qsizetype pdfs = QDir(pdfFolder).entryList(QDir::Files).size();
    // Proves that the work was done before the times are judged: each of the six prints must have
    // left a file of its own, and the raw side must have drawn at least the 600 notes and
    // medications. A failure here returns 2, a missed target 1.
    if (pdfs != Rounds + 1 || rawLines < Notes + Medications) {
        QTextStream(stderr) << "unexpected output: " << pdfs << " PDF files, " << rawLines << " raw lines\n";
        return 2;
    }
    return bench::report(QStringLiteral("face sheet with 500 notes and 100 medications to PDF"),
                         median(oursMs), median(rawMs), 3.0)
               ? 0
               : 1;
}
