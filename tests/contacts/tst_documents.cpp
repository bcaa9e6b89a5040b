// The blank documents: categories and titles by kind, descriptions, opening a title's file through
// the desktop, titles that would leave the documents folder, and the files the build ships.
#include "ContactsFixture.h"

#include "contacts/ContactsWindows.h"
#include "contacts/forDocumentsSimple.h"
#include "platform/database/Recordset.h"
#include "shell/WindowOpeners.h"
#include "shell/forMDIMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using contactsfixture::child;
using contactsfixture::LoggedIn;
namespace mb = platform::mb;

namespace {

// Returns the texts in the order shown, so comparing the result checks the sorting as well as the
// content.
QStringList items(QWidget* w, const char* name) {
    auto* list = child<QListWidget>(w, QLatin1String(name));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
// Gives an empty string when nothing is chosen, so a missing selection fails as a plain comparison
// and not through a null pointer.
QString current(QWidget* w, const char* name) {
    const QListWidgetItem* item = child<QListWidget>(w, QLatin1String(name))->currentItem();
    return item ? item->text() : QString();
}
QString description(QWidget* w) {
    return child<QLabel>(w, QStringLiteral("labDescription"))->text();
}

} // namespace

// The window works as a chain: the kind decides the categories, the chosen category fills the
// titles, and the chosen title sets the description and the file to open. Most tests build the
// window directly; two go through ContactsWindows, which keeps track of the open window of each
// kind. Calls to the desktop are recorded in the fixture's shell, so no program is started.
class TestDocuments : public QObject {
    Q_OBJECT

private slots:
    // Opened in the main window's workspace, the window takes the keys at once (its first list),
    // and Escape closes it as its close box does.
    void keysInTheWorkspace() {
        LoggedIn env;
        WindowOpeners openers;
        // The callbacks below capture this object by reference and the main window calls them
        // later, so it has to be declared before the main window and outlive it.
        ContactsWindows windows;
        openers.documents = [&windows](Session& s, const QString& type) {
            return windows.openDocuments(s, type);
        };
        openers.documentsOpen = [&windows](const QString& type) { return windows.documentsWindowOpen(type); };
        forMDIMain main(session(), openers);
        main.resize(1000, 700);
        main.show();
        main.activateWindow();
        // The focus check below needs an active window; without the wait it would depend on
        // timing.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.tlbMain_ButtonClick(QStringLiteral("Documents"));
        QMdiSubWindow* window = main.mdiArea()->activeSubWindow();
        // The pointer is tested first because activeSubWindow() returns null when no window has
        // opened.
        QVERIFY(window && qobject_cast<forDocumentsSimple*>(window->widget()));
        auto* categories = child<QListWidget>(window->widget(), QStringLiteral("lisDocumentCategory"));
        QVERIFY(categories->hasFocus());
        QTest::keyClick(categories, Qt::Key_Escape);
        // The subwindow may leave the area only after further events have run, so the check is
        // repeated until it does.
        QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
        QVERIFY(!windows.documentsWindowOpen(QStringLiteral("RTF")));
        QVERIFY(env.boxes.shown.isEmpty());
        main.UnloadFromCode();
    }

