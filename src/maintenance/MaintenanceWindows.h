#pragma once

// The maintenance windows and the entry points through which the main window and the log-in
// window open them.
#include "forBackup.h"
#include "forBackupWarning.h"
#include "forDatabaseUtilities.h"

#include <QString>

class QWidget;
class Session;

// The entry points the main window and the log-in window open (src/app/ProgramWindows.cpp), each
// with the session the window works in.
void ShowDatabaseUtilities(Session& session, QWidget* parent, const QString& fDB);
void ShowBackupWarning(Session& session, QWidget* parent);
