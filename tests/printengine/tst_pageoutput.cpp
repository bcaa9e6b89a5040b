// What leaves the pages: Export to PDF in the preview writes the file under the very name a person
// typed in the file dialog, in the folder shown there, or says why it cannot, and writes nothing
// anywhere else; and each paragraph is painted one way on all its lines.
#include "platform/printengine/PageModel.h"
#include "platform/printengine/PreviewWindow.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/KeysBack.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/TextBoxes.h"
#include "support/TextPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "PrivateMounts.h"

#include <functional>
#include <memory>

using namespace platform::printengine;

namespace {

const FontSpec Font{QStringLiteral("DejaVu Sans"), 9, false, false};

std::shared_ptr<PageModel> onePage(const QString& text) {
    return testsupport::textPages({text});
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Acts on the window that is modal now, once there is one, and again until `step` says it is done.
// The next look is set up first: a step may open a modal box of its own.
void whileModal(std::function<bool(QWidget*)> step,
                std::shared_ptr<bool> done = std::make_shared<bool>(false)) {
    QTimer::singleShot(20, qApp, [step, done] {
        if (*done)
            return;
        whileModal(step, done);
        if (QWidget* modal = QApplication::activeModalWidget(); modal && step(modal))
            *done = true;
    });
}

} // namespace

class TestPageOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The widget dialog, whatever the platform offers; its own settings in a folder of the test's.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        platform::installWidgetDialogs();
        platform::installKeysInOrder();
        platform::installQuestionKeys();
        platform::installKeysBack();
        m_programFolder = QCoreApplication::applicationDirPath();
        m_programFiles = filesIn(m_programFolder);
        QVERIFY(m_cwd.isValid());
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    void exportWritesTheNameTyped_data() {
        QTest::addColumn<QString>("place"); // "", "read-only", "full", "full at writing"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // "": refused
        QTest::addColumn<QString>("reason");  // what the refusal says
        QTest::newRow("quotes") << ""
                                << "Face \"Sheet\" for 'Zoe'.pdf"
                                << "Face \"Sheet\" for 'Zoe'.pdf"
                                << "";
        QTest::newRow("one quote") << ""
                                   << "q\"d.pdf"
                                   << "q\"d.pdf"
                                   << "";
        QTest::newRow("an apostrophe and a semicolon") << ""
                                                       << "Ben's face sheet; 2026.pdf"
                                                       << "Ben's face sheet; 2026.pdf"
                                                       << "";
        QTest::newRow("semicolons and brackets") << ""
                                                 << "a; b [c] {d} (e) <f>.pdf"
                                                 << "a; b [c] {d} (e) <f>.pdf"
                                                 << "";
        QTest::newRow("blanks") << ""
                                << " two  blanks and a tab\t.pdf"
                                << " two  blanks and a tab\t.pdf"
                                << "";
        QTest::newRow("no extension") << ""
                                      << "Face \"Sheet\""
                                      << "Face \"Sheet\".pdf"
                                      << "";
        QTest::newRow("an extension in capitals") << ""
                                                  << "Face Sheet.PDF"
                                                  << "Face Sheet.PDF"
                                                  << "";
        QTest::newRow("a dot and nothing after it") << ""
                                                    << "x."
                                                    << "x.pdf"
                                                    << "";
        QTest::newRow("an extension of its own") << ""
                                                 << "Notes.v2"
                                                 << "Notes.v2"
                                                 << "";
        QTest::newRow("only a quote") << ""
                                      << "\""
                                      << "\".pdf"
                                      << "";
        // As long as a name may be: its temporary name beside it is no longer.
        QTest::newRow("250 bytes") << "" << QString(246, u'n') + QStringLiteral(".pdf")
                                   << QString(246, u'n') + QStringLiteral(".pdf") << "";
        QTest::newRow("too long") << "" << QString(300, u'n') + QStringLiteral(".pdf") << ""
                                  << "bytes long, and the file system takes at most";
        QTest::newRow("no such folder") << ""
                                        << "no such folder/x.pdf"
                                        << ""
                                        << "does not exist";
        QTest::newRow("a read-only folder") << "read-only"
                                            << "x.pdf"
                                            << ""
                                            << "it is read-only";
        QTest::newRow("a full disk") << "full"
                                     << "x.pdf"
                                     << ""
                                     << "the disk that holds it is full";
        QTest::newRow("a disk that fills at the writing") << "full at writing"
                                                          << "x.pdf"
                                                          << ""
                                                          << "the disk that holds it is full";
        QTest::newRow("a name in quotes on a disk that fills at the writing")
            << "full at writing"
            << "Ben \"face\" sheet.pdf"
            << ""
            << "the disk that holds it is full";
    }
    // Export to PDF writes the very name typed in the file dialog, in the folder shown there, or
    // says why not and offers the dialog again on the same name; it writes nothing anywhere else.
    void exportWritesTheNameTyped() {
        QFETCH(QString, place);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, reason);
        QTemporaryDir plain;
        std::unique_ptr<testsupport::SmallFileSystem> disk;
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        QString folder = plain.path();
        if (place == u"read-only") {
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
            if (!readOnly->failure().isEmpty())
                QSKIP(qPrintable(readOnly->failure()));
        } else if (place.startsWith(u"full")) {
            // Full to the last byte; or room for the dialog's check of the folder (a block), not
            // for the pages with their font.
            disk =
                std::make_unique<testsupport::SmallFileSystem>(place == u"full" ? qint64(1) << 20 : 4 * 1024);
            if (!disk->failure().isEmpty())
                QSKIP(qPrintable(disk->failure()));
            folder = QDir::cleanPath(disk->path());
            if (place == u"full")
                disk->fill();
        }
        const QStringList before = filesIn(folder);
        PreviewWindow window(onePage(QStringLiteral("Exported page")), WindowOptions(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList refusals;
        QStringList offeredAgain;
        QString typedAgain; // the name after a key typed in the dialog come back
        bool takesItAgain = false;
        int opened = 0;
        bool keepsTabs = false;
        // The steps end with the test, however it ends.
        const auto done = std::make_shared<bool>(false);
        const auto stop = qScopeGuard([done] { *done = true; });
        whileModal(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    refusals << box->text();
                    box->accept();
                    return false; // then the dialog again, to be cancelled
                }
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                // Its keys work once it is the active window.
                if (!dialog || QApplication::activeWindow() != dialog)
                    return false;
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (++opened > 1) {
                    offeredAgain << dialog->directory().absolutePath() + u'|' + name->text();
                    // The keys go on behind the name, which stands (not chosen, to be typed over),
                    // and Save takes it as it is, quotes and all.
                    if (QApplication::focusWidget() == name && !name->hasSelectedText())
                        QTest::keyClick(name, Qt::Key_2);
                    typedAgain = name->text();
                    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                    takesItAgain = buttons && buttons->button(QDialogButtonBox::Save)->isEnabled();
                    dialog->reject();
                    return true;
                }
                dialog->setDirectory(folder);
                // A tab typed or pasted there stays a tab (the input guards read this).
                keepsTabs = name->property(platform::FileNameBoxProperty).toBool();
                name->setFocus();
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
                return false;
            },
            done);
        window.findChild<QAction*>(QStringLiteral("actionExport"))->trigger();
        QVERIFY(opened >= 1);
        QVERIFY(keepsTabs);

