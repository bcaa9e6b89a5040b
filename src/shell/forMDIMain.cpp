#include "forMDIMain.h"
#include "maintenance/DatabaseMaintenance.h"

#include "platform/ui/BusyPointer.h"
#include "platform/ui/ModalDialog.h"
#include "ui_forMDIMain.h"

#include "LoginRoutines.h"
#include "MainRoutines.h"
#include "WebLinks.h"
#include "WindowOpeners.h"
#include "forAbout.h"
#include "forLogin.h"
#include "forPreferences.h"
#include "forSetupUser.h"

#include "codetables/forLookup.h"
#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/system/ShellServices.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/InputRulePlaces.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "services/RegistryPreferences.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

// A notice captioned with the program's title.
void notice(const SessionState& session, const QString& text) {
    platform::MsgBox(text, mb::Information, session.AppTitle);
}

// An object name for a tag ("On-Line" gives "OnLine").
QString tagName(const QString& tag) {
    QString name = tag;
    name.remove(QLatin1Char('-'));
    return name;
}

// A toolbar button's picture: the style's own picture of its kind, as the toolkit ships it, read
// straight from the toolkit's pictures (a lookup in the desktop's icon theme reads the theme's
// whole index first, which would hold up the main window's first showing); the style's standard
// icon where the toolkit has no such picture.
struct ButtonPicture {
    const char* picture; // of the toolkit's common style pictures, without its size
    QStyle::StandardPixmap standard;
};

