#pragma once
// Below: allowed.
#include "low/Low.h"

// Beside: refused.
#include "../high/High.h"
