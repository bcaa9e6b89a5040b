/*
 * Shows the general contacts in a list with entry boxes under it, and adds, changes, removes and
 * prints them. LoadGeneralContacts fills the list, lvGeneralContactsEdit copies one stored contact
 * into the boxes, and lvGeneralContactsAdd saves the boxes as a new contact or over the one being
 * modified. The modify mode is shared state: the disabled list marks it, m_editID names the
 * contact and m_read holds the entries to compare with. ClearFields ends that mode, and each
 * reload of the list ends in ClearFields, so what must outlive a reload has to be copied first.
 * The widgets have to be built before any other method runs.
 */
#include "forContacts.h"

#include "WindowSupport.h"

#include "contacts/data/ContactsData.h"
#include "windowkit/SaveQuestions.h"

#include "codetables/CodeListBox.h"
#include "codetables/data/CodeTableService.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Twips.h"
#include "schema/TableDefinitions.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/Workspace.h"
#include "windowkit/WinUtilities.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using platform::Error;
namespace mb = platform::mb;

namespace {

// The list's columns: caption, width in twips and the column they show ("" for none).
struct Column {
    // Also the key for lookups: the sort asks for the column captioned "Type" and the search after
    // a save for "ID", so a new wording here has to be carried over there.
    const char* caption;
    // A twip is 1/1440 inch, so 1500 comes to 100 pixels at 96 dots per inch.
    int twips;
    const char* field;
    // Chooses how cellOf turns the stored value into the cell's text; the value in the database is
    // not touched by it.
    enum Show { Trimmed, AsStored, Phone } show;
};

// ID has to stay first: Modify and Remove take the contact's key from text(0), and the refresh of
// a row in lvGeneralContactsEdit starts at index 1 to leave it alone. Its width of 0 keeps it out
// of sight. The other rows may change places, since reading and filling both walk this table in
// its order.
const Column Columns[] = {
    {"ID", 0, "ID", Column::AsStored},
    {"Type", 1500, "GeneralContactType", Column::Trimmed},
    {"Company", 2200, "Company", Column::Trimmed},
    {"First Name", 1500, "FirstName", Column::Trimmed},
    {"Last Name", 1500, "LastName", Column::Trimmed},
    {"Phone", 1400, "Phone", Column::Phone},
    {"Ph Ext", 1000, "PhoneExt", Column::Trimmed},
    {"Cell", 1400, "Cell", Column::Phone},
    {"Fax", 1400, "Fax", Column::Phone},
    {"Other", 1400, "Other", Column::Phone},
    {"Oth Ext", 1000, "OtherExt", Column::AsStored},
    {"Email", 1400, "Email", Column::AsStored},
    {"Address", 2000, "Address", Column::AsStored},
    {"Address 2", 1500, "Address2", Column::AsStored},
    {"City", 1800, "City", Column::AsStored},
    {"State", 1000, "State", Column::AsStored},
    {"Zip", 1100, "Zip", Column::AsStored},
    {"Note", 2000, "Note", Column::Trimmed},
};

// Used for the first fill and for the refresh of a single row, so that a contact looks the same
// whichever of the two wrote its cells.
QString cellOf(const Column& column, const QVariant& value) {
    switch (column.show) {
    case Column::Trimmed:
        return NullToTrimmedString(value);
    case Column::Phone:
        // No number shows no pattern either, whether it is kept as null or as "".
        return value.toString().isEmpty() ? QString() : display::phone(value.toString());
    case Column::AsStored:
        break;
    }
    // Reached by AsStored, which keeps leading and trailing spaces that Trimmed would drop.
    return NullToString(value);
}

// A box that takes what its GeneralContact column holds and no more.
QLineEdit* lineEdit(QWidget* parent, const char* name, const char* column) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // A size of 0 or less sets no limit here, and the box keeps the default maximum length of
    // QLineEdit.
    if (const int size = schema::columnSize(QStringLiteral("GeneralContact"), QLatin1String(column));
        size > 0)
        box->setMaxLength(size);
    return box;
}

// The mask puts punctuation in the box's text, so entries() takes digits() from these boxes
// instead of text().
platform::MaskedEdit* phoneBox(QWidget* parent, const char* name) {
    auto* box = new platform::MaskedEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMask(display::inputMask(display::PhoneMask));
    return box;
}

} // namespace