ButtonPicture buttonPicture(const QString& tag) {
    static const QHash<QString, ButtonPicture> pictures = {
        {QStringLiteral("Access"), {"filecontents", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("ToDo"), {"viewdetailed", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("Attachments"), {"diropen", QStyle::SP_DirOpenIcon}},
        {QStringLiteral("Print"), {"standardbutton-save", QStyle::SP_DialogSaveButton}},
        {QStringLiteral("Documents"), {"file", QStyle::SP_FileIcon}},
        {QStringLiteral("On-Line"), {"networkdrive", QStyle::SP_DriveNetIcon}},
        {QStringLiteral("Contacts"), {"dirclosed", QStyle::SP_DirHomeIcon}},
        {QStringLiteral("Database"), {"harddrive", QStyle::SP_DriveHDIcon}},
        {QStringLiteral("Exit"), {"standardbutton-close", QStyle::SP_DialogCloseButton}},
    };
    return pictures.value(tag, {"file", QStyle::SP_FileIcon});
}

QIcon buttonIcon(const QString& tag, const QStyle& style) {
    const ButtonPicture picture = buttonPicture(tag);
    QIcon icon;
    for (int size : {16, 32}) {
        const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                 .arg(QLatin1String(picture.picture))
                                 .arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon.isNull() ? style.standardIcon(picture.standard) : icon;
}

// Whether the window a tag opens is available: the program gave an opener for it.
bool tagAvailable(const WindowOpeners& openers, const QString& tag) {
    if (tag == QLatin1String("Access"))
        return bool(openers.records);
    if (tag == QLatin1String("ToDo"))
        return bool(openers.toDoList);
    if (tag == QLatin1String("Attachments"))
        return bool(openers.attachments);
    if (tag == QLatin1String("Print"))
        return bool(openers.printChooser);
    if (tag == QLatin1String("Documents"))
        return bool(openers.documents);
    if (tag == QLatin1String("Contacts"))
        return bool(openers.contacts);
    if (tag == QLatin1String("Database"))
        return bool(openers.databaseUtilities);
    return true;
}

} // namespace

const QVector<forMDIMain::ToolbarButton>& forMDIMain::ToolbarButtons() {
    static const QVector<ToolbarButton> buttons = {
        {QStringLiteral("Records"),
         QStringLiteral("Access"),
         {{QStringLiteral("Access Most Recent Record"), QStringLiteral("Previous")},
          {QStringLiteral("New Record"), QStringLiteral("Create")},
          {QStringLiteral("Select Record"), QStringLiteral("Select")}}},
        {QStringLiteral("ToDo List"),
         QStringLiteral("ToDo"),
         {{QStringLiteral("Access ToDos For Most Recent Record"), QStringLiteral("Previous")},
          {QStringLiteral("Select Record To Access ToDos For"), QStringLiteral("Select")}}},
        {QStringLiteral("Attachments"),
         QStringLiteral("Attachments"),
         {{QStringLiteral("Access Attachments For Most  Recent Record"), QStringLiteral("Previous")},
          {QStringLiteral("Select Record To Access Attachments For"), QStringLiteral("Select")}}},
        {QStringLiteral("Print Forms"),
         QStringLiteral("Print"),
         {{QStringLiteral("Print Forms For Most Recent Record"), QStringLiteral("Previous")},
          {QStringLiteral("Select Record To Print Forms For"), QStringLiteral("Select")},
          {QStringLiteral("Print Blank Record Forms"), QStringLiteral("Blank")}}},
        {QStringLiteral("Documents"), QStringLiteral("Documents"), {}},
        {QStringLiteral("Web Links"),
         QStringLiteral("On-Line"),
         {{QStringLiteral("Allergies Index"), QStringLiteral("Allergies")},
          {QStringLiteral("Drug Interactions Index"), QStringLiteral("DrugInteractions")},
          {QStringLiteral("Drug Reactions Index"), QStringLiteral("DrugReactions")},
          {QStringLiteral("Drug Recalls"), QStringLiteral("DrugRecalls")},
          {QStringLiteral("Federal Agencies "), QStringLiteral("Federal")},
          {QStringLiteral("First Aid Index"), QStringLiteral("FirstAid")},
          {QStringLiteral("Illness & Symptoms Index"), QStringLiteral("Illness")},
          {QStringLiteral("Medical Dictionary"), QStringLiteral("MedicalDictionary")},
          {QStringLiteral("Medial Encyclopedia"), QStringLiteral("MedialEncyclopedia")},
          {QStringLiteral("Medical Texts Index"), QStringLiteral("MedicalTexts")},
          {QStringLiteral("Natural & Alternative Medicine Sites"), QStringLiteral("Natural")},
          {QStringLiteral("Search Engines"), QStringLiteral("Search")},
          {QStringLiteral("Site for Older People"), QStringLiteral("Site")},
          {QStringLiteral("Surgical Procedures Index"), QStringLiteral("Surgical")},
          {QString(), QString()},
          {QStringLiteral("Medical Fields Definitions"), QStringLiteral("MedicalFields")},
          {QString(), QString()},
          {QStringLiteral("Print Free Documents Locator"), QStringLiteral("Locator")}}},
        {QStringLiteral("Contacts"), QStringLiteral("Contacts"), {}},
        {QStringLiteral("DB Utils"), QStringLiteral("Database"), {}},
        {QStringLiteral("Exit"), QStringLiteral("Exit"), {}},
    };
    return buttons;
}

forMDIMain::forMDIMain(Session& session, WindowOpeners openers, QWidget* parent, Controls controls)
    : QMainWindow(parent), m_openers(std::move(openers)), m_session(session),
      ui(std::make_unique<Ui::forMDIMain>()) {
    if (controls == Controls::Now)
        makeControls();
}

void forMDIMain::makeControls() {
    if (m_controlsMade)
        return;
    m_controlsMade = true;
    ui->setupUi(this);
    // The workspace takes Ctrl+Tab for itself, for every key of the program: it sees the keys after
    // the program's rules, so that a child window's tab pages keep those keys.
    platform::RunAfterInputRules(ui->mdiMain);
    const QPixmap logo(QStringLiteral(":/icons/KestrovaHome.png"));
    ui->picLogo->setPixmap(logo);
    setWindowIcon(QIcon(logo));
    ui->picBrand->setAutoFillBackground(true);
    QPalette brand = ui->picBrand->palette();
    brand.setColor(QPalette::Window, QColor(0x1f, 0x6f, 0x78));
    brand.setColor(QPalette::WindowText, Qt::white);
    ui->picBrand->setPalette(brand);
    QFont brandFont = ui->labBrand->font();
    brandFont.setBold(true);
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.2);
    ui->labBrand->setFont(brandFont);
    ui->mdiMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->mdiMain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    setUpToolbar();
    setUpMenus();
    RefreshEntryPoints();
}

forMDIMain::~forMDIMain() = default;

QMdiArea* forMDIMain::mdiArea() const {
    return ui->mdiMain;
}

QToolButton* forMDIMain::toolbarButton(const QString& tag) const {
    return findChild<QToolButton*>(QStringLiteral("tlbMain_") + tagName(tag));
}

void forMDIMain::setUpToolbar() {
    for (const ToolbarButton& entry : ToolbarButtons()) {
        auto* button = new QToolButton(ui->tlbMain);
        button->setObjectName(QStringLiteral("tlbMain_") + tagName(entry.tag));
        button->setText(entry.caption);
        button->setToolTip(entry.caption);
        // A blank picture of the same size until the real one comes: the toolbar keeps its layout.
        static const QIcon blank = [] {
            QPixmap picture(24, 24);
            picture.fill(Qt::transparent);
            return QIcon(picture);
        }();
        button->setIcon(blank);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setMinimumWidth(72);
        button->setProperty("tag", entry.tag);
        connect(button, &QToolButton::clicked, this, [this, tag = entry.tag] { tlbMain_ButtonClick(tag); });
        if (!entry.menu.isEmpty()) {
            auto* menu = new QMenu(button);
            menu->setObjectName(QStringLiteral("tlbMain_") + tagName(entry.tag) + QStringLiteral("_Menu"));
            for (const MenuItem& item : entry.menu) {
                if (item.text.isEmpty()) {
                    menu->addSeparator();
                    continue;
                }
                // Captions are shown as they are: "&" in a caption is a character, not an access key.
                QString text = item.text;
                text.replace(QLatin1Char('&'), QStringLiteral("&&"));
                QAction* action = menu->addAction(text);
                action->setObjectName(QStringLiteral("tlbMain_") + tagName(entry.tag) + QLatin1Char('_') +
                                      item.tag);
                action->setData(item.tag);
                connect(action, &QAction::triggered, this,
                        [this, parent = entry.tag, tag = item.tag] { tlbMain_ButtonMenuClick(parent, tag); });
            }
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        ui->tlbMain->addWidget(button);
    }
}

void forMDIMain::showBehind(QWidget& login) {
    makeControls();
    setUpToolbarIcons();
    // What the new controls have asked for (their polish, their layout) is done before the window
    // shows, and so is the repaint each control asks for as it shows: the window is painted once,
    // finished, rather than painted and then laid out and painted again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Behind the log-in, which keeps the focus: neither window is painted again for a change of
    // the active window.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    login.raise();
    if (!login.isActiveWindow())
        login.activateWindow();
}

void forMDIMain::setUpToolbarIcons() {
    if (m_toolbarIconsSet)
        return;
    m_toolbarIconsSet = true;
    for (const ToolbarButton& entry : ToolbarButtons()) {
        if (QToolButton* button = toolbarButton(entry.tag))
            button->setIcon(buttonIcon(entry.tag, *style()));
    }
}

void forMDIMain::setUpMenus() {
    const QVector<ToolbarButton>& buttons = ToolbarButtons();
    for (int k = 1; k <= buttons.size(); ++k) {
        auto* item = findChild<QAction*>(QStringLiteral("mnuFileSub_%1").arg(k));
        connect(item, &QAction::triggered, this,
                [this, tag = buttons.at(k - 1).tag] { tlbMain_ButtonClick(tag); });
    }
    // The toolbar buttons' drop-down items are reached from the File menu too, so that the keyboard
    // reaches them: each button's own menu, above Exit.
    QAction* exit = findChild<QAction*>(QStringLiteral("mnuFileSub_%1").arg(buttons.size()));
    ui->mnuFile->insertSeparator(exit);
    for (const ToolbarButton& button : buttons) {
        QToolButton* tool = toolbarButton(button.tag);
        QMenu* menu = tool ? tool->menu() : nullptr;
        if (!menu)
            continue;
        menu->setTitle(QStringLiteral("&") + button.caption + QStringLiteral(" Menu"));
        ui->mnuFile->insertMenu(exit, menu);
    }
    ui->mnuFile->insertSeparator(exit);
    connect(ui->mnuSetupCodeTables, &QAction::triggered, this, [this] {
        HandleErrors(QStringLiteral("mnuSetupCodeTables_Click"),
                     [this] { m_openers.codeTables(m_session, this); });
    });
    connect(ui->mnuSetupPreferences, &QAction::triggered, this, [this] {
        HandleErrors(QStringLiteral("mnuSetupPreferences_Click"), [this] {
            platform::Modal<forPreferences> window(m_session, this);
            connect(window.get(), &forPreferences::alertsEnabled, this, &forMDIMain::setAlertPolling);
            window.exec();
        });
    });
    connect(ui->mnuSetupUserCreate, &QAction::triggered, this, [this] { mnuSetupUser(QString()); });
    connect(ui->mnuSetupUserEditCurrent, &QAction::triggered, this,
            [this] { mnuSetupUser(m_session.CurrentUserID); });
    connect(ui->mnuSetupUserSelect, &QAction::triggered, this, &forMDIMain::mnuSetupUserSelect_Click);
    connect(ui->mnuErrorLogPrint, &QAction::triggered, this, [this] {
        HandleErrors(QStringLiteral("mnuErrorLogPrint_Click"),
                     [this] { m_openers.errorLogPrint(m_session, this); });
    });
    connect(ui->mnuWindowTileHorizontal, &QAction::triggered, this, [this] { WindowArrange(1); });
    connect(ui->mnuWindowTileVertical, &QAction::triggered, this, [this] { WindowArrange(2); });
    connect(ui->mnuWindowCascade, &QAction::triggered, this, [this] { WindowArrange(0); });
    connect(ui->mnuWindowArrangeIcons, &QAction::triggered, this, [this] { WindowArrange(3); });
    connect(ui->mnuWindow, &QMenu::aboutToShow, this, &forMDIMain::fillWindowMenu);
    connect(ui->mnuHelpHowTo, &QAction::triggered, this, &forMDIMain::mnuHelpHowTo_Click);
    connect(ui->mnuHelpDownloadAdobe, &QAction::triggered, this,
            [this] { openUrl(weblinks::PdfReaderDownloadPage); });
    ui->mnuHelpVisitUs->setText(QStringLiteral("&Visit ") + weblinks::SiteName);
    connect(ui->mnuHelpVisitUs, &QAction::triggered, this, [this] { openUrl(weblinks::HomePage); });
    connect(ui->mnuHelpAbout, &QAction::triggered, this, [this] {
        HandleErrors(QStringLiteral("mnuHelpAbout_Click"), [this] {
            platform::Modal<forAbout> window(m_session, this);
            window.exec();
        });
    });
}

void forMDIMain::RefreshEntryPoints() {
    const QVector<ToolbarButton>& buttons = ToolbarButtons();
    for (int k = 1; k <= buttons.size(); ++k) {
        const bool available = tagAvailable(m_openers, buttons.at(k - 1).tag);
        if (QToolButton* button = toolbarButton(buttons.at(k - 1).tag)) {
            button->setEnabled(available);
            if (button->menu())
                button->menu()->menuAction()->setEnabled(available);
        }
        findChild<QAction*>(QStringLiteral("mnuFileSub_%1").arg(k))->setEnabled(available);
    }
    ui->mnuSetupCodeTables->setEnabled(bool(m_openers.codeTables));
    ui->mnuErrorLogPrint->setEnabled(bool(m_openers.errorLogPrint));
}

void forMDIMain::fillWindowMenu() {
    for (QAction* action : m_windowListActions) {
        ui->mnuWindow->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> children = ui->mdiMain->subWindowList();
    if (children.isEmpty())
        return;
    m_windowListActions.append(ui->mnuWindow->addSeparator());
    int number = 0;
    for (QMdiSubWindow* child : children) {
        ++number;
        QAction* action =
            ui->mnuWindow->addAction(QStringLiteral("&%1 %2").arg(number).arg(child->windowTitle()));
        action->setCheckable(true);
        action->setChecked(child == ui->mdiMain->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, child] { ui->mdiMain->setActiveSubWindow(child); });
        m_windowListActions.append(action);
    }
}

bool forMDIMain::MDIForm_Load() {
    bool loggedIn = false;
    const bool ran = HandleErrors(
        QStringLiteral("MDIForm_Load"), QString(),
        [&] {
            m_session.InstallFolder = WorkOutInstallFolder();
            m_session.ErrorReportFlag = true;
            FinishStoppedMiscFix();
            const bool newDatabase = PrepareProgramFolder(m_session.InstallFolder);
            RemoveLeftoversOfStoppedRuns(m_session.InstallFolder + DatabaseFileName, m_session.PrefBackupPath,
                                         GetDesktopFolder());
            ReadRegistryPreferences(m_session);
            // A database gone where the program was used before is worth a word; a first start
            // is quiet.
            if (newDatabase && EarlierUseFound(m_session.InstallFolder))
                platform::MsgBox(NewDatabaseMessage(m_session.InstallFolder + DatabaseFileName),
                                 mb::Information, m_session.AppTitle);

            {
                // The log-in window shows first; the main window then shows behind it, whole, in
                // one change of the screen: nothing of it holds the log-in up.
                platform::Modal<forLogin> login(m_session, this, m_openers.databaseUtilities);
                // Not over the main window, which is not there yet: in the middle of the screen.
                login->move(login->screen()->availableGeometry().center() - login->rect().center());
                connect(login.get(), &forLogin::firstPainted, this,
                        [this, shown = login.get()] { showBehind(*shown); });
                login.exec();
            }
            makeControls(); // the log-in ended before it was painted
            if (m_session.CurrentUserID.isEmpty()) {
                UnloadFromCode();
                return;
            }
            // Already done unless the log-in ended before it was painted.
            show();
            setUpToolbarIcons();
            // The keys come to the main window as the log-in goes, also where no window manager
            // hands them on.
            activateWindow();

            SetMainCaption(m_session, this);
            ReadPreferences(m_session.connection(), m_session);
            try {
                WriteRegistryBackupFolder(m_session.PrefBackupPath);
            } catch (const Error&) {
                // Only a copy for the maintenance before log-in: the database keeps the setting.
            }
            if (m_openers.releaseAbandonedAlertHolds)
                m_openers.releaseAbandonedAlertHolds(m_session);
            if (m_session.PrefEnableAlerts == 1)
                setAlertPolling(true);
            RefreshEntryPoints();
            if (m_session.PrefOpenPreviousCase == 1 && m_session.CurrentPeopleID >= 1 && m_openers.records)
                ButtonAccessRecord(true, false, false);
            loggedIn = true;
        },
        [this] { RollBackOpenWork(m_session.connection()); });
    if (ran)
        return loggedIn;
    // The program ends at once, without the shut-down; a user already logged in is logged out, so
    // that no Login row says the user is still on this computer.
    LogOutAfterFailedStart(m_session);
    m_session.connection().close();
    m_cleanedUp = true;
    hide();
    return false;
}

void forMDIMain::FinishStoppedMiscFix() {
    // Before anything reads the program's documents, reports or sounds: a fix stopped while they
    // took their places leaves the old ones or the new ones, never some of each.
    try {
        const QString told = MiscFixRecoveryMessage(RecoverMiscFix(MiscFixFolder(m_session.CommandLine)));
        if (!told.isEmpty())
            platform::MsgBox(told, mb::Information, m_session.AppTitle);
    } catch (const Error& e) {
        if (e.number() != platform::ValidationError)
            throw;
        platform::MsgBox(e.description(), mb::Exclamation, m_session.AppTitle);
    }
}

void forMDIMain::UnloadFromCode() {
    m_closingFromCode = true;
    close();
    m_closingFromCode = false;
}

void forMDIMain::closeEvent(QCloseEvent* event) {
    makeControls(); // closed before the start-up made them
    bool refused = false;
    const bool ran = HandleErrors(QStringLiteral("MDIForm_QueryUnload"), [&] {
        // Only the user's own close (the close box or the window menu) asks, and only with child
        // windows open; Exit closes without asking.
        if (!m_closingFromCode && CountMDIChildren() > 0) {
            const int answer =
                platform::MsgBox(QStringLiteral("Save Any Pending Changes On Any Open Window?"),
                                 mb::YesNoCancel | mb::Question, m_session.AppTitle);
            if (answer == mb::IdCancel) {
                refused = true;
                return;
            }
            if (answer == mb::IdNo)
                m_session.SkipPendingSaves = true;
        }
        // Each child window may refuse to close (an unfinished entry): then the program stays open.
        for (QMdiSubWindow* child : ui->mdiMain->subWindowList()) {
            if (QWidget* widget = child->widget())
                widget->setProperty(UnloadByCodeProperty, true);
            if (!child->close()) {
                if (QWidget* widget = child->widget())
                    widget->setProperty(UnloadByCodeProperty, QVariant());
                refused = true;
                return;
            }
        }
    });
    if (!ran || refused) {
        event->ignore();
        return;
    }
    if (!m_cleanedUp) {
        m_cleanedUp = true;
        CleanUp(m_session, m_openers, this);
    }
    event->accept();
    emit unloaded();
}

QMdiSubWindow* forMDIMain::ShowChild(QWidget* child) {
    if (!child)
        return nullptr;
    QMdiSubWindow* window = nullptr;
    for (QMdiSubWindow* existing : ui->mdiMain->subWindowList()) {
        if (existing->widget() == child)
            window = existing;
    }
    if (!window) {
        const bool sized = child->testAttribute(Qt::WA_Resized);
        const QSize size = child->size();
        window = ui->mdiMain->addSubWindow(child);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The frame holds the window at the size it gave itself (its measures in twips), within the
        // workspace where the window can be made smaller (a window of one size keeps it).
        if (sized) {
            QMargins frame = window->contentsMargins();
            if (window->layout())
                frame += window->layout()->contentsMargins();
            window->resize(size.grownBy(frame)
                               .boundedTo(ui->mdiMain->viewport()->size())
                               .expandedTo(window->minimumSizeHint()));
        }
        window->move(placeForNewChild(window));
    }
    if (!window->property("kvEscapeCloses").toBool()) {
        window->setProperty("kvEscapeCloses", true);
        // Escape closes a child window as its close box does, with the window's own questions;
        // a control that uses Escape itself (an open list, a calendar) keeps it.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, window, [window] {
            // An open list or calendar of the window closes first, on its own.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            QTimer::singleShot(0, window, [window] { window->close(); });
        });
    }
    if (window->isMinimized())
        window->showNormal();
    child->show();
    window->show();
    ui->mdiMain->setActiveSubWindow(window);
    // Typing goes to the window's first entry field or list at once, unless it chose its own.
    FocusFirstEntry(child);
    // Judged by the focus the main window keeps for itself: while a menu that opened the window is
    // still closing, no widget has the keys, and they come back to that one.
    if (!child->isAncestorOf(window->window()->focusWidget()))
        child->setFocus();
    return window;
}

