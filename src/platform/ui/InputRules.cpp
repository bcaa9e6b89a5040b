/*
 * Runs the rules' installers; their InputRule places, not this sequence, decide which filter sees
 * an event first.
 */
#include "InputRules.h"

#include "BlockedShortcuts.h"
#include "InputGuards.h"
#include "KeysBack.h"
#include "KeysInOrder.h"
#include "LeaveCheck.h"
#include "OpeningKeys.h"
#include "PointerPlace.h"
#include "QuestionKeys.h"

namespace platform {

void installInputRules() {
    installPointerPlace();
    installBlockedShortcuts();
    // Besides its filter, this starts the watch for keys the toolkit drops.
    installKeysInOrder();
    installQuestionKeys();
    LeaveCheck::install();
    installInputGuards();
    installOpeningKeys();
    installKeysBack();
}

} // namespace platform