// The order matters: Form_Load fills and clears widgets that buildControls creates. The workspace
// may be null, which butPrint_Click allows for.
forContacts::forContacts(Session& session, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_session(session), m_workspace(workspace) {
    setObjectName(QStringLiteral("forContacts"));
    setWindowTitle(QStringLiteral("General Contacts"));
    buildControls();
    Form_Load();
}

forContacts::~forContacts() = default;

// The entry boxes are children of fraContacts, not of the window itself, because the check before
// a save and the clearing of the fields are both directed at that frame. A box placed elsewhere
// would be missed by them. Clear Fields, Close and Print stand outside it.
void forContacts::buildControls() {
    auto* outer = new QVBoxLayout(this);
    fraContacts = new QGroupBox(this);
    fraContacts->setObjectName(QStringLiteral("fraContacts"));
    outer->addWidget(fraContacts, 1);
    auto* frame = new QGridLayout(fraContacts);

    lvGeneralContacts = new platform::ListView(fraContacts);
    lvGeneralContacts->setObjectName(QStringLiteral("lvGeneralContacts"));
    lvGeneralContacts->setToolTip(QStringLiteral("Double click to edit contact"));
    frame->addWidget(lvGeneralContacts, 0, 0, 1, 4);

    tbCompany = lineEdit(fraContacts, "tbCompany", "Company");
    tbFirst = lineEdit(fraContacts, "tbFirst", "FirstName");
    tbLast = lineEdit(fraContacts, "tbLast", "LastName");
    combGeneralContactType = new CodeListBox(QStringLiteral("GeneralContactType"), fraContacts);
    combGeneralContactType->setObjectName(QStringLiteral("combGeneralContactType"));
    combGeneralContactType->setColumn(QStringLiteral("GeneralContact"), QStringLiteral("GeneralContactType"));
    rtbEmailAddress = lineEdit(fraContacts, "rtbEmailAddress", "Email");
    tbAddress = lineEdit(fraContacts, "tbAddress", "Address");
    tbAddress2 = lineEdit(fraContacts, "tbAddress2", "Address2");
    tbCity = lineEdit(fraContacts, "tbCity", "City");
    tbState = lineEdit(fraContacts, "tbState", "State");
    tbZip = lineEdit(fraContacts, "tbZip", "Zip");
    mebPhone = phoneBox(fraContacts, "mebPhone");
    tbPhoneExt = lineEdit(fraContacts, "tbPhoneExt", "PhoneExt");
    mebCell = phoneBox(fraContacts, "mebCell");
    mebPager = phoneBox(fraContacts, "mebPager");
    tbOtherExt = lineEdit(fraContacts, "tbOtherExt", "OtherExt");
    mebFax = phoneBox(fraContacts, "mebFax");
    tbNote = new QPlainTextEdit(fraContacts);
    tbNote->setObjectName(QStringLiteral("tbNote"));
    tbNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would type a tab character into the note, and the keyboard order set below
    // would stop there.
    tbNote->setTabChangesFocus(true);
    tbNote->setMaximumHeight(tbNote->fontMetrics().lineSpacing() * 4);

    // Each box as wide as what it takes, or as what a person commonly types into a long one.
    using platform::Characters;
    // The widths are worked out from maxLength(), so this has to come after lineEdit() has set the
    // limits.
    for (QLineEdit* box : {tbCompany, tbFirst, tbLast, rtbEmailAddress, tbAddress, tbAddress2, tbCity})
        box->setFixedWidth(platform::entryWidthFor(box, platform::entryChars(box->maxLength())));
    for (QLineEdit* box : {tbState, tbZip, tbPhoneExt, tbOtherExt})
        box->setFixedWidth(platform::entryWidthFor(box, box->maxLength(), Characters::Code));
    combGeneralContactType->setFixedWidth(platform::entryWidthFor(
        combGeneralContactType, platform::entryChars(combGeneralContactType->holds())));

    // The entries in two columns of label and box, the telephones in a row under them and the note
    // across the bottom; each label right before its box. The list's commands stand stacked at the
    // right of the shorter boxes (city, state, zip), so that the window is no wider than its two
    // columns of entries and fits the workspace.
    const auto caption = [&](const char* label, QWidget* box) {
        auto* text = new QLabel(QLatin1String(label), fraContacts);
        text->setBuddy(box);
        return text;
    };
    // The column given is the label's and the box takes the next one: 0 fills grid columns 0 and
    // 1, and 2 fills columns 2 and 3.
    const auto place = [&](const char* label, QWidget* box, int row, int column) {
        frame->addWidget(caption(label, box), row, column, Qt::AlignRight | Qt::AlignVCenter);
        frame->addWidget(box, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    place("Company:", tbCompany, 1, 0);
    place("First Name:", tbFirst, 2, 0);
    place("Last Name:", tbLast, 3, 0);
    place("Type:", combGeneralContactType, 4, 0);
    place("Email:", rtbEmailAddress, 5, 0);
    place("Address:", tbAddress, 1, 2);
    place("Addr 2:", tbAddress2, 2, 2);
    place("City:", tbCity, 3, 2);
    place("State:", tbState, 4, 2);
    place("Zip:", tbZip, 5, 2);
    auto* phones = new QHBoxLayout;
    // The casts to QWidget* give the pairs one common type; a braced list of pairs with different
    // box types could not be looped over.
    for (const auto& [label, box] : {qMakePair("Phone:", static_cast<QWidget*>(mebPhone)),
                                     qMakePair("Ext:", static_cast<QWidget*>(tbPhoneExt)),
                                     qMakePair("Cell:", static_cast<QWidget*>(mebCell)),
                                     qMakePair("Other:", static_cast<QWidget*>(mebPager)),
                                     qMakePair("Ext:", static_cast<QWidget*>(tbOtherExt)),
                                     qMakePair("Fax:", static_cast<QWidget*>(mebFax))}) {
        phones->addWidget(caption(label, box));
        phones->addWidget(box);
    }
    phones->addStretch(1);
    frame->addLayout(phones, 6, 0, 1, 4);
    frame->addWidget(caption("Note:", tbNote), 7, 0, Qt::AlignRight | Qt::AlignTop);
    frame->addWidget(tbNote, 7, 1, 1, 3);
    // Spare width goes to the last grid column, which holds the right-hand boxes and the command
    // buttons.
    frame->setColumnStretch(3, 1);

    // The position is the command number that butlvGeneralContacts_Click switches on: 0 adds or
    // updates, 1 removes, 2 modifies. Changing the order here changes what the buttons do.
    const char* captions[3] = {"&Add", "&Remove", "&Modify"};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        butlvGeneralContacts[i] = new QPushButton(QLatin1String(captions[i]), fraContacts);
        butlvGeneralContacts[i]->setObjectName(QStringLiteral("butlvGeneralContacts_%1").arg(i));
        butlvGeneralContacts[i]->setProperty("index", i);
        buttons->addWidget(butlvGeneralContacts[i]);
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        connect(butlvGeneralContacts[i], &QPushButton::clicked, this,
                [this, i] { butlvGeneralContacts_Click(i); });
    }
    // Starts at row 3 and spans three rows, so it shares the grid cells of City, State and Zip.
    // The boxes are aligned left and the buttons right, which keeps them apart as long as the
    // column is wide enough for both.
    frame->addLayout(buttons, 3, 3, 3, 1, Qt::AlignRight | Qt::AlignTop);
    // The list alone takes the extra height when the window grows.
    frame->setRowStretch(0, 1);

    auto* bottom = new QHBoxLayout;
    comClearFields = new QPushButton(QStringLiteral("Clear &Fields"), this);
    comClearFields->setObjectName(QStringLiteral("comClearFields"));
    butClose = new QPushButton(QStringLiteral("&Close"), this);
    butClose->setObjectName(QStringLiteral("butClose"));
    butPrint = new QPushButton(QStringLiteral("&Print"), this);
    butPrint->setObjectName(QStringLiteral("butPrint"));
    bottom->addWidget(comClearFields);
    bottom->addStretch();
    bottom->addWidget(butClose);
    bottom->addWidget(butPrint);
    outer->addLayout(bottom);

    // Clear Fields and Close drop the entry: the type box's check does not hold them up.
    platform::LeaveCheck::exempt(comClearFields);
    platform::LeaveCheck::exempt(butClose);

    for (QLineEdit* box : {tbCompany, tbFirst, tbLast, rtbEmailAddress, tbAddress, tbCity, tbState, tbZip})
        SelectTextOnFocus(box);
    for (QLineEdit* box : {static_cast<QLineEdit*>(mebPhone), static_cast<QLineEdit*>(mebCell),
                           static_cast<QLineEdit*>(mebFax), static_cast<QLineEdit*>(mebPager)})
        SelectTextOnFocus(box);
    // The signal textEdited is sent for what the user types and not for setText, so a state put in
    // by putEntry does not pass through here.
    connect(tbState, &QLineEdit::textEdited, this, [this] { UpperCaseText(tbState); });

    connect(comClearFields, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("ClearFields"), [this] { ClearFields(); }); });
    connect(butClose, &QPushButton::clicked, this, [this] { CloseWindowFrame(this); });
    connect(butPrint, &QPushButton::clicked, this, [this] { butPrint_Click(); });
    // Activating a row runs the same command as the Modify button, which has index 2.
    connect(lvGeneralContacts, &platform::ListView::rowActivated, this,
            [this] { butlvGeneralContacts_Click(2); });

    setTabOrder(lvGeneralContacts, tbCompany);
    QWidget* order[] = {tbCompany,
                        tbFirst,
                        tbLast,
                        combGeneralContactType,
                        rtbEmailAddress,
                        tbAddress,
                        tbAddress2,
                        tbCity,
                        tbState,
                        tbZip,
                        mebPhone,
                        tbPhoneExt,
                        mebCell,
                        mebPager,
                        tbOtherExt,
                        mebFax,
                        tbNote,
                        butlvGeneralContacts[0],
                        butlvGeneralContacts[1],
                        butlvGeneralContacts[2],
                        comClearFields,
                        butClose,
                        butPrint};
    // Links each widget to the one before it, so the array's order is the keyboard's order. A new
    // box has to be added to the array at its place, or Tab reaches it out of turn.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The list is disabled by lvGeneralContactsEdit and enabled again by ClearFields. Disabling it for
// another reason would make the next save count as an update and stop the window from closing.
bool forContacts::isModifying() const {
    return !lvGeneralContacts->isEnabled();
}

// The list is loaded under a HandleErrors call of its own, so that it does not depend on every
// step of the set-up having been completed.
void forContacts::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [this] {
        contacts::fixSize(this, 11415, 6405);
        platform::passingOn(QStringLiteral("SetUplvGeneralContacts"), [this] { SetUplvGeneralContacts(); });
        SetComboDropWidth(combGeneralContactType, 150);
        // The box is built with just the name of its code list; it is given the session here,
        // before reload() asks for its contents.
        combGeneralContactType->setSession(m_session);
        combGeneralContactType->reload(QString());
        ClearFields();
    });
    HandleErrors(QStringLiteral("LoadGeneralContacts"),
                 [this] { LoadGeneralContacts(m_session.connection()); });
}

