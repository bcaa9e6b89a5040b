/*
 * Lets the user pick a category, then a title, read its description and open the title's file.
 * Form_Load starts the chain: filling the categories selects the first one, whose signal loads its
 * titles, and selecting the first title loads its description in turn. Opening goes from the
 * chosen title through DocumentPath to OpenDocumentForUser. The record that DocumentKindOf picks
 * for fType supplies the caption, category list, folder, extension and help wording. The open flag
 * shared with the opener is raised at the end of Form_Load and lowered on close or destruction.
 */
#include "forDocumentsSimple.h"

#include "WindowSupport.h"

#include "codetables/CodeListFill.h"
#include "platform/database/Recordset.h"
#include "platform/system/Error.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "windowkit/WinUtilities.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using platform::CrLf;
using platform::Error;
using platform::db::Recordset;
namespace mb = platform::mb;

// Both records are local statics, built on the first call, so the returned reference stays valid
// for callers to hold. A new kind needs its own record and its own test in the return line, since
// an unmatched type falls through to the Word record.
const DocumentKind& DocumentKindOf(const QString& fType) {
    static const DocumentKind rtf{
        QStringLiteral("RTF Documents"),
        QStringLiteral("DocumentCategoryRTF"),
        QStringLiteral("RTF"),
        QStringLiteral(".rtf"),
        QStringLiteral("'rich text format' (rtf) files. "),
        QStringLiteral("your default Editor / Word Processor (WordPad, MS Word, ") + QStringLiteral("etc.) "),
    };
    static const DocumentKind word{
        QStringLiteral("Word Documents"),
        QStringLiteral("DocumentCategoryWord"),
        QStringLiteral("Word"),
        QStringLiteral(".doc"),
        QStringLiteral("'Microsoft Word format' (doc) files. "),
        QStringLiteral("Word "),
    };
    return fType == QLatin1String("RTF") ? rtf : word;
}

// For type "RTF", title "Lease" and program folder "/opt/app/" the result is
// "/opt/app/RTF/Lease.rtf". The title is trimmed only for the emptiness test, so spaces around it
// stay in the path. The ".." test looks anywhere in the title, so "A..B" is refused too. Whether
// the file exists is not checked here.
QString DocumentPath(const QString& fType, const QString& title) {
    // The title names a file of the kind's folder and nothing else.
    if (title.trimmed().isEmpty() || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\')) ||
        title.contains(QLatin1String("..")) || title.contains(QChar(0)))
        throw Error(platform::ProgramError, QStringLiteral("File not found"));
    const DocumentKind& kind = DocumentKindOf(fType);
    QString base = WorkOutInstallFolder();
    // Without the separator, "/opt/app" and "RTF" would run together as "/opt/appRTF".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + kind.folder + QLatin1Char('/') + title + kind.extension;
}

// Without a flag from the caller the window makes a private one, so m_openFlag is never null and
// can be written through without a test. The controls must be built before Form_Load, which fills
// them.
forDocumentsSimple::forDocumentsSimple(Session& session, const QString& type, std::shared_ptr<bool> openFlag,
                                       QWidget* parent)
    : QWidget(parent), fType(type), m_session(session),
      m_openFlag(openFlag ? std::move(openFlag) : std::make_shared<bool>(false)) {
    setObjectName(QStringLiteral("forDocumentsSimple"));
    setWindowTitle(QStringLiteral("Documents"));
    buildControls();
    Form_Load();
}

// Covers a window deleted without having been closed. After closeEvent this second call does
// nothing, because m_flagSet is already false.
forDocumentsSimple::~forDocumentsSimple() {
    clearOpenFlag();
}

