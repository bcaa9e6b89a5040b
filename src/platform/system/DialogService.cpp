/*
 * Sends every message, input and file box to one current service: the one given to setDialogs if
 * there is one, else the program's own, which starts as a console fallback. The free functions
 * look the service up at each call, so a replacement takes effect with the next box. The scripted
 * service records each request before it answers from its queues.
 */
#include "DialogService.h"

#include <QTextStream>

namespace platform {

// Style 260 (YesNo 4 + DefaultButton2 256) gives set 4 and index 1, so the answer is IdNo.
int defaultAnswer(int style) {
    const int buttons = style & 0x7;
    const int defaultIndex = (style & 0x300) >> 8; // 0, 1 or 2
    // One row per button set, in the order of the mb constants; a set with fewer than three
    // buttons repeats its last one.
    static const int sets[6][3] = {
        {mb::IdOk, mb::IdOk, mb::IdOk},           {mb::IdOk, mb::IdCancel, mb::IdCancel},
        {mb::IdAbort, mb::IdRetry, mb::IdIgnore}, {mb::IdYes, mb::IdNo, mb::IdCancel},
        {mb::IdYes, mb::IdNo, mb::IdNo},          {mb::IdRetry, mb::IdCancel, mb::IdCancel},
    };
    // Set numbers 6 and 7 have no row and count as OK alone.
    return sets[buttons < 6 ? buttons : 0][defaultIndex];
}

int escapeAnswer(int style) {
    static const int answers[6] = {mb::IdOk, mb::IdCancel, mb::IdAbort, mb::IdCancel, mb::IdNo, mb::IdCancel};
    const int buttons = style & 0x7;
    return answers[buttons < 6 ? buttons : 0];
}

namespace {

// Without a screen: the box goes to the error output, so that nothing is lost silently.
class ConsoleDialogs : public DialogService {
public:
    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override {
        QTextStream(stderr) << (caption ? *caption : ProgramName) << ": " << text << '\n';
        return escapeAnswer(style);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override { return {}; }
    QString folderName(const FileRequest&) override { return {}; }
};

ConsoleDialogs consoleDialogs;
// Never null: setProgramDialogs puts the console service in place of nullptr, so dialogs() can
// dereference it unchecked.
DialogService* programDialogs = &consoleDialogs;
DialogService* current = nullptr;

} // namespace

DialogService& dialogs() {
    return current ? *current : *programDialogs;
}
void setDialogs(DialogService* service) {
    current = service;
}
void setProgramDialogs(DialogService* service) {
    programDialogs = service ? service : &consoleDialogs;
}

namespace {
// Built on first use, so a caption can be set even while other globals are still being
// constructed.
std::function<QString()>& noticeCaptionSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

void setNoticeCaption(std::function<QString()> caption) {
    noticeCaptionSource() = std::move(caption);
}

QString noticeCaption() {
    const auto& source = noticeCaptionSource();
    // The source is called anew for each notice, so the caption follows whatever it returns at
    // that moment.
    return source ? source() : ProgramName;
}

int Notice(const QString& text) {
    return dialogs().messageBox(text, mb::Information, noticeCaption());
}

int MsgBox(const QString& text, int style) {
    return dialogs().messageBox(text, style, std::nullopt);
}
int MsgBox(const QString& text, int style, const QString& caption) {
    return dialogs().messageBox(text, style, caption);
}

int ScriptedDialogs::messageBox(const QString& text, int style, const std::optional<QString>& caption) {
    shown.append({text, style, caption, QStringLiteral("message"), {}});
    return answers.isEmpty() ? defaultAnswer(style) : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& caption,
                                                 const QString& defaultText) {
    shown.append({prompt, 0, caption, QStringLiteral("input"), {}});
    // A queued nullopt plays a cancelled box; an empty queue accepts the default text.
    return inputs.isEmpty() ? std::optional(defaultText) : inputs.dequeue();
}

QString ScriptedDialogs::chooseFile(const FileRequest& request, const QString& kind) {
    shown.append({request.caption, 0, request.caption, kind, request});
    // Each pass takes one scripted file, and an empty queue yields "", which returns before the
    // rule is asked, so the loop ends.
    for (;;) {
        const QString file = files.isEmpty() ? QString() : files.dequeue();
        if (file.isEmpty() || !request.refusal)
            return file;
        const QString why = request.refusal(file);
        if (why.isEmpty())
            return file;
        // Goes through messageBox, so the warning is recorded after the request and uses up the
        // next scripted answer, if any.
        messageBox(why, mb::Exclamation, request.caption.isEmpty() ? ProgramName : request.caption);
    }
}

QString ScriptedDialogs::openFileName(const FileRequest& request) {
    return chooseFile(request, QStringLiteral("open"));
}

QString ScriptedDialogs::saveFileName(const FileRequest& request) {
    return chooseFile(request, QStringLiteral("save"));
}

QString ScriptedDialogs::folderName(const FileRequest& request) {
    return chooseFile(request, QStringLiteral("folder"));
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const auto& s : shown)
        list << s.text;
    return list;
}

} // namespace platform