QPoint forMDIMain::placeForNewChild(const QMdiSubWindow* window) const {
    const int step = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const QMetaObject* kind = window->widget()->metaObject();
    const QSize room = ui->mdiMain->viewport()->size();
    QPoint place(0, 0);
    for (bool taken = true; taken;) {
        taken = false;
        for (const QMdiSubWindow* other : ui->mdiMain->subWindowList()) {
            if (other != window && other->isVisible() && !other->isMinimized() && other->widget() &&
                other->widget()->metaObject() == kind && other->pos() == place) {
                place += QPoint(step, step);
                taken = true;
            }
        }
    }
    // A step that would push the window out of the workspace is not taken: it opens at the top left.
    if (place.x() + window->width() > room.width() || place.y() + window->height() > room.height())
        return QPoint(0, 0);
    return place;
}

std::optional<int> forMDIMain::LookupPerson() {
    // It starts on the current person (the record open in front, else the previous case), so that
    // Enter opens that person's window and no other.
    return LookupPersonID(m_session.connection(), this, m_session.CurrentPeopleID);
}

std::optional<int> forMDIMain::commandPerson(int person, bool Previous, bool Lookup,
                                             const QString& noPrevious, bool lookUpWhenNone) {
    if (Previous && person < 1) {
        notice(m_session, noPrevious);
        if (!lookUpWhenNone)
            return std::nullopt;
        Lookup = true;
    }
    return Lookup ? LookupPerson() : std::optional<int>(person);
}

