// Qt's file dialog (its widget dialog here) with the program's rules as checks on the choice: the
// name typed is taken as it stands or refused with the reason while the dialog stays on it, the
// keys go on behind the name after a refusal, a new folder is made and chosen in the folder dialog,
// each purpose starts where its last choice was, and what the dialog makes is its maker's alone.
#include "platform/ui/DialogService.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/KeysBack.h"
#include "platform/ui/KeysInOrder.h"
#include "platform/ui/OpeningKeys.h"
#include "platform/ui/QuestionKeys.h"
#include "platform/ui/ReadableBoxes.h"
#include "platform/ui/TextBoxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace platform;

namespace {

// A step of a script over the modal windows: it acts once the modal window is of its kind.
struct ModalStep {
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> act;
};

// Runs the steps in turn on the modal windows as they come, each once its window is the active one
// (its keys and shortcuts work only then, which a loaded machine makes late). The next look is set up
// before a step acts, as a step may open a modal window of its own and wait for it. A step that
// failed, or a window that never came, closes what is still up: the test ends with its failure
// instead of waiting for ever.
void runModalSteps(std::shared_ptr<QList<ModalStep>> steps, QDeadlineTimer deadline = QDeadlineTimer(20000)) {
    QTimer::singleShot(20, qApp, [steps, deadline] {
        if (steps->isEmpty())
            return;
        if (QTest::currentTestFailed() || deadline.hasExpired()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("a dialog step never found its window", __FILE__, __LINE__);
            steps->clear();
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
                else
                    QApplication::activeModalWidget()->close();
            }
            return;
        }
        runModalSteps(steps, deadline);
        QWidget* modal = QApplication::activeModalWidget();
        // A name box's list of completions over it counts as the window.
        const QWidget* active = QApplication::activeWindow();
        const bool activeNow = active && (active == modal || active->windowType() == Qt::Popup);
        if (modal && activeNow && steps->first().ready(modal))
            steps->takeFirst().act(modal);
    });
}

QFileDialog* fileDialog(QWidget* modal) {
    return qobject_cast<QFileDialog*>(modal);
}

bool isDialog(QWidget* modal) {
    return fileDialog(modal) != nullptr;
}

QLineEdit* nameBox(QWidget* modal) {
    return modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The list the dialog shows now (its list or its details).
QAbstractItemView* shownList(QWidget* modal) {
    auto* list = modal->findChild<QListView*>(QStringLiteral("listView"));
    if (list && list->isVisible())
        return list;
    return modal->findChild<QTreeView*>(QStringLiteral("treeView"));
}

// The row of a name in the folder the list shows, once the folder has been read.
QModelIndex rowNamed(QWidget* modal, const QString& name) {
    QAbstractItemView* list = shownList(modal);
    const QModelIndex at = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(at); ++row)
        if (list->model()->index(row, 0, at).data().toString() == name)
            return list->model()->index(row, 0, at);
    return {};
}

// Types into the name box as a person does and presses Enter. "<Return>" only presses Enter on
// what the box holds; a name starting with "+" is typed (without the "+") wherever the keys are
// now, behind what is there, without a click. A completion the box offers is put away first, as a
// person does.
void typeName(QWidget* modal, const QString& name, QString* entered = nullptr) {
    QLineEdit* box = nameBox(modal);
    // "!name": the dialog taken first to the computer's place in its list of places, where no
    // folder is shown.
    if (name.startsWith(u'!')) {
        auto* places = modal->findChild<QListView*>(QStringLiteral("sidebar"));
        QVERIFY(places && places->model()->rowCount() > 0);
        const QModelIndex computer = places->model()->index(0, 0);
        QVERIFY(places->model()->data(computer, Qt::UserRole + 1).toUrl().path().isEmpty());
        places->setCurrentIndex(computer);
        typeName(modal, name.mid(1), entered);
        return;
    }
    if (name.startsWith(u'+')) {
        QWidget* keys = QApplication::focusWidget();
        QVERIFY(keys);
        QTest::keyClicks(keys, name.mid(1));
    } else if (name != QStringLiteral("<Return>")) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, name);
    }
    if (QCompleter* c = box->completer(); c && c->popup() && c->popup()->isVisible())
        QTest::keyClick(c->popup(), Qt::Key_Escape);
    if (entered)
        *entered = box->text();
    QTest::keyClick(box, Qt::Key_Return);
}

void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QString choose(FileDialog::Kind kind, const FileRequest& request) {
    WidgetDialogs real;
    return kind == FileDialog::Folder ? real.folderName(request)
           : kind == FileDialog::Save ? real.saveFileName(request)
                                      : real.openFileName(request);
}

