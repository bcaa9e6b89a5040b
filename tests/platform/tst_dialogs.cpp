#include "platform/ui/DialogService.h"
#include "platform/ui/FileChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

using namespace platform;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void realBoxesFollowTheirStyle_data();
    void realBoxesFollowTheirStyle();
    void everyBoxCarriesTheProgramTitle();
    void scriptedBoxesRecordAndAnswer_data();
    void scriptedBoxesRecordAndAnswer();
    void theKeysGoBackWhereThePersonWas();
    void theFileDialogTakesTheNameTyped_data();
    void theFileDialogTakesTheNameTyped();
    void theFileListOpensFoldersByKeys();
};

namespace {
struct Seen {
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows a real box, looks at it, and clicks `click` (a button's text).
int showAndClick(int style, const std::optional<QString>& caption, const QString& click, Seen& seen,
                 const QString& text = QStringLiteral("Hello")) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == click)
                b->click();
    });
    WidgetDialogs real;
    return real.messageBox(text, style, caption);
}
} // namespace

namespace {

// Answers the box that is about to show, and says which window it stood over.
QWidget* answerAndTellOwner(const QString& text) {
    QPointer<QWidget> owner;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            box->buttons().first()->click();
        }
    });
    WidgetDialogs real;
    real.messageBox(text, mb::Information, QStringLiteral("Kestrova Home"));
    return owner;
}

struct SmallWindow {
    QWidget window;
    QLineEdit* entry = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QPushButton* command = new QPushButton(QStringLiteral("Check"));
    SmallWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(entry);
        layout->addWidget(second);
        layout->addWidget(command);
        window.show();
    }
    void activate() {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};
} // namespace

// After a message the window it was asked from is active again and the keys go to the box the
// person was in: also when a command's button had taken the focus (what is typed next goes into
// the box), and, for a message about another window, to that window.
void TestDialogs::theKeysGoBackWhereThePersonWas() {
    installWidgetDialogs();
    SmallWindow first;
    SmallWindow other;
    first.activate();

    first.second->setFocus();
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the box")), &first.window);
    QTRY_COMPARE(QApplication::activeWindow(), &first.window);
    QVERIFY(first.second->hasFocus());

    // A click on the command: the focus was on it when the message came.
    first.entry->setFocus();
    QTest::mouseClick(first.window.windowHandle(), Qt::LeftButton, {},
                      first.command->mapTo(&first.window, first.command->rect().center()));
    QVERIFY(first.command->hasFocus());
    answerAndTellOwner(QStringLiteral("About the command"));
    QTRY_COMPARE(QApplication::activeWindow(), &first.window);
    QVERIFY(first.entry->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QCOMPARE(first.entry->text(), QStringLiteral("typed"));

    // A message that a timer raises about the other window, while the first one is active.
    other.second->setFocus();
    QVERIFY(first.entry->hasFocus());
    {
        const MessagesAbout about(&other.window);
        QCOMPARE(answerAndTellOwner(QStringLiteral("About the other window")), &other.window);
    }
    QTRY_COMPARE(QApplication::activeWindow(), &other.window);
    QVERIFY(other.second->hasFocus());
    // And the next one is about the active window again.
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the active one")), &other.window);
    first.activate();
    QCOMPARE(answerAndTellOwner(QStringLiteral("About the first")), &first.window);
}

void TestDialogs::realBoxesFollowTheirStyle_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::newRow("0 ok") << 0 << QStringList{"OK"} << "OK" << int(QMessageBox::NoIcon) << "OK" << mb::IdOk;
    QTest::newRow("16 critical") << 16 << QStringList{"OK"} << "OK" << int(QMessageBox::Critical) << "OK"
                                 << mb::IdOk;
    QTest::newRow("35 yes no cancel") << 35 << QStringList{"Yes", "No", "Cancel"} << "Yes"
                                      << int(QMessageBox::Question) << "Cancel" << mb::IdCancel;
    QTest::newRow("36 yes no") << 36 << QStringList{"Yes", "No"} << "Yes" << int(QMessageBox::Question)
                               << "Yes" << mb::IdYes;
    QTest::newRow("48 exclamation") << 48 << QStringList{"OK"} << "OK" << int(QMessageBox::Warning) << "OK"
                                    << mb::IdOk;
    QTest::newRow("64 information") << 64 << QStringList{"OK"} << "OK" << int(QMessageBox::Information)
                                    << "OK" << mb::IdOk;
    QTest::newRow("260 no by default")
        << 260 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::NoIcon) << "No" << mb::IdNo;
    QTest::newRow("292 question, no by default")
        << 292 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::Question) << "Yes" << mb::IdYes;
    QTest::newRow("324 information, no by default")
        << 324 << QStringList{"Yes", "No"} << "No" << int(QMessageBox::Information) << "No" << mb::IdNo;
    QTest::newRow("547 cancel by default") << 547 << QStringList{"Yes", "No", "Cancel"} << "Cancel"
                                           << int(QMessageBox::Question) << "No" << mb::IdNo;
}

