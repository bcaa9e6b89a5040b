#pragma once
// Its own folder and the layers below: allowed. A system header is not checked.
#include "Other.h"
#include "low/Low.h"
#include <vector>
