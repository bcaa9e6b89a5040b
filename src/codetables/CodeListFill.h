#pragma once

#include "platform/database/Connection.h"

#include <QString>

class QComboBox;
class QListWidget;
class QTreeWidget;

// Puts a code list (CodeTables().CodeList) into a box: fills `Control` with the live codes of the
// list (their Description when `UseDescription`, else their Code), in the order the database gives
// them; then shows `SelectValue` when it is not "". They report their own failures under their
// names (keeping what was filled) and return normally.
void LoadcombBox(platform::db::Connection& ADOCon, QComboBox* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue);
void LoadListBox(platform::db::Connection& ADOCon, QListWidget* Control, const QString& SystemType,
                 bool UseDescription, const QString& SelectValue);
void LoadListView(platform::db::Connection& ADOCon, QTreeWidget* Control, const QString& SystemType,
                  bool UseDescription, const QString& SelectValue);