void forMDIMain::setCurrentPerson(int peopleID) {
    m_session.CurrentPeopleID = peopleID;
}

void forMDIMain::tlbMain_ButtonClick(const QString& tag) {
    if (tag == QLatin1String("Access")) {
        ButtonAccessRecord(false, true, false);
    } else if (tag == QLatin1String("ToDo")) {
        QDateTime now;
        ButtonToDo(false, true, now);
    } else if (tag == QLatin1String("Attachments")) {
        ButtonAttachments(false, true);
    } else if (tag == QLatin1String("Print")) {
        ButtonPrintRecord(false, true, false);
    } else if (tag == QLatin1String("Documents")) {
        ButtonDocuments(true, false);
    } else if (tag == QLatin1String("On-Line")) {
        ButtonOnlineLinks(QString());
    } else if (tag == QLatin1String("Contacts")) {
        ButtonContacts();
    } else if (tag == QLatin1String("Database")) {
        ButtonDatabase();
    } else if (tag == QLatin1String("Exit")) {
        UnloadFromCode();
    } else {
        QString caption = tag;
        for (const ToolbarButton& button : ToolbarButtons()) {
            if (button.tag == tag)
                caption = button.caption;
        }
        notice(m_session, QStringLiteral("New Load ") + caption);
    }
}