void TestDialogs::realBoxesFollowTheirStyle() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, icon);
    QFETCH(QString, click);
    QFETCH(int, answer);
    Seen seen;
    QCOMPARE(showAndClick(style, QStringLiteral("Kestrova Home"), click, seen), answer);
    QStringList sortedSeen = seen.buttons, sortedExpected = buttons;
    sortedSeen.sort();
    sortedExpected.sort();
    QCOMPARE(sortedSeen, sortedExpected);
    QCOMPARE(seen.defaultButton, defaultButton);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.format, Qt::PlainText); // a message is never read as markup
}

void TestDialogs::everyBoxCarriesTheProgramTitle() {
    // Before log-in the title is still unset: a box then shows the program's title all the same.
    Seen none, empty, given;
    showAndClick(0, std::nullopt, QStringLiteral("OK"), none, QStringLiteral("<b>not bold</b>"));
    showAndClick(0, QString(), QStringLiteral("OK"), empty);
    showAndClick(0, QStringLiteral("Error In Program"), QStringLiteral("OK"), given);
    QCOMPARE(none.title, QStringLiteral("Kestrova Home"));
    QCOMPARE(empty.title, QStringLiteral("Kestrova Home"));
    QCOMPARE(given.title, QStringLiteral("Error In Program"));
}

void TestDialogs::scriptedBoxesRecordAndAnswer_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("defaultAnswer");
    QTest::newRow("0") << 0 << mb::IdOk;
    QTest::newRow("35") << 35 << mb::IdYes;
    QTest::newRow("36") << 36 << mb::IdYes;
    QTest::newRow("260") << 260 << mb::IdNo;
    QTest::newRow("292") << 292 << mb::IdNo;
    QTest::newRow("547") << 547 << mb::IdCancel;
}

void TestDialogs::scriptedBoxesRecordAndAnswer() {
    QFETCH(int, style);
    QFETCH(int, defaultAnswer);
    ScopedScriptedDialogs boxes;
    QCOMPARE(MsgBox(QStringLiteral("unscripted"), style, QString()), defaultAnswer);
    boxes.answers.enqueue(mb::IdNo);
    QCOMPARE(MsgBox(QStringLiteral("scripted"), style), mb::IdNo);
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[0].caption, std::optional<QString>(QString()));
    QVERIFY(!boxes.shown[1].caption.has_value());
    QCOMPARE(boxes.last().style, style);
    QCOMPARE(boxes.texts(), (QStringList{"unscripted", "scripted"}));
}

namespace {

// A step of a script over the modal windows: it acts once the modal window is of its kind.
struct ModalStep {
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> act;
};

// Runs the steps in turn on the modal windows as they come. The next look is set up before a step
// acts, as a step may open a modal window of its own and wait for it.
void runModalSteps(std::shared_ptr<QList<ModalStep>> steps) {
    QTimer::singleShot(20, qApp, [steps] {
        if (steps->isEmpty())
            return;
        runModalSteps(steps);
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && steps->first().ready(modal))
            steps->takeFirst().act(modal);
    });
}

bool isChooser(QWidget* modal) {
    return qobject_cast<FileChooser*>(modal);
}

