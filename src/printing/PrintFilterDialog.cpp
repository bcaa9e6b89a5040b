/*
 * Holds the common behaviour of the filtered print windows: button wiring, the date pair and the
 * sorted filter box. A click on View or Print goes through command, which runs the derived
 * window's PrintTo inside HandleErrors under the procedure name it was given. The buttons are
 * looked up by object name and the layout is used directly, so a derived window builds both before
 * it calls setUpCommands. FillFilterBox stands outside the class and works on the combo box it is
 * handed.
 */
#include "PrintFilterDialog.h"

#include "PrintSelections.h"

#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DatePicker.h"
#include "services/ErrorHandler.h"
#include "services/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>

using platform::CrLf;
using platform::Error;

PrintFilterDialog::PrintFilterDialog(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::WindowModal);
}

void PrintFilterDialog::setUpCommands() {
    auto* view = findChild<QPushButton*>(QStringLiteral("comView"));
    auto* print = findChild<QPushButton*>(QStringLiteral("comPrint"));
    auto* close = findChild<QPushButton*>(QStringLiteral("comClose"));
    view->setDefault(true);
    connect(view, &QPushButton::clicked, this, [this] { command(QStringLiteral("comView_Click"), 1); });
    connect(print, &QPushButton::clicked, this, [this] { command(QStringLiteral("comPrint_Click"), 0); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void PrintFilterDialog::command(const QString& procedure, short dest) {
    HandleErrors(procedure, m_session.AppTitle, [&] { PrintTo(dest); });
}

void PrintFilterDialog::bindAllDates(QCheckBox* allDates, platform::DatePicker* first,
                                     platform::DatePicker* last) {
    const auto follow = [=] {
        first->setEnabled(!allDates->isChecked());
        last->setEnabled(!allDates->isChecked());
    };
    // The picker `first` is the context object, so the connection ends when that picker is
    // destroyed.
    connect(allDates, &QCheckBox::toggled, first, follow);
    // toggled is emitted on a change alone, so the state the box starts with is applied here by
    // hand.
    follow();
    // The pair has no labels of its own: the notices name the ends of the range.
    first->setFieldName(QStringLiteral("From"));
    last->setFieldName(QStringLiteral("To"));
}

void PrintFilterDialog::setToday(platform::DatePicker* first, platform::DatePicker* last) {
    const QDateTime today = QDateTime(platform::systemServices().now().date(), QTime(0, 0));
    first->setDateTime(today);
    last->setDateTime(today);
}

void FillFilterBox(QComboBox* box, const QStringList& entries, const QString& text) {
    for (const QString& entry : entries) {
        int at = 0;
        // The box must already be in order. With "Lab" and "Notes" in it, "Meds" stops at index 1;
        // an equal entry goes after the one already there.
        while (at < box->count() && box->itemText(at).compare(entry, Qt::CaseInsensitive) <= 0)
            ++at;
        box->insertItem(at, entry);
    }
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for no match, and case counts: "lab" does not find "Lab" and falls back to
    // "<ALL>".
    if (index < 0)
        index = box->findText(AllEntries, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index);
}
