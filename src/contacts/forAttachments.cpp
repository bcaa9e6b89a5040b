/*
 * Runs the window that lists one person's attachments and adds, changes, removes, opens and prints
 * them. The boxes under the list serve both adding and changing; a disabled list marks the
 * changing mode, which EditlvAttachments enters and ClearFields leaves. A save goes from
 * butlvAttachments_Click, which checks the entries, through SaveAttachment to the contacts
 * functions, and the list is then read again. m_editID and m_read hold the row being changed and
 * its values as last known, and m_personLive whether the person is taken to be live; saves hand
 * all three on.
 */
#include "forAttachments.h"

#include "WindowSupport.h"

#include "contacts/data/ContactsData.h"
#include "windowkit/SaveQuestions.h"

#include "codetables/CodeListBox.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"
#include "schema/TableDefinitions.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/Workspace.h"
#include "windowkit/WinUtilities.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

// The list's columns, in order.
const platform::ListView::Column Columns[] = {
    {"ID", 0, ""},
    {"Category", 1500, ""},
    {"Name", 1500, ""},
    {"Date", 1200, "00/00/0000"},
    {"Type", 800, ""},
    {"Date Attached", 1800, "00/00/0000 00:00:00"},
    {"File Location", 10000, ""},
    {"Note", 2000, ""},
    {"DateAttachedSort", 0, ""},
    {"DateFileSort", 0, ""},
};

// The most characters a file location may have (the column's size).
constexpr int FileLocationSize = 255;
// The most characters a category code may have (the column's size).
constexpr int CategorySize = 20;

// The file picker's filters: description and patterns.
const std::pair<const char*, const char*> Filters[] = {
    {"All Files", "*.*"},
    {"Word Documents", "*.doc;*.docx"},
    {"Microsoft Excel Worksheet", "*.xls;*.xlw;*.xlsx"},
    {"Windows Write", "*.wri"},
    {"Text Files", "*.txt"},
    {"Rich Text Format", "*.rtf"},
    {"Audio File", "*.wav;*.snd;*.au;*.aif;*.aifc;*.aiff;*.wma;*.mp3"},
    {"All Word Documents", "*.doc;*.dot;*.htm;*.html;*.url;*.rtf;*.mht;*.mhtml"},
    {"All Pictures", "*.bmp;*.ico;*.rle;*.wmf;*.emf;*.gif;*.jpg"},
    {"Bitmaps", "*.bmp;*.dib"},
    {"GIF Images", "*.gif"},
    {"JPEG Images", "*.jpg"},
    {"Metafiles", "*.wmf;*.emf"},
};

// A null gives an empty text, and so does a value that makes no valid date, since QDateTime writes
// an invalid one as an empty string. A plain date counts as that day at midnight.
QString dateText(const QVariant& value, const QString& format) {
    return value.isNull() ? QString() : value.toDateTime().toString(format);
}

} // namespace

// The text after the last dot: "plan.docx" gives "docx" and "data.tar.gz" gives "gz".
QString AttachmentType(const QString& fileLocation) {
    const int dot = fileLocation.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return fileLocation.mid(dot + 1);
    // Without a dot the last three characters serve as the type, so "README" gives "DME"; a
    // shorter text comes back whole.
    return fileLocation.right(3);
}