void forContacts::SetUplvGeneralContacts() {
    platform::ListView* list = lvGeneralContacts;
    list->clearAll();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging a header changes where a column is seen, not its logical index, so text(0) stays
    // the ID.
    list->header()->setSectionsMovable(true);
    for (const Column& column : Columns)
        list->addColumn(QLatin1String(column.caption), column.twips,
                        column.show == Column::Phone ? display::phone(QStringLiteral("0000000000"))
                                                     : QString());
    list->setHeaderRule(platform::ListView::HeaderRule::KeepDirection);
    list->sortRows(list->columnIndex(QStringLiteral("Type")), Qt::AscendingOrder);
}

// Replaces the whole list, which makes every item pointer taken earlier invalid. Callers have to
// find their row again by ID.
void forContacts::LoadGeneralContacts(platform::db::Connection& ADOCon) {
    // Lives until the method returns, so the busy pointer also goes when the read ends in an
    // exception.
    const platform::BusyPointer busy;
    // The list's fields only: the others would be read and converted for nothing.
    QStringList fields;
    for (const Column& column : Columns)
        fields << QLatin1String(column.field);
    // Read before the list is cleared: if the read throws, the rows shown so far are still there.
    const QVector<QVector<QVariant>> rows = contacts::ReadGeneralContactRows(ADOCon, fields);
    // The rows are read, put in the list's order and added in one step; no events are handled
    // meanwhile, so nothing reaches the window while it fills.
    lvGeneralContacts->clear();
    QVector<QStringList> cells;
    cells.reserve(rows.size());
    for (const QVector<QVariant>& row : rows) {
        QStringList cellsOfRow;
        // The fields were asked for in the order of Columns, so value i of a row belongs to
        // Columns[i]. A missing value comes back as a null QVariant instead of failing.
        for (int i = 0; i < int(std::size(Columns)); ++i)
            cellsOfRow << cellOf(Columns[i], row.value(i));
        cells.append(cellsOfRow);
    }
    lvGeneralContacts->addRows(cells);
    // Takes the place of the tip set in buildControls; with 12 contacts it reads "# Listed = 12".
    lvGeneralContacts->setToolTip(QStringLiteral("# Listed = ") + QString::number(cells.size()));
    // Empties the boxes and leaves the modify mode, so anything typed is gone after a reload
    // unless the caller kept it.
    ClearFields();
}

