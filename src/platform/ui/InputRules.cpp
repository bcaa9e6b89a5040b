#include "InputRules.h"

#include "InputGuards.h"
#include "LeaveCheck.h"
#include "OpeningKeys.h"
#include "PointerPlace.h"
#include "ReadableBoxes.h"
#include "TypedAhead.h"

namespace platform {

void installInputRules() {
    installPointerPlace();
    installTypedAhead();
    LeaveCheck::install();
    installInputGuards();
    installOpeningKeys();
    installReadableBoxes();
}

} // namespace platform
