#include "InputRules.h"

#include "GoneWindowKeys.h"
#include "InputGuards.h"
#include "KeysBack.h"
#include "LeaveCheck.h"
#include "OpeningKeys.h"
#include "PointerPlace.h"
#include "ReadableBoxes.h"
#include "TypedAhead.h"

namespace platform {

void installInputRules() {
    installPointerPlace();
    installTypedAhead();
    installGoneWindowKeys();
    LeaveCheck::install();
    installInputGuards();
    installOpeningKeys();
    installKeysBack();
    installReadableBoxes();
}

} // namespace platform