QString AttachmentFileFilter() {
    QStringList filters;
    for (const auto& [description, patterns] : Filters)
        filters << QString::fromLatin1(description) + QStringLiteral(" (") +
                       QString::fromLatin1(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// The workspace may be null, and event() tests it before each use. The controls must be built
// before Form_Load runs, because loading writes into the list, the category box and the date.
forAttachments::forAttachments(Session& session, int peopleID, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_session(session), m_peopleID(peopleID), m_workspace(workspace) {
    setObjectName(QStringLiteral("forAttachments"));
    setWindowTitle(QStringLiteral("Attachments"));
    buildControls();
    Form_Load();
}

// The controls and layouts belong to this widget through their Qt parents and are deleted with it.
forAttachments::~forAttachments() = default;

void forAttachments::buildControls() {
    auto* outer = new QVBoxLayout(this);
    fraAttachments = new QGroupBox(this);
    // ClearFields passes this object name, and that of the category box, as plain text to the
    // control helpers, so a rename has to be made in both places.
    fraAttachments->setObjectName(QStringLiteral("fraAttachments"));
    outer->addWidget(fraAttachments, 1);
    // Eight columns: row 0 is the list across all of them, rows 1 to 3 hold the entries in columns
    // 0 to 5 and the two stacks of buttons in columns 6 and 7.
    auto* frame = new QGridLayout(fraAttachments);

    lvAttachments = new platform::ListView(fraAttachments);
    lvAttachments->setObjectName(QStringLiteral("lvAttachments"));
    frame->addWidget(lvAttachments, 0, 0, 1, 8);

    combCategory = new CodeListBox(QStringLiteral("AttachmentCategory"), fraAttachments);
    combCategory->setObjectName(QStringLiteral("combCategory"));
    combCategory->setToolTip(QStringLiteral("Select a category or Enter a new one"));
    // A category is stored in a column narrower than a code.
    combCategory->setColumn(QStringLiteral("Attachment"), QStringLiteral("Category"));
    tbName = new QLineEdit(fraAttachments);
    tbName->setObjectName(QStringLiteral("tbName"));
    // QLineEdit applies its maximum length to text set by code as well as to typing, so a name
    // cannot outgrow its column.
    tbName->setMaxLength(schema::columnSize(QStringLiteral("Attachment"), QStringLiteral("Name")));
    dtpDate = new platform::DatePicker(fraAttachments);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    // No length limit here: a path too long for its column is refused when saved, never cut.
    tbFileLocation = new QLineEdit(fraAttachments);
    tbFileLocation->setObjectName(QStringLiteral("tbFileLocation"));
    comBrowse = new QToolButton(fraAttachments);
    comBrowse->setObjectName(QStringLiteral("comBrowse"));
    comBrowse->setText(QStringLiteral("..."));
    comBrowse->setToolTip(QStringLiteral("Browse For File"));
    tbNote = new QPlainTextEdit(fraAttachments);
    tbNote->setObjectName(QStringLiteral("tbNote"));
    tbNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the note.
    tbNote->setTabChangesFocus(true);
    // About four lines of text: with a line spacing of 16 pixels the box is at most 64 high, and
    // longer notes scroll.
    tbNote->setMaximumHeight(tbNote->fontMetrics().lineSpacing() * 4);

    const auto label = [&](const char* text, QWidget* buddy, int row, int column) {
        auto* caption = new QLabel(QLatin1String(text), fraAttachments);
        caption->setBuddy(buddy);
        frame->addWidget(caption, row, column, Qt::AlignRight);
    };
    // The category box shows all it holds.
    combCategory->setFixedWidth(
        platform::entryWidthFor(combCategory, platform::entryChars(combCategory->holds())));
    label("Category:", combCategory, 1, 0);
    frame->addWidget(combCategory, 1, 1);
    label("Name:", tbName, 1, 2);
    frame->addWidget(tbName, 1, 3);
    label("Date:", dtpDate, 1, 4);
    frame->addWidget(dtpDate, 1, 5);
    label("Select File:", tbFileLocation, 2, 0);
    frame->addWidget(tbFileLocation, 2, 1, 1, 4);
    frame->addWidget(comBrowse, 2, 5, Qt::AlignLeft);
    label("Note:", tbNote, 3, 0);
    frame->addWidget(tbNote, 3, 1, 1, 5);

    const auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), fraAttachments);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    butlvAttachmentsAdd = button("butlvAttachmentsAdd", "&Add");
    butlvAttachmentsRemove = button("butlvAttachmentsRemove", "&Remove");
    butlvAttachmentsModify = button("butlvAttachmentsModify", "&Modify");
    butOpenAttachment = button("butOpenAttachment", "&View");
    butPrintAttachment = button("butPrintAttachment", "&Print");
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(butlvAttachmentsAdd);
    listButtons->addWidget(butlvAttachmentsRemove);
    listButtons->addWidget(butlvAttachmentsModify);
    listButtons->addStretch();
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(butOpenAttachment);
    fileButtons->addWidget(butPrintAttachment);
    fileButtons->addStretch();
    frame->addLayout(listButtons, 1, 6, 3, 1);
    frame->addLayout(fileButtons, 1, 7, 3, 1);
    // Only the list's row stretches, so spare height goes to the list and the entry rows keep
    // theirs.
    frame->setRowStretch(0, 1);

    auto* bottom = new QHBoxLayout;
    butClearFields = new QPushButton(QStringLiteral("Clear &Fields"), this);
    butClearFields->setObjectName(QStringLiteral("butClearFields"));
    butClose = new QPushButton(QStringLiteral("&Close"), this);
    butClose->setObjectName(QStringLiteral("butClose"));
    bottom->addWidget(butClearFields);
    bottom->addStretch();
    bottom->addWidget(butClose);
    outer->addLayout(bottom);

    platform::LeaveCheck::exempt(butClearFields);
    platform::LeaveCheck::exempt(butClose);
    SelectTextOnFocus(tbName);
    SelectTextOnFocus(tbFileLocation);

    // The array's order is the Tab order. The loop below links each control to the one before it,
    // 13 links for 14 controls, which is why it starts at 1. The browse button comes last although
    // it stands beside the file location.
    QWidget* order[] = {lvAttachments,
                        combCategory,
                        tbName,
                        dtpDate,
                        tbFileLocation,
                        tbNote,
                        butlvAttachmentsAdd,
                        butlvAttachmentsRemove,
                        butlvAttachmentsModify,
                        butOpenAttachment,
                        butPrintAttachment,
                        butClearFields,
                        butClose,
                        comBrowse};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // One button serves Add and Update; SaveAttachment tells them apart by isEditing. The handler
    // refuses bad entries by throwing, so the click has to run inside HandleErrors.
    connect(butlvAttachmentsAdd, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("butlvAttachments_Click"), [this] { butlvAttachments_Click(); });
    });
    connect(butlvAttachmentsRemove, &QPushButton::clicked, this, [this] { butlvAttachmentsRemove_Click(); });
    connect(butlvAttachmentsModify, &QPushButton::clicked, this, [this] { EditlvAttachments(); });
    connect(lvAttachments, &platform::ListView::rowActivated, this, [this] { EditlvAttachments(); });
    connect(butOpenAttachment, &QPushButton::clicked, this, [this] { butOpenAttachment_Click(); });
    connect(butPrintAttachment, &QPushButton::clicked, this, [this] { butPrintAttachment_Click(); });
    connect(comBrowse, &QToolButton::clicked, this, [this] { comBrowse_Click(); });
    connect(butClearFields, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("ClearFields"), [this] { ClearFields(); }); });
    connect(butClose, &QPushButton::clicked, this, [this] { CloseWindowFrame(this); });
    // "Date" and "Date Attached" sort through their hidden keys.
    disconnect(lvAttachments->header(), &QHeaderView::sectionClicked, lvAttachments,
               &platform::ListView::headerClicked);
    // Takes the place of the list's own handler, disconnected above; with both connected, one
    // click would be handled twice.
    connect(lvAttachments->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        HandleErrors(QStringLiteral("lvAttachments_ColumnClick"), [&] { lvAttachments_ColumnClick(column); });
    });
}

