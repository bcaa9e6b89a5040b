#include "forAlerts.h"

#include "ui_forAlerts.h"

#include "forToDoList.h"

#include "platform/sound/SoundService.h"
#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/NumberConversions.h"
#include "services/Preferences.h"
#include "services/Screen.h"
#include "services/Workspace.h"
#include "windowkit/WinUtilities.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>

#include <algorithm>
#include <cmath>

using platform::Error;
using platform::LeaveCheck;
using platform::ListView;
namespace mb = platform::mb;

namespace {

// The list's columns in order; "ID" is hidden by its zero width.
const ListView::Column Columns[] = {
    {"Date & Time", 2000, "00/00/0000 00:00 pm"},
    {"Type", 1200, ""},
    {"Duration", 900, ""},
    {"Description", 2000, ""},
    {"With", 2000, ""},
    {"Entered By", 1200, ""},
    {"Date Entered", 1200, "00/00/0000"},
    {"ID", 0, ""},
};

// What a row remembers of the alert as it was claimed: postpone and clear act only on that alert.
constexpr int HeldByRole = Qt::UserRole;
constexpr int NextAlertRole = Qt::UserRole + 1;
constexpr int HeldOnRole = Qt::UserRole + 2;

// The most minutes the box can hold (8 digits); a number beyond, as "9e99", is cut to it.
constexpr double MaxPostponeMinutes = 99999999;

// A sound file that cannot be played is named once in a run (`told`), not at every alert and every
// minute; `window` is the alert window that played it.
void soundFailed(QSet<QString>& told, QPointer<QWidget> window, const QString& file, const QString& reason,
                 const QString& title) {
    if (told.contains(file))
        return;
    told.insert(file);
    // After the poll or the load that asked for the sound has finished its work.
    QTimer::singleShot(0, qApp, [window, file, reason, title] {
        // The message is the alert window's, whichever window was active: afterwards the keys are
        // back in the alert window, where its access keys work.
        const platform::MessagesAbout about(window.data());
        platform::MsgBox(QStringLiteral("The alert sound \"") + file +
                             QStringLiteral("\" could not be played.") + platform::CrLf + reason,
                         mb::Exclamation, title);
    });
}

} // namespace

// The hidden polling: a timer that runs one poll a minute while it is loaded.
class AlertWatch::Polling : public QObject {
public:
    Polling(AlertWatch& watch, Session& session, Workspace* workspace) {
        Timer1.setInterval(AlertPollInterval);
        connect(&Timer1, &QTimer::timeout, this, [&watch, &session, workspace] {
            HandleErrors(QStringLiteral("CheckAlerts"), session.AppTitle,
                         [&watch, &session, workspace] { watch.check(session, workspace); });
        });
        Timer1.start();
    }
    QTimer Timer1;
};

forAlerts::forAlerts(Session& session, Workspace* workspace, std::shared_ptr<QSet<QString>> soundsTold,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session), m_workspace(workspace),
      m_soundsTold(soundsTold ? std::move(soundsTold) : std::make_shared<QSet<QString>>()),
      ui(std::make_unique<Ui::forAlerts>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    ListView* list = ui->lvToDo;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsMovable(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderRule(ListView::HeaderRule::KeepDirection);
    KeepSelectionVisible(list);

    SelectTextOnFocus(ui->tbMinutes);
    LeaveCheck::watch(ui->tbMinutes, [this](bool& asked) {
        const bool ok = minutesAccepted();
        asked = !ok;
        return ok;
    });

    connect(ui->butPostPone, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("butPostPone_Click"), [this] { butPostPone_Click(); }); });
    connect(ui->butPostPoneAll, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("butPostPoneAll_Click"), [this] { butPostPoneAll_Click(); });
    });
    connect(ui->butClear, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("butClear_Click"), [this] { butClear_Click(); }); });
    connect(ui->butGoTo, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("butGoTo_Click"), [this] { butGoTo_Click(); }); });

    // Escape closes the window as its close box does (the alerts come again at the next poll).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    Timer1.setInterval(AlertPollInterval);
    connect(&Timer1, &QTimer::timeout, this,
            [this] { HandleErrors(QStringLiteral("Timer1_Timer"), [this] { Timer1_Timer(); }); });

    Form_Load();
}

forAlerts::~forAlerts() = default;

platform::ListView* forAlerts::list() const {
    return ui->lvToDo;
}

void forAlerts::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [this] {
        resize(platform::twipsToPixels(this, 7335, 2640));
        SetTopMost(this, true);
        SetUplvToDo();
        Timer1.start();
        PlayAlertSound();
    });
}

void forAlerts::SetUplvToDo() {
    platform::passingOn(QStringLiteral("SetUplvToDo"), [this] {
        ListView* list = ui->lvToDo;
        list->clearAll();
        for (const ListView::Column& c : Columns)
            list->addColumn(c);
        // Until a header is clicked, in the order of the first column's text.
        list->sortRows(0, Qt::AscendingOrder);
    });
}

