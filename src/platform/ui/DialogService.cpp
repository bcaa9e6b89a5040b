#include "DialogService.h"

#include "ControlUtilities.h"
#include "FileDialog.h"
#include "KeysBack.h"
#include "TypingPlace.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace platform {
namespace {

QPointer<QWidget> s_about;
// The box or list the person was last in (a command's button aside), whichever window it is in,
// and where they were in it as they left it (a box left for a button shows its text from the start
// again at once).
QPointer<QWidget> s_lastEntry;
TypingPlace s_lastEntryPlace;

QWidget* aboutWindow() {
    return s_about && s_about->isVisible() ? s_about->window() : nullptr;
}

QWidget* owner() {
    if (QWidget* about = aboutWindow())
        return about;
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : ActiveShownWindow();
}

bool usable(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled();
}

// A button that runs a command (a tick box or an option button holds a choice, as a box holds
// text).
bool commandButton(const QWidget* widget) {
    return KindOf(widget) == ControlKind::CommandButton;
}

// What the person was in when a box came, so that the keys go back there when it is answered:
// the window has them back as the box goes (KeysBack.h), and the focus returns to the box they were
// in. When the box came from a command's button, the focus goes back to the box or list
// they were in before it, where typing goes on, with the caret and the selection as they were.
struct MessageReturn {
    QPointer<QWidget> window;
    QPointer<QWidget> focused;
    TypingPlace place;

    MessageReturn() {
        QWidget* about = aboutWindow();
        window = about ? about : ActiveShownWindow();
        // The focus of a window that is not the active one is its own focus child.
        focused = window ? (about || window != QApplication::activeWindow() ? window->focusWidget()
                                                                            : QApplication::focusWidget())
                         : nullptr;
        if (commandButton(focused) && usable(s_lastEntry) && s_lastEntry->window() == window) {
            focused = s_lastEntry;
            place = s_lastEntryPlace;
        } else {
            place = TypingPlace::of(focused);
        }
    }

    void restore() const {
        if (!window || !window->isVisible())
            return;
        // The window has the keys back as the box goes (KeysBack.h); the focus is set also while it
        // is not active yet: it then gets it when it is.
        if (usable(focused) && focused->window() == window && QApplication::focusWidget() != focused)
            focused->setFocus(Qt::ActiveWindowFocusReason);
        place.restore();
    }
};

} // namespace

MessagesAbout::MessagesAbout(QWidget* window) : m_before(s_about) {
    s_about = window;
}

MessagesAbout::~MessagesAbout() {
    s_about = m_before;
}

void installWidgetDialogs() {
    static WidgetDialogs widgetDialogs;
    setProgramDialogs(&widgetDialogs);
    static bool following = false;
    if (!following && qApp) {
        following = true;
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
            if (old && old == s_lastEntry)
                s_lastEntryPlace = TypingPlace::of(old);
            // A page that comes forward holds the keys for a moment on their way to its first
            // control: it is no entry.
            if (now && !commandButton(now) && now->focusPolicy() != Qt::NoFocus &&
                !qobject_cast<QMessageBox*>(now->window())) {
                s_lastEntry = now;
                s_lastEntryPlace = TypingPlace::of(now);
            }
        });
    }
}

int WidgetDialogs::messageBox(const QString& text, int style, const std::optional<QString>& caption) {
    // Made on the heap: the window it stands over may go while it is up, and take it along.
    const QPointer<QMessageBox> box = new QMessageBox(owner());
    const auto free = qScopeGuard([&box] { delete box.data(); });
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setWindowTitle(caption && !caption->isEmpty() ? *caption : ProgramName);
    switch (style & 0x70) {
    case mb::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case mb::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case mb::Exclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case mb::Information:
        box->setIcon(QMessageBox::Information);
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
        QPushButton* b = box->addButton(set[i].button);
        if (i == defaultIndex)
            box->setDefaultButton(b);
    }
    if (set.size() == 1)
        box->setEscapeButton(box->buttons().first());
    const MessageReturn back;
    box->exec();
    back.restore();
    // A box its window took along when it went, or that the program's end closed, had no button
    // chosen: nobody answered it, and nothing that needs a Yes may run.
    const auto clicked = box ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    for (const auto& choice : set)
        if (choice.button == clicked)
            return choice.id;
    return escapeAnswer(style);
}

std::optional<QString> WidgetDialogs::inputBox(const QString& prompt, const QString& caption,
                                               const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? std::optional(text) : std::nullopt;
}

QString WidgetDialogs::openFileName(const FileRequest& request) {
    return chooseFileFor(owner(), FileDialog::Open, request);
}

QString WidgetDialogs::saveFileName(const FileRequest& request) {
    return chooseFileFor(owner(), FileDialog::Save, request);
}

QString WidgetDialogs::folderName(const FileRequest& request) {
    return chooseFileFor(owner(), FileDialog::Folder, request);
}

} // namespace platform
