#include "MaintenanceWindows.h"

void ShowDatabaseUtilities(Session& session, QWidget* parent, const QString& fDB) {
    forDatabaseUtilities utilities(session, parent);
    utilities.fDB = fDB;
    utilities.Form_Load();
    utilities.exec();
}

void ShowBackupWarning(Session& session, QWidget* parent) {
    forBackupWarning warning(session, parent);
    warning.Form_Load();
    warning.exec();
}
