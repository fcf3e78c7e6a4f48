/*
 * Supplies the constant 3, inline so several sources may include it.
 */
#pragma once
inline int Tool() { return 3; }