FileRequest requestFor(const QString& purpose, const QString& start, const QString& filter) {
    FileRequest r;
    r.purpose = purpose;
    r.start = start;
    r.filter = filter;
    return r;
}

// Opens the dialog for `request`, hands it to `act` once it shows, and returns the choice.
QString withDialog(FileDialog::Kind kind, const FileRequest& request, std::function<void(QFileDialog*)> act) {
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isDialog, [act](QWidget* modal) { act(fileDialog(modal)); }});
    runModalSteps(steps);
    const QString chosen = choose(kind, request);
    steps->clear();
    return chosen;
}

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theNameTypedIsTakenOrRefused_data();
    void theNameTypedIsTakenOrRefused();
    void aFileIsChosenInTheListByKeys();
    void tabThroughTheListsChoosesNothing();
    void patternsAndHiddenFilesChangeWhatTheListShows();
    void aNewFolderIsMadeInTheFolderDialogAndChosen();
    void goingIntoANewFolderTheKeysAreInTheName();
    void aFolderTypedIsGoneIntoWithItsCompletionsPutAway();
    void aFolderRenamedWhileTheDialogIsInItIsFollowed();
    void theSettingsFileHoldsNoFolderChosen();
    void eachPurposeStartsWhereItsLastChoiceWas();
    void theScriptedDialogsAskAgainAfterARefusal();

private:
    QTemporaryDir m_config;
};

void TestFileDialog::initTestCase() {
    // The widget dialog, whatever the platform offers; its own settings in a folder of the test's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    installWidgetDialogs();
    installKeysInOrder();
    installQuestionKeys();
    installKeysBack();
    installOpeningKeys();
    // The boxes as the program has them.
    installReadableBoxes();
}

void TestFileDialog::theNameTypedIsTakenOrRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("start"); // in the test's folder; "" is that folder
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ruleRefuses"); // the caller's rule refuses a choice ending so
    QTest::addColumn<QString>("shownFirst");  // the folder shown when it opens, and
    QTest::addColumn<QString>("offered");     // the name it offers
    QTest::addColumn<QStringList>("typed");   // each followed by Enter
    QTest::addColumn<QStringList>("boxes");   // what the boxes it shows say
    QTest::addColumn<bool>("replace");        // the answer to "replace it?"
    QTest::addColumn<QString>("chosen");      // "" when it is cancelled in the end
    const int open = FileDialog::Open;
    const int save = FileDialog::Save;
    const int folder = FileDialog::Folder;
    const QString text = QStringLiteral("Text (*.txt);;All files (*)");
    const QString pdf = QStringLiteral("PDF files (*.pdf)");
    const QString odd = QStringLiteral("a; \"b\".txt");
    QTest::newRow("open: a name that is no file is refused; quotes and a semicolon are a name")
        << open << "" << text << ""
        << ""
        << "" << QStringList{"missing.txt", odd} << QStringList{"There is no file"} << false << odd;
    QTest::newRow("open: starts at the file given, offering it")
        << open << "Sub folder/inner.txt" << text << ""
        << "Sub folder"
        << "inner.txt" << QStringList{"<Return>"} << QStringList() << false << "Sub folder/inner.txt";
    QTest::newRow("open: a folder typed is gone into")
        << open << "" << text << ""
        << ""
        << "" << QStringList{"Sub folder", "inner.txt"} << QStringList() << false << "Sub folder/inner.txt";
    QTest::newRow("open: starts at a file with quotes as at any other")
        << open << odd << text << ""
        << "" << odd << QStringList{"<Return>"} << QStringList() << false << odd;
    QTest::newRow("open: a start that is gone shows the nearest folder")
        << open << "Sub folder/gone/deeper/x.txt" << text << ""
        << "Sub folder"
        << "" << QStringList{"inner.txt"} << QStringList() << false << "Sub folder/inner.txt";
    QTest::newRow("open: a file of a kind not offered is refused")
        << open << ""
        << "Sound (*.wav)"
        << ""
        << ""
        << "" << QStringList{odd, "bell.WAV"}
        << QStringList{"is not one of these kinds of file: Sound (*.wav)"} << false << "bell.WAV";
    QTest::newRow("folder: one that is not there is refused, the keys go on behind it")
        << folder << ""
        << ""
        << ""
        << ""
        << "" << QStringList{"nowhere", "+QQ", "Sub folder"} << QStringList{"nowhere.", "nowhereQQ."} << false
        << "Sub folder";
    QTest::newRow("folder: no name takes the one shown")
        << folder << "Sub folder"
        << ""
        << ""
        << "Sub folder"
        << "" << QStringList{"<Return>"} << QStringList() << false << "Sub folder";
    QTest::newRow("folder: the caller's rule refuses one, with its reason")
        << folder << ""
        << ""
        << "Sub folder"
        << ""
        << "" << QStringList{"Sub folder", "Other"} << QStringList{"not this one"} << false << "Other";
    QTest::newRow("save: quotes and semicolons kept, the one extension added")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"q\"d; e"} << QStringList() << false << "q\"d; e.pdf";
    QTest::newRow("save: what the widget dialog reads as a list of names is one name")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"\"a\" \"b\""} << QStringList() << false << "\"a\" \"b\".pdf";
    QTest::newRow("save: brackets and blanks kept")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{" a [b] (c)  d "} << QStringList() << false << " a [b] (c)  d .pdf";
    QTest::newRow("save: an extension of its own is kept")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"Notes.v2"} << QStringList() << false << "Notes.v2";
    QTest::newRow("save: .PDF is an extension")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"Report.PDF"} << QStringList() << false << "Report.PDF";
    QTest::newRow("save: replacing is asked once, and No keeps the dialog on the name")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"old", "new"} << QStringList{"old.pdf already exists"} << false << "new.pdf";
    QTest::newRow("save: replacing is asked once, and Yes takes the file")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"old.pdf"} << QStringList{"old.pdf already exists"} << true << "old.pdf";
    QTest::newRow("save: into a folder typed with the name")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"Sub folder/new.pdf"} << QStringList() << false << "Sub folder/new.pdf";
    QTest::newRow("save: a name the file system refuses")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{QString(300, u'n')}
        << QStringList{"bytes long, and the file system takes at most"} << false << "";
    QTest::newRow("save: a name ending in a separator is a folder, not a file")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"not yet/"} << QStringList{"There is no folder"} << false << "";
    QTest::newRow("save: a name alone where no folder is shown is refused")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"!bare"} << QStringList{"No folder is shown here"} << false << "";
    QTest::newRow("folder: none shown, none typed, is refused")
        << folder << ""
        << ""
        << ""
        << ""
        << "" << QStringList{"!"} << QStringList{"No folder is shown here"} << false << "";
    QTest::newRow("save: a folder that is not there")
        << save << "" << pdf << ""
        << ""
        << "" << QStringList{"no such folder/x.pdf"} << QStringList{"does not exist"} << false << "";
}

