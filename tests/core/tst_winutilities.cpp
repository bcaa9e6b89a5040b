// The desktop routines of the windows: documents opened or printed through the desktop (with the
// busy pointer), and the drop-down width and top-most state of windows.

#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/ui/Twips.h"
#include "support/TestSupport.h"
#include "windowkit/WinUtilities.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using platform::Error;

// Runs the desktop routines against a recording shell, which notes each call and answers with a
// chosen result, and once against the real desktop. A call either returns the started result or
// throws an error whose text explains the shell's result, and either way the busy pointer must be
// gone afterwards. The last test needs real widgets: it reads the width from the combo box's list
// view and the top-most state from the window's flags.
class TestWinUtilities : public QObject {
    Q_OBJECT

private slots:
    void documentsOpenAndPrintThroughTheDesktop() {
        platform::ScopedRecordingShell shell;
        // The second argument picks the action: false opens the document, true prints it. The two
        // calls are recorded in that order, so calls[0] is the opening and calls[1] the printing.
        QCOMPARE(ShellOpenDocument(QStringLiteral("/docs/Care plan.rtf"), false),
                 platform::shellresult::Started);
        QCOMPARE(ShellOpenDocument(QStringLiteral("/docs/Care plan.rtf"), true),
                 platform::shellresult::Started);
        QCOMPARE(shell.calls.size(), 2);
        QCOMPARE(shell.calls[0].action, QStringLiteral("open"));
        QCOMPARE(shell.calls[1].action, QStringLiteral("print"));
        QCOMPARE(shell.calls[1].target, QStringLiteral("/docs/Care plan.rtf"));
        // overrideCursor is null only when no override is left on the application's cursor stack,
        // so one set without being restored would show here.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    // Each row pairs a shell result with the text the user should see. 0 and 12 have no text of
    // their own and fall through to the general one.
    void aDocumentThatCannotBeOpenedSaysWhy_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("3") << 3 << "Path not found";
        QTest::newRow("5") << 5 << "Access denied";
        QTest::newRow("31") << 31 << "No association for file extension";
        QTest::newRow("32") << 32 << "DLL not found";
        QTest::newRow("0") << 0 << "Unknown error";
        QTest::newRow("12") << 12 << "Unknown error";
    }
    void aDocumentThatCannotBeOpenedSaysWhy() {
        QFETCH(int, result);
        QFETCH(QString, text);
        platform::ScopedRecordingShell shell;
        shell.result = result;
        const Error e =
            testsupport::expectError([&] { ShellOpenDocument(QStringLiteral("/docs/x.pdf"), false); });
        // The number is the same for every row; only the description tells the failures apart.
        QCOMPARE(e.number(), platform::ProgramError);
        QCOMPARE(e.description(), text);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    void aMissingFileIsNotFoundByTheRealDesktop() {
        QTemporaryDir dir;
        // No recording shell is in place here, so the answer comes from the desktop service
        // itself. The new temporary directory is empty, which guarantees that the file is missing.
        const Error e = testsupport::expectError(
            [&] { ShellOpenDocument(dir.filePath(QStringLiteral("missing.pdf")), false); });
        QCOMPARE(e.number(), platform::ProgramError);
        QCOMPARE(e.description(), QStringLiteral("File not found"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    void dropDownWidthAndTopMost() {
        QComboBox box;
        box.resize(100, 24);
        QVERIFY(SetComboDropWidth(&box, 240));
        QCOMPARE(box.view()->minimumWidth(), 240);
        // Zero does not keep the 240 set above but asks for a width derived from the box. At 15
        // twips to the pixel, 100 pixels would be 1500 twips and so a width of 150.
        QVERIFY(SetComboDropWidth(&box, 0));
        // The box's width in twips, by the program's one conversion, divided by 10.
        QCOMPARE(box.view()->minimumWidth(), int(std::lround(100 / platform::pixelsPerTwip(&box) / 10.0)));

        QWidget window;
        window.setGeometry(40, 50, 200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        SetTopMost(&window, true);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a widget when its window flags change, so the routine has to show the window
        // again, and at its old place.
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), before);
        SetTopMost(&window, false);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window.geometry(), before);
    }
};

QTEST_MAIN(TestWinUtilities)
#include "tst_winutilities.moc"
