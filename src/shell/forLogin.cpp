#include "forLogin.h"
#include "ui_forLogin.h"

#include "MainRoutines.h"
#include "windowkit/WinUtilities.h"

#include "database/Database.h"
#include "platform/system/Error.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/RegistryPreferences.h"

#include <QEventLoop>
#include <QFocusEvent>
#include <QPushButton>
#include <QTimer>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

int forLogin::HelpDelayMs = 2000;

forLogin::forLogin(Session& session, QWidget* parent, DatabaseUtilities databaseUtilities)
    : QDialog(parent), m_databaseUtilities(std::move(databaseUtilities)), m_session(session),
      ui(std::make_unique<Ui::forLogin>()) {
    ui->setupUi(this);
    ui->picLogo->setPixmap(QPixmap(QStringLiteral(":/icons/KestrovaHome.png")));
    SelectTextOnFocus(ui->tbFirstName);
    SelectTextOnFocus(ui->tbPassword);
    ui->tbFirstName->installEventFilter(this);
    ui->butDBUtilities->setEnabled(bool(m_databaseUtilities));

    connect(ui->cmdContinue, &QPushButton::clicked, this, &forLogin::cmdContinue_Click);
    connect(ui->comExit, &QPushButton::clicked, this, &forLogin::comExit_Click);
    connect(ui->butDBUtilities, &QPushButton::clicked, this, &forLogin::butDBUtilities_Click);
    connect(ui->butHelp, &QPushButton::clicked, this, &forLogin::butHelp_Click);
    connect(ui->tbPassword, &QLineEdit::textChanged, this, &forLogin::tbPassword_Change);
    connect(&m_keyReady, &QFutureWatcher<void>::finished, this, [this] {
        if (m_nameLeftMeanwhile) {
            m_nameLeftMeanwhile = false;
            tbFirstName_LostFocus();
        }
    });
    connect(&m_storedPassword, &StoredPasswordCheck::matched, this, [this](const QString& typed) {
        // Only when the box still holds the text that matched, and no attempt is under way.
        if (!m_continuing && !m_inUtilities && isVisible() && ui->tbPassword->text() == typed)
            cmdContinue_Click();
    });
}

forLogin::~forLogin() = default;

void forLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &forLogin::Form_Activate);
    }
}

void forLogin::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Once this paint has reached the screen.
        QTimer::singleShot(0, this, &forLogin::afterFirstPaint);
    }
}

void forLogin::afterFirstPaint() {
    if (!m_keyStarted)
        prepareKey();
    emit firstPainted();
}

bool forLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->tbFirstName && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control counts; a message box or another window taking the
        // focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_continuing)
            QTimer::singleShot(0, this, &forLogin::tbFirstName_LostFocus);
    }
    return QDialog::eventFilter(watched, event);
}

void forLogin::Form_Activate() {
    if (!m_session.RememberedUserID.isEmpty() && m_session.RememberUserID == 1) {
        ui->tbFirstName->setText(m_session.RememberedUserID);
        tbFirstName_LostFocus();
        FocusControl(this, ui->tbPassword);
    } else {
        FocusControl(this, ui->tbFirstName);
    }
}

void forLogin::tbFirstName_LostFocus() {
    // The check runs after the focus has moved; by then an attempt may be under way or done.
    if (m_continuing || m_inUtilities || !isVisible() || result() != 0 || !m_session.CurrentUserID.isEmpty())
        return;
    try {
        const QString name = ProperCase(ui->tbFirstName->text());
        ui->tbFirstName->setText(name);
        if (name.isEmpty() || name == m_fetchedFor)
            return;
        if (!m_keyStarted || m_keyReady.isRunning()) {
            // Done when the key is ready: then the connect costs the build and one read.
            m_nameLeftMeanwhile = true;
            return;
        }
        if (ConnectToDBADO(m_session.connection(), false, QString(), workNotice())) {
            GetPWD();
            m_fetchedFor = name;
            // The attempt proper opens its own connection.
            m_session.connection().close();
        }
    } catch (...) {
        // Fetching the password early is a convenience: the connect and the fetch report their own
        // failures, and Continue connects anew and says what stands in its way.
    }
    // A password typed before the name was known is checked now.
    tbPassword_Change(ui->tbPassword->text());
}

void forLogin::GetPWD() {
    HandleErrors(QStringLiteral("GetPWD"),
                 [&] { m_storedPassword.fetch(m_session.connection(), ui->tbFirstName->text()); });
}

void forLogin::tbPassword_Change(const QString& text) {
    if (!text.isEmpty())
        m_storedPassword.offer(text);
}

void forLogin::cmdContinue_Click() {
    if (m_continuing)
        return;
    m_continuing = true;
    continueCore();
    m_continuing = false;
}

