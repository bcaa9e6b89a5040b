// A person's attachments: the Type of a location, adding, modifying and removing references (with
// and without the file), locations too long for their column, and opening and printing through the
// desktop.
#include "ContactsFixture.h"
#include "RecordingWorkspace.h"

#include "codetables/CodeListBox.h"
#include "contacts/forAttachments.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using contactsfixture::child;
using contactsfixture::LoggedIn;
namespace mb = platform::mb;

namespace {

// Like the other lookups through child(), this aborts the run with qFatal when the control is
// missing, so callers use the pointer without a null check.
platform::ListView* list(QWidget* w) {
    return child<platform::ListView>(w, QStringLiteral("lvAttachments"));
}
QLineEdit* location(QWidget* w) {
    return child<QLineEdit>(w, QStringLiteral("tbFileLocation"));
}
// QPushButton::click() does nothing on a disabled button, so a test that clicks one sees no effect
// rather than an error.
void click(QWidget* w, const char* name) {
    child<QPushButton>(w, QLatin1String(name))->click();
}

// A small PDF of the test's own.
QString makePdf(const QString& path) {
    QFile file(path);
    // WriteOnly creates or empties the file but does not create its folder, so a test that wants a
    // file in a subfolder makes the folder first. The QFile closes on return, so the bytes are on
    // disk when the caller goes on.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
    return path;
}

// The base LoggedIn is built before the members, so the database is already open when the
// initialiser of id inserts the person. Tests declare Person ahead of their window, so the window
// is destroyed first, while the connection and the files folder still exist.
struct Person : LoggedIn {
    int id = addPerson(QStringLiteral("Ann"), QStringLiteral("Lee"));
    QTemporaryDir files;
    // Counts the rows of all people, not just this one, through the shared connection. It needs
    // that connection open, so worksInTheSessionItIsHanded queries its own session instead.
    int count() { return value(QStringLiteral("Select Count(*) From Attachment")).toInt(); }
    // Adds an attachment through the window.
    void attach(forAttachments& w, const QString& path, const QString& name = QStringLiteral("Scan")) {
        // Only name and location are filled in. Category, date and note stay as the window or the
        // test left them, which lets a test set those before calling attach.
        child<QLineEdit>(&w, QStringLiteral("tbName"))->setText(name);
        location(&w)->setText(path);
        click(&w, "butlvAttachmentsAdd");
    }
};

} // namespace

// Each private slot runs as a test of its own, and a slot ending in _data feeds rows to the slot
// of the same name. Tests that need a window build a new Person, so no attachment or queued answer
// is meant to carry over from one to the next.
class TestAttachments : public QObject {
    Q_OBJECT

private slots:
    void typeOfLocation_data() {
        // The type is the text after the dot, with its case kept. Without a dot it is the last
        // three characters, so README gives DME, or the whole text when that is shorter, so ab
        // stays ab.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("type");
        QTest::newRow("extension") << "/home/ann/Letter.docx"
                                   << "docx";
        QTest::newRow("case kept") << "/scans/REPORT.PDF"
                                   << "PDF";
        QTest::newRow("no dot: last three") << "/home/ann/README"
                                            << "DME";
        // The dot is looked for in the whole location, not just in the file name. Here the one dot
        // is in the folder My.Folder, so everything after it, slash included, becomes the type.
        QTest::newRow("dot in a folder") << "/home/My.Folder/Notes"
                                         << "Folder/Notes";
        QTest::newRow("short, no dot") << "ab"
                                       << "ab";
    }
    void typeOfLocation() {
        QFETCH(QString, location);
        QFETCH(QString, type);
        QCOMPARE(AttachmentType(location), type);
    }

