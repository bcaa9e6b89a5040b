/*
 * Shows the program's name and version, a two-column list with the release type and last backup
 * date, and a button that starts a system information tool. The constructor wires the signals,
 * then sets up the columns before loading the rows. The backup date comes from the session,
 * refreshed from the database first when its connection is open. Activating a row copies its data
 * to the clipboard.
 */
#include "forAbout.h"
#include "ui_forAbout.h"

#include "platform/system/Error.h"
#include "platform/ui/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using platform::Error;
namespace mb = platform::mb;

namespace {
// Column widths of the information list, in twips.
constexpr int DescriptionWidth = 2000;
constexpr int DataWidth = 4600;

const QString DescriptionColumn = QStringLiteral("Description");
// Both the heading and the key by which the copy finds its column.
const QString DataColumn = QStringLiteral("Data");
} // namespace

// Tried in this order; the first one that is installed and starts is used.
QStringList forAbout::SystemInfoPrograms = {QStringLiteral("gnome-system-monitor"),
                                            QStringLiteral("kinfocenter"), QStringLiteral("hardinfo"),
                                            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};

forAbout::forAbout(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::forAbout>()) {
    ui->setupUi(this);
    ui->picIcon->setPixmap(QPixmap(QStringLiteral(":/icons/KestrovaHome.png")));
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &forAbout::StartSysInfo);
    connect(ui->lvInfo, &platform::ListView::rowActivated, this, &forAbout::lvInfo_DblClick);

    setWindowTitle(QStringLiteral("About Kestrova Home"));
    ui->lblTitle->setText(QStringLiteral("Kestrova Home"));
    ui->lblVersion->setText(QStringLiteral("Version ") + ProgramVersion());
    SetupLV();
    LoadLV();
}

// Defined here, where Ui::forAbout is a complete type, as the unique_ptr needs to delete it.
forAbout::~forAbout() = default;

void forAbout::SetupLV() {
    HandleErrors(QStringLiteral("SetupLV"), [&] {
        ui->lvInfo->clearAll();
        ui->lvInfo->addColumn(DescriptionColumn, DescriptionWidth);
        ui->lvInfo->addColumn(DataColumn, DataWidth);
    });
}

void forAbout::LoadLV() {
    // The last backup as the database holds it now: one made on another computer counts.
    if (m_session.connection().isOpen())
        HandleErrors(QStringLiteral("LoadLV"), [&] { ReadBackupState(m_session.connection(), m_session); });
    // Handled apart from the read above: when that fails, the rows are still added, with the date
    // the session then holds.
    HandleErrors(QStringLiteral("LoadLV"), [&] {
        ui->lvInfo->clear();
        ui->lvInfo->addRow({QStringLiteral("Release Type:"), QStringLiteral("GENERAL")});
        ui->lvInfo->addRow({QStringLiteral("Previous Backup On:"), m_session.PrefPreviousDate});
    });
}

void forAbout::lvInfo_DblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // Takes the data cell whichever column was activated: the "Release Type:" row puts "GENERAL"
    // on the clipboard.
    clipboard->setText(item->text(ui->lvInfo->columnIndex(DataColumn)));
    platform::MsgBox(QStringLiteral("Data copied to Clipboard"), mb::Information, m_session.AppTitle);
}

void forAbout::StartSysInfo() {
    for (const QString& program : SystemInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(program);
        // A program that is found but fails to start does not end the search; the message below
        // comes only after the whole list has failed.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    platform::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), mb::OkOnly);
}