// Ties the column names to the boxes for both reading and writing, so that entries() and
// putEntry() cannot disagree. A column not named here gives nullptr: entries() then holds an empty
// string for it and putEntry() does nothing. Note that Other is kept in mebPager.
QWidget* forContacts::boxOf(const QString& column) const {
    const QHash<QString, QWidget*> boxes = {
        {QStringLiteral("Company"), tbCompany},
        {QStringLiteral("GeneralContactType"), combGeneralContactType},
        {QStringLiteral("FirstName"), tbFirst},
        {QStringLiteral("LastName"), tbLast},
        {QStringLiteral("Phone"), mebPhone},
        {QStringLiteral("Cell"), mebCell},
        {QStringLiteral("Fax"), mebFax},
        {QStringLiteral("Other"), mebPager},
        {QStringLiteral("Address"), tbAddress},
        {QStringLiteral("Address2"), tbAddress2},
        {QStringLiteral("City"), tbCity},
        {QStringLiteral("State"), tbState},
        {QStringLiteral("Zip"), tbZip},
        {QStringLiteral("Note"), tbNote},
        {QStringLiteral("Email"), rtbEmailAddress},
        {QStringLiteral("PhoneExt"), tbPhoneExt},
        {QStringLiteral("OtherExt"), tbOtherExt},
    };
    return boxes.value(column);
}

