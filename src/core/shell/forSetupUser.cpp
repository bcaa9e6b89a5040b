/*
 * Creates, edits or deactivates one account of the User table, the one named by fUserID. fUserID
 * and fPassword have to be set before the dialog is first shown, because Form_Load() runs then and
 * decides from the table whether the account is new. That decision, m_isNewUser, steers both
 * validate() and save(). Save and Delete close the dialog as accepted once their work is done;
 * after a refusal it stays open.
 */
#include "forSetupUser.h"
#include "ui_forSetupUser.h"

#include "LoginRoutines.h"
#include "PasswordHash.h"

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"
#include "core/services/JetUtilities.h"
#include "platform/database/RowChanges.h"
#include "platform/system/Conversions.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"

#include <QPushButton>

using platform::Error;
using platform::db::LockType;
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

// Defined here because the unique_ptr needs the complete Ui::forSetupUser to delete it, and
// ui_forSetupUser.h is included in this file.
forSetupUser::~forSetupUser() = default;

void forSetupUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; loading once keeps what the user has
    // typed meanwhile. The flag is set before the load, so a failed load is not repeated either.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void forSetupUser::Form_Load() {
    HandleErrors(QStringLiteral("Form_Load"), [&] {
        Recordset user(m_session.connection(), QStringLiteral("Select * From [User] Where UserID = ?"),
                       {fUserID});
        // The query does not look at Active, so a deactivated account is found here and opens as
        // an existing one.
        if (user.eof()) {
            m_isNewUser = true;
            // The password handed in fills New, which leaves Confirm for the user to type; the
            // member is then emptied, so the box holds the text from here on.
            ui->tbNew->setText(fPassword);
            fPassword.clear();
            ui->tbUserID->setEnabled(true);
            SetControlsEnablePropertySub(ui->tbCurrent, false);
            ui->comDelete->setEnabled(false);
        } else {
            m_isNewUser = false;
            fPassword.clear(); // an existing account's password is checked against the stored one
            ui->tbFirstName->setText(NullToString(user.value(QStringLiteral("FirstName"))));
            ui->tbLastName->setText(NullToString(user.value(QStringLiteral("LastName"))));
            SetControlsEnablePropertySub(ui->tbUserID, false);
            ui->comDelete->setEnabled(fUserID != m_session.CurrentUserID);
        }
        ui->tbUserID->setText(fUserID);
        CloseRecordset(user);
        // The cursor goes to the UserID box only for a new account without a name; a new account
        // whose fUserID is filled in starts at the first name, as an existing one does.
        FocusControl(this, m_isNewUser && fUserID.isEmpty() ? ui->tbUserID : ui->tbFirstName);
    });
}