    void opensForItsPerson() {
        Person p;
        // Another person's file never shows.
        SharedConnection().execute(QStringLiteral("Insert Into Attachment (PeopleID, FileDate, FileLocation) "
                                                  "Values (?, '2025-01-01 00:00:00', '/x/other.pdf')"),
                                   {p.id + 100});
        testsupport::RecordingWorkspace workspace;
        // The workspace is handed over as a pointer and declared before the window, so it outlives
        // it.
        forAttachments w(session(), p.id, &workspace);
        w.show();
        QCOMPARE(w.fPeopleID(), p.id);
        QCOMPARE(w.windowTitle(), QStringLiteral("Attachments For: Lee, Ann (ID# %1)").arg(p.id));
        // The table holds one row at this point, for p.id + 100, so an empty list shows that the
        // rows are filtered by person.
        QCOMPARE(list(&w)->rowCount(), 0);
        QCOMPARE(child<CodeListBox>(&w, QStringLiteral("combCategory"))->currentText(),
                 QStringLiteral("DOCUMENT"));
        // A new entry starts with the date of the test's fixed clock, which keeps the expected
        // value independent of the day the test runs.
        QCOMPARE(child<platform::DatePicker>(&w, QStringLiteral("dtpDate"))->date(),
                 p.system.fixedNow.date());
        // Shown, it makes its person the previous case.
        QCOMPARE(workspace.current.value(0), p.id);
    }

