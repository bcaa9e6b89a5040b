#include "DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace platform {
namespace {

QWidget* owner() {
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

} // namespace

void installWidgetDialogs() {
    static WidgetDialogs widgetDialogs;
    setProgramDialogs(&widgetDialogs);
}

int WidgetDialogs::messageBox(const QString& text, int style, const std::optional<QString>& caption) {
    QMessageBox box(owner());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption && !caption->isEmpty() ? *caption : ProgramName);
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
    // The keys go back to the window the box was asked from, also where no window manager hands
    // the activation back (its access keys and default button work only while it is active).
    const QPointer<QWidget> active = QApplication::activeWindow();
    box.exec();
    if (active && active->isVisible() && QApplication::activeWindow() != active)
        active->activateWindow();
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

} // namespace platform
