/*
 * Declares a function defined elsewhere, so callers must link its source.
 */
#pragma once
int Alpha();