// Gives the text of the boxes untrimmed, with one value for each field in GeneralContactFields().
// The result serves both as the values to save and, right after a contact is shown, as the values
// to compare with.
contacts::RowValues forContacts::entries() const {
    contacts::RowValues values;
    for (const contacts::EditedField& f : contacts::GeneralContactFields()) {
        const QString column = QLatin1String(f.column);
        QWidget* box = boxOf(column);
        QString text;
        // Has to be tested before QLineEdit: a MaskedEdit is one too, and would otherwise hand
        // over its text with the mask's punctuation.
        if (auto* masked = qobject_cast<platform::MaskedEdit*>(box))
            text = masked->digits();
        else if (auto* line = qobject_cast<QLineEdit*>(box))
            text = line->text();
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            text = combo->currentText();
        else if (auto* note = qobject_cast<QPlainTextEdit*>(box))
            text = note->toPlainText();
        values.insert(column, text);
    }
    return values;
}

// Tests the box types in the same order as entries(), with the masked box ahead of the plain line
// for the same reason.
void forContacts::putEntry(const QString& column, const QString& text) {
    QWidget* box = boxOf(column);
    if (auto* masked = qobject_cast<platform::MaskedEdit*>(box))
        masked->setValue(text);
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* codes = qobject_cast<CodeListBox*>(box))
        codes->showHeld(text);
    else if (auto* note = qobject_cast<QPlainTextEdit*>(box))
        note->setPlainText(text);
}

// Index 0 checks the entries first because it writes them. The other two commands work on the
// selected row and do not save what stands in the boxes.
void forContacts::butlvGeneralContacts_Click(int index) {
    switch (index) {
    case 0:
        HandleErrors(QStringLiteral("butlvGeneralContacts_Click"), [this] {
            // The entries as they stand, whichever was left last or however the button was pressed.
            if (!platform::LeaveCheck::checkAll(fraContacts))
                return;
            lvGeneralContactsAdd(m_session.connection());
        });
        break;
    case 1:
        HandleErrors(QStringLiteral("lvGeneralContactsRemove"), [this] { lvGeneralContactsRemove(); });
        break;
    default:
        HandleErrors(QStringLiteral("lvGeneralContactsEdit"), [this] { lvGeneralContactsEdit(); });
        break;
    }
}

