// Rows whole on paper, read back page by page from the PDF. A row that fits a page never splits:
// it goes over whole and takes with it the heading it would leave alone at the foot. A row taller
// than a page starts where it is only when more than its first line fits there, and every further
// page repeats its first line "(continued)" under the heading that repeats. The first row of a list
// keeps with the second and the last but one with the last.
//
// The fixture's heights are whole lines: a heading is two lines, a row as many as its text has.
#include "TestSupport.h"
#include "platform/printengine/PageModel.h"
#include "platform/printengine/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <numeric>

using namespace platform::printengine;
using testsupport::pdfPages;
using testsupport::TempDatabase;
using testsupport::TestKey;

namespace {

// The lines of the fixture's font that a Letter page with half-inch margins holds.
int linesPerPage() {
    const double lh = TextMeasure::instance().lineHeight(FontSpec{QStringLiteral("DejaVu Sans"), 9});
    return int((792 - 72 + 0.01) / lh);
}

QString lineName(const QString& row, int line) {
    return row + u'-' + QString::number(line).rightJustified(3, u'0');
}

// A row's text: `lines` lines, each naming the row and its number ("B1-007").
QString rowText(const QString& row, int lines) {
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << lineName(row, i);
    return out.join(u'\n');
}

// Where a line of a row printed: its page and where on it.
struct Printed {
    int page;
    int line;
    qsizetype at;
};

} // namespace

class TestRowsOnPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("KV_PRINTENGINE_PDF_DIR", m_pdfs.path().toUtf8());
        auto& c = m_db.connection();
        c.executeScript(QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "LastName VARCHAR(50), FirstName VARCHAR(50), Note LONGTEXT);"));
        c.close();
        QFile in(QStringLiteral(KV_TEST_FIXTURES_DIR "/Rows.rpt"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(m_db.filePath(QStringLiteral("Rows.rpt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.readAll());
    }
    void cleanupTestCase() { qunsetenv("KV_PRINTENGINE_PDF_DIR"); }

    // Page 1 holds heading A and one row of `before` lines (none: no group A); group B's heading
    // and rows follow. `pages` says on which pages each row of B prints: "B1 2" all on page 2,
    // "B1 1-3" from page 1 to page 3.
    void rowsKeepWholeOnPages_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QVector<int>>("rows");
        QTest::addColumn<QString>("pages");
        const int c = linesPerPage();
        QVERIFY(c > 60 && c < 79); // the cases below are laid out for a page of about 68 lines
        QTest::newRow("rows that fit the rest of the page stay on it")
            << 10 << QVector<int>{10, 10} << "B1 1, B2 1";
        // The face sheet's allergy: the row and the one after it are taller than a page together.
        QTest::newRow("the first row goes over whole with its heading")
            << 30 << QVector<int>{c - 4, 30} << "B1 2, B2 3";
        QTest::newRow("a heading and its first row that fill a page")
            << 30 << QVector<int>{c - 2, 5} << "B1 2, B2 3";
        QTest::newRow("a first row too long to share a page with its heading starts under it")
            << 30 << QVector<int>{c - 1, 5} << "B1 1-2, B2 2";
        QTest::newRow("a first row taller than a page with a line of room starts on the next page")
            << c - 5 << QVector<int>{c + 10, 3} << "B1 2-3, B2 3";
        QTest::newRow("a first row taller than a page with two lines of room starts there")
            << c - 6 << QVector<int>{c + 10, 3} << "B1 1-3, B2 3";
        QTest::newRow("a row that does not fit the rest of the page goes over whole")
            << 10 << QVector<int>{5, 20, 40, 5, 5} << "B1 1, B2 1, B3 2, B4 2, B5 2";
        // The drug's name alone at the foot of a page.
        QTest::newRow("a row taller than a page with a line of room starts on the next page")
            << c - 15 << QVector<int>{5, 5, c + 10, 5, 5} << "B1 1, B2 1, B3 2-3, B4 3, B5 3";
        QTest::newRow("a row taller than a page with two lines of room starts there")
            << c - 16 << QVector<int>{5, 5, c + 10, 5, 5} << "B1 1, B2 1, B3 1-3, B4 3, B5 3";
        QTest::newRow("a row that fits a page under the repeated heading goes over whole")
            << 10 << QVector<int>{5, 5, c - 2, 5, 5} << "B1 1, B2 1, B3 2, B4 3, B5 3";
        // A page after the first holds the repeated heading: a row a page long fits none of them.
        QTest::newRow("a row a page long that the repeated heading leaves no page for starts here")
            << 10 << QVector<int>{5, 5, c, 5, 5} << "B1 1, B2 1, B3 1-2, B4 2, B5 2";
        QTest::newRow("the first row keeps with the second")
            << c - 8 << QVector<int>{3, 3, 3} << "B1 2, B2 2, B3 2";
        QTest::newRow("the last row keeps with the one before it")
            << 10 << QVector<int>{5, 5, c - 28, 3, 3} << "B1 1, B2 1, B3 1, B4 2, B5 2";
    }
    void rowsKeepWholeOnPages() {
        QFETCH(int, before);
        QFETCH(QVector<int>, rows);
        QFETCH(QString, pages);

        auto& c = m_db.connection();
        c.open(m_db.path(), TestKey);
        c.execute(QStringLiteral("DELETE FROM People"));
        const auto add = [&](const QString& group, const QString& row, int lines) {
            c.execute(QStringLiteral("INSERT INTO People (LastName, FirstName, Note) VALUES (?, ?, ?)"),
                      {group, row, rowText(row, lines)});
        };
        if (before > 0)
            add(QStringLiteral("A"), QStringLiteral("A1"), before);
        for (int i = 0; i < rows.size(); ++i)
            add(QStringLiteral("B"), QStringLiteral("B%1").arg(i + 1), rows[i]);
        c.close();

        const QStringList text = print();
        QVERIFY(!text.isEmpty());
        static const QRegularExpression lineMark(QStringLiteral("\\b(B\\d)-(\\d{3})\\b"));
        static const QRegularExpression continuedMark(QStringLiteral("\\b(B\\d) \\(continued\\)"));
        QMap<QString, QVector<Printed>> printed;
        QMap<QString, QVector<Printed>> continued; // the row's first line repeated above the rest
        for (int p = 0; p < text.size(); ++p) {
            for (auto it = lineMark.globalMatch(text[p]); it.hasNext();) {
                const auto m = it.next();
                printed[m.captured(1)].append({p + 1, m.captured(2).toInt(), m.capturedStart()});
            }
            for (auto it = continuedMark.globalMatch(text[p]); it.hasNext();) {
                const auto m = it.next();
                continued[m.captured(1)].append({p + 1, 0, m.capturedStart()});
            }
        }

        QStringList layout;
        // Every line of each row once and in order, its heading on the page it starts on, and on
        // every page after that its first line marked "(continued)" above the rest of it.
        for (int r = 0; r < rows.size(); ++r) {
            const QString row = QStringLiteral("B%1").arg(r + 1);
            const QVector<Printed>& lines = printed.value(row);
            QVector<int> numbers;
            QMap<int, int> perPage; // the row's lines on each page
            for (const Printed& l : lines) {
                numbers << l.line;
                ++perPage[l.page];
            }
            QVector<int> expected(rows[r]);
            std::iota(expected.begin(), expected.end(), 1);
            QCOMPARE(numbers, expected);
            const int first = perPage.firstKey(), last = perPage.lastKey();
            QCOMPARE(perPage.size(), last - first + 1);
            // More than its first line where it starts.
            QVERIFY2(
                perPage.value(first) >= std::min(2, rows[r]),
                qPrintable(
                    QStringLiteral("%1 starts on page %2 with its first line alone").arg(row).arg(first)));
            QVector<int> marked;
            for (const Printed& mark : continued.value(row)) {
                const auto own = std::find_if(lines.begin(), lines.end(),
                                              [&](const Printed& l) { return l.page == mark.page; });
                QVERIFY2(own != lines.end() && mark.at < own->at,
                         qPrintable(QStringLiteral("%1 (continued) on page %2 is not above the rest of it")
                                        .arg(row)
                                        .arg(mark.page)));
                marked << mark.page;
            }
            QVector<int> further(last - first);
            std::iota(further.begin(), further.end(), first + 1);
            QCOMPARE(marked, further);
            if (r == 0) {
                const qsizetype heading = text[first - 1].indexOf(QStringLiteral("Heading B"));
                QVERIFY2(heading >= 0 && heading < lines.first().at,
                         qPrintable(QStringLiteral("B1 starts on page %1 without its heading").arg(first)));
            }
            layout << QStringLiteral("%1 %2").arg(
                row, first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
        }
        QCOMPARE(layout.join(QStringLiteral(", ")), pages);
        // No page ends with a heading.
        for (int p = 0; p < text.size(); ++p)
            QVERIFY2(!text[p].trimmed().endsWith(QStringLiteral("under it")),
                     qPrintable(QStringLiteral("page %1 ends with a heading").arg(p + 1)));
    }

private:
    // Prints the fixture report to a PDF file and gives its pages' text.
    QStringList print() {
        ReportEngine engine;
        engine.openEngine();
        const int job = engine.openPrintJob(m_db.filePath(QStringLiteral("Rows.rpt")));
        if (!job)
            return {};
        engine.setNthTableLocation(job, 0, TableLocation{m_db.path()});
        engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", TestKey}, true);
        const QStringList before = QDir(m_pdfs.path()).entryList(QDir::Files, QDir::Name);
        if (!engine.outputToPrinter(job, 1) || !engine.startPrintJob(job, true)) {
            QTest::qFail(qPrintable(engine.errorText(job)), __FILE__, __LINE__);
            return {};
        }
        engine.closePrintJob(job);
        const QStringList after = QDir(m_pdfs.path()).entryList(QDir::Files, QDir::Name);
        if (after.size() != before.size() + 1)
            return {};
        return pdfPages(m_pdfs.filePath(after.last()));
    }

    TempDatabase m_db;
    QTemporaryDir m_pdfs;
};

QTEST_MAIN(TestRowsOnPages)
#include "tst_rowsonpages.moc"
