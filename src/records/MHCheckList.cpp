#include "MHCheckList.h"

#include "ui_MHCheckList.h"

#include "codetables/CodeListFill.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/ControlUtilities.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"
#include "services/PersonRecord.h"
#include "windowkit/SaveQuestions.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>

using platform::Error;
using platform::db::Connection;
namespace mb = platform::mb;

namespace records {

namespace {

// The boxes stand in three columns of eleven, filled one column after the other (boxes 0 to 10 down
// the first column, 11 to 21 down the second, 22 to 32 down the third), so a box keeps its place
// whatever the category. A category of more than 33 codes goes on in a further block below.
constexpr int GridColumns = 3;
constexpr int GridRows = 11;

QPair<int, int> gridPlace(int index) {
    const int block = index / (GridColumns * GridRows);
    const int inBlock = index % (GridColumns * GridRows);
    return {block * GridRows + inBlock % GridRows, inBlock / GridRows};
}

Qt::CheckState stateOf(int response) {
    switch (response) {
    case MHResponseYes:
        return Qt::Checked;
    case MHResponseUnknown:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

} // namespace

MHAnswerBox::MHAnswerBox(QWidget* parent) : QCheckBox(parent) {
    setTristate(true);
    connect(this, &QCheckBox::clicked, this, [this] { emit answerChosen(response()); });
}

int MHAnswerBox::response() const {
    switch (checkState()) {
    case Qt::Checked:
        return MHResponseYes;
    case Qt::PartiallyChecked:
        return MHResponseUnknown;
    default:
        return MHResponseNo;
    }
}

void MHAnswerBox::setResponse(int response) {
    showResponse(response);
    m_readResponse = response;
}

void MHAnswerBox::showResponse(int response) {
    setCheckState(stateOf(response));
}

void MHAnswerBox::setCondition(const QString& condition) {
    m_condition = condition;
    showCaption();
}

void MHAnswerBox::setUnsaved(bool unsaved) {
    if (m_unsaved == unsaved)
        return;
    m_unsaved = unsaved;
    showCaption();
}

void MHAnswerBox::showCaption() {
    setText(m_unsaved ? m_condition + MHNotSavedMark : m_condition);
    setToolTip(m_unsaved ? QStringLiteral("This answer is not saved: another screen gave another one. "
                                          "It is asked about again at the next answer given here and "
                                          "when the window closes.")
                         : QString());
}

void MHAnswerBox::nextCheckState() {
    // A click never makes an answer Unknown: that is the right button's.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void MHAnswerBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Unknown on show and stored: nothing to give. Shown but not stored (a question about it was
    // answered Cancel), it is given again.
    if (!isEnabled() || (checkState() == Qt::PartiallyChecked && m_readResponse == MHResponseUnknown))
        return;
    setCheckState(Qt::PartiallyChecked);
    emit answerChosen(MHResponseUnknown);
}

MHCheckList::MHCheckList(RecordWindowHost& host) : m_host(host), ui(std::make_unique<Ui::MHCheckList>()) {
    const RecordPlace place = RecordPlace::records(TabMedicalHistoryCheckList);
    QWidget* page = host.page(place);
    auto* content = new QWidget(page);
    ui->setupUi(content);
    page->layout()->addWidget(content);
    // Few questions sit at the top in three even columns; many scroll.
    ui->layMedicalHistoryGrid->setAlignment(Qt::AlignTop);
    for (int column = 0; column < GridColumns; ++column)
        ui->layMedicalHistoryGrid->setColumnStretch(column, 1);
    // The answers are the stops of the keys, and the grid scrolls to the one reached: the scrolling
    // frame around them is none of its own.
    ui->scrMedicalHistory->setFocusPolicy(Qt::NoFocus);
    content->installEventFilter(this);
    ui->tbMedicalHistoryNote->installEventFilter(this);
    host.window()->installEventFilter(this);

    connect(ui->lisMedicalHistoryCategory, &QListWidget::currentRowChanged, this,
            &MHCheckList::lisMedicalHistoryCategory_Click);
    connect(ui->butSetAll_0, &QPushButton::clicked, this, [this] { butSetAll_Click(0); });
    connect(ui->butSetAll_1, &QPushButton::clicked, this, [this] { butSetAll_Click(1); });
    connect(ui->tbMedicalHistoryNote, &QPlainTextEdit::textChanged, this, &MHCheckList::limitNoteLength);

    host.addTabLoader({place, LoadRule::EveryVisit, QStringLiteral("SetUpTabMHCheckList"),
                       [this](Connection& ADOCon) { SetUpTabMHCheckList(ADOCon); }});
    // Clear Fields on this tab must not leave boxes showing answers that were never stored.
    host.addClearFieldsStep(place, [this] { reloadShown(); });
}

MHCheckList::~MHCheckList() = default;

void MHCheckList::orderTabs() {
    // Tab goes from the category list through the answers in the order of the list (down each
    // column, then the next column to the right), and on to Set All and the note below them. The
    // boxes are made as categories need them, after the rest of the tab, so their order is set each
    // time more are made.
    QWidget* previous = ui->lisMedicalHistoryCategory;
    for (QWidget* next : m_boxes) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : {static_cast<QWidget*>(ui->butSetAll_0), static_cast<QWidget*>(ui->butSetAll_1),
                          static_cast<QWidget*>(ui->tbMedicalHistoryNote)}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

MHAnswerBox* MHCheckList::box(int index) {
    while (m_boxes.size() <= index) {
        const int i = m_boxes.size();
        auto* made = new MHAnswerBox(ui->grdMedicalHistory);
        made->setObjectName(QStringLiteral("cbMedicalHistory_%1").arg(i));
        made->setProperty("index", i);
        made->hide();
        connect(made, &MHAnswerBox::answerChosen, this,
                [this, made](int response) { cbMedicalHistory_Click(made, response); });
        made->installEventFilter(this);
        const auto [row, column] = gridPlace(i);
        ui->layMedicalHistoryGrid->addWidget(made, row, column);
        m_boxes.append(made);
    }
    return m_boxes.at(index);
}

void MHCheckList::SetUpTabMHCheckList(Connection& ADOCon) {
    platform::passingOn(QStringLiteral("SetUpTabMHCheckList"), [&] {
        // The answers belong to a saved person: a new one is saved before anything shows.
        if (m_host.peopleID() == NewPeopleID)
            m_host.SavePersonFirst();
        // Selecting "General" counts as a click on it, which shows it.
        LoadListBox(ADOCon, ui->lisMedicalHistoryCategory, QStringLiteral("MedicalHistoryCategory"), true,
                    QStringLiteral("General"));
    });
}

void MHCheckList::lisMedicalHistoryCategory_Click() {
    const QListWidgetItem* item = ui->lisMedicalHistoryCategory->currentItem();
    if (!item)
        return;
    // A note typed for the category shown is stored under that category before another shows; one the
    // user chose not to save yet keeps its category on show.
    if (!tbMedicalHistoryNote_LostFocus()) {
        const MHCategory* shown = nullptr;
        for (const MHCategory& category : MHCategories())
            if (category.kind == m_shownKind)
                shown = &category;
        const QList<QListWidgetItem*> items =
            shown ? ui->lisMedicalHistoryCategory->findItems(shown->caption, Qt::MatchExactly)
                  : QList<QListWidgetItem*>();
        if (!items.isEmpty()) {
            const QSignalBlocker blocker(ui->lisMedicalHistoryCategory);
            ui->lisMedicalHistoryCategory->setCurrentItem(items.first());
        }
        ui->tbMedicalHistoryNote->setFocus(Qt::OtherFocusReason);
        return;
    }
    LoadlisMedicalHistory(m_host.connection(), item->text());
}

void MHCheckList::LoadlisMedicalHistory(Connection& ADOCon, const QString& caption) {
    HandleErrors(QStringLiteral("LoadlisMedicalHistory"), m_host.session().AppTitle, [&] {
        const MHCategory* category = FindMHCategory(caption);
        if (!category) {
            // What was shown stays, and stays bound to its own category.
            platform::MsgBox(QStringLiteral("New Selection ") + caption, mb::OkOnly);
            return;
        }
        LoadcbMedicalHistory(ADOCon, category->kind);
        ui->labMedicalHistory->setText(m_shownKind == category->kind ? category->question : QString());
    });
}

void MHCheckList::LoadcbMedicalHistory(Connection& ADOCon, const QString& kind) {
    HandleErrors(
        QStringLiteral("LoadcbMedicalHistory"),
        [&] {
            platform::BusyPointer busy;
            const MHCategoryAnswers shown = LoadMHCategory(ADOCon, m_host.peopleID(), kind);
            const int count = int(shown.answers.size());
            const qsizetype made = m_boxes.size();
            ui->grdMedicalHistory->setUpdatesEnabled(false);
            for (int i = 0; i < count; ++i) {
                const MHAnswer& answer = shown.answers.at(i);
                MHAnswerBox* shownBox = box(i);
                shownBox->setCodeTableID(answer.codeTableID);
                shownBox->setResponse(answer.response);
                // An answer given here and not stored stays on show, marked, until it is.
                const UnsavedAnswer* unsaved = unsavedAnswer(answer.codeTableID);
                if (unsaved)
                    shownBox->showResponse(unsaved->response);
                shownBox->setUnsaved(unsaved != nullptr);
                shownBox->setCondition(answer.description);
                shownBox->setEnabled(true);
                shownBox->show();
            }
            for (int i = count; i < m_shownCount; ++i) {
                m_boxes.at(i)->hide();
                m_boxes.at(i)->setUnsaved(false);
                m_boxes.at(i)->setCondition(QString());
                m_boxes.at(i)->setCodeTableID(0);
            }
            ui->grdMedicalHistory->setUpdatesEnabled(true);
            if (m_boxes.size() > made)
                orderTabs();
            m_shownCount = count;
            m_shownKind = kind;
            {
                const QSignalBlocker blocker(ui->tbMedicalHistoryNote);
                ui->tbMedicalHistoryNote->setPlainText(shown.note);
            }
            m_noteAsRead = shown.noteAsRead;
            ui->tbMedicalHistoryNote->document()->setModified(false);
            ui->tbMedicalHistoryNote->setReadOnly(false);
            ui->scrMedicalHistory->verticalScrollBar()->setValue(0);
        },
        [&] {
            // Nothing of another category may stay on show as if it were this one's.
            ui->grdMedicalHistory->setUpdatesEnabled(true);
            for (int i = 0; i < m_shownCount; ++i)
                m_boxes.at(i)->hide();
            m_shownCount = 0;
            m_shownKind.clear();
            {
                const QSignalBlocker blocker(ui->tbMedicalHistoryNote);
                ui->tbMedicalHistoryNote->clear();
            }
            ui->tbMedicalHistoryNote->document()->setModified(false);
            ui->tbMedicalHistoryNote->setReadOnly(true);
        });
}

void MHCheckList::reloadShown() {
    if (m_shownKind.isEmpty())
        return;
    // Clear Fields puts back what is stored: the answers of the category not stored are given up.
    m_unsaved.removeIf([this](const UnsavedAnswer& unsaved) { return unsaved.kind == m_shownKind; });
    LoadcbMedicalHistory(m_host.connection(), m_shownKind);
}

void MHCheckList::cbMedicalHistory_Click(MHAnswerBox* answerBox, int response) {
    // An answer given earlier and not stored is asked about again before this one is stored.
    const int code = answerBox->codeTableID();
    saveUnsavedAnswers([code](const UnsavedAnswer& unsaved) { return unsaved.codeTableID == code; });
    writeAnswer(answerBox, response, QStringLiteral("cbMedicalHistory_Click"));
}

const MHCheckList::UnsavedAnswer* MHCheckList::unsavedAnswer(int codeTableID) const {
    for (const UnsavedAnswer& unsaved : m_unsaved)
        if (unsaved.codeTableID == codeTableID)
            return &unsaved;
    return nullptr;
}

void MHCheckList::forgetUnsaved(int codeTableID) {
    m_unsaved.removeIf(
        [codeTableID](const UnsavedAnswer& unsaved) { return unsaved.codeTableID == codeTableID; });
}

MHAnswerBox* MHCheckList::shownBox(int codeTableID) const {
    for (int i = 0; i < m_shownCount; ++i)
        if (m_boxes.at(i)->codeTableID() == codeTableID)
            return m_boxes.at(i);
    return nullptr;
}

bool MHCheckList::saveUnsavedAnswers() {
    return saveUnsavedAnswers({});
}

bool MHCheckList::saveUnsavedAnswers(const std::function<bool(const UnsavedAnswer&)>& skip) {
    bool allStored = true;
    // Each write takes its answer off the list, or puts it back.
    const QVector<UnsavedAnswer> unsaved = m_unsaved;
    for (const UnsavedAnswer& given : unsaved) {
        if (skip && skip(given))
            continue;
        writeAnswer(given, QStringLiteral("cbMedicalHistory_Click"));
        if (unsavedAnswer(given.codeTableID))
            allStored = false;
    }
    return allStored;
}

bool MHCheckList::writeAnswer(MHAnswerBox* answerBox, int response, const QString& procedure) {
    UnsavedAnswer given;
    given.codeTableID = answerBox->codeTableID();
    given.kind = m_shownKind;
    given.condition = CaptionAsName(answerBox->condition());
    if (given.condition.isEmpty())
        given.condition = QStringLiteral("Answer");
    // The answer as the box showed it, or as it was when an answer given earlier was not stored:
    // one given on another screen meanwhile is asked about.
    const UnsavedAnswer* earlier = unsavedAnswer(given.codeTableID);
    given.read = earlier ? earlier->read : answerBox->readResponse();
    given.response = response;
    return writeAnswer(given, procedure);
}

bool MHCheckList::writeAnswer(const UnsavedAnswer& given, const QString& procedure) {
    rowmerge::Saved done;
    int read = given.read;
    int answer = given.response;
    const bool ran = HandleErrors(
        procedure,
        [&] {
            done = rowmerge::SaveAsking(
                [&](bool addAgain) {
                    rowmerge::Saved saved;
                    saved.outcome = rowmerge::Outcome::PersonRemoved; // unless the write ran
                    m_host.WriteForPerson([&](Connection& connection) {
                        saved = SaveMHAnswer(connection, m_host.peopleID(), given.codeTableID, read, answer,
                                             platform::systemServices().now(), addAgain, given.condition);
                    });
                    return saved;
                },
                rowmerge::WindowQuestions(QStringLiteral("This answer"), m_host.session().AppTitle),
                [&](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer chosen) {
                    read = conflicts.value(0).theirsValue.toInt();
                    if (chosen == rowmerge::ConflictAnswer::TakeTheirs)
                        answer = read;
                });
        },
        // The box goes back to what is stored before the report shows.
        [&] {
            forgetUnsaved(given.codeTableID);
            if (MHAnswerBox* answerBox = shownBox(given.codeTableID))
                showStoredAnswer(answerBox);
        });
    if (!ran)
        return false;
    MHAnswerBox* answerBox = shownBox(given.codeTableID);
    // Cancel to a clash with another screen keeps this window's answer on show, marked as not
    // saved, as every window keeps its entry; it is asked about again at the next answer given and
    // as the window closes, and giving it again asks again.
    if (done.outcome == rowmerge::Outcome::Cancelled && !done.conflicts.isEmpty()) {
        forgetUnsaved(given.codeTableID);
        m_unsaved.append(given);
        if (answerBox) {
            answerBox->showResponse(given.response);
            answerBox->setUnsaved(true);
        }
        return false;
    }
    forgetUnsaved(given.codeTableID);
    if (answerBox)
        answerBox->setUnsaved(false);
    if (done.stored()) {
        if (answerBox)
            answerBox->setResponse(answer);
        return true;
    }
    // Nothing written (a removed person, No to adding a removed answer again): the box shows what is
    // stored.
    if (answerBox)
        showStoredAnswer(answerBox);
    return false;
}

void MHCheckList::showStoredAnswer(MHAnswerBox* answerBox) {
    std::optional<int> stored;
    try {
        stored = ReadMHAnswer(m_host.connection(), m_host.peopleID(), answerBox->codeTableID());
    } catch (const Error&) {
        // Unknown what is stored: the box shows nothing and takes no answer until shown again.
    }
    answerBox->setResponse(stored.value_or(MHResponseNo));
    answerBox->setEnabled(stored.has_value());
}

void MHCheckList::butSetAll_Click(int index) {
    const int response = index == 1 ? MHResponseUnknown : MHResponseNo;
    // Answers of other categories given earlier and not stored are asked about again first; those
    // on show are set here.
    saveUnsavedAnswers([this](const UnsavedAnswer& unsaved) { return unsaved.kind == m_shownKind; });
    platform::BusyPointer busy;
    for (int i = 0; i < m_shownCount; ++i) {
        MHAnswerBox* answerBox = m_boxes.at(i);
        if (!answerBox->isEnabledTo(ui->grdMedicalHistory) ||
            (answerBox->response() == response && !answerBox->isUnsaved()))
            continue;
        answerBox->showResponse(response);
        if (!writeAnswer(answerBox, response, QStringLiteral("butSetAll_Click")))
            return; // the first failure ends the command; the boxes before it are stored
    }
}

bool MHCheckList::tbMedicalHistoryNote_LostFocus() {
    QPlainTextEdit* note = ui->tbMedicalHistoryNote;
    if (m_shownKind.isEmpty() || !note->document()->isModified())
        return true;
    bool kept = true;
    // On a failure the text stays in the box, changed, so that leaving it again tries again.
    HandleErrors(QStringLiteral("tbMedicalHistoryNote_LostFocus"), [&] {
        QString text = note->toPlainText();
        const rowmerge::Saved done = rowmerge::SaveAsking(
            [&](bool addAgain) {
                rowmerge::Saved saved;
                saved.outcome = rowmerge::Outcome::PersonRemoved; // unless the write ran
                m_host.WriteForPerson([&](Connection& connection) {
                    saved =
                        SaveMHNote(connection, m_host.peopleID(), m_shownKind, m_noteAsRead, text, addAgain);
                });
                return saved;
            },
            rowmerge::WindowQuestions(QStringLiteral("This note"), m_host.session().AppTitle),
            [&](const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer) {
                // The note the user saw becomes the one this window's is told from.
                m_noteAsRead.stored = true;
                m_noteAsRead.text = conflicts.value(0).theirsValue.toString();
                if (answer == rowmerge::ConflictAnswer::TakeTheirs) {
                    text = m_noteAsRead.text;
                    const QSignalBlocker blocker(note);
                    note->setPlainText(text);
                }
            });
        switch (done.outcome) {
        case rowmerge::Outcome::Written:
        case rowmerge::Outcome::Unchanged:
            // What is stored now is what the next change is told from.
            m_noteAsRead = ReadMHNoteAsRead(m_host.connection(), m_host.peopleID(), m_shownKind);
            note->document()->setModified(false);
            break;
        case rowmerge::Outcome::PersonRemoved:
            // Not written for a removed person: the text stays in the box, and is not asked about
            // again at every leave.
            note->document()->setModified(false);
            break;
        case rowmerge::Outcome::RowRemoved:
            // Not added again: the box shows what is stored.
            reloadShown();
            break;
        default:
            // Cancel: nothing written, the text stays as typed, and the category stays on show.
            kept = false;
            break;
        }
    });
    return kept;
}

void MHCheckList::limitNoteLength() {
    QPlainTextEdit* note = ui->tbMedicalHistoryNote;
    const QString text = note->toPlainText();
    if (text.size() <= MHNoteMaxLength)
        return;
    const QSignalBlocker blocker(note);
    QTextCursor cursor = note->textCursor();
    const int position = std::min(cursor.position(), MHNoteMaxLength);
    note->setPlainText(text.left(MHNoteMaxLength));
    note->document()->setModified(true);
    cursor = note->textCursor();
    cursor.setPosition(position);
    note->setTextCursor(cursor);
}

bool MHCheckList::eventFilter(QObject* watched, QEvent* event) {
    // An answer reached by the keys is scrolled into view, also from outside the scrolling grid
    // (Shift+Tab from Set All).
    if (auto* answer = qobject_cast<MHAnswerBox*>(watched)) {
        if (event->type() == QEvent::FocusIn)
            ui->scrMedicalHistory->ensureWidgetVisible(answer);
        return QObject::eventFilter(watched, event);
    }
    // The note is stored when its box is left, and also when the tab or the window goes away
    // with the focus still in it.
    // The note box is only taken for itself while it is whole (not on its way out).
    const bool leaving = (event->type() == QEvent::FocusOut &&
                          qobject_cast<QPlainTextEdit*>(watched) == ui->tbMedicalHistoryNote) ||
                         (watched != ui->tbMedicalHistoryNote &&
                          (event->type() == QEvent::Hide || event->type() == QEvent::Close));
    if (leaving)
        tbMedicalHistoryNote_LostFocus();
    return QObject::eventFilter(watched, event);
}

} // namespace records
