#include "SectionController.h"

#include "codetables/CodeListBox.h"
#include "codetables/data/CodeTableService.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/DisplayPatterns.h"
#include "platform/system/Error.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Twips.h"
#include "records/RecordWindowHost.h"
#include "records/data/RecordSave.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/PersonRecord.h"
#include "windowkit/SaveQuestions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

using platform::Error;
using platform::ListView;
using platform::db::Connection;
namespace mb = platform::mb;

namespace records::sections {

namespace {

ListView::HeaderRule listRule(HeaderRule rule) {
    switch (rule) {
    case HeaderRule::DateCompanions:
        return ListView::HeaderRule::DateCompanions;
    case HeaderRule::NewColumnAscending:
        return ListView::HeaderRule::NewColumnAscending;
    case HeaderRule::KeepDirection:
        break;
    }
    return ListView::HeaderRule::KeepDirection;
}

QString textOf(const QWidget* control) {
    if (auto* masked = qobject_cast<const platform::MaskedEdit*>(control))
        return masked->value();
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    return {};
}

QWidget* makeEntry(const SectionDescription& desc, const EntryField& f, QWidget* page) {
    QWidget* w = nullptr;
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::RawText: {
        auto* box = new QLineEdit(page);
        const int size = f.maxLength != 0 ? f.maxLength : ColumnSize(desc, f.column);
        if (size > 0)
            box->setMaxLength(size);
        w = box;
        break;
    }
    case FieldKind::LongText:
    case FieldKind::RawLongText: {
        auto* box = new QPlainTextEdit(page);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        box->setMaximumHeight(80);
        w = box;
        break;
    }
    case FieldKind::CodeList: {
        auto* box = new CodeListBox(f.codeList, page);
        box->setColumn(desc.table, f.column);
        if (f.route == CodeRoute::CheckListCode) {
            // A check-list code: every person gets a "No" answer for it.
            box->setCodeAdder(
                [](Connection& connection, const QString& systemType, QString& code, QString& description) {
                    code = code.trimmed().toUpper();
                    description = ToProperCase(description.trimmed());
                    if (code.isEmpty())
                        return false;
                    AddMHCode(connection, systemType, code, description, QStringLiteral("N"));
                    return true;
                });
        }
        w = box;
        break;
    }
    case FieldKind::Masked: {
        auto* box = new platform::MaskedEdit(page);
        box->setMask(f.mask);
        w = box;
        break;
    }
    case FieldKind::OptionalDate:
    case FieldKind::DateTime: {
        auto* picker = new platform::DatePicker(page);
        picker->setFieldName(f.label.isEmpty() ? f.caption : f.label);
        picker->setCheckBoxShown(f.kind == FieldKind::OptionalDate);
        if (f.kind == FieldKind::OptionalDate)
            picker->setValue(QVariant());
        w = picker;
        break;
    }
    case FieldKind::YesCheck:
        w = new QCheckBox(f.label, page);
        break;
    }
    w->setObjectName(f.control);
    if (!f.tip.isEmpty())
        w->setToolTip(f.tip);
    if (f.selectAllOnFocus)
        SelectTextOnFocus(w);
    return w;
}

// Whether an entry takes its own width rather than its place's: dates, masked boxes and check
// boxes show a text of known width, and a box given in characters is as wide as those.
bool ownWidth(const EntryField& f) {
    switch (f.kind) {
    case FieldKind::OptionalDate:
    case FieldKind::DateTime:
    case FieldKind::Masked:
    case FieldKind::YesCheck:
        return true;
    default:
        return f.chars > 0;
    }
}

bool severalLines(const EntryField& f) {
    return f.kind == FieldKind::LongText || f.kind == FieldKind::RawLongText;
}

// A box of one line of text, filling its place up to what it holds.
bool oneLine(const EntryField& f) {
    return f.kind == FieldKind::Text || f.kind == FieldKind::RawText || f.kind == FieldKind::CodeList;
}

// The characters a box takes: its own limit, or its column's size (0 when neither is known).
int sizeOf(const SectionDescription& desc, const EntryField& f) {
    return f.maxLength > 0 ? f.maxLength : ColumnSize(desc, f.column);
}

QLabel* labelFor(const EntryField& f, QWidget* entry, QWidget* page) {
    if (f.kind == FieldKind::YesCheck || f.label.isEmpty())
        return nullptr;
    auto* label = new QLabel(f.label, page);
    label->setBuddy(entry);
    // The label stands right before its box; beside a note, at the note's first line.
    label->setAlignment(Qt::AlignRight | (severalLines(f) ? Qt::AlignTop : Qt::AlignVCenter));
    if (severalLines(f))
        label->setContentsMargins(0, 3, 0, 0);
    return label;
}

// The entries in the order Tab takes them, by their places on the page: row by row, left to right
// in a row. An entry reaching down over several rows (a note beside two boxes) comes after the
// entries at its left in the rows it reaches, so that Tab goes down that column before it crosses
// over; an entry standing beside another comes right after it.
QVector<const EntryField*> tabOrder(const SectionDescription& desc) {
    QVector<const EntryField*> order;
    const auto before = [](const EntryField* a, const EntryField* b) {
        return std::tie(a->row, a->gridColumn) < std::tie(b->row, b->gridColumn);
    };
    for (const EntryField& f : desc.fields) {
        if (f.beside.isEmpty() && f.rowSpan <= 1)
            order.insert(std::upper_bound(order.begin(), order.end(), &f, before), &f);
    }
    for (const EntryField& f : desc.fields) {
        if (!f.beside.isEmpty() || f.rowSpan <= 1)
            continue;
        const auto atItsLeft = [&f](const EntryField* e) {
            return e->gridColumn < f.gridColumn && e->row >= f.row && e->row < f.row + f.rowSpan;
        };
        const auto last = std::find_if(order.rbegin(), order.rend(), atItsLeft);
        order.insert(last != order.rend() ? last.base()
                                          : std::upper_bound(order.begin(), order.end(), &f, before),
                     &f);
    }
    for (int i = 0; i < order.size(); ++i) {
        int at = i + 1;
        for (const EntryField& f : desc.fields) {
            if (f.beside == order.at(i)->control)
                order.insert(at++, &f);
        }
    }
    return order;
}

// The section's controls on its page: the list above, taking the height the entries leave; the
// entries in a grid of label and entry pairs (a label right before its entry; the entry columns
// share the width, the label columns keep their text's); the hidden row-ID box; and the three
// commands, in a row under the entries or stacked at their right.
SectionControls buildPage(const SectionDescription& desc, QWidget* page) {
    SectionControls made;
    auto* pageLayout = static_cast<QBoxLayout*>(page->layout());
    auto* list = new ListView(page);
    made.list = list;
    list->setObjectName(desc.listName());
    pageLayout->addWidget(list, 1);

    // The entries something stands beside get a row of their own inside their place.
    QSet<QString> besideTaken;
    for (const EntryField& f : desc.fields)
        if (!f.beside.isEmpty())
            besideTaken.insert(f.beside);

    auto* grid = new QGridLayout;
    QHash<QString, QHBoxLayout*> rowOf; // an entry's row inside its place, where it has one
    QHash<QHBoxLayout*, bool> rowGrows;
    int gridColumns = 1;
    for (const EntryField& f : desc.fields) {
        QWidget* entry = makeEntry(desc, f, page);
        made.entries.insert(f.control, entry);
        if (f.chars > 0)
            entry->setFixedWidth(platform::entryWidthFor(entry, f.chars, f.characters));
        else if (ownWidth(f))
            entry->setSizePolicy(QSizePolicy::Fixed, entry->sizePolicy().verticalPolicy());
        else if (oneLine(f))
            entry->setMaximumWidth(platform::entryWidthFor(entry, platform::entryChars(sizeOf(desc, f))));
        QLabel* label = labelFor(f, entry, page);
        if (QHBoxLayout* row = rowOf.value(f.beside)) {
            if (label)
                row->addWidget(label);
            row->addWidget(entry);
            rowOf.insert(f.control, row);
            rowGrows[row] = rowGrows.value(row) || !ownWidth(f);
        } else {
            const int column = f.gridColumn * 2;
            const int span = std::max(1, f.span) * 2 - 1;
            const int rows = std::max(1, f.rowSpan);
            if (label)
                grid->addWidget(label, f.row, column);
            if (besideTaken.contains(f.control)) {
                auto* row = new QHBoxLayout;
                row->addWidget(entry);
                grid->addLayout(row, f.row, column + 1, rows, span);
                rowOf.insert(f.control, row);
                rowGrows[row] = !ownWidth(f);
            } else {
                grid->addWidget(entry, f.row, column + 1, rows, span,
                                ownWidth(f) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
            }
            gridColumns = std::max(gridColumns, f.gridColumn + std::max(1, f.span));
        }
    }
    for (auto it = rowGrows.cbegin(); it != rowGrows.cend(); ++it)
        if (!it.value())
            it.key()->addStretch(1);
    for (int column = 0; column < gridColumns; ++column) {
        grid->setColumnStretch(column * 2, 0);
        grid->setColumnStretch(column * 2 + 1, 1);
    }
    auto* entries = new QWidget(page);
    entries->setLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* commands = nullptr;
    if (desc.commands == CommandPlacement::StackedRight) {
        // The entries and, at their right, the commands one under the other.
        auto* beside = new QHBoxLayout;
        beside->addWidget(entries, 1);
        commands = new QVBoxLayout;
        beside->addLayout(commands);
        pageLayout->addLayout(beside);
    } else {
        pageLayout->addWidget(entries);
        commands = new QHBoxLayout;
    }

    auto* hiddenLabel = new QLabel(QStringLiteral("Hidden Field"), page);
    hiddenLabel->setVisible(false);
    auto* hidden = new QLineEdit(page);
    hidden->setObjectName(desc.hiddenName());
    hidden->setVisible(false);
    made.hidden = hidden;

    for (auto [slot, name, caption] :
         {std::tuple(&made.add, desc.addName(), desc.addCaption),
          std::tuple(&made.remove, desc.removeName(), QStringLiteral("&Remove")),
          std::tuple(&made.modify, desc.modifyName(), QStringLiteral("&Modify"))}) {
        auto* button = new QPushButton(caption, page);
        button->setObjectName(name);
        commands->addWidget(button);
        *slot = button;
    }
    commands->addStretch();
    if (desc.commands == CommandPlacement::RowBelow)
        pageLayout->addLayout(commands);
    return made;
}

// The order Tab takes through the page, set once the page is whole (a hook may have put controls of
// its own before the list): the list, the entries by their places, the commands.
void orderTabs(const SectionDescription& desc, const SectionControls& made) {
    QWidget* previous = made.list;
    for (const EntryField* f : tabOrder(desc)) {
        QWidget* entry = made.entries.value(f->control);
        QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
    for (QWidget* command : {made.add, made.remove, made.modify}) {
        QWidget::setTabOrder(previous, command);
        previous = command;
    }
}

// The widest text a list column's cells show, where its format says it.
QString widestCell(CellFormat format) {
    switch (format) {
    case CellFormat::Date:
        return QStringLiteral("00/00/0000");
    case CellFormat::Phone:
        return display::phone(QStringLiteral("0000000000"));
    case CellFormat::Zip:
        return display::zipCode(QStringLiteral("000000000"));
    case CellFormat::GeneralDate:
        return conv::toText(QDateTime(QDate(2028, 12, 28), QTime(22, 48, 48)));
    case CellFormat::Text:
        break;
    }
    return {};
}

} // namespace

SectionController::SectionController(RecordWindowHost& host, const SectionDescription& desc,
                                     SectionControls controls, QObject* parent)
    : QObject(parent), m_host(host), m_desc(desc), m_controls(std::move(controls)),
      m_names(desc.routineNames()) {
    for (QWidget* made : {static_cast<QWidget*>(m_controls.hidden), static_cast<QWidget*>(m_controls.add),
                          static_cast<QWidget*>(m_controls.remove), static_cast<QWidget*>(m_controls.modify)})
        keep(made);
}

QWidget* SectionController::control(const QString& name) const {
    if (QWidget* entry = m_controls.entries.value(name))
        return entry;
    return m_kept.value(name);
}

QAbstractButton* SectionController::button(const QString& name) const {
    return qobject_cast<QAbstractButton*>(control(name));
}

void SectionController::keep(QWidget* made) {
    if (made && !made->objectName().isEmpty())
        m_kept.insert(made->objectName(), made);
}

void SectionController::setUp() {
    platform::passingOn(m_names.setUp, [&] {
        ListView* lv = list();
        const Qt::SortOrder order = lv->sortedOrder();
        lv->clearAll();
        lv->setHeaderRule(listRule(m_desc.headerRule));
        lv->setToolTip(m_desc.tip);
        for (const ListColumn& c : ListColumns(m_desc))
            lv->addColumn(c.caption, c.twips, widestCell(c.format));
        if (m_desc.sortColumn >= 0)
            lv->sortRows(m_desc.sortColumn, order);
        for (const EntryField& f : m_desc.fields) {
            if (f.kind != FieldKind::CodeList)
                continue;
            if (auto* box = qobject_cast<CodeListBox*>(control(f.control))) {
                if (f.dropDownWidth > 0)
                    box->view()->setMinimumWidth(f.dropDownWidth);
                box->setSession(m_host.session());
                box->setConnection(&m_host.connection());
                box->reload(QString());
                // The list's column of these codes holds the longest of them.
                const int column = lv->columnIndex(f.caption);
                for (int i = 0; i < box->count(); ++i)
                    lv->widenToShow(column, box->itemText(i));
            }
        }
        for (const EntryField& f : m_desc.fields) {
            if (f.kind == FieldKind::OptionalDate)
                if (auto* picker = qobject_cast<platform::DatePicker*>(control(f.control)))
                    picker->setValue(QVariant());
        }
        m_setUp = true;
        if (m_desc.hooks.afterSetUp)
            m_desc.hooks.afterSetUp(*this);
    });
}

void SectionController::load(Connection& connection) {
    platform::passingOn(m_names.load, [&] {
        const bool rowsOnly = m_desc.load == LoadPolicy::EveryVisitRowsOnly && m_setUp;
        if (rowsOnly) {
            list()->clear();
        } else if (m_setUp) {
            // A set-up again at a later visit empties the code boxes and dates; what the user is
            // typing or modifying is put back as it stands, so a visit of another tab loses nothing
            // (a date half typed included).
            const QVector<FieldValue> entry = shownValues();
            setUp();
            for (const FieldValue& v : entry)
                putShown(v);
        } else {
            setUp();
        }
        addRows(connection);
    });
}

void SectionController::addRows(Connection& connection) {
    QString condition;
    QVariantList params;
    if (m_desc.hooks.rowFilter)
        condition = m_desc.hooks.rowFilter(*this, params);
    const QVector<RowCells> rows = LoadRows(connection, m_desc, m_host.peopleID(), condition, params);
    list()->addRows(rows);
}

void SectionController::reloadRows(Connection& connection) {
    platform::passingOn(m_names.load, [&] {
        // The sort and the columns stay; the rows are what is stored now.
        list()->clear();
        addRows(connection);
    });
}

void SectionController::showRow(const RowCells& cells, bool addMissing) {
    platform::passingOn(m_names.showRow, [&] {
        ListView* lv = list();
        const QString id = cells.value(0);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < lv->rowCount() && !item; ++i) {
            if (lv->row(i)->text(0) == id)
                item = lv->row(i);
        }
        if (!item) {
            if (addMissing)
                lv->addRow(cells);
            return;
        }
        for (int i = 1; i < cells.size(); ++i)
            item->setText(i, cells.at(i));
    });
}

QVector<FieldValue> SectionController::values() const {
    return fieldValues(false);
}

QVector<FieldValue> SectionController::shownValues() const {
    return fieldValues(true);
}

QVector<FieldValue> SectionController::fieldValues(bool datesAsShown) const {
    QVector<FieldValue> result;
    for (const EntryField& f : m_desc.fields)
        result.append({f.control, fieldValue(f, datesAsShown)});
    return result;
}

QVariant SectionController::fieldValue(const EntryField& f, bool dateAsShown) const {
    QWidget* w = control(f.control);
    if (auto* picker = qobject_cast<platform::DatePicker*>(w)) {
        if (!dateAsShown)
            return picker->value();
        return picker->isNull() ? QVariant() : QVariant(picker->text());
    }
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->isChecked();
    return textOf(w);
}

void SectionController::putCell(const EntryField& f, const QString& cell) {
    QWidget* w = control(f.control);
    if (auto* masked = qobject_cast<platform::MaskedEdit*>(w))
        masked->setValue(cell);
    else if (auto* box = qobject_cast<QLineEdit*>(w))
        box->setText(cell);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentText(cell);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(cell);
    else if (auto* picker = qobject_cast<platform::DatePicker*>(w)) {
        const QDate date = QDate::fromString(cell, QStringLiteral("MM/dd/yyyy"));
        if (date.isValid()) {
            picker->setValue(date.startOfDay());
        } else if (const auto shown = conv::toDateTime(cell)) {
            picker->setValue(*shown); // a general date keeps its time of day
        } else {
            picker->setValue(QVariant());
        }
    } else if (auto* check = qobject_cast<QCheckBox*>(w))
        // The list shows "Yes" for a ticked box; any cell holding a "y" ticks it again.
        check->setChecked(cell.contains(QLatin1Char('y'), Qt::CaseInsensitive));
}

void SectionController::putValue(const FieldValue& v) {
    QWidget* w = control(v.control);
    if (auto* picker = qobject_cast<platform::DatePicker*>(w))
        picker->setValue(v.value);
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        check->setChecked(v.value.toBool());
    else if (const EntryField* f = m_desc.field(v.control))
        putCell(*f, v.value.toString());
}

void SectionController::putShown(const FieldValue& v) {
    if (auto* picker = qobject_cast<platform::DatePicker*>(control(v.control)))
        picker->setText(v.value.toString());
    else
        putValue(v);
}

bool SectionController::modifying() const {
    return !m_controls.hidden->text().isEmpty();
}

bool SectionController::unfinished() const {
    for (const QString& name : m_desc.wipControls) {
        if (!textOf(control(name)).trimmed().isEmpty())
            return true;
    }
    return false;
}

void SectionController::setModifyMode(bool on) {
    if (!on)
        m_asRead = RowAsRead();
    SetControlsEnablePropertySub(list(), !on);
    SetControlsEnablePropertySub(m_controls.remove, !on);
    SetControlsEnablePropertySub(m_controls.modify, !on);
    m_controls.add->setText(on ? m_desc.updateCaption : m_desc.addCaption);
}

void SectionController::clearEntries() {
    for (const EntryField& f : m_desc.fields)
        ClearControl(control(f.control));
    ClearControl(m_controls.hidden);
    setModifyMode(false);
    resetEntryMode();
}

void SectionController::resetEntryMode() {
    m_controls.add->setText(m_desc.addCaption);
    for (const EntryField& f : m_desc.fields) {
        if (f.kind != FieldKind::OptionalDate)
            continue;
        if (auto* picker = qobject_cast<platform::DatePicker*>(control(f.control)))
            picker->setValue(QVariant());
    }
}

void SectionController::addClick() {
    // Every entry of the section is checked, not only the one left last: a code the person would
    // not add, or a date that is no date, is never stored.
    if (!platform::LeaveCheck::checkAll(m_host.page(m_desc.place)))
        return;
    if (!m_desc.ownerColumn.isEmpty() && m_host.peopleID() == NewPeopleID &&
        !m_host.personalEntriesAccepted())
        return;
    HandleErrors(m_names.addClick, m_host.session().AppTitle, [&] {
        // A row is never written for a person that is not saved: the person's save comes first,
        // and its failure stops the add.
        if (!m_desc.ownerColumn.isEmpty() && m_host.peopleID() == NewPeopleID)
            m_host.SavePersonFirst();
        save();
    });
}

bool SectionController::writeForOwner(const std::function<void(Connection&)>& write) {
    if (m_desc.ownerColumn.isEmpty()) {
        write(m_host.connection());
        return true;
    }
    return m_host.WriteForPerson(write);
}

void SectionController::save() {
    platform::passingOn(m_names.save, [&] {
        // The entry is checked and its values converted once; the store takes it as it is.
        auto checked = [&] {
            QString failed;
            try {
                return CheckEntry(m_desc, values(), &failed);
            } catch (const Error&) {
                if (!failed.isEmpty())
                    FocusControl(m_host.window(), control(failed));
                throw;
            }
        };
        CheckedEntry entry = checked();
        const int rowID = RowIDOf(m_controls.hidden->text());
        int order = 0;
        if (m_desc.ordered) {
            ListView* lv = list();
            if (rowID >= 0) {
                QTreeWidgetItem* selected = lv->selectedRow();
                order = selected ? lv->indexOfTopLevelItem(selected) : 0;
            } else {
                order = lv->rowCount();
            }
        }
        SavedRow saved;
        auto attempt = [&](bool addAgain) {
            saved = SavedRow();
            rowmerge::Saved outcome;
            if (!writeForOwner([&](Connection& connection) {
                    saved = SaveRow(connection, m_desc, m_host.peopleID(), rowID, order, entry,
                                    QDateTime::currentDateTime(), m_asRead, m_host.session().CurrentUserID,
                                    addAgain);
                })) {
                outcome.outcome = rowmerge::Outcome::PersonRemoved; // the window said so
                return outcome;
            }
            outcome.outcome = saved.outcome;
            outcome.conflicts = saved.conflicts;
            outcome.id = saved.id;
            return outcome;
        };
        auto settle = [&](const QVector<rowmerge::FieldConflict>& conflicts,
                          rowmerge::ConflictAnswer answer) {
            takeConflicts(conflicts, answer);
            // The entries may hold the other screen's values now: the next attempt stores them.
            entry = checked();
        };
        const rowmerge::Saved done = rowmerge::SaveAsking(
            attempt, rowmerge::WindowQuestions(QStringLiteral("This entry"), m_host.session().AppTitle),
            settle);
        switch (done.outcome) {
        case rowmerge::Outcome::Written:
        case rowmerge::Outcome::Unchanged:
            break;
        case rowmerge::Outcome::RowRemoved:
            // Not added again: the list shows what is stored, and the entry becomes a new one.
            reloadRows(m_host.connection());
            ClearControl(m_controls.hidden);
            setModifyMode(false);
            return;
        default:
            return; // nothing written: the entry stays as it is, in its mode
        }
        // The list is read again: a row added again in place of one removed elsewhere shows once.
        reloadRows(m_host.connection());
        if (m_desc.hooks.shownCells)
            m_desc.hooks.shownCells(*this, saved.cells);
        showRow(saved.cells, false);
        clearEntries();
        FocusControl(m_host.window(), control(m_desc.firstField));
    });
}

void SectionController::takeConflicts(const QVector<rowmerge::FieldConflict>& conflicts,
                                      rowmerge::ConflictAnswer answer) {
    // The values the user saw become the ones the fields are told from: the window's are then a
    // change of their own, or the other screen's are taken into the entry.
    for (const EntryField& f : m_desc.fields) {
        const auto c = std::find_if(conflicts.begin(), conflicts.end(),
                                    [&](const rowmerge::FieldConflict& c) { return c.column == f.column; });
        if (c == conflicts.end())
            continue;
        const int column = list()->columnIndex(f.caption);
        if (column >= 0 && column < m_asRead.cells.size())
            m_asRead.cells[column] = c->theirs;
        if (answer != rowmerge::ConflictAnswer::TakeTheirs)
            continue;
        putCell(f, c->theirs);
        for (FieldValue& v : m_asRead.values) {
            if (v.control == f.control)
                v.value = fieldValue(f);
        }
    }
}

void SectionController::removeClick() {
    if (!CodeListBox::checkFocused())
        return;
    HandleErrors(m_names.removeClick, m_host.session().AppTitle, [&] {
        ListView* lv = list();
        QTreeWidgetItem* selected = lv->selectedRow();
        if (!selected) {
            platform::MsgBox(m_desc.removeNothing, m_desc.removeNothingStyle, m_host.session().AppTitle);
            return;
        }
        if (platform::MsgBox(m_desc.removeQuestion, m_desc.removeQuestionStyle, m_host.session().AppTitle) !=
            mb::IdYes)
            return;
        const int rowID = RowIDOf(selected->text(0));
        rowmerge::Outcome removed = rowmerge::Outcome::Written;
        if (!writeForOwner([&](Connection& connection) { removed = RemoveRow(connection, m_desc, rowID); }))
            return;
        delete lv->takeTopLevelItem(lv->indexOfTopLevelItem(selected));
        // Gone already on another screen: the list shows what is stored.
        if (removed == rowmerge::Outcome::RowRemoved && m_desc.remove != RemovePolicy::SoftDelete)
            reloadRows(m_host.connection());
        // The list would move the selection to the next row; a second Remove must not find a row
        // the user did not pick.
        lv->setCurrentItem(nullptr);
        lv->clearSelection();
    });
}

void SectionController::edit() {
    if (!CodeListBox::checkFocused())
        return;
    HandleErrors(m_names.edit, m_host.session().AppTitle, [&] {
        ListView* lv = list();
        QTreeWidgetItem* selected = lv->selectedRow();
        if (!selected) {
            platform::MsgBox(m_desc.editNothing, m_desc.editNothingStyle, m_host.session().AppTitle);
            return;
        }
        // The row as it is stored now: another screen may have changed or removed it since the
        // list was read.
        const int rowID = RowIDOf(selected->text(0));
        const std::optional<CurrentRow> current = ReadRow(m_host.connection(), m_desc, rowID);
        if (!current) {
            rowmerge::TellRowRemoved(QStringLiteral("This entry"), m_host.session().AppTitle);
            reloadRows(m_host.connection());
            return;
        }
        for (int i = 1; i < current->cells.size() && i < lv->columnCount(); ++i)
            selected->setText(i, current->cells.at(i));
        m_controls.hidden->setText(selected->text(0));
        for (const EntryField& f : m_desc.fields) {
            const int column = lv->columnIndex(f.caption);
            const QString cell = column < 0 ? QString() : selected->text(column);
            // A code the row holds is asked about only once the person changes it.
            if (auto* box = qobject_cast<CodeListBox*>(control(f.control)))
                box->showHeld(cell);
            else
                putCell(f, cell);
        }
        setModifyMode(true);
        if (m_desc.hooks.afterModify)
            m_desc.hooks.afterModify(*this);
        // The row as the window read it: its Update writes only what is changed from here.
        m_asRead.cells.clear();
        for (int i = 0; i < lv->columnCount(); ++i)
            m_asRead.cells.append(selected->text(i));
        m_asRead.values = values();
        m_asRead.live = current->live;
    });
}

SectionController* InstallSection(RecordWindowHost& host, const SectionDescription& desc) {
    QWidget* page = host.page(desc.place);
    const SectionControls made = buildPage(desc, page);
    // The page starts on the section's first entry field, after its list in the tab order.
    page->setProperty(FirstEntryProperty, desc.firstField);
    auto* section = new SectionController(host, desc, made, page);

    QObject::connect(made.add, &QAbstractButton::clicked, section, &SectionController::addClick);
    QObject::connect(made.remove, &QAbstractButton::clicked, section, &SectionController::removeClick);
    QObject::connect(made.modify, &QAbstractButton::clicked, section, &SectionController::edit);
    QObject::connect(made.list, &ListView::rowActivated, section, &SectionController::edit);
    for (const EntryField& f : desc.fields) {
        if (auto* box = qobject_cast<CodeListBox*>(made.entries.value(f.control))) {
            QObject::connect(box, &CodeListBox::codeAdded, section,
                             [section, &desc, name = f.control](const QString& code) {
                                 if (desc.hooks.afterQuickAdd)
                                     desc.hooks.afterQuickAdd(*section, name, code);
                             });
        }
    }

    if (desc.hooks.onInstall)
        desc.hooks.onInstall(*section);
    orderTabs(desc, made);

    TabLoader loader;
    loader.place = desc.place;
    loader.rule = desc.load == LoadPolicy::OncePerWindow ? LoadRule::OncePerWindow : LoadRule::EveryVisit;
    loader.name = desc.routineNames().load;
    loader.load = [section](Connection& connection) { section->load(connection); };
    host.addTabLoader(std::move(loader));

    // The window's Clear Fields empties the entries and enables the frame; the section is then in
    // entry mode: its Add command takes its caption again and its optional dates show no date.
    host.addClearFieldsStep(desc.place, [section] { section->resetEntryMode(); });
    if (desc.wipOrder > 0)
        host.unfinishedEntries().add(desc.wipOrder, [section] { return section->unfinished(); });
    return section;
}

} // namespace records::sections
