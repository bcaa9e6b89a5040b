#include "DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {
WidgetDialogs widgetDialogs;
DialogService* current = &widgetDialogs;

int defaultAnswer(int style) {
    const int buttons = style & 0x7;
    const int defaultIndex = (style & 0x300) >> 8; // 0, 1 or 2
    static const int sets[6][3] = {
        {mb::IdOk, mb::IdOk, mb::IdOk},           {mb::IdOk, mb::IdCancel, mb::IdCancel},
        {mb::IdAbort, mb::IdRetry, mb::IdIgnore}, {mb::IdYes, mb::IdNo, mb::IdCancel},
        {mb::IdYes, mb::IdNo, mb::IdNo},          {mb::IdRetry, mb::IdCancel, mb::IdCancel},
    };
    return sets[buttons < 6 ? buttons : 0][defaultIndex];
}

QWidget* owner() {
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}
} // namespace

DialogService& dialogs() {
    return *current;
}
void setDialogs(DialogService* service) {
    current = service ? service : &widgetDialogs;
}

int MsgBox(const QString& text, int style) {
    return dialogs().messageBox(text, style, std::nullopt);
}
int MsgBox(const QString& text, int style, const QString& caption) {
    return dialogs().messageBox(text, style, caption);
}

int WidgetDialogs::messageBox(const QString& text, int style, const std::optional<QString>& caption) {
    QMessageBox box(owner());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption ? *caption : ProgramName);
    switch (style & 0x70) {
    case mb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct ButtonSpec {
        QMessageBox::StandardButton button;
        int id;
    };
    static const QVector<QVector<ButtonSpec>> sets = {
        {{QMessageBox::Ok, mb::IdOk}},
        {{QMessageBox::Ok, mb::IdOk}, {QMessageBox::Cancel, mb::IdCancel}},
        {{QMessageBox::Abort, mb::IdAbort},
         {QMessageBox::Retry, mb::IdRetry},
         {QMessageBox::Ignore, mb::IdIgnore}},
        {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}, {QMessageBox::Cancel, mb::IdCancel}},
        {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}},
        {{QMessageBox::Retry, mb::IdRetry}, {QMessageBox::Cancel, mb::IdCancel}},
    };
    const int setIndex = (style & 0x7) < 6 ? (style & 0x7) : 0;
    const auto& set = sets[setIndex];
    const int defaultIndex = std::min<int>((style & 0x300) >> 8, int(set.size()) - 1);
    for (int i = 0; i < set.size(); ++i) {
        QPushButton* b = box.addButton(set[i].button);
        if (i == defaultIndex)
            box.setDefaultButton(b);
    }
    if (set.size() == 1)
        box.setEscapeButton(box.buttons().first());
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& choice : set)
        if (choice.button == clicked)
            return choice.id;
    return set.last().id == mb::IdCancel ? mb::IdCancel : defaultAnswer(style);
}

std::optional<QString> WidgetDialogs::inputBox(const QString& prompt, const QString& caption,
                                               const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? std::optional(text) : std::nullopt;
}

QString WidgetDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, folder, filter);
}

QString WidgetDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(owner(), caption, folder, filter);
}

QString WidgetDialogs::folderName(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(owner(), caption, folder);
}

int ScriptedDialogs::messageBox(const QString& text, int style, const std::optional<QString>& caption) {
    shown.append({text, style, caption, QStringLiteral("message")});
    return answers.isEmpty() ? defaultAnswer(style) : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& caption,
                                                 const QString& defaultText) {
    shown.append({prompt, 0, caption, QStringLiteral("input")});
    return inputs.isEmpty() ? std::optional(defaultText) : inputs.dequeue();
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString&, const QString&) {
    shown.append({caption, 0, caption, QStringLiteral("open")});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, const QString&) {
    shown.append({caption, 0, caption, QStringLiteral("save")});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::folderName(const QString& caption, const QString&) {
    shown.append({caption, 0, caption, QStringLiteral("folder")});
    return files.isEmpty() ? QString() : files.dequeue();
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const auto& s : shown)
        list << s.text;
    return list;
}

} // namespace platform
