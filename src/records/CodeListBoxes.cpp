/*
 * Fills combo boxes from CodeTable and lets a user extend a list by typing. A focus loss reaches
 * CodeListCheck, which calls CheckCodeListBox; that looks the text up, may ask, adds the code and
 * refills the box through LoadCodeListBox. A refusal comes back as false, and the filter then
 * returns the focus. Loading uses the caller's connection, the check the shared one.
 */
#include "CodeListBoxes.h"

#include "core/data/ErrorHandler.h"
#include "core/data/Globals.h"
#include "core/data/Preferences.h"
#include "platform/database/Recordset.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

using platform::Error;
using platform::db::Connection;
using platform::db::Recordset;
namespace mb = platform::mb;

namespace records {

namespace {

constexpr int CodeLength = 30;

// A removed code counts as missing here, so the check goes on to addCode, which revives it.
bool isLiveCode(Connection& connection, const QString& list, const QString& code) {
    return !connection
                .scalar(QStringLiteral(
                            "Select ID From CodeTable Where SystemType = ? And Code = ? And Active = 1"),
                        {list, code.trimmed()})
                .isNull();
}

// Adds the code to its list, or revives it when it was removed.
void addCode(Connection& connection, const QString& list, const QString& code, const QString& description) {
    platform::db::inTransaction(connection, [&] {
        // The number of rows changed decides: 0 means the list has no such code, so it is
        // inserted. A revived row keeps its old description.
        const int revived = connection.execute(
            QStringLiteral("Update CodeTable Set Active = 1 Where SystemType = ? And Code = ?"),
            {list, code});
        if (revived == 0)
            connection.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                              "Values (?, ?, ?, 'N')"),
                               {list, code, description});
    });
}

// Keeps the focus in a code-list box whose check refused, and runs the check only for a move of
// the focus inside the window (not when the window itself loses the focus or a popup opens).
class CodeListCheck : public QObject {
public:
    // The box is the parent, so the filter is destroyed with it.
    CodeListCheck(QComboBox* box, QString list, QString procedure)
        : QObject(box), m_box(box), m_list(std::move(list)), m_procedure(std::move(procedure)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // m_checking skips a focus loss that arrives while the check is still running, for
        // instance with its question open.
        if (watched == m_box && event->type() == QEvent::FocusOut && !m_checking) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                m_checking = true;
                const bool accepted = CheckCodeListBox(m_box, m_list, m_procedure);
                m_checking = false;
                if (!accepted) {
                    QPointer<QComboBox> box = m_box;
                    // Delayed until the current focus change is over, which would otherwise take
                    // the focus away again.
                    QTimer::singleShot(0, box, [box] {
                        if (box)
                            box->setFocus(Qt::OtherFocusReason);
                    });
                }
            }
        }
        return false;
    }

private:
    QComboBox* m_box;
    QString m_list;
    QString m_procedure;
    bool m_checking = false;
};

} // namespace

void LoadCodeListBox(Connection& connection, QComboBox* box, const QString& list, const QString& select) {
    try {
        box->clear();
        Recordset rs(
            connection,
            QStringLiteral("Select Code, Description From CodeTable Where SystemType = ? And Active = 1 "),
            {list});
        while (!rs.eof()) {
            box->addItem(rs.value(QStringLiteral("Code")).toString());
            rs.moveNext();
        }
    } catch (const Error& e) {
        ReportError(QStringLiteral("LoadcombBox"), e, AppTitle, ErrorReportFlag, mb::Critical);
    }
    // Also reached after a failed load, so the wanted text is still applied.
    if (!select.isEmpty())
        box->setCurrentText(select);
    else
        box->setCurrentIndex(-1);
}

bool CheckCodeListBox(QComboBox* box, const QString& list, const QString& procedure) {
    try {
        if (box->currentText().trimmed().isEmpty())
            return true;
        const QString text = box->currentText().left(CodeLength).toUpper();
        // Set before the lookup, so the box shows the shortened capitals even when the answer is
        // No.
        box->setCurrentText(text);
        Connection& connection = SharedConnection();
        if (isLiveCode(connection, list, text))
            return true;
        // With any preference other than 1 the code is added without a question.
        if (PrefConfirmQuickAdd == 1 &&
            platform::MsgBox(QStringLiteral("'") + text + QStringLiteral("' was not found.  Quick Add"),
                             mb::YesNo | mb::Question, AppTitle) != mb::IdYes)
            return false;
        addCode(connection, list, text.trimmed(), text.trimmed());
        LoadCodeListBox(connection, box, list, text);
        return true;
    } catch (const Error& e) {
        ReportError(procedure, e, AppTitle, ErrorReportFlag, mb::Critical);
    }
    // A failure accepts the text, so a database error can't hold the user in the box.
    return true;
}

void InstallCodeListCheck(QComboBox* box, const QString& list, const QString& procedure) {
    // Each call adds another filter, so install it once per box.
    box->installEventFilter(new CodeListCheck(box, list, procedure));
}

} // namespace records
