#include "CodeListFill.h"

#include "codetables/data/CodeTableService.h"
#include "services/ErrorHandler.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

using platform::Error;

namespace {

// Shows a text in an editable box, or selects the item that has it; a box that takes only its
// items' texts keeps no selection when none has it.
void showValue(QComboBox* box, const QString& value) {
    const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index);
    if (box->isEditable() && index < 0)
        box->setEditText(value);
}

// The codes of the list; a failure is reported under `procedure` and gives the codes read before it.
QStringList readReported(platform::db::Connection& connection, const QString& systemType, bool useDescription,
                         const QString& procedure) {
    QStringList codes;
    HandleErrors(procedure, CodeListErrorTitle,
                 [&] { ReadCodeList(connection, systemType, useDescription, codes); });
    return codes;
}

} // namespace

void LoadcombBox(platform::db::Connection& ADOCon, QComboBox* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue) {
    QStringList codes = readReported(ADOCon, SystemType, UseDescription, QStringLiteral("LoadcombBox"));
    // A box that holds fewer characters than a code offers only the codes it holds whole: one
    // chosen would be stored cut, and no longer be the list's.
    if (const QLineEdit* line = Control->isEditable() ? Control->lineEdit() : nullptr)
        codes.removeIf([size = line->maxLength()](const QString& code) { return code.size() > size; });
    Control->clear();
    // One insertion rather than one per code.
    Control->addItems(codes);
    try {
        showValue(Control, SelectValue);
    } catch (const Error&) {
        // Showing the value is a courtesy: a box whose change handler fails on it stays as filled
        // (the handler reports its own failure).
    }
}

void LoadListBox(platform::db::Connection& ADOCon, QListWidget* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue) {
    Control->clear();
    Control->addItems(readReported(ADOCon, SystemType, UseDescription, QStringLiteral("LoadListBox")));
    try {
        Control->setCurrentRow(-1);
        if (SelectValue.isEmpty())
            return;
        const QList<QListWidgetItem*> found =
            Control->findItems(SelectValue, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            Control->setCurrentItem(found.first());
    } catch (const Error&) {
        // As in LoadcombBox: the list stays filled when a selection handler fails on the value.
    }
}

void LoadListView(platform::db::Connection& ADOCon, QTreeWidget* Control, const QString& SystemType,
                  bool UseDescription, const QString& SelectValue) {
    Control->clear();
    const QStringList codes =
        readReported(ADOCon, SystemType, UseDescription, QStringLiteral("LoadListView"));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(codes.size());
    for (const QString& text : codes)
        rows.append(new QTreeWidgetItem(QStringList{text}));
    Control->addTopLevelItems(rows);
    // The row whose text is the value becomes the selected one; none when no row has it.
    try {
        Control->clearSelection();
        if (SelectValue.isEmpty())
            return;
        const QList<QTreeWidgetItem*> found =
            Control->findItems(SelectValue, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty()) {
            Control->setCurrentItem(found.first());
            found.first()->setSelected(true);
        }
    } catch (const Error&) {
        // As in LoadcombBox: the list stays filled when a selection handler fails on the value.
    }
}
