/*
 * Lets a person pick a file to open, a name to save under or a folder, in one dialog whose parts
 * vary with its kind. The folder shown is kept in one field, which setFolder() changes together
 * with the model, the list and the box above it; a relative name is read against that folder. The
 * button, Enter and an activated file row all end in accept(), which goes into a folder, refuses
 * with a notice, or stores the path and closes. Only after such a close does chosen() give a path.
 */
#include "FileChooser.h"

#include "InputGuards.h"

#include "platform/system/FileOperations.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

namespace platform {
namespace {

// The patterns of one kind of file: those between its last brackets, else the whole text; "*"
// and none both mean every file.
QStringList patternsOf(const QString& kind) {
    // Anchored at the end, so only the last brackets count: "Scans (old) (*.png *.jpg)" gives
    // "*.png" and "*.jpg".
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const auto m = bracketed.match(kind);
    QStringList patterns = (m.hasMatch() ? m.captured(1) : kind).split(u' ', Qt::SkipEmptyParts);
    patterns.removeAll(QStringLiteral("*"));
    patterns.removeAll(QStringLiteral("*.*"));
    return patterns;
}

// The folder to show first for `start`: itself, the folder of a file, or the nearest folder
// above it that exists; the person's home when there is none.
QString startFolder(const QString& start) {
    if (start.trimmed().isEmpty())
        return QDir::homePath();
    // A relative start is counted from the home folder, not from the working directory; an
    // absolute one stays as it is.
    QFileInfo info(QDir::home().absoluteFilePath(start));
    if (info.isDir())
        return info.absoluteFilePath();
    // For "/data/gone/a.txt" with no "gone", this tries "/data/gone", then "/data". The root is
    // its own parent, so without the isRoot() check the loop would never end where the root itself
    // is missing, such as a drive that is not there.
    for (QString up = info.absolutePath();; up = QFileInfo(up).absolutePath()) {
        if (QFileInfo(up).isDir())
            return up;
        if (QDir(up).isRoot())
            return QDir::homePath();
    }
}

} // namespace

FileChooser::FileChooser(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                         Kind kind)
    : QDialog(parent), m_kind(kind) {
    setWindowTitle(!caption.isEmpty() ? caption
                   : kind == SaveFile ? tr("Save As")
                   : kind == Folder   ? tr("Choose Folder")
                                      : tr("Open"));
    setSizeGripEnabled(true);

    m_model = new QFileSystemModel(this);
    m_model->setReadOnly(true);
    // Files that do not match the patterns are hidden rather than shown greyed.
    m_model->setNameFilterDisables(false);
    // AllDirs lists folders whatever the name patterns are; with "*.pdf" chosen the person can
    // still go into them.
    m_model->setFilter(kind == Folder ? QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives
                                      : QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);

    auto* lookInLabel = new QLabel(tr("Look &in:"), this);
    m_lookIn = new QLineEdit(this);
    m_lookIn->setObjectName(QStringLiteral("tbLookIn"));
    m_lookIn->setReadOnly(true);
    // Out of the Tab order, but a click still reaches it, so the path can be selected and copied.
    m_lookIn->setFocusPolicy(Qt::ClickFocus);
    lookInLabel->setBuddy(m_lookIn);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("butUp"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
    m_up->setToolTip(tr("Up One Level"));
    m_up->setAccessibleName(tr("Up One Level"));
    connect(m_up, &QToolButton::clicked, this, [this] {
        QDir up(m_folder);
        if (up.cdUp())
            setFolder(up.absolutePath());
    });

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("lvFiles"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    // A folder is gone into by open(), not unfolded in place: the list shows one folder at a time.
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->installEventFilter(this);
    const int em = fontMetrics().horizontalAdvance(u'M');
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->resizeSection(1, 7 * em);
    m_list->header()->resizeSection(2, 9 * em);
    // The date shows whole: as wide as a long one in the form the model writes it.
    const QString longDate =
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    m_list->header()->resizeSection(3, fontMetrics().horizontalAdvance(longDate) + 2 * em);
    connect(m_list, &QTreeView::activated, this, &FileChooser::open);
    // Must come after setModel(), which gives the view a new selection model; a connection to the
    // earlier one would hear nothing.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                // setFolder() clears the current row, which arrives here as an invalid index; the
                // name in the box is left alone then.
                if (!now.isValid())
                    return;
                const QFileInfo info = m_model->fileInfo(now);
                // A row of what is being chosen names it; a folder on the way to a file does not.
                if (info.isDir() == (m_kind == Folder))
                    m_name->setText(info.fileName());
            });

    auto* nameLabel = new QLabel(kind == Folder ? tr("&Folder:") : tr("File &name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("tbFileName"));
    // A tab typed or pasted in a name is part of it (the input guards read this).
    m_name->setProperty(FileNameBoxProperty, true);
    nameLabel->setBuddy(m_name);
    // From here on a change of the name reaches updateAcceptButton(), which uses m_accept. Nothing
    // may put text into the box until the buttons are made below.
    connect(m_name, &QLineEdit::textChanged, this, &FileChooser::updateAcceptButton);

    auto* kindsLabel = new QLabel(tr("Files of &type:"), this);
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("combFileType"));
    kindsLabel->setBuddy(m_kinds);
    // Rows and patterns are added in step, since applyKind() uses the row number as the index into
    // m_patterns.
    for (const QString& each : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        m_kinds->addItem(each.trimmed());
        m_patterns.append(patternsOf(each));
    }
    if (m_kinds->count() == 0) {
        m_kinds->addItem(tr("All files (*)"));
        m_patterns.append(QStringList());
    }
    // Connected after the rows are in: the first row added becomes current, and would call
    // applyKind() before its patterns were stored.
    connect(m_kinds, &QComboBox::currentIndexChanged, this, &FileChooser::applyKind);
    if (kind == Folder) {
        kindsLabel->hide();
        m_kinds->hide();
    }
    if (kind == SaveFile) {
        // A name typed without an extension gets the one of the only kind of file offered.
        static const QRegularExpression single(QStringLiteral("^[^(]*\\(\\*\\.(\\w+)\\)$"));
        // "PDF files (*.pdf)" gives "pdf". Several patterns or several kinds do not match and
        // leave the suffix empty, so accept() then adds nothing.
        const auto m = single.match(filter.trimmed());
        if (m.hasMatch())
            m_suffix = m.captured(1);
    }

    m_buttons = new QDialogButtonBox(this);
    m_accept = m_buttons->addButton(kind == SaveFile ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    if (kind == Folder)
        m_accept->setText(tr("&Choose"));
    m_accept->setDefault(true);
    m_buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &FileChooser::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addWidget(m_lookIn, 0, 1);
    grid->addWidget(m_up, 0, 2);
    grid->addWidget(m_list, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1, 1, 2);
    grid->addWidget(kindsLabel, 3, 0);
    grid->addWidget(m_kinds, 3, 1, 1, 2);
    grid->addWidget(m_buttons, 4, 0, 1, 3);
    grid->setRowStretch(1, 1);
    setTabOrder(m_name, m_kinds);
    setTabOrder(m_kinds, m_list);
    setTabOrder(m_list, m_up);
    resize(52 * em, 30 * fontMetrics().height());

    // Called directly, since the first row became current before the signal was connected.
    applyKind(0);
    // Kept to compare with the start below. For "/docs/new.pdf" with only "/docs" there, both
    // folders are "/docs" and "new.pdf" is offered; for "/docs/gone/new.pdf" the list falls back
    // to "/docs" and no name is.
    const QString folder = startFolder(start);
    setFolder(folder);
    // A file named as the start is offered by its name.
    if (const QFileInfo given(QDir::home().absoluteFilePath(start));
        !start.trimmed().isEmpty() && kind != Folder && given.absolutePath() == folder && !given.isDir())
        m_name->setText(given.fileName());
    // With no name offered the text never changed, so the button's first state has to be set here.
    updateAcceptButton();
    m_name->setFocus(Qt::OtherFocusReason);
}

QString FileChooser::chosen() const {
    return result() == Accepted ? m_chosen : QString();
}

QString FileChooser::folder() const {
    return m_folder;
}

// Leaves the name box alone: going up keeps a typed name, while callers that go into a folder
// clear it themselves.
void FileChooser::setFolder(const QString& path) {
    m_folder = QDir::cleanPath(QDir(path).absolutePath());
    m_model->setRootPath(m_folder);
    m_list->setRootIndex(m_model->index(m_folder));
    // The current row belongs to the folder just left; if it stayed, Enter in the list would open
    // it.
    m_list->selectionModel()->clear();
    m_lookIn->setText(QDir::toNativeSeparators(m_folder));
    m_up->setEnabled(!QDir(m_folder).isRoot());
}

void FileChooser::applyKind(int index) {
    // An index out of range, such as -1 for no row, gives an empty list, which shows every file.
    m_model->setNameFilters(m_patterns.value(index));
}

void FileChooser::open(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const QFileInfo info = m_model->fileInfo(index);
    if (info.isDir()) {
        setFolder(info.absoluteFilePath());
        // When choosing a folder, selecting the row "a" put "a" into the box. Left there after
        // going in, it would mean "a/a".
        m_name->clear();
        return;
    }
    m_name->setText(info.fileName());
    // Takes the same path as a typed name, so the question before replacing a file is asked here
    // too.
    accept();
}

void FileChooser::updateAcceptButton() {
    // A folder is chosen also with no name: the one shown.
    m_accept->setEnabled(m_kind == Folder || !m_name->text().isEmpty());
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter opens the row (a folder is gone into) instead of pressing the dialog's button too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            open(m_list->currentIndex());
            return true;
        }
        if (key == Qt::Key_Backspace) {
            // Goes through the button, which is disabled at the root, so the key does nothing
            // there.
            m_up->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FileChooser::accept() {
    const QString typed = m_name->text();
    if (typed.isEmpty()) {
        if (m_kind == Folder) {
            m_chosen = m_folder;
            QDialog::accept();
        }
        return;
    }
    // "~/a.txt" loses its "~" and follows the home path; "~a" is an ordinary name. In "/docs",
    // "sub/a.txt" becomes "/docs/sub/a.txt", and an absolute path is taken as typed.
    QString path = typed == u"~" || typed.startsWith(QStringLiteral("~/"))
                       ? QDir::homePath() + typed.mid(1)
                       : QDir(m_folder).absoluteFilePath(typed);
    QFileInfo info(path);
    if (m_kind == Folder) {
        if (!info.isDir()) {
            refuse(tr("There is no folder %1.").arg(QDir::toNativeSeparators(path)));
            return;
        }
        m_chosen = info.absoluteFilePath();
        QDialog::accept();
        return;
    }
    // This also makes ".." work as a typed name: setFolder() cleans "/docs/.." to the folder
    // above.
    if (info.isDir()) {
        // A folder typed in: the dialog goes there.
        setFolder(info.absoluteFilePath());
        m_name->clear();
        return;
    }
    if (m_kind == SaveFile) {
        // Only a name without an extension gets one: "x." becomes "x.pdf", never "x..pdf".
        if (info.suffix().isEmpty() && !m_suffix.isEmpty()) {
            if (!path.endsWith(u'.'))
                path += u'.';
            path += m_suffix;
            // Read again, so that the check for an existing file below is about "x.pdf" and not
            // the "x" that was typed.
            info = QFileInfo(path);
        }
        const QString why = files::whyFileNameUnusable(path);
        if (!why.isEmpty()) {
            refuse(tr("The file cannot be saved under this name: %1.").arg(why));
            return;
        }
        // Any answer but Yes leaves the dialog open with the name still in the box.
        if (info.exists() &&
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (!info.isFile()) {
        refuse(tr("There is no file %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_chosen = path;
    QDialog::accept();
}

void FileChooser::refuse(const QString& why) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), why, QMessageBox::Ok, this);
    // The text holds what the person typed; as plain text, a name that looks like markup is shown
    // literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // The refused name stays in the box, ready to be corrected, even when the list had the focus.
    m_name->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
