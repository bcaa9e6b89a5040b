/*
 * Runs the account window. The first show reads the row named by fUserID and so decides between
 * creating and editing; Save passes through validate() and then save(), and Delete asks, looks for
 * a log-in of that user and removes the account. m_read keeps the row as it was read, so that
 * SaveUserAccount can tell what was changed here from what was changed elsewhere. The opener must
 * set fUserID and fPassword before the first show, because Form_Load runs only once. After a save
 * of the session's own account the session's user fields are read again from the database.
 */
#include "forSetupUser.h"
#include "ui_forSetupUser.h"

#include "LoginRoutines.h"
#include "PasswordHash.h"

#include "platform/system/Conversions.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/UserAccounts.h"
#include "windowkit/SaveQuestions.h"

#include <QPushButton>

using platform::Error;
namespace mb = platform::mb;

namespace {
// A notice captioned with the program's title.
void notice(const SessionState& session, const QString& text) {
    platform::MsgBox(text, mb::Information, session.AppTitle);
}
} // namespace

forSetupUser::forSetupUser(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::forSetupUser>()) {
    ui->setupUi(this);
    for (QLineEdit* box :
         {ui->tbUserID, ui->tbFirstName, ui->tbLastName, ui->tbCurrent, ui->tbNew, ui->tbConfirm})
        SelectTextOnFocus(box);
    connect(ui->comSave, &QPushButton::clicked, this, &forSetupUser::comSave_Click);
    connect(ui->comDelete, &QPushButton::clicked, this, &forSetupUser::comDelete_Click);
    connect(ui->comCancel, &QPushButton::clicked, this, &QDialog::reject);
}

forSetupUser::~forSetupUser() = default;

// Loading waits for the first show because the opener sets fUserID and fPassword after
// construction. A window can be shown again, for instance when it is restored, and m_loaded keeps
// that from overwriting what the user has typed.
void forSetupUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void forSetupUser::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        // The account as it is stored now: its Save writes only what this window changes.
        m_read = ReadUserAccount(m_session.connection(), fUserID);
        // An empty fUserID takes this branch too, as no row is found for it.
        if (!m_read) {
            m_isNewUser = true;
            // Only New is filled in advance. The user still has to repeat the password in Confirm,
            // since validate() compares the two boxes.
            ui->tbNew->setText(fPassword);
            fPassword.clear();
            ui->tbUserID->setEnabled(true);
            // A new account has no stored password that Current could be checked against.
            SetControlsEnablePropertySub(ui->tbCurrent, false);
            ui->comDelete->setEnabled(false);
        } else {
            m_isNewUser = false;
            fPassword.clear(); // an existing account's password is checked against the stored one
            ui->tbFirstName->setText(m_read->firstName);
            ui->tbLastName->setText(m_read->lastName);
            SetControlsEnablePropertySub(ui->tbUserID, false);
            ui->comDelete->setEnabled(fUserID != m_session.CurrentUserID);
        }
        ui->tbUserID->setText(fUserID);
        // The focus goes to the first box still to be filled: the user ID for a new account
        // without a name, otherwise the first name, as the ID is then already in its box.
        FocusControl(this, m_isNewUser && fUserID.isEmpty() ? ui->tbUserID : ui->tbFirstName);
    });
}

// The checks run in order and the first that fails shows its notice, places the focus and ends the
// run, so the user sees one message at a time. A new account returns before the checks that
// involve Current.
bool forSetupUser::validate() {
    if (ui->tbUserID->text().trimmed().isEmpty()) {
        notice(m_session, QStringLiteral("Please enter a UserID"));
        FocusControl(this, ui->tbUserID);
        return false;
    }
    // An existing account's ID cannot be typed here, so only a new one is tested.
    if (m_isNewUser && HasHiddenCharacters(ui->tbUserID->text())) {
        notice(m_session,
               QStringLiteral("The UserID may hold only characters that are shown as typed: no tabs, line ") +
                   QStringLiteral(
                       "breaks or invisible marks that change how text is shown. Please type it again."));
        FocusControl(this, ui->tbUserID);
        return false;
    }
    if (m_isNewUser) {
        // Blankness is judged without surrounding spaces, equality on the text exactly as typed:
        // two boxes with only spaces are refused, and so are "abc" and "abc ".
        if (ui->tbNew->text().trimmed().isEmpty() || ui->tbNew->text() != ui->tbConfirm->text()) {
            notice(m_session, QStringLiteral("You must enter the same non-blank password ") +
                                  QStringLiteral("in the New and Confirm fields"));
            FocusControl(this, ui->tbNew);
            return false;
        }
        return true;
    }
    if (ui->tbCurrent->text().trimmed().isEmpty()) {
        // Names only: the password stays as it is.
        ui->tbNew->clear();
        // save() hashes whatever New holds, so both boxes are emptied here; otherwise a password
        // typed without the current one would be stored.
        ui->tbConfirm->clear();
        return true;
    }
    // The check goes to the stored password at the time of Save, not to the row read when the
    // window opened.
    if (!UserPasswordMatches(m_session.connection(), fUserID, ui->tbCurrent->text())) {
        notice(m_session, QStringLiteral("Invalid Current Password - Please Re-Enter"));
        FocusControl(this, ui->tbCurrent);
        return false;
    }
    // Two empty boxes are equal and pass this test; the blank test below refuses them.
    if (ui->tbNew->text() != ui->tbConfirm->text()) {
        notice(m_session, QStringLiteral("The New And Confirm Passwords Do Not Match - Please Verify"));
        FocusControl(this, ui->tbNew);
        return false;
    }
    if (ui->tbNew->text().trimmed().isEmpty()) {
        notice(m_session, QStringLiteral("You may not enter a new blank password"));
        FocusControl(this, ui->tbNew);
        return false;
    }
    return true;
}

