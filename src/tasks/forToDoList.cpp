#include "forToDoList.h"

#include "ui_forToDoList.h"

#include "ToDoPrinting.h"
#include "forToDo.h"

#include "platform/system/SystemServices.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/NumberConversions.h"
#include "services/Session.h"
#include "windowkit/SaveQuestions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>

using platform::Error;
using platform::ListView;
namespace mb = platform::mb;

namespace {

// Our own drag format: the process and the to-do, so that text from elsewhere is never taken for one.
const QString ToDoMimeType = QStringLiteral("application/x-kestrovahome-todo");

// The list's columns in order; "For" only while every person's to-dos are listed.
const ListView::Column Columns[] = {
    {"Date", 1100, "00/00/0000"},
    {"Time", 900, "00:00 pm"},
    {"Type", 1200, ""},
    {"Duration", 900, ""},
    {"Description", 2000, ""},
    {"For", 1200, ""},
    {"Alert", 800, ""},
    {"Date Completed", 1500, "00/00/0000"},
    {"Entered By", 1200, ""},
    {"Date Entered", 1200, "00/00/0000"},
    {"ID", 0, ""},
    {"PeopleID", 0, ""},
};

// A null value gives an empty cell, so an unset duration or alert is not shown as 0.
QString numberText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

} // namespace

forToDoList::forToDoList(Session& session, int peopleID, const QDateTime& date, Workspace* workspace,
                         QWidget* parent)
    : QWidget(parent), m_session(session), m_workspace(workspace), m_peopleID(peopleID), m_date(date),
      ui(std::make_unique<Ui::forToDoList>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Its size, so that the workspace opens its frame around it.
    resize(platform::twipsToPixels(this, 11415, 6345));
    // Only the date is displayed, but the fields hold a time as well: Form_Load puts the current
    // moment in them and a click on a day puts midnight.
    ui->dtpFrom->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    ui->dtpTo->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));

    ListView* list = ui->lvToDo;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsMovable(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows keep the query's order; a header click does nothing.
    disconnect(list->header(), &QHeaderView::sectionClicked, list, &ListView::headerClicked);
    list->header()->setSectionsClickable(false);
    // An item view receives its mouse events on the viewport, so the filter that starts drags has
    // to sit there and not on the list itself.
    list->viewport()->installEventFilter(this);
    connect(list, &ListView::rowActivated, this,
            [this] { HandleErrors(QStringLiteral("comModifyToDo"), [this] { comModifyToDo(); }); });

    // Starting a running timer restarts it, so a burst of runChanged signals ends in one query.
    // Signals at 0, 4 and 8 ms give a single LoadBoldDays at about 18 ms.
    timToDoBold.setSingleShot(true);
    timToDoBold.setInterval(10);
    connect(&timToDoBold, &QTimer::timeout, this,
            [this] { HandleErrors(QStringLiteral("timToDoBold_Timer"), [this] { LoadBoldDays(); }); });

    ToDoCalendar* calendar = ui->mvToDo;
    // The calendar is handed the same decoder that matches makeDragData, so the format of a
    // dragged to-do is known only to this class.
    calendar->toDoOf = &forToDoList::toDoInDragData;
    calendar->toolTipFor = [this](const QDate& day) { return DayToolTip(day); };
    connect(calendar, &ToDoCalendar::runChanged, this, [this] { timToDoBold.start(); });
    connect(calendar, &ToDoCalendar::dayClicked, this,
            [this] { HandleErrors(QStringLiteral("mvToDo_DateClick"), [this] { mvToDo_DateClick(); }); });
    // QCalendarWidget emits activated for Enter or a double-click, so choosing a day from the
    // keyboard has the same effect as clicking it.
    connect(calendar, &QCalendarWidget::activated, this,
            [this] { HandleErrors(QStringLiteral("mvToDo_DateClick"), [this] { mvToDo_DateClick(); }); });
    connect(calendar, &ToDoCalendar::toDoDropped, this, [this](int id, const QDate& day) {
        HandleErrors(QStringLiteral("mvToDo_OLEDragDrop"), [&] { mvToDo_OLEDragDrop(id, day); });
    });

    connect(ui->combShowWhich, &QComboBox::currentIndexChanged, this, [this] {
        // Until Form_Load has begun, a change of the index must not query the database.
        if (m_loaded)
            HandleErrors(QStringLiteral("combShowWhich_Click"), [this] { LoadlvToDo(); });
    });
    connect(ui->cbIncludeCompleted, &QCheckBox::toggled, this, [this] {
        HandleErrors(QStringLiteral("cbIncludeCompleted_Click"), [this] {
            // The filter covers the bold days as well as the rows, so both are read again.
            LoadlvToDo();
            LoadBoldDays();
        });
    });
    connect(ui->cbShowForAll, &QCheckBox::toggled, this, [this] {
        HandleErrors(QStringLiteral("cbShowForAll_Click"), [this] {
            // The "For" column comes or goes with this box, so the columns are rebuilt first;
            // LoadlvToDo then finds the new column places.
            SetUplvToDo();
            LoadlvToDo();
            SetCaption();
            LoadBoldDays();
        });
    });
    connect(ui->comNewToDo, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("comNewToDo"), [this] { comNewToDo(); }); });
    connect(ui->comModifyToDo, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("comModifyToDo"), [this] { comModifyToDo(); }); });
    connect(ui->comRemoveToDo, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("comRemoveToDo_Click"), [this] { comRemoveToDo_Click(); });
    });
    // View and Print run the same report and differ only in the destination number and in the
    // procedure name given to HandleErrors.
    connect(ui->comView, &QPushButton::clicked, this,
            [this] { printReport(2, QStringLiteral("comView_Click")); });
    connect(ui->comPrint, &QPushButton::clicked, this,
            [this] { printReport(0, QStringLiteral("comPrint_Click")); });
    connect(ui->comExit, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Defined here because destroying the form object needs the complete Ui::forToDoList, which
// ui_forToDoList.h supplies.
forToDoList::~forToDoList() = default;

void forToDoList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown, but the loading is done for
    // the first one only.
    if (!m_loaded)
        Form_Load();
}

