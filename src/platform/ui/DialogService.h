#pragma once

#include "platform/system/DialogService.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// Real dialogs on screen, owned by the active window. When a message box is answered, the window
// it was asked from is active again with the focus back in the box the person was in. The program
// installs them at start-up with installWidgetDialogs(); the routines below the windows only know
// the interface.
class WidgetDialogs : public DialogService {
public:
    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                    const QString& defaultText) override;
    QString openFileName(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString folderName(const FileRequest& request) override;
};

// The window the messages asked while it lives are about, whichever window is active when they
// come (a message that a timer raises for a window, say): they are shown over it, and the window
// is active with its focus back afterwards. Otherwise a message is about the active window.
class MessagesAbout {
public:
    explicit MessagesAbout(QWidget* window);
    ~MessagesAbout();
    MessagesAbout(const MessagesAbout&) = delete;
    MessagesAbout& operator=(const MessagesAbout&) = delete;

private:
    QPointer<QWidget> m_before;
};

// Makes the dialogs on screen the program's own service (see setProgramDialogs).
void installWidgetDialogs();

} // namespace platform
