// Rows printed on several lines stay together on paper, read page by page from the PDF's text: a
// drug's line and its note never part at a page break, a row taller than a page repeats its first
// line marked "(continued)" on every further page (a drug's name; a note's date, category and
// author), and no page holds a single row cut off from the rest of its list.
//
// KV_REPORT_PDF_DIR=<folder> keeps the PDF files there, to look at them.
#include "RealReports.h"
#include "TestSupport.h"
#include "platform/printengine/ReportEngine.h"
#include "printing/ReportDriver.h"

#include <QDir>
#include <QMap>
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

// `count` lines, each naming its row and its number ("Al1-007"), one to a line.
QString numberedLines(const QString& stem, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << stem + u'-' + QString::number(i).rightJustified(3, u'0');
    return out.join(QStringLiteral("\r\n"));
}

// The pages that hold the numbered lines of `stem`, with how many each holds; a failure (the lines
// not all there once, in order) in `why`.
QMap<int, int> pagesOfLines(const QStringList& pages, const QString& stem, int count, QString& why) {
    const QRegularExpression line(QRegularExpression::escape(stem) + QStringLiteral("-(\\d{3})\\b"));
    QMap<int, int> held;
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        auto it = line.globalMatch(pages[p]);
        while (it.hasNext()) {
            const int n = it.next().captured(1).toInt();
            if (n != next && why.isEmpty())
                why = QStringLiteral("page %1 holds %2-%3 where %4 was due")
                          .arg(p + 1)
                          .arg(stem)
                          .arg(n)
                          .arg(next);
            next = n + 1;
            ++held[p];
        }
    }
    if (next != count + 1 && why.isEmpty())
        why = QStringLiteral("%1 ends at line %2 of %3").arg(stem).arg(next - 1).arg(count);
    return held;
}