// Built afresh from the controls on each call, so a caller gets the state of that moment. It also
// takes the current m_peopleID, which MaintainToDo swaps for a while to read another person's
// list.
tasks::ToDoFilter forToDoList::filter() const {
    tasks::ToDoFilter f;
    f.peopleID = m_peopleID;
    f.showForAll = ui->cbShowForAll->isChecked();
    f.includeCompleted = ui->cbIncludeCompleted->isChecked();
    // The combo's index is used directly as the tasks constant (CalendarDates, AllDates), so the
    // order of its items has to agree with those values.
    f.showWhich = ui->combShowWhich->currentIndex();
    f.selStart = ui->mvToDo->selStart();
    f.selEnd = ui->mvToDo->selEnd();
    return f;
}

void forToDoList::Form_Load() {
    // Set before the work, so a load that fails is not tried again at the next show event.
    m_loaded = true;
    HandleErrors(QStringLiteral("Form_Load"), [this] {
        ui->combShowWhich->setCurrentIndex(tasks::CalendarDates);
        SetCaption();
        SetUplvToDo();
        // Without a valid date from the opener the calendar starts on today. The run has to be
        // selected before LoadlvToDo, since the filter reads its start and end.
        const QDate day = (m_date.isValid() ? m_date : platform::systemServices().now()).date();
        ui->mvToDo->setSelectedRun(day, day);
        LoadlvToDo();
        const QDateTime now = platform::systemServices().now();
        ui->dtpFrom->setDateTime(now);
        ui->dtpTo->setDateTime(now);
        timToDoBold.start();
    });
}

void forToDoList::SetCaption() {
    // Traps its own failure, so that opening goes on with the caption it has.
    HandleErrors(QStringLiteral("SetCaption"), [this] {
        setWindowTitle(
            tasks::ToDoListCaption(m_session.connection(), m_peopleID, ui->cbShowForAll->isChecked()));
    });
}

void forToDoList::SetUplvToDo() {
    platform::passingOn(QStringLiteral("SetUplvToDo"), [this] {
        ListView* list = ui->lvToDo;
        // Starts from no columns, so calling this again after a change of "show for all" does not
        // add them twice.
        list->clearAll();
        for (const ListView::Column& c : Columns) {
            const QString caption = QString::fromLatin1(c.caption);
            // Leaves 11 columns for one person and 12 for everybody.
            if (caption == QLatin1String("For") && !ui->cbShowForAll->isChecked())
                continue;
            list->addColumn(c);
        }
    });
}