// The list's enabled state is the mode itself: EditlvAttachments disables it and ClearFields
// enables it. QWidget also reports a control as disabled when its parent is, so disabling the
// group box or the whole window would read as changing too.
bool forAttachments::isEditing() const {
    return !lvAttachments->isEnabled();
}

void forAttachments::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [this] {
        contacts::fixSize(this, 11415, 5460);
        platform::db::Connection& connection = m_session.connection();
        HandleErrors(QStringLiteral("SetCaption"), [&] { SetCaption(connection); });
        // The columns have to exist before LoadAttachments runs, since attachmentCells sizes its
        // result by their number and finds each one by caption.
        SetUplvAttachments(connection);
        dtpDate->setDateTime(platform::systemServices().now());
        LoadAttachments(connection);
    });
}

// Sets more than the title: m_personLive, taken from the same read, decides later whether a write
// must first ask to make the person live again.
void forAttachments::SetCaption(platform::db::Connection& connection) {
    const contacts::PersonState person = contacts::ReadPerson(connection, m_peopleID);
    // A person without a row ends this before the title or m_personLive is touched.
    if (!person.exists)
        throw Error(platform::dberr::NoCurrentRecord,
                    QStringLiteral("No person with the ID ") + QString::number(m_peopleID));
    // A person removed before the window opened is made live again by a save only when the user says so.
    m_personLive = person.live;
    // Person 12 gives "Attachments For: Last, First (ID# 12)".
    setWindowTitle(QStringLiteral("Attachments For: ") + person.lastName + QStringLiteral(", ") +
                   person.firstName + QStringLiteral(" (ID# ") + QString::number(m_peopleID) +
                   QLatin1Char(')'));
}

void forAttachments::SetUplvAttachments(platform::db::Connection& connection) {
    platform::passingOn(QStringLiteral("SetUplvAttachments"), [&] {
        platform::ListView* list = lvAttachments;
        list->clearAll();
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->header()->setSectionsMovable(false);
        // Most cells are found by caption, but the ID is read as text(0), so "ID" must stay the
        // first column, and a caption changed in the table must be changed wherever it is looked
        // up.
        for (const platform::ListView::Column& c : Columns)
            list->addColumn(c);
        // Newest attached first. The hidden key puts the year first, so its text order is the
        // order in time; the text shown begins with the month, and December of one year would sort
        // after January of the next.
        list->sortRows(list->columnIndex(QStringLiteral("DateAttachedSort")), Qt::DescendingOrder);
        combCategory->setCurrentText(QString());
        SetComboDropWidth(combCategory, 130);
        combCategory->setSession(m_session);
        combCategory->setConnection(&connection);
        combCategory->reload(QStringLiteral("DOCUMENT"));
    });
}

