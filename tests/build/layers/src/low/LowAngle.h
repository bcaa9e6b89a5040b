#pragma once
// The include that runs up, in angle brackets: refused all the same. Its own folder in angle
// brackets, and a system header, are not.
#include <high/Other.h>
#include <low/Low.h>
#include <string>
