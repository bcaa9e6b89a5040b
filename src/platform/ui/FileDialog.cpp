#include "FileDialog.h"

#include "ToolkitInternals.h"

#include "ControlUtilities.h"
#include "ModalDialog.h"
#include "TextBoxes.h"

#include "platform/system/FileOperations.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <sys/stat.h>

namespace platform {
namespace {

const QString NoFolderShown =
    QStringLiteral("No folder is shown here: choose a folder first, or type the whole path with the name.");

// The last choice of each purpose in this run: a file's folder, or the folder chosen. Kept in
// memory only, so that the names of folders a person keeps records in are written nowhere.
QHash<QString, QString>& lastPlaces() {
    static QHash<QString, QString> places;
    return places;
}

// The folders the dialogs of this run went through (the recent places of "Look in") and the places
// beside the list as the person left them: in memory only as well. Qt would keep them in its own
// settings file for the next run.
QStringList& runHistory() {
    static QStringList history;
    return history;
}
QList<QUrl>& runPlaces() {
    static QList<QUrl> places;
    return places;
}

// While a file dialog is open, whatever it makes (a new folder, the toolkit's own settings of the
// dialog) is its maker's alone from its creation.
class PrivateFiles {
public:
    PrivateFiles() : m_before(::umask(077)) { ::umask(m_before | 077); }
    ~PrivateFiles() { ::umask(m_before); }
    PrivateFiles(const PrivateFiles&) = delete;
    PrivateFiles& operator=(const PrivateFiles&) = delete;

private:
    mode_t m_before;
};

// The patterns of one kind of file: those between its last brackets, else the whole text; "*" and
// none both mean every file (an empty list).
QStringList patternsOf(const QString& kind) {
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const auto m = bracketed.match(kind);
    QStringList patterns = (m.hasMatch() ? m.captured(1) : kind).split(u' ', Qt::SkipEmptyParts);
    patterns.removeAll(QStringLiteral("*"));
    patterns.removeAll(QStringLiteral("*.*"));
    return patterns;
}

QStringList kindsOf(const QString& filter) {
    QStringList kinds = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (QString& kind : kinds)
        kind = kind.trimmed();
    kinds.removeAll(QString());
    return kinds;
}

// Whether a file of this name is of a kind offered (every name is, where a kind takes every file).
bool ofAKindOffered(const QString& filter, const QString& fileName) {
    const QStringList kinds = kindsOf(filter);
    if (kinds.isEmpty())
        return true;
    for (const QString& kind : kinds) {
        const QStringList patterns = patternsOf(kind);
        if (patterns.isEmpty())
            return true;
        for (const QString& pattern : patterns) {
            if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}

// The extension a save puts on a name without one: that of the only kind of file offered, where it
// has one.
QString singleExtension(const QString& filter) {
    static const QRegularExpression single(QStringLiteral("^[^(]*\\(\\*\\.(\\w+)\\)$"));
    const auto m = single.match(filter.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// A choice checked against the rules: the path it comes to, and why it cannot be taken ("" when it
// can); whether a file of that name is there already.
struct Verdict {
    QString path;
    QString refusal;
    bool exists = false;
};

Verdict judge(FileDialog::Kind kind, const FileRequest& request, const QString& chosen) {
    Verdict v{QDir::cleanPath(chosen), {}, false};
    QFileInfo info(v.path);
    const QString shown = QDir::toNativeSeparators(v.path);
    // A name ending in a separator names a folder, never a file of that name.
    if (chosen.endsWith(u'/') && !info.isDir()) {
        v.refusal = QStringLiteral("There is no folder %1.").arg(shown);
        return v;
    }
    switch (kind) {
    case FileDialog::Open:
        if (!info.isFile()) {
            v.refusal = QStringLiteral("There is no file %1.").arg(shown);
            return v;
        }
        if (!ofAKindOffered(request.filter, info.fileName())) {
            v.refusal =
                QStringLiteral("The file %1 cannot be used here: it is not one of these kinds of file: %2.")
                    .arg(shown, kindsOf(request.filter).join(QStringLiteral("; ")));
            return v;
        }
        break;
    case FileDialog::Save: {
        // Only a name without an extension gets one: "x." becomes "x.pdf", never "x..pdf".
        const QString extension = singleExtension(request.filter);
        if (info.suffix().isEmpty() && !extension.isEmpty()) {
            if (!v.path.endsWith(u'.'))
                v.path += u'.';
            v.path += extension;
            info = QFileInfo(v.path);
        }
        if (const QString why = files::whyFileNameUnusable(v.path); !why.isEmpty()) {
            v.refusal = QStringLiteral("The file cannot be saved under this name: %1.").arg(why);
            return v;
        }
        v.exists = info.exists();
        break;
    }
    case FileDialog::Folder:
        if (!info.isDir()) {
            v.refusal =
                QStringLiteral("There is no folder %1.\nThe New Folder button beside \"Look in\" makes one.")
                    .arg(shown);
            return v;
        }
        break;
    }
    if (request.refusal)
        v.refusal = request.refusal(v.path);
    return v;
}

// The program's own message boxes, over the dialog while it is open (the window a box is about is
// the active one).
void tell(const QString& caption, const QString& text) {
    MsgBox(text, mb::Exclamation, caption);
}

bool replaceWanted(const QString& caption, const QString& path) {
    return MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                      .arg(QFileInfo(path).fileName()),
                  mb::YesNo | mb::Exclamation | mb::DefaultButton2, caption) == mb::IdYes;
}

// The places beside the list: the computer, what the person keeps there (less folders that are
// gone), home, the desktop, documents and downloads, and the drives the desktop mounted for the
// person (a USB stick, under /media or /run/media).
QList<QUrl> withPlaces(const QList<QUrl>& kept) {
    // The computer (its drives and the root) first.
    QList<QUrl> urls{QUrl(QStringLiteral("file:"))};
    for (const QUrl& url : kept)
        if (url != urls.first() && (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir()))
            urls << url;
    const auto add = [&urls](const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
        if (!urls.contains(url))
            urls << url;
    };
    add(QDir::homePath());
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation})
        add(QStandardPaths::writableLocation(location));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/"))))
            add(root);
    }
    return urls;
}

} // namespace

QString fileDialogStart(FileDialog::Kind kind, const FileRequest& request) {
    const QString& given = request.start;
    if (!given.trimmed().isEmpty() && QDir::isAbsolutePath(given)) {
        const QFileInfo info(given);
        if (info.isDir())
            return QDir::cleanPath(given);
        if (kind != FileDialog::Folder &&
            (info.isFile() || (kind == FileDialog::Save && info.dir().exists())))
            return given;
        for (QString up = info.absolutePath();; up = QFileInfo(up).absolutePath()) {
            if (QFileInfo(up).isDir())
                return up;
            if (QDir(up).isRoot())
                break;
        }
    }
    QString folder = lastPlaces().value(request.purpose);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (kind == FileDialog::Save && !given.trimmed().isEmpty() && !QDir::isAbsolutePath(given))
        return QDir(folder).filePath(given);
    return folder;
}

FileDialog::FileDialog(QWidget* parent, Kind kind, const FileRequest& request, const QString& start)
    : QFileDialog(parent, request.caption), m_kind(kind), m_request(request) {
    // What Qt read from its settings file, which it writes again as the dialog goes (~FileDialog).
    m_placesFound = sidebarUrls();
    setHistory(runHistory());
    setAcceptMode(kind == Save ? AcceptSave : AcceptOpen);
    setFileMode(kind == Save ? AnyFile : kind == Folder ? Directory : ExistingFile);
    if (kind == Folder)
        setOption(ShowDirsOnly);
    else if (!request.filter.isEmpty())
        setNameFilter(request.filter);
    setSidebarUrls(withPlaces(runPlaces().isEmpty() ? m_placesFound : runPlaces()));

    QLineEdit* edit = nameBox();
    if (edit) {
        // A tab typed or pasted in a name is part of it (the input guards read this).
        edit->setProperty(FileNameBoxProperty, true);
        // The dialog's own check of the name reads quotes as a list of names and may refuse a good
        // name without a word: the name is checked here, and a refusal said. Watched before the
        // name to start with is put in, which may hold quotes too.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (QPushButton* button = acceptButton(); button && acceptWanted())
                button->setEnabled(true);
        });
        if (QPushButton* button = acceptButton())
            button->installEventFilter(this);
    }

    const QFileInfo info(start);
    if (info.isDir()) {
        setDirectory(start);
    } else {
        setDirectory(info.absolutePath());
        selectFile(start);
        if (edit)
            edit->setText(info.fileName()); // as it stands, never read as a list of names
        // The file is chosen in the list too, whatever its name holds (the dialog looks a name with
        // a quote up as a list of names, and finds none of them).
        if (info.isFile())
            chooseInList(info.absoluteFilePath());
    }

    // A folder renamed while the dialog is in it (Enter pressed on a new folder before its name was
    // being edited goes into it, and the name typed then renames it): the dialog follows it, so it
    // never stays in a folder that is gone.
    if (auto* files = findChild<QFileSystemModel*>()) {
        connect(
            files, &QFileSystemModel::fileRenamed, this,
            [this](const QString& path, const QString& oldName, const QString& newName) {
                const QString was = QDir(path).filePath(oldName);
                const QString here = directory().absolutePath();
                if (here == was || here.startsWith(was + u'/'))
                    setDirectory(QDir(path).filePath(newName) + here.mid(was.size()));
            },
            Qt::QueuedConnection);
        // The folder New Folder made keeps its name as the person gives it.
        connect(files, &QFileSystemModel::fileRenamed, this,
                [this](const QString& path, const QString& oldName, const QString& newName) {
                    if (m_madeFolder == QDir(path).filePath(oldName))
                        m_madeFolder = QDir(path).filePath(newName);
                });
        // A folder made before the dialog has read the folder it is in (a large one, a slow disk)
        // is taken out of the list and put in again when the reading ends, which closes its name
        // being edited and drops its choice: the keys would go to the list, and Open would take
        // the folder shown. It is chosen again, and its name edited again.
        connect(files, &QAbstractItemModel::rowsInserted, this,
                [this, files](const QModelIndex& parent, int first, int last) {
                    QAbstractItemView* view = shownView();
                    if (m_madeFolder.isEmpty() || m_leaving || !view || view->model() != files)
                        return;
                    const QModelIndex made = files->index(m_madeFolder);
                    if (!made.isValid() || made.parent() != parent || made.row() < first || made.row() > last)
                        return;
                    if (!view->selectionModel()->hasSelection())
                        view->setCurrentIndex(made);
                    if (m_naming && !view->indexWidget(made)) {
                        view->setCurrentIndex(made);
                        view->edit(made);
                    }
                });
    }
    // The name of the folder made is given (or left) by the person: Enter, Escape or a click away.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(toolkit::fileList(this)),
                                    static_cast<QAbstractItemView*>(toolkit::fileDetails(this))}) {
        if (view)
            connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                    [this] { m_naming = false; });
    }
    // Going into the folder just made, the keys go to the name box: there is nothing in the list
    // to choose, and the name of the file (or of a folder in it) is typed next. The name there is
    // chosen whole, as when the dialog opens: what is typed replaces it, Enter takes it.
    if (QToolButton* newFolder = toolkit::newFolderButton(this)) {
        connect(newFolder, &QToolButton::clicked, this, [this] {
            QAbstractItemView* view = shownView();
            if (!view)
                return;
            m_madeFolder = view->currentIndex().data(QFileSystemModel::FilePathRole).toString();
            m_naming = view->indexWidget(view->currentIndex()) != nullptr;
        });
    }
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
        if (m_leaving || m_madeFolder.isEmpty() || QDir::cleanPath(folder) != QDir::cleanPath(m_madeFolder))
            return;
        m_madeFolder.clear();
        if (QLineEdit* edit = nameBox()) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    });
    // Hidden files are shown and hidden again by Ctrl+H, as in the desktop's file dialogs.
    if (QAction* hidden = toolkit::showHiddenFilesAction(this)) {
        hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
        hidden->setShortcutContext(Qt::WindowShortcut);
        addAction(hidden);
    }
    // Room for a folder of files: the size, the kind ("PDF document") and the date show whole, the
    // name takes the rest.
    if (QTreeView* details = toolkit::fileDetails(this)) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QFontMetrics metrics = fontMetrics();
    const int em = metrics.horizontalAdvance(u'M');
    resize(size().expandedTo(QSize(72 * em, 30 * metrics.height())));
    // The places show their names whole.
    if (QSplitter* split = toolkit::fileSplitter(this); split && split->count() == 2) {
        const int places = 12 * em;
        if (const QList<int> sizes = split->sizes(); sizes.value(0) < places)
            split->setSizes({places, qMax(places, width() - places)});
    }
}

