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
//   "codetables/CodeListBox.h"); give it the dynamic property "systemType" (the list, for instance
//   "Ethnic"). Or construct one in code and call setSystemType().
// - Name the column it edits (setColumn): the box then holds at most what that column holds, and
//   never more than a code holds, so that what the record stores, what the box shows and what the
//   list gets are the same text. Typing beyond is refused with the tip every full box gives.
// - Hand it the window's session (setSession) before it is filled or checked.
// - Fill it with reload(text): the live codes of the list, showing `text`. A value the record holds,
//   loaded from it, is shown with showHeld().
// - Leaving it (any press in the program outside the box, Tab, an access key; see
//   platform/ui/LeaveCheck.h) runs the check, and so does every save that stores it:
//   a blank text is accepted, and so is the value the record holds while it stands (a code removed
//   from the list since is not asked about again); the text is upper-cased; a live code of the list
//   is accepted; an unknown one is added to the list after the question
//   "'X' was not found.  Quick Add" (asked when "Confirm Quick Add" is on); a code removed from the
//   list is named as such and made live again only when the person answers Yes. Yes refills the box
//   and keeps the typed text; No keeps the focus in the box and the leave does not happen. The caret
//   and the selection stay where the person left them.
// - A command that acts without taking the focus (a menu item, a toolbar button, a button pressed
//   by its access key) first calls CodeListBox::checkFocused() and stops when it returns false.
//
// The box never completes a typed text and never inserts typed texts among its items; it offers
// only the codes it can hold whole.
// The question asked about a typed code that was removed from its list, after "'" + code + "' ".
inline const QString RemovedCodeQuestion =
    QStringLiteral("was removed from the list.  Put it back in the list?");

class CodeListBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString systemType READ systemType WRITE setSystemType)
    Q_PROPERTY(bool upperCaseOnLeave READ upperCaseOnLeave WRITE setUpperCaseOnLeave)

public:
    explicit CodeListBox(QWidget* parent = nullptr);
    explicit CodeListBox(const QString& systemType, QWidget* parent = nullptr);
    ~CodeListBox() override;

    // The code list (CodeTable.SystemType) the box offers and checks against.
    QString systemType() const { return m_systemType; }
    void setSystemType(const QString& systemType) { m_systemType = systemType; }
    // Upper-case the text when the box is left (on by default).
    bool upperCaseOnLeave() const { return m_upperCase; }
    void setUpperCaseOnLeave(bool on) { m_upperCase = on; }
    // The table column the box edits: it holds at most what the column holds, and no more than a
    // code (CodeTable.Code) holds; without a column, what a code holds.
    void setColumn(const QString& table, const QString& column);
    // The characters the box holds.
    int holds() const;
    // Shows a value the record holds (loaded from it): the check does not ask about it while the box
    // shows it, even when its code has left the list since.
    void showHeld(const QString& text);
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
    // The check itself: the typed text is a code of the list, or one quick-added when the person
    // agrees; `asked` tells whether a box was shown.
    bool acceptTypedCode(bool& asked);
    // The check with its failures reported, guarded against running inside itself.
    bool acceptTypedCodeReporting(bool& asked);
    Session& workingSession() const;

    // Changes the box's text as the program's own step (an upper-casing, a refill): the value held
    // stays, and the person's caret and selection with it.
    void keepingPlace(const std::function<void()>& change);

    QString m_systemType;
    bool m_upperCase = true;
    int m_columnSize = 0;
    QString m_held;
    bool m_programStep = false;
    bool m_typing = false;
    Session* m_session = nullptr;
    platform::db::Connection* m_connection = nullptr;
    CodeAdder m_adder;
};
