/*
 * Adds 1 to the engine function's result, 1, giving 2.
 */
#include "engine/alpha/alpha.h"

int Beta() { return Alpha() + 1; }