FileDialog::~FileDialog() {
    // Qt writes its settings file as the dialog goes, with the folders it went through, the last of
    // them and the places beside the list: they are kept for the run in memory, and the file gets
    // no folder of the person's (the places as Qt found them there, no recent folder, no last one).
    m_leaving = true;
    runHistory() = history();
    runPlaces() = sidebarUrls();
    setDirectory(QString());
    setHistory({});
    setSidebarUrls(m_placesFound);
}

void FileDialog::setVisible(bool visible) {
    // Shown, the dialog hands its name box the keys as Tab would, the whole name chosen to be typed
    // over. Back on a name its caller could not write, the keys go on behind it instead, as after
    // a refusal here.
    QFileDialog::setVisible(visible);
    if (visible && m_request.afterRefusal)
        backToName();
}

QString FileDialog::chosen() const {
    if (result() != Accepted)
        return {};
    return m_checked ? m_chosen : selectedFiles().value(0);
}

QLineEdit* FileDialog::nameBox() const {
    return toolkit::fileNameBox(this);
}

QPushButton* FileDialog::acceptButton() const {
    QDialogButtonBox* buttons = toolkit::fileButtons(this);
    return buttons ? buttons->button(m_kind == Save ? QDialogButtonBox::Save : QDialogButtonBox::Open)
                   : nullptr;
}