void forMDIMain::tlbMain_ButtonMenuClick(const QString& parentTag, const QString& menuTag) {
    if (parentTag == QLatin1String("Access"))
        ButtonMenuAccess(menuTag);
    else if (parentTag == QLatin1String("ToDo"))
        ButtonMenuToDo(menuTag);
    else if (parentTag == QLatin1String("Attachments"))
        ButtonMenuAttachments(menuTag);
    else if (parentTag == QLatin1String("Print"))
        ButtonMenuPrint(menuTag);
    else if (parentTag == QLatin1String("Documents"))
        ButtonMenuDocuments(menuTag);
    else if (parentTag == QLatin1String("On-Line"))
        ButtonOnlineLinks(menuTag);
    else
        platform::MsgBox(QStringLiteral("New Button Menu"), mb::OkOnly);
}

void forMDIMain::ButtonMenuAccess(const QString& tag) {
    if (tag == QLatin1String("Create"))
        ButtonAccessRecord(false, false, true);
    else if (tag == QLatin1String("Previous"))
        ButtonAccessRecord(true, false, false);
    else if (tag == QLatin1String("Select"))
        ButtonAccessRecord(false, true, false);
}

void forMDIMain::ButtonMenuToDo(const QString& tag) {
    QDateTime now;
    if (tag == QLatin1String("Previous"))
        ButtonToDo(true, false, now);
    else if (tag == QLatin1String("Select"))
        ButtonToDo(false, true, now);
}

