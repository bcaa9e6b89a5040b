#include "CodeListBox.h"

#include "codetables/CodeListFill.h"
#include "codetables/data/CodeTableService.h"

#include "platform/system/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/TypingPlace.h"
#include "schema/TableDefinitions.h"
#include "services/ErrorHandler.h"
#include "services/Session.h"

#include <QLineEdit>

namespace mb = platform::mb;

namespace {

constexpr const char* WatchedProperty = "kvCodeListBoxLine";

// What a code holds: the most any code-list box takes.
int codeLength() {
    return schema::columnSize(QStringLiteral("CodeTable"), QStringLiteral("Code"));
}

} // namespace

CodeListBox::CodeListBox(QWidget* parent) : QComboBox(parent) {
    setUp();
    platform::LeaveCheck::watch(this, [this](bool& asked) { return acceptTypedCodeReporting(asked); });
}

CodeListBox::CodeListBox(const QString& systemType, QWidget* parent) : CodeListBox(parent) {
    m_systemType = systemType;
}

// The box leaves the leave check before any part of it is freed: its check uses it whole.
CodeListBox::~CodeListBox() {
    platform::LeaveCheck::unwatch(this);
}

void CodeListBox::setUp() {
    if (!isEditable())
        setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    if (completer())
        setCompleter(nullptr);
    QLineEdit* line = lineEdit();
    line->setMaxLength(holds());
    if (line->property(WatchedProperty).toBool())
        return;
    line->setProperty(WatchedProperty, true);
    // A text the program puts in (a row cleared, another value shown) ends the value held; what the
    // person types is compared with it when the box is left.
    connect(line, &QLineEdit::textEdited, this, [this] { m_typing = true; });
    connect(line, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_typing) {
            m_typing = false;
            return;
        }
        if (!m_programStep && text.trimmed().compare(m_held, Qt::CaseInsensitive) != 0)
            m_held.clear();
    });
}

void CodeListBox::showEvent(QShowEvent* event) {
    // A form may have changed the box after construction (setEditable, setLineEdit).
    setUp();
    QComboBox::showEvent(event);
}

void CodeListBox::setColumn(const QString& table, const QString& column) {
    m_columnSize = schema::columnSize(table, column);
    lineEdit()->setMaxLength(holds());
}

int CodeListBox::holds() const {
    const int code = codeLength();
    return m_columnSize > 0 && m_columnSize < code ? m_columnSize : code;
}

void CodeListBox::showHeld(const QString& text) {
    m_held = text.trimmed();
    setCurrentText(text);
}

void CodeListBox::keepingPlace(const std::function<void()>& change) {
    const platform::TypingPlace place = platform::TypingPlace::of(this);
    const bool before = m_programStep;
    m_programStep = true;
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{m_programStep, before};
    change();
    place.restore();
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
    keepingPlace([&] { LoadcombBox(connection(), this, m_systemType, false, text); });
}

bool CodeListBox::checkEntry() {
    return platform::LeaveCheck::run(this);
}

bool CodeListBox::acceptTypedCodeReporting(bool& asked) {
    bool accepted = true;
    // A failure is reported under the box's name and lets the focus go.
    HandleErrors(checkName(), workingSession().AppTitle, [&] { accepted = acceptTypedCode(asked); });
    return accepted;
}

bool CodeListBox::acceptTypedCode(bool& asked) {
    QString text = currentText().trimmed();
    if (text.isEmpty())
        return true;
    // What the record holds, left as it stands, is not asked about: only what the person changed.
    if (!m_held.isEmpty() && text.compare(m_held, Qt::CaseInsensitive) == 0)
        return true;
    if (m_systemType.isEmpty())
        throw platform::Error(platform::ProgramError, QStringLiteral("The code-list box has no code list."));
    if (m_upperCase)
        text = text.toUpper();
    if (text != currentText())
        keepingPlace([&] { setEditText(text); });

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

    // A code taken off the list comes back only when the person says so, whatever the preference.
    bool removed = false;
    HandleErrors(QStringLiteral("IsValidCode"), CodeListErrorTitle,
                 [&] { removed = CodeTables().IsRemovedCode(db, m_systemType, text); });
    int answer = mb::IdYes;
    if (removed) {
        asked = true;
        answer = platform::dialogs().messageBox(QStringLiteral("'") + text + QStringLiteral("' ") +
                                                    RemovedCodeQuestion,
                                                mb::YesNo | mb::Question, working.AppTitle);
    } else if (working.PrefConfirmQuickAdd == 1) {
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
    reload(text);
    if (added)
        emit codeAdded(newCode);
    return true;
}
