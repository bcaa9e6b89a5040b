/*
 * Rebuilds a window's widget tree from standard Qt widgets. plainCopy makes the outer widget and
 * copyChildren walks the direct children; for each one copyOf has made choose and fill a new
 * widget, then adds name, place and hidden state. The container branches of made call copyChildren
 * or copyOf again, so the recursion follows the original's nesting. No layouts are copied, so the
 * recorded sizes and positions alone place the widgets.
 */
#include "PlainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace bench {

namespace {

// Declared ahead because the helpers call one another in a circle: copyChildren calls copyOf,
// copyOf calls made, and made calls both of the others.
QWidget* copyOf(const QWidget& original, QWidget* parent);

// The copies of a widget's own children, which are not parts of a composite widget.
void copyChildren(const QWidget& original, QWidget* copy) {
    // Direct children only: each level is copied by the call that made its parent, so a deeper
    // search here would copy nested widgets twice.
    for (const QWidget* child : original.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        copyOf(*child, copy);
}

// Makes the copy by the first cast that fits. A cast also accepts subclasses, so the order
// matters: labels, lists, trees, plain text edits and scroll areas are all QFrames and must be
// tried before the QFrame branch. Branches for composite widgets do not call copyChildren, since
// Qt makes their inner parts, such as an editable combo box's line edit, itself.
QWidget* made(const QWidget& original, QWidget* parent) {
    if (const auto* w = qobject_cast<const QLineEdit*>(&original)) {
        auto* copy = new QLineEdit(w->text(), parent);
        copy->setReadOnly(w->isReadOnly());
        return copy;
    }
    if (const auto* w = qobject_cast<const QPlainTextEdit*>(&original)) {
        auto* copy = new QPlainTextEdit(parent);
        copy->setPlainText(w->toPlainText());
        return copy;
    }
    if (const auto* w = qobject_cast<const QComboBox*>(&original)) {
        auto* copy = new QComboBox(parent);
        copy->setEditable(w->isEditable());
        for (int i = 0; i < w->count(); ++i)
            copy->addItem(w->itemText(i));
        // Set after the items, because the first item added to an empty combo box becomes current
        // by itself; an index of -1 here brings back "nothing chosen".
        copy->setCurrentIndex(w->currentIndex());
        return copy;
    }
    // A QDateEdit is matched through its base class; the copy carries the date alone.
    if (const auto* w = qobject_cast<const QDateTimeEdit*>(&original)) {
        auto* copy = new QDateEdit(w->date(), parent);
        copy->setDisplayFormat(w->displayFormat());
        copy->setCalendarPopup(w->calendarPopup());
        return copy;
    }
    if (const auto* w = qobject_cast<const QCheckBox*>(&original)) {
        auto* copy = new QCheckBox(w->text(), parent);
        copy->setTristate(w->isTristate());
        copy->setCheckState(w->checkState());
        return copy;
    }
    if (const auto* w = qobject_cast<const QRadioButton*>(&original)) {
        auto* copy = new QRadioButton(w->text(), parent);
        copy->setChecked(w->isChecked());
        return copy;
    }
    if (const auto* w = qobject_cast<const QPushButton*>(&original))
        return new QPushButton(w->text(), parent);
    if (const auto* w = qobject_cast<const QToolButton*>(&original)) {
        auto* copy = new QToolButton(parent);
        copy->setText(w->text());
        return copy;
    }
    if (const auto* w = qobject_cast<const QLabel*>(&original)) {
        auto* copy = new QLabel(w->text(), parent);
        // Setting a pixmap clears a label's text, so it is done only when there is a picture.
        if (!w->pixmap().isNull())
            copy->setPixmap(w->pixmap());
        return copy;
    }
    if (const auto* w = qobject_cast<const QListWidget*>(&original)) {
        auto* copy = new QListWidget(parent);
        for (int i = 0; i < w->count(); ++i)
            copy->addItem(w->item(i)->text());
        return copy;
    }
    if (const auto* w = qobject_cast<const QTreeWidget*>(&original)) {
        auto* copy = new QTreeWidget(parent);
        copy->setColumnCount(w->columnCount());
        QStringList captions;
        for (int i = 0; i < w->columnCount(); ++i)
            captions << w->headerItem()->text(i);
        copy->setHeaderLabels(captions);
        copy->setRootIsDecorated(false);
        for (int i = 0; i < w->columnCount(); ++i) {
            copy->setColumnWidth(i, w->columnWidth(i));
            copy->setColumnHidden(i, w->isColumnHidden(i));
        }
        QList<QTreeWidgetItem*> items;
        // clone() copies an item with its child items and leaves the original in its own tree; the
        // new tree then takes ownership of the clones.
        for (int i = 0; i < w->topLevelItemCount(); ++i)
            items << w->topLevelItem(i)->clone();
        copy->addTopLevelItems(items);
        return copy;
    }
    if (const auto* w = qobject_cast<const QTabWidget*>(&original)) {
        auto* copy = new QTabWidget(parent);
        for (int i = 0; i < w->count(); ++i) {
            // Pages are built here and not by copyOf, because a tab widget keeps the pages behind
            // the current one hidden and that state is its own to manage. addTab takes ownership
            // of the page.
            auto* page = new QWidget;
            page->resize(w->widget(i)->size());
            copyChildren(*w->widget(i), page);
            copy->addTab(page, w->tabText(i));
        }
        copy->setCurrentIndex(w->currentIndex());
        return copy;
    }
    if (const auto* w = qobject_cast<const QScrollArea*>(&original)) {
        auto* copy = new QScrollArea(parent);
        // Made without a parent, as setWidget takes ownership and puts it inside the viewport.
        if (w->widget())
            copy->setWidget(copyOf(*w->widget(), nullptr));
        return copy;
    }
    if (const auto* w = qobject_cast<const QGroupBox*>(&original)) {
        auto* copy = new QGroupBox(w->title(), parent);
        copyChildren(original, copy);
        return copy;
    }
    if (const auto* w = qobject_cast<const QFrame*>(&original)) {
        auto* copy = new QFrame(parent);
        copy->setFrameStyle(w->frameStyle());
        copyChildren(original, copy);
        return copy;
    }
    // Any other kind of widget becomes a bare QWidget that only holds the copies of its children.
    auto* copy = new QWidget(parent);
    copyChildren(original, copy);
    return copy;
}

QWidget* copyOf(const QWidget& original, QWidget* parent) {
    QWidget* copy = made(original, parent);
    copy->setObjectName(original.objectName());
    copy->setGeometry(original.geometry());
    // isHidden() tells a widget that is itself hidden from one that is merely inside a hidden
    // parent, so children of a tab page behind the current one are not hidden for good.
    if (original.isHidden())
        copy->hide();
    return copy;
}

} // namespace

std::unique_ptr<QWidget> plainCopy(const QWidget& window) {
    auto copy = std::make_unique<QWidget>();
    // The caller owns the result, and deleting it deletes the copied children with it.
    copy->resize(window.size());
    copyChildren(window, copy.get());
    return copy;
}

} // namespace bench