void forMDIMain::ButtonMenuAttachments(const QString& tag) {
    if (tag == QLatin1String("Previous"))
        ButtonAttachments(true, false);
    else if (tag == QLatin1String("Select"))
        ButtonAttachments(false, true);
}

void forMDIMain::ButtonMenuPrint(const QString& tag) {
    if (tag == QLatin1String("Previous"))
        ButtonPrintRecord(true, false, false);
    else if (tag == QLatin1String("Select"))
        ButtonPrintRecord(false, true, false);
    else if (tag == QLatin1String("Blank"))
        ButtonPrintRecord(false, false, true);
}

void forMDIMain::ButtonMenuDocuments(const QString& tag) {
    if (tag == QLatin1String("RTF"))
        ButtonDocuments(true, false);
    else if (tag == QLatin1String("Word"))
        ButtonDocuments(false, true);
}

void forMDIMain::ButtonAccessRecord(bool Previous, bool Lookup, bool Create) {
    HandleErrors(QStringLiteral("ButtonAccessRecord"), [&] {
        if (!m_openers.records)
            return;
        const std::optional<int> chosen =
            commandPerson(m_session.CurrentPeopleID, Previous, Lookup,
                          QStringLiteral("No previous case found. Please select case to access") + CrLf +
                              QStringLiteral("or create a new case."));
        if (!chosen)
            return;
        const int person = Create ? NewPeopleID : *chosen;
        setCurrentPerson(person);
        ShowChild(m_openers.records(m_session, *this, person));
    });
}