// The dialog takes the name typed as it stands, in the folder shown, or says why not and stays on
// the name, the keys going on behind it; it starts where it is told.
void TestFileDialog::theNameTypedIsTakenOrRefused() {
    QFETCH(int, kind);
    QFETCH(QString, start);
    QFETCH(QString, filter);
    QFETCH(QString, ruleRefuses);
    QFETCH(QString, shownFirst);
    QFETCH(QString, offered);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, boxes);
    QFETCH(bool, replace);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("Sub folder")));
    QVERIFY(root.mkdir(QStringLiteral("Other")));
    touch(root.filePath(QStringLiteral("a; \"b\".txt")));
    touch(root.filePath(QStringLiteral("bell.WAV")));
    touch(root.filePath(QStringLiteral("old.pdf")));
    touch(root.filePath(QStringLiteral("Sub folder/inner.txt")));
    const QStringList before = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString firstFolder;
    QString firstName;
    QStringList firstChosen; // what the list has chosen as it opens
    bool firstTakes = false; // whether Open (Save) takes what it opens on
    bool tabsKept = false;
    QStringList said;
    QStringList refusedNames; // the name in the box when a box came
    QStringList afterBoxes;   // the name in the box after it
    bool keysThere = true;    // the keys in the name box, behind the name, after each box
    bool sawBox = false;
    QString lastName;
    const auto afterBox = [&](QWidget* modal) {
        if (!sawBox)
            return;
        sawBox = false;
        QLineEdit* box = nameBox(modal);
        afterBoxes << box->text();
        keysThere = keysThere && QApplication::focusWidget() == box && !box->hasSelectedText() &&
                    box->cursorPosition() == box->text().size();
    };
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isDialog, [&](QWidget* modal) {
                       firstFolder = fileDialog(modal)->directory().absolutePath();
                       firstName = nameBox(modal)->text();
                       tabsKept = nameBox(modal)->property(FileNameBoxProperty).toBool();
                       if (auto* list = modal->findChild<QListView*>(QStringLiteral("listView")))
                           for (const QModelIndex& row : list->selectionModel()->selectedRows())
                               firstChosen << row.data().toString();
                       auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                       const auto which =
                           kind == FileDialog::Save ? QDialogButtonBox::Save : QDialogButtonBox::Open;
                       firstTakes = buttons->button(which)->isEnabled();
                   }});
    for (const QString& name : typed) {
        steps->append({isDialog, [&, name](QWidget* modal) {
                           afterBox(modal);
                           typeName(modal, name, &lastName);
                       }});
        // A box it shows is answered: a question as the row says, a refusal with OK.
        steps->append({[](QWidget* modal) { return isDialog(modal) || qobject_cast<QMessageBox*>(modal); },
                       [&](QWidget* modal) {
                           auto* box = qobject_cast<QMessageBox*>(modal);
                           if (!box)
                               return;
                           said << box->text();
                           QAbstractButton* answer =
                               box->button(replace ? QMessageBox::Yes : QMessageBox::No);
                           // Unless the file is replaced, the dialog stays on the name.
                           if (!answer || !replace) {
                               refusedNames << lastName;
                               sawBox = true;
                           }
                           (answer ? answer : box->buttons().first())->click();
                       }});
    }
    // Whatever is left open then is cancelled.
    steps->append({isDialog, [&](QWidget* modal) {
                       afterBox(modal);
                       QTest::keyClick(modal, Qt::Key_Escape);
                   }});
    runModalSteps(steps);

    FileRequest request;
    request.purpose = QStringLiteral("name table");
    request.caption = QStringLiteral("Choose");
    request.start = start.isEmpty() ? dir.path() : root.filePath(start);
    request.filter = filter;
    if (!ruleRefuses.isEmpty())
        request.refusal = [ruleRefuses](const QString& path) {
            return path.endsWith(ruleRefuses) ? QStringLiteral("not this one") : QString();
        };
    const QString result = choose(FileDialog::Kind(kind), request);
    steps->clear(); // steps left for a dialog already closed act on no later one
    QCOMPARE(firstFolder, QDir::cleanPath(root.filePath(shownFirst)));
    QCOMPARE(firstName, offered);
    QVERIFY(tabsKept);
    // A file it opens on is chosen in the list, and the dialog takes it as it stands, whatever its
    // name holds.
    if (!offered.isEmpty() && QFileInfo(QDir(firstFolder).filePath(offered)).isFile()) {
        QCOMPARE(firstChosen, QStringList{offered});
        QVERIFY(firstTakes);
    }
    QCOMPARE(said.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(said[i].contains(boxes[i]), qPrintable(said[i]));
    // After each box the dialog is on the same name, the keys behind it.
    QCOMPARE(afterBoxes, refusedNames);
    QVERIFY(keysThere);
    QCOMPARE(result, chosen.isEmpty() ? QString() : root.filePath(chosen));
    // The dialog makes no file: what is chosen is for its caller to write.
    QCOMPARE(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// In the list, Enter on a folder goes into it (it chooses nothing), Backspace goes up, and Enter on
// a file chooses it.
void TestFileDialog::aFileIsChosenInTheListByKeys() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("Sub folder")));
    touch(root.filePath(QStringLiteral("Sub folder/inner.txt")));
    QStringList shown;
    // Enters the row once the folder's rows are read (they come as the model reads the folder).
    const auto enterRow = [&](const QString& name, int key) {
        return ModalStep{
            [name](QWidget* modal) { return isDialog(modal) && rowNamed(modal, name).isValid(); },
            [&shown, &dir, name, key](QWidget* modal) {
                QAbstractItemView* list = shownList(modal);
                list->setFocus();
                list->setCurrentIndex(rowNamed(modal, name));
                QTest::keyClick(list, Qt::Key(key));
                if (auto* dialog = fileDialog(modal))
                    shown << QDir(dir.path()).relativeFilePath(dialog->directory().absolutePath());
            }};
    };
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append(enterRow(QStringLiteral("Sub folder"), Qt::Key_Return));
    steps->append(enterRow(QStringLiteral("inner.txt"), Qt::Key_Backspace));
    steps->append(enterRow(QStringLiteral("Sub folder"), Qt::Key_Return));
    steps->append(enterRow(QStringLiteral("inner.txt"), Qt::Key_Return));
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("list keys");
    request.start = dir.path();
    request.filter = QStringLiteral("All (*)");
    const QString result = choose(FileDialog::Open, request);
    steps->clear();
    QCOMPARE(shown, (QStringList{"Sub folder", ".", "Sub folder", "Sub folder"}));
    QCOMPARE(result, root.filePath(QStringLiteral("Sub folder/inner.txt")));
}

