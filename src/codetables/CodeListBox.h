#pragma once

#include "platform/ui/LeaveCheck.h"

#include <QComboBox>
#include <QString>
#include <functional>

class Session;
namespace platform::db {
class Connection;
}

// The code-list box: an editable drop-down that offers the live codes of one code list and checks
// what is typed when the user leaves it.
//
// Use:
// - In a .ui file, place a QComboBox and promote it to CodeListBox (header
//   "codetables/CodeListBox.h"); give it the dynamic properties "systemType" (the list, for
//   instance "Ethnic") and, where the column takes only 30 characters, "cutToCodeSize" = true. Or
//   construct one in code and call setSystemType().
// - Hand it the window's session (setSession) before it is filled or checked.
// - Fill it with reload(text): the live codes of the list, showing `text`.
// - Leaving it (a click on another control of the same window, Tab, an access key; see
//   platform/ui/LeaveCheck.h) runs the check:
//   a blank text is accepted; the text is upper-cased (and cut to 30 characters when asked); a live
//   code of the list is accepted; an unknown one is added to the list after the question
//   "'X' was not found.  Quick Add" (asked when "Confirm Quick Add" is on): Yes adds it, refills
//   the box and keeps the typed text; No keeps the focus in the box and the leave does not happen.
// - A command that acts without taking the focus (a menu item, a toolbar button, a button pressed
//   by its access key) first calls CodeListBox::checkFocused() and stops when it returns false.
//
// The box never completes a typed text and never inserts typed texts among its items.
class CodeListBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString systemType READ systemType WRITE setSystemType)
    Q_PROPERTY(bool upperCaseOnLeave READ upperCaseOnLeave WRITE setUpperCaseOnLeave)
    Q_PROPERTY(bool cutToCodeSize READ cutToCodeSize WRITE setCutToCodeSize)

public:
    // The length of the cut that cutToCodeSize asks for.
    static constexpr int CodeCutLength = 30;

    explicit CodeListBox(QWidget* parent = nullptr);
    explicit CodeListBox(const QString& systemType, QWidget* parent = nullptr);

    // The code list (CodeTable.SystemType) the box offers and checks against.
    QString systemType() const { return m_systemType; }
    void setSystemType(const QString& systemType) { m_systemType = systemType; }
    // Upper-case the text when the box is left (on by default).
    bool upperCaseOnLeave() const { return m_upperCase; }
    void setUpperCaseOnLeave(bool on) { m_upperCase = on; }
    // Cut the text to its first 30 characters when the box is left (off by default).
    bool cutToCodeSize() const { return m_cut; }
    void setCutToCodeSize(bool on) { m_cut = on; }
    // The session the box works in: the title of its boxes, the "Confirm Quick Add" preference and
    // the connection (unless setConnection names another). The window that sets the box up hands
    // it its own session.
    void setSession(Session& session) { m_session = &session; }
    // The connection it fills and checks on: its session's unless one is set here.
    void setConnection(platform::db::Connection* connection) { m_connection = connection; }
    platform::db::Connection& connection() const;

    // How a typed code the list lacks is added: by default the code-table service's quick add. A
    // list whose codes carry answers of every person (the check-lists) adds through its own route.
    // The adder gets the typed code and description, leaves the stored forms in them and returns
    // whether the code is a live code of the list afterwards.
    using CodeAdder = std::function<bool(platform::db::Connection& connection, const QString& systemType,
                                         QString& code, QString& description)>;
    void setCodeAdder(CodeAdder adder) { m_adder = std::move(adder); }

    // Fills the box with the live codes of its list and shows `text`. Failures are reported.
    void reload(const QString& text);
    // The same, keeping the text shown.
    void reload() { reload(currentText()); }

    // Runs the leave check now. False when the user answered No (the focus is put back into the
    // box): the caller's command must then not act. A failure is reported and accepts the text.
    bool checkEntry();
    // Runs the leave check of the control that holds the keyboard focus (a code-list box or any
    // other control with a leave check), if one does; true when none does or it accepts.
    static bool checkFocused() { return platform::LeaveCheck::checkFocused(); }

    // The name under which the check reports its failures: objectName() + "_Validate".
    QString checkName() const;

signals:
    // A typed code was quick-added; `code` is the form it was stored in.
    void codeAdded(const QString& code);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    // The check itself; `asked` tells whether a box was shown.
    bool runCheck(bool& asked);
    // The check with its failures reported, guarded against running inside itself.
    bool runCheckTrapped(bool& asked);
    Session& workingSession() const;

    QString m_systemType;
    bool m_upperCase = true;
    bool m_cut = false;
    Session* m_session = nullptr;
    platform::db::Connection* m_connection = nullptr;
    CodeAdder m_adder;
};