void forMDIMain::ButtonToDo(bool Previous, bool Lookup, QDateTime& ToDoDate) {
    openToDoList(m_session.CurrentPeopleID, Previous, Lookup, ToDoDate);
}

void forMDIMain::openToDoList(int peopleID, bool Previous, bool Lookup, QDateTime& ToDoDate) {
    HandleErrors(QStringLiteral("ButtonToDo"), [&] {
        if (!m_openers.toDoList)
            return;
        if (!ToDoDate.isValid() || ToDoDate.date() == conv::zeroDate())
            ToDoDate = platform::systemServices().now();
        const std::optional<int> chosen = commandPerson(
            peopleID, Previous, Lookup,
            QStringLiteral("No previous record found. Please select record for use with ToDo List.") + CrLf);
        if (!chosen)
            return;
        if (Lookup)
            setCurrentPerson(*chosen);
        ShowChild(m_openers.toDoList(m_session, *this, *chosen, ToDoDate));
    });
}

void forMDIMain::ButtonAttachments(bool Previous, bool Lookup) {
    HandleErrors(QStringLiteral("ButtonAttachments"), [&] {
        if (!m_openers.attachments)
            return;
        // With no previous case the lookup asks for the person instead.
        const std::optional<int> chosen = commandPerson(m_session.CurrentPeopleID, Previous, Lookup,
                                                        QStringLiteral("No previous case found"), true);
        if (!chosen)
            return;
        setCurrentPerson(*chosen);
        ShowChild(m_openers.attachments(m_session, *this, *chosen));
    });
}

void forMDIMain::ButtonPrintRecord(bool Previous, bool Lookup, bool Blank) {
    HandleErrors(QStringLiteral("ButtonPrintRecord"), [&] {
        if (!m_openers.printChooser)
            return;
        const std::optional<int> chosen =
            commandPerson(m_session.CurrentPeopleID, Previous, Lookup,
                          QStringLiteral("No previous case found. Please select case to print.") + CrLf);
        if (!chosen)
            return;
        const int person = Blank ? BlankPeopleID : *chosen;
        setCurrentPerson(person);
        ShowChild(m_openers.printChooser(m_session, person));
    });
}

void forMDIMain::ButtonDocuments(bool RTF, bool Word) {
    HandleErrors(QStringLiteral("ButtonDocuments"), [&] {
        const WindowOpeners& openers = m_openers;
        if (!openers.documents)
            return;
        auto open = [&](const QString& type) { return openers.documentsOpen && openers.documentsOpen(type); };
        if (RTF && !open(QStringLiteral("RTF")))
            ShowChild(openers.documents(m_session, QStringLiteral("RTF")));
        else if (Word && !open(QStringLiteral("Word")))
            ShowChild(openers.documents(m_session, QStringLiteral("Word")));
    });
}

void forMDIMain::ButtonContacts() {
    HandleErrors(QStringLiteral("ButtonContacts"), [&] {
        if (m_openers.contacts)
            ShowChild(m_openers.contacts(m_session, *this));
    });
}

void forMDIMain::ButtonDatabase() {
    HandleErrors(QStringLiteral("ButtonDatabase"), [&] {
        if (m_openers.databaseUtilities)
            m_openers.databaseUtilities(m_session, this, QStringLiteral("Active"));
    });
}

void forMDIMain::ButtonOnlineLinks(const QString& Tag) {
    openUrl(Tag == QLatin1String("Locator") ? weblinks::DocumentsLocatorPage : weblinks::SpecialLinksPage);
}

void forMDIMain::openUrl(const QString& address) {
    // The shell's answer is not looked at: the browser reports its own failures.
    const platform::BusyPointer busy;
    platform::shellServices().openUrl(QUrl(address));
}

void forMDIMain::mnuHelpHowTo_Click() {
    const platform::BusyPointer busy;
    OpenHowToFolder();
}

