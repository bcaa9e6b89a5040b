#include "OpeningKeys.h"

#include "ControlUtilities.h"
#include "InputRules.h"
#include "TypedAhead.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>

namespace platform {

namespace {

// The toolkit's own dialogs, which place their focus themselves.
bool toolkitDialog(const QObject* dialog) {
    static const char* const kinds[] = {"QMessageBox",     "QFileDialog",          "QInputDialog",
                                        "QProgressDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                                        "QColorDialog",    "QFontDialog",          "QErrorMessage"};
    for (const char* kind : kinds)
        if (dialog->inherits(kind))
            return true;
    // A question of the program's own keeps the keys on its answer's button, as a message box does:
    // a blank typed on it presses nothing, where it would set a check box.
    return dialog->property(QuestionWindowProperty).toBool();
}

class Rules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched);
                dialog && dialog->isWindow() && !toolkitDialog(dialog))
                FocusFirstEntry(dialog);
            break;
        case QEvent::FocusIn: {
            auto* view = qobject_cast<QAbstractItemView*>(watched);
            // A drop-down's list and a click keep their own choice.
            if (view && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
                view->window()->windowType() != Qt::Popup)
                ChooseFirstRow(view);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installOpeningKeys() {
    static QPointer<Rules> rules;
    if (rules || !qApp)
        return;
    rules = new Rules(qApp);
    PlaceInputRule(InputRule::OpeningKeys, rules);
}

} // namespace platform
