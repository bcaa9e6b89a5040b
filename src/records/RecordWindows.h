#pragma once

#include "RecordWindowHost.h"

#include <QVector>

class QWidget;
class Session;
class Workspace;

// The record window as the main window opens it (its Records button, menu and File item, and the
// previous person at start-up): a new window for the person with the sections given, loaded and
// unshown.
QWidget* OpenRecordWindow(Session& session, Workspace& workspace, int peopleID,
                          const QVector<records::SectionInstaller>& sections);