    // A window made in a session of its own reads and writes through that session's connection
    // and titles its notices with that session's title; it writes no session's previous case
    // itself; its category box follows that session's "Confirm Quick Add". The session in use, its
    // connection closed and confirmation on, stays as it was.
    void worksInTheSessionItIsHanded() {
        Person p;
        Session other;
        // Both sessions open the same database file, so the person added through the shared
        // connection can be found through this one too.
        other.connection().open(p.databasePath(), DatabaseKey());
        other.AppTitle = QStringLiteral("Other Title");
        // The two sessions get opposite settings, so reading the wrong one shows: with
        // confirmation on, the new category below would bring up a box, and the test expects none.
        other.PrefConfirmQuickAdd = 0;
        session().PrefConfirmQuickAdd = 1;
        const int before = session().CurrentPeopleID;
        // From here on a query sent to the shared connection by mistake cannot succeed. That also
        // rules out p.count() and p.value() for the rest of the test.
        SharedConnection().close();

        forAttachments w(other, p.id);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Attachments For: Lee, Ann (ID# %1)").arg(p.id));
        // No workspace was passed, so nothing records the person as the current one. The session
        // keeps NewPeopleID even though the window has been shown.
        QCOMPARE(other.CurrentPeopleID, NewPeopleID);
        QCOMPARE(session().CurrentPeopleID, before);

        // This text is not picked from the list but typed, so saving the attachment has to add it
        // as a new code. The attachment row gets it in capitals, LAB RESULTS, while the code table
        // is searched for Lab Results.
        child<CodeListBox>(&w, QStringLiteral("combCategory"))->setEditText(QStringLiteral("lab results"));
        p.attach(w, makePdf(p.files.filePath(QStringLiteral("a.pdf"))));
        QVERIFY(p.boxes.shown.isEmpty());
        QCOMPARE(other.connection()
                     .scalar(QStringLiteral("Select Category From Attachment Where PeopleID = ?"), {p.id})
                     .toString(),
                 QStringLiteral("LAB RESULTS"));
        QCOMPARE(other.connection()
                     .scalar(QStringLiteral("Select Count(*) From CodeTable Where SystemType = "
                                            "'AttachmentCategory' And Code = 'Lab Results'"))
                     .toInt(),
                 1);
        QCOMPARE(list(&w)->rowCount(), 1);

        // Without a selected row the edit call stops at a notice, which is a simple way to see
        // which session's title the window puts on its boxes.
        list(&w)->clearSelection();
        w.EditlvAttachments();
        QCOMPARE(p.boxes.last().text, QStringLiteral("Please select an Attachment to edit"));
        QCOMPARE(p.boxes.last().caption, std::optional<QString>(QStringLiteral("Other Title")));
    }

    // Add, then modify: the row is stored with its person and time, listed, and refreshed in place.
    void addAndModify() {
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        const QString pdf = makePdf(p.files.filePath(QStringLiteral("Blood test.pdf")));
        // The time 09:15 is set on purpose: the stored FileDate is expected as 2025-03-04
        // 00:00:00, so only the day may be kept.
        child<platform::DatePicker>(&w, QStringLiteral("dtpDate"))
            ->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 15)));
        // The blanks around the note are expected to be trimmed on saving. A location is treated
        // differently and keeps its blanks, as aLocationIsExactlyTheFileChosen checks.
        child<QPlainTextEdit>(&w, QStringLiteral("tbNote"))->setPlainText(QStringLiteral("  fasting  "));
        p.attach(w, pdf);

        QCOMPARE(p.boxes.shown.size(), 0);
        QCOMPARE(p.count(), 1);
        // In SQL, joining with a null gives null, so a single column left null would turn the
        // whole result into an empty string and fail the comparison. DateEntered comes from the
        // fixed clock, 2026-01-15 10:30:00.
        QCOMPARE(p.value(QStringLiteral(
                             "Select PeopleID || '|' || Category || '|' || Name || '|' || FileDate || '|' "
                             "|| Note || '|' || FileLocation || '|' || DateEntered From Attachment"))
                     .toString(),
                 QStringLiteral("%1|DOCUMENT|Scan|2025-03-04 00:00:00|fasting|%2|2026-01-15 10:30:00")
                     .arg(p.id)
                     .arg(pdf));
        QCOMPARE(list(&w)->rowCount(), 1);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Type")), QStringLiteral("pdf"));
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Date")), QStringLiteral("03/04/2025"));
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Date Attached")),
                 QStringLiteral("01/15/2026 10:30:00"));
        // The key holds year, month, day and time as digits in falling order of weight, so
        // comparing it as text also orders it by time: 01/15/2026 10:30:00 becomes 20260115103000.
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("DateAttachedSort")), QStringLiteral("20260115103000"));
        // The category carries over; the rest is cleared.
        QCOMPARE(child<CodeListBox>(&w, QStringLiteral("combCategory"))->currentText(),
                 QStringLiteral("DOCUMENT"));
        QVERIFY(location(&w)->text().isEmpty());
        QVERIFY(child<QLineEdit>(&w, QStringLiteral("tbName"))->text().isEmpty());

        // Editing works on the current row of the list, so the row has to be made current before
        // the call.
        list(&w)->setCurrentItem(list(&w)->row(0));
        w.EditlvAttachments();
        QCOMPARE(location(&w)->text(), pdf);
        QCOMPARE(child<platform::DatePicker>(&w, QStringLiteral("dtpDate"))->date(), QDate(2025, 3, 4));
        // While a row is being edited the list and the open button are locked, so the row under
        // edit cannot be switched. The Add button now saves the edit and says so.
        QVERIFY(!list(&w)->isEnabled());
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("butOpenAttachment"))->isEnabled());
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("butlvAttachmentsAdd"))->text(),
                 QStringLiteral("&Update"));
        // The clock moves on a day so that DateModified, 2026-01-16, can be told apart from
        // DateEntered, which must stay at 2026-01-15.
        p.system.fixedNow = p.system.fixedNow.addDays(1);
        child<QLineEdit>(&w, QStringLiteral("tbName"))->setText(QStringLiteral("Blood test"));
        click(&w, "butlvAttachmentsAdd");

        // Still one row: saving an edit updates the row it was loaded from and inserts no second
        // one.
        QCOMPARE(p.count(), 1);
        QCOMPARE(p.value(QStringLiteral(
                             "Select Name || '|' || DateEntered || '|' || DateModified From Attachment"))
                     .toString(),
                 QStringLiteral("Blood test|2026-01-15 10:30:00|2026-01-16 10:30:00"));
        QCOMPARE(list(&w)->rowCount(), 1);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Name")), QStringLiteral("Blood test"));
        QVERIFY(list(&w)->isEnabled());
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("butlvAttachmentsAdd"))->text(),
                 QStringLiteral("&Add"));

        // Edited and saved again without a change: nothing is written, DateModified stays.
        p.system.fixedNow = p.system.fixedNow.addDays(1);
        list(&w)->setCurrentItem(list(&w)->row(0));
        w.EditlvAttachments();
        click(&w, "butlvAttachmentsAdd");
        QCOMPARE(p.value(QStringLiteral(
                             "Select Name || '|' || DateEntered || '|' || DateModified From Attachment"))
                     .toString(),
                 QStringLiteral("Blood test|2026-01-15 10:30:00|2026-01-16 10:30:00"));
        // The edit ends and the list is unlocked even though there was nothing to write.
        QVERIFY(list(&w)->isEnabled());
    }

    void addRefusesIncompleteOrTooLongEntries_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no category") << ""
                                     << "/x/a.pdf"
                                     << "Please enter a Category";
        // A location of blanks alone counts as missing, although blanks at the ends of a real path
        // are kept.
        QTest::newRow("no location") << "DOCUMENT"
                                     << "  "
                                     << "Please enter a File Location";
        // The length is 3 for /x/, 260 for the name and 4 for .pdf, together 267, which is the
        // number the message has to state.
        QTest::newRow("location too long")
            << "DOCUMENT" << QStringLiteral("/x/") + QString(260, QLatin1Char('a')) + QStringLiteral(".pdf")
            << "The File Location has 267 characters; it may have at most 255. "
               "Please move the file to a folder with a shorter path.";
    }
    void addRefusesIncompleteOrTooLongEntries() {
        QFETCH(QString, category);
        QFETCH(QString, path);
        QFETCH(QString, message);
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        // The box starts out with DOCUMENT, so the row without a category has to empty it
        // explicitly.
        child<CodeListBox>(&w, QStringLiteral("combCategory"))->setCurrentText(category);
        location(&w)->setText(path);
        click(&w, "butlvAttachmentsAdd");
        QCOMPARE(p.boxes.last().text, message);
        QCOMPARE(p.boxes.last().style, int(mb::Information));
        QCOMPARE(p.count(), 0);
        QCOMPARE(location(&w)->text(), path); // nothing cut, nothing lost
    }

    // Browsing puts the chosen path in the box; a path longer than the column is refused, not cut.
    void browse() {
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        const QString pdf = makePdf(p.files.filePath(QStringLiteral("x.pdf")));
        // The dialog is answered from this queue while the click is still running, so the answer
        // must be queued before the button is clicked.
        p.boxes.files.enqueue(pdf);
        child<QAbstractButton>(&w, QStringLiteral("comBrowse"))->click();
        QCOMPARE(location(&w)->text(), pdf);
        QCOMPARE(p.boxes.last().kind, QStringLiteral("open"));
        QCOMPARE(p.boxes.last().request.purpose, QStringLiteral("attachment"));
        // The whole path, the keys behind it.
        QCOMPARE(w.focusWidget(), location(&w));
        QCOMPARE(location(&w)->cursorPosition(), int(pdf.size()));

        // Refused in the dialog, which is then on it again: here the script's next answer.
        p.boxes.files.enqueue(QStringLiteral("/deep/") + QString(300, QLatin1Char('d')) +
                              QStringLiteral("/y.pdf"));
        child<QAbstractButton>(&w, QStringLiteral("comBrowse"))->click();
        // The last box is the refusal and the one before it the file dialog, hence size() - 2.
        // That dialog started from the path already in the box. The refused path has 6 + 300 + 6 =
        // 312 characters.
        QCOMPARE(p.boxes.shown[p.boxes.shown.size() - 2].request.start, pdf);
        QVERIFY(p.boxes.last().text.contains(QStringLiteral("may have at most 255")));
        QCOMPARE(location(&w)->text(), pdf);

        p.boxes.files.enqueue(QString()); // cancelled
        child<QAbstractButton>(&w, QStringLiteral("comBrowse"))->click();
        // A cancelled dialog hands back an empty path, which must leave the earlier choice in the
        // box instead of clearing it.
        QCOMPARE(location(&w)->text(), pdf);
    }

    void remove_data() {
        // The answers are used in order: the first is for deleting the attachment, the second for
        // deleting its file as well. lastText is the last box shown and so tells how far the
        // exchange went.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("rowGoes");
        QTest::addColumn<bool>("fileStays");
        QTest::addColumn<QString>("lastText");
        const QString second = QStringLiteral("Would you like the associated file deleted as well?");
        QTest::newRow("no") << QList<int>{mb::IdNo} << true << false << true
                            << "Delete the specififed attachment?";
        // Cancel at the second question calls off the whole removal, so the row stays too. No at
        // the same question keeps only the file and lets the row go.
        QTest::newRow("cancel at the file")
            << QList<int>{mb::IdYes, mb::IdCancel} << true << false << true << second;
        QTest::newRow("keep the file") << QList<int>{mb::IdYes, mb::IdNo} << true << true << true << second;
        QTest::newRow("delete the file")
            << QList<int>{mb::IdYes, mb::IdYes} << true << true << false << second;
        // A missing file does not block the removal: the user is told, and the row still goes.
        QTest::newRow("file already gone")
            << QList<int>{mb::IdYes, mb::IdYes} << false << true << false
            << "Unable to locate file for deletion \r\nbut will remove attachment";
    }
    void remove() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, fileThere);
        QFETCH(bool, rowGoes);
        QFETCH(bool, fileStays);
        QFETCH(QString, lastText);
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        const QString pdf = makePdf(p.files.filePath(QStringLiteral("scan.pdf")));
        // A neighbour that a pattern would catch must survive every answer.
        const QString neighbour = makePdf(p.files.filePath(QStringLiteral("scan2.pdf")));
        p.attach(w, pdf);
        if (!fileThere)
            QFile::remove(pdf);
        list(&w)->setCurrentItem(list(&w)->row(0));
        // All answers are queued beforehand, because the questions come up and are answered inside
        // the call to butlvAttachmentsRemove_Click.
        for (int answer : answers)
            p.boxes.answers.enqueue(answer);
        w.butlvAttachmentsRemove_Click();

        QCOMPARE(p.boxes.last().text, lastText);
        QVERIFY(!p.boxes.shown.first().caption.has_value()); // the program's own title
        QCOMPARE(p.count(), rowGoes ? 0 : 1);
        QCOMPARE(list(&w)->rowCount(), rowGoes ? 0 : 1);
        // Only a file that was there can remain. For the row whose file was already gone the
        // expected value is therefore false.
        QCOMPARE(QFile::exists(pdf), fileStays && fileThere);
        QVERIFY(QFile::exists(neighbour));
    }

    // A location naming a folder or a pattern never deletes anything but the one file named.
    void removeDeletesOnlyTheOneFile() {
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        const QString keep = makePdf(p.files.filePath(QStringLiteral("keep.pdf")));
        QDir(p.files.path()).mkdir(QStringLiteral("sub"));
        const QString inside = makePdf(p.files.filePath(QStringLiteral("sub/inside.pdf")));
        for (const QString& path :
             {p.files.filePath(QStringLiteral("*.pdf")), p.files.filePath(QStringLiteral("sub"))}) {
            // Neither location names a regular file, yet both are accepted, since attaching does
            // not depend on what is on disk. After the pattern's pass its row is gone again, so
            // row(0) in the second pass is the folder's row.
            p.attach(w, path);
            list(&w)->setCurrentItem(list(&w)->row(0));
            // Yes to both questions is the choice that deletes the most, so it is the one under
            // which the other files must survive.
            p.boxes.answers.enqueue(mb::IdYes);
            p.boxes.answers.enqueue(mb::IdYes);
            w.butlvAttachmentsRemove_Click();
        }
        QVERIFY(QFile::exists(keep));
        QVERIFY(QFile::exists(inside));
        // The folder's row stays, with the failure reported.
        QCOMPARE(p.count(), 1);
        QVERIFY(p.boxes.last().text.contains(QStringLiteral("is a folder")));
    }

    void viewAndPrintGoThroughTheDesktop() {
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        click(&w, "butOpenAttachment");
        QCOMPARE(p.boxes.last().text, QStringLiteral("Please select an Attachment to open"));
        click(&w, "butPrintAttachment");
        QCOMPARE(p.boxes.last().text, QStringLiteral("Please select an Attachment to print"));
        // Without a selection both buttons stop at their notice, and nothing reaches the desktop.
        QVERIFY(p.shell.calls.isEmpty());

        // Blanks and a semicolon in the name show that the path reaches the desktop as one
        // unchanged target, not split or read as a command.
        const QString pdf = makePdf(p.files.filePath(QStringLiteral("x ray; rm -rf.pdf")));
        p.attach(w, pdf);
        list(&w)->setCurrentItem(list(&w)->row(0));
        click(&w, "butOpenAttachment");
        click(&w, "butPrintAttachment");
        QCOMPARE(p.shell.calls.size(), 2);
        QCOMPARE(p.shell.calls[0].action, QStringLiteral("open"));
        QCOMPARE(p.shell.calls[0].target, pdf);
        QCOMPARE(p.shell.calls[1].action, QStringLiteral("print"));
        QCOMPARE(p.shell.calls[1].target, pdf);
    }

    // Whatever keeps a file from opening or printing is said with the file's name and what is
    // missing, never as an unexpected error.
    void aFileThatCannotBeOpenedIsNamed_data() {
        // The value of what decides what is put on disk before attaching. In the first three rows
        // the state of the path is what keeps the file from opening or printing; in the last two
        // the file exists and the result of the shell call does.
        QTest::addColumn<QString>("what"); // the attached thing
        QTest::addColumn<bool>("print");
        QTest::addColumn<int>("shellResult");
        QTest::addColumn<QString>("says");
        QTest::newRow("removed file") << "removed" << false << 42 << "was not found. It may have been moved";
        QTest::newRow("removed folder") << "folder gone" << true << 42 << "its folder";
        QTest::newRow("folder printed") << "folder" << true << 42 << "is a folder, not a file";
        QTest::newRow("no program")
            << "file" << false << int(platform::shellresult::NoAssociation)
            << "There is no program on this computer for opening files of the kind .xyz";
        QTest::newRow("cannot print") << "file" << true << int(platform::shellresult::UnknownFailure)
                                      << "could not be printed: unknown error.";
    }
    void aFileThatCannotBeOpenedIsNamed() {
        QFETCH(QString, what);
        QFETCH(bool, print);
        QFETCH(int, shellResult);
        QFETCH(QString, says);
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        QString path = p.files.filePath(QStringLiteral("results.xyz"));
        if (what == QLatin1String("folder")) {
            path = p.files.filePath(QStringLiteral("scans"));
            QVERIFY(QDir().mkpath(path));
        } else if (what == QLatin1String("folder gone")) {
            // The folder named gone is not created, so the message has to speak of the missing
            // folder rather than of the file alone.
            path = p.files.filePath(QStringLiteral("gone/results.xyz"));
        } else if (what != QLatin1String("removed")) {
            // For removed nothing is created and path keeps pointing at results.xyz, a file that
            // does not exist. For file it is written here.
            makePdf(path);
        }
        p.attach(w, path);
        // The result has to be set before the click, as the shell call is made while the click is
        // handled.
        p.shell.result = shellResult;
        list(&w)->setCurrentItem(list(&w)->row(0));
        QTest::mouseClick(child<QPushButton>(&w, print ? QStringLiteral("butPrintAttachment")
                                                       : QStringLiteral("butOpenAttachment")),
                          Qt::LeftButton);
        const QString text = p.boxes.last().text;
        QVERIFY2(text.contains(says), qPrintable(text));
        // The message must quote the full path, not just the file name, so that the user can tell
        // which location is meant.
        QVERIFY2(text.contains(QStringLiteral("\"") + path + QStringLiteral("\"")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Unexpected")), qPrintable(text));
        QCOMPARE(p.boxes.last().style, int(mb::Information));
        // A failed open or print leaves the attachment in place.
        QCOMPARE(p.count(), 1);
    }

    // A name may begin or end with a blank: the location stored is exactly the file chosen, and
    // removing the attachment deletes that file, never the one named without the blank.
    void aLocationIsExactlyTheFileChosen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typed"); // typed into the box, else chosen with the file picker
        QTest::newRow("trailing blank, chosen") << "scan.pdf " << false;
        QTest::newRow("leading blank, chosen") << " scan.pdf" << false;
        QTest::newRow("trailing blank, typed") << "scan.pdf " << true;
    }
    void aLocationIsExactlyTheFileChosen() {
        QFETCH(QString, name);
        QFETCH(bool, typed);
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        // The file the user means, and the one named without the blank: another file.
        const QString chosen = makePdf(p.files.filePath(name));
        // The twin is what a trimmed path would lead to. With both files on disk, a trim anywhere
        // between box, table and desktop would hit a real but wrong file and show in the checks
        // below.
        const QString twin = makePdf(p.files.filePath(name.trimmed()));
        QVERIFY(chosen != twin);
        if (typed) {
            location(&w)->setFocus();
            // The path is typed key by key into the focused box, as a user would do it, so any
            // handling of the text while typing is covered as well.
            QTest::keyClicks(location(&w), chosen);
        } else {
            p.boxes.files.enqueue(chosen);
            QTest::mouseClick(child<QAbstractButton>(&w, QStringLiteral("comBrowse")), Qt::LeftButton);
        }
        QCOMPARE(location(&w)->text(), chosen);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("butlvAttachmentsAdd")), Qt::LeftButton);
        QCOMPARE(p.value(QStringLiteral("Select FileLocation From Attachment")).toString(), chosen);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("File Location")), chosen);

        // Opening hands that very file to the desktop.
        list(&w)->setCurrentItem(list(&w)->row(0));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("butOpenAttachment")), Qt::LeftButton);
        QCOMPARE(p.shell.calls.last().target, chosen);

        // The first Yes removes the row, the second the file with it.
        p.boxes.answers << mb::IdYes << mb::IdYes;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("butlvAttachmentsRemove")), Qt::LeftButton);
        QCOMPARE(p.count(), 0);
        QVERIFY(!QFile::exists(chosen));
        QVERIFY(QFile::exists(twin));
    }

    void closeWaitsForAPendingFile() {
        Person p;
        forAttachments w(session(), p.id);
        w.show();
        location(&w)->setText(QStringLiteral("/x/chosen.pdf"));
        // close() returns false when the window refuses to close. It stays usable with its
        // location still filled in, which is why it can be cleared and closed afterwards.
        QVERIFY(!w.close());
        QCOMPARE(p.boxes.last().text, QStringLiteral("Changes Still Pending On Attachment"));
        click(&w, "butClearFields");
        QVERIFY(location(&w)->text().isEmpty());
        QVERIFY(w.close());

        forAttachments other(session(), p.id);
        other.show();
        location(&other)->setText(QStringLiteral("/x/chosen.pdf"));
        // The flag is set after the window was made and filled in, so it has to be looked at when
        // closing. It lets the window go although a location is still pending.
        session().SkipPendingSaves = true;
        QVERIFY(other.close());
    }

    void headerClicksSortByTheHiddenKeys() {
        Person p;
        // Names and dates are chosen so that each order gives a different string. By date
        // ascending they read cba; by the shown text, 01/31/2026, 02/10/2025, 12/01/2025, they
        // would read acb.
        const QStringList rows = {"b|2025-12-01", "a|2026-01-31", "c|2025-02-10"};
        for (const QString& row : rows)
            SharedConnection().execute(
                QStringLiteral(
                    "Insert Into Attachment (PeopleID, Name, FileDate, FileLocation) Values (?, ?, ?, '/f')"),
                {p.id, row.section(QLatin1Char('|'), 0, 0),
                 row.section(QLatin1Char('|'), 1) + QStringLiteral(" 00:00:00")});
        // The rows are inserted before the window is made, and it is never shown, so filling the
        // list cannot depend on showing it.
        forAttachments w(session(), p.id);
        // Joins the names from top to bottom, so one short string stands for the order of the rows
        // as listed.
        const auto names = [&] {
            QString s;
            for (int i = 0; i < list(&w)->rowCount(); ++i)
                s += list(&w)->cellText(i, QStringLiteral("Name"));
            return s;
        };
        // Sorted descending at first; "Name" keeps the direction, a second click flips it.
        list(&w)->header()->sectionClicked(list(&w)->columnIndex(QStringLiteral("Name")));
        // Descending by name gives c, b, a, which shows that changing the column did not reset the
        // direction.
        QCOMPARE(names(), QStringLiteral("cba"));
        list(&w)->header()->sectionClicked(list(&w)->columnIndex(QStringLiteral("Name")));
        QCOMPARE(names(), QStringLiteral("abc"));
        // "Date" sorts by the hidden date key, not by the month first text shown.
        list(&w)->header()->sectionClicked(list(&w)->columnIndex(QStringLiteral("Date")));
        // The second click on Name left the direction ascending and Date keeps it, so the keys run
        // from February 2025 (c) over December 2025 (b) to January 2026 (a).
        QCOMPARE(names(), QStringLiteral("cba"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
