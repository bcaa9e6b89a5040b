/*
 * Edits one to-do in a modal window and saves it against the values it was read with, so that
 * changes made elsewhere meanwhile can be put to the user. ShowToDoEditor sets fPeopleID and
 * fToDoID first, because Form_Load uses both for the caption and for reading the stored row.
 * LoadToDo fills the boxes and keeps the stored values in m_asRead. The leave checks judge the
 * boxes, comExit_Click checks them again together and UpdateDB hands entry() and m_asRead to the
 * save. When fields conflict, takeConflicts changes m_asRead, and the boxes where needed, before
 * another attempt.
 */
#include "forToDo.h"

#include "ui_forToDo.h"

#include "platform/system/Conversions.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/Twips.h"
#include "services/ErrorHandler.h"
#include "services/JetUtilities.h"
#include "services/Session.h"
#include "windowkit/SaveQuestions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Error;
using platform::LeaveCheck;
using platform::db::Recordset;
namespace mb = platform::mb;

namespace {

// Rewrites the box as minutes (as MinuteField does) and tells whether they are a whole number in
// the range; a number too large for the box stays as typed, so the person sees what was refused.
bool minutesInRange(QLineEdit* box, double low, double high) {
    const double minutes = tasks::TypedMinutes(box->text());
    // Leaves before anything is written to the box, so text that gives no finite number stays as
    // typed.
    if (!std::isfinite(minutes))
        return false;
    const QString written = PlainNumberText(minutes);
    // QLineEdit cuts text longer than its maxLength, which would turn a refused number into a
    // different, smaller one; a limit of zero or less is not applied here.
    if (box->maxLength() <= 0 || written.size() <= box->maxLength())
        box->setText(written);
    // Both bounds are allowed. With low 1, a value of 1 passes and 0 fails; 2.5 fails because its
    // floor is 2. A refused number has already been rewritten in the box by now.
    return minutes == std::floor(minutes) && minutes >= low && minutes <= high;
}

} // namespace

// Builds and wires the window but reads no to-do: fPeopleID and fToDoID are set after
// construction, and Form_Load does the reading.
forToDo::forToDo(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::forToDo>()) {
    ui->setupUi(this);
    // The type list, its Quick Add question and what it adds go through the window's session too.
    ui->combType->setSession(m_session);
    // A type is stored in a column narrower than a code.
    ui->combType->setColumn(QStringLiteral("ToDoList"), QStringLiteral("Type"));
    // The type box shows all it holds.
    ui->combType->setFixedWidth(
        platform::entryWidthFor(ui->combType, platform::entryChars(ui->combType->holds())));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The converted size gives way to the layout's minimum, so the boxes are not squeezed where
    // fonts are larger.
    resize(platform::twipsToPixels(this, 7950, 3750).expandedTo(minimumSizeHint()));
    ui->dtpDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    ui->dtpDateCompleted->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    for (QWidget* box : {static_cast<QWidget*>(ui->mebStartTime), static_cast<QWidget*>(ui->tbDuration),
                         static_cast<QWidget*>(ui->tbAlertMinutes), static_cast<QWidget*>(ui->tbDescription)})
        SelectTextOnFocus(box);

    // In this check and the two below, `asked` is set exactly when the check refused, and a
    // refusing check has by then shown its message. A new way to fail must show a message too, or
    // `asked` would be wrong.
    LeaveCheck::watch(ui->mebStartTime, [this](bool& asked) {
        const bool ok = checkStartTime();
        asked = !ok;
        return ok;
    });
    LeaveCheck::watch(ui->tbAlertMinutes, [this](bool& asked) {
        const bool ok = checkAlertMinutes();
        asked = !ok;
        return ok;
    });
    LeaveCheck::watch(ui->tbDuration, [this](bool& asked) {
        const bool ok = checkDuration();
        asked = !ok;
        return ok;
    });
    LeaveCheck::exempt(ui->comCancel);

    // Runs for setChecked in code as well as for a click, so LoadToDo and putStored get the boxes
    // enabled through it. It fires only when the state changes. Switching the alert off drops
    // "just for me" but leaves the minutes as they are.
    connect(ui->cbSetAlert, &QCheckBox::toggled, this, [this](bool on) {
        ui->tbAlertMinutes->setEnabled(on);
        if (!on)
            ui->cbJustForMe->setChecked(false);
        ui->cbJustForMe->setEnabled(on);
    });
    // Works one way: a completion date switches the alert off, but the user may tick it again, and
    // comExit_Click then asks whether both are meant.
    connect(ui->dtpDateCompleted, &platform::DatePicker::changed, this, [this] {
        if (!ui->dtpDateCompleted->isNull())
            ui->cbSetAlert->setChecked(false);
    });
    connect(ui->comExit, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("comExit_Click"), [this] { comExit_Click(); }); });
    connect(ui->comClearFields, &QPushButton::clicked, this, [this] {
        HandleErrors(QStringLiteral("comClearFields_Click"), [this] { comClearFields_Click(); });
    });
    connect(ui->comCancel, &QPushButton::clicked, this,
            [this] { HandleErrors(QStringLiteral("comCancel_Click"), [this] { comCancel_Click(); }); });
}