    // The column "firstTitles" holds the titles of the first category only, as that is the
    // category chosen when the window opens. Both lists are given in the order the window must
    // show them.
    void listsByKind_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("firstTitles");
        QTest::newRow("RTF") << "RTF"
                             << "RTF Documents"
                             << QStringList{"Advanced Directives", "Medical Records", "Organ Donations",
                                            "Powers Of Attorney", "Special Requests"}
                             << QStringList{"Advanced Health Care Directive",
                                            "Consent To Withhold Cardiopulmonary Resuscitation",
                                            "Designation Of Health Care Surrogate",
                                            "Do Not Hospitalize Order",
                                            "Last Will And Testament",
                                            "Living Will Declaration"};
        QTest::newRow("Word") << "Word"
                              << "Word Documents" << QStringList{"Informational", "Resource Directory"}
                              << QStringList{"Advanced Directives Information",
                                             "Medical Records Release Information",
                                             "Organ Donation Information"};
    }
    // The first category is chosen, its titles are listed alphabetically, the first is chosen and
    // its description shows.
    void listsByKind() {
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, firstTitles);
        LoggedIn p;
        forDocumentsSimple w(session(), type);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(items(&w, "lisDocumentCategory"), categories);
        QCOMPARE(current(&w, "lisDocumentCategory"), categories.first());
        QCOMPARE(items(&w, "lisAvailableDocuments"), firstTitles);
        QCOMPARE(current(&w, "lisAvailableDocuments"), firstTitles.first());
        // Coalesce is needed because joining with a Null Description2 would make the whole text
        // Null. A title with a single description column is then expected to show just that
        // column.
        const QString expected = p.value(QStringLiteral("Select Description || Coalesce(Description2, '') "
                                                        "From DocumentsAvailable Where Document = ?"),
                                         {firstTitles.first()})
                                     .toString();
        QCOMPARE(description(&w), expected);
        QVERIFY(p.boxes.shown.isEmpty());
    }

    void descriptionRunsBothColumnsTogether() {
        LoggedIn p;
        forDocumentsSimple w(session(), QStringLiteral("RTF"));
        // The category has to be chosen before the title, because choosing it refills the list of
        // titles. Calling first() relies on a match: findItems returns an empty list for a name
        // that is not there.
        child<QListWidget>(&w, QStringLiteral("lisDocumentCategory"))
            ->setCurrentItem(child<QListWidget>(&w, QStringLiteral("lisDocumentCategory"))
                                 ->findItems(QStringLiteral("Powers Of Attorney"), Qt::MatchExactly)
                                 .first());
        auto* titles = child<QListWidget>(&w, QStringLiteral("lisAvailableDocuments"));
        titles->setCurrentItem(
            titles->findItems(QStringLiteral("Durable Power Of Attorney For Health Care"), Qt::MatchExactly)
                .first());
        // A part of the text is enough here; listsByKind compares whole descriptions with the two
        // columns.
        QVERIFY(description(&w).contains(QStringLiteral("required by law) have personally examined")));
    }

    // Access Document and a double-click open the title's file in the kind's folder.
    void opensTheTitlesFile() {
        LoggedIn p;
        const QString rtf = p.folder + QStringLiteral("RTF/Advanced Health Care Directive.rtf");
        const QString doc = p.folder + QStringLiteral("Word/Advanced Directives Information.doc");
        // Empty files will do, since the window only needs them to exist before it asks the
        // desktop. Each file is closed when f goes out of scope at the end of its turn.
        for (const QString& file : {rtf, doc}) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        forDocumentsSimple w(session(), QStringLiteral("RTF"));
        // No selection is needed first: the window opens with the first title chosen, and its file
        // is one of the two just created.
        child<QPushButton>(&w, QStringLiteral("comAccessDocument"))->click();
        auto* titles = child<QListWidget>(&w, QStringLiteral("lisAvailableDocuments"));
        // The signal is emitted directly, which runs the double-click handling without needing a
        // shown window or a mouse position.
        emit titles->itemDoubleClicked(titles->currentItem());
        // One call from the button and one from the double-click, both with the same target.
        QCOMPARE(p.shell.calls.size(), 2);
        const QString expected = p.folder + QStringLiteral("RTF/Advanced Health Care Directive.rtf");
        for (const auto& call : p.shell.calls) {
            QCOMPARE(call.action, QStringLiteral("open"));
            QCOMPARE(call.target, expected);
        }

        forDocumentsSimple word(session(), QStringLiteral("Word"));
        child<QPushButton>(&word, QStringLiteral("comAccessDocument"))->click();
        QCOMPARE(p.shell.calls.last().target,
                 p.folder + QStringLiteral("Word/Advanced Directives Information.doc"));

        // What stands in the way is said with the file's name, never as an unexpected error: a
        // missing file (the desktop is not even asked), and a kind no program opens.
        const int calls = p.shell.calls.size();
        // LoadDocument takes the title without folder or extension. No file was created for this
        // one, so it ends in the notice naming the full path.
        word.LoadDocument(QStringLiteral("Organ Donation Information"));
        QCOMPARE(
            p.boxes.last().text,
            QStringLiteral("The file \"") + p.folder +
                QStringLiteral("Word/Organ Donation Information.doc\" was not found. It may have been moved, "
                               "renamed or deleted."));
        QCOMPARE(p.boxes.last().style, int(mb::Information));
        QCOMPARE(p.shell.calls.size(), calls);
        // From here on the recorded desktop answers that no program is known. The title used next
        // has its file, so the request gets past the check for a missing file and the message
        // comes from this answer.
        p.shell.result = platform::shellresult::NoAssociation;
        word.LoadDocument(QStringLiteral("Advanced Directives Information"));
        QCOMPARE(p.boxes.last().text,
                 QStringLiteral("There is no program on this computer for opening files of "
                                "the kind .doc, so \"") +
                     doc +
                     QStringLiteral("\" could not be opened. Please install a program for "
                                    "such files."));
    }

    void interactiveUsesTheFixedFolder() {
        LoggedIn p;
        // The comparison is case-sensitive: "interactive" selects the fixed folder, while
        // "Interactive" below falls back to the program folder. The kind gives both the subfolder
        // and the extension, Word with .doc and RTF with .rtf.
        session().CommandLine = QStringLiteral("interactive");
        QCOMPARE(DocumentPath(QStringLiteral("Word"), QStringLiteral("Resource Directory")),
                 QStringLiteral("/opt/KestrovaHome/Word/Resource Directory.doc"));
        session().CommandLine = QStringLiteral("Interactive");
        QCOMPARE(DocumentPath(QStringLiteral("RTF"), QStringLiteral("Affidavit")),
                 p.folder + QStringLiteral("RTF/Affidavit.rtf"));
    }

    // A title must be a bare file name. Anything with a separator is refused, even "Word/Resource
    // Directory", which names no parent folder, and so are ".." on its own and an empty title.
    void titlesThatLeaveTheFolderAreRefused_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("parent") << "../KVHomeA";
        QTest::newRow("dots alone") << "..";
        QTest::newRow("slash") << "Word/Resource Directory";
        QTest::newRow("absolute") << "/etc/passwd";
        // In the source this is an escaped single backslash, so the title is two dots, a backslash
        // and an x. A backslash counts as a separator just as a slash does.
        QTest::newRow("backslash") << "..\\x";
        QTest::newRow("empty") << "";
    }
    void titlesThatLeaveTheFolderAreRefused() {
        QFETCH(QString, title);
        LoggedIn p;
        forDocumentsSimple w(session(), QStringLiteral("RTF"));
        w.LoadDocument(title);
        // Refused before the desktop is asked. The message is the unexpected-error form, unlike
        // the plain notice for a valid title whose file is missing.
        QVERIFY(p.shell.calls.isEmpty());
        QCOMPARE(p.boxes.last().text,
                 QStringLiteral("Unexpected Error 9999 In LoadDocument\r\n\r\nFile not found"));
    }

    // One window per kind; the opener's flag follows the window.
    void oneWindowPerKind() {
        LoggedIn p;
        ContactsWindows windows;
        // The flag is kept per kind, so opening RTF must leave the one for Word unset.
        QVERIFY(!windows.documentsWindowOpen(QStringLiteral("RTF")));
        QWidget* rtf = windows.openDocuments(session(), QStringLiteral("RTF"));
        QVERIFY(windows.documentsWindowOpen(QStringLiteral("RTF")));
        QVERIFY(!windows.documentsWindowOpen(QStringLiteral("Word")));
        QWidget* word = windows.openDocuments(session(), QStringLiteral("Word"));
        QVERIFY(windows.documentsWindowOpen(QStringLiteral("Word")));
        rtf->show();
        // Closing is enough to clear the flag while the widget still exists. The widget is not
        // deleted by the close, so the test deletes it itself.
        QVERIFY(rtf->close());
        QVERIFY(!windows.documentsWindowOpen(QStringLiteral("RTF")));
        delete rtf;
        // The Word window was neither shown nor closed; deleting it must clear its flag as well,
        // or the kind would count as open with no window behind it.
        delete word;
        QVERIFY(!windows.documentsWindowOpen(QStringLiteral("Word")));
    }

    void disclaimer() {
        LoggedIn p;
        forDocumentsSimple w(session(), QStringLiteral("RTF"));
        child<QPushButton>(&w, QStringLiteral("comDisclaimer"))->click();
        QCOMPARE(p.boxes.last().style, 48);
        // The caption is optional in the record, so it is checked for a value before it is read on
        // the next line.
        QVERIFY(p.boxes.last().caption.has_value());
        QCOMPARE(*p.boxes.last().caption, session().AppTitle);
        // Only the beginning and the end of the long text are compared, including their line
        // breaks.
        QVERIFY(p.boxes.last().text.startsWith(QStringLiteral(
            "This program provides the ability to create forms and documents \r\nabout the law.  We")));
        QVERIFY(p.boxes.last().text.endsWith(QStringLiteral("\r\nlawyer or professional paralegal.")));
    }

    // Every title of the list has its blank form in the built program folder, as rich text.
    void everyTitleShipsItsFile() {
        LoggedIn p;
        // The titles come from the table itself, so a row added there needs its file in the
        // program folder before this test passes again.
        platform::db::Recordset rows(
            SharedConnection(), QStringLiteral("Select DocumentCategory, Document From DocumentsAvailable"));
        int count = 0;
        for (; !rows.eof(); rows.moveNext(), ++count) {
            const QString category = rows.value(QStringLiteral("DocumentCategory")).toString();
            // The table stores categories in capitals, unlike the names shown in the window. These
            // two belong to the Word kind and every other category is taken as RTF, so a new Word
            // category has to be added here too.
            const bool word =
                category == QLatin1String("INFORMATIONAL") || category == QLatin1String("RESOURCE DIRECTORY");
            const QString title = rows.value(QStringLiteral("Document")).toString();
            // For example, the title "Living Will Declaration" gives /RTF/Living Will
            // Declaration.rtf below the program folder, which the build passes in as a string
            // literal.
            const QString path = QStringLiteral(KV_PROGRAM_DIR) +
                                 (word ? QStringLiteral("/Word/") : QStringLiteral("/RTF/")) + title +
                                 (word ? QStringLiteral(".doc") : QStringLiteral(".rtf"));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray content = file.readAll();
            // The .doc files are held to the same rule: their content is rich text as well,
            // whatever the extension says.
            QVERIFY2(content.startsWith("{\\rtf1"), qPrintable(path));
            // The title has to stand in the file as one unbroken run of bytes. Formatting codes
            // placed between its words would make this fail.
            QVERIFY2(content.contains(title.toUtf8()), qPrintable(path));
            // Trimmed first, so a line break after the closing brace is accepted, while a file cut
            // off before its end is not.
            QVERIFY2(content.trimmed().endsWith('}'), qPrintable(path));
        }
        // Without a fixed count, an empty table would skip the loop and pass. The number has to
        // change together with the list of titles.
        QCOMPARE(count, 23);
    }
};

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
