// Rows printed on several lines stay together on paper, read page by page from the PDF's text: a
// drug's line and its note never part at a page break, a row taller than a page repeats its first
// line marked "(continued)" on every further page (a drug's name; a note's date, category and
// author), and no page holds a single row cut off from the rest of its list.
//
// KV_REPORT_PDF_DIR=<folder> keeps the PDF files there, to look at them.
#include "RealReports.h"
#include "platform/printengine/ReportEngine.h"
#include "printing/ReportDriver.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int Drugs = 200;
constexpr int LongDrug = 76;  // its instruction runs over more than a page
constexpr int WideDrug = 150; // its instruction has 400 characters

QString numbered(const char* stem, int i) {
    return QString::fromLatin1(stem) + QString::number(i).rightJustified(3, u'0');
}

// `count` distinct words, so that where each one lands can be told.
QString words(const QString& stem, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << stem + QString::number(i).rightJustified(5, u'0');
    return out.join(u' ');
}

// A drug's instruction starts with a word that names the drug ("Instr042").
QString instruction(int i) {
    if (i == LongDrug)
        return numbered("Instr", i) + u' ' + words(QStringLiteral("Lw"), 1300);
    if (i == WideDrug) {
        QString text = numbered("Instr", i) + QStringLiteral(" take with food");
        while (text.size() < 400)
            text += QStringLiteral(" and water");
        return text.left(400);
    }
    return numbered("Instr", i) + QStringLiteral(" once a day after breakfast");
}

const QString LongNote = words(QStringLiteral("Nw"), 2400);

