/*
 * Makes a record window for a person, loads it and hands it back without showing it.
 */
#include "RecordWindows.h"

#include "forRecords.h"

QWidget* OpenRecordWindow(Session& session, Workspace& workspace, int peopleID,
                          const QVector<records::SectionInstaller>& sections) {
    auto* window = new forRecords(session, peopleID, &workspace, sections);
    window->Form_Load();
    return window;
}
