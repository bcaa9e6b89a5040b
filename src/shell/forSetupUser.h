#pragma once

#include "services/UserAccounts.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class Session;

namespace Ui {
class forSetupUser;
}

// "Setup User": creates a log-in account, changes an account's names and password, or removes an
// account (it stays in [User] with Active 0). The opener sets fUserID (and, for a new account,
// fPassword) before showing it; the account is read when the window is first shown.
class forSetupUser : public QDialog {
    Q_OBJECT

public:
    explicit forSetupUser(Session& session, QWidget* parent = nullptr);
    ~forSetupUser() override;

    // The account to edit; "" or a name no [User] row has means a new account.
    QString fUserID;
    // For a new account only: a password put into "New" in advance (the first account at log-in).
    // An existing account's "Current" is checked against its stored password, which no window holds.
    QString fPassword;

    bool IsNewUser() const { return m_isNewUser; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void comSave_Click();
    void comDelete_Click();
    // The checks of Save; false (with the box shown and the focus placed) when nothing may be saved.
    bool validate();
    // Stores the account; false when the user chose to save nothing.
    bool save();

    Session& m_session;

    std::unique_ptr<Ui::forSetupUser> ui;
    bool m_isNewUser = true;
    std::optional<UserAccount> m_read; // the account as the window read it
    bool m_loaded = false;
};
