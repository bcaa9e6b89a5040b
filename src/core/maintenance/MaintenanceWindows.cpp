/*
 * Runs each maintenance dialog modally from the stack, setting fDB before Form_Load, which depends
 * on it.
 */
#include "MaintenanceWindows.h"

void ShowDatabaseUtilities(QWidget* parent, const QString& fDB) {
    forDatabaseUtilities utilities(parent);
    utilities.fDB = fDB;
    utilities.Form_Load();
    utilities.exec();
}

void ShowBackupWarning(QWidget* parent) {
    forBackupWarning warning(parent);
    warning.Form_Load();
    warning.exec();
}