// Types a name into the dialog's name box as a person does, and presses Enter; "<Return>" only
// presses Enter on what the box holds.
void typeName(QWidget* modal, const QString& name) {
    QLineEdit* box = static_cast<FileChooser*>(modal)->nameBox();
    box->setFocus();
    if (name != QStringLiteral("<Return>")) {
        box->selectAll();
        QTest::keyClicks(box, name);
    }
    QTest::keyClick(box, Qt::Key_Return);
}

void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

void TestDialogs::theFileDialogTakesTheNameTyped_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("start"); // in the test's folder; "" is that folder
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shownFirst"); // the folder shown when it opens, and
    QTest::addColumn<QString>("offered");    // the name it offers
    QTest::addColumn<QStringList>("typed");  // each followed by Enter
    QTest::addColumn<QStringList>("boxes");  // what the boxes it shows say (a question is answered No)
    QTest::addColumn<QString>("chosen");     // "" when it is cancelled in the end
    const QString text = QStringLiteral("Text (*.txt);;All files (*)");
    const QString odd = QStringLiteral("a; \"b\".txt");
    QTest::newRow("open: a name that is no file is refused, the dialog stays")
        << int(FileChooser::OpenFile) << "" << text << ""
        << "" << QStringList{"missing.txt", odd} << QStringList{"There is no file"} << odd;
    QTest::newRow("open: starts at the file given, offering it")
        << int(FileChooser::OpenFile) << "Sub folder/inner.txt" << text << "Sub folder"
        << "inner.txt" << QStringList{"<Return>"} << QStringList() << "Sub folder/inner.txt";
    QTest::newRow("open: a folder typed is gone into")
        << int(FileChooser::OpenFile) << "" << text << ""
        << "" << QStringList{"Sub folder", "inner.txt"} << QStringList() << "Sub folder/inner.txt";
    QTest::newRow("open: a start that is gone shows the nearest folder")
        << int(FileChooser::OpenFile) << "Sub folder/gone/deeper/x.txt" << text << "Sub folder"
        << "" << QStringList{"inner.txt"} << QStringList() << "Sub folder/inner.txt";
    QTest::newRow("folder: one typed, after one that is not there")
        << int(FileChooser::Folder) << ""
        << ""
        << ""
        << "" << QStringList{"nowhere", "Sub folder"} << QStringList{"There is no folder"} << "Sub folder";
    QTest::newRow("folder: no name takes the one shown")
        << int(FileChooser::Folder) << "Sub folder"
        << ""
        << "Sub folder"
        << "" << QStringList{"<Return>"} << QStringList() << "Sub folder";
    QTest::newRow("save: quotes and semicolons kept, the one extension added")
        << int(FileChooser::SaveFile) << ""
        << "PDF files (*.pdf)"
        << ""
        << "" << QStringList{"q\"d; e"} << QStringList() << "q\"d; e.pdf";
    QTest::newRow("save: an extension of its own is kept")
        << int(FileChooser::SaveFile) << ""
        << "PDF files (*.pdf)"
        << ""
        << "" << QStringList{"Notes.v2"} << QStringList() << "Notes.v2";
    QTest::newRow("save: replacing a file asks, and No keeps the dialog")
        << int(FileChooser::SaveFile) << "" << text << ""
        << "" << QStringList{odd, "new.txt"} << QStringList{"already exists"} << "new.txt";
    QTest::newRow("save: a name the file system refuses")
        << int(FileChooser::SaveFile) << ""
        << "PDF files (*.pdf)"
        << ""
        << "" << QStringList{QString(300, u'n')} << QStringList{"cannot be saved under this name"} << "";
}