// Tab passes the list of places and the list of files without choosing in them: the dialog stays in
// its folder (the first place is the computer's, which shows none) and the name offered stays.
void TestFileDialog::tabThroughTheListsChoosesNothing() {
    QTemporaryDir dir;
    touch(QDir(dir.path()).filePath(QStringLiteral("a.pdf")));
    QStringList seen;
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append(
        {[](QWidget* modal) { return isDialog(modal) && rowNamed(modal, QStringLiteral("a.pdf")).isValid(); },
         [&](QWidget* modal) {
             for (QWidget* list :
                  {static_cast<QWidget*>(modal->findChild<QListView*>(QStringLiteral("sidebar"))),
                   static_cast<QWidget*>(shownList(modal))}) {
                 list->setFocus(Qt::TabFocusReason);
                 seen << fileDialog(modal)->directory().absolutePath() + u'|' + nameBox(modal)->text();
             }
             QTest::keyClick(modal, Qt::Key_Escape);
         }});
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("tab keys");
    request.start = QDir(dir.path()).filePath(QStringLiteral("Report.pdf"));
    request.filter = QStringLiteral("PDF files (*.pdf)");
    choose(FileDialog::Save, request);
    steps->clear();
    const QString stays = QDir(dir.path()).absolutePath() + QStringLiteral("|Report.pdf");
    QCOMPARE(seen, (QStringList{stays, stays}));
}

