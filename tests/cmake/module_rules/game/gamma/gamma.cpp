/*
 * Adds 1 to the apps header's result, 3, giving 4.
 */
#include "apps/tool/tool.h"

int Gamma() { return Tool() + 1; }
