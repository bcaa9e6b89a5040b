#pragma once

#include "RecordWindowHost.h"
#include "records/data/MedicalHistoryCheckList.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QVector>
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

signals:
    // The user changed the box to `response`.
    void answerChosen(int response);

protected:
    void nextCheckState() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_codeTableID = 0;
    int m_readResponse = 0;
};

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

private:
    void LoadcbMedicalHistory(platform::db::Connection& ADOCon, const QString& kind);
    void lisMedicalHistoryCategory_Click();
    void cbMedicalHistory_Click(MHAnswerBox* box, int response);
    void butSetAll_Click(int index);
    // Writes one answer; on failure reports it under `procedure`, shows the stored answer again and
    // returns false.
    bool writeAnswer(MHAnswerBox* box, int response, const QString& procedure);
    void showStoredAnswer(MHAnswerBox* box);
    // Saves the note typed for the category shown, when it was changed.
    // Stores the note typed for the category shown; false when the user chose to save nothing yet.
    bool tbMedicalHistoryNote_LostFocus();
    // Puts the shown category's stored answers and note back (Clear Fields on this tab).
    void reloadShown();
    void limitNoteLength();
    MHAnswerBox* box(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    RecordWindowHost& m_host;
    std::unique_ptr<Ui::MHCheckList> ui;
    QVector<MHAnswerBox*> m_boxes;
    int m_shownCount = 0;
    QString m_shownKind;
    MHNoteAsRead m_noteAsRead; // the shown category's note as read or last stored
    bool m_settingUp = false;
};

// The most characters a category note takes.
inline constexpr int MHNoteMaxLength = 65000;

} // namespace records
