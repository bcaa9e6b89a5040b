#pragma once

#include "platform/system/DialogService.h"

namespace platform {

// Real dialogs on screen, owned by the active window. The program installs them at start-up with
// installWidgetDialogs(); the routines below the windows only know the interface.
class WidgetDialogs : public DialogService {
public:
    int messageBox(const QString& text, int style, const std::optional<QString>& caption) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                    const QString& defaultText) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
};

// Makes the dialogs on screen the program's own service (see setProgramDialogs).
void installWidgetDialogs();

} // namespace platform