// The PDF's pages as pdftotext lays them out.
QStringList pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestKeptRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_folder.installCompleteDatabase();
        auto& db = m_folder.db();
        db.execute(QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName, BirthDate) "
                                  "Values (12, 'Pat', 'Zoe', 'Quill', '1950-04-02 00:00:00')"));
        for (int i = 1; i <= Drugs; ++i) {
            // Every second drug has ended: the active listing holds the others.
            db.execute(QStringLiteral("Insert Into CaseMedication (PeopleID, Medication, Generic, Dosage, "
                                      "Schedule, DateStarted, DateEnded, Note) Values (12, ?, ?, '10 mg', "
                                      "'DAILY', '2020-01-01 00:00:00', ?, ?)"),
                       {numbered("Medic", i), QStringLiteral("generic"),
                        i % 2 ? QVariant(QStringLiteral("2021-01-01 00:00:00")) : QVariant(),
                        instruction(i)});
        }
        const auto note = [&](const char* date, const char* category, const QString& text) {
            db.execute(
                QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, "
                               "Status) Values (12, ?, ?, ?, 'Pat', 1)"),
                {QString::fromLatin1(category), QString::fromLatin1(date), text});
        };
        note("2011-03-01 00:00:00", "GENERAL", QStringLiteral("A short note before"));
        note("2011-03-04 00:00:00", "HOSPITAL STAY", LongNote);
        note("2011-03-09 00:00:00", "GENERAL", QStringLiteral("A short note after"));
        m_folder.db().close();
        testsupport::copyReportFiles(m_folder);
        m_pdfFolder = qEnvironmentVariable("KV_REPORT_PDF_DIR", m_pdfs.path());
        m_engine =
            testsupport::installReportEngine(m_pdfFolder, QStringLiteral("Pat"), QStringLiteral("Lee"));
    }
    void cleanupTestCase() {
        SetReportPrintEngine(nullptr);
        qunsetenv("KV_PRINTENGINE_PDF_DIR");
    }

    // Each "Note:" line (the drug's instruction) is on its drug's page, and a drug whose
    // instruction runs over pages names itself "(continued)" on every page after its first.
    void aDrugsNoteStaysOnItsPage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("listed");
        QTest::newRow("listing, all") << "lisMedications.rpt"
                                      << "Medications Listing - All"
                                      << "" << Drugs;
        QTest::newRow("listing, active") << "lisMedications.rpt"
                                         << "Medications Listing - Active"
                                         << " And {@DateEnded} = ''" << Drugs / 2;
        QTest::newRow("record, all") << "Medications.rpt"
                                     << "All Medications Record"
                                     << "" << Drugs;
    }
    void aDrugsNoteStaysOnItsPage() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, selection);
        QFETCH(int, listed);
        const QStringList pages = print(file, 12, selection, title);
        QVERIFY(pages.size() >= 4);
        static const QRegularExpression marker(QStringLiteral("(Medic|Instr)(\\d{3})"));
        static const QRegularExpression continued(QStringLiteral("Medic(\\d{3})\\s+\\(continued\\)"));
        QSet<int> drugs;
        QVector<int> longDrugPages; // the pages that hold words of the long instruction
        for (int p = 0; p < pages.size(); ++p) {
            int drugHere = -1;
            auto it = marker.globalMatch(pages[p]);
            while (it.hasNext()) {
                const auto m = it.next();
                const int n = m.captured(2).toInt();
                if (m.captured(1) == u"Medic") {
                    drugHere = n;
                    drugs.insert(n);
                } else {
                    QVERIFY2(drugHere == n,
                             qPrintable(QStringLiteral("page %1: the note of %2 is not under its drug")
                                            .arg(p + 1)
                                            .arg(numbered("Medic", n))));
                }
            }
            if (pages[p].contains(QStringLiteral("Lw")))
                longDrugPages.append(p);
            const auto c = continued.match(pages[p]);
            // Only a drug that goes on from the page before says so.
            QVERIFY2(!c.hasMatch() || (c.captured(1).toInt() == LongDrug && !longDrugPages.isEmpty() &&
                                       longDrugPages.first() < p),
                     qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(c.captured(0))));
        }
        QCOMPARE(drugs.size(), listed);
        if (drugs.contains(LongDrug)) {
            QVERIFY(longDrugPages.size() >= 2);
            for (int i = 1; i < longDrugPages.size(); ++i) {
                const QString& page = pages[longDrugPages[i]];
                const auto c = continued.match(page);
                QVERIFY2(
                    c.hasMatch() && c.captured(1).toInt() == LongDrug,
                    qPrintable(QStringLiteral("page %1 goes on with the instruction of %2 without naming it")
                                   .arg(longDrugPages[i] + 1)
                                   .arg(numbered("Medic", LongDrug))));
                // The drug's name stands above the rest of its instruction.
                QVERIFY(c.capturedStart() < page.indexOf(QStringLiteral("Lw")));
            }
        }
    }

    // A note longer than a page repeats its date, category and author with "(continued)" on
    // every further page: in the notes print and in the face sheet with notes.
    void aLongNoteNamesItselfOnEveryPage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selection");
        QTest::newRow("notes") << "Note01.rpt"
                               << ""
                               << "{CaseNote.PeopleID} = 12";
        QTest::newRow("face sheet with notes") << "lisFaceSheet.rpt"
                                               << "Record Face Sheet With Notes"
                                               << "";
    }
    void aLongNoteNamesItselfOnEveryPage() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, selection);
        const QStringList pages = print(file, 12, selection, title);
        QVector<int> notePages;
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].contains(QStringLiteral("Nw")))
                notePages.append(p);
        QVERIFY(notePages.size() >= 3);
        // Its words are all there, in order, each once.
        QStringList found;
        static const QRegularExpression word(QStringLiteral("Nw\\d{5}"));
        for (int p : notePages) {
            auto it = word.globalMatch(pages[p]);
            while (it.hasNext())
                found << it.next().captured(0);
        }
        QCOMPARE(found, LongNote.split(u' '));
        QVERIFY(!pages[notePages.first()].contains(QStringLiteral("(continued)")));
        for (int i = 1; i < notePages.size(); ++i) {
            const QString& page = pages[notePages[i]];
            const qsizetype text = page.indexOf(QStringLiteral("Nw"));
            for (const char* heading : {"03/04/2011", "HOSPITAL STAY", "Pat", "(continued)"}) {
                const qsizetype at = page.indexOf(QLatin1String(heading));
                QVERIFY2(at >= 0 && at < text,
                         qPrintable(QStringLiteral("page %1 goes on with the note without "
                                                   "\"%2\" above it")
                                        .arg(notePages[i] + 1)
                                        .arg(QLatin1String(heading))));
            }
        }
    }

    // The blank special contacts form (one row per category) leaves no row alone on a page.
    void noPageHoldsASingleRowOfAList() {
        QStringList categories;
        {
            platform::db::Statement st(
                m_folder.db(), QStringLiteral("Select Category From SpecialContact Where PeopleID = 0"), {});
            while (st.step())
                categories << st.value(0).toString();
        }
        m_folder.db().close();
        QVERIFY(categories.size() > 30);
        const QStringList pages =
            print(QStringLiteral("SpecialContacts.rpt"), BlankPeopleID, QString(), QString());
        QVERIFY(pages.size() >= 2);
        int rows = 0;
        for (int p = 0; p < pages.size(); ++p) {
            int here = 0;
            for (const QString& line : pages[p].split(u'\n'))
                here += categories.contains(line.trimmed()) ? 1 : 0;
            QVERIFY2(here >= 2, qPrintable(QStringLiteral("page %1 holds %2 row(s)").arg(p + 1).arg(here)));
            rows += here;
        }
        QCOMPARE(rows, categories.size());
    }

private:
    // Prints a report through the driver and gives the PDF's pages.
    QStringList print(const QString& file, long peopleID, const QString& selection, const QString& title) {
        m_folder.boxes.shown.clear();
        const QStringList before = QDir(m_pdfFolder).entryList(QDir::Files);
        PrintReport(session(), 0, file, peopleID, selection, title, QString());
        if (!m_folder.boxes.shown.isEmpty()) {
            QTest::qFail(qPrintable(m_folder.boxes.texts().join(u'\n')), __FILE__, __LINE__);
            return {};
        }
        QStringList files = QDir(m_pdfFolder).entryList(QDir::Files);
        for (const QString& f : before)
            files.removeOne(f);
        if (files.size() != 1)
            return {};
        QString path = QDir(m_pdfFolder).filePath(files.first());
        if (m_pdfFolder != m_pdfs.path()) {
            const QString kept = QDir(m_pdfFolder)
                                     .filePath(QStringLiteral("kept-%1-%2.pdf")
                                                   .arg(QFileInfo(file).completeBaseName())
                                                   .arg(QString(title).replace(u' ', u'_')));
            QFile::remove(kept);
            QFile::rename(path, kept);
            path = kept;
        }
        return pdfPages(path);
    }

    testsupport::ProgramFolder m_folder;
    QTemporaryDir m_pdfs;
    QString m_pdfFolder;
    std::unique_ptr<platform::printengine::ReportEngine> m_engine;
};

QTEST_MAIN(TestKeptRows)
#include "tst_keptrows.moc"