void forAlerts::PlayAlertSound() {
    if (m_session.PrefAudioAlert == 0)
        return;
    const QString file = m_session.PrefAudioFile;
    platform::sound().play(file, [told = m_soundsTold, window = QPointer<QWidget>(this), file,
                                  title = m_session.AppTitle](const QString& reason) {
        soundFailed(*told, window, file, reason, title);
    });
}

void forAlerts::Timer1_Timer() {
    PlayAlertSound();
}

void forAlerts::AddAlerts(const QVector<tasks::AlertRow>& rows) {
    ListView* list = ui->lvToDo;
    bool refreshed = false;
    for (const tasks::AlertRow& row : rows) {
        QStringList cells(list->columnCount());
        auto put = [&](const char* caption, const QString& text) {
            const int i = GetLVColIndex(list, QString::fromLatin1(caption));
            if (i >= 0)
                cells[i] = text;
        };
        put("Date & Time", tasks::AlertDateTimeText(row.toDoDate, row.start));
        put("Type", row.type);
        put("Duration", row.duration.isNull() ? QString() : QString::number(row.duration.toLongLong()));
        put("Description", row.description);
        put("With", row.withName);
        put("Entered By", row.enteredBy);
        const auto entered = conv::toDateTime(row.dateEntered);
        put("Date Entered", entered ? conv::formatDate(*entered, QStringLiteral("MM/dd/yyyy")) : QString());
        put("ID", QString::number(row.alertID));

        QTreeWidgetItem* item = nullptr;
        const int listed = list->findRow(QStringLiteral("ID"), QString::number(row.alertID));
        if (listed >= 0) {
            item = list->row(listed);
            for (int i = 0; i < cells.size(); ++i)
                item->setText(i, cells.at(i));
            refreshed = true;
        } else {
            item = list->addRow(cells);
        }
        item->setData(0, HeldByRole, row.heldBy);
        item->setData(0, HeldOnRole, row.heldOn);
        item->setData(0, NextAlertRole, row.nextAlert);
    }
    if (refreshed)
        list->sortRows(list->sortedColumn(), list->sortedOrder());
    // With nothing chosen yet the first alert is, so Postpone and Clear work from the keyboard at once.
    if (list->selectedItems().isEmpty() && list->rowCount() > 0) {
        list->setCurrentItem(list->row(0));
        list->row(0)->setSelected(true);
    }
    FocusFirstEntry(this);
    showColumnsWhole();
}

void forAlerts::showColumnsWhole() {
    ListView* list = ui->lvToDo;
    // Each column grows to show its values, never narrower than it was set.
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c) || list->columnWidth(c) == 0)
            continue;
        const int set = list->columnWidth(c);
        list->resizeColumnToContents(c);
        if (list->columnWidth(c) < set)
            list->setColumnWidth(c, set);
        columns += list->columnWidth(c);
    }
    // The window as wide as its columns, so that none is cut at its edge (within the screen; a
    // wider list scrolls).
    const QMargins margins = layout()->contentsMargins();
    int wanted = columns + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() +
                 margins.left() + margins.right();
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

tasks::AlertRow forAlerts::listedRow(int index) const {
    const ListView* list = ui->lvToDo;
    tasks::AlertRow row;
    row.alertID = ToLong(GetLVData(list, index + 1, QStringLiteral("ID")));
    row.heldBy = list->row(index)->data(0, HeldByRole).toString();
    row.heldOn = list->row(index)->data(0, HeldOnRole).toString();
    row.nextAlert = list->row(index)->data(0, NextAlertRole).toDateTime();
    return row;
}

bool forAlerts::minutesAccepted() {
    try {
        MinuteField(ui->tbMinutes);
    } catch (const Error&) {
        // The box keeps what was typed; the number check below judges it.
    }
    const double minutes = conv::leadingNumber(ui->tbMinutes->text());
    if (std::isfinite(minutes) && minutes >= 1)
        return true;
    platform::MsgBox(QStringLiteral("Postpone minutes must be at least 1"), mb::Information,
                     m_session.AppTitle);
    return false;
}

void forAlerts::butPostPone_Click() {
    if (!LeaveCheck::checkFocused())
        return;
    if (ui->lvToDo->selectedItems().isEmpty()) {
        platform::MsgBox(QStringLiteral("Please select an alert to postpone"), mb::Information,
                         m_session.AppTitle);
        return;
    }
    PostponeAlert(false, false);
}

void forAlerts::butPostPoneAll_Click() {
    if (!LeaveCheck::checkFocused())
        return;
    PostponeAlert(true, false);
}

void forAlerts::butClear_Click() {
    if (!LeaveCheck::checkFocused())
        return;
    PostponeAlert(false, true);
}