// Replaces every row of the list. A row pointer taken from selectedRow before this call must not
// be used after it, which is why the callers that hold one return at once.
void forAttachments::LoadAttachments(platform::db::Connection& connection) {
    platform::passingOn(QStringLiteral("LoadAttachments"), [&] {
        // The old rows go before the read, so a read that fails leaves an empty list and not
        // outdated rows.
        lvAttachments->clear();
        // Every row's cells first, then all of them into the list's order at once.
        QVector<QStringList> cells;
        for (const contacts::RowValues& row : contacts::ReadAttachmentRows(connection, m_peopleID))
            cells.append(platform::passingOn(QStringLiteral("AddTolvAttachments"),
                                             [&] { return attachmentCells(row); }));
        lvAttachments->addRows(cells);
    });
}

// One text for each column of the list, in the list's order. It serves both the full load and the
// refresh of a single row in EditlvAttachments, so the two show a row alike.
QStringList forAttachments::attachmentCells(const contacts::RowValues& row) const {
    // Every cell starts as an empty text, so a column that is not set below stays blank.
    QStringList cells(lvAttachments->columnCount());
    const auto set = [&](const char* caption, const QString& text) {
        const int column = lvAttachments->columnIndex(QLatin1String(caption));
        if (column >= 0)
            cells[column] = text;
    };
    const QVariant fileDate = row.value(QStringLiteral("FileDate"));
    const QVariant entered = row.value(QStringLiteral("DateEntered"));
    // The location is kept untrimmed, unlike the note: opening, printing and deleting take the
    // path from this cell, and a path without its blanks would name another file.
    const QString location = NullToString(row.value(QStringLiteral("FileLocation")));
    set("ID", NullToString(row.value(QStringLiteral("ID"))));
    set("Category", NullToString(row.value(QStringLiteral("Category"))));
    set("Name", NullToString(row.value(QStringLiteral("Name"))));
    set("Date", dateText(fileDate, QStringLiteral("MM/dd/yyyy")));
    set("Note", NullToTrimmedString(row.value(QStringLiteral("Note"))));
    set("File Location", location);
    set("Date Attached", dateText(entered, QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    if (!location.isEmpty())
        set("Type", AttachmentType(location));
    set("DateFileSort", dateText(fileDate, QStringLiteral("yyyyMMdd")));
    set("DateAttachedSort", dateText(entered, QStringLiteral("yyyyMMddHHmmss")));
    return cells;
}

// Handles Add and Update alike. Each check puts the focus on the box at fault before it throws,
// because nothing after the throw runs; SaveAttachment is reached only when all of them pass.
void forAttachments::butlvAttachments_Click() {
    // The entries as they stand (the category's code, the file's date), whichever was left last.
    if (!platform::LeaveCheck::checkAll(fraAttachments))
        return;
    if (combCategory->currentText().trimmed().isEmpty()) {
        FocusControl(this, combCategory);
        throw Error(platform::ValidationError, QStringLiteral("Please enter a Category"));
    }
    if (combCategory->currentText().trimmed().size() > CategorySize) {
        FocusControl(this, combCategory);
        throw Error(platform::ValidationError,
                    QStringLiteral("A Category may have at most %1 characters").arg(CategorySize));
    }
    // The location is the file exactly as chosen or typed: a name may begin or end with a blank, and
    // the file without it would be another one.
    const QString location = tbFileLocation->text();
    // Trimmed for this test only: a location of nothing but blanks counts as missing, while any
    // other keeps its blanks.
    if (location.trimmed().isEmpty()) {
        FocusControl(this, tbFileLocation);
        throw Error(platform::ValidationError, QStringLiteral("Please enter a File Location"));
    }
    // 255 characters pass and 256 are refused. The file picker has a check of its own, but a path
    // typed or pasted into the box meets its limit here.
    if (location.size() > FileLocationSize) {
        FocusControl(this, tbFileLocation);
        throw Error(platform::ValidationError,
                    QStringLiteral("The File Location has %1 characters; it may have at most %2. "
                                   "Please move the file to a folder with a shorter path.")
                        .arg(location.size())
                        .arg(FileLocationSize));
    }
    SaveAttachment(m_session.connection());
}

// The five editable values by column name, the same names putEntry takes. It supplies both the
// values to save and, in EditlvAttachments, the values they are compared with, so a change made by
// filling a box, such as a trimmed note, does not look like the user's edit.
contacts::RowValues forAttachments::entries() const {
    return {
        {QStringLiteral("Category"), combCategory->currentText()},
        {QStringLiteral("Name"), tbName->text()},
        {QStringLiteral("FileDate"), dtpDate->date()},
        {QStringLiteral("Note"), tbNote->toPlainText()},
        {QStringLiteral("FileLocation"), tbFileLocation->text()},
    };
}

// The way back from entries(): puts one column's value into its control. A column it does not know
// is ignored, and an invalid date leaves the picker as it is.
void forAttachments::putEntry(const QString& column, const QVariant& value) {
    if (column == QLatin1String("Category"))
        combCategory->showHeld(value.toString());
    else if (column == QLatin1String("Name"))
        tbName->setText(value.toString());
    else if (column == QLatin1String("FileDate") && value.toDate().isValid())
        dtpDate->setDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    else if (column == QLatin1String("Note"))
        tbNote->setPlainText(value.toString());
    else if (column == QLatin1String("FileLocation"))
        tbFileLocation->setText(value.toString());
}

// Asks only when m_personLive is false. A yes is not remembered here: the callers set m_personLive
// once the write has gone through, so a write given up halfway asks again next time.
bool forAttachments::mayWriteForPerson() {
    // Opened on a removed person: a write makes the person live again, when the user says so.
    return m_personLive || rowmerge::AskMakePersonLive(m_session.AppTitle);
}

// Called when a write, or the check before a removal, finds the person removed meanwhile. It may
// close the window or reload the list, so callers return right after it and touch no row they
// held.
void forAttachments::personWasRemoved() {
    if (rowmerge::TellPersonRemoved(m_session.AppTitle)) {
        // Nothing of this window is kept: the person is gone.
        tbFileLocation->clear();
        // The location was emptied first because ResolveWIP looks at it: with text still there,
        // closeEvent would report pending changes and keep the window open.
        CloseWindowFrame(this);
        return;
    }
    // Kept open: the list shows what is stored now, as after a save (another screen may have
    // changed the attachments too); what was typed stays.
    LoadAttachments(m_session.connection());
}

// Writes the entries and brings the window in line with the outcome. Only a written or unchanged
// row goes on to the reload and the clearing at the end; the other outcomes return on their own
// paths.
void forAttachments::SaveAttachment(platform::db::Connection& connection) {
    platform::passingOn(QStringLiteral("SaveAttachment"), [&] {
        if (!mayWriteForPerson())
            return;
        // An id below 1 means a new row, so adding passes -1 with no read values, and changing
        // passes m_editID with m_read.
        const int id = isEditing() ? m_editID : -1;
        const rowmerge::Saved saved = contacts::SaveAttachment(
            connection, {m_peopleID, m_personLive}, id, id >= 1 ? m_read : contacts::RowValues(), entries(),
            platform::systemServices().now(),
            rowmerge::WindowQuestions(QStringLiteral("This attachment"), m_session.AppTitle),
            [this](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
                // Whatever the answer, the other screen's value becomes the one to compare with.
                // Say "A" was read, "B" typed and "C" stored elsewhere: m_read becomes "C"; with
                // TakeTheirs the box shows "C" as well, otherwise it keeps "B", which still
                // differs from m_read and so still counts as a change.
                for (const rowmerge::FieldConflict& c : conflicts) {
                    m_read.insert(c.column, c.theirsValue);
                    if (answer == rowmerge::ConflictAnswer::TakeTheirs)
                        putEntry(c.column, c.theirsValue);
                }
            });
        switch (saved.outcome) {
        case rowmerge::Outcome::Written:
        case rowmerge::Outcome::Unchanged:
            // From here on mayWriteForPerson no longer asks, and later writes pass the person as
            // live.
            m_personLive = true;
            break;
        case rowmerge::Outcome::PersonRemoved:
            personWasRemoved();
            return;
        case rowmerge::Outcome::RowRemoved: {
            // Not added again: the list shows what is stored; what was typed stays, for an Add of
            // its own.
            const contacts::RowValues typed = entries();
            // ClearFields empties the boxes and ends the changing mode, so the typed values are
            // copied out before it and put back after it. The button then reads Add, and the next
            // click makes a new row.
            LoadAttachments(connection);
            ClearFields();
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                putEntry(it.key(), it.value());
            return;
        }
        default:
            return; // nothing written: the entry stays, in its mode
        }
        // The list is read again: what another screen changed or removed shows, the saved row once.
        LoadAttachments(connection);
        ClearFields();
    });
}

// Asks and checks first, then deletes the file if wanted, and removes the row last. Every return
// before the last step leaves the attachment in the list.
void forAttachments::butlvAttachmentsRemove_Click() {
    HandleErrors(QStringLiteral("butlvAttachmentsRemove_Click"), [this] {
        QTreeWidgetItem* selected = lvAttachments->selectedRow();
        if (!selected) {
            platform::MsgBox(QStringLiteral("Please select an Attachment to remove"), mb::Information,
                             m_session.AppTitle);
            return;
        }
        // No is the default button, so pressing Enter by habit deletes nothing.
        if (platform::MsgBox(QStringLiteral("Delete the specififed attachment?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2) != mb::IdYes)
            return;
        // Nothing is deleted, the file least of all, for a person removed meanwhile.
        if (!mayWriteForPerson())
            return;
        // RemoveAttachment checks the person too, but only after the file would be gone, and no
        // transaction brings a file back. When m_personLive is false, the user has just agreed to
        // go on for a removed person, so this check is passed over.
        if (m_personLive && !contacts::ReadPerson(m_session.connection(), m_peopleID).live) {
            personWasRemoved();
            return;
        }
        const int answer =
            platform::MsgBox(QStringLiteral("Would you like the associated file deleted as well?"),
                             mb::YesNoCancel | mb::Question | mb::DefaultButton3, m_session.AppTitle);
        // Cancel, the default here, keeps both the file and the row; No skips the file and removes
        // only the row.
        if (answer == mb::IdCancel)
            return;
        if (answer == mb::IdYes) {
            // Exactly the one file named, as it was chosen: no patterns, never a folder.
            const QString path = selected->text(lvAttachments->columnIndex(QStringLiteral("File Location")));
            // Native separators are for the message only; the checks and the deletion use the path
            // exactly as listed.
            const QString shown =
                QStringLiteral("\"") + QDir::toNativeSeparators(path) + QStringLiteral("\"");
            const QString stays =
                CrLf + CrLf +
                QStringLiteral("The attachment stays in the list. To remove it without deleting "
                               "anything, choose Remove again and answer No to deleting the file.");
            const QFileInfo file(path);
            // exists() follows a link, so a link whose target is gone reports false. Testing
            // isSymLink as well sends such a link to the deletion below instead of calling it
            // missing. A file that is really missing does not stop the removal of the row.
            if (!file.exists() && !file.isSymLink()) {
                platform::MsgBox(QStringLiteral("Unable to locate file for deletion ") + CrLf +
                                     QStringLiteral("but will remove attachment"),
                                 mb::Information, m_session.AppTitle);
            } else if (file.isDir() && !file.isSymLink()) {
                // isDir() follows links too, so only a real folder ends here; a link to a folder
                // goes on to the branch below.
                platform::MsgBox(shown + QStringLiteral(" is a folder, not a file, so nothing was deleted.") +
                                     stays,
                                 mb::Information, m_session.AppTitle);
                return;
            } else {
                QFile doomed(path);
                // A failed deletion returns before the row is removed, so the list still names the
                // file for another try.
                if (!doomed.remove()) {
                    platform::MsgBox(QStringLiteral("The file ") + shown +
                                         QStringLiteral(" could not be deleted: ") + doomed.errorString() +
                                         QLatin1Char('.') + stays,
                                     mb::Information, m_session.AppTitle);
                    return;
                }
            }
        }
        const rowmerge::Outcome removed = contacts::RemoveAttachment(
            m_session.connection(), {m_peopleID, m_personLive}, selected->text(0).toInt());
        if (removed == rowmerge::Outcome::PersonRemoved) {
            personWasRemoved();
            return;
        }
        // Reached when the row was removed now or was gone already; the person needs no further
        // question.
        m_personLive = true;
        if (removed == rowmerge::Outcome::RowRemoved) {
            LoadAttachments(m_session.connection()); // gone already: the list shows what is stored
            return;
        }
        // Deleting the item takes it out of the tree, so the list keeps its order and needs no new
        // read.
        delete selected;
    });
}

void forAttachments::butOpenAttachment_Click() {
    HandleErrors(QStringLiteral("butOpenAttachment_Click"), [this] { openSelected(false); });
}

void forAttachments::butPrintAttachment_Click() {
    HandleErrors(QStringLiteral("butPrintAttachment_Click"), [this] { openSelected(true); });
}

// Shared by View and Print, which differ only in `print`; both callers wrap it in HandleErrors.
void forAttachments::openSelected(bool print) {
    QTreeWidgetItem* selected = lvAttachments->selectedRow();
    if (!selected) {
        platform::MsgBox(print ? QStringLiteral("Please select an Attachment to print")
                               : QStringLiteral("Please select an Attachment to open"),
                         mb::Information, m_session.AppTitle);
        return;
    }
    // The path comes from the list as last read, not from a new read of the database.
    OpenDocumentForUser(selected->text(lvAttachments->columnIndex(QStringLiteral("File Location"))), print,
                        m_session.AppTitle);
}

void forAttachments::comBrowse_Click() {
    HandleErrors(QStringLiteral("comBrowse_Click"), [this] {
        platform::FileRequest request;
        request.purpose = QStringLiteral("attachment");
        request.caption = QStringLiteral("Choose the Attachment");
        // Hands the present location to the dialog as its starting point, so a new choice begins
        // from the old one.
        request.start = tbFileLocation->text();
        request.filter = AttachmentFileFilter();
        // A path longer than the column is refused in the dialog, never cut.
        request.refusal = [](const QString& path) {
            // An empty text accepts the path, and any other text is the reason for refusing it. A
            // path of 255 characters passes; one of 256 does not.
            if (path.size() <= FileLocationSize)
                return QString();
            return QStringLiteral(
                       "The path of the chosen file has %1 characters; an attachment's location may "
                       "have at most %2. Please move the file to a folder with a shorter path and "
                       "choose it again.")
                .arg(path.size())
                .arg(FileLocationSize);
        };
        const QString chosen = platform::dialogs().openFileName(request);
        if (chosen.isEmpty())
            return; // cancelled
        // Made absolute, so the stored location does not depend on the program's current folder.
        // Its length is checked again by butlvAttachments_Click.
        ShowChosenPath(tbFileLocation, QFileInfo(chosen).absoluteFilePath());
    });
}

// Sorts by the clicked column, or by its hidden key for the two dates. The same column again
// reverses the order, and another one keeps the present order: after opening, newest first, a
// click on "Date Attached" turns to oldest first, and a click on "Name" then sorts ascending.
void forAttachments::lvAttachments_ColumnClick(int column) {
    const QString caption = lvAttachments->columnCaption(column);
    int sortColumn = column;
    if (caption.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        sortColumn = lvAttachments->columnIndex(QStringLiteral("DateFileSort"));
    else if (caption.compare(QLatin1String("Date Attached"), Qt::CaseInsensitive) == 0)
        sortColumn = lvAttachments->columnIndex(QStringLiteral("DateAttachedSort"));
    Qt::SortOrder order = lvAttachments->sortedOrder();
    // Compared after the switch to the hidden key, because the list remembers the key as its
    // sorted column. Comparing the clicked column would never match for a date, and a second click
    // would not reverse it.
    if (sortColumn == lvAttachments->sortedColumn())
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvAttachments->sortRows(sortColumn, order);
}

// Enters the changing mode, from Modify or from activating a row. The boxes are filled from the
// database and not from the list's cells, and the switch of mode comes last.
void forAttachments::EditlvAttachments() {
    HandleErrors(QStringLiteral("EditlvAttachments"), [this] {
        QTreeWidgetItem* selected = lvAttachments->selectedRow();
        if (!selected) {
            platform::MsgBox(QStringLiteral("Please select an Attachment to edit"), mb::Information,
                             m_session.AppTitle);
            return;
        }
        // The attachment as it is stored now: another screen may have changed or removed it since
        // the list was read.
        const int id = selected->text(0).toInt();
        const std::optional<contacts::RowValues> stored =
            contacts::ReadAttachment(m_session.connection(), id);
        if (!stored) {
            rowmerge::TellRowRemoved(QStringLiteral("This attachment"), m_session.AppTitle);
            // The reload drops the row that `selected` points to, so the return below must follow
            // at once.
            LoadAttachments(m_session.connection());
            return;
        }
        const QStringList cells = attachmentCells(*stored);
        // Starts at 1 because cell 0 is the ID the row was just read by; the other cells take the
        // stored values, so the list agrees with the boxes.
        for (int i = 1; i < cells.size(); ++i)
            selected->setText(i, cells.at(i));
        combCategory->showHeld(stored->value(QStringLiteral("Category")).toString());
        tbName->setText(stored->value(QStringLiteral("Name")).toString());
        tbNote->setPlainText(NullToTrimmedString(stored->value(QStringLiteral("Note"))));
        tbFileLocation->setText(stored->value(QStringLiteral("FileLocation")).toString());
        QDate date = stored->value(QStringLiteral("FileDate")).toDate();
        // Without a file date the day of entry is shown, and without either the picker stays as it
        // is. m_read is taken from the boxes afterwards, so a date filled in this way is not
        // counted as the user's change.
        if (!date.isValid())
            date = conv::dateOf(stored->value(QStringLiteral("DateEntered")));
        if (date.isValid())
            dtpDate->setDateTime(QDateTime(date, QTime(0, 0)));
        m_editID = id;
        // The attachment as this window shows it: its Update writes only what is changed from here.
        m_read = entries();
        // Disabling the list is what makes isEditing true, so it waits until the id and the read
        // values are set; a read that fails above leaves the window in adding mode. It also keeps
        // the selection, and with it Remove, View and Print, from moving on to another row during
        // the change.
        for (QWidget* control :
             {static_cast<QWidget*>(lvAttachments), static_cast<QWidget*>(butlvAttachmentsRemove),
              static_cast<QWidget*>(butlvAttachmentsModify), static_cast<QWidget*>(butOpenAttachment),
              static_cast<QWidget*>(butPrintAttachment)})
            SetControlsEnablePropertySub(control, false);
        butlvAttachmentsAdd->setText(QStringLiteral("&Update"));
    });
}

// Ends the changing mode as well as emptying the boxes: with the id and read values dropped and
// the list enabled, the next click on the button adds a row. Pressed during a change, it gives the
// change up with nothing written.
void forAttachments::ClearFields() {
    m_editID = -1;
    m_read.clear();
    ClearControls(this, QStringLiteral("fraAttachments"), QStringLiteral("combCategory"), -1);
    SetControlsEnableProperty(this, true, QStringLiteral("fraAttachments"), QString(), -1);
    butlvAttachmentsAdd->setText(QStringLiteral("&Add"));
    // Tells event() that the first clearing is done, so a later activation of the window does not
    // wipe what was typed.
    m_fieldsCleared = true;
    if (combCategory->isVisible())
        combCategory->setFocus(Qt::OtherFocusReason);
}

// The file location alone decides: a category or note typed without one does not count as pending.
// A row being changed fills the box, so the window will not close until Update or Clear Fields
// empties it. closeEvent turns the ValidationError into a refusal.
void forAttachments::ResolveWIP() {
    if (!tbFileLocation->text().trimmed().isEmpty())
        throw Error(platform::ValidationError, QStringLiteral("Changes Still Pending On Attachment"));
}

bool forAttachments::event(QEvent* event) {
    // Showing and activating both come here, and either may come first or repeat, so the two steps
    // meant to happen once are guarded by m_followsFrame and m_fieldsCleared.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        if (m_workspace)
            m_workspace->setCurrentPerson(m_peopleID);
        // Inside the main window, its frame becoming the active one is its activation too.
        auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
        // The frame becomes the parent only after the constructor has run, so it is looked for
        // here. Without the flag each activation would add another connection, and one change of
        // state would be handled several times.
        if (frame && !m_followsFrame) {
            m_followsFrame = true;
            connect(frame, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates was, Qt::WindowStates now) {
                        // Acts only on the step from inactive to active; another change of state,
                        // such as maximizing a frame already active, leaves the current person
                        // alone.
                        if (m_workspace && (now & Qt::WindowActive) && !(was & Qt::WindowActive))
                            m_workspace->setCurrentPerson(m_peopleID);
                    });
        }
        if (!m_fieldsCleared)
            HandleErrors(QStringLiteral("ClearFields"), [this] { ClearFields(); });
    }
    // Passed on in every case, because QWidget still has to do its own handling of the same
    // events.
    return QWidget::event(event);
}

// Only a ValidationError keeps the window open, with the focus on the file location. Any other
// Error is reported and the window closes all the same, so a fault in the check cannot trap the
// user. SkipPendingSaves leaves the check out. The errors are caught here because Qt does not
// support exceptions passing through its event handling.
void forAttachments::closeEvent(QCloseEvent* event) {
    bool refuse = false;
    if (!m_session.SkipPendingSaves) {
        try {
            ResolveWIP();
        } catch (const Error& e) {
            if (e.number() == platform::ValidationError) {
                refuse = true;
                platform::MsgBox(e.description(), mb::Information, m_session.AppTitle);
                FocusControl(this, tbFileLocation);
            } else {
                ReportError(QStringLiteral("Form_UnLoad"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                            mb::Critical);
            }
        }
    }
    if (refuse)
        event->ignore();
    else
        event->accept();
}
