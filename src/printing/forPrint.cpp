/*
 * A window with two tabbed lists of reports that prints or previews the selected rows. A print
 * button passes its destination to the list on the open tab, and printSelected takes that list row
 * by row, handing each selected report to PrintReport with the current person. The rows' own
 * selection serves as the list of work still to do: it is cleared as reports are dealt with. Row
 * numbers lead back to the report tables, so the lists must keep the order they were filled in.
 */
#include "forPrint.h"

#include "ui_forPrint.h"

#include "PrintSelections.h"
#include "ReportDriver.h"

#include "platform/system/DialogService.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/Session.h"

#include <QMdiSubWindow>
#include <QShowEvent>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

const QString NothingSelected = QStringLiteral("Please select a report in the list to Print/Preview");

// Row i shows entry i of the table; printSelected relies on that to find the report file. Sorting
// or filtering the widget would print the wrong report.
void fill(QListWidget* list, const QVector<PrintListItem>& items) {
    list->clear();
    for (const PrintListItem& item : items)
        list->addItem(item.text);
}

void setAllRowsSelected(QListWidget* list, bool selected) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
}

} // namespace

forPrint::forPrint(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), ui(std::make_unique<Ui::forPrint>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("forPrint"));
    // Both lists show all their items at once, in as many columns as they need.
    for (QListWidget* list : {ui->lisListings, ui->lisFormal})
        list->setFixedSize(platform::twipsToPixels(list, 6975, 2085));
    // A fixed client area, the same whichever tab it opens on.
    setFixedSize(platform::twipsToPixels(this, 7440, 4305).expandedTo(minimumSizeHint()));

    // The signal tells only the new tab, so the one being left is remembered in m_openTab and read
    // before it is overwritten. Going from tab 0 to 1 calls sstPrint_Click(0) with m_openTab
    // already 1.
    connect(ui->sstPrint, &QTabWidget::currentChanged, this, [this](int) {
        const int left = m_openTab;
        m_openTab = ui->sstPrint->currentIndex();
        sstPrint_Click(left);
    });
    connect(ui->butlisListingsSelect_0, &QPushButton::clicked, this,
            [this] { setAllRowsSelected(ui->lisListings, true); });
    connect(ui->butlisListingsSelect_1, &QPushButton::clicked, this,
            [this] { setAllRowsSelected(ui->lisListings, false); });
    connect(ui->butlisFormalSelect_0, &QPushButton::clicked, this,
            [this] { setAllRowsSelected(ui->lisFormal, true); });
    connect(ui->butlisFormalSelect_1, &QPushButton::clicked, this,
            [this] { setAllRowsSelected(ui->lisFormal, false); });
    // The button's number is the destination PrintReport receives: 0 prints, 1 previews.
    connect(ui->comPrint_0, &QPushButton::clicked, this, [this] { comPrint_Click(0); });
    connect(ui->comPrint_1, &QPushButton::clicked, this, [this] { comPrint_Click(1); });
    connect(ui->comClose, &QPushButton::clicked, this, &forPrint::comClose_Click);

    Form_Load();
}

// The unique_ptr to Ui::forPrint can only be destroyed where that type is complete, as it is here
// through ui_forPrint.h.
forPrint::~forPrint() {
    // The engine stays open between prints; the chooser going away is what closes it.
    try {
        CloseReportEngine();
    } catch (...) { // a destructor lets nothing escape
    }
}

void forPrint::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        fill(ui->lisListings, ListingReports());
        fill(ui->lisFormal, FormReports());
        SetCaption(m_session.connection());
    });
}

// The person is read from m_peopleID at each call, so calling this again is enough to bring the
// title up to date.
void forPrint::SetCaption(platform::db::Connection& ADOCon) {
    HandleErrors(QStringLiteral("SetCaption"),
                 [&] { setWindowTitle(PrintChooserCaption(ADOCon, m_peopleID)); });
}

