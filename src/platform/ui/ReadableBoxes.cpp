#include "ReadableBoxes.h"

#include "ToolkitInternals.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>

namespace platform {

namespace {

constexpr const char* WatchedProperty = "kvTextFromStart";
constexpr const char* EditedProperty = "kvTextEdited";
// A message box's text as it shows, with the chances to break it.
constexpr const char* ShownTextProperty = "kvTextShown";
constexpr const char* CopiesAsWrittenProperty = "kvCopiesAsWritten";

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

// An editor a list opens over one of its items.
bool inAList(const QLineEdit* box) {
    const QWidget* viewport = box->parentWidget();
    return viewport && qobject_cast<const QAbstractItemView*>(viewport->parentWidget());
}

void watch(QLineEdit* box) {
    // A spin box or a date box keeps its caret for its own sections, and a name being edited in a
    // list (a new folder's) its selection, so that what is typed replaces it.
    if (box->property(WatchedProperty).toBool() || qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ||
        inAList(box))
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
    // The program puts a text in again as it stands (a save shows what it stored): the text does
    // not change, but the caret goes behind its end.
    QObject::connect(box, &QLineEdit::cursorPositionChanged, box, [box](int, int now) {
        if (now != 0)
            showFromStart(box);
    });
    showFromStart(box); // a text set before the box was first shown
}

QLineEdit* watchedBox(QObject* watched) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(watched))
        box = combo->lineEdit(); // the box gets its focus through the drop-down's own events
    return box && box->property(WatchedProperty).toBool() ? box : nullptr;
}

// The text of a message box as it shows, with chances to break a run of characters too long for a
// line (a long file name, a path): the box breaks lines between words only, and a longer word ran
// past its right edge.
constexpr QChar BreakChance(0x200B); // a break of no width

// A run of at most this many characters fits a line of a box that breaks its lines (Qt makes such a
// box at least 500 pixels wide): it is broken only where it breaks by itself.
constexpr qsizetype LongRun = 60;

QString withBreakChances(const QString& text) {
    const auto endsRun = [](QChar c) { return c.isSpace() || c == BreakChance; };
    QString shown;
    shown.reserve(text.size() + text.size() / 4);
    qsizetype i = 0;
    while (i < text.size()) {
        if (endsRun(text.at(i))) {
            shown += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !endsRun(text.at(end)))
            ++end;
        if (end - i <= LongRun) {
            shown += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        // A long run: a chance after each separator of a path or a name, and after each character
        // of a piece between them that is itself too long for a line (never between the two halves
        // of a character).
        static const QString separators = QStringLiteral("/\\-_.,;");
        while (i < end) {
            qsizetype piece = i;
            while (piece < end && !separators.contains(text.at(piece)))
                ++piece;
            const bool cutAnywhere = piece - i > LongRun;
            for (; i < piece; ++i) {
                shown += text.at(i);
                if (cutAnywhere && i + 1 < piece && !text.at(i + 1).isLowSurrogate() &&
                    !text.at(i + 1).isMark())
                    shown += BreakChance;
            }
            if (i < end) {
                shown += text.at(i++);
                if (i < end)
                    shown += BreakChance;
            }
        }
    }
    return shown;
}

// What is copied from a message box's text (selected with the mouse) is copied as it was written,
// without the breaks.
void copyAsWritten(QMessageBox* box, QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = clipboard->text(mode);
    if (copied.contains(BreakChance) && box->property(ShownTextProperty).toString().contains(copied))
        clipboard->setText(QString(copied).remove(BreakChance), mode);
}

// Gives a message box's text its chances to break, as the box is shown. A text that holds breaks of
// no width of its own is left as it is written.
void breakLongRuns(QMessageBox* box) {
    QLabel* label = toolkit::messageTextLabel(box);
    if (!label)
        return;
    const QString text = label->text();
    const bool plain = label->textFormat() == Qt::PlainText ||
                       (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    if (!plain || text.contains(BreakChance))
        return;
    const QString shown = withBreakChances(text);
    if (shown == text)
        return;
    box->setProperty(ShownTextProperty, shown);
    label->setText(shown);
    if (box->property(CopiesAsWrittenProperty).toBool())
        return;
    box->setProperty(CopiesAsWrittenProperty, true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, box,
                     [box] { copyAsWritten(box, QClipboard::Clipboard); });
    QObject::connect(clipboard, &QClipboard::selectionChanged, box,
                     [box] { copyAsWritten(box, QClipboard::Selection); });
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every box is polished once, before it is first shown.
        if (event->type() == QEvent::Polish) {
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                watch(box);
        } else if (event->type() == QEvent::FocusOut) {
            leaving(watched);
        } else if (event->type() == QEvent::FocusIn) {
            arriving(watched);
        } else if (event->type() == QEvent::Show) {
            // Before the box works out its size from its text.
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                breakLongRuns(box);
        }
        return false;
    }

private:
    // A box the person has left for another control shows its text from the start again. Left for
    // a message or a menu, which give the keys back to it, it keeps its caret and selection as they
    // are until the keys go to another control of its window. The same when what it was left for
    // brings up a question before anything else (a window's close box asking whether to save): that
    // is seen once the press that left it has been dealt with.
    void leaving(QObject* watched) {
        QLineEdit* box = watchedBox(watched);
        if (!box)
            return;
        if (personIsIn(box)) {
            m_keptCaret = box;
            return;
        }
        QTimer::singleShot(0, box, [this, box] {
            if (QApplication::activeModalWidget() &&
                QApplication::activeModalWidget()->window() != box->window())
                m_keptCaret = box;
            else
                showFromStart(box);
        });
    }

    // The keys go to another control of the box's window: the box that kept its caret for a message
    // was left for it, also when the focus moved while its window was not active (a click made
    // again after a question), which tells the box nothing.
    void arriving(QObject* watched) {
        QLineEdit* box = m_keptCaret;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!box || !widget || widget->window() != box->window() || watchedBox(watched) == box ||
            watched == box)
            return;
        m_keptCaret = nullptr;
        showFromStart(box);
    }

    QPointer<QLineEdit> m_keptCaret;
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