// Returns true when save() may run. The first failed check shows its notice, puts the cursor in
// the box concerned and ends the checks, so the user sees one problem at a time.
bool forSetupUser::validate() {
    if (ui->tbUserID->text().trimmed().isEmpty()) {
        notice(m_session, QStringLiteral("Please enter a UserID"));
        FocusControl(this, ui->tbUserID);
        return false;
    }
    // Checked for new accounts only: the UserID box of an existing one is disabled, so its user
    // could not correct the name and could never save.
    if (m_isNewUser && HasHiddenCharacters(ui->tbUserID->text())) {
        notice(m_session,
               QStringLiteral("The UserID may hold only characters that are shown as typed: no tabs, line ") +
                   QStringLiteral(
                       "breaks or invisible marks that change how text is shown. Please type it again."));
        FocusControl(this, ui->tbUserID);
        return false;
    }
    if (m_isNewUser) {
        // The boxes are compared as typed, while save() hashes the trimmed text: "abc" and "abc "
        // are refused here although both would be stored alike.
        if (ui->tbNew->text().trimmed().isEmpty() || ui->tbNew->text() != ui->tbConfirm->text()) {
            notice(m_session, QStringLiteral("You must enter the same non-blank password ") +
                                  QStringLiteral("in the New and Confirm fields"));
            FocusControl(this, ui->tbNew);
            return false;
        }
        return true;
    }
    // Clearing both boxes is what keeps the password: save() then makes no hash and leaves the
    // column alone. Without it, text in New would become the password although the current one was
    // never checked.
    if (ui->tbCurrent->text().trimmed().isEmpty()) {
        // Names only: the password stays as it is.
        ui->tbNew->clear();
        ui->tbConfirm->clear();
        return true;
    }
    if (!UserPasswordMatches(m_session.connection(), fUserID, ui->tbCurrent->text())) {
        notice(m_session, QStringLiteral("Invalid Current Password - Please Re-Enter"));
        FocusControl(this, ui->tbCurrent);
        return false;
    }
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

// Relies on validate() having returned true just before: an empty New box is taken as "keep the
// password", which is right only for an existing account.
void forSetupUser::save() {
    Connection& connection = m_session.connection();
    const QString newPassword = ui->tbNew->text().trimmed();
    // Hashing takes a moment; it is done before the row is locked for writing.
    const QString hash = newPassword.isEmpty() ? QString() : HashPassword(newPassword);

    Recordset user(connection, QStringLiteral("Select * From [User] Where UserID = ?"), {fUserID},
                   LockType::Pessimistic);
    if (m_isNewUser) {
        user.addNew();
        // The account is not linked to a person yet; NewPeopleID is -1.
        user[QStringLiteral("PeopleID")] = NewPeopleID;
    }
    user[QStringLiteral("UserID")] = ProperCase(ui->tbUserID->text());
    user[QStringLiteral("FirstName")] = ui->tbFirstName->text().trimmed();
    user[QStringLiteral("LastName")] = ui->tbLastName->text().trimmed();
    if (!hash.isEmpty())
        user[QStringLiteral("Password")] = hash;
    // Saving also brings back a deactivated account, since comDelete_Click() only sets this column
    // to 0.
    user[QStringLiteral("Active")] = 1;
    // An account saved as it was is not written again.
    platform::db::UpdateIfChanged(user);

    // The logged-in user's own account, or the first account of the database, which logs in.
    if (fUserID == m_session.CurrentUserID || m_session.CurrentUserID.isEmpty()) {
        // Read back from the row and not from the boxes, so that the session holds the values as
        // stored: the UserID went through ProperCase() and the names were trimmed. The key exists
        // only in the row.
        m_session.CurrentUserKey = user.value(QStringLiteral("ID")).toInt();
        m_session.CurrentUserID = user.value(QStringLiteral("UserID")).toString();
        m_session.CurrentUserFirstName = NullToString(user.value(QStringLiteral("FirstName")));
        m_session.CurrentUserLastName = NullToString(user.value(QStringLiteral("LastName")));
    }
}

void forSetupUser::comSave_Click() {
    HandleErrors(QStringLiteral("comSave_Click"), [&] {
        if (!validate())
            return;
        // An error raised in save() skips accept(), so the dialog is not closed as if the account
        // had been stored.
        save();
        accept();
    });
}

void forSetupUser::comDelete_Click() {
    HandleErrors(QStringLiteral("comDelete_Click"), [&] {
        if (platform::MsgBox(QStringLiteral("Delete This User?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle) != mb::IdYes)
            return;
        // Form_Load() disables the button for this account by the user logged in at that time;
        // this compares again at the moment of the click.
        if (fUserID == m_session.CurrentUserID) {
            notice(m_session, QStringLiteral("You are not allowed to delete the user you are logged in as."));
            return;
        }
        Connection& connection = m_session.connection();
        {
            // The inner block ends the recordset's life before the Delete on the same table below.
            // If several rows match, the question shows the first one only.
            Recordset login(connection, QStringLiteral("Select * From Login Where UserID = ?"), {fUserID});
            if (!login.eof()) {
                const QString where = NullToString(login.value(QStringLiteral("ComputerName")));
                // Empty when the stored value gives no date; the question then shows nothing after
                // "since".
                const auto since = conv::toDateTime(login.value(QStringLiteral("DateEntered")));
                const QString question = QStringLiteral("Warning - This user is currently logged in on ") +
                                         where + QStringLiteral(" since ") +
                                         (since ? conv::generalDate(*since) : QString()) +
                                         QStringLiteral(".  Continue?");
                if (platform::MsgBox(question, mb::YesNo | mb::Question | mb::DefaultButton2,
                                     m_session.AppTitle) != mb::IdYes)
                    return;
            }
            CloseRecordset(login);
        }
        // No build makes InUse; where a database has it, the user's rows go too.
        if (DoesTableExist(QStringLiteral("InUse"), connection))
            connection.execute(QStringLiteral("Delete From InUse Where UserID = ?"), {fUserID});
        connection.execute(QStringLiteral("Delete From Login Where UserID = ?"), {fUserID});
        // The account row stays and is only marked inactive, so its ID and names are kept, while
        // the Login rows are really removed.
        connection.execute(QStringLiteral("Update [User] Set Active = 0 Where UserID = ?"), {fUserID});
        accept();
    });
}
