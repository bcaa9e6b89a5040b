#pragma once

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace platform {

// Message box styles and answers, in the numbers the program uses: the sum of a button set,
// an icon and a default button.
namespace mb {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

// The answer of a box whose default button is pressed (Enter): the default button of its set.
int defaultAnswer(int style);
// The answer of a box that ends without a choice (its window went, the program ended, there is no
// screen to ask on): the answer Escape gives, which lets nothing go ahead that needs a Yes: Cancel
// where the set has it, No for Yes and No, Abort for Abort, Retry and Ignore, and OK alone.
int escapeAnswer(int style);

// The caption shown when a box is given no caption, or an empty one: every box the program shows
// carries its title, also before anyone has logged in.
inline const QString ProgramName = QStringLiteral("Kestrova Home");

// What a file dialog is asked for. The dialog takes the name as the person typed it, or says why
// not and stays on it; only a choice that passes every check comes back.
struct FileRequest {
    // What the file is for ("export", "attachment", ...): where `start` names no place, the dialog
    // starts where the last choice for this purpose was made.
    QString purpose;
    QString caption;
    // The file or folder to show first (what the box to be filled holds). For a save, a bare name
    // is the name proposed, in the folder of the purpose.
    QString start;
    // The kinds of file offered, in Qt's file-dialog form ("Words (*.a *.b)", ";;" between them).
    // Where none of them takes every file ("*"), a file of another kind is refused.
    QString filter;
    // The caller's own rule: why the file or folder chosen cannot be taken ("" when it can).
    std::function<QString(const QString& path)> refusal;
    // The dialog comes back on `start` after its caller could not write the file chosen (a disk
    // that filled, say): the name stands with the caret behind it, as after a refusal inside the
    // dialog, so that the keys go on behind it instead of replacing it.
    bool afterRefusal = false;
};

// Message boxes, input boxes and file dialogs go through this interface, so that tests can
// answer them from a script and the routines below the windows need no widgets.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows `text` as plain text. No caption (nullopt) or an empty one shows the program's title
    // (the caption given is still what a recording service keeps). Returns the answer
    // (mb::IdOk, mb::IdYes, ...).
    virtual int messageBox(const QString& text, int style, const std::optional<QString>& caption) = 0;
    // A line of text; nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                            const QString& defaultText) = 0;
    // A file to open or save, or a folder, or "" when cancelled (see FileRequest).
    virtual QString openFileName(const FileRequest& request) = 0;
    virtual QString saveFileName(const FileRequest& request) = 0;
    virtual QString folderName(const FileRequest& request) = 0;
};

DialogService& dialogs();
// The caller keeps ownership; nullptr restores the program's own service (see setProgramDialogs).
void setDialogs(DialogService* service);
// The service the program runs with when nobody replaced it: the program installs the dialogs on
// screen (platform/ui) at start-up. Until then, and in programs without windows, a box is written
// to the error output and gets its Escape answer (nobody answered it); file and input dialogs are
// cancelled. nullptr goes back to that.
void setProgramDialogs(DialogService* service);

// The caption of the notices that the shared widgets show themselves (a date that is no date, say):
// what `caption` gives when the box shows, the program's name until one is set.
void setNoticeCaption(std::function<QString()> caption);
QString noticeCaption();
// A notice (an information box) with that caption.
int Notice(const QString& text);

// The familiar short form: MsgBox(text, style) shows the program's name as caption.
int MsgBox(const QString& text, int style = mb::OkOnly);
int MsgBox(const QString& text, int style, const QString& caption);

// Records every box and answers from a script; unscripted boxes get the default answer of their
// button set (OK, or the default button of a question). A file dialog answers with the next file
// of the script ("" cancels; none left cancels too); one the request's own rule refuses is told as
// a warning, and the dialog answers again with the next.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString text;
        int style = 0;
        std::optional<QString> caption;
        QString kind;        // "message", "input", "open", "save", "folder"
        FileRequest request; // of a file dialog
    };
    QVector<Shown> shown;
    QQueue<int> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> files;

    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                    const QString& defaultText) override;
    QString openFileName(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString folderName(const FileRequest& request) override;

    QStringList texts() const;
    const Shown& last() const { return shown.last(); }

private:
    QString chooseFile(const FileRequest& request, const QString& kind);
};

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs() { setDialogs(this); }
    ~ScopedScriptedDialogs() override { setDialogs(nullptr); }
};

} // namespace platform
