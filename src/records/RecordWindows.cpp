#include "RecordWindows.h"

#include "forRecords.h"

QWidget* OpenRecordWindow(Workspace& workspace, int peopleID) {
    auto* window = new forRecords(&workspace);
    window->setFPeopleID(peopleID);
    window->Form_Load();
    return window;
}
