#include "Top.h"
#include "Low.h"
#include "Stray.h"