// The program's file dialog takes the name typed as it stands, in the folder shown, or says why not
// and stays open; it starts where it is told.
void TestDialogs::theFileDialogTakesTheNameTyped() {
    QFETCH(int, kind);
    QFETCH(QString, start);
    QFETCH(QString, filter);
    QFETCH(QString, shownFirst);
    QFETCH(QString, offered);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, boxes);
    QFETCH(QString, chosen);
    installWidgetDialogs();
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("Sub folder")));
    touch(root.filePath(QStringLiteral("a; \"b\".txt")));
    touch(root.filePath(QStringLiteral("Sub folder/inner.txt")));

    QString firstFolder;
    QString firstName;
    QStringList said;
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append({isChooser, [&](QWidget* modal) {
                       firstFolder = static_cast<FileChooser*>(modal)->folder();
                       firstName = static_cast<FileChooser*>(modal)->nameBox()->text();
                   }});
    for (const QString& name : typed) {
        steps->append({isChooser, [name](QWidget* modal) { typeName(modal, name); }});
        // A box it shows is answered: a question with No, a refusal with OK.
        steps->append({[](QWidget* modal) { return isChooser(modal) || qobject_cast<QMessageBox*>(modal); },
                       [&said](QWidget* modal) {
                           auto* box = qobject_cast<QMessageBox*>(modal);
                           if (!box)
                               return;
                           said << box->text();
                           QAbstractButton* no = box->button(QMessageBox::No);
                           (no ? no : box->buttons().first())->click();
                       }});
    }
    // Whatever is left open then is cancelled.
    steps->append({isChooser, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
    runModalSteps(steps);

    WidgetDialogs real;
    const QString start_ = start.isEmpty() ? dir.path() : root.filePath(start);
    const QString result = kind == FileChooser::Folder ? real.folderName(QStringLiteral("Choose"), start_)
                           : kind == FileChooser::SaveFile
                               ? real.saveFileName(QStringLiteral("Save"), start_, filter)
                               : real.openFileName(QStringLiteral("Open"), start_, filter);
    steps->clear(); // steps left for a dialog already closed act on no later one
    QCOMPARE(firstFolder, QDir::cleanPath(root.filePath(shownFirst)));
    QCOMPARE(firstName, offered);
    QCOMPARE(said.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(said[i].contains(boxes[i]), qPrintable(said[i]));
    QCOMPARE(result, chosen.isEmpty() ? QString() : root.filePath(chosen));
}

// In the list, Enter on a folder goes into it (it chooses nothing), Backspace goes up, and Enter on
// a file chooses it.
void TestDialogs::theFileListOpensFoldersByKeys() {
    installWidgetDialogs();
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("Sub folder")));
    touch(root.filePath(QStringLiteral("Sub folder/inner.txt")));
    QStringList shown;
    const auto rowNamed = [](FileChooser* chooser, const QString& name) {
        QTreeView* list = chooser->fileList();
        const QModelIndex at = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(at); ++row)
            if (list->model()->index(row, 0, at).data().toString() == name)
                return list->model()->index(row, 0, at);
        return QModelIndex();
    };
    // Enters the row once the folder's rows are read (they come as the model reads the folder).
    const auto enterRow = [&](const QString& name, int key) {
        return ModalStep{[rowNamed, name](QWidget* modal) {
                             return isChooser(modal) &&
                                    rowNamed(static_cast<FileChooser*>(modal), name).isValid();
                         },
                         [&shown, &dir, rowNamed, name, key](QWidget* modal) {
                             auto* chooser = static_cast<FileChooser*>(modal);
                             chooser->fileList()->setFocus();
                             chooser->fileList()->setCurrentIndex(rowNamed(chooser, name));
                             QTest::keyClick(chooser->fileList(), Qt::Key(key));
                             shown << QDir(dir.path()).relativeFilePath(chooser->folder());
                         }};
    };
    auto steps = std::make_shared<QList<ModalStep>>();
    steps->append(enterRow(QStringLiteral("Sub folder"), Qt::Key_Return));
    steps->append(enterRow(QStringLiteral("inner.txt"), Qt::Key_Backspace));
    steps->append(enterRow(QStringLiteral("Sub folder"), Qt::Key_Return));
    steps->append(enterRow(QStringLiteral("inner.txt"), Qt::Key_Return));
    runModalSteps(steps);
    WidgetDialogs real;
    const QString result = real.openFileName(QStringLiteral("Open"), dir.path(), QStringLiteral("All (*)"));
    steps->clear();
    QCOMPARE(shown, (QStringList{"Sub folder", ".", "Sub folder", "Sub folder"}));
    QCOMPARE(result, root.filePath(QStringLiteral("Sub folder/inner.txt")));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
