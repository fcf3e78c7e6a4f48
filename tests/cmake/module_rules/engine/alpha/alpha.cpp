/*
 * Defines the function its header declares, returning the constant 1.
 */
#include "engine/alpha/alpha.h"

int Alpha() { return 1; }
