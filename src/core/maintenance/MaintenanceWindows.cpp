#include "MaintenanceWindows.h"

#include "core/WindowOpeners.h"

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

void RegisterMaintenanceWindows() {
    windowOpeners().databaseUtilities = ShowDatabaseUtilities;
    windowOpeners().backupWarning = ShowBackupWarning;
}