forToDo::~forToDo() = default;

int forToDo::notice(const QString& text) {
    return notice(text, mb::Information);
}

int forToDo::notice(const QString& text, int style) {
    return platform::MsgBox(text, style, m_session.AppTitle);
}

void forToDo::Form_Load() {
    // Assumed failed until the last step of the load has run, so an error at any point in between
    // leaves it set; comExit_Click tests it as well as the button being disabled.
    m_loadFailed = true;
    HandleErrors(QStringLiteral("Form_Load"), m_session.AppTitle, [this] {
        SetCaption();
        ui->combType->reload(QString());
        if (ui->combType->count() > 0)
            ui->combType->setCurrentIndex(0);
        // Defaults for a new to-do: today's date and no completion date. They must come before
        // LoadToDo, which replaces them when a stored row is found and otherwise leaves them
        // standing.
        ui->dtpDate->setDateTime(platform::systemServices().now());
        ui->dtpDateCompleted->setDateTime(platform::systemServices().now());
        ui->dtpDateCompleted->setValue(QVariant());
        LoadToDo();
        // A completed to-do opens with its alert off even if the stored row has alert minutes. The
        // 0 is accepted while the alert is off; once it is ticked again, checkAlertMinutes demands
        // at least 1.
        if (!ui->dtpDateCompleted->isNull()) {
            ui->cbSetAlert->setChecked(false);
            ui->tbAlertMinutes->setText(QStringLiteral("0"));
        }
        m_loadFailed = false;
    });
    // What did not load must not be written back over the stored to-do.
    ui->comExit->setEnabled(!m_loadFailed);
    ui->comClearFields->setEnabled(!m_loadFailed);
}

// Needs both IDs set. With no matching People row, as for a to-do that belongs to no person, the
// caption names the logged-in user instead.
void forToDo::SetCaption() {
    platform::passingOn(QStringLiteral("SetCaption"), [this] {
        Recordset rs(m_session.connection(),
                     QStringLiteral("Select FirstName, LastName From People Where ID = ?"), {fPeopleID});
        QString caption;
        if (rs.eof())
            caption = (fToDoID != 0 ? QStringLiteral("Modifiying ToDo For User: ")
                                    : QStringLiteral("Creating New ToDo For User: ")) +
                      m_session.CurrentUserID;
        else
            caption = (fToDoID != 0 ? QStringLiteral("Modifiying ToDo For : ")
                                    : QStringLiteral("Creating New ToDo For : ")) +
                      NullToString(rs.value(QStringLiteral("LastName"))) + QStringLiteral(", ") +
                      NullToString(rs.value(QStringLiteral("FirstName")));
        setWindowTitle(caption);
    });
}

