/* SPDX-License-Identifier: MIT */
# It releases its frame by loading r1 from the back chain, as code that
# does not know its frame's size does: proved.
# expect: proved
#define ON_ENTRY stwu 1,-32(1)
#define RETURN lwz 1,0(1); blr
#include "strnlen.inc"