// A pattern typed in the name is a kind of file to show, not a name; Ctrl+H shows the hidden files
// and hides them again.
void TestFileDialog::patternsAndHiddenFilesChangeWhatTheListShows() {
    QTemporaryDir dir;
    touch(QDir(dir.path()).filePath(QStringLiteral("a.txt")));
    touch(QDir(dir.path()).filePath(QStringLiteral(".hidden.pdf")));
    QString filterAfter;
    QString nameAfter;
    QList<bool> hidden;
    FileRequest request;
    request.purpose = QStringLiteral("patterns");
    request.start = dir.path();
    request.filter = QStringLiteral("Text (*.txt);;All files (*)");
    const QString result = withDialog(FileDialog::Open, request, [&](QFileDialog* dialog) {
        typeName(dialog, QStringLiteral("*.pdf"));
        filterAfter = dialog->selectedNameFilter();
        nameAfter = nameBox(dialog)->text();
        hidden << bool(dialog->filter() & QDir::Hidden);
        QTest::keyClick(nameBox(dialog), Qt::Key_H, Qt::ControlModifier);
        hidden << bool(dialog->filter() & QDir::Hidden);
        QTest::keyClick(shownList(dialog), Qt::Key_H, Qt::ControlModifier);
        hidden << bool(dialog->filter() & QDir::Hidden);
        dialog->reject();
    });
    QCOMPARE(result, QString());
    QCOMPARE(filterAfter, QStringLiteral("*.pdf"));
    QCOMPARE(nameAfter, QString());
    QCOMPARE(hidden, (QList<bool>{false, true, false}));
}

// In the folder dialog, New Folder makes a folder where the dialog is, named as typed, the maker's
// alone; it is chosen, and nothing else is made. The dialog's own settings are private too.
void TestFileDialog::aNewFolderIsMadeInTheFolderDialogAndChosen() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QStringList before = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString name = QStringLiteral("USB backups; May's");
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isDialog, [](QWidget* modal) {
                       modal->findChild<QToolButton*>(QStringLiteral("newFolderButton"))->click();
                   }});
    // The new folder's name is being edited in the list, all of it chosen: typed over as a person
    // does, at once, Enter.
    const auto nameEditor = [](QWidget* modal) -> QLineEdit* {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return isDialog(modal) && editor && shownList(modal)->isAncestorOf(editor) ? editor : nullptr;
    };
    steps->append({[nameEditor](QWidget* modal) { return nameEditor(modal) != nullptr; },
                   [name, nameEditor](QWidget* modal) {
                       QLineEdit* editor = nameEditor(modal);
                       QCOMPARE(editor->text(), QStringLiteral("New Folder"));
                       QCOMPARE(editor->selectedText(), QStringLiteral("New Folder"));
                       QTest::keyClicks(editor, name);
                       QTest::keyClick(editor, Qt::Key_Return);
                   }});
    // Chosen with the dialog's button once the list shows it under its name.
    steps->append({[name](QWidget* modal) { return isDialog(modal) && rowNamed(modal, name).isValid(); },
                   [](QWidget* modal) {
                       auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                       buttons->button(QDialogButtonBox::Open)->click();
                   }});
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("new folder");
    request.caption = QStringLiteral("Select Backup Location");
    request.start = dir.path();
    const QString result = choose(FileDialog::Folder, request);
    steps->clear();
    QCOMPARE(result, root.filePath(name));
    QVERIFY(QFileInfo(result).isDir());
    QCOMPARE(modeOf(result), 0700u);
    QCOMPARE(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before + QStringList{name});

    const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QVERIFY2(settings.startsWith(m_config.path()), qPrintable(settings));
    QVERIFY(QFileInfo::exists(settings));
    QCOMPARE(modeOf(settings), 0600u);
}