// Empties the list, reads the rows under the current filter and adds them in the query's order.
// The selection is not kept: it goes to the first row.
void forToDoList::LoadlvToDo() {
    ListView* list = ui->lvToDo;
    // Cleared before the query, so a failed read leaves an empty list and not rows that no longer
    // fit the filter.
    list->clear();
    const QVector<tasks::ToDoRow> rows = tasks::ReadToDoRows(m_session.connection(), filter());
    const int columns = list->columnCount();
    // Each column's place, found once for the whole load ("For" is there only for every person).
    struct Cell {
        int column;
        QString (*text)(const tasks::ToDoRow&);
    };
    // Pairs each caption's column with the function that makes its text. Looking places up by
    // caption keeps the texts in the right column whether or not "For" shifts the later ones by
    // one.
    const Cell shown[] = {
        {list->columnIndex(QStringLiteral("Date")),
         [](const tasks::ToDoRow& r) { return tasks::FormatListDate(QDateTime(r.date, QTime(0, 0))); }},
        {list->columnIndex(QStringLiteral("Time")),
         [](const tasks::ToDoRow& r) { return tasks::FormatStartTime(r.start); }},
        {list->columnIndex(QStringLiteral("Type")), [](const tasks::ToDoRow& r) { return r.type; }},
        {list->columnIndex(QStringLiteral("Duration")),
         [](const tasks::ToDoRow& r) { return numberText(r.duration); }},
        {list->columnIndex(QStringLiteral("Description")),
         [](const tasks::ToDoRow& r) { return r.description; }},
        {list->columnIndex(QStringLiteral("For")), [](const tasks::ToDoRow& r) { return r.forName; }},
        {list->columnIndex(QStringLiteral("Alert")),
         [](const tasks::ToDoRow& r) { return numberText(r.alertMinutes); }},
        {list->columnIndex(QStringLiteral("Date Completed")),
         [](const tasks::ToDoRow& r) { return tasks::FormatListDate(r.dateClosed); }},
        {list->columnIndex(QStringLiteral("Entered By")), [](const tasks::ToDoRow& r) { return r.userID; }},
        {list->columnIndex(QStringLiteral("Date Entered")),
         [](const tasks::ToDoRow& r) { return tasks::FormatListDate(r.dateEntered); }},
        {list->columnIndex(QStringLiteral("ID")),
         [](const tasks::ToDoRow& r) { return QString::number(r.id); }},
        {list->columnIndex(QStringLiteral("PeopleID")),
         [](const tasks::ToDoRow& r) { return QString::number(r.peopleID); }},
    };
    QVector<QStringList> cellRows;
    cellRows.reserve(rows.size());
    for (const tasks::ToDoRow& r : rows) {
        QStringList cells(columns);
        // A column that is not in the list has a negative place and is skipped; without this test
        // "For" would index outside the row's cells.
        for (const Cell& cell : shown)
            if (cell.column >= 0)
                cells[cell.column] = cell.text(r);
        cellRows.append(cells);
    }
    list->addRows(cellRows);
    // With a first row selected, Modify, Remove and dragging have a to-do to work on straight
    // away. An empty list is left without a selection.
    if (list->rowCount() > 0) {
        list->setCurrentItem(list->row(0));
        list->row(0)->setSelected(true);
    }
}

void forToDoList::LoadBoldDays() {
    ToDoCalendar* calendar = ui->mvToDo;
    // The range runs from the first to the last cell of the grid, so days of the neighbouring
    // months that are visible there are covered too.
    calendar->setBoldDays(tasks::DaysWithToDos(m_session.connection(), filter(), calendar->cellDate(0),
                                               calendar->cellDate(ToDoCalendar::CellCount - 1)));
}

// Counts the day's to-dos under the current filter each time the calendar asks. No to-dos gives an
// empty text, and a plural "s" is added from 2 upwards.
QString forToDoList::DayToolTip(const QDate& day) {
    try {
        const int count = tasks::GetToDoCount(m_session.connection(), filter(), day);
        if (count <= 0)
            return {};
        return QString::number(count) + QStringLiteral(" ") +
               (ui->cbIncludeCompleted->isChecked() ? QStringLiteral(" total ToDo")
                                                    : QStringLiteral(" open ToDo")) +
               (count > 1 ? QStringLiteral("s") : QString());
    } catch (const Error& e) {
        // A box at every hover would be worse than no tooltip; the log keeps the fault.
        WriteErrorLog(QStringLiteral("mvToDo_MouseMove"), e.number(), e.description());
        return {};
    }
}

void forToDoList::mvToDo_DateClick() {
    if (ui->combShowWhich->currentIndex() == tasks::AllDates)
        ui->combShowWhich->setCurrentIndex(tasks::CalendarDates);
    LoadlvToDo();
    const QDate start = ui->mvToDo->selStart();
    // The report's dates follow the selected run: a run from the 3rd to the 5th sets them to the
    // 3rd and the 5th, both at midnight.
    ui->dtpFrom->setDateTime(QDateTime(start, QTime(0, 0)));
    ui->dtpTo->setDateTime(QDateTime(ui->mvToDo->selEnd(), QTime(0, 0)));
    const int rememberedMonth = m_remembered.isValid() ? m_remembered.month() : 12;
    if (start.month() != rememberedMonth) {
        LoadBoldDays();
        m_remembered = start;
    }
}

