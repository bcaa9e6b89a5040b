#include "RecordWindows.h"

#include "core/WindowOpeners.h"
#include "forRecords.h"

void RegisterRecordWindows() {
    windowOpeners().records = [](int peopleID) -> QWidget* {
        auto* window = new forRecords;
        window->setFPeopleID(peopleID);
        window->Form_Load();
        return window;
    };
}
