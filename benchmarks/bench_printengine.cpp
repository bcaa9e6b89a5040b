// A listing of 10,000 rows through the report engine into a PDF file, against the same rows read
// raw from the database and drawn as plain text lines with QPdfWriter.
#include "common/BenchSupport.h"
#include "platform/database/Connection.h"
#include "platform/printengine/ReportEngine.h"
#include "platform/system/SystemServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>

using namespace platform::printengine;

namespace {
const QString Key = QStringLiteral("bench-key");
// Sets both the number of rows inserted and, at 60 lines to a page, the expected length: 10,000 /
// 60 gives 167 pages.
constexpr int Rows = 10000;
constexpr int Rounds = 5;

// One line per row: three fields, a line height of 12 points on Letter paper.
const char* const Report = R"json({
  "format": "kv-report", "version": 1,
  "page": {"size": "Letter", "margins": [36, 36, 36, 36]},
  "tables": [{"alias": "People", "table": "People", "location": "bench.mdb"}],
  "sort": [{"expression": "{People.ID}"}],
  "areas": {
    "details": [{"height": 12, "objects": [
      {"type": "field", "x": 0, "y": 0, "width": 150, "height": 12, "expression": "{People.LastName}"},
      {"type": "field", "x": 150, "y": 0, "width": 150, "height": 12, "expression": "{People.FirstName}"},
      {"type": "field", "x": 300, "y": 0, "width": 200, "height": 12, "expression": "{People.City}"}]}]
  }
})json";

using bench::median;
} // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    QTemporaryDir dir;
    // Points into the temporary directory, so whatever is written there goes when dir is
    // destroyed.
    qputenv("KV_PRINTENGINE_PDF_DIR", dir.filePath(QStringLiteral("out")).toUtf8());
    QApplication app(argc, argv);
    const QString db = dir.filePath(QStringLiteral("bench.mdb"));
    {
        // The block ends the connection's life before either side opens the same file for its
        // timed work.
        platform::db::Connection::create(db, Key);
        platform::db::Connection c;
        c.open(db, Key);
        c.executeScript(QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "LastName VARCHAR(50), FirstName VARCHAR(50), City VARCHAR(50));"));
        // One transaction around all the inserts; without it SQLite would commit, and sync the
        // disk, once for each row.
        c.beginTransaction();
        // Row i = 100 becomes Lastname100, First3 (100 % 97), Springfield 9 (100 % 13). The IDs
        // come out ascending from 1, so sorting by ID gives the order of insertion on both sides.
        for (int i = 0; i < Rows; ++i)
            c.execute(QStringLiteral("INSERT INTO People (LastName, FirstName, City) VALUES (?, ?, ?)"),
                      {QStringLiteral("Lastname%1").arg(i), QStringLiteral("First%1").arg(i % 97),
                       QStringLiteral("Springfield %1").arg(i % 13)});
        c.commit();
    }
    const QString reportPath = dir.filePath(QStringLiteral("Listing.rpt"));
    {
        // The inner scope closes the file, which flushes it, before the engine opens the report by
        // its path.
        QFile f(reportPath);
        f.open(QIODevice::WriteOnly);
        f.write(Report);
    }

    ReportEngine engine;
    int ourPages = 0;
    // One whole job per call: open, redirect the table to the database, log on, print, count the
    // pages, close. The engine object itself is shared by all rounds.
    const auto ours = [&] {
        engine.openEngine();
        const int job = engine.openPrintJob(reportPath);
        // The report names only "bench.mdb"; the job is given the full path in the temporary
        // directory instead.
        engine.setNthTableLocation(job, 0, TableLocation{db});
        engine.setNthTableLogOnInfo(job, 0, LogOnInfo{{}, QStringLiteral("bench.mdb"), {}, Key}, true);
        engine.outputToPrinter(job, 1);
        // Failure leaves with 2, which keeps it apart from the 1 that main returns when
        // bench::report gives false.
        if (!engine.startPrintJob(job, true)) {
            QTextStream(stderr) << "engine failed: " << engine.errorText(job) << '\n';
            std::exit(2);
        }
        // Read before closePrintJob, since the pages are looked up by the job's number.
        ourPages = int(engine.lastPages(job)->pages.size());
        engine.closePrintJob(job);
    };
    int rawPages = 0;
    // Opening, preparing and closing are inside the lambda, so they are timed here just as the
    // job's opening and closing are for the engine.
    const auto raw = [&] {
        sqlite3* h = bench::openRaw(db, Key, true);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT LastName, FirstName, City FROM People ORDER BY ID", -1, &st, nullptr);
        QPdfWriter writer(dir.filePath(QStringLiteral("raw.pdf")));
        // 720 dots per inch is ten units to a point (720 / 72), the factor s used when drawing.
        writer.setResolution(720);
        // No page margins here, so the origin is the corner of the sheet and the 36 point margin
        // is added by hand in the coordinates.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        p.setFont(font);
        const double s = 10.0;
        double y = 36;
        // Starts at 1 because the painter begins on a page already open; newPage is needed only
        // for those after it.
        rawPages = 1;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // A row must end at or above 792 - 36 = 756 points. Rows start at 36, 48 and so on up
            // to 744, which makes 60; the next, at 756, would end at 768 and moves to a new page.
            if (y + 12 > 792 - 36) {
                writer.newPage();
                ++rawPages;
                y = 36;
            }
            const QString line =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u' ' +
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + u' ' +
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            // drawText takes the baseline, not the top, hence 9 points down in the 12 point row:
            // the first baseline is at 45 points, or 450 units.
            p.drawText(QPointF(36 * s, (y + 9) * s), line);
            y += 12;
        }
        p.end();
        sqlite3_finalize(st);
        sqlite3_close(h);
    };
    ours(); // warm-up: fonts and caches
    raw();
    QVector<double> oursMs, rawMs;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        ours();
        oursMs << t.nsecsElapsed() / 1e6;
        t.restart();
        raw();
        rawMs << t.nsecsElapsed() / 1e6;
    }
    // A differing page count is only printed, as a sign that the two sides did unequal work; the
    // exit code doesn't depend on it.
    if (ourPages != rawPages)
        QTextStream(stderr) << "pages differ: engine " << ourPages << ", raw " << rawPages << '\n';
    return bench::report(QStringLiteral("printengine listing 10000 rows to PDF"), median(oursMs),
                         median(rawMs), 2.0)
               ? 0
               : 1;
}