void forLogin::continueCore() {
    const bool ran = HandleErrors(QStringLiteral("cmdContinue_Click"), [&] {
        m_session.DatabaseSelector = QStringLiteral("Active");
        if (ui->tbFirstName->text().trimmed().isEmpty()) {
            platform::MsgBox(QStringLiteral("Please enter your User Name"), mb::Information,
                             m_session.AppTitle);
            FocusControl(this, ui->tbFirstName);
            return;
        }
        if (ui->tbPassword->text().trimmed().isEmpty()) {
            platform::MsgBox(QStringLiteral("Please enter your Password"), mb::Information,
                             m_session.AppTitle);
            FocusControl(this, ui->tbPassword);
            return;
        }
        waitForKey();
        Connection& connection = m_session.connection();
        if (!ConnectToDBADO(connection, false, QString(), workNotice())) {
            if (LastDatabaseCheck().problem != DatabaseProblem::None) {
                tellDatabaseProblem(LastDatabaseCheck());
                return;
            }
            platform::MsgBox(QStringLiteral("Unable to connect to Database") + CrLf +
                                 QStringLiteral("Please verify 'Database Link' settings"),
                             mb::Critical, m_session.AppTitle);
            return;
        }
        if (!DoesTableExist(QStringLiteral("User"), connection)) {
            CreateUser(connection);
            m_session.UserTableCreated = true;
        }
        const QString name = ProperCase(ui->tbFirstName->text());
        ui->tbFirstName->setText(name);
        // Continue may come without the name box being left: the quick log-in must check
        // against this name's password, not the one fetched for an earlier name.
        if (name != m_fetchedFor) {
            GetPWD();
            m_fetchedFor = name;
        }

        // The password is checked once per log-in, on the worker: the quick check's result when it
        // ran for this text, else a check made now.
        const QString typed = ui->tbPassword->text();
        const std::optional<PasswordVerdict> verdict = m_storedPassword.verdict(typed);
        if (ValidateUser(m_session, connection, name, typed, verdict ? &*verdict : nullptr)) {
            LogInUser(connection, m_session.CurrentUserID, GetComputerNameText());
            SetMainCaption(m_session, parentWidget());
            if (m_session.RememberUserID == 1) {
                m_session.RememberedUserID = m_session.CurrentUserID;
                WriteRegistryPreferences(m_session);
            }
            accept();
            return;
        }
        platform::MsgBox(QStringLiteral("Please Verify Your User ID And Password.") + CrLf + CrLf +
                             QStringLiteral("Remember the Password is case sensitive"),
                         mb::Information, m_session.AppTitle);
        // What is typed next is the password again (or a name): it goes into its box, not to
        // Continue.
        ui->tbPassword->setFocus(Qt::OtherFocusReason);
        ui->tbPassword->selectAll();
        dropConnection();
    });
    if (!ran) {
        // Not logged in after all: the attempt failed part way.
        m_session.CurrentUserID.clear();
        dropConnection();
    }
}

LongWorkNotice forLogin::workNotice() {
    return [this](const QString& words) { showWork(words); };
}

void forLogin::showWork(const QString& words) {
    ui->lblWork->setText(words);
    ui->lblWork->setVisible(!words.isEmpty());
    if (words.isEmpty())
        return;
    // The window grows to show the words whole, and is painted now: the work that follows keeps its
    // thread until it ends.
    layout()->activate();
    if (height() < sizeHint().height())
        resize(width(), sizeHint().height());
    repaint();
}

void forLogin::dropConnection() {
    m_session.connection().close();
}

void forLogin::comExit_Click() {
    m_session.CurrentUserID.clear();
    QDialog::reject();
}

void forLogin::reject() {
    comExit_Click();
}

void forLogin::tellDatabaseProblem(const DatabaseCheck& check) {
    const QString text = DatabaseProblemMessage(check, DatabaseFilePath());
    if (!DatabaseProblemOffersRestore(check.problem)) {
        platform::MsgBox(text, mb::Information, m_session.AppTitle);
        return;
    }
    if (platform::MsgBox(text, mb::YesNo | mb::Exclamation, m_session.AppTitle) == mb::IdYes)
        butDBUtilities_Click();
}

void forLogin::butDBUtilities_Click() {
    // While the utilities have the file, nothing here may open the shared connection on it.
    m_inUtilities = true;
    HandleErrors(QStringLiteral("butDBUtilities_Click"), [&] {
        if (m_databaseUtilities)
            m_databaseUtilities(m_session, this, QStringLiteral("Active"));
    });
    m_inUtilities = false;
    // The file may have been replaced: the stored password is fetched again, and its key is new.
    m_fetchedFor.clear();
    prepareKey();
    // Back to where a log-in starts: the user name, in this window made active again.
    activateWindow();
    FocusControl(this, ui->tbFirstName);
}

void forLogin::prepareKey() {
    m_keyStarted = true;
    if (!m_keyReady.isRunning())
        m_keyReady.setFuture(PrepareDatabaseKey());
}

void forLogin::waitForKey() {
    if (!m_keyReady.isRunning())
        return;
    QEventLoop loop;
    connect(&m_keyReady, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    if (m_keyReady.isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void forLogin::butHelp_Click() {
    OpenHowToFolder();
    QTimer::singleShot(HelpDelayMs, this, [] {
        try {
            ShellOpenDocument(WorkOutInstallFolder() + QStringLiteral("How-To PDFs/Initial Setup.PDF"),
                              false);
        } catch (...) {
            // Ignored: the guide is a convenience, and the folder it lives in is open already, so the
            // user sees what there is.
        }
    });
}
