#pragma once

#include "RecordWindowHost.h"
#include "records/data/MedicalHistoryCheckList.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>

namespace Ui {
class MHCheckList;
}
class QListWidget;
class QPlainTextEdit;

namespace records {

// One answer box of the check-list: unchecked No, checked Yes, grayed (partly checked) Unknown. A
// left click moves between No and Yes (from Unknown to Yes); the right mouse button (or the context
// menu key) makes it Unknown. Only what the user does is announced, never a state set by the program.
class MHAnswerBox : public QCheckBox {
    Q_OBJECT

public:
    explicit MHAnswerBox(QWidget* parent = nullptr);

    // The answer shown (a MedicalHistoryResponse) and the code it answers. setResponse shows an
    // answer as stored (read); showResponse one the user gives, not yet stored.
    int response() const;
    void setResponse(int response);
    void showResponse(int response);
    // The answer as it was read or last stored.
    int readResponse() const { return m_readResponse; }
    int codeTableID() const { return m_codeTableID; }
    void setCodeTableID(int id) { m_codeTableID = id; }
    // The condition the box answers, as its code describes it; the box's caption is this, marked
    // while the answer shown is not stored.
    const QString& condition() const { return m_condition; }
    void setCondition(const QString& condition);
    // Whether the answer shown is one given here that is not stored: its caption says so.
    bool isUnsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved);

signals:
    // The user changed the box to `response`.
    void answerChosen(int response);

protected:
    void nextCheckState() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showCaption();

    int m_codeTableID = 0;
    int m_readResponse = 0;
    QString m_condition;
    bool m_unsaved = false;
};

// What an answer box's caption adds while the answer shown is not stored.
inline const QString MHNotSavedMark = QStringLiteral(" (not saved)");

// The record window's medical-history check-list tab: the category list, the answer boxes of the
// category shown (as many as its codes, in a scrolling grid), its question and its note. Answers
// and notes are written at once, apart from the window's Save. It plugs into the window through the
// host like the detail sections do, and sets itself up at every visit of its tab. The window owns it
// and deletes it before its controls go.
class MHCheckList : public QObject {
    Q_OBJECT

public:
    explicit MHCheckList(RecordWindowHost& host);
    ~MHCheckList() override;

    // Prepares the tab: saves a person not yet saved, fills the category list and shows "General".
    // Errors are passed on to the tab loader.
    void SetUpTabMHCheckList(platform::db::Connection& ADOCon);
    // Shows the category of `caption`; a caption that is not a category only says so.
    void LoadlisMedicalHistory(platform::db::Connection& ADOCon, const QString& caption);
    // The kind shown in the boxes ("" before a category was shown).
    const QString& shownKind() const { return m_shownKind; }
    // The answer boxes made so far; only the first shownCount() hold the codes of the kind shown.
    const QVector<MHAnswerBox*>& boxes() const { return m_boxes; }
    int shownCount() const { return m_shownCount; }

    // Asks again about every answer given here that is not stored (the question of another screen's
    // answer was answered Cancel), whatever category it is in: Yes stores it, No takes the other
    // screen's. False when one stays unsaved (Cancel again). The window asks as it closes.
    bool saveUnsavedAnswers();

private:
    void LoadcbMedicalHistory(platform::db::Connection& ADOCon, const QString& kind);
    void lisMedicalHistoryCategory_Click();
    void cbMedicalHistory_Click(MHAnswerBox* box, int response);
    void butSetAll_Click(int index);
    // An answer given here that is not stored: the code, its category, its condition, the answer
    // that was stored when it was given (what the other screen's answer is told from) and the
    // answer given. It shows, marked, whenever its category shows.
    struct UnsavedAnswer {
        int codeTableID = 0;
        QString kind;
        QString condition;
        int read = 0;
        int response = 0;
    };
    // Writes one answer given here for a code of the category `kind`; the box shows the outcome
    // when its category is on show. On failure reports it under `procedure` and shows the stored
    // answer. True when the answer was stored.
    bool writeAnswer(const UnsavedAnswer& given, const QString& procedure);
    bool writeAnswer(MHAnswerBox* box, int response, const QString& procedure);
    // Asks again about the unsaved answers that `skip` does not pass over.
    bool saveUnsavedAnswers(const std::function<bool(const UnsavedAnswer&)>& skip);
    const UnsavedAnswer* unsavedAnswer(int codeTableID) const;
    void forgetUnsaved(int codeTableID);
    // The box that shows the code's answer now, or nullptr.
    MHAnswerBox* shownBox(int codeTableID) const;
    void showStoredAnswer(MHAnswerBox* box);
    // Saves the note typed for the category shown, when it was changed.
    // Stores the note typed for the category shown; false when the user chose to save nothing yet.
    bool tbMedicalHistoryNote_LostFocus();
    // Puts the shown category's stored answers and note back (Clear Fields on this tab).
    void reloadShown();
    void limitNoteLength();
    MHAnswerBox* box(int index);
    // The order Tab takes through the tab's controls.
    void orderTabs();
    bool eventFilter(QObject* watched, QEvent* event) override;

    RecordWindowHost& m_host;
    std::unique_ptr<Ui::MHCheckList> ui;
    QVector<MHAnswerBox*> m_boxes;
    int m_shownCount = 0;
    QString m_shownKind;
    MHNoteAsRead m_noteAsRead; // the shown category's note as read or last stored
    QVector<UnsavedAnswer> m_unsaved;
    bool m_settingUp = false;
};

// The most characters a category note takes.
inline constexpr int MHNoteMaxLength = 65000;

} // namespace records