void forToDoList::comNewToDo() {
    MaintainToDo(m_peopleID, 0);
    // Runs after a cancelled edit too, because ShowToDoEditor returns nothing that tells whether
    // the to-do was saved.
    toDosChanged();
}

void forToDoList::comModifyToDo() {
    QTreeWidgetItem* item = ui->lvToDo->selectedRow();
    if (!item) {
        platform::MsgBox(QStringLiteral("Please select a ToDo to edit"), mb::Information, m_session.AppTitle);
        return;
    }
    const int index = ui->lvToDo->indexOfTopLevelItem(item);
    // The person comes from the row and not from m_peopleID, since a list for everybody holds
    // other people's to-dos. Both keys sit in columns of width 0.
    const int peopleID = ToLong(ui->lvToDo->cellText(index, QStringLiteral("PeopleID")));
    const int id = ToLong(ui->lvToDo->cellText(index, QStringLiteral("ID")));
    MaintainToDo(peopleID, id);
    toDosChanged();
}

void forToDoList::MaintainToDo(int peopleID, int toDoID) {
    HandleErrors(QStringLiteral("MaintainToDo"), [&] {
        // Returns only when the editor has closed, so the list read below already includes what
        // was saved. An ID of 0 opens it for a new to-do, starting on the calendar's selected day.
        ShowToDoEditor(m_session, this, peopleID, toDoID, ui->mvToDo->selectedDate());
        // The list is read for that person once; the window keeps its own person however it ends.
        const auto keep = qScopeGuard([this, person = m_peopleID] { m_peopleID = person; });
        m_peopleID = peopleID;
        LoadlvToDo();
    });
}

void forToDoList::comRemoveToDo_Click() {
    QTreeWidgetItem* item = ui->lvToDo->selectedRow();
    if (!item) {
        platform::MsgBox(QStringLiteral("Please select a ToDo to remove"), mb::Information,
                         m_session.AppTitle);
        return;
    }
    if (platform::MsgBox(QStringLiteral("Delete Selected ToDo?"), 292, m_session.AppTitle) != mb::IdYes)
        return;
    const int index = ui->lvToDo->indexOfTopLevelItem(item);
    const rowmerge::Outcome removed = tasks::DeleteToDo(
        m_session.connection(), ToLong(ui->lvToDo->cellText(index, QStringLiteral("ID"))),
        platform::systemServices().now(), ToLong(ui->lvToDo->cellText(index, QStringLiteral("PeopleID"))));
    // In this case nothing was deleted, so the list is read again to show what is stored now.
    // Otherwise destroying the item takes its row out of the list without another query.
    if (removed == rowmerge::Outcome::PersonRemoved) {
        platform::MsgBox(QStringLiteral("The person of this to-do was removed on another screen, so nothing "
                                        "was changed."),
                         mb::Information, m_session.AppTitle);
        LoadlvToDo();
    } else {
        delete item;
    }
    toDosChanged();
}

void forToDoList::mvToDo_OLEDragDrop(int toDoID, const QDate& day) {
    // The day this list shows the to-do on, when it lists it: a move made elsewhere meanwhile is
    // asked about.
    QDate shown;
    int peopleID = 0;
    const int index = ui->lvToDo->findRow(QStringLiteral("ID"), QString::number(toDoID));
    // A to-do dragged from another window may not be listed here; then the shown date stays null
    // and the person 0.
    if (index >= 0) {
        shown = QDate::fromString(ui->lvToDo->cellText(index, QStringLiteral("Date")),
                                  QStringLiteral("MM/dd/yyyy"));
        peopleID = ToLong(ui->lvToDo->cellText(index, QStringLiteral("PeopleID")));
    }
    const rowmerge::Outcome moved =
        tasks::UpdateToDoDate(m_session.connection(), toDoID, day, shown, peopleID,
                              rowmerge::WindowQuestions(QStringLiteral("This to-do"), m_session.AppTitle));
    if (moved == rowmerge::Outcome::PersonRemoved)
        platform::MsgBox(QStringLiteral("The person of this to-do was removed on another screen, so nothing "
                                        "was changed."),
                         mb::Information, m_session.AppTitle);
    // This window shows the move at once, whichever list the row came from.
    LoadlvToDo();
    toDosChanged();
}