bool FileDialog::acceptWanted() const {
    const QLineEdit* edit = nameBox();
    return m_kind == Folder || (edit && !edit->text().isEmpty());
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && watched == acceptButton()) {
        QPushButton* button = acceptButton();
        if (!button->isEnabled() && acceptWanted())
            button->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, event);
}

void FileDialog::chooseInList(const QString& path) {
    auto* files = findChild<QFileSystemModel*>();
    QListView* list = toolkit::fileList(this);
    if (!files || !list || !list->selectionModel())
        return;
    const QModelIndex row = files->index(path);
    if (!row.isValid() || row.model() != list->model())
        return;
    list->selectionModel()->setCurrentIndex(row,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QAbstractItemView* FileDialog::shownView() const {
    QListView* list = toolkit::fileList(this);
    if (list && list->isVisible())
        return list;
    return toolkit::fileDetails(this);
}

QString FileDialog::pickedFolder() const {
    QListView* list = toolkit::fileList(this);
    if (!list || !list->selectionModel())
        return {};
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return {};
    const QString path = rows.first().data(QFileSystemModel::FilePathRole).toString();
    return QFileInfo(path).isDir() ? path : QString();
}

void FileDialog::backToName() {
    // Keys go on into the name, behind what is there (the dialog has them back as the box goes).
    if (QLineEdit* edit = nameBox()) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->deselect();
        edit->end(false);
    }
}

void FileDialog::accept() {
    // A choice that passes is taken; else why not is said, and the keys go on behind the name.
    const auto takeUnlessRefused = [this](const Verdict& verdict) {
        if (!verdict.refusal.isEmpty()) {
            tell(windowTitle(), verdict.refusal);
            backToName();
            return;
        }
        if (m_kind == Save && verdict.exists && !replaceWanted(windowTitle(), verdict.path)) {
            backToName();
            return;
        }
        m_chosen = verdict.path;
        m_checked = true;
        QDialog::accept();
    };
    QLineEdit* edit = nameBox();
    if (!edit || !edit->isVisible()) {
        QFileDialog::accept(); // the desktop's own dialog: its choice is checked once it has closed
        return;
    }
    const QString folder = directory().absolutePath();
    const QString typed = edit->text();
    // The computer's place in the list of places shows no folder, where the toolkit names the one the
    // program runs in: a name without its folder is refused there, never taken as one of the
    // program's own files.
    const bool folderShown = directory().path() != QLatin1String(".");
    const bool wholePath =
        QDir::isAbsolutePath(typed) || typed == u"~" || typed.startsWith(QStringLiteral("~/"));
    if (!folderShown && !wholePath && (!typed.isEmpty() || (m_kind == Folder && pickedFolder().isEmpty()))) {
        takeUnlessRefused(Verdict{typed, NoFolderShown, false});
        return;
    }
    if (typed.isEmpty()) {
        // No name: the folder picked in the list (a new folder just named), else the one shown.
        if (m_kind == Folder) {
            const QString picked = pickedFolder();
            takeUnlessRefused(judge(m_kind, m_request, picked.isEmpty() ? folder : picked));
        }
        return;
    }
    const QString path = typed == u"~" || typed.startsWith(QStringLiteral("~/"))
                             ? QDir::homePath() + typed.mid(1)
                             : QDir(folder).absoluteFilePath(typed);
    const QFileInfo info(path);
    if (m_kind != Folder && typed.contains(u'*') && !info.exists()) {
        // A pattern: the list shows the files it matches.
        if (QFileInfo(info.absolutePath()).isDir())
            setDirectory(info.absolutePath());
        const QString pattern = info.fileName();
        QStringList kinds = nameFilters();
        kinds.removeAll(pattern);
        kinds.prepend(pattern);
        setNameFilters(kinds);
        selectNameFilter(pattern);
        edit->clear();
        return;
    }
    if (m_kind != Folder && info.isDir()) {
        // A folder typed in: the dialog goes there, and the completions of the path typed go. The
        // completer would offer the folder's files by itself once it has been read (it does so
        // for a path that matched nothing while its folder was being read): until the next key,
        // it completes a name no file has.
        setDirectory(info.absoluteFilePath());
        edit->clear();
        if (QCompleter* completer = edit->completer()) {
            completer->setCompletionPrefix(QDir(info.absoluteFilePath()).filePath(QString(QChar(0))));
            if (completer->popup())
                completer->popup()->hide();
        }
        return;
    }
    takeUnlessRefused(judge(m_kind, m_request, path));
}

QString chooseFileFor(QWidget* parent, FileDialog::Kind kind, const FileRequest& request) {
    const PrivateFiles privately;
    QString start = fileDialogStart(kind, request);
    for (;;) {
        // Made on the heap: the window it was asked from may go while it is up, and take it along.
        Modal<FileDialog> dialog(parent, kind, request, start);
        if (dialog.exec() != QDialog::Accepted || !dialog)
            return {};
        QString path = dialog->chosen();
        if (!dialog->checked()) {
            // The desktop's own dialog: the same rules, and the dialog again on the same name.
            const QString caption = dialog->windowTitle();
            const Verdict verdict = judge(kind, request, path);
            FileRequest again = request;
            again.start = verdict.path;
            if (!verdict.refusal.isEmpty()) {
                tell(caption, verdict.refusal);
                start = fileDialogStart(kind, again);
                continue;
            }
            // The desktop's dialog asked before replacing the file it named; a file named only
            // with the extension added is asked about here.
            if (kind == FileDialog::Save && verdict.exists && verdict.path != QDir::cleanPath(path) &&
                !replaceWanted(caption, verdict.path)) {
                start = fileDialogStart(kind, again);
                continue;
            }
            path = verdict.path;
        }
        if (!request.purpose.isEmpty())
            lastPlaces()[request.purpose] =
                kind == FileDialog::Folder ? path : QFileInfo(path).absolutePath();
        return path;
    }
}

} // namespace platform
