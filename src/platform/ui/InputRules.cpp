#include "InputRules.h"

#include "InputGuards.h"
#include "LeaveCheck.h"
#include "OpeningKeys.h"
#include "ReadableBoxes.h"
#include "TypedAhead.h"

namespace platform {

void installInputRules() {
    installTypedAhead();
    LeaveCheck::install();
    installInputGuards();
    installOpeningKeys();
    installReadableBoxes();
}

} // namespace platform