// A folder made with New Folder and gone into has nothing to choose in it: the keys are in the
// name box then, the name proposed chosen whole, and the name typed is saved in the new folder.
void TestFileDialog::goingIntoANewFolderTheKeysAreInTheName() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString name = QStringLiteral("Scans 2026");
    const auto nameEditor = [](QWidget* modal) -> QLineEdit* {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return isDialog(modal) && editor && shownList(modal)->isAncestorOf(editor) ? editor : nullptr;
    };
    QString keysIn;
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isDialog, [](QWidget* modal) {
                       modal->findChild<QToolButton*>(QStringLiteral("newFolderButton"))->click();
                   }});
    steps->append({[nameEditor](QWidget* modal) { return nameEditor(modal) != nullptr; },
                   [name, nameEditor](QWidget* modal) {
                       QLineEdit* editor = nameEditor(modal);
                       QTest::keyClicks(editor, name);
                       QTest::keyClick(editor, Qt::Key_Return);
                   }});
    // Enter on it in the list, as a person goes on, goes into it.
    steps->append({[name](QWidget* modal) { return isDialog(modal) && rowNamed(modal, name).isValid(); },
                   [name](QWidget* modal) {
                       QAbstractItemView* list = shownList(modal);
                       QCOMPARE(QApplication::focusWidget(), list);
                       list->setCurrentIndex(rowNamed(modal, name));
                       QTest::keyClick(list, Qt::Key_Return);
                   }});
    steps->append({[&root, name](QWidget* modal) {
                       return isDialog(modal) &&
                              fileDialog(modal)->directory().absolutePath() == root.filePath(name);
                   },
                   [&keysIn](QWidget* modal) {
                       QWidget* keys = QApplication::focusWidget();
                       keysIn = keys ? keys->objectName() : QString();
                       if (keys == nameBox(modal))
                           keysIn += u'|' + nameBox(modal)->selectedText();
                       typeName(modal, QStringLiteral("+Receipt"));
                   }});
    // Whatever is left open then is cancelled.
    steps->append({isDialog, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("new folder save");
    request.start = root.filePath(QStringLiteral("Face sheet.pdf"));
    request.filter = QStringLiteral("PDF files (*.pdf)");
    const QString result = choose(FileDialog::Save, request);
    steps->clear();
    QCOMPARE(keysIn, QStringLiteral("fileNameEdit|Face sheet.pdf"));
    QCOMPARE(result, root.filePath(name + QStringLiteral("/Receipt.pdf")));
}

// A folder typed in the name box is gone into, and the list of completions the typing brought up
// goes with the name: also when the folder is read only after the dialog went there (the completer
// then offers its list again by itself).
void TestFileDialog::aFolderTypedIsGoneIntoWithItsCompletionsPutAway() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("Sub folder")));
    QVERIFY(root.mkdir(QStringLiteral("Sub way")));
    touch(root.filePath(QStringLiteral("Sub folder/inner.txt")));
    const QString typed = root.filePath(QStringLiteral("Sub folder"));
    auto read = std::make_shared<bool>(false); // the folder typed has been read
    bool offered = false;                      // completions were up while the path was typed
    bool stillUp = true;
    QString shown;
    auto steps = std::make_shared<QList<ModalStep>>();
    // Once the folder's rows are read, so that the completer has names to offer.
    const auto listed = [](QWidget* modal) {
        return isDialog(modal) && rowNamed(modal, QStringLiteral("Sub way")).isValid();
    };
    steps->append({listed, [&, read](QWidget* modal) {
                       auto* files = modal->findChild<QFileSystemModel*>();
                       QVERIFY(files);
                       QObject::connect(files, &QFileSystemModel::directoryLoaded, modal,
                                        [read, typed](const QString& path) {
                                            if (QDir::cleanPath(path) == typed)
                                                *read = true;
                                        });
                       QLineEdit* box = nameBox(modal);
                       box->setFocus();
                       QTest::keyClicks(box, QStringLiteral("Sub"));
                       QCompleter* c = box->completer();
                       offered = c && c->popup() && c->popup()->isVisible();
                       // The rest of the path and Enter at once: the folder is read afterwards.
                       QTest::keyClicks(box, QStringLiteral(" folder/"));
                       QTest::keyClick(box, Qt::Key_Return);
                   }});
    steps->append({[read](QWidget* modal) { return *read && isDialog(modal); },
                   [&](QWidget* modal) {
                       shown = fileDialog(modal)->directory().absolutePath();
                       QCompleter* c = nameBox(modal)->completer();
                       stillUp = c && c->popup() && c->popup()->isVisible();
                       QTest::keyClick(modal, Qt::Key_Escape);
                   }});
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("typed folder");
    request.start = dir.path();
    request.filter = QStringLiteral("Text (*.txt)");
    choose(FileDialog::Open, request);
    steps->clear();
    QVERIFY(offered);
    QCOMPARE(shown, typed);
    QVERIFY(!stillUp);
}