void forDocumentsSimple::buildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraAttachments"));
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    lisDocumentCategory = new QListWidget(frame);
    lisDocumentCategory->setObjectName(QStringLiteral("lisDocumentCategory"));
    // Sorting is on before any item is added, so row 0, which the loading code selects, is the
    // first in sorted order and not the first the query returned.
    lisDocumentCategory->setSortingEnabled(true);
    lisAvailableDocuments = new QListWidget(frame);
    lisAvailableDocuments->setObjectName(QStringLiteral("lisAvailableDocuments"));
    lisAvailableDocuments->setSortingEnabled(true);
    lisAvailableDocuments->setToolTip(QStringLiteral("Double click to access document"));
    labDescription = new QLabel(frame);
    labDescription->setObjectName(QStringLiteral("labDescription"));
    labDescription->setWordWrap(true);
    labDescription->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labDescription->setFrameShape(QFrame::StyledPanel);
    labInfo = new QLabel(frame);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    labInfo->setWordWrap(true);

    grid->addWidget(new QLabel(QStringLiteral("Category:"), frame), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Avaliable Documents:"), frame), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Document Description:"), frame), 0, 2);
    grid->addWidget(lisDocumentCategory, 1, 0);
    grid->addWidget(lisAvailableDocuments, 1, 1);
    grid->addWidget(labDescription, 1, 2);
    grid->addWidget(labInfo, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    comAccessDocument = new QPushButton(QStringLiteral("&Access Document"), frame);
    comAccessDocument->setObjectName(QStringLiteral("comAccessDocument"));
    comAccessDocument->setToolTip(QStringLiteral("Opens the selected document"));
    comDisclaimer = new QPushButton(QStringLiteral("&Disclaimer"), frame);
    comDisclaimer->setObjectName(QStringLiteral("comDisclaimer"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(comAccessDocument);
    buttons->addWidget(comDisclaimer);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 3);

    comExit = new QPushButton(QStringLiteral("&Exit"), this);
    comExit->setObjectName(QStringLiteral("comExit"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(comExit);
    outer->addLayout(bottom);

    // These connections are made before Form_Load fills the lists. Made later, the first selection
    // would go unheard and the titles and description would start out empty.
    connect(lisDocumentCategory, &QListWidget::currentTextChanged, this,
            [this](const QString& text) { LoadlisAvailableDocuments(text); });
    connect(lisAvailableDocuments, &QListWidget::currentTextChanged, this,
            [this](const QString& text) { LoadlabDescription(text); });
    // A double click and the Access Document button take the same path, both reading the title
    // from the list's current row.
    connect(lisAvailableDocuments, &QListWidget::itemDoubleClicked, this,
            [this] { LoadDocument(chosenTitle()); });
    connect(comAccessDocument, &QPushButton::clicked, this, [this] { LoadDocument(chosenTitle()); });
    connect(comDisclaimer, &QPushButton::clicked, this, [this] { comDisclaimer_Click(); });
    connect(comExit, &QPushButton::clicked, this, [this] { CloseWindowFrame(this); });
}

// With no current row the title is empty, which DocumentPath turns into the "File not found"
// error, so callers need no test of their own.
QString forDocumentsSimple::chosenTitle() const {
    const QListWidgetItem* item = lisAvailableDocuments->currentItem();
    return item ? item->text() : QString();
}

// The title list gets its minimum width before the window's size is fixed, and the categories are
// loaded last, once the other controls are ready for the selections that follow.
void forDocumentsSimple::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [this] {
        platform::passingOn(QStringLiteral("FitDocumentTitles"), [this] { FitDocumentTitles(); });
        contacts::fixSize(this, 11415, 6345);
        platform::passingOn(QStringLiteral("SetUplabInfo"), [this] { SetUplabInfo(); });
        platform::passingOn(QStringLiteral("SetUplisDocumentCategory"),
                            [this] { SetUplisDocumentCategory(); });
        setWindowTitle(DocumentKindOf(fType).caption);
        *m_openFlag = true;
        // Remembers that this window raised the flag. An exception that leaves the steps above
        // early skips both assignments, so such a window never lowers a flag it did not raise.
        m_flagSet = true;
    });
}

// One text serves both kinds: only fileSentence and programPhrase differ. Both carry their own
// trailing space, which keeps the words around them apart.
void forDocumentsSimple::SetUplabInfo() {
    const DocumentKind& kind = DocumentKindOf(fType);
    const QString two = CrLf + CrLf;
    labInfo->setText(
        QStringLiteral("This module enables creation of selected documents stored in ") + kind.fileSentence +
        two + QStringLiteral("Make your selection and press 'Access Document' button to ") +
        QStringLiteral("enable ") + kind.programPhrase +
        QStringLiteral("to either print a blank document or to modify / edit the ") +
        QStringLiteral("document.") + two +
        QStringLiteral("Name and save your document to a folder in your Documents Folder ") +
        QStringLiteral("or on the Desk Top for subsequent retrieval.") + two +
        QStringLiteral("Using the Attachments Icon enables you ") +
        QStringLiteral("to attach completed documents to the case record to be ") +
        QStringLiteral("accessed / opened from within the record.") + two +
        QStringLiteral("This is a general, generic form legal in most states, however you ") +
        QStringLiteral("should check with your respective State or Bar Association to inquire ") +
        QStringLiteral(
            "if your state requires a 'state specific document'. Please click Disclaimer button."));
    // Changes a copy of the label's own font, so family and style stay and only the size becomes 9
    // points.
    QFont font = labInfo->font();
    font.setPointSize(9);
    labInfo->setFont(font);
}

void forDocumentsSimple::SetUplisDocumentCategory() {
    LoadListBox(m_session.connection(), lisDocumentCategory, DocumentKindOf(fType).categoryList, true,
                QString());
    // Selecting the row emits currentTextChanged, which loads the titles of that category. An
    // empty category list selects nothing, and the other two controls stay empty.
    if (lisDocumentCategory->count() > 0)
        lisDocumentCategory->setCurrentRow(0);
}

// Measures the titles of every category and of both kinds, as the query has no filter, so the
// list's width need not change when another category is chosen.
void forDocumentsSimple::FitDocumentTitles() {
    Recordset rows(m_session.connection(), QStringLiteral("Select Document From DocumentsAvailable"));
    int widest = 0;
    for (; !rows.eof(); rows.moveNext())
        widest = std::max(widest, lisAvailableDocuments->fontMetrics().horizontalAdvance(
                                      NullToString(rows.value(QStringLiteral("Document")))));
    CloseRecordset(rows);
    // Adds to the widest title what the list draws around it: the item margin and the frame on
    // both sides, and one scroll bar. With a title of 300 pixels, a focus margin of 2, a frame of
    // 1 and a scroll bar of 16, the item margin is 3 and the minimum is 300 + 6 + 2 + 16 = 324.
    const QStyle* style = lisAvailableDocuments->style();
    const int itemMargin =
        style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lisAvailableDocuments) + 1;
    lisAvailableDocuments->setMinimumWidth(
        widest + 2 * itemMargin + 2 * lisAvailableDocuments->frameWidth() +
        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lisAvailableDocuments));
}

