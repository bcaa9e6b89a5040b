#pragma once

#include "platform/database/Connection.h"

#include <QString>

class QComboBox;

// The code-list boxes of the record window: filled with the live codes of one list, and checked
// with quick add when they are left.
namespace records {

// Fills the box with the live codes of `list`; `select`, when not "", becomes the box's text.
// Failures are reported and the box is left as far as it was filled.
void LoadCodeListBox(platform::db::Connection& connection, QComboBox* box, const QString& list,
                     const QString& select);

// The check that runs when a code-list box is left: an empty box is accepted; otherwise the text
// becomes its first 30 characters upper-cased, and a code the list lacks is added (after asking
// "'" + text + "' was not found.  Quick Add" when "Confirm Quick Add" is 1) and the list reloaded
// with the text kept. False when the user answered No: the focus is to stay in the box. A failure
// is reported under `procedure` and the box may be left.
bool CheckCodeListBox(QComboBox* box, const QString& list, const QString& procedure);

// Runs CheckCodeListBox each time the box is about to lose the focus to another control of its
// window, and keeps the focus in the box when the check refuses.
void InstallCodeListCheck(QComboBox* box, const QString& list, const QString& procedure);

} // namespace records
