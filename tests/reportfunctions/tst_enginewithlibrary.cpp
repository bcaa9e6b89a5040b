// The report engine loads the installed report-function library from the program folder and a
// report formula prints through it.
#include "TestSupport.h"
#include "platform/printengine/ReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace platform::printengine;
using testsupport::TempDatabase;
using testsupport::TestKey;

namespace {

// The table location old.mdb stands for a file the test does not make; setNthTableLocation points
// the table at the test's own database before printing. The '' handed to FormatPhone asks for its
// default pattern.
const char* const PhoneReport =
    "{\"format\": \"kv-report\", \"version\": 1,"
    " \"page\": {\"size\": \"Letter\", \"margins\": [36, 36, 36, 36]},"
    " \"tables\": [{\"alias\": \"People\", \"table\": \"People\", \"location\": \"old.mdb\"}],"
    " \"sort\": [{\"expression\": \"{People.LastName}\"}],"
    " \"areas\": {\"details\": [{\"height\": 14, \"objects\": ["
    " {\"type\": \"field\", \"x\": 0, \"y\": 0, \"width\": 400, \"height\": 14,"
    " \"expression\": \"{People.LastName} & ': ' & FormatPhone('', {People.Phone})\"}]}]}}";

// Runs pdftotext with "-" as its target, so the text arrives on standard output. If the tool
// cannot be started the result is empty, and the caller's search for the printed line fails.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestEngineWithLibrary : public QObject {
    Q_OBJECT
private slots:
    void phonePrintsThroughTheInstalledLibrary() {
        TempDatabase db;
        // The phone is stored as ten bare digits, so the brackets and dash looked for in the PDF
        // can come only from FormatPhone.
        db.connection().executeScript(
            QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName VARCHAR(50), "
                           "Phone VARCHAR(10));"
                           "INSERT INTO People (LastName, Phone) VALUES ('Smith', '5551234567');"));
        // The test lets go of the file before the engine opens it.
        db.connection().close();
        QFile report(db.filePath(QStringLiteral("Phone.rpt")));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(PhoneReport);
        report.close();

        QTemporaryDir pdfDir;
        // Set before the engine is made and cleared after it is closed, so the print job lands in
        // pdfDir as a PDF file.
        qputenv("KV_PRINTENGINE_PDF_DIR", pdfDir.path().toUtf8());
        ReportEngine engine;
        engine.setFunctionLibraryFolder(QStringLiteral(KV_PROGRAM_DIR "/ReportFunctions/"));
        QStringList boxes;
        // Message boxes are gathered instead of shown; the check at the end wants none.
        engine.setMessageHandler([&](const QString& caption, const QString& text, int) {
            boxes << caption + QLatin1Char('|') + text;
        });
        QVERIFY(engine.openEngine());
        const int job = engine.openPrintJob(report.fileName());
        QVERIFY(job);
        // Table 0 is People, the single table of the report.
        QVERIFY(engine.setNthTableLocation(job, 0, TableLocation{db.path()}));
        QVERIFY(engine.setNthTableLogOnInfo(job, 0, LogOnInfo{"", "test.mdb", "", TestKey}, true));
        QVERIFY(engine.outputToPrinter(job, 1));
        // The error text is asked for by job number, so this check stands before closePrintJob.
        QVERIFY2(engine.startPrintJob(job, true), qPrintable(engine.errorText(job)));
        engine.closePrintJob(job);
        engine.closeEngine();
        qunsetenv("KV_PRINTENGINE_PDF_DIR");

        const QStringList pdfs = QDir(pdfDir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        const QString text = pdfText(QDir(pdfDir.path()).filePath(pdfs.first()));
        // 5551234567 becomes (555) 123-4567, set behind the last name and ': ' by the report's own
        // formula.
        QVERIFY2(text.contains(QStringLiteral("Smith: (555) 123-4567")), qPrintable(text));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestEngineWithLibrary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginewithlibrary.moc"