// Runs at each change of the current category. The category is bound as a parameter, so a quote in
// its text cannot break the statement.
void forDocumentsSimple::LoadlisAvailableDocuments(const QString& category) {
    HandleErrors(QStringLiteral("LoadlisAvailableDocuments"), [&] {
        // The category shows as its description; the rows hold the code, which compares equal
        // without regard to letter case.
        Recordset rows(m_session.connection(),
                       QStringLiteral("Select Document From DocumentsAvailable Where DocumentCategory = ?"),
                       {category});
        // Cleared only after the query has been opened, so an error raised there leaves the
        // earlier titles showing.
        lisAvailableDocuments->clear();
        QStringList titles;
        for (; !rows.eof(); rows.moveNext())
            titles << NullToString(rows.value(QStringLiteral("Document")));
        CloseRecordset(rows);
        lisAvailableDocuments->addItems(titles);
        // Selecting the first title loads its description through the signal. With no titles there
        // is nothing to select, so the old description has to be removed here.
        if (lisAvailableDocuments->count() > 0)
            lisAvailableDocuments->setCurrentRow(0);
        else
            labDescription->clear(); // a category without documents
    });
}

// Looks the title up without its category, so if several rows share a title the first one returned
// supplies the text.
void forDocumentsSimple::LoadlabDescription(const QString& title) {
    HandleErrors(QStringLiteral("LoadlabDescription"), [&] {
        // The signal carries an empty text when the list has no current row; there is nothing to
        // look up then.
        if (title.isEmpty())
            return;
        Recordset row(
            m_session.connection(),
            QStringLiteral("Select Description, Description2 From DocumentsAvailable Where Document = ?"),
            {title});
        // The two columns are joined with nothing between them, so a space needed at the join must
        // be in the data.
        if (!row.eof())
            labDescription->setText(NullToString(row.value(QStringLiteral("Description"))) +
                                    NullToString(row.value(QStringLiteral("Description2"))));
        CloseRecordset(row);
    });
}

// The path is worked out inside HandleErrors, so a title that DocumentPath refuses is dealt with
// like a failure to open the file.
void forDocumentsSimple::LoadDocument(const QString& title) {
    HandleErrors(QStringLiteral("LoadDocument"),
                 [&] { OpenDocumentForUser(DocumentPath(fType, title), false, m_session.AppTitle); });
}

void forDocumentsSimple::comDisclaimer_Click() {
    // Each piece becomes one line of the message box, as the join puts a line break between them.
    const QStringList pieces = {
        QStringLiteral("This program provides the ability to create forms and documents "),
        QStringLiteral("about the law.  We do not provide specific information for "),
        QStringLiteral("your exact situation.  We can not decide that these forms are "),
        QStringLiteral("appropriate for you.  Because we cannot decide which forms are "),
        QStringLiteral("best for your individual situation, you must use your judgment "),
        QStringLiteral("and to the extent you believe appropriate, the assistance of a "),
        QStringLiteral("lawyer or professional paralegal."),
    };
    platform::MsgBox(pieces.join(CrLf), mb::Exclamation, m_session.AppTitle);
}

// Lowers the flag only if this window raised it, and only once, so a later call cannot lower it
// again after another window has raised it.
void forDocumentsSimple::clearOpenFlag() {
    if (m_flagSet)
        *m_openFlag = false;
    m_flagSet = false;
}

// The flag falls at the close and does not wait for the destructor, since a closed widget may live
// on for a while.
void forDocumentsSimple::closeEvent(QCloseEvent* event) {
    clearOpenFlag();
    event->accept();
}
