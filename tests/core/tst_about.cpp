// The About box: title, version, the information list and its copy to the clipboard.
#include "WindowFixture.h"

#include "platform/ui/ListView.h"
#include "shell/forAbout.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using namespace testsupport;
namespace mb = platform::mb;

// These tests build the About box over the shared session and compare its title, labels, list
// cells and message boxes with fixed texts. Each test makes its ProgramFolder first, because that
// constructor clears the session; session values are therefore set after it and before the box is
// built. The box is destroyed before the folder, as locals go in reverse order, so it does not
// outlive the settings it was built on.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and data row, also after a failed one, and repeats the reset that the
    // ProgramFolder destructor makes.
    void cleanup() { resetLoggedInState(); }

    void titleAndVersion();
    void informationList_data();
    void informationList();
    void doubleClickCopiesTheData();
    void systemInformationUnavailable();
};

void TestAbout::titleAndVersion() {
    ProgramFolder program;
    forAbout about{session()};
    QCOMPARE(about.windowTitle(), QStringLiteral("About Kestrova Home"));
    QCOMPARE(control<QLabel>(&about, QStringLiteral("lblTitle"))->text(), QStringLiteral("Kestrova Home"));
    const QString version = control<QLabel>(&about, QStringLiteral("lblVersion"))->text();
    // The same text the error log stores, from the build's version: plain numbers, no leading zeros.
    QCOMPARE(version, QStringLiteral("Version ") + ProgramVersion());
    // The comparison above would hold for any text the two share, so the pattern fixes the form:
    // "Version 3.0.12" matches, "Version 3.01.2" and "Version 3.0" do not.
    QVERIFY(
        QRegularExpression(QStringLiteral("^Version (0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$"))
            .match(version)
            .hasMatch());
    QCOMPARE(control<QPushButton>(&about, QStringLiteral("cmdSysInfo"))->text(),
             QStringLiteral("&System Info..."));
    QCOMPARE(control<QLabel>(&about, QStringLiteral("lblAdditional"))->text(),
             QStringLiteral("Additional Information"));
}

void TestAbout::informationList_data() {
    QTest::addColumn<QString>("inMemory"); // read at the log-in
    QTest::addColumn<QString>("stored");   // in the database as the box opens; "" for no database
    QTest::addColumn<QString>("previousDate");
    QTest::newRow("never backed up") << "N/A"
                                     << ""
                                     << "N/A";
    QTest::newRow("backed up") << "01/14/2026"
                               << ""
                               << "01/14/2026";
    // The only row where the two sources differ: the date in the database must win over the "N/A"
    // in memory.
    QTest::newRow("backed up on another computer since the log-in") << "N/A"
                                                                    << "01/14/2026"
                                                                    << "01/14/2026";
}

void TestAbout::informationList() {
    QFETCH(QString, inMemory);
    QFETCH(QString, stored);
    QFETCH(QString, previousDate);
    ProgramFolder program;
    // With an empty stored value this test opens no database, so the date expected in the list is
    // the session's own.
    if (!stored.isEmpty()) {
        program.installCompleteDatabase();
        SharedConnection().open(program.databasePath(), DatabaseKey());
        WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Previous Date"),
                        stored, QStringLiteral("BKUP"));
    }
    // Set after the fixture's reset and after the write, so the session holds exactly this value
    // when the box is built.
    session().PrefPreviousDate = inMemory;
    forAbout about{session()};
    auto* list = control<platform::ListView>(&about, QStringLiteral("lvInfo"));
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->columnCaption(0), QStringLiteral("Description"));
    QCOMPARE(list->columnCaption(1), QStringLiteral("Data"));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->cellText(0, QStringLiteral("Description")), QStringLiteral("Release Type:"));
    QCOMPARE(list->cellText(0, QStringLiteral("Data")), QStringLiteral("GENERAL"));
    QCOMPARE(list->cellText(1, QStringLiteral("Description")), QStringLiteral("Previous Backup On:"));
    QCOMPARE(list->cellText(1, QStringLiteral("Data")), previousDate);
}

void TestAbout::doubleClickCopiesTheData() {
    ProgramFolder program;
    session().AppTitle = QStringLiteral("Kestrova Home");
    forAbout about{session()};
    about.show();
    auto* list = control<platform::ListView>(&about, QStringLiteral("lvInfo"));
    // A known text first, so that a value left on the clipboard cannot pass for the copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The list's signal is emitted directly, without a mouse. Row 0 is "Release Type:", and its
    // Data cell, not its description, is what must be copied.
    emit list->rowActivated(list->row(0));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("GENERAL"));
    QCOMPARE(program.boxes.texts(), QStringList{QStringLiteral("Data copied to Clipboard")});
    QCOMPARE(program.boxes.last().style, int(mb::Information));
    QCOMPARE(program.boxes.last().caption, std::optional<QString>(QStringLiteral("Kestrova Home")));
}

void TestAbout::systemInformationUnavailable() {
    ProgramFolder program;
    // The list is static and so shared by every About box of the process; it is put back before
    // the comparisons, because a failing one leaves the function at once.
    const QStringList programs = forAbout::SystemInfoPrograms;
    forAbout::SystemInfoPrograms = {QStringLiteral("kv-no-such-program")};
    forAbout about{session()};
    QTest::mouseClick(control<QPushButton>(&about, QStringLiteral("cmdSysInfo")), Qt::LeftButton);
    forAbout::SystemInfoPrograms = programs;
    QCOMPARE(program.boxes.texts(),
             QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    QCOMPARE(program.boxes.last().style, int(mb::OkOnly));
    QCOMPARE(program.boxes.last().caption, std::nullopt); // the program's name
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