void forMDIMain::WindowArrange(int Mode) {
    QMdiArea* area = ui->mdiMain;
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : area->subWindowList()) {
        if (child->isVisible() && !child->isMinimized())
            shown.append(child);
    }
    const QRect space = area->viewport()->rect();
    switch (Mode) {
    case 0:
        area->cascadeSubWindows();
        break;
    case 1: // one above the other, each the full width
    case 2: // side by side, each the full height
        for (int i = 0; i < shown.size(); ++i) {
            QMdiSubWindow* child = shown.at(i);
            child->showNormal();
            if (Mode == 1) {
                const int height = space.height() / int(shown.size());
                child->setGeometry(0, i * height, space.width(), height);
            } else {
                const int width = space.width() / int(shown.size());
                child->setGeometry(i * width, 0, width, space.height());
            }
        }
        break;
    case 3: { // the minimised windows in a row along the bottom
        int x = 0;
        for (QMdiSubWindow* child : area->subWindowList()) {
            if (!child->isMinimized())
                continue;
            const QSize size = child->size();
            child->move(x, space.height() - size.height());
            x += size.width();
        }
        break;
    }
    default:
        break;
    }
}

void forMDIMain::mnuSetupUser(const QString& userID) {
    HandleErrors(QStringLiteral("mnuSetupUser_Click"), [&] {
        platform::Modal<forSetupUser> window(m_session, this);
        window->fUserID = userID;
        window->fPassword.clear();
        window.exec();
        SetMainCaption(m_session, this);
    });
}

void forMDIMain::mnuSetupUserSelect_Click() {
    HandleErrors(QStringLiteral("mnuSetupUserSelect_Click"), [&] {
        const std::optional<QString> chosen = LookupUserID(m_session.connection(), this);
        if (chosen)
            mnuSetupUser(*chosen);
    });
}

void forMDIMain::setAlertPolling(bool on) {
    if (on && m_openers.loadAlertPolling)
        m_openers.loadAlertPolling(m_session, *this);
    else if (!on && m_openers.unloadAlertPolling)
        m_openers.unloadAlertPolling();
}

short forMDIMain::CountMDIChildren() const {
    short count = 0;
    HandleErrors(QStringLiteral("CountMDIChildren"), [&] {
        short children = 0;
        for (QMdiSubWindow* child : ui->mdiMain->subWindowList()) {
            if (child->widget() && child->widget()->objectName() == QLatin1String("forPrint"))
                continue;
            ++children;
        }
        count = children;
    });
    return count;
}

bool forMDIMain::printForms(int peopleID) {
    if (!m_openers.printForms)
        return false;
    ShowChild(m_openers.printForms(m_session, peopleID));
    return true;
}

bool forMDIMain::printCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                                QWidget* parent) {
    if (!m_openers.caseNotesPrint)
        return false;
    m_openers.caseNotesPrint(m_session, peopleID, categories, category, parent);
    return true;
}

bool forMDIMain::printGeneralContacts(QWidget* parent, const QStringList& types) {
    if (!m_openers.generalContactsPrint)
        return false;
    m_openers.generalContactsPrint(m_session, parent, types);
    return true;
}

bool forMDIMain::printReport(int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                             const QString& reportTitle, const QString& notesOption) {
    if (!m_openers.printReport)
        return false;
    m_openers.printReport(m_session, dest, reportFile, peopleID, extraSelection, reportTitle, notesOption);
    return true;
}

void forMDIMain::placeInside(QWidget* window) {
    if (!window || !ui->mdiMain->isVisible())
        return;
    QWidget* area = ui->mdiMain->viewport();
    const QRect room(area->mapToGlobal(QPoint(0, 0)), area->size());
    // The window system draws a title bar and a border around a window of its own; they stay
    // inside the room too (the frame is known only once the window is shown).
    QMargins frame(window->frameGeometry().left() - window->geometry().left(),
                   window->geometry().top() - window->frameGeometry().top(),
                   window->frameGeometry().right() - window->geometry().right(),
                   window->frameGeometry().bottom() - window->geometry().bottom());
    if (frame.isNull() && !window->isVisible()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        frame = QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                         border, border);
    }
    const QRect inside = room.marginsRemoved(frame);
    const QSize size = window->size().boundedTo(inside.size()).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QRect place(QPoint(0, 0), size);
    place.moveCenter(inside.center());
    // A window larger than the room keeps its top left in it: its title bar stays reachable.
    place.moveTopLeft(QPoint(std::max(place.left(), inside.left()), std::max(place.top(), inside.top())));
    window->move(place.topLeft());
}

void forMDIMain::showToDoList(int peopleID, const QDateTime& date) {
    // Asked from a window of its own (the alert window) while a dialog over the main window waits
    // for an answer: the list opens once it is answered, where it can be used, never underneath it.
    WhenNotBlocked(this, [this, peopleID, date] {
        QDateTime day = date;
        openToDoList(peopleID, true, false, day);
    });
}