// Runs after each drag from this list, dropped or cancelled. A drop on another window's calendar
// is handled by that window, so the rows here have to be read again.
void forToDoList::lvToDo_OLECompleteDrag() {
    LoadlvToDo();
    toDosChanged();
}

void forToDoList::toDosChanged() {
    LoadBoldDays();
    ReadToDoListsAgain(this);
}

void ReadToDoListsAgain(const forToDoList* except) {
    // Goes through the widgets of the whole application, so lists in other frames are found as
    // well. Lists that are not loaded yet are passed over, as they read their data when first
    // shown.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* list = qobject_cast<forToDoList*>(widget);
        if (!list || list == except || !list->isLoaded())
            continue;
        // Each list has its own HandleErrors, so a failure is dealt with for that list and the
        // loop goes on to the next.
        HandleErrors(QStringLiteral("LoadlvToDo"), [list] {
            list->LoadlvToDo();
            list->LoadBoldDays();
        });
    }
}

// Carries the ID twice: as plain text, and in our own format behind the process ID, such as
// "4120:57" for to-do 57. The caller owns the result until it hands it to a QDrag.
QMimeData* forToDoList::makeDragData(int toDoID) {
    auto* data = new QMimeData;
    data->setText(QString::number(toDoID));
    data->setData(ToDoMimeType,
                  QStringLiteral("%1:%2").arg(QCoreApplication::applicationPid()).arg(toDoID).toLatin1());
    return data;
}

// Returns the dragged to-do's ID, or 0 for anything else. "4120:57" with the text "57" gives 57 in
// process 4120. Another process ID, a missing part, an ID below 1 or a differing text gives 0, so
// a drag from a second running copy of the program is refused.
int forToDoList::toDoInDragData(const QMimeData* data) {
    if (!data || !data->hasFormat(ToDoMimeType))
        return 0;
    const QList<QByteArray> parts = data->data(ToDoMimeType).split(':');
    if (parts.size() != 2 || parts[0].toLongLong() != QCoreApplication::applicationPid())
        return 0;
    bool ok = false;
    const int id = parts[1].toInt(&ok);
    return ok && id > 0 && QString::number(id) == data->text().trimmed() ? id : 0;
}

bool forToDoList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvToDo->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is only noted and still reaches the list, which selects the row under the
            // mouse before a drag can begin.
            m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both directions: from (10, 10) to (14, 17) is 4 + 7 = 11,
            // which starts a drag where the limit is 10. Returning true then keeps this move from
            // the list's own handling.
            if (move->buttons() == Qt::LeftButton && ui->lvToDo->selectedRow() &&
                (move->position().toPoint() - m_pressPos).manhattanLength() >=
                    QApplication::startDragDistance()) {
                startDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void forToDoList::startDrag() {
    QTreeWidgetItem* item = ui->lvToDo->selectedRow();
    if (!item)
        return;
    // The ID is taken before the drag, because a drop on this window's calendar reloads the list
    // while exec is still running and destroys the item.
    const QString id = ui->lvToDo->cellText(ui->lvToDo->indexOfTopLevelItem(item), QStringLiteral("ID"));
    auto* drag = new QDrag(ui->lvToDo);
    drag->setMimeData(makeDragData(id.toInt()));
    // Blocks until the drop or cancellation, so the refresh below sees the finished move.
    drag->exec(Qt::CopyAction);
    HandleErrors(QStringLiteral("lvToDo_OLECompleteDrag"), [this] { lvToDo_OLECompleteDrag(); });
}

void forToDoList::printReport(int dest, const QString& procedure) {
    HandleErrors(procedure, [&] {
        // The filter and the two date fields are read when the button is pressed. Building the
        // selection has its own procedure name, so a failure there can be told from one in
        // printing.
        const QString selection =
            platform::passingOn(platform::errorIn(QStringLiteral("CreateSelectionString")), [&] {
                return tasks::CreateSelectionString(filter(), ui->dtpFrom->dateTime(), ui->dtpTo->dateTime());
            });
        tasks::PrintToDoReport(m_workspace, dest, m_peopleID, selection, m_session.AppTitle);
    });
}

void forToDoList::closeWindow() {
    CloseWindowFrame(this);
}

// The window is returned unshown and without a parent, and it has read no to-dos yet; that happens
// at its first show. It deletes itself when closed, so a kept pointer is invalid from then on.
QWidget* OpenToDoList(Session& session, Workspace& workspace, int peopleID, const QDateTime& date) {
    return new forToDoList(session, peopleID, date, &workspace);
}
