/*
 * Opens two maintenance windows modally: each is loaded through Form_Load before exec, and fDB is
 * set first because Form_Load reads it.
 */
#include "MaintenanceWindows.h"

#include "platform/ui/ModalDialog.h"

void ShowDatabaseUtilities(Session& session, QWidget* parent, const QString& fDB) {
    platform::Modal<forDatabaseUtilities> utilities(session, parent);
    utilities->fDB = fDB;
    utilities->Form_Load();
    utilities.exec();
}

void ShowBackupWarning(Session& session, QWidget* parent) {
    platform::Modal<forBackupWarning> warning(session, parent);
    warning->Form_Load();
    warning.exec();
}
