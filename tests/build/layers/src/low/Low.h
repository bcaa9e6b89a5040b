#pragma once
// An include that runs up.
#include "high/High.h"