// "55 on page 1, 1 on page 2".
QString spread(const QMap<int, int>& held) {
    QStringList out;
    for (auto it = held.begin(); it != held.end(); ++it)
        out << QStringLiteral("%1 on page %2").arg(it.value()).arg(it.key() + 1);
    return out.join(QStringLiteral(", "));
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

    // A face sheet whose first allergy has a 56-line note and the second a 30-line one: each fits a
    // page, so each prints whole on one, the first under the list's heading.
    void aFaceSheetAllergyThatFitsAPageIsWholeOnOne() {
        auto& db = m_folder.db();
        db.execute(QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName) "
                                  "Values (14, 'Pat', 'Ada', 'Allergic')"));
        for (int i = 1; i <= 2; ++i)
            db.execute(
                QStringLiteral("Insert Into CaseAllergy (PeopleID, AllergyCode, AllergyType, Note, [Order]) "
                               "Values (14, ?, 'DRUG', ?, ?)"),
                {QStringLiteral("CODE%1").arg(i),
                 numberedLines(QStringLiteral("Al%1").arg(i), i == 1 ? 56 : 30), i});
        db.close();
        const QStringList pages =
            print(QStringLiteral("lisFaceSheet.rpt"), 14, QString(), QStringLiteral("Record Face Sheet"));
        QVERIFY(pages.size() >= 2);
        for (const auto& [stem, lines] : {std::pair{"Al1", 56}, std::pair{"Al2", 30}}) {
            QString why;
            const QMap<int, int> held = pagesOfLines(pages, QLatin1String(stem), lines, why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY2(
                held.size() == 1,
                qPrintable(
                    QStringLiteral("the allergy %1 is split: %2").arg(QLatin1String(stem), spread(held))));
        }
        QString why;
        const QString& page = pages[pagesOfLines(pages, QStringLiteral("Al1"), 56, why).firstKey()];
        const qsizetype heading = page.indexOf(QStringLiteral("Allergies"));
        QVERIFY(heading >= 0 && heading < page.indexOf(QStringLiteral("Al1-001")));
        QVERIFY(!page.contains(QStringLiteral("(continued)")));
    }

    // Wherever the foot of a page falls in a to-do list, a to-do that fits a page prints whole on
    // one (14 and 30 lines, each the first of its date), and one taller than a page starts where
    // more than its first line fits.
    void aToDoThatFitsAPageIsNeverSplit() {
        const auto toDo = [&](const char* date, int minute, const QString& text) {
            m_folder.db().execute(
                QStringLiteral("Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, "
                               "Description, Active) Values ('Loop', 12, ?, ?, 30, 'CALL', ?, 1)"),
                {QString::fromLatin1(date),
                 QStringLiteral("1899-12-30 09:%1:00").arg(minute, 2, 10, QChar(u'0')), text});
        };
        const QString selection = QStringLiteral("{ToDoList.Active} = 1 And {ToDoList.UserID} = 'Loop'");
        const struct {
            const char* stem;
            int lines;
            bool fits;
        } rows[] = {{"Ta", 14, true}, {"Tb", 70, false}, {"Tc", 30, true}, {"Td", 70, false}};
        for (int fillers = 0; fillers <= 52; ++fillers) {
            m_folder.db().execute(QStringLiteral("Delete From ToDoList Where UserID = 'Loop'"));
            for (int i = 0; i < fillers; ++i)
                toDo("2011-05-01 00:00:00", i, QStringLiteral("Filler"));
            toDo("2011-05-02 00:00:00", 0, numberedLines(QStringLiteral("Ta"), 14));
            toDo("2011-05-02 00:00:00", 1, numberedLines(QStringLiteral("Tb"), 70));
            toDo("2011-05-03 00:00:00", 0, numberedLines(QStringLiteral("Tc"), 30));
            toDo("2011-05-03 00:00:00", 1, numberedLines(QStringLiteral("Td"), 70));
            m_folder.db().close();
            const QStringList pages = print(QStringLiteral("ToDo.rpt"), 12, selection, QString());
            QVERIFY(!pages.isEmpty());
            for (const auto& row : rows) {
                QString why;
                const QMap<int, int> held = pagesOfLines(pages, QLatin1String(row.stem), row.lines, why);
                const QString where =
                    QStringLiteral("after %1 one-line to-dos, %2: ").arg(fillers).arg(row.stem);
                QVERIFY2(why.isEmpty(), qPrintable(where + why));
                if (row.fits)
                    QVERIFY2(held.size() == 1, qPrintable(where + QStringLiteral("split ") + spread(held)));
                else
                    QVERIFY2(held.first() >= 2,
                             qPrintable(
                                 where +
                                 QStringLiteral("its first line alone on page %1").arg(held.firstKey() + 1)));
            }
        }
    }

    // Wherever the foot of a page falls, a drug whose note is taller than a page never leaves its
    // name alone there: the page it starts on holds the start of its note too.
    void aDrugsNameNeverStandsAloneAtAPageFoot() {
        auto& db = m_folder.db();
        db.execute(QStringLiteral("Insert Into People (ID, UserID, FirstName, LastName) "
                                  "Values (15, 'Pat', 'Max', 'Many')"));
        db.close();
        const auto drug = [&](const QString& name, const QString& note) {
            m_folder.db().execute(QStringLiteral("Insert Into CaseMedication (PeopleID, Medication, Note) "
                                                 "Values (15, ?, ?)"),
                                  {name, note});
        };
        for (int before = 60; before <= 74; ++before) {
            m_folder.db().execute(QStringLiteral("Delete From CaseMedication Where PeopleID = 15"));
            drug(QStringLiteral("Drug001"), numberedLines(QStringLiteral("Fl"), before));
            drug(QStringLiteral("Drug002"), numberedLines(QStringLiteral("Lx"), 120));
            drug(QStringLiteral("Drug003"), QStringLiteral("Short"));
            m_folder.db().close();
            const QStringList pages = print(QStringLiteral("lisMedications.rpt"), 15, QString(),
                                            QStringLiteral("Medications Listing - All"));
            QString why;
            const QMap<int, int> held = pagesOfLines(pages, QStringLiteral("Lx"), 120, why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            const int named = int(
                std::find_if(pages.begin(), pages.end(),
                             [](const QString& page) { return page.contains(QStringLiteral("Drug002")); }) -
                pages.begin());
            QVERIFY2(
                held.firstKey() == named,
                qPrintable(QStringLiteral("after a drug of %1 lines: Drug002 alone at the foot of page %2")
                               .arg(before)
                               .arg(named + 1)));
            const QMap<int, int> first = pagesOfLines(pages, QStringLiteral("Fl"), before, why);
            QVERIFY2(why.isEmpty() && first.size() == 1, qPrintable(why + spread(first)));
        }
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
        return testsupport::pdfPages(path);
    }

    testsupport::ProgramFolder m_folder;
    QTemporaryDir m_pdfs;
    QString m_pdfFolder;
    std::unique_ptr<platform::printengine::ReportEngine> m_engine;
};

QTEST_MAIN(TestKeptRows)
#include "tst_keptrows.moc"