// Call only after validate() has returned true: it relies on the password boxes having been
// checked or cleared there.
bool forSetupUser::save() {
    Connection& connection = m_session.connection();
    // Empty only for a change of names alone, since validate() lets no blank password through for
    // a new account or a password change.
    const QString newPassword = ui->tbNew->text().trimmed();
    UserAccount mine;
    mine.userID = ProperCase(ui->tbUserID->text());
    mine.firstName = ui->tbFirstName->text();
    mine.lastName = ui->tbLastName->text();
    // Hashing takes a moment; it is done before the row is locked for writing.
    mine.passwordHash = newPassword.isEmpty() ? QString() : HashPassword(newPassword);
    // A new account passes no earlier row, which marks it as one to add; an existing one passes
    // m_read as the basis for finding conflicts with another screen.
    const rowmerge::Saved saved = SaveUserAccount(
        connection, m_isNewUser ? std::nullopt : m_read, mine,
        rowmerge::WindowQuestions(QStringLiteral("This user"), m_session.AppTitle),
        [this](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
            // When the user takes the other screen's values, the name boxes are brought into line
            // with them, so that the window does not go on showing names that were given up.
            if (answer != rowmerge::ConflictAnswer::TakeTheirs)
                return;
            for (const rowmerge::FieldConflict& c : conflicts) {
                if (c.column == QLatin1String("FirstName"))
                    ui->tbFirstName->setText(c.theirsValue.toString());
                else if (c.column == QLatin1String("LastName"))
                    ui->tbLastName->setText(c.theirsValue.toString());
            }
        });
    if (!saved.stored())
        return false;

    // The logged-in user's own account, or the first account of the database, which logs in.
    if (fUserID == m_session.CurrentUserID || m_session.CurrentUserID.isEmpty()) {
        // Looked up by the ID just saved, not by fUserID, which is still empty when the first
        // account is typed in from nothing. The stored row also supplies the key and any values
        // taken from another screen.
        if (const auto stored = ReadUserAccount(connection, mine.userID)) {
            m_session.CurrentUserKey = stored->id;
            m_session.CurrentUserID = stored->userID;
            m_session.CurrentUserFirstName = stored->firstName;
            m_session.CurrentUserLastName = stored->lastName;
        }
    }
    return true;
}

void forSetupUser::comSave_Click() {
    HandleErrors(QStringLiteral("comSave_Click"), [&] {
        if (!validate())
            return;
        // The window closes only when the account was stored; otherwise it stays open with the
        // entries for another try.
        if (save())
            accept();
    });
}

void forSetupUser::comDelete_Click() {
    HandleErrors(QStringLiteral("comDelete_Click"), [&] {
        // No is the default button, so pressing Enter by habit deletes nothing.
        if (platform::MsgBox(QStringLiteral("Delete This User?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle) != mb::IdYes)
            return;
        // Form_Load already disables the button in this case; the test is repeated here so that
        // the rule does not depend on the state of the button.
        if (fUserID == m_session.CurrentUserID) {
            notice(m_session, QStringLiteral("You are not allowed to delete the user you are logged in as."));
            return;
        }
        Connection& connection = m_session.connection();
        {
            // A row in Login means the user is logged in somewhere. That only calls for a second
            // question, built from the first row found; the user may still go on with the removal.
            Recordset login(connection, QStringLiteral("Select * From Login Where UserID = ?"), {fUserID});
            if (!login.eof()) {
                const QString where = NullToString(login.value(QStringLiteral("ComputerName")));
                const auto since = conv::toDateTime(login.value(QStringLiteral("DateEntered")));
                const QString question = QStringLiteral("Warning - This user is currently logged in on ") +
                                         where + QStringLiteral(" since ") +
                                         (since ? conv::generalDate(*since) : QString()) +
                                         QStringLiteral(".  Continue?");
                if (platform::MsgBox(question, mb::YesNo | mb::Question | mb::DefaultButton2,
                                     m_session.AppTitle) != mb::IdYes)
                    return;
            }
            // The recordset is closed and leaves its scope before the removal, so no read is open
            // on the connection while the account is changed.
            CloseRecordset(login);
        }
        // Removed on another screen already: nothing more to do.
        RemoveUserAccount(connection, fUserID);
        accept();
    });
}
