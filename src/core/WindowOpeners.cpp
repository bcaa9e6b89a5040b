/*
 * Holds the single set of window openers, built on first call.
 */
#include "WindowOpeners.h"

WindowOpeners& windowOpeners() {
    static WindowOpeners openers;
    return openers;
}