void forPrint::selectTab(Tab tab) {
    // Choosing another tab emits currentChanged and so switches the frames through sstPrint_Click;
    // choosing the tab already open emits nothing.
    ui->sstPrint->setCurrentIndex(tab);
}

void forPrint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown many times. Without this flag each show would add another connection,
    // and one activation would refresh the caption several times.
    if (m_placed)
        return;
    m_placed = true;
    // In the main window's workspace (which puts it at its top left): a fixed size, no maximise
    // button.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sub->setFixedSize(sub->size());
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // The signal also comes for other state changes, such as minimising. Only the
                    // step from not active to active counts as an activation.
                    if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                        Form_Activate();
                });
    }
}

bool forPrint::event(QEvent* event) {
    // For a window standing on its own. Inside a QMdiSubWindow the connection made in showEvent
    // does this work, so the event is left alone here.
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
    return QWidget::event(event);
}

void forPrint::Form_Activate() {
    // The caption follows a person changed while the window stayed open.
    SetCaption(m_session.connection());
}

// Frames are found by name, fraPrint_ plus the tab's index, and used without a null test: each tab
// needs a frame named that way. Disabling comes first, so if both indexes are equal the frame
// still ends up enabled.
void forPrint::sstPrint_Click(int previousTab) {
    // Only the visible tab's controls take the focus.
    findChild<QWidget*>(QStringLiteral("fraPrint_%1").arg(previousTab))->setEnabled(false);
    findChild<QWidget*>(QStringLiteral("fraPrint_%1").arg(ui->sstPrint->currentIndex()))->setEnabled(true);
}

void forPrint::comPrint_Click(short index) {
    HandleErrors(QStringLiteral("comPrint_Click"), m_session.AppTitle, [&] {
        if (ui->sstPrint->currentIndex() == TabListings)
            PrintListings(index);
        else
            PrintFormal(index);
    });
}

void forPrint::PrintListings(short dest) {
    printSelected(QStringLiteral("PrintListings"), ui->lisListings, dest, true);
}

void forPrint::PrintFormal(short dest) {
    printSelected(QStringLiteral("PrintFormal"), ui->lisFormal, dest, false);
}

// The listings flag must agree with the list passed in, since it picks the table that the row
// numbers are looked up in. It also decides whether the row's text goes along as the report title;
// forms pass none.
void forPrint::printSelected(const QString& procedure, QListWidget* list, short dest, bool listings) {
    HandleErrors(procedure, [&] {
        platform::passingOn(platform::errorIn(procedure), [&] {
            const QVector<PrintListItem>& reports = listings ? ListingReports() : FormReports();
            bool printed = false;
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                if (!item->isSelected())
                    continue;
                const QString text = item->text();
                const QString reportFile = reports.at(i).baseName + QStringLiteral(".rpt");
                // PrintReport reports its own failures; a failed item counts as done like a printed one.
                // Without a printer the rest would fail alike: the one message stands for them all,
                // and they stay selected for View.
                const PrintOutcome outcome =
                    listings ? PrintReport(m_session, dest, reportFile, m_peopleID,
                                           ListingExtraSelection(text), text, QString())
                             : PrintReport(m_session, dest, reportFile, m_peopleID, FormExtraSelection(text),
                                           QString(), QString());
                // With rows 0, 2 and 3 selected and no printer found at row 2, row 0 is already
                // cleared while 2 and 3 stay selected. Returning here also skips the message about
                // an empty selection.
                if (outcome == PrintOutcome::NoPrinter)
                    return;
                // Set for a failed report too, so the user is not told to select something after
                // an error has been shown.
                printed = true;
                // Clearing the row as it is done means a second click takes only what is left.
                item->setSelected(false);
            }
            if (!printed)
                platform::MsgBox(NothingSelected, mb::Information, m_session.AppTitle);
        });
    });
}

void forPrint::comClose_Click() {
    CloseWindowFrame(this);
}