void forToDo::LoadToDo() {
    // True when there is no person (an ID below 1) or when the person's row exists and is active;
    // a null Active counts as active. A missing row and an inactive one both give false, which
    // makes UpdateDB ask before it saves.
    m_personLive = fPeopleID < 1 || !m_session.connection()
                                         .scalar(QStringLiteral("Select ID From People Where ID = ? And "
                                                                "Coalesce(Active, 1) <> 0"),
                                                 {fPeopleID})
                                         .isNull();
    const auto stored = tasks::LoadToDo(m_session.connection(), fToDoID);
    // Emptied first, so a new to-do, or one no longer found, leaves no earlier values to compare
    // with.
    m_asRead.clear();
    if (!stored)
        return;
    m_asRead = stored->values;
    ui->combType->showHeld(stored->type);
    ui->dtpDate->setDateTime(QDateTime(stored->date, QTime(0, 0)));
    ui->mebStartTime->setText(tasks::FormatStartTime(stored->start));
    ui->tbDuration->setText(NullToString(stored->duration));
    ui->tbDescription->setPlainText(NullToString(stored->description));
    // Stored minutes above 0 are what marks an alert as set; otherwise the alert boxes are left
    // alone, and the stored private flag is not shown.
    if (stored->alertMinutes > 0) {
        ui->cbSetAlert->setChecked(true);
        ui->tbAlertMinutes->setText(QString::number(stored->alertMinutes));
        ui->cbJustForMe->setChecked(stored->privateAlert == 1);
    }
    if (!stored->dateClosed.isNull())
        ui->dtpDateCompleted->setValue(stored->dateClosed);
}

// Call it after Form_Load, which would overwrite the date with the current one.
void forToDo::setDate(const QDateTime& date) {
    ui->dtpDate->setDateTime(date);
}

// Hands over start time, duration and alert minutes as raw text, unparsed. UpdateDB calls it anew
// in each attempt, so values that takeConflicts put into the boxes are part of the next save.
tasks::ToDoEntry forToDo::entry() const {
    tasks::ToDoEntry e;
    e.type = ui->combType->currentText();
    e.date = ui->dtpDate->dateTime();
    e.startText = ui->mebStartTime->text();
    e.durationText = ui->tbDuration->text();
    e.description = ui->tbDescription->toPlainText();
    e.setAlert = ui->cbSetAlert->isChecked();
    e.alertMinutesText = ui->tbAlertMinutes->text();
    e.justForMe = ui->cbJustForMe->isChecked();
    e.dateCompleted = ui->dtpDateCompleted->value();
    return e;
}

// An empty time passes here, so the user can move through the box without being stopped;
// comExit_Click refuses it on saving. A time that parses but lacks am or pm is refused with a
// message of its own.
bool forToDo::checkStartTime() {
    if (ui->mebStartTime->value().isEmpty())
        return true;
    bool hasAmPm = false;
    if (!tasks::ParseStartTime(ui->mebStartTime->text(), &hasAmPm)) {
        notice(QStringLiteral("Please enter a valid time (i.e 10:30 am)"));
        return false;
    }
    if (!hasAmPm) {
        notice(QStringLiteral("Please specify 'am' or 'pm'"));
        return false;
    }
    return true;
}

bool forToDo::checkAlertMinutes() {
    // Taken before minutesInRange, which may rewrite the box, so that the refusal is worded from
    // what the user typed.
    const QString typed = ui->tbAlertMinutes->text();
    const bool ok = minutesInRange(ui->tbAlertMinutes, 1, tasks::MaxAlertMinutes);
    // While the alert is off any entry passes, though the box may already have been rewritten. An
    // entry of 0 therefore passes now and is refused at saving if the alert is on by then.
    if (!ui->cbSetAlert->isChecked() || ok)
        return true;
    notice(tasks::AlertMinutesRefusal(typed));
    return false;
}

// Unlike alert minutes, a duration of 0 is in range.
bool forToDo::checkDuration() {
    if (minutesInRange(ui->tbDuration, 0, tasks::MaxDuration))
        return true;
    notice(tasks::DurationRefused);
    return false;
}

