#pragma once
// Below: allowed. Beside: refused.
#include "low/Low.h"
#include "../high/High.h"
