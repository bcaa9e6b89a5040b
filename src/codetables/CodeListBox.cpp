#include "CodeListBox.h"

#include "codetables/CodeListFill.h"
#include "codetables/data/CodeTableService.h"

#include "core/services/ErrorHandler.h"
#include "core/services/Session.h"
#include "platform/system/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"

namespace mb = platform::mb;

CodeListBox::CodeListBox(QWidget* parent) : QComboBox(parent) {
    setUp();
    platform::LeaveCheck::watch(this, [this](bool& asked) { return runCheckTrapped(asked); });
}

CodeListBox::CodeListBox(const QString& systemType, QWidget* parent) : CodeListBox(parent) {
    m_systemType = systemType;
}

void CodeListBox::setUp() {
    if (!isEditable())
        setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    if (completer())
        setCompleter(nullptr);
}

void CodeListBox::showEvent(QShowEvent* event) {
    // A form may have changed the box after construction (setEditable, setLineEdit).
    setUp();
    QComboBox::showEvent(event);
}

Session& CodeListBox::workingSession() const {
    // A box a .ui file makes exists before its window can hand it a session; until then (and in a
    // box made on its own) it works in the session in use.
    return m_session ? *m_session : session();
}

platform::db::Connection& CodeListBox::connection() const {
    return m_connection ? *m_connection : workingSession().connection();
}

QString CodeListBox::checkName() const {
    return objectName() + QStringLiteral("_Validate");
}

void CodeListBox::reload(const QString& text) {
    LoadcombBox(connection(), this, m_systemType, false, text);
}

bool CodeListBox::checkEntry() {
    return platform::LeaveCheck::run(this);
}

bool CodeListBox::runCheckTrapped(bool& asked) {
    bool accepted = true;
    // A failure is reported under the box's name and lets the focus go.
    HandleErrors(checkName(), workingSession().AppTitle, [&] { accepted = runCheck(asked); });
    return accepted;
}

bool CodeListBox::runCheck(bool& asked) {
    QString text = currentText().trimmed();
    if (text.isEmpty())
        return true;
    if (m_systemType.isEmpty())
        throw platform::Error(platform::ProgramError, QStringLiteral("The code-list box has no code list."));
    if (m_cut)
        text = text.left(CodeCutLength);
    if (m_upperCase)
        text = text.toUpper();
    if (text != currentText())
        setEditText(text);

    const Session& working = workingSession();
    platform::db::Connection& db = connection();
    QString code = text;
    bool valid = false;
    // A failed check is reported and taken as a code the list lacks.
    HandleErrors(QStringLiteral("IsValidCode"), CodeListErrorTitle,
                 [&] { valid = CodeTables().IsValidCode(db, m_systemType, code); });
    if (valid)
        return true;

    // A code that its column cannot hold is refused here, before anything is asked.
    const int size = CodeTables().CodeSize(db);
    if (size > 0 && text.size() > size) {
        asked = true;
        platform::MsgBox(QStringLiteral("'") + text +
                             QStringLiteral("' is too long for a code: a code may have at most ") +
                             QString::number(size) + QStringLiteral(" characters."),
                         mb::Information, working.AppTitle);
        return false;
    }

    int answer = mb::IdYes;
    if (working.PrefConfirmQuickAdd == 1) {
        asked = true;
        answer = platform::dialogs().messageBox(QStringLiteral("'") + text +
                                                    QStringLiteral("' was not found.  Quick Add"),
                                                mb::YesNo | mb::Question, working.AppTitle);
    }
    if (answer != mb::IdYes)
        return false;

    QString newCode = text;
    QString description = text;
    bool added = false;
    if (m_adder) {
        added = m_adder(db, m_systemType, newCode, description);
    } else {
        HandleErrors(QStringLiteral("QuickAddCode"), CodeListErrorTitle, [&] {
            try {
                added = CodeTables().QuickAddCode(db, m_systemType, newCode, description);
            } catch (const platform::Error& e) {
                if (e.number() != platform::ValidationError)
                    throw;
                // A code or description too long for its column: a notice, and nothing added.
                platform::MsgBox(e.description(), mb::Information, working.AppTitle);
            }
        });
    }
    LoadcombBox(db, this, m_systemType, false, text);
    if (added)
        emit codeAdded(newCode);
    return true;
}