// Enter on a new folder before its name is being edited goes into it; the name typed then renames
// it. The dialog follows the folder under its new name, and choosing takes that one.
void TestFileDialog::aFolderRenamedWhileTheDialogIsInItIsFollowed() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("New Folder")));
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isDialog, [&root](QWidget* modal) {
                       auto* files = modal->findChild<QFileSystemModel*>();
                       QVERIFY(files);
                       const QModelIndex made = files->index(root.filePath(QStringLiteral("New Folder")));
                       QVERIFY(made.isValid());
                       QVERIFY(files->setData(made, QStringLiteral("Backups 2026")));
                   }});
    // Chosen once the dialog is in the renamed folder (or after a second, to fail rather than hang).
    auto looks = std::make_shared<int>(0);
    steps->append({[&root, looks](QWidget* modal) {
                       return isDialog(modal) &&
                              (++*looks > 50 || fileDialog(modal)->directory().absolutePath() ==
                                                    root.filePath(QStringLiteral("Backups 2026")));
                   },
                   [](QWidget* modal) {
                       auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                       buttons->button(QDialogButtonBox::Open)->click();
                   }});
    // Whatever is left open then is answered and cancelled.
    steps->append({[](QWidget* modal) { return isDialog(modal) || qobject_cast<QMessageBox*>(modal); },
                   [](QWidget* modal) {
                       if (auto* box = qobject_cast<QMessageBox*>(modal))
                           box->buttons().first()->click();
                   }});
    steps->append({isDialog, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
    runModalSteps(steps);
    FileRequest request;
    request.purpose = QStringLiteral("renamed");
    request.start = root.filePath(QStringLiteral("New Folder"));
    const QString result = choose(FileDialog::Folder, request);
    steps->clear();
    QCOMPARE(result, root.filePath(QStringLiteral("Backups 2026")));
}

// Each purpose starts where its last choice was (the file's folder, the folder itself), unless the
// box it fills names a place; a purpose never used starts in the documents (or home); a save offers
// the name it is given.
void TestFileDialog::eachPurposeStartsWhereItsLastChoiceWas() {
    QTemporaryDir one;
    QTemporaryDir two;
    touch(QDir(one.path()).filePath(QStringLiteral("a.txt")));
    touch(QDir(two.path()).filePath(QStringLiteral("b.txt")));
    QVERIFY(QDir(two.path()).mkdir(QStringLiteral("Backups")));
    const auto request = [](const QString& purpose, const QString& start) {
        return requestFor(purpose, start, QStringLiteral("All files (*)"));
    };
    const auto typeIn = [](const QString& name) {
        return [name](QFileDialog* dialog) { typeName(dialog, name); };
    };
    // Where a dialog starts, and the name it offers.
    const auto look = [](FileDialog::Kind kind, const FileRequest& r) {
        QStringList seen;
        withDialog(kind, r, [&seen](QFileDialog* dialog) {
            seen << dialog->directory().absolutePath() << nameBox(dialog)->text();
            dialog->reject();
        });
        return seen;
    };
    QCOMPARE(
        withDialog(FileDialog::Open, request(QStringLiteral("attachment test"), one.path()), typeIn("a.txt")),
        QDir(one.path()).filePath(QStringLiteral("a.txt")));
    QCOMPARE(withDialog(FileDialog::Open, request(QStringLiteral("sound test"), two.path()), typeIn("b.txt")),
             QDir(two.path()).filePath(QStringLiteral("b.txt")));
    QCOMPARE(
        withDialog(FileDialog::Folder, request(QStringLiteral("backup test"), two.path()), typeIn("Backups")),
        QDir(two.path()).filePath(QStringLiteral("Backups")));

    QCOMPARE(look(FileDialog::Open, request(QStringLiteral("attachment test"), QString())),
             (QStringList{one.path(), ""}));
    QCOMPARE(look(FileDialog::Open, request(QStringLiteral("sound test"), QString())),
             (QStringList{two.path(), ""}));
    QCOMPARE(look(FileDialog::Folder, request(QStringLiteral("backup test"), QString())),
             (QStringList{QDir(two.path()).filePath(QStringLiteral("Backups")), ""}));
    // What the box holds comes first: the file it names is offered.
    QCOMPARE(look(FileDialog::Open, request(QStringLiteral("attachment test"),
                                            QDir(two.path()).filePath(QStringLiteral("b.txt")))),
             (QStringList{two.path(), "b.txt"}));
    // A cancelled dialog changes nothing.
    QCOMPARE(look(FileDialog::Open, request(QStringLiteral("attachment test"), QString())),
             (QStringList{one.path(), ""}));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    QCOMPARE(look(FileDialog::Open, request(QStringLiteral("never used"), QString())),
             (QStringList{QDir(documents).absolutePath(), ""}));

    // A save proposes the name it is given, as it stands, in the folder of its purpose.
    const QString proposed = QStringLiteral("Record Face Sheet - O'Hara, Ben \"Jr\".pdf");
    QCOMPARE(
        withDialog(FileDialog::Save, request(QStringLiteral("export test"), one.path()), typeIn("x.pdf")),
        QDir(one.path()).filePath(QStringLiteral("x.pdf")));
    QCOMPARE(look(FileDialog::Save, request(QStringLiteral("export test"), proposed)),
             (QStringList{one.path(), proposed}));
    QCOMPARE(
        withDialog(FileDialog::Save, request(QStringLiteral("export test"), proposed), typeIn("<Return>")),
        QDir(one.path()).filePath(proposed));
}

// The folders a person goes through and chooses are kept for the run, in memory: the recent places
// of the next dialog offer them, but Qt's own settings file, which it writes as a dialog goes,
// holds none of them (nor one it held before: a folder of an earlier run).
void TestFileDialog::theSettingsFileHoldsNoFolderChosen() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString kept = QStringLiteral("Kept records of Zoe");
    QVERIFY(root.mkpath(kept + QStringLiteral("/Scans")));
    touch(root.filePath(kept + QStringLiteral("/Scans/letter.txt")));
    const QString settingsPath = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const QString earlier = QStringLiteral("/An earlier run's folder");
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("FileDialog/history"),
                          QStringList{QUrl::fromLocalFile(earlier).toString()});
        settings.setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(earlier).toString());
    }
    const auto request = [](const QString& purpose, const QString& start) {
        return requestFor(purpose, start, QStringLiteral("Text (*.txt)"));
    };
    QStringList recent;
    QCOMPARE(withDialog(FileDialog::Open, request(QStringLiteral("settings file"), dir.path()),
                        [&](QFileDialog* dialog) {
                            recent = dialog->history();
                            typeName(dialog, kept);
                            typeName(dialog, QStringLiteral("Scans/letter.txt"));
                        }),
             root.filePath(kept + QStringLiteral("/Scans/letter.txt")));
    QVERIFY2(!recent.contains(earlier), qPrintable(recent.join(u'|')));
    QCOMPARE(withDialog(FileDialog::Folder, request(QStringLiteral("settings folder"), dir.path()),
                        [&](QFileDialog* dialog) {
                            recent = dialog->history();
                            typeName(dialog, kept);
                        }),
             root.filePath(kept));
    // The run remembers where it went.
    QVERIFY2(recent.contains(root.filePath(kept)), qPrintable(recent.join(u'|')));

    QFile file(settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const QString& name : {dir.path(), kept, QStringLiteral("Scans"), QStringLiteral("letter"), earlier})
        QVERIFY2(!written.contains(name.toUtf8()) && !written.contains(QUrl::toPercentEncoding(name)),
                 qPrintable(name + QStringLiteral(" in:\n") + QString::fromUtf8(written)));
    QCOMPARE(modeOf(settingsPath), 0600u);
}

// The scripted service stands for the dialog in tests of windows: a choice the caller's rule refuses
// is told as a warning, and the next file of the script is the dialog's answer then.
void TestFileDialog::theScriptedDialogsAskAgainAfterARefusal() {
    ScopedScriptedDialogs boxes;
    boxes.files << QStringLiteral("/refused") << QStringLiteral("/taken");
    FileRequest request;
    request.purpose = QStringLiteral("scripted");
    request.caption = QStringLiteral("Select");
    request.refusal = [](const QString& path) {
        return path == u"/refused" ? QStringLiteral("Not there.") : QString();
    };
    QCOMPARE(dialogs().folderName(request), QStringLiteral("/taken"));
    QCOMPARE(boxes.texts(), (QStringList{"Select", "Not there."}));
    QCOMPARE(boxes.shown[0].kind, QStringLiteral("folder"));
    QCOMPARE(boxes.shown[0].request.purpose, QStringLiteral("scripted"));
    QCOMPARE(boxes.shown[1].style, mb::Exclamation);
    boxes.files << QStringLiteral("/refused");
    QCOMPARE(dialogs().folderName(request), QString()); // none left: cancelled
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