void forToDo::comExit_Click() {
    // Every box is checked as it stands, not only the one left last: alert minutes typed while
    // "Set Alert" was off are refused once it is on, with the focus in their box.
    if (m_loadFailed || !LeaveCheck::checkAll(this))
        return;
    if (ui->combType->currentText().trimmed().isEmpty()) {
        notice(QStringLiteral("Please enter a Type"));
        FocusControl(this, ui->combType);
        return;
    }
    // Catches the empty time that checkStartTime lets through; am or pm has already been checked
    // by checkAll above.
    if (!tasks::ParseStartTime(ui->mebStartTime->text())) {
        notice(QStringLiteral("Please enter a start time"));
        FocusControl(this, ui->mebStartTime);
        return;
    }
    // Read once, so both date questions below are judged against the same moment.
    const QDateTime now = platform::systemServices().now();
    // Asked for a new to-do only, so editing an old one does not warn. Days are compared, not
    // times: one for 9 am today raises no question at 2 pm. Any answer but Yes stops the save.
    if (fToDoID == 0 && ui->dtpDate->date() < now.date() &&
        notice(QStringLiteral("Warning - The ToDo Date Is In The Past. Continue?"), 292) != mb::IdYes)
        return;
    // Compared with the time of day included, so a completion later today counts as the future,
    // while today at midnight does not.
    if (!ui->dtpDateCompleted->isNull() && ui->dtpDateCompleted->dateTime() > now &&
        notice(QStringLiteral("Warning - The ToDo Date Completed Is In The Future, Continue?"), 292) !=
            mb::IdYes) {
        FocusControl(this, ui->dtpDateCompleted);
        return;
    }
    if (ui->cbSetAlert->isChecked() && !ui->dtpDateCompleted->isNull() &&
        notice(QStringLiteral(
                   "Warning - You Have Marked The ToDo As Completed And To Also Set Alert, Continue?"),
               292) != mb::IdYes) {
        FocusControl(this, ui->cbSetAlert);
        return;
    }
    // The window closes only after a successful save; otherwise it stays open with the entries,
    // unless UpdateDB has closed it itself.
    if (UpdateDB())
        accept();
}