        if (written.isEmpty()) {
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(refusals[0].contains(reason), qPrintable(refusals[0]));
            // Said in words, naming no file the person never chose.
            QVERIFY2(!refusals[0].contains(QStringLiteral(".tmp")) &&
                         !refusals[0].contains(QStringLiteral("-vm-")),
                     qPrintable(refusals[0]));
            // The dialog is there again on the same name (where the pages turned out not to fit,
            // it is opened anew on it).
            if (place == u"full at writing") {
                QCOMPARE(offeredAgain, QStringList{folder + u'|' + typed});
                QCOMPARE(typedAgain, typed + u'2');
                QVERIFY(takesItAgain);
            }
            QCOMPARE(filesIn(folder), before);
        } else {
            QCOMPARE(refusals, QStringList());
            QCOMPARE(filesIn(folder), QStringList{written});
            QVERIFY(pdfText(QDir(folder).filePath(written)).contains(QStringLiteral("Exported page")));
        }
        // Nothing anywhere else: not where the program runs, not in its folder.
        QCOMPARE(filesIn(m_cwd.path()), QStringList());
        QCOMPARE(filesIn(m_programFolder), m_programFiles);
    }

    // The PDF says what it is: its title is the preview's (the form and the person), proposed as
    // the file's name too; its maker is the program; no path of this computer is in it.
    void anExportedPdfSaysWhatItIs() {
        QTemporaryDir chosen;
        PreviewWindow window(onePage(QStringLiteral("Face sheet page")), WindowOptions(), nullptr);
        const QString title = QStringLiteral("Record Face Sheet - Carter, Ben");
        window.setWindowTitle(title);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString offered;
        whileModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return false;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            offered = name->text();
            dialog->setDirectory(chosen.path());
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        });
        window.findChild<QAction*>(QStringLiteral("actionExport"))->trigger();
        QCOMPARE(offered, title + QStringLiteral(".pdf"));
        const QString path = QDir(chosen.path()).filePath(offered);
        QVERIFY(QFileInfo::exists(path));

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        const QString said = QString::fromUtf8(info.readAllStandardOutput());
        const auto field = [&said](const QString& name) {
            const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(name),
                                          QRegularExpression::MultilineOption);
            return line.match(said).captured(1).trimmed();
        };
        QCOMPARE(field(QStringLiteral("Title")), title);
        QCOMPARE(field(QStringLiteral("Creator")), QStringLiteral("Kestrova Home"));
        // No path of this computer anywhere in the file: not where it was saved, not the program's
        // folder, not where it runs.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QString& local : {chosen.path(), m_programFolder, m_cwd.path(), QDir::homePath()})
            QVERIFY2(!bytes.contains(QFile::encodeName(local)), qPrintable(local));
        QVERIFY2(!bytes.contains("/tmp/"), "a temporary folder is named in the file");
    }

    // Print prints, and nothing else: its dialog offers the system's printers, never Print to File,
    // whose own file dialog would go past the program's and its rules (Export to PDF writes files).
    // Without a printer Print says so as the print chooser's Print does, and writes nothing.
    void printGoesToAPrinterOnly() {
        QTemporaryDir nowhere;
        // No print server: the system offers no printer.
        qputenv("CUPS_SERVER", QFile::encodeName(QDir(nowhere.path()).filePath(QStringLiteral("no-server"))));
        const auto restore = qScopeGuard([] { qunsetenv("CUPS_SERVER"); });
        if (!printerSetUp().isEmpty())
            QSKIP("this system still has a default printer; the test would print on it");
        const auto printersOffered = [](QPrintDialog* dialog) {
            dialog->open();
            QStringList offered;
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                for (int i = 0; i < printers->count(); ++i)
                    offered << printers->itemText(i);
            dialog->reject();
            delete dialog;
            return offered;
        };
        QPrinter printer(QPrinter::HighResolution);
        // Qt's own dialog offers the file, so that the look for it says something.
        QVERIFY(printersOffered(new QPrintDialog(&printer)).join(u'|').contains(QStringLiteral("File")));
        QVERIFY(
            !printersOffered(printersDialog(&printer, nullptr)).join(u'|').contains(QStringLiteral("File")));

        PreviewWindow window(onePage(QStringLiteral("Printed page")), WindowOptions(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList before = filesIn(QDir::homePath());
        platform::ScopedScriptedDialogs boxes;
        window.findChild<QAction*>(QStringLiteral("actionPrint"))->trigger();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().kind, QStringLiteral("message"));
        QVERIFY2(boxes.last().text.startsWith(NoPrinterSetUp), qPrintable(boxes.last().text));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("\"Export to PDF...\"")),
                 qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().style, platform::mb::Information);
        QCOMPARE(filesIn(QDir::homePath()), before);
        QCOMPARE(filesIn(m_cwd.path()), QStringList());

        // A preview without Export to PDF does not point to it.
        WindowOptions noExport;
        noExport.exportButton = 0;
        PreviewWindow bare(onePage(QStringLiteral("Printed page")), noExport, nullptr);
        bare.findChild<QAction*>(QStringLiteral("actionPrint"))->trigger();
        QCOMPARE(boxes.last().text, NoPrinterSetUp);
    }

    // A file the engine is asked to write under a name that says no folder is refused: it would
    // land wherever the program happens to run.
    void aPdfNeedsAFullPath() {
        const auto model = onePage(QStringLiteral("x"));
        QString error;
        QVERIFY(!writePdf(*model, QStringLiteral("relative.pdf"), 1, QStringLiteral("x"), error));
        QVERIFY2(error.contains(QStringLiteral("does not say in which folder")), qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(!writePdf(*model, dir.path(), 1, QStringLiteral("x"), error));
        QVERIFY2(error.contains(QStringLiteral("is a folder")), qPrintable(error));
        QCOMPARE(filesIn(m_cwd.path()), QStringList());
    }

    // A paragraph is laid out one way on all its lines, the way its first letter of a known
    // direction sets: a left-to-right paragraph whose second line starts with an Arabic word
    // stays left to right there, and an Arabic paragraph runs right to left on every line.
    void eachParagraphRunsOneWay() {
        TextMeasure& measure = TextMeasure::instance();
        const QString ltr = QStringLiteral("\"c\"+[b]={a} \U0001F4DE \u0627\u062A\u0635\u0627\u0644 abc");
        const QString rtl =
            QStringLiteral("\u0627\u062A\u0635\u0627\u0644 \u0645\u0631\u062D\u0628\u0627 x1 y2");
        // Wide enough for the first words of each paragraph only.
        const double width = measure.width(Font, QStringLiteral("\"c\"+[b]={a} \U0001F4DE")) + 1;
        QVector<int> rightToLeft;
        const QStringList lines = measure.wrap(Font, ltr + u'\n' + rtl, width, nullptr, &rightToLeft);
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'|')));
        // The left-to-right paragraph's second line starts with the Arabic word.
        QVERIFY2(lines[1].startsWith(QStringLiteral("\u0627\u062A\u0635\u0627\u0644")),
                 qPrintable(lines.join(u'|')));
        int firstOfRtl = -1;
        for (int i = 0; i < lines.size() && firstOfRtl < 0; ++i)
            if (lines[i].startsWith(QStringLiteral("\u0627\u062A\u0635\u0627\u0644")) && i > 1)
                firstOfRtl = i;
        QVERIFY(firstOfRtl > 1);
        QVector<int> expected;
        for (int i = firstOfRtl; i < lines.size(); ++i)
            expected << i;
        QCOMPARE(rightToLeft, expected);

        // Painted: each line as its paragraph runs, not as the line's own first word would.
        const double scale = 4;
        const double lineHeight = measure.lineHeight(Font);
        const auto blank = [&] {
            QImage image(int(300 * scale), int(60 * scale), QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        const auto painted = [&](int line) {
            PageModel model;
            PageItem item;
            item.kind = PageItem::Text;
            item.font = Font;
            item.lines = QStringList{lines[line]};
            item.offsets = {0};
            if (rightToLeft.contains(line))
                item.rightToLeft = {0};
            item.lineHeight = lineHeight;
            item.rect = QRectF(10, 10, width, lineHeight);
            model.pages.append(Page{{item}});
            QImage image = blank();
            QPainter painter(&image);
            paintPage(painter, model, 0, scale);
            return image;
        };
        const auto drawn = [&](int line, Qt::LayoutDirection direction) {
            QImage image = blank();
            QPainter painter(&image);
            painter.setFont(measure.font(Font));
            painter.setLayoutDirection(direction);
            painter.drawText(QPointF(10 * scale, (10 + measure.ascent(Font)) * scale), lines[line]);
            return image;
        };
        // The two ways differ for the mixed line, so the comparison says something.
        QVERIFY(drawn(1, Qt::LeftToRight) != drawn(1, Qt::RightToLeft));
        QVERIFY(painted(1) == drawn(1, Qt::LeftToRight));
        for (int i = firstOfRtl; i < lines.size(); ++i)
            QVERIFY2(painted(i) == drawn(i, Qt::RightToLeft), qPrintable(lines[i]));
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_cwd;
    QString m_programFolder;
    QStringList m_programFiles;
};

KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestPageOutput)
#include "tst_pageoutput.moc"