void forAlerts::PostponeAlert(bool all, bool clear) {
    QDateTime next;
    if (!clear) {
        // The box is checked as the focus leaves it; checked again here for a command that never
        // took the focus from it (a second check of good minutes changes nothing).
        if (!minutesAccepted())
            return;
        const double minutes = std::min(conv::leadingNumber(ui->tbMinutes->text()), MaxPostponeMinutes);
        next = platform::systemServices().now().addSecs(std::llround(minutes * 60));
    }
    ListView* list = ui->lvToDo;
    HandleErrors(QStringLiteral("PostponeAlert"), [&] {
        for (int i = list->rowCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* item = list->row(i);
            if (!all && !item->isSelected())
                continue;
            const tasks::AlertRow row = listedRow(i);
            // A row whose alert changed or went underneath (cleared elsewhere, saved anew in the
            // editor) is left as it now is and leaves the list all the same.
            if (clear)
                tasks::ClearListedAlert(m_session.connection(), row);
            else
                tasks::PostponeListedAlert(m_session.connection(), row, next);
            delete item;
        }
    });
    // A to-do list open shows the alerts as they now are.
    ReadToDoListsAgain();
    if (list->rowCount() == 0)
        close();
}

void forAlerts::butGoTo_Click() {
    ListView* list = ui->lvToDo;
    QTreeWidgetItem* item = list->currentItem();
    if (!item) {
        platform::MsgBox(QStringLiteral("Please select a ToDo in the list to go to"), mb::Information,
                         m_session.AppTitle);
        return;
    }
    const tasks::AlertRow row = listedRow(list->indexOfTopLevelItem(item));
    const auto toDo = tasks::ToDoOfAlert(m_session.connection(), row.alertID);
    if (!toDo) {
        // The alert or its to-do went meanwhile: nothing to go to, nothing left to show.
        delete item;
        if (list->rowCount() == 0)
            close();
        return;
    }
    // The person gone to becomes the previous case, as an opened record does: "previous" opens it,
    // and the log-out keeps it for the next log-in. The to-do list is handed the person.
    if (m_workspace) {
        m_workspace->setCurrentPerson(toDo->peopleID);
        m_workspace->showToDoList(toDo->peopleID, QDateTime(toDo->date, QTime(0, 0)));
    }
}

void forAlerts::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    ReleaseAlertHolds(m_session.connection());
    event->accept();
}

AlertWatch::AlertWatch() : m_soundsTold(std::make_shared<QSet<QString>>()) {}

AlertWatch::~AlertWatch() {
    // The window is a window of its own, found again only through its watch: it goes with it.
    delete m_window.data();
}

void AlertWatch::check(Session& session, Workspace* workspace) {
    platform::db::Connection& connection = session.connection();
    if (!connection.isOpen() || session.CurrentUserID.isEmpty())
        return;
    // While a modal window is open the alert window could not be used: nothing is claimed, and the
    // first poll after it closed lists what is due then.
    if (QApplication::activeModalWidget())
        return;
    const tasks::AlertClaim claim = tasks::ClaimDueAlerts(connection, session.CurrentUserID, ThisScreenID(),
                                                          platform::systemServices().now());
    if (!claim.rows.isEmpty()) {
        const bool opening = !m_window;
        if (opening)
            m_window = new forAlerts(session, workspace, m_soundsTold);
        m_window->AddAlerts(claim.rows);
        // A new alert window opens inside the main window, where the person works, clear of its
        // menu and toolbar; one open already stays where the person has it.
        if (opening && workspace)
            workspace->placeInside(m_window);
        m_window->show();
        m_window->raise();
    }
    if (claim.error)
        reportPollFailure(session, *claim.error);
    else if (!claim.busy)
        m_lastPollFailure.clear();
}

void AlertWatch::reportPollFailure(const Session& session, const Error& e) {
    const QString key = QString::number(e.number()) + QLatin1Char(' ') + e.description();
    if (key == m_lastPollFailure)
        return;
    m_lastPollFailure = key;
    ReportError(QStringLiteral("CheckAlerts"), e, session.AppTitle, session.ErrorReportFlag, mb::Critical);
}

forAlerts* AlertWatch::window() const {
    return m_window.data();
}

void AlertWatch::unloadWindow() {
    if (m_window)
        m_window->close();
}

void AlertWatch::loadPolling(Session& session, Workspace* workspace) {
    if (!m_polling)
        m_polling = std::make_unique<Polling>(*this, session, workspace);
}

void AlertWatch::unloadPolling() {
    m_polling.reset();
}

QTimer* AlertWatch::pollingTimer() const {
    return m_polling ? &m_polling->Timer1 : nullptr;
}

namespace {

void releaseHolds(platform::db::Connection& connection,
                  const std::function<void(platform::db::Connection&)>& release) {
    if (!connection.isOpen())
        return;
    HandleErrors(QStringLiteral("ClearAlertHolds"), QString(), [&] { release(connection); });
}

} // namespace

void ReleaseAlertHolds(platform::db::Connection& connection) {
    releaseHolds(connection, [](platform::db::Connection& c) { tasks::ClearAlertHolds(c, ThisScreenID()); });
}

void ReleaseAbandonedHolds(platform::db::Connection& connection, const QString& userID) {
    releaseHolds(connection,
                 [&](platform::db::Connection& c) { tasks::ReleaseAbandonedAlertHolds(c, userID); });
}