// Returns true when the to-do is stored as entered, including when nothing had to be written. The
// busy pointer is released before any message or question, so the user does not answer one under
// it.
bool forToDo::UpdateDB() {
    platform::BusyPointer busy;
    auto& connection = m_session.connection();
    // Opened on a person removed meanwhile: writing makes the person live again, when the user says so.
    if (!m_personLive) {
        busy.release();
        // A refusal leaves m_personLive false, so the next attempt to save asks again.
        if (!rowmerge::AskMakePersonLive(m_session.AppTitle))
            return false;
    }
    // One try at saving. It reads the boxes and m_asRead afresh, so it sees what `settle` changed
    // after an earlier try; `addAgain` is passed on for a to-do that was removed elsewhere.
    auto attempt = [&](bool addAgain) {
        tasks::ToDoOwner owner;
        owner.addAgain = addAgain;
        owner.personReadLive = m_personLive;
        const tasks::ToDoSave saved =
            tasks::SaveToDo(connection, fToDoID, fPeopleID, entry(), m_session.CurrentUserID,
                            platform::systemServices().now(), m_asRead, owner);
        rowmerge::Saved outcome;
        outcome.outcome = saved.outcome;
        outcome.conflicts = saved.conflicts;
        outcome.id = saved.id;
        return outcome;
    };
    auto settle = [&](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
        takeConflicts(conflicts, answer);
    };
    rowmerge::Saved done;
    try {
        done = rowmerge::SaveAsking(attempt,
                                    rowmerge::WindowQuestions(QStringLiteral("This to-do"),
                                                              m_session.AppTitle, [&] { busy.release(); }),
                                    settle);
    } catch (const Error& e) {
        // Roll back first: the error-log row must survive, and no lock is held while the box shows.
        connection.rollbackAll();
        busy.release();
        // A validation error is shown as a plain message, for the user to correct the entry; other
        // errors go through ReportError. Both return false and keep the entries.
        if (e.number() == platform::ValidationError)
            notice(e.description());
        else
            ReportError(QStringLiteral("UpdateDB"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                        mb::Critical);
        return false;
    }
    busy.release();
    switch (done.outcome) {
    case rowmerge::Outcome::Written:
    case rowmerge::Outcome::Unchanged:
        m_personLive = true;
        return true;
    case rowmerge::Outcome::PersonRemoved:
        // Calls the base class directly, because this window's own reject() would first ask
        // whether to cancel the changes.
        if (rowmerge::TellPersonRemoved(m_session.AppTitle))
            QDialog::reject();
        return false;
    default:
        // Cancelled, or a to-do removed elsewhere not added again: nothing written, the entries stay.
        return false;
    }
}

void forToDo::takeConflicts(const QVector<rowmerge::FieldConflict>& conflicts,
                            rowmerge::ConflictAnswer answer) {
    // The values the user saw become the ones these fields are told from: the editor's are then a
    // change of their own, or the other screen's are taken into the editor.
    for (int i = 0; i < tasks::ToDoFieldNames.size(); ++i) {
        const QString column = QString::fromLatin1(tasks::ToDoFieldNames.at(i).column);
        const auto c = std::find_if(conflicts.begin(), conflicts.end(),
                                    [&](const rowmerge::FieldConflict& c) { return c.column == column; });
        if (c == conflicts.end())
            continue;
        m_asRead[i] = c->theirsValue;
        if (answer == rowmerge::ConflictAnswer::TakeTheirs)
            putStored(i, c->theirsValue);
    }
}

// Puts one stored value into its box, undoing LoadToDo's reading field by field. A null becomes an
// empty text, an unticked box or an empty completion date. A field number without a case is
// ignored.
void forToDo::putStored(int field, const QVariant& value) {
    switch (field) {
    case tasks::TdType:
        ui->combType->setCurrentText(value.toString());
        break;
    case tasks::TdDate:
        ui->dtpDate->setDateTime(QDateTime(value.toDate(), QTime(0, 0)));
        break;
    case tasks::TdStart:
        ui->mebStartTime->setText(tasks::FormatStartTime(value.toTime()));
        break;
    case tasks::TdDuration:
        ui->tbDuration->setText(value.toString());
        break;
    case tasks::TdAlertMinutes:
        // Minutes of 0 or null switch the alert off, and the toggled handler then clears and
        // disables "just for me" as well.
        ui->cbSetAlert->setChecked(value.toInt() > 0);
        ui->tbAlertMinutes->setText(value.toString());
        break;
    case tasks::TdPrivateAlert:
        ui->cbJustForMe->setChecked(value.toInt() == 1);
        break;
    case tasks::TdDescription:
        ui->tbDescription->setPlainText(value.toString());
        break;
    case tasks::TdClosed:
        ui->dtpDateCompleted->setValue(value.isNull() ? QVariant()
                                                      : QVariant(QDateTime(value.toDate(), QTime(0, 0))));
        break;
    default:
        break;
    }
}

void forToDo::comClearFields_Click() {
    if (!LeaveCheck::checkFocused())
        return;
    ClearControls(this, QString(), QString(), 0);
}

void forToDo::comCancel_Click() {
    // Enter answers No: what was typed is dropped only on a deliberate Yes.
    if (notice(QStringLiteral("Cancel All Changes?"), mb::YesNo | mb::Question | mb::DefaultButton2) ==
        mb::IdYes)
        QDialog::reject();
}

// QDialog sends Escape and the close box here, so they ask the same question as the Cancel button.
// comCancel_Click must end with QDialog::reject(); calling reject() there would come back here and
// ask again.
void forToDo::reject() {
    HandleErrors(QStringLiteral("comCancel_Click"), [this] { comCancel_Click(); });
}

void ShowToDoEditor(Session& session, QWidget* parent, int peopleID, int toDoID, const QDate& date) {
    platform::Modal<forToDo> editor(session, parent);
    editor->fPeopleID = peopleID;
    editor->fToDoID = toDoID;
    editor->Form_Load();
    // The given date applies to a new to-do only, with the current time of day added; an existing
    // one keeps its stored date. It has to follow Form_Load, which sets the date itself.
    if (toDoID < 1 && date.isValid())
        editor->setDate(QDateTime(date, platform::systemServices().now().time()));
    editor.exec();
}
