#include "ReadableBoxes.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform {

namespace {

constexpr const char* WatchedProperty = "kvTextFromStart";
constexpr const char* EditedProperty = "kvTextEdited";

// Whether the person is in the box: it has the focus, or will have it again when its window is
// active (a question over the window has the keys for now).
bool personIsIn(QLineEdit* box) {
    QWidget* target = box;
    while (target->focusProxy())
        target = target->focusProxy();
    return box->hasFocus() || target->window()->focusWidget() == target;
}

void showFromStart(QLineEdit* box) {
    if (!personIsIn(box) && box->cursorPosition() != 0)
        box->setCursorPosition(0);
}

void watch(QLineEdit* box) {
    // A spin box or a date box keeps its caret for its own sections.
    if (box->property(WatchedProperty).toBool() || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
        return;
    box->setProperty(WatchedProperty, true);
    // Typing says so before the text changes; a text set by the program changes without it.
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { box->setProperty(EditedProperty, true); });
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (box->property(EditedProperty).toBool())
            box->setProperty(EditedProperty, false);
        else
            showFromStart(box);
    });
    showFromStart(box); // a text set before the box was first shown
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every box is polished once, before it is first shown.
        if (event->type() == QEvent::Polish)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                watch(box);
        return false;
    }
};

// The program's style with the frames of lists and note boxes drawn inside their edges.
class WholeFrames : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_Frame || !qobject_cast<const QAbstractScrollArea*>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The style's outline, its middle half a pixel inside the edge and smoothed: at any scale
        // it lies on the box's own screen pixels.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(option->palette.window().color().darker(140).lighter(108), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};

} // namespace

void installReadableBoxes() {
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
    // The style the program would use, under its own rule for frames.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new WholeFrames(base));
}

} // namespace platform