// Serves both Add and Update; isModifying() decides which. After a successful save the list is
// reloaded, which also returns the window to adding, and the saved contact is selected.
void forContacts::lvGeneralContactsAdd(platform::db::Connection& connection) {
    // A company alone is enough, and so are a first and a last name together; a first name alone
    // is refused. Text made of spaces counts as empty.
    if (tbCompany->text().trimmed().isEmpty() &&
        (tbFirst->text().trimmed().isEmpty() || tbLast->text().trimmed().isEmpty())) {
        platform::MsgBox(QStringLiteral("Please either enter a Company Name or both a First And Last Name"),
                         mb::Information, m_session.AppTitle);
        FocusControl(this, tbCompany);
        return;
    }
    platform::passingOn(QStringLiteral("lvGeneralContactsAdd"), [&] {
        // An id of -1 stands for a new contact, and it is then passed with no earlier values to
        // compare with.
        const int id = isModifying() ? m_editID : -1;
        const rowmerge::Saved saved = contacts::SaveGeneralContact(
            connection, id, id >= 1 ? m_read : contacts::RowValues(), entries(),
            platform::systemServices().now(),
            rowmerge::WindowQuestions(QStringLiteral("This contact"), m_session.AppTitle),
            [this](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
                // The values the user saw are the ones the window's are told from now.
                for (const rowmerge::FieldConflict& c : conflicts) {
                    // If City was read as A, typed as B and stored meanwhile as C, m_read now
                    // holds C, so a further Update compares B with C and not with the outdated A.
                    // Taking the other value puts C in the box as well, and the two no longer
                    // differ.
                    m_read.insert(c.column, c.theirsValue);
                    if (answer == rowmerge::ConflictAnswer::TakeTheirs)
                        putEntry(c.column, c.theirsValue.toString());
                }
            });
        switch (saved.outcome) {
        // An update that changed nothing ends like a written one: the list is reloaded and the
        // modify mode is left.
        case rowmerge::Outcome::Written:
        case rowmerge::Outcome::Unchanged:
            break;
        case rowmerge::Outcome::RowRemoved: {
            // Not added again: the list shows what is stored, without the removed contact; what
            // was typed stays, for an Add of its own.
            const contacts::RowValues typed = entries();
            // The reload empties the boxes and resets m_editID, which is why the entries were
            // copied above. Once they are put back, the window is adding, and the next press of
            // the button stores them as a new contact.
            LoadGeneralContacts(connection);
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                putEntry(it.key(), it.value().toString());
            return;
        }
        default:
            return; // nothing written: the entry stays, in its mode
        }
        // The list is read again: what another screen changed or removed shows, and the saved
        // contact once.
        LoadGeneralContacts(connection);
        // The search goes by ID because the reload has sorted and rebuilt the rows. The test below
        // covers a contact that is no longer in the list.
        const int index = lvGeneralContacts->findRow(QStringLiteral("ID"), QString::number(saved.id));
        if (QTreeWidgetItem* item = lvGeneralContacts->row(index)) {
            lvGeneralContacts->setCurrentItem(item);
            lvGeneralContacts->scrollToItem(item);
        }
    });
}

