#pragma once

#include "platform/database/Connection.h"

#include <QString>

class QComboBox;
class QListWidget;
class QTreeWidget;

// The title of the boxes in which the code lists' windows report an unexpected failure of the
// code-table service (a fill, a code-list box's check and quick add): none.
inline const QString CodeListErrorTitle;

// Puts a code list (ReadCodeList) into a box: fills `Control` with the live codes of the list (their
// Description when `UseDescription`, else their Code), in the order the database gives them; then
// shows `SelectValue` when it is not "". An editable box is offered only the codes it holds whole.
// They report their own failures under their names, titled
// CodeListErrorTitle (keeping what was filled), and return normally.
void LoadcombBox(platform::db::Connection& ADOCon, QComboBox* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue);
void LoadListBox(platform::db::Connection& ADOCon, QListWidget* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue);
void LoadListView(platform::db::Connection& ADOCon, QTreeWidget* Control, const QString& SystemType,
                  bool UseDescription, const QString& SelectValue);