void forContacts::lvGeneralContactsEdit() {
    QTreeWidgetItem* selected = lvGeneralContacts->selectedRow();
    if (!selected) {
        platform::MsgBox(QStringLiteral("Please select a Contact to edit"), mb::Information,
                         m_session.AppTitle);
        return;
    }
    // The contact as it is stored now: another screen may have changed or removed it since the list
    // was read.
    const int id = selected->text(0).toInt();
    const std::optional<contacts::RowValues> stored =
        contacts::ReadGeneralContact(m_session.connection(), id);
    if (!stored) {
        rowmerge::TellRowRemoved(QStringLiteral("This contact"), m_session.AppTitle);
        LoadGeneralContacts(m_session.connection());
        return;
    }
    // Brings the row up to date with what was just read, so that the list and the boxes show the
    // same contact. The loop starts at 1 because the ID cannot have changed.
    for (int i = 1; i < int(std::size(Columns)); ++i)
        selected->setText(i, cellOf(Columns[i], stored->value(QLatin1String(Columns[i].field))));
    for (const contacts::EditedField& f : contacts::GeneralContactFields())
        putEntry(QLatin1String(f.column), stored->value(QLatin1String(f.column)).toString());
    m_editID = id;
    // The contact as this window shows it: its Update writes only what is changed from here.
    m_read = entries();
    // This is what switches the modify mode on, and it also keeps another row from being chosen
    // while m_editID refers to this one. It comes last, after the contact has been read and shown.
    SetControlsEnablePropertySub(lvGeneralContacts, false);
    SetControlsEnablePropertySub(butlvGeneralContacts[1], false);
    SetControlsEnablePropertySub(butlvGeneralContacts[2], false);
    butlvGeneralContacts[0]->setText(QStringLiteral("&Update"));
}

void forContacts::lvGeneralContactsRemove() {
    QTreeWidgetItem* selected = lvGeneralContacts->selectedRow();
    if (!selected) {
        platform::MsgBox(QStringLiteral("Please select a Contact to remove"), mb::Information,
                         m_session.AppTitle);
        return;
    }
    // No is the default button, and any answer but Yes leaves the contact alone.
    if (platform::MsgBox(QStringLiteral("Delete selected Contact?"), mb::YesNo | mb::DefaultButton2,
                         m_session.AppTitle) != mb::IdYes)
        return;
    // Gone already on another screen, or gone now: the list is read again and shows what is stored.
    contacts::RemoveGeneralContact(m_session.connection(), selected->text(0).toInt());
    LoadGeneralContacts(m_session.connection());
}

// The one way back from modifying to adding, used by the button, by Form_Load and by every reload.
// It undoes each step with which lvGeneralContactsEdit began the mode, so a control disabled there
// has to be enabled here. Nothing is written: changes not yet saved are dropped.
void forContacts::ClearFields() {
    m_editID = -1;
    m_read.clear();
    butlvGeneralContacts[0]->setText(QStringLiteral("&Add"));
    SetControlsEnablePropertySub(lvGeneralContacts, true);
    SetControlsEnablePropertySub(butlvGeneralContacts[1], true);
    SetControlsEnablePropertySub(butlvGeneralContacts[2], true);
    ClearControls(this, QStringLiteral("fraContacts"), QString(), -1);
    combGeneralContactType->setCurrentText(QString());
}

void forContacts::butPrint_Click() {
    QStringList types;
    // Gathering the types has its own HandleErrors call, apart from the printing, which takes
    // whatever types were collected by then.
    HandleErrors(QStringLiteral("butPrint_Click"), [&] {
        for (int i = 0; i < combGeneralContactType->count(); ++i)
            types << combGeneralContactType->itemText(i);
    });
    HandleErrors(QStringLiteral("butPrint_Click"), [&] {
        // The message appears both when there is no workspace and when the workspace returns
        // false.
        if (!m_workspace || !m_workspace->printGeneralContacts(this, types))
            platform::MsgBox(QStringLiteral("Printing the general contacts is not available yet."),
                             mb::Information, m_session.AppTitle);
    });
}

void forContacts::closeEvent(QCloseEvent* event) {
    // Declared outside the handler so that it can be read afterwards; it stays false, and the
    // window closes, unless the check below finds work in progress.
    bool refuse = false;
    HandleErrors(QStringLiteral("Form_QueryUnload"), [&] {
        // With this set on the session, the window closes without a question and what was typed is
        // dropped.
        if (m_session.SkipPendingSaves)
            return;
        // Modify mode alone is enough to refuse, even if nothing was changed; the user leaves it
        // with Update or Clear Fields.
        refuse =
            isModifying() || !tbCompany->text().trimmed().isEmpty() || !tbFirst->text().trimmed().isEmpty();
        if (refuse) {
            platform::MsgBox(QStringLiteral("Please resolve the work in progress for the current contact"),
                             mb::Information, m_session.AppTitle);
            FocusControl(this, tbCompany);
        }
    });
    if (refuse)
        event->ignore();
    else
        event->accept();
}
